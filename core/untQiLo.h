#pragma once
// QiLo text files (.qlo) of the older rowing software: tables of whole numbers,
// right-aligned in fixed widths and ended by tabs, lines ending in CR LF, one file per
// content (stroke data, intervals or force curves), recognised by the third line.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "core/untFiles.h"
#include "core/untTypes.h"
#include "platform/binfile.h"
#include "platform/datetime.h"
#include "platform/format.h"

namespace pelm {

// Content kinds a QiLo file can hold (ContentTypeNames indexes).
constexpr std::uint8_t QiLoForceCurves = 1;
constexpr std::uint8_t QiLoIntervals = 3;
constexpr std::uint8_t QiLoStrokeData = 4;
constexpr std::uint8_t QiLoUserSettings = 7;
constexpr std::uint8_t QiLoFileType = 1;

// A force-curve sample of 0 is stored as this code; a stored 4 reads as 0. Older files
// used the same code on reading, so they keep reading as before.
constexpr int QiLoZeroSampleCode = 4;

// The open text file read one character at a time with one character of push-back.
class QiLoTextFile {
public:
    QiLoTextFile() = default;
    ~QiLoTextFile();
    QiLoTextFile(const QiLoTextFile&) = delete;
    QiLoTextFile& operator=(const QiLoTextFile&) = delete;

    bool open(const std::string& fileName);  // read-only; only a regular file opens
    void close();
    bool isOpen() const { return file_ != nullptr; }
    int get();                 // the next byte, or EOF
    void unget(int c);
    bool rewind();
    bool atEnd();              // no byte left
    bool failed() const;       // an input/output error happened
    const FileError& error() const { return error_; }
    std::int64_t position() const;
    std::int64_t size() const { return size_; }

private:
    std::FILE* file_ = nullptr;
    std::int64_t size_ = 0;
    FileError error_;
};

// Blanks in front up to width; a number too wide for width is clamped to the widest
// value that fits (a cut would show a different number).
std::string PadNumber(std::int64_t value, int width);

// One field: CR skipped; a blank marks a blank seen; tab or LF ends the field (consumed);
// the first other character after a blank ends it unconsumed. Empty at the end of the
// file. A right-aligned number therefore takes two reads. Both readers consume any
// length but return at most the first 4096 characters.
std::string ReadTextField(QiLoTextFile& in);
// The rest of the line up to LF (consumed), CR dropped.
std::string ReadTextLine(QiLoTextFile& in);

// The content kind by the third line; the file is back at its start afterwards.
std::uint8_t GetQiLoContentKind(QiLoTextFile& in);

// Synthesised header with the probed content kind; true when the kind is not 0.
bool ReadQiLoHeader(const std::string& fileName, TVtgHeader& header, bool showErrors = false);

// Reads by the probed content kind into a training the caller has emptied. A bad number
// fails the read (never an exception); a user-settings file is refused with an
// information box when showErrors is set.
bool ReadQiLoFile(const std::string& fileName, TTraining& training, bool showErrors = false,
                  const ProgressCallback& progress = {});

// Exports. The two heading lines hold the export moment in the settings' short date and
// long time formats. Written through a temporary file; false on failure.
bool ExportStrokeDataQiLo(const std::string& fileName, const TTraining& training,
                          bool showErrors = true);
bool ExportIntervalsQiLo(const std::string& fileName, const TTraining& training,
                         bool showErrors = true);
bool ExportForceCurvesQiLo(const std::string& fileName, const TTraining& training,
                           bool showErrors = true);

// The text each export writes (Windows-1252), for a given moment and settings.
std::string QiLoStrokeDataText(const TTraining& training, TDateTime moment,
                               const FormatSettings& settings);
std::string QiLoIntervalsText(const TTraining& training, TDateTime moment,
                              const FormatSettings& settings);
std::string QiLoForceCurvesText(const TTraining& training, TDateTime moment,
                                const FormatSettings& settings);

}  // namespace pelm
