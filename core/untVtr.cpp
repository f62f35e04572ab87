/*
 * Reads and writes the one-stroke .vtr file and the binary user .ini file from the legacy stroke,
 * curve and user-block records. Each reader first loads the header with its own reader, then opens
 * the file again and reads the records in order, and Finish turns the reader's state into the
 * result. Writers go through WriteFileAtomically and chain the record writers with &&, so the
 * first failure stops the rest.
 */
#include "core/untVtr.h"

#include "core/untCompute.h"
#include "core/untFileError.h"
#include "core/untHost.h"
#include "core/untVes.h"
#include "platform/binfile.h"

namespace pelm {

namespace {

// An error box appears only when the reader recorded an error code; a failed open without one
// fails silently.
bool OpenForReading(BinaryReader& in, const std::string& fileName, bool showErrors) {
    if (in.open(fileName)) return true;
    if (showErrors && in.error()) ShowFileError(fileName, in.error());
    return false;
}

// Input/output errors are reported; short records only fail.
bool Finish(const BinaryReader& in, const std::string& fileName, bool showErrors, bool complete) {
    // An input/output error wins over completeness, so a short read caused by an error gets the
    // box, not the beep.
    if (in.error()) {
        if (showErrors) ShowFileError(fileName, in.error());
        return false;
    }
    if (!complete && showErrors) Host().beep();
    return complete;
}

}  // namespace

bool ReadVtrFile(const std::string& fileName, TTraining& training, bool showErrors,
                 const ProgressCallback&) {
    if (!ReadVtrHeader(fileName, training.Header, showErrors)) return false;
    BinaryReader in;
    if (!OpenForReading(in, fileName, showErrors)) return false;
    // The stroke goes in slot 1; slot 0 receives a copy only after the whole file has been read.
    SetStrokeCount(training, 1);
    TVtgStrokeData stroke{};
    TVtgForceCurve curve{};
    // The curve is read only when the stroke was read.
    const bool pair = ReadLegacyStroke(in, stroke) && ReadLegacyCurve(in, curve);
    if (pair) {
        // The file holds a stroke with its curve, even when every sample is 0.
        curve.StrokeNumber = 1;
        curve.HasData = 1;
        training.Strokes[1] = stroke;
        training.Curves[1] = curve;
    }
    // The user block is read only after a full pair, so a file cut inside the user block still
    // leaves stroke 1 and its curve stored.
    const bool complete = pair && ReadUserBlock(in, training);
    if (complete) {
        // Peak force is computed only for a complete file, using training.Ini.Sprocket as it
        // stands after the user block was read.
        ComputePeakForce(training.Strokes[1], training.Curves[1], training.Ini.Sprocket != 0);
        // Copied after the peak force is computed, so slots 0 and 1 agree.
        training.Strokes[0] = training.Strokes[1];
        training.Curves[0] = training.Curves[1];
    }
    return Finish(in, fileName, showErrors, complete);
}

bool WriteVtrFile(const std::string& fileName, const TTraining& training, bool showErrors) {
    // Only index 1 is written, so both vectors need at least two entries.
    if (training.Strokes.size() < 2 || training.Curves.size() < 2) {
        if (showErrors) Host().showError("There is no stroke to write: \"" + fileName + "\" was not written.");
        return false;
    }
    return WriteFileAtomically(fileName, showErrors, [&](AtomicFileWriter& out) {
        return WriteLegacyStroke(out, training.Strokes[1]) &&
               WriteLegacyCurve(out, training.Curves[1]) && WriteUserBlock(out, training);
    });
}

bool ReadIniFile(const std::string& fileName, TTraining& training, bool showErrors,
                 const ProgressCallback&) {
    if (!ReadIniHeader(fileName, training.Header, showErrors)) return false;
    BinaryReader in;
    if (!OpenForReading(in, fileName, showErrors)) return false;
    // A binary user file is the block and nothing after it.
    const bool complete = ReadUserBlock(in, training) && in.remaining() == 0;
    return Finish(in, fileName, showErrors, complete);
}

bool WriteIniFile(const std::string& fileName, const TTraining& training, bool showErrors) {
    return WriteFileAtomically(fileName, showErrors,
                               [&](AtomicFileWriter& out) { return WriteUserBlock(out, training); });
}

}  // namespace pelm
