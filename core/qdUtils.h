#pragma once
// Small shared routines used by every part of the program: guarded arithmetic, text and
// number conversions, dates, GUIDs, files and folders, and the grid-to-text builder.
// Anything that needs a window (waits, beeps, clipboard, the shell) goes through Host().
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "core/untTypes.h"

namespace pelm {

// ---- Arithmetic and numbers ---------------------------------------------------------

// Dividend / Divisor with divisors closer to zero than 1e-9 (but not zero) replaced by
// +-1e-9. A zero divisor, and a quotient that is not a finite Single, give 0. Never throws.
// Inline: the calculation and the readers call it for every stroke and sample.
inline float SafeDivide(float dividend, float divisor) {
    // The guard and the quotient are taken in double so a quotient beyond the Single
    // range is seen before it is narrowed.
    const double d = divisor;
    double quotient;
    if (d == 0.0) return 0.0f;
    if (d > 0.0 && d < 1e-9)
        quotient = dividend / 1e-9;
    else if (d < 0.0 && d > -1e-9)
        quotient = dividend / -1e-9;
    else
        quotient = dividend / d;
    if (!std::isfinite(quotient) || std::fabs(quotient) > std::numeric_limits<float>::max()) return 0.0f;
    return static_cast<float>(quotient);
}

// Lower < Value < Upper; both bounds exclusive.
bool IsBetween(float value, float lower, float upper);

// 65535 above 65535, 0 for negative values and NaN, otherwise rounded half to even.
std::uint16_t ClampToWord(double value);

// The lower bound is tested first: with min > max a value below min gives min.
int ClampInt(int value, int min, int max);

// Bit 0 becomes bit 7 and so on.
std::uint8_t ReverseBits(std::uint8_t value);

// Hexadecimal text (0-9, A-F, a-f); any other character counts as the digit -1.
// An empty text gives 0. Throws std::out_of_range when the value leaves the 32-bit range.
std::int32_t HexToInt(std::string_view text);

// Accepts either "," or "." as the decimal separator. Throws ConvertError
// (platform/datetime.h) for a text that is no number or beyond the range of a Double.
double StrToFloatAnySeparator(std::string_view text);

// Converts only the "-" and digit characters of the text. Throws std::out_of_range for a
// text longer than 255 characters, ConvertError when what is left is no integer.
std::int32_t StrToIntDigitsOnly(std::string_view text);

// ---- Text ---------------------------------------------------------------------------

// Trims blanks and control characters, then turns CR LF, LF CR, CR and LF into "; ".
std::string FlattenLineBreaks(std::string_view text);

// Appends one NUL unless the text is empty or already ends with one.
std::string AddNullTerminator(std::string_view text);

// Stores the program's arguments once at start (argv[0], the program, is skipped).
void SetCommandLine(int argc, const char* const* argv);
// True when an argument is "-" or "/" followed by the switch, compared ignoring case.
bool HasCmdLineSwitch(std::string_view switchName);

// Appends "\" to a non-empty path that does not already end with one (Windows paths,
// such as those kept in stored files).
std::string IncludeTrailingBackslash(std::string_view path);
// The same with "/", for paths of this system.
std::string IncludeTrailingPathDelimiter(std::string_view path);

// System colours (negative values, top byte 0xFF) are resolved through the system colour
// resolver, which gets the colour index (low byte) and returns a 0x00BBGGRR value.
using SysColorResolver = std::function<TColor(int index)>;
// nullptr restores the built-in table of default system colours.
void SetSysColorResolver(SysColorResolver resolver);
// The colour as 0x00BBGGRR with system colours resolved.
TColor ColorToRGB(TColor color);
// Each of red, green and blue replaced by 255 minus its value; top byte 0.
TColor InvertColor(TColor color);

// ---- Dates and identifiers ----------------------------------------------------------

std::string NowTimeStr();  // current time in the long time format
std::string NowDateStr();  // current date in the short date format
std::string NowStr();      // NowDateStr + " " + NowTimeStr

// ISO 8601 week number and the year that week belongs to. Dates outside the years
// 1..9999 (and NaN) give week 0 of year 0.
void WeekOfYear(TDateTimeValue date, std::uint16_t& week, std::uint16_t& year);
// 1 for Monday .. 7 for Sunday. A NaN date counts as day 0 (a Saturday).
int DayOfWeekIndex(TDateTimeValue date);

// A new random (version 4) GUID; the all-zero GUID, meaning "no GUID", when the system
// gives no random bytes.
TVtgGuid CreateGuidOrDefault();
void CreateGuidOrDefault(TVtgGuid& guid);
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper case.
std::string GuidToString(const TVtgGuid& guid);
bool IsNullGuid(const TVtgGuid& guid);

// ---- Logging, waiting, keyboard and sound (through Host()) ---------------------------

// Off by default. When on, DebugLog writes one line "time message" to stderr.
void SetDebugLogEnabled(bool enabled);
bool DebugLogEnabled();
void DebugLog(std::string_view message);

void Delay(unsigned milliseconds);
bool IsShiftDown();
void PlayBeep(unsigned frequencyHz, int durationMs);
// The PC-speaker port does not exist for a user-space program: these do nothing.
void SpeakerSound(std::uint16_t frequencyHz);
void SpeakerOff();
void SpeakerWrite(std::uint16_t port, std::uint8_t value);
std::uint8_t SpeakerRead(std::uint16_t port);

// Throws std::system_error for the current errno.
[[noreturn]] void RaiseLastOSErrorProc();

// ---- Files, folders and the desktop -------------------------------------------------

bool DirectoryExists(const std::string& path);
// Creates every missing folder level; true when the path is a folder afterwards. Stops at
// the first level that cannot be created (for example a file in the way).
bool ForceFolders(const std::string& path);
// Removes the nine characters * . / : < > ? \ | (the double quote stays).
std::string RemoveInvalidFileChars(std::string_view text);
// Keeps blanks, "-", "_", the digits and the letters A-Z and a-z; drops everything else,
// so a header field can never add a folder level ("/"), a "." or ".." name, or a
// character some file system refuses to a file name built from it.
std::string KeepFileNameChars(std::string_view text);
// The file name of an automatic save: "{date}" becomes the recording date as "yyyymmdd",
// "{time}" its time as "hhnnss", and "{title}", "{name}", "{description}", "{event}" and
// "{type}" the header's texts through KeepFileNameChars, an empty result becoming
// "(TITLE)", "(NAME)" and so on. Place-holders are matched ignoring case, everywhere.
std::string ExpandFileNameTemplate(const TTraining& training, std::string_view fileTemplate);
// Size in bytes, -1 when there is no such file; a folder counts as 0 bytes.
std::int64_t GetFileSizeByName(const std::string& fileName);
// Opens the file for reading and writing, or creates it when missing (leaving an empty
// file behind, which callers testing a folder rely on). False for an empty name.
bool IsFileWritable(const std::string& fileName);
// Hands the file to the desktop's default action.
bool OpenDocument(const std::string& fileName);
// Longest text ExecuteFile passes on; longer ones are refused rather than cut, because a
// cut path could name a different file.
inline constexpr std::size_t kExecuteTextLimit = 254;
// Starts a program (never through a shell). False when a text is too long or the start
// fails.
bool ExecuteFile(const std::string& fileName, const std::string& operation,
                 const std::string& parameters, const std::string& folder, int showCmd);

// One folder entry as WalkFolder reports it.
struct WalkEntry {
    std::string name;             // file name without folder
    bool isFolder = false;        // a folder, or a symbolic link to one
    bool isSymlink = false;
    std::int64_t size = 0;        // bytes; 0 for folders
    std::int64_t lastWriteUnix = 0;  // seconds since 1970-01-01 UTC
};
// folder is the walked folder with a trailing "/".
using WalkCallback = std::function<void(const std::string& folder, const WalkEntry& entry,
                                        bool& abort)>;
// Enumerates a folder in name order. Entries whose names begin with "." are skipped, and
// so are pipes, sockets and devices (and links to them): no reader may open those.
// Folders go to onFolder, then (when recurse is set) are walked; links to folders are
// reported but never entered, so link loops end. Any callback stops the whole walk by
// setting abort. Callbacks may be empty.
void WalkFolder(const std::string& folder, bool recurse, bool& abort,
                const WalkCallback& onFile, const WalkCallback& onFolder);

// ---- Text grids ---------------------------------------------------------------------

// A plain grid of texts: the model behind the training, results and chart data grids.
// The first rows are stored; after them a grid may hold rows whose texts a function makes
// when asked, so a long table formats only the cells a view shows (and whole-grid readers
// such as the clipboard text see the same texts through Cell).
struct TextGrid {
    // Text of cell (col, row) of a made row; col and row count in the whole grid.
    using CellMaker = std::function<std::string(int col, int row)>;

