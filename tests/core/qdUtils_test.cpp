/*
 * Tests the general helpers. They cover float and integer guards, number and hex parsing, text
 * flattening, command-line switches, colour inversion, ISO week numbers checked day by day against
 * a Python script, GUID creation, debug logging, program launch through a recording host, the text
 * grid with rows made on demand and its clipboard text, and file and folder helpers including the
 * folder walk. Tests that change global state, such as format settings, the command line, the
 * colour resolver or the debug flag, set it back before they end. WithRecordingHost lets launches
 * and clipboard writes be observed without starting anything.
 */
#include "core/qdUtils.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <limits>
#include <regex>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "core/untHost.h"
#include "platform/format.h"
#include "support/test_support.h"

namespace pelm {
namespace {

namespace fs = std::filesystem;
using test::FileText;
using test::PutText;

// NaN and infinity constants for the edge cases of the float and date helpers.
constexpr float kNaNf = std::numeric_limits<float>::quiet_NaN();
constexpr float kInff = std::numeric_limits<float>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Started programs count as started, so the limits on the texts show.
class WithRecordingHost : public ::testing::Test {
protected:
    // The host reports every launch as a success, so a false result from ExecuteFile can only come
    // from its own checks.
    WithRecordingHost() { host.executeAnswer = true; }
    test::RecordingHost host;
};

// ---- Arithmetic and numbers ---------------------------------------------------------

// A program replaced while it runs (an update) reads its own link with " (deleted)" after
// it; the settings file is still the one named after the program.
TEST(ProgramPathFromLink, DropsTheMarkOfAReplacedProgramOnly) {
    struct Case {
        const char* link;
        const char* path;
    };
    // Only a trailing " (deleted)" with a path before it is removed; the same words inside the
    // path stay.
    const Case cases[] = {
        {"/usr/bin/pelm", "/usr/bin/pelm"},
        {"/usr/bin/pelm (deleted)", "/usr/bin/pelm"},
        {"/opt/my (deleted) apps/pelm", "/opt/my (deleted) apps/pelm"},
        {" (deleted)", " (deleted)"},  // nothing before the mark: no name to give
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(ProgramPathFromLink(c.link), c.path) << c.link;
}

// SafeDivide gives 0 for a zero divisor of either sign, for NaN or infinite operands and for
// quotients beyond float range. A tiny divisor keeps its sign but is guarded: 1 / 1e-12 gives 1e9,
// not 1e12.
TEST(SafeDivide, GuardsTinyAndZeroDivisorsAndQuotientsBeyondSingle) {
    struct Case {
        float dividend;
        float divisor;
        float expected;
    };
    const Case cases[] = {
        {6.0f, 3.0f, 2.0f},
        {5.0f, 0.0f, 0.0f},
        {5.0f, -0.0f, 0.0f},
        {1.0f, 1e-12f, 1e9f},
        {1.0f, -1e-12f, -1e9f},
        {3e38f, 0.5f, 0.0f},   // 6e38 does not fit a Single
        {-3e38f, 0.5f, 0.0f},
        {kNaNf, 1.0f, 0.0f},
        {1.0f, kNaNf, 0.0f},
        {kInff, 2.0f, 0.0f},
        {1.0f, kInff, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(SafeDivide(c.dividend, c.divisor), c.expected)
            << c.dividend << " / " << c.divisor;
}

// Both bounds are exclusive, so 0 is not between 0 and 1e-9, and NaN is never between.
TEST(IsBetween, ExcludesBothBoundsAndNaN) {
    struct Case {
        float value, lower, upper;
        bool expected;
    };
    const Case cases[] = {
        {0.0f, 0.0f, 1e-9f, false},
        {0.5f, 0.0f, 1.0f, true},
        {1.0f, 0.0f, 1.0f, false},
        {kNaNf, 0.0f, 1.0f, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsBetween(c.value, c.lower, c.upper), c.expected) << c.value;
}

TEST(ClampToWord, RoundsHalvesToEvenAndClampsNaNAndRange) {
    struct Case {
        double value;
        std::uint16_t expected;
    };
    // Halves round to even: 2.5 gives 2, 3.5 gives 4, 0.5 gives 0 and 65534.5 gives 65534. Values
    // are then clamped to 0..65535, with NaN giving 0.
    const Case cases[] = {
        {-0.4, 0},     {2.5, 2},         {3.5, 4},          {70000.0, 65535}, {0.5, 0},
        {65534.5, 65534}, {65535.4, 65535}, {kNaN, 0},         {-kInf, 0},       {kInf, 65535},
        {-1e300, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(ClampToWord(c.value), c.expected) << c.value;
}

TEST(ClampInt, TestsTheLowerBoundFirst) {
    struct Case {
        int value, min, max, expected;
    };
    // With min above max, the lower bound is tested first: 5 against (10, 1) is below 10 and gives
    // 10, while 20 is not below 10 but above 1 and gives 1.
    const Case cases[] = {
        {5, 10, 1, 10}, {0, 1, 10, 1}, {20, 1, 10, 10}, {5, 1, 10, 5}, {20, 10, 1, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(ClampInt(c.value, c.min, c.max), c.expected);
}

TEST(ReverseBits, MirrorsTheByte) {
    struct Case {
        std::uint8_t value, expected;
    };
    // 0x12 is 00010010, which mirrors to 01001000, or 0x48; 0xA5 reads the same both ways.
    const Case cases[] = {{0x01, 0x80}, {0x0F, 0xF0}, {0x80, 0x01}, {0xA5, 0xA5}, {0x12, 0x48}};
    for (const Case& c : cases) EXPECT_EQ(ReverseBits(c.value), c.expected) << int(c.value);
}

TEST(HexToInt, ReadsEitherCaseCountsOtherCharactersAsMinusOne) {
    struct Case {
        const char* text;
        std::int32_t expected;
    };
    // A non-hex character counts as digit -1 and is still shifted in: "1G" is 1 * 16 - 1 = 15.
    // Leading zeros beyond eight digits are harmless.
    const Case cases[] = {
        {"1F", 31},          {"", 0},     {"f", 15},  {"1f", 31}, {"G", -1},
        {"1G", 15},          {"7FFFFFFF", 2147483647}, {"0000000001", 1},
        {"00ff", 255},
    };
    for (const Case& c : cases) EXPECT_EQ(HexToInt(c.text), c.expected) << c.text;
}

// Values are kept to the signed 32-bit range: 80000000 is one above the maximum, and repeated -1
// digits reach -(16^9 - 1) / 15, about -4.6e9, by the ninth digit.
TEST(HexToInt, RaisesARangeErrorBeyondThirtyTwoBits) {
    EXPECT_THROW(HexToInt("80000000"), std::out_of_range);
    EXPECT_THROW(HexToInt("FFFFFFFFFFFFFFFFFFFF"), std::out_of_range);
    EXPECT_THROW(HexToInt("GGGGGGGGGG"), std::out_of_range);  // -1 digits run below the range
}

class StrToFloatAnySeparatorTest : public ::testing::Test {
protected:
    // Restores the default format settings that the test changes globally.
    void TearDown() override { SetCurrentFormatSettings(FormatSettings::Default()); }
};

TEST_F(StrToFloatAnySeparatorTest, AcceptsCommaAndPointWhateverTheLocaleSeparator) {
    // Each round sets one decimal separator and makes the other the thousand separator, so
    // "1.000,5" shows that grouped numbers are refused under either setting.
    for (const char* separator : {".", ","}) {
        FormatSettings settings = FormatSettings::Default();
        settings.DecimalSeparator = separator;
        settings.ThousandSeparator = std::string(separator) == "." ? "," : ".";
        SetCurrentFormatSettings(settings);
        EXPECT_DOUBLE_EQ(StrToFloatAnySeparator("1.5"), 1.5) << separator;
        EXPECT_DOUBLE_EQ(StrToFloatAnySeparator("1,5"), 1.5) << separator;
        EXPECT_DOUBLE_EQ(StrToFloatAnySeparator("-0,25"), -0.25) << separator;
        EXPECT_THROW(StrToFloatAnySeparator("1.000,5"), ConvertError) << separator;
        EXPECT_THROW(StrToFloatAnySeparator("abc"), ConvertError) << separator;
        EXPECT_THROW(StrToFloatAnySeparator(""), ConvertError) << separator;
    }
}

TEST(StrToIntDigitsOnly, KeepsDigitsAndMinusAndRaisesOnTheRest) {
    struct Case {
        const char* text;
        std::int32_t expected;
    };
    // Characters other than digits and minus are dropped first, so "a1b2" reads as 12.
    const Case cases[] = {{"12 kg", 12}, {"-7 m", -7}, {"a1b2", 12}, {" 0042 ", 42}};
    for (const Case& c : cases) EXPECT_EQ(StrToIntDigitsOnly(c.text), c.expected) << c.text;
    EXPECT_THROW(StrToIntDigitsOnly("abc"), ConvertError);
    // The minus is allowed only in front, and results beyond 32 bits are refused.
    EXPECT_THROW(StrToIntDigitsOnly("1-2"), ConvertError);
    EXPECT_THROW(StrToIntDigitsOnly("99999999999"), ConvertError);
    // A text of 255 characters is accepted; one of 256 raises a range error before any parsing.
    EXPECT_NO_THROW(StrToIntDigitsOnly(std::string(254, ' ') + "1"));
    EXPECT_THROW(StrToIntDigitsOnly(std::string(255, ' ') + "1"), std::out_of_range);
}

// ---- Text ---------------------------------------------------------------------------

TEST(FlattenLineBreaks, TrimsThenReplacesEachLineBreakKind) {
    struct Case {
        std::string text;
        std::string expected;
    };
    const Case cases[] = {
        {" a\r\nb\n\rc\rd\ne ", "a; b; c; d; e"},
        {"\t x \r\n", "x"},
        {"a\r\n\r\nb", "a; ; b"},
        {"a\n\r\nb", "a; ; b"},  // CR LF is taken before LF CR
        {"", ""},
    };
    // The text is trimmed first, then CR LF, LF CR, CR and LF each become "; ". For "a\n\r\nb", CR
    // LF goes first, giving "a\n; b", then the lone LF gives "a; ; b".
    for (const Case& c : cases) EXPECT_EQ(FlattenLineBreaks(c.text), c.expected);
}

TEST(AddNullTerminator, AppendsOneNulOnlyWhenMissing) {
    // An empty text stays empty and gets no terminator.
    EXPECT_EQ(AddNullTerminator(""), "");
    EXPECT_EQ(AddNullTerminator("ab"), std::string("ab\0", 3));
    EXPECT_EQ(AddNullTerminator(std::string("ab\0", 3)), std::string("ab\0", 3));
}

TEST(HasCmdLineSwitch, FindsDashOrSlashSwitchesIgnoringCase) {
    // argv[0] is the program, so only the three entries after it are arguments.
    const char* argv[] = {"-prog", "-Demo", "/log", "plain"};
    SetCommandLine(4, argv);
    EXPECT_TRUE(HasCmdLineSwitch("demo"));
    EXPECT_TRUE(HasCmdLineSwitch("LOG"));
    EXPECT_FALSE(HasCmdLineSwitch("plain"));  // no switch character
    EXPECT_FALSE(HasCmdLineSwitch("prog"));   // the program itself is no argument
    // The whole switch name must match; a prefix does not count.
    EXPECT_FALSE(HasCmdLineSwitch("dem"));
    // Clears the command line for later tests; with no arguments, no switch is found.
    SetCommandLine(0, nullptr);
    EXPECT_FALSE(HasCmdLineSwitch("demo"));
}

// The Windows and the POSIX variant follow the same rules with their own delimiter.
TEST(IncludeTrailingDelimiter, AppendsOnlyToNonEmptyPathsWithoutOne) {
    EXPECT_EQ(IncludeTrailingBackslash(""), "");
    EXPECT_EQ(IncludeTrailingBackslash("C:\\a"), "C:\\a\\");
    EXPECT_EQ(IncludeTrailingBackslash("C:\\a\\"), "C:\\a\\");
    EXPECT_EQ(IncludeTrailingPathDelimiter(""), "");
    EXPECT_EQ(IncludeTrailingPathDelimiter("/tmp"), "/tmp/");
    EXPECT_EQ(IncludeTrailingPathDelimiter("/"), "/");
}

TEST(InvertColor, InvertsRgbAndResolvesSystemColours) {
    struct Case {
        TColor color;
        TColor expected;
    };
    // Colours hold red in the low byte. A top byte of 0xFF marks a system colour index, which is
    // resolved before it is inverted: highlight is RGB(0, 120, 215), stored as 0xD77800, and
    // inverts to 0x2887FF. Any other top byte is dropped.
    const Case cases[] = {
        {0x000000, 0xFFFFFF},
        {0x123456, 0xEDCBA9},
        {0x02123456, 0xEDCBA9},                      // palette flag: top byte dropped
        {static_cast<TColor>(0xFF000005), 0x000000},  // window: white
        {static_cast<TColor>(0xFF00000D), 0x2887FF},  // highlight: RGB(0, 120, 215)
        {static_cast<TColor>(0xFF0000FF), 0xFFFFFF},  // unknown index: black
    };
    for (const Case& c : cases) EXPECT_EQ(InvertColor(c.color), c.expected) << std::hex << c.color;

    // A custom resolver replaces the built-in table: index 5 gives 0x202020, which inverts to
    // 0xDFDFDF.
    SetSysColorResolver([](int index) { return index == 5 ? TColor{0x202020} : TColor{0}; });
    EXPECT_EQ(InvertColor(static_cast<TColor>(0xFF000005)), 0xDFDFDF);
    // nullptr brings back the built-in table for later tests.
    SetSysColorResolver(nullptr);
    EXPECT_EQ(InvertColor(static_cast<TColor>(0xFF000005)), 0x000000);
}

// ---- Dates and identifiers ----------------------------------------------------------

struct IsoDay {
    long serial;
    int year, week, weekday;
};

// Runs the reference script through popen and reads four integers per line until a line fails to
// parse. If the pipe cannot be opened, the empty result makes the size check below fail.
std::vector<IsoDay> PythonIsoCalendar(const char* first, const char* last) {
    const std::string command = std::string("python3 ") + PELM_SOURCE_DIR +
                                "/tests/tools/isoweek.py " + first + " " + last;
    std::vector<IsoDay> days;
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return days;
    IsoDay d{};
    while (std::fscanf(pipe, "%ld %d %d %d", &d.serial, &d.year, &d.week, &d.weekday) == 4)
        days.push_back(d);
    ::pclose(pipe);
    return days;
}

// A date value at a time of day: for days before 1899-12-30 the fraction counts forward
// from the day while the value is negative.
double AtTimeOfDay(long serial, double fraction) {
    // Example: serial -3 at a quarter day is -3.25, and serial 3 is 3.25.
    return serial < 0 ? serial - fraction : serial + fraction;
}

TEST(WeekOfYear, MatchesPythonIsoCalendarForEveryDay2000To2030) {
    const std::vector<IsoDay> days = PythonIsoCalendar("2000-01-01", "2030-12-31");
    // 2000 through 2030 is 31 years with 8 leap years: 31 * 365 + 8 = 11323 days.
    ASSERT_EQ(days.size(), 11323u) << "python3 reference did not run";
    int mismatches = 0;
    for (const IsoDay& d : days) {
        // Both the start and the end of each day must give the same week and weekday.
        for (double fraction : {0.0, 0.999}) {
            std::uint16_t week = 0, year = 0;
            const double date = AtTimeOfDay(d.serial, fraction);
            WeekOfYear(date, week, year);
            const int weekday = DayOfWeekIndex(date);
            if (week != d.week || year != d.year || weekday != d.weekday) {
                // Every mismatch is counted, but only the first five are reported.
                if (++mismatches <= 5)
                    ADD_FAILURE() << "serial " << d.serial << ": week " << week << "/" << year
                                  << " day " << weekday << ", python " << d.week << "/"
                                  << d.year << " day " << d.weekday;
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(WeekOfYear, HandlesDaysBefore1899AndRefusesDatesWithoutAYear) {
    const std::vector<IsoDay> days = PythonIsoCalendar("1899-12-01", "1900-01-10");
    // 31 December days plus 10 January days give 41, crossing serial 0 into negative serials.
    ASSERT_EQ(days.size(), 41u);
    for (const IsoDay& d : days) {
        std::uint16_t week = 0, year = 0;
        const double date = AtTimeOfDay(d.serial, 0.25);
        WeekOfYear(date, week, year);
        EXPECT_EQ(week, d.week) << d.serial;
        EXPECT_EQ(year, d.year) << d.serial;
        EXPECT_EQ(DayOfWeekIndex(date), d.weekday) << d.serial;
    }
    // Values that cannot be a date give week and year 0, while the weekday still stays within
    // 1..7.
    for (double bad : {kNaN, kInf, -kInf, 1e12, -1e12}) {
        std::uint16_t week = 99, year = 99;
        WeekOfYear(bad, week, year);
        EXPECT_EQ(week, 0) << bad;
        EXPECT_EQ(year, 0) << bad;
        const int weekday = DayOfWeekIndex(bad);
        EXPECT_TRUE(weekday >= 1 && weekday <= 7) << bad;
    }
}

TEST(CreateGuidOrDefault, GivesDistinctVersion4Guids) {
    // Upper-case braced form with version nibble 4 and a variant nibble from 8 to B.
    const std::regex form(
        "\\{[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}\\}");
    std::set<std::string> seen;
    for (int i = 0; i < 2000; ++i) {
        const TVtgGuid guid = CreateGuidOrDefault();
        EXPECT_FALSE(IsNullGuid(guid));
        const std::string text = GuidToString(guid);
        EXPECT_TRUE(std::regex_match(text, form)) << text;
        seen.insert(text);
    }
    // All 2000 texts must differ.
    EXPECT_EQ(seen.size(), 2000u);
}

TEST(GuidToString, ShowsTheWindowsFieldOrder) {
    const TVtgGuid guid{0x01234567, 0x89AB, 0xCDEF,
                        {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77}};
    // The first three fields are printed as numbers in hex, and the last eight bytes in their
    // stored order.
    EXPECT_EQ(GuidToString(guid), "{01234567-89AB-CDEF-0011-223344556677}");
    EXPECT_TRUE(IsNullGuid(TVtgGuid{}));
    EXPECT_FALSE(IsNullGuid(guid));
}

// ---- Logging, host seam -------------------------------------------------------------

TEST(DebugLog, WritesOneStderrLineOnlyWhenEnabled) {
    ::testing::internal::CaptureStderr();
    // Logging is off by default, so nothing reaches stderr.
    DebugLog("not shown");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");

    SetDebugLogEnabled(true);
    ::testing::internal::CaptureStderr();
    DebugLog("port opened");
    const std::string out = ::testing::internal::GetCapturedStderr();
    // Switched off straight after capturing, so the global flag is off for later tests whatever
    // the check finds.
    SetDebugLogEnabled(false);
    // "<time> port opened\n" with the time in the long time format.
    EXPECT_TRUE(std::regex_match(out, std::regex("\\d{1,2}:\\d{2}:\\d{2}( [AP]M)? port opened\n")))
        << out;
}

TEST(RaiseLastOSErrorProc, ThrowsTheErrnoAsSystemError) {
    // errno is set directly; RaiseLastOSErrorProc turns the current errno into a system_error in
    // the generic category.
    errno = ENOENT;
    try {
        RaiseLastOSErrorProc();
        FAIL() << "no exception";
    } catch (const std::system_error& e) {
        EXPECT_EQ(e.code(), std::error_code(ENOENT, std::generic_category()));
    }
}

TEST_F(WithRecordingHost, ExecuteFileRefusesOverlongTextsInsteadOfCuttingThem) {
    // 300 characters are too long for the file name, and 255 are too long for the parameters and
    // for the folder.
    const std::string longName = "/opt/" + std::string(295, 'x');  // 300 characters
    EXPECT_FALSE(ExecuteFile(longName, "", "", "", 1));
    EXPECT_FALSE(ExecuteFile("/bin/true", "", std::string(255, 'p'), "", 1));
    EXPECT_FALSE(ExecuteFile("/bin/true", "", "", std::string(255, 'f'), 1));
    // Refused calls never reach the host.
    EXPECT_TRUE(host.executed.empty());

    // The limit counts characters, not UTF-8 bytes.
    std::string accented;
    // 254 two-byte characters are 508 bytes, yet they are accepted as 254 characters, the same as
    // 254 plain ones.
    for (int i = 0; i < 254; ++i) accented += "\xC3\xA9";
    EXPECT_TRUE(ExecuteFile(accented, "", "", "", 1));
    EXPECT_TRUE(ExecuteFile(std::string(254, 'y'), "", "", "", 1));
    EXPECT_EQ(host.executed.size(), 2u);
}

// ---- Grids --------------------------------------------------------------------------

TextGrid MakeGrid(const std::vector<std::vector<std::string>>& rows, std::vector<int> widths) {
    TextGrid grid;
    grid.rows = rows;
    grid.colWidths = std::move(widths);
    return grid;
}

TEST(GridClipboardText, BuildsEachModeWithTabsAndCrLf) {
    const auto rows = std::vector<std::vector<std::string>>{
        {"", "Time", "Watt"}, {"1", "0:10", "250"}, {"2", "0:20", " 2\r\n60 "}};
    struct Case {
        const char* what;
        std::vector<int> widths;
        int mode;
        int currentRow;
        std::string expected;
    };
    // Mode 1 copies every cell, mode 2 skips the header row and first column, and mode 3 copies
    // the data cells of the current row. Cells are flattened, and a width of -1 or 0 hides a
    // column. A tab follows each visible cell that is not in the last column, so a hidden last
    // column leaves the tab before it.
    const Case cases[] = {
        {"all cells", {20, 40, 40}, 1, 1, "\tTime\tWatt\r\n1\t0:10\t250\r\n2\t0:20\t2; 60\r\n"},
        {"data cells", {20, 40, 40}, 2, 1, "0:10\t250\r\n0:20\t2; 60\r\n"},
        {"current row", {20, 40, 40}, 3, 2, "0:20\t2; 60\r\n"},
        {"hidden last column leaves a TAB", {20, 40, -1}, 2, 1, "0:10\t\r\n0:20\t\r\n"},
        {"hidden middle column", {20, -1, 40}, 1, 1, "\tWatt\r\n1\t250\r\n2\t2; 60\r\n"},
        {"zero width hides", {20, 0, 40}, 3, 1, "250\r\n"},
        {"unknown mode", {20, 40, 40}, 4, 1, ""},
        {"current row outside the grid", {20, 40, 40}, 3, 7, ""},
    };
    for (const Case& c : cases) {
        TextGrid grid = MakeGrid(rows, c.widths);
        grid.currentRow = c.currentRow;
        EXPECT_EQ(GridClipboardText(grid, c.mode), c.expected) << c.what;
    }
}

// A header row stored and three rows made on demand: "c<col>r<row>", counting calls.
struct MadeGrid {
    // The header row is stored; SetMadeRows declares three rows from row 1 on whose cells come
    // from the maker, and each maker call is counted.
    MadeGrid() {
        grid = MakeGrid({{"#", "A", "B"}}, {30, 40, 40});
        grid.SetMadeRows(1, 3, [this](int col, int row) {
            ++calls;
            return "c" + std::to_string(col) + "r" + std::to_string(row);
        });
    }
    // The maker captures this object, so a copy would count into the wrong counter.
    MadeGrid(const MadeGrid&) = delete;  // the maker counts into this one
    MadeGrid& operator=(const MadeGrid&) = delete;
    TextGrid grid;
    int calls = 0;
};

// What the made grid reads as when stored cell by cell.
TextGrid StoredMadeGrid() {
    // The same four rows as the made grid, stored cell by cell, to compare against.
    return MakeGrid({{"#", "A", "B"}, {"c0r1", "c1r1", "c2r1"}, {"c0r2", "c1r2", "c2r2"}, {"c0r3", "c1r3", "c2r3"}},
                    {30, 40, 40});
}

TEST(TextGridMadeRows, ReadAsTheirStoredTextsInCellAndEveryClipboardMode) {
    MadeGrid made;
    EXPECT_EQ(made.calls, 0);  // nothing is made before it is asked for
    EXPECT_EQ(made.grid.RowCount(), 4);
    TextGrid stored = StoredMadeGrid();
    // The range includes -1 and one past the end, so both grids must also agree outside their
    // cells.
    for (int row = -1; row <= 4; ++row)
        for (int col = -1; col <= 3; ++col)
            EXPECT_EQ(made.grid.Cell(col, row), stored.Cell(col, row)) << col << "," << row;
    for (const int mode : {1, 2, 3}) {
        made.grid.currentRow = stored.currentRow = 3;
        EXPECT_EQ(GridClipboardText(made.grid, mode), GridClipboardText(stored, mode)) << mode;
    }
}

TEST(TextGridMadeRows, ChangesStoreTheMadeTextsThatStayInTheGrid) {
    struct Case {
        const char* what;
        std::function<void(TextGrid&)> change;
        std::vector<std::vector<std::string>> rows;  // after the change, all stored
        int madeCalls;
    };
    // A change stores every made cell that stays in the grid, three per row: growing stores all 9,
    // shrinking to 3 rows stores 6, setting one cell stores all 9 and overwrites one, and
    // SetMadeRows(2, 0) stores row 1 only.
    const Case cases[] = {
        {"growing keeps every made row and adds empty ones",
         [](TextGrid& g) { g.SetSize(3, 5); },
         {{"#", "A", "B"}, {"c0r1", "c1r1", "c2r1"}, {"c0r2", "c1r2", "c2r2"}, {"c0r3", "c1r3", "c2r3"}, {"", "", ""}},
         9},
        // Row 2 is the last one kept: a boundary off by one drops it or makes row 3.
        {"shrinking makes only the rows kept", [](TextGrid& g) { g.SetSize(3, 3); },
         {{"#", "A", "B"}, {"c0r1", "c1r1", "c2r1"}, {"c0r2", "c1r2", "c2r2"}}, 6},
        {"down to the header makes none", [](TextGrid& g) { g.SetSize(3, 1); }, {{"#", "A", "B"}}, 0},
        {"a stored cell in a made row", [](TextGrid& g) { g.SetCell(1, 2, "x"); },
         {{"#", "A", "B"}, {"c0r1", "c1r1", "c2r1"}, {"c0r2", "x", "c2r2"}, {"c0r3", "c1r3", "c2r3"}}, 9},
        {"a stored cell in the header row", [](TextGrid& g) { g.SetCell(1, 0, "x"); },
         {{"#", "x", "B"}, {"c0r1", "c1r1", "c2r1"}, {"c0r2", "c1r2", "c2r2"}, {"c0r3", "c1r3", "c2r3"}}, 9},
        {"new made rows after two stored ones", [](TextGrid& g) { g.SetMadeRows(2, 0, nullptr); },
         {{"#", "A", "B"}, {"c0r1", "c1r1", "c2r1"}}, 3},
    };
    for (const Case& c : cases) {
        MadeGrid made;
        c.change(made.grid);
        TextGrid expected = MakeGrid(c.rows, {30, 40, 40});
        // A wrong row count stops the case before cells beyond the grid are compared.
        ASSERT_EQ(made.grid.RowCount(), expected.RowCount()) << c.what;
        for (int row = 0; row < expected.RowCount(); ++row)
            for (int col = 0; col < 3; ++col)
                EXPECT_EQ(made.grid.Cell(col, row), expected.Cell(col, row)) << c.what << " " << col << "," << row;
        // Stored now: the maker is asked no more.
        EXPECT_EQ(made.calls, c.madeCalls) << c.what;
    }
}

TEST_F(WithRecordingHost, CopyGridToClipboardPutsTheDataRowOfATwoByThreeGrid) {
    const TextGrid grid = MakeGrid({{"", "A", "B"}, {"1", "x", "y"}}, {64, 64, 64});
    // Mode 2 copies just the one data row, without the header or the first column.
    CopyGridToClipboard(grid, 2);
    EXPECT_EQ(host.clipboard, std::vector<std::string>{"x\ty\r\n"});
}

TEST(GridColumnWidths, WritesAndReadsTheBlankSeparatedList) {
    TextGrid grid = MakeGrid({}, {10, 20, -1, 30});
    // Column 0 is left out and each width is followed by a blank.
    EXPECT_EQ(GetGridColumnWidths(grid), "20 -1 30 ");

    struct Case {
        const char* text;
        std::vector<int> expected;
        std::vector<bool> stored;  // which widths now count as the stored ones
    };
    // Reading starts at column 1. An empty item between two blanks leaves its column unchanged and
    // not marked as stored, and items beyond the last column are ignored.
    const Case cases[] = {
        {"5  7", {10, 5, -1, 7}, {false, true, false, true}},        // two blanks skip column 2
        {"1 2 3 4 5", {10, 1, 2, 3}, {false, true, true, true}},     // stops at the last column
        {"", {10, 20, -1, 30}, {false, false, false, false}},
        {"20 -1 30 ", {10, 20, -1, 30}, {false, true, true, true}},  // what GetGridColumnWidths wrote
    };
    for (const Case& c : cases) {
        TextGrid g = grid;
        SetGridColumnWidths(g, c.text);
        EXPECT_EQ(g.colWidths, c.expected) << c.text;
        for (int col = 0; col < g.ColCount(); ++col)
            EXPECT_EQ(g.WidthStored(col), c.stored[static_cast<std::size_t>(col)]) << c.text << " " << col;
    }
    TextGrid skipping = grid;
    // The skipping variant treats an unreadable item like an empty one, while the strict one below
    // raises ConvertError.
    SetGridColumnWidthsSkippingBad(skipping, "5 wide 7");
    EXPECT_EQ(skipping.colWidths, (std::vector<int>{10, 5, -1, 7}));
    EXPECT_FALSE(skipping.WidthStored(2));  // the hand-edited item was no width
    TextGrid g = grid;
    EXPECT_THROW(SetGridColumnWidths(g, "5 wide"), ConvertError);
}

// ---- Files and folders --------------------------------------------------------------

class FilesTest : public ::testing::Test {
protected:
    // Absolute path of a name under the temporary folder.
    std::string Path(const std::string& relative) const { return (root / relative).string(); }
    test::TempFolder temp;
    const fs::path root = temp.path();
};

TEST_F(FilesTest, DirectoryExistsOnlyForFolders) {
    PutText(root / "f", "x");
    EXPECT_TRUE(DirectoryExists(root.string()));
    EXPECT_FALSE(DirectoryExists(Path("f")));
    EXPECT_FALSE(DirectoryExists(Path("missing")));
    EXPECT_FALSE(DirectoryExists(""));
}

TEST_F(FilesTest, ForceFoldersCreatesEveryLevel) {
    EXPECT_TRUE(ForceFolders(Path("a/b/c")));
    EXPECT_TRUE(fs::is_directory(root / "a/b/c"));
    EXPECT_TRUE(ForceFolders(Path("a/b/c")));  // already there
    EXPECT_TRUE(ForceFolders(Path("d/e/")));
    EXPECT_TRUE(fs::is_directory(root / "d/e"));
    // An empty path counts as done, while a path without any delimiter fails.
    EXPECT_TRUE(ForceFolders(""));
    EXPECT_FALSE(ForceFolders("no-delimiter-here"));
}

TEST_F(FilesTest, ForceFoldersStopsAtAFileInTheWay) {
    PutText(root / "a", "in the way");
    // A file in the way fails the call and is left with its content.
    EXPECT_FALSE(ForceFolders(Path("a/b/c")));
    EXPECT_TRUE(fs::is_regular_file(root / "a"));
    EXPECT_EQ(FileText(root / "a"), "in the way");
}

TEST(RemoveInvalidFileChars, RemovesExactlyTheNineCharacters) {
    EXPECT_EQ(RemoveInvalidFileChars("My Co. <Ltd>"), "My Co Ltd");
    EXPECT_EQ(RemoveInvalidFileChars("a*b.c/d:e<f>g?h\\i|j\"k'l"), "abcdefghij\"k'l");
}

TEST(KeepFileNameChars, KeepsLettersDigitsBlanksDashesAndUnderscoresOnly) {
    struct Case {
        const char* text;
        const char* kept;
    };
    // Only ASCII letters, digits, blanks, dashes and underscores stay. Dots go too, so ".." and
    // "../../etc/passwd" can no longer climb out of a folder.
    const Case cases[] = {
        {"Row/1", "Row1"},
        {"..", ""},
        {"a.b..c", "abc"},
        {"../../etc/passwd", "etcpasswd"},
        {"x\\y:z*?\"<>|{}", "xyz"},
        {" A-z_09 ", " A-z_09 "},
        {"R\xc3\xa9gate\t\r\n", "Rgate"},  // UTF-8 letters and control characters go
    };
    for (const Case& c : cases) EXPECT_EQ(KeepFileNameChars(c.text), c.kept) << c.text;
}

TEST(ExpandFileNameTemplate, FillsEveryPlaceholderIgnoringCase) {
    TTraining t;
    EmptyTraining(t);
    t.Header.Date = EncodeDate(2007, 3, 5) + EncodeTime(7, 8, 9, 0);
    t.Header.Title.set("Row/1");
    t.Header.Name.set("..");
    t.Header.Description.set("Easy 10k");
    t.Header.Event.set("");
    t.Header.Type.set("Steady-state");
    // Values pass through KeepFileNameChars: "Row/1" becomes Row1. A value left empty, such as
    // ".." or the empty event, becomes the placeholder name in upper case within parentheses. Date
    // is yyyymmdd and time is hhmmss.
    EXPECT_EQ(ExpandFileNameTemplate(t, "{date}_{title}"), "20070305_Row1");
    EXPECT_EQ(ExpandFileNameTemplate(t, "/data/{NAME}/{Time}-{description}.vtg"),
              "/data/(NAME)/070809-Easy 10k.vtg");
    EXPECT_EQ(ExpandFileNameTemplate(t, "{event}{type}{title}{title}"), "(EVENT)Steady-stateRow1Row1");
    // A misspelled or unclosed placeholder stays as written.
    EXPECT_EQ(ExpandFileNameTemplate(t, "{titel}{date"), "{titel}{date");
    t.Header.Title.set("");
    EXPECT_EQ(ExpandFileNameTemplate(t, "{date}_{title}"), "20070305_(TITLE)");
}

TEST_F(FilesTest, GetFileSizeByNameGivesSixtyFourBitSizes) {
    PutText(root / "five", "12345");
    // A missing file or an empty name gives -1, and a folder gives 0.
    EXPECT_EQ(GetFileSizeByName(Path("five")), 5);
    EXPECT_EQ(GetFileSizeByName(Path("missing")), -1);
    EXPECT_EQ(GetFileSizeByName(""), -1);
    EXPECT_EQ(GetFileSizeByName(root.string()), 0);

    // A sparse file: the size is set, no blocks are written.
    const fs::path big = root / "big.vtg";
    PutText(big, "");
    constexpr std::int64_t threeGiB = std::int64_t{3} << 30;
    fs::resize_file(big, static_cast<std::uintmax_t>(threeGiB));
    // 3 GiB is 3221225472 bytes, beyond 32 bits; the sparse file keeps the test cheap on disk.
    EXPECT_EQ(GetFileSizeByName(big.string()), threeGiB);
}

TEST_F(FilesTest, IsFileWritableCreatesAMissingFileAndKeepsAnExistingOne) {
    // A missing file is created empty when its folder exists.
    EXPECT_TRUE(IsFileWritable(Path("new.ini")));
    ASSERT_TRUE(fs::is_regular_file(root / "new.ini"));
    EXPECT_EQ(fs::file_size(root / "new.ini"), 0u);

    PutText(root / "old.ini", "[Section]\r\nKey=1\r\n");
    // An existing file is opened without being truncated.
    EXPECT_TRUE(IsFileWritable(Path("old.ini")));
    EXPECT_EQ(FileText(root / "old.ini"), "[Section]\r\nKey=1\r\n");
}

TEST_F(FilesTest, IsFileWritableIsFalseWhereNoFileCanBeWritten) {
    PutText(root / "plain", "x");
    fs::create_directory(root / "folder");
    EXPECT_FALSE(IsFileWritable(""));
    // No folders are created on the way, so a missing parent or a file in place of the folder
    // fails.
    EXPECT_FALSE(IsFileWritable(Path("plain/inside.ini")));  // a file in place of the folder
    EXPECT_FALSE(IsFileWritable(Path("folder")));
    EXPECT_FALSE(IsFileWritable(Path("missing/x.ini")));
    // Read-only also for root, whom the system would let write it.
    fs::permissions(root / "plain", fs::perms::owner_read | fs::perms::group_read);
    EXPECT_FALSE(IsFileWritable(Path("plain")));
    EXPECT_EQ(FileText(root / "plain"), "x");
}

class WalkFolderTest : public FilesTest {
protected:
    void SetUp() override {
        FilesTest::SetUp();
        fs::create_directories(root / "a/.git");
        PutText(root / "a/x.dat", "123");
        PutText(root / "a/.git/config", "");
        PutText(root / "b.txt", "");
        PutText(root / ".hidden", "");
        // A link back to the root, which would make the walk endless if linked folders were
        // entered.
        fs::create_directory_symlink(root, root / "loop");  // a loop back to the top
        fs::create_directory_symlink("..", root / "a/up");
        fs::create_symlink(root / "gone", root / "dangling");
        // Neither is listed: no reader may open them.
        ::mkfifo((root / "pipe").c_str(), 0600);
        fs::create_symlink("/dev/null", root / "a/null");
    }
    // "F:" or "D:" + path relative to the root, in call order.
    std::vector<std::string> Walk(bool recurse, const std::string& abortAt = "") {
        std::vector<std::string> calls;
        auto record = [&](const char* kind) {
            return [&calls, &abortAt, kind, this](const std::string& folder, const WalkEntry& e,
                                                  bool& abort) {
                // The folder argument always ends in a slash, so folder plus name is a full path.
                EXPECT_EQ(folder.back(), '/');
                const std::string rel =
                    fs::path(folder + e.name).lexically_relative(root).generic_string();
                calls.push_back(kind + rel);
                if (rel == abortAt) abort = true;
            };
        };
        // Starts true to show that WalkFolder clears it at the start; otherwise the walk would
        // stop at once.
        bool abort = true;  // reset by the walk
        WalkFolder(root.string(), recurse, abort, record("F:"), record("D:"));
        return calls;
    }
};

TEST_F(WalkFolderTest, SkipsDotEntriesAndNeverEntersLinkedFolders) {
    // Entries come in name order. A folder is reported before it is entered, dot entries are
    // skipped, linked folders are reported but not entered, a dangling link counts as a file, and
    // the pipe and the device link are not listed.
    EXPECT_EQ(Walk(true), (std::vector<std::string>{"D:a", "D:a/up", "F:a/x.dat", "F:b.txt",
                                                    "F:dangling", "D:loop"}));
    EXPECT_EQ(Walk(false), (std::vector<std::string>{"D:a", "F:b.txt", "F:dangling", "D:loop"}));
}

TEST_F(WalkFolderTest, AnyCallbackStopsTheWholeWalk) {
    // Aborting in a file callback ends the walk at every level; aborting at folder a stops it
    // before a is entered.
    EXPECT_EQ(Walk(true, "a/x.dat"), (std::vector<std::string>{"D:a", "D:a/up", "F:a/x.dat"}));
    EXPECT_EQ(Walk(true, "a"), (std::vector<std::string>{"D:a"}));
}

TEST_F(WalkFolderTest, ReportsSizesAndToleratesMissingCallbacksAndFolders) {
    std::int64_t size = -1;
    bool abort = false;
    // The size of a/x.dat, three bytes, reaches the file callback; a null folder callback is
    // allowed.
    WalkFolder(Path("a"), false, abort,
               [&](const std::string&, const WalkEntry& e, bool&) { size = e.size; }, nullptr);
    EXPECT_EQ(size, 3);
    WalkFolder(root.string(), true, abort, nullptr, nullptr);
    // A missing folder yields no calls and no error, and abort stays false.
    WalkFolder(Path("missing"), true, abort, nullptr, nullptr);
    EXPECT_FALSE(abort);
}

}  // namespace
}  // namespace pelm
