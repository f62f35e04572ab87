#pragma once
// The session file (.ves) of the older rowing software and its fixed-size legacy
// records, shared with the stroke file and the binary user file (untVtr.h): a user
// block, strokes as 16-bit words, force curves of one byte per sample, intervals and a
// summary. All little-endian.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/untFiles.h"
#include "core/untTypes.h"
#include "platform/binfile.h"

namespace pelm {

constexpr std::size_t LegacyUserBlockSize = 106;
constexpr std::size_t LegacyStrokeSize = 32;
constexpr std::size_t LegacyCurveSize = 80;
constexpr std::size_t LegacyIntervalSize = 12;
constexpr std::size_t LegacySummarySize = 26;
constexpr int VesCurvePairs = 199;
constexpr std::int64_t VesMinFileSize = 20001;  // a session file is larger than 20000 bytes
constexpr double LegacyCurveUnitN = 3.85;       // one curve byte in newtons

// The record routines move one record; the readers return true only when every byte of
// it came, and change nothing otherwise. The writers return false (writing nothing)
// when a value does not fit its field.
bool ReadUserBlock(BinaryReader& in, TTraining& training);   // rower name and settings
bool WriteUserBlock(AtomicFileWriter& out, const TTraining& training);
bool ReadLegacyStroke(BinaryReader& in, TVtgStrokeData& stroke);
bool WriteLegacyStroke(AtomicFileWriter& out, const TVtgStrokeData& stroke);
bool ReadLegacyCurve(BinaryReader& in, TVtgForceCurve& curve);
bool WriteLegacyCurve(AtomicFileWriter& out, const TVtgForceCurve& curve);
bool ReadLegacyInterval(BinaryReader& in, TVtgInterval& interval);
bool WriteLegacyInterval(AtomicFileWriter& out, const TVtgInterval& interval);
bool ReadLegacySummary(BinaryReader& in, TVtgWorkout& workout);
bool WriteLegacySummary(AtomicFileWriter& out, const TVtgWorkout& workout);

// One curve sample as its stored byte: rounded, 0 for NaN and negatives, 255 at most.
std::uint8_t LegacyCurveByte(double newtons);

// Reads a whole session file into a training the caller has emptied. Short records
// inside the file are tolerated (they keep the values of the sizing operations).
bool ReadVesFile(const std::string& fileName, TTraining& training, bool showErrors = false,
                 const ProgressCallback& progress = {});
// Writes through a temporary file: on failure the previous file stays as it was.
bool WriteVesFile(const std::string& fileName, const TTraining& training, bool showErrors = true);

}  // namespace pelm
