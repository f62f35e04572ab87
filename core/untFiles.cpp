/*
 * Reads data files by their extension through the FileFormats table, makes up headers for foreign
 * files from their name, size and last-write time, and formats the texts that describe a header.
 * ReadTrainingFile and ReadFileHeader first check that the file exists and is a regular file. They
 * then clear the thread's read-failure note, call the format's reader with exceptions caught, and
 * on failure reset the result and show a box with the note on its own line. On success the note is
 * discarded. Synthesised headers accept a file by its size alone, and a desktop file is parsed
 * only to count its windows.
 */
#include "core/untFiles.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <exception>
#include <filesystem>
#include <limits>
#include <span>
#include <system_error>

#include "core/qdUtils.h"
#include "core/untCompute.h"
#include "core/untFileError.h"
#include "core/untHost.h"
#include "core/untMkIV.h"
#include "core/untQiLo.h"
#include "core/untVes.h"
#include "core/untVtg.h"
#include "core/untVtr.h"
#include "platform/asciicase.h"
#include "platform/binfile.h"
#include "platform/fspath.h"
#include "platform/inifile.h"

namespace pelm {

namespace fs = std::filesystem;

namespace {

using WholeFileReader = bool (*)(const std::string&, TTraining&, bool, const ProgressCallback&);
using HeaderReader = bool (*)(const std::string&, TVtgHeader&, std::uint32_t&, bool);

// The one place that maps an extension to its readers.
struct FileFormat {
    std::string_view extension;  // upper case, with the dot
    WholeFileReader readFile;    // nullptr: no whole-file reader
    HeaderReader readHeader;
};

// The first matching extension wins. The lambdas adapt readers with other signatures: header
// readers that know no version leave it untouched, at the 0 the callers set; the .VTG whole-file
// reader drops progress. Because .VED has no whole-file reader, ReadTrainingFile refuses it.
constexpr FileFormat FileFormats[] = {
    {".QLO", ReadQiLoFile,
     [](const std::string& f, TVtgHeader& h, std::uint32_t&, bool e) { return ReadQiLoHeader(f, h, e); }},
    {".VES", ReadVesFile,
     [](const std::string& f, TVtgHeader& h, std::uint32_t&, bool e) { return ReadVesHeader(f, h, e); }},
    {".VTR", ReadVtrFile,
     [](const std::string& f, TVtgHeader& h, std::uint32_t&, bool e) { return ReadVtrHeader(f, h, e); }},
    {".VTG",
     [](const std::string& f, TTraining& t, bool e, const ProgressCallback&) { return ReadVtgFile(f, t, e); },
     [](const std::string& f, TVtgHeader& h, std::uint32_t& v, bool e) { return ReadVtgHeader(f, h, v, e); }},
    {".INI", ReadIniFile,
     [](const std::string& f, TVtgHeader& h, std::uint32_t&, bool e) { return ReadIniHeader(f, h, e); }},
    {".MKI", ReadMkiFile,
     [](const std::string& f, TVtgHeader& h, std::uint32_t&, bool e) { return ReadMkiHeader(f, h, e); }},
    {".MKS", ReadMksFile,
     [](const std::string& f, TVtgHeader& h, std::uint32_t&, bool e) { return ReadMksHeader(f, h, e); }},
    {".MKR", ReadMkrFile,
     [](const std::string& f, TVtgHeader& h, std::uint32_t&, bool e) { return ReadMkrHeader(f, h, e); }},
    {".VED", nullptr,
     [](const std::string& f, TVtgHeader& h, std::uint32_t&, bool e) { return ReadVedHeader(f, h, e); }},
};

// Sizes and codes of the formats whose headers are made up from the file alone.
struct SynthesisedFormat {
    std::uint8_t fileType;
    std::uint8_t contentKind;
    std::int64_t minSize;  // valid when minSize <= size <= maxSize
    std::int64_t maxSize;
    const char* name;      // for the error box
};
// As maxSize this makes the range open-ended, e.g. VesFormat accepts any size of at least
// VesMinFileSize.
constexpr std::int64_t AnySize = std::numeric_limits<std::int64_t>::max();
constexpr SynthesisedFormat VesFormat{4, 6, VesMinFileSize, AnySize, "session file (.ves)"};
constexpr SynthesisedFormat VtrFormat{6, 5, VtrFileSize, VtrFileSize, "stroke file (.vtr)"};
constexpr SynthesisedFormat IniFormat{2, 7, BinaryIniFileSize, BinaryIniFileSize, "user file (.ini)"};
constexpr SynthesisedFormat MkiFormat{9, 7, MkiFileSize, MkiFileSize, "Mk IV user file (.mki)"};
constexpr SynthesisedFormat MksFormat{10, 6, MksMinFileSize, AnySize, "Mk IV session file (.mks)"};
constexpr SynthesisedFormat MkrFormat{11, 5, MkrFileSize, MkrFileSize, "Mk IV stroke file (.mkr)"};

constexpr std::uint8_t VedFileType = 3;
constexpr std::uint8_t VedContentKind = 2;
// The "Type" value of a "Window_<n>" section that counts that window as a training.
constexpr std::int32_t VedTrainingWindowType = 6;
// A desktop file is a short text; anything larger is not parsed.
constexpr std::int64_t VedMaxParsedSize = 4 * 1024 * 1024;

// On Windows the drive colon also ends a folder part, so "C:row.vtg" yields "row.vtg".
bool IsPathDelimiter(char c) {
#if defined(_WIN32)
    return c == '\\' || c == '/' || c == ':';
#else
    return c == '/';
#endif
}

// The extension is upper-cased as ASCII, so "a.Vtg" finds ".VTG". A name without an extension
// gives "", which matches no row, so the result is nullptr.
const FileFormat* FindFormat(std::string_view fileName) {
    const std::string ext = UpperCaseAscii(FileExtension(fileName));
    for (const FileFormat& format : FileFormats) {
        if (format.extension == ext) return &format;
    }
    return nullptr;
}

// A folder also counts as existing here; its kind is checked separately by IsReadableKind.
bool FileExists(const std::string& fileName) { return QueryPathInfo(fileName).exists; }

// A folder, pipe, socket or device is refused before any reader sees it: opening a pipe
// would wait for a writer. The reason is shown when asked for.
bool IsReadableKind(const std::string& fileName, bool showErrors) {
    const PathInfo info = QueryPathInfo(fileName);
    // A missing path passes, because the callers test existence beforehand.
    if (!info.exists || info.isRegularFile) return true;
    if (showErrors) ShowFileError(fileName, NotRegularFileError(info.isFolder));
    return false;
}

void ShowMessage(bool showErrors, std::string_view pattern, const std::string& fileName) {
    if (showErrors) Host().showError(Format(pattern, {fileName}));
}

// The box of a failed read, with what the reader found on a line of its own.
void ShowReadFailure(bool showErrors, std::string_view pattern, const std::string& fileName) {
    // The note is taken even when no box is shown, so it cannot attach itself to the next read on
    // this thread.
    const std::string why = TakeReadFailure();
    if (showErrors) Host().showError(Format(pattern, {fileName}) + (why.empty() ? "" : "\r" + why));
}

TDateTime FileTimeToLocal(std::chrono::system_clock::time_point sys) {
    using namespace std::chrono;
    // Milliseconds since the Unix epoch become days and are shifted by kUnixDateDelta into the
    // TDateTime day count before conversion to local time. For example, 43,200,000 ms is 0.5 day,
    // giving kUnixDateDelta + 0.5.
    const double ms = static_cast<double>(duration_cast<milliseconds>(sys.time_since_epoch()).count());
    return UtcToLocal(kUnixDateDelta + ms / static_cast<double>(kMSecsPerDay));
}

bool ReadSynthesised(const std::string& fileName, TVtgHeader& header,
                     const SynthesisedFormat& format) {
    // The header is filled before the size test, so it holds the name and dates even when the size
    // is refused.
    const FileFacts facts =
        BuildSynthesisedHeader(fileName, format.fileType, format.contentKind, header);
    // A missing path or a non-regular file fails with no note, so the caller's box gets no second
    // line.
    if (!facts.isRegularFile) return false;
    // Both bounds are inclusive; when minSize equals maxSize (e.g. VtrFormat) only that exact size
    // passes.
    if (facts.size >= format.minSize && facts.size <= format.maxSize) return true;
    const std::string size = std::to_string(facts.size);
    // The wording "exactly" or "at least" follows from whether the range is a single size.
    NoteReadFailure(format.minSize == format.maxSize
                        ? "It has " + size + " bytes, but a " + format.name + " has exactly " +
                              std::to_string(format.minSize) + ": it is cut short or not such a file."
                        : "It has " + size + " bytes, but a " + format.name + " has at least " +
                              std::to_string(format.minSize) + ": it is cut short or not such a file.");
    return false;
}

// The "Windows" section: keys 0, 1, ... while they exist; a value that is no window name
// names a training file.
void CountListedWindows(const IniFile& ini, int& windows, int& trainings) {
    // Counting stops at the first missing key, so keys 0, 1 and 3 count two windows.
    for (int k = 0;; ++k) {
        const std::string key = std::to_string(k);
        if (!ini.valueExists("Windows", key)) break;
        ++windows;
        const std::string value = UpperCaseAscii(ini.readString("Windows", key, ""));
        // The comparison is case-insensitive. A value matching no window name, an empty one
        // included, counts as a training.
        const bool isWindow = std::any_of(std::begin(DesktopWindowNames), std::end(DesktopWindowNames),
                                          [&](std::string_view name) { return UpperCaseAscii(name) == value; });
        if (!isWindow) ++trainings;
    }
}

// The sections "Window_1", "Window_2", ... while they exist.
void CountWindowSections(const IniFile& ini, int& windows, int& trainings) {
    // Counting starts at "Window_1" and stops at the first gap.
    for (int k = 1;; ++k) {
        const std::string section = "Window_" + std::to_string(k);
        if (!ini.sectionExists(section)) break;
        ++windows;
        // A missing "Type" reads as 0, so that window is not counted as a training.
        if (ini.readInteger(section, "Type", 0) == VedTrainingWindowType) ++trainings;
    }
}

}  // namespace

// ---- Names and texts ----------------------------------------------------------------

std::string_view FileNameWithoutFolder(std::string_view fileName) {
    // Walks back from the end to the last delimiter. Without a delimiter the whole name is
    // returned; with a trailing one the result is empty.
    std::size_t start = fileName.size();
    while (start > 0 && !IsPathDelimiter(fileName[start - 1])) --start;
    return fileName.substr(start);
}

std::string_view FileExtension(std::string_view fileName) {
    const std::string_view name = FileNameWithoutFolder(fileName);
    // Only the part after the folder is searched, so "a.b/row" has no extension. "x.y.vtg" gives
    // ".vtg", and ".vtg" alone is all extension.
    const std::size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string_view() : name.substr(dot);
}

bool IsOpenableFileName(std::string_view fileName) { return FindFormat(fileName) != nullptr; }

std::uint8_t GetFileTypeCode(std::string_view fileName) {
    std::string_view ext = FileExtension(fileName);
    if (ext.empty()) return 0;
    // Drops the dot and keeps at most 6 characters.
    const std::string key = UpperCaseAscii(ext.substr(1, 6));
    // Scans from the last row down, so the last matching row wins. A match in row 0 returns the
    // same 0 as no match at all.
    for (std::size_t row = FileTypeExtensions.size(); row-- > 0;) {
        if (FileTypeExtensions[row] == key) return static_cast<std::uint8_t>(row);
    }
    return 0;
}

std::string FileNameOrDash(const std::string& fileName) {
    if (fileName.empty()) return "-";
    return std::string(FileNameWithoutFolder(fileName));
}

std::string FormatDateTimeOrDash(TDateTime value) {
    return FormatDateTimeOrDash(value, CurrentFormatSettings());
}

std::string FormatDateTimeOrDash(TDateTime value, const FormatSettings& settings) {
    // Written as a negation so that NaN, which fails both comparisons, also gives "-".
    if (!(value > 1.0 && value < 73000.0)) return "-";
    try {
        std::string text = DateTimeToStr(value, settings);
        if (!text.empty()) return text;
    } catch (const std::exception&) {
    }
    // Reached on an exception or an empty text: the user hears a beep and sees "-".
    Host().beep();
    return "-";
}

std::string FormatFileSizeText(const std::string& describedFile, std::int64_t storedSize) {
    // An empty describedFile skips the disk lookup. A size below 1 (missing, unreadable or empty)
    // falls back to storedSize, e.g. 0 on disk with 1234 stored gives "1234 bytes".
    std::int64_t size = describedFile.empty() ? -1 : GetFileSizeByName(describedFile);
    if (size < 1) size = storedSize;
    if (size < 1) return "-";
    return std::to_string(size) + " bytes";
}

std::string FormatFileKind(std::uint8_t contentKind, std::uint8_t fileType) {
    if (contentKind == 0) return "-";
    return std::string(ContentTypeName(contentKind)) + " (" +
           std::string(FileTypeExtension(fileType)) + ")";
}

std::string DescribeHeader(const TVtgHeader& header, std::uint8_t parts, bool multiLine) {
    return DescribeHeader(header, parts, multiLine, CurrentFormatSettings());
}

std::string DescribeHeader(const TVtgHeader& header, std::uint8_t parts, bool multiLine,
                           const FormatSettings& settings) {
    const std::string separator = multiLine ? "\n" : "; ";
    std::string text;
    // Each part whose bit is set in parts is appended with a trailing separator. The order is
    // fixed by the calls below, not by the bits.
    auto add = [&](std::uint8_t bit, const std::string& part) {
        if ((parts & bit) == 0) return;
        text += part;
        text += separator;
    };
    // Date and time are both taken from the one value header.Date.
    const TDateTime date = header.Date;
    add(DescribeDate, DateToStr(date, settings));
    add(DescribeTime, TimeToStr(date, settings));
    add(DescribeTitle, header.Title.str());
    add(DescribeName, header.Name.str());
    add(DescribeDescription, header.Description.str());
    add(DescribeType, header.Type.str());
    add(DescribeEvent, header.Event.str());
    add(DescribeNote, header.Note.str());
    // Removes the last separator, e.g. DescribeDate | DescribeTitle on one line gives "<date>;
    // <title>".
    if (!text.empty()) text.resize(text.size() - separator.size());
    return text;
}

// ---- Made-up headers ----------------------------------------------------------------

FileFacts GetFileFacts(const std::string& fileName) {
    FileFacts facts;
    const PathInfo info = QueryPathInfo(fileName);
    if (!info.exists) return facts;
    facts.exists = true;
    facts.isRegularFile = info.isRegularFile;
    // Non-regular paths such as folders get size 0, as against -1 for a path that is not found.
    facts.size = info.isRegularFile ? info.size : 0;
    // Without a last-write time, lastWrite keeps 0.0.
    if (info.lastWrite) facts.lastWrite = FileTimeToLocal(*info.lastWrite);
    return facts;
}

FileFacts BuildSynthesisedHeader(const std::string& fileName, std::uint8_t fileType,
                                 std::uint8_t contentKind, TVtgHeader& header) {
    // Defaults come first, then the fields below overwrite them.
    InitTrainingHeader(header);
    const std::string_view name = FileNameWithoutFolder(fileName);
    const std::string_view ext = FileExtension(name);
    // The title is the name without its extension, e.g. "D:\logs\Row 1.vtr" gives "Row 1".
    header.Title.set(name.substr(0, name.size() - ext.size()));
    // set() converts to Windows-1252 before the cut to 255 characters.
    header.OrgFileName.set(fileName);
    const FileFacts facts = GetFileFacts(fileName);
    header.Date = facts.lastWrite;
    header.OrgDate = facts.lastWrite;
    // Clamped into the 32-bit field, e.g. 3,000,000,000 bytes is stored as 2,147,483,647.
    header.OrgSize = static_cast<std::int32_t>(
        std::min<std::int64_t>(facts.size, std::numeric_limits<std::int32_t>::max()));
    header.OrgFileType = fileType;
    header.OrgContentType = contentKind;
    return facts;
}

// showErrors is not used: the box comes from the caller, using the note ReadSynthesised leaves.
bool ReadVesHeader(const std::string& fileName, TVtgHeader& header, bool) {
    return ReadSynthesised(fileName, header, VesFormat);
}
bool ReadVtrHeader(const std::string& fileName, TVtgHeader& header, bool) {
    return ReadSynthesised(fileName, header, VtrFormat);
}
bool ReadIniHeader(const std::string& fileName, TVtgHeader& header, bool) {
    return ReadSynthesised(fileName, header, IniFormat);
}
bool ReadMkiHeader(const std::string& fileName, TVtgHeader& header, bool) {
    return ReadSynthesised(fileName, header, MkiFormat);
}
bool ReadMksHeader(const std::string& fileName, TVtgHeader& header, bool) {
    return ReadSynthesised(fileName, header, MksFormat);
}
bool ReadMkrHeader(const std::string& fileName, TVtgHeader& header, bool) {
    return ReadSynthesised(fileName, header, MkrFormat);
}

bool ReadVedHeader(const std::string& fileName, TVtgHeader& header, bool) {
    // Starts from an empty header rather than the training defaults; only the type codes and the
    // description get set.
    header = TVtgHeader{};
    header.FileType = VedFileType;
    header.ContentType = VedContentKind;
    int windows = 0;
    int trainings = 0;
    const FileFacts facts = GetFileFacts(fileName);
    // A file that is too large, not regular or fails to load still returns true, with zero counts.
    if (facts.isRegularFile && facts.size <= VedMaxParsedSize) {
        IniFile ini;
        if (ini.load(fileName)) {
            // Both layouts add to the same totals.
            CountListedWindows(ini, windows, trainings);
            CountWindowSections(ini, windows, trainings);
        }
    }
    // e.g. "3 window(s), 1 training(s)".
    header.Description.set(Format("%d window(s), %d training(s)", {windows, trainings}));
    return true;
}

// ---- Entry points -------------------------------------------------------------------

bool ReadTrainingFile(const std::string& fileName, TTraining& training, bool showErrors,
                      const ProgressCallback& progress) {
    auto report = [&](double value) {
        if (progress) progress(value);
    };
    report(0.0);
    // Emptied before any check, so every failed call leaves the training empty.
    EmptyTraining(training);
    if (!FileExists(fileName)) {
        // A missing file reports -1 without passing through 1.0.
        ShowMessage(showErrors, "File \"%s\" not found", fileName);
        report(-1.0);
        return false;
    }
    const FileFormat* format = FindFormat(fileName);
    bool ok = false;
    // Clears a stale note so only this read's note can reach the box.
    TakeReadFailure();
    // An unknown extension, a format without a whole-file reader or a non-regular file leaves ok
    // false. A non-regular file may already have shown its own box from IsReadableKind.
    if (format != nullptr && format->readFile != nullptr && IsReadableKind(fileName, showErrors)) {
        try {
            ok = format->readFile(fileName, training, showErrors, progress);
        } catch (const std::exception&) {
            ok = false;  // a reader's own fault must not leave the caller half-way
        }
    }
    report(1.0);
    if (!ok) {
        // Drops whatever the reader filled in before it failed.
        EmptyTraining(training);
        ShowReadFailure(showErrors, "Error reading file \"%s\"", fileName);
    } else {
        TakeReadFailure();  // a note of a part that was read anyway
    }
    // Runs on both paths, after the read has finished.
    ClearLargeCountdowns(training);
    report(-1.0);
    return ok;
}

bool ReadFileHeader(const std::string& fileName, TVtgHeader& header, std::uint32_t& version,
                    bool showErrors) {
    header = TVtgHeader{};
    version = 0;
    if (!FileExists(fileName)) {
        ShowMessage(showErrors, "File \"%s\" not found", fileName);
        return false;
    }
    // The kind is checked only for known extensions; an unknown one goes on and fails in
    // ReadRegularFileHeader with its box.
    if (FindFormat(fileName) != nullptr && !IsReadableKind(fileName, showErrors)) {
        ShowMessage(showErrors, "Error reading header of file \"%s\"", fileName);
        return false;
    }
    return ReadRegularFileHeader(fileName, header, version, showErrors);
}

bool ReadRegularFileHeader(const std::string& fileName, TVtgHeader& header, std::uint32_t& version,
                           bool showErrors) {
    // Reset again because callers may enter here directly.
    header = TVtgHeader{};
    version = 0;
    const FileFormat* format = FindFormat(fileName);
    bool ok = false;
    TakeReadFailure();
    if (format != nullptr) {
        try {
            ok = format->readHeader(fileName, header, version, showErrors);
        } catch (const std::exception&) {
            ok = false;
        }
    }
    if (!ok) {
        // Drops a partly filled header, such as the name and dates ReadSynthesised set before
        // refusing the size.
        header = TVtgHeader{};
        ShowReadFailure(showErrors, "Error reading header of file \"%s\"", fileName);
    } else {
        TakeReadFailure();
    }
    return ok;
}

}  // namespace pelm
