#pragma once
// Reading any data file by its extension, the headers made up for foreign files (which
// carry none of their own) and the short texts that describe a header in lists and tips.
// Readers never show a box, a beep or a message unless the caller asks for messages.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/untTypes.h"
#include "platform/datetime.h"
#include "platform/format.h"

namespace pelm {

// Read progress: 0.0 started, 0..1 the fraction done, 1.0 read, -1.0 finished (hide the
// indicator). An empty function means no progress display. It must not start a read.
using ProgressCallback = std::function<void(double)>;

// Reads a whole file into training, choosing the format by the upper-cased extension.
// The training is emptied first, and again when the read fails. Both entry points refuse
// at once what is no regular file (a folder, pipe, socket or device).
bool ReadTrainingFile(const std::string& fileName, TTraining& training, bool showErrors,
                      const ProgressCallback& progress = {});

// Reads only the header. version is set by the training-file (.vtg) reader alone and is
// 0 for every other format.
bool ReadFileHeader(const std::string& fileName, TVtgHeader& header, std::uint32_t& version,
                    bool showErrors);

// The same for a caller that has just found fileName to be a regular file (a file list
// stat'ing its entries): the file is not looked at again before its reader opens it, and
// the open itself still refuses what is no regular file, without waiting on a pipe.
bool ReadRegularFileHeader(const std::string& fileName, TVtgHeader& header, std::uint32_t& version,
                           bool showErrors);

// True when the extension names a format the program opens: a data file it reads or a
// desktop file. Exports (text, workbook, logbook) are written only.
bool IsOpenableFileName(std::string_view fileName);

// FileTypeExtensions index of the file's extension (0 when none matches).
std::uint8_t GetFileTypeCode(std::string_view fileName);

// The extension with its dot, as it stands ("" when there is none).
std::string_view FileExtension(std::string_view fileName);
// The name without its folder.
std::string_view FileNameWithoutFolder(std::string_view fileName);

std::string FileNameOrDash(const std::string& fileName);

// "-" unless 1 < value < 73000; else the short date and the long time (left out at midnight).
std::string FormatDateTimeOrDash(TDateTime value);
std::string FormatDateTimeOrDash(TDateTime value, const FormatSettings& settings);

// "%d bytes" with the size of describedFile on disk, or storedSize when that file is not
// found (or empty), or "-". describedFile must be the file the caller itself is showing
// (a file-list entry), never a path read out of a file: a crafted file must not make the
// program look at another path or a network share. Pass "" to show storedSize alone, as
// for the original file name kept in a header.
std::string FormatFileSizeText(const std::string& describedFile, std::int64_t storedSize);

// "-" for content kind 0, else "<content kind> (<file type>)", e.g. "Training (VTG)".
std::string FormatFileKind(std::uint8_t contentKind, std::uint8_t fileType);

// Flag bits of DescribeHeader.
enum DescribeHeaderPart : std::uint8_t {
    DescribeDate = 1,
    DescribeTime = 2,
    DescribeTitle = 4,
    DescribeName = 8,
    DescribeDescription = 16,
    DescribeType = 32,
    DescribeEvent = 64,
    DescribeNote = 128,
};
std::string DescribeHeader(const TVtgHeader& header, std::uint8_t parts, bool multiLine);
std::string DescribeHeader(const TVtgHeader& header, std::uint8_t parts, bool multiLine,
                           const FormatSettings& settings);

// ---- Made-up headers of foreign files -------------------------------------------------

// What is known of a file without opening it.
struct FileFacts {
    bool exists = false;
    bool isRegularFile = false;
    std::int64_t size = -1;     // bytes; -1 when not found, 0 for a folder
    TDateTime lastWrite = 0.0;  // local time
};
FileFacts GetFileFacts(const std::string& fileName);

// Fills header as for a file without a header of its own: the defaults of a new training,
// title from the file name, dates from the file's last-write time, size clamped into the
// 32-bit field, the given original codes. Returns the facts it used.
FileFacts BuildSynthesisedHeader(const std::string& fileName, std::uint8_t fileType,
                                 std::uint8_t contentKind, TVtgHeader& header);

// Synthesised headers; true when the file's size fits the format.
bool ReadVesHeader(const std::string& fileName, TVtgHeader& header, bool showErrors = false);
bool ReadVtrHeader(const std::string& fileName, TVtgHeader& header, bool showErrors = false);
bool ReadIniHeader(const std::string& fileName, TVtgHeader& header, bool showErrors = false);
bool ReadMkiHeader(const std::string& fileName, TVtgHeader& header, bool showErrors = false);
bool ReadMksHeader(const std::string& fileName, TVtgHeader& header, bool showErrors = false);
bool ReadMkrHeader(const std::string& fileName, TVtgHeader& header, bool showErrors = false);

// Desktop file (.ved): counts the windows it lists, in both layouts: the "Windows"
// section with keys 0, 1, ... that this program writes, and the sections "Window_1",
// "Window_2", ... (key "Type" 6 a training window). Always succeeds.
bool ReadVedHeader(const std::string& fileName, TVtgHeader& header, bool showErrors = false);

// Window names of the "Windows" section that are not trainings.
inline constexpr std::string_view DesktopWindowNames[] = {
    "Browse", "Calendar", "ForceCurves", "Session", "Intervals", "StrokeData", "Summary", "Race"};

}  // namespace pelm