    std::vector<std::vector<std::string>> rows;  // stored rows[row][col]; short rows read as empty
    std::vector<int> colWidths;                  // one per column; 0 or less is hidden
    // Per column: the width came from a stored list or the user's hand. The others are the
    // window's own choice, which the views may widen to show the column's header.
    std::vector<bool> storedWidths;
    int fixedRows = 1;
    int fixedCols = 1;
    int currentRow = 1;
    int madeRows = 0;    // rows after the stored ones, their texts from makeCell
    CellMaker makeCell;

    int RowCount() const { return static_cast<int>(rows.size()) + madeRows; }
    int ColCount() const { return static_cast<int>(colWidths.size()); }
    bool WidthStored(int col) const {
        return col >= 0 && static_cast<std::size_t>(col) < storedWidths.size() &&
               storedWidths[static_cast<std::size_t>(col)];
    }
    // Sets a column's width as one to keep (from a stored list, or set by the user).
    void SetStoredWidth(int col, int width);
    // Sizes the grid; new cells are empty, new columns get defaultWidth. Made rows that
    // stay inside the grid become stored rows first.
    void SetSize(int colCount, int rowCount, int defaultWidth = 64);
    // Empty outside the grid.
    std::string Cell(int col, int row) const;
    // Storing into a made row stores every made row first.
    void SetCell(int col, int row, std::string text);
    // Keeps the first `stored` rows (empty rows added as needed) and adds `count` rows made
    // by `maker`.
    void SetMadeRows(int stored, int count, CellMaker maker);
    // Turns the made rows into stored ones (their texts as made now).
    void StoreMadeRows();
};

// The clipboard text of a grid. Mode 1: every cell; 2: all but row 0 and column 0;
// 3: the current row without column 0; any other mode: empty. Visible cells are
// separated by TAB; each row ends with CR LF after the last column, so a hidden last
// column leaves a TAB before the CR LF.
std::string GridClipboardText(const TextGrid& grid, int mode);
// Puts GridClipboardText on the clipboard.
void CopyGridToClipboard(const TextGrid& grid, int mode);
// The widths of columns 1..ColCount-1, each followed by one blank.
std::string GetGridColumnWidths(const TextGrid& grid);
// Applies such a list to columns 1, 2, ...; an empty item skips a column. The widths set
// count as stored. Throws ConvertError for an item that is no integer.
void SetGridColumnWidths(TextGrid& grid, std::string_view widths);
// The same for a stored list that may have been edited by hand: an item that is no integer
// is skipped, the column keeping its width.
void SetGridColumnWidthsSkippingBad(TextGrid& grid, std::string_view widths);

// ---- Program file -------------------------------------------------------------------

// Full name of the running program (from /proc/self/exe), or the name set below.
std::string GetAppFileName();
// The program's path from the link the kernel keeps to it, without the " (deleted)" it
// adds once the file was replaced while the program runs (an update): the settings and
// data file names are made from this name.
std::string ProgramPathFromLink(std::string link);
// Overrides the program name (tests); an empty name restores the real one.
void SetAppFileName(std::string fileName);

}  // namespace pelm
