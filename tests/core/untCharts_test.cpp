/*
 * Checks the four parameter catalogues (stroke, interval, training and split) and the functions
 * around them: building the catalogues, formatting and parsing display values, computing each
 * parameter from strokes, intervals, summaries or splits, the text accessors, and reading and
 * writing axis settings. The catalogues, their order vectors, DataRange and the number and time
 * settings are globals shared by every test. Tests therefore rebuild the catalogues before reading
 * them and install locales through ScopedFormatSettings. Time parameters hold fractions of a day,
 * which Days produces from seconds.
 */
#include "core/untCharts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/qdSettings.h"
#include "core/qdUtils.h"
#include "core/qdVersion.h"
#include "platform/format.h"
#include "platform/inifile.h"
#include "support/test_support.h"
#include "support/workout_limit.h"

namespace pelm {
namespace {

namespace fs = std::filesystem;
using test::SameBytes;

// NaN and the infinities must never reach a formatter as digits; time and ratio patterns turn them
// into "n/a".
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Seconds to the day fraction that time parameters hold: 120 s gives 120 / 86400.
float Days(double seconds) { return static_cast<float>(seconds / 86400.0); }

void BuildAll() {
    BuildAllParameters();
}

// Installs number and time settings for one test and restores the previous ones.
class ScopedFormatSettings {
public:
    // Keeps the settings in force and installs the new ones; the destructor puts the old ones
    // back, even when an ASSERT leaves the test early.
    explicit ScopedFormatSettings(const FormatSettings& settings) : old_(CurrentFormatSettings()) {
        SetCurrentFormatSettings(settings);
    }
    ~ScopedFormatSettings() { SetCurrentFormatSettings(old_); }

private:
    FormatSettings old_;
};

// Comma for decimals and "." for thousands and times, so a result in the default locale cannot
// pass by accident.
FormatSettings CommaDecimalDotTime() {
    FormatSettings s = FormatSettings::Default();
    s.DecimalSeparator = ",";
    s.ThousandSeparator = ".";
    s.TimeSeparator = ".";
    return s;
}

// ---- The catalogues against their transcription ---------------------------------------

// One field per column; fields may be enclosed in double quotes ("" inside for a quote).
std::vector<std::string> SplitCsvLine(const std::string& line) {
    // Starts with one empty field, so an empty line gives one field and a trailing comma adds an
    // empty last field.
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            // A doubled quote inside a quoted field adds one quote and skips the second.
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                fields.back() += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                fields.back() += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

// "0:02:00" as a day fraction (the time entries), anything else as a number.
double CsvNumber(const std::string& text) {
    if (text.find(':') != std::string::npos) {
        int h = 0, m = 0, s = 0;
        EXPECT_EQ(std::sscanf(text.c_str(), "%d:%d:%d", &h, &m, &s), 3) << text;
        // The three fields become a day fraction: "0:02:00" gives 120 / 86400.
        return (h * 3600 + m * 60 + s) / 86400.0;
    }
    // std::stod throws on text that is not a number, which fails the test.
    return std::stod(text);
}

TEST(Catalogues, EveryEntryMatchesTheTranscribedTables) {
    BuildAll();
    // Maps the CSV's catalogue column to the global array it describes.
    const std::map<std::string, std::span<const ParameterType>> catalogues = {
        {"stroke", StrokeParameters},
        {"interval", IntervalParameters},
        {"training", TrainingParameters},
        {"split", SplitParameters},
    };
    std::ifstream in(std::string(PELM_TEST_DATA) + "/catalogues.csv");
    ASSERT_TRUE(in) << "catalogues.csv";
    std::string line;
    std::getline(in, line);
    // The header must name exactly these twelve columns in this order.
    ASSERT_EQ(SplitCsvLine(line),
              (std::vector<std::string>{"catalogue", "index", "order", "axis", "style", "min", "max",
                                        "increment", "unit", "short", "long", "format"}));
    // Rows per catalogue so far: a row's index must equal this count, and at the end every entry
    // must have had a row.
    std::map<std::string, std::size_t> seen;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        const std::vector<std::string> f = SplitCsvLine(line);
        ASSERT_EQ(f.size(), 12u) << line;
        ASSERT_TRUE(catalogues.count(f[0])) << line;
        const std::span<const ParameterType> catalogue = catalogues.at(f[0]);
        const auto index = static_cast<std::size_t>(std::stoi(f[1]));
        ASSERT_LT(index, catalogue.size()) << line;
        EXPECT_EQ(index, seen[f[0]]++) << "rows in index order: " << line;
        const ParameterType& p = catalogue[index];
        const std::string where = f[0] + " " + f[1];
        EXPECT_EQ(p.Order, std::stoi(f[2])) << where;
        EXPECT_EQ(AxisModeName(p.AxisMode), f[3]) << where;
        // "points" stands for style 1 and "line" for style 0; the next check fails on any other
        // word.
        EXPECT_EQ(p.SeriesStyle, f[4] == "points" ? 1 : 0) << where;
        EXPECT_TRUE(f[4] == "points" || f[4] == "line") << where;
        EXPECT_FLOAT_EQ(p.Min, static_cast<float>(CsvNumber(f[5]))) << where;
        EXPECT_FLOAT_EQ(p.Max, static_cast<float>(CsvNumber(f[6]))) << where;
        EXPECT_FLOAT_EQ(p.Increment, static_cast<float>(CsvNumber(f[7]))) << where;
        EXPECT_EQ(p.Unit, f[8]) << where;
        EXPECT_EQ(p.ShortName, f[9]) << where;
        EXPECT_EQ(p.LongName, f[10]) << where;
        EXPECT_EQ(p.Format, f[11]) << where;
        // Every format shipped in a catalogue must also pass the same validation applied to
        // formats read from files.
        EXPECT_TRUE(IsValidParameterFormat(p.Format)) << where << " " << p.Format;
    }
    for (const auto& [name, catalogue] : catalogues) EXPECT_EQ(seen[name], catalogue.size()) << name;
}

TEST(Catalogues, OrderIndexesListEveryVisibleEntryOnceAndAreNeverShortened) {
    // Filled past any needed size with a marker value: building must overwrite entries but never
    // shorten the vector, which stays at 50.
    StrokeParameterOrder.assign(50, -7);  // longer than any build needs
    BuildAll();
    EXPECT_EQ(StrokeParameterOrder.size(), 50u);
    StrokeParameterOrder.clear();
    // Cleared first, so this build shows the vector's own length: 41 visible stroke entries.
    BuildStrokeParameters();
    ASSERT_EQ(StrokeParameterOrder.size(), 41u);  // "Target" is hidden
    const std::vector<std::int32_t> firstStrokes(StrokeParameterOrder.begin(), StrokeParameterOrder.begin() + 9);
    EXPECT_EQ(firstStrokes, (std::vector<std::int32_t>{0, 32, 33, 34, 5, 26, 27, 28, 7}));
    std::vector<std::int32_t> sorted = StrokeParameterOrder;
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    EXPECT_EQ(sorted.size(), 41u);
    // The hidden entry, index 4, never appears in the order.
    EXPECT_EQ(std::count(sorted.begin(), sorted.end(), 4), 0);

    TrainingParameterOrder.clear();
    BuildTrainingParameters();
    // Training entries 3 and 4 trade places in the display order.
    EXPECT_EQ(TrainingParameterOrder, (std::vector<std::int32_t>{0, 1, 2, 4, 3, 5, 6}));
    EXPECT_EQ(IntervalParameterOrder.size(), 22u);
    EXPECT_EQ(SplitParameterOrder.size(), 21u);
    // Split entries keep their catalogue order.
    for (std::int32_t i = 0; i < 21; ++i) EXPECT_EQ(SplitParameterOrder[static_cast<std::size_t>(i)], i);
}

TEST(Catalogues, BuildingRaisesASmallDataRangeToFive) {
    struct Case {
        std::int32_t before;
        std::int32_t after;
    };
    // Values below 5, negatives included, become 5; 5 and larger stay.
    for (const Case& c : {Case{0, 5}, Case{-3, 5}, Case{4, 5}, Case{5, 5}, Case{65535, 65535}}) {
        DataRange = c.before;
        BuildStrokeParameters();
        EXPECT_EQ(DataRange, c.after) << c.before;
    }
    // DataRange is global, so it is set back for the tests that follow.
    DataRange = 65535;
}

// ---- Display formats -------------------------------------------------------------------

struct FormatCase {
    const char* what;
    const char* format;
    float value;
    const char* expected;
};

// Time patterns start with "T". The value is first rounded to whole milliseconds and then cut to
// the digits shown, so 83.456 s shows tenths as ".4", while 59.9996 s becomes 60.000 s and reads
// "01:00". A zero hour is dropped, hours go past 24, a negative shows its magnitude, and a pattern
// the formatter cannot read falls back to h:nn:ss.
TEST(FormatParameterValue, TimesDropAZeroHourCutFractionsAndNeverWrap) {
    const FormatCase cases[] = {
        {"zero hour dropped", "Th:nn:ss", Days(83.456), "01:23"},
        {"tenths cut, not rounded", "Th:nn:ss.0", Days(83.456), "01:23.4"},
        {"hundredths", "Tnn:ss.00", Days(83.456), "01:23.45"},
        {"thousandths", "Tnn:ss.000", Days(83.456), "01:23.456"},
        {"tenth not rounded up", "Tnn:ss.0", Days(83.99), "01:23.9"},
        {"hour kept", "Th:nn:ss", Days(3900), "1:05:00"},
        {"two-digit hour kept", "Thh:nn:ss", Days(3900), "01:05:00"},
        {"two-digit zero hour dropped", "Thh:nn:ss", 0.0f, "00:00"},
        {"no hour in the pattern", "Tnn:ss.0", Days(3900), "05:00.0"},
        {"24 hours", "Th:nn:ss", 1.0f, "24:00:00"},
        {"25.5 hours do not wrap", "Th:nn:ss", 1.0625f, "25:30:00"},
        {"milliseconds round up into the minute", "Th:nn:ss", Days(59.9996), "01:00"},
        {"negative shows its magnitude", "Th:nn:ss", -Days(120), "02:00"},
        {"minutes as m after hours", "Th:mm:ss", Days(3900), "1:05:00"},
        {"minutes as m after a dropped hour", "Th:mm:ss", Days(83.456), "01:23"},
        {"minutes as mm after a dropped two-digit hour", "Thh:mm:ss.0", Days(83.456), "01:23.4"},
        {"NaN", "Th:nn:ss", kNaN, "n/a"},
        {"infinity", "Tnn:ss.0", kInf, "n/a"},
        {"minus infinity", "Tnn:ss.0", -kInf, "n/a"},
        {"beyond any session", "Th:nn:ss", 3e38f, "n/a"},
        {"date pattern falls back", "Tyyyy-mm-dd", Days(83.456), "01:23"},
        {"printf pattern falls back", "T%s%s%n", Days(3900), "1:05:00"},
        {"month without hour falls back", "Tmm:ss", Days(83.456), "01:23"},
        {"three h fall back", "Thhh:nn", Days(3900), "1:05:00"},
        {"T alone falls back", "T", Days(3900), "1:05:00"},
    };
    for (const FormatCase& c : cases)
        EXPECT_EQ(FormatParameterValue(c.format, c.value), c.expected) << c.what;
}

// The formatter reads a time pattern once into steps; every pattern form, at the hour
// boundary (where the hour is dropped or not), at exact half milliseconds and past 24
// hours, gives the text of the general rules.
TEST(FormatParameterValue, TimePatternsReadOnceGiveTheTextOfTheRules) {
    // Valid patterns side by side with ones that fall back (repeated or odd fields, dates, "T"
    // alone, three h).
    const char* formats[] = {"Th:nn:ss",  "Thh:nn:ss", "Tnn:ss.0",   "Th:nn:ss.00", "Thh:mm:ss.000",
                             "Th:mm:ss",  "Tmm:ss",    "Ts",         "Thh:h:nn",    "Tn:s 0.",
                             "Th:nn:ss.0.0", "Tyyyy",  "T",          "Thhh:nn"};
    // Values at each rounding edge: half milliseconds, just under and over one hour, just under
    // one day, past 24 hours, signed zero, and values too large or not finite.
    const float values[] = {0.0f,         -0.0f,          Days(0.0005),  Days(0.0015),   Days(59.9995),
                            Days(83.456), Days(3599.999), Days(3599.9995), Days(3600),   Days(3600.0005),
                            Days(35999),  1.0f,           1.0625f,       -Days(120),     Days(86399.9995),
                            kNaN,         kInf,           -kInf,         3e38f,          9.9e8f};
    for (const char* format : formats) {
        // The pattern is read once here; each AppendTo must then match the per-call rules
        // reference.
        const ParameterFormatter formatter(format);
        for (float value : values) {
            std::string text;
            formatter.AppendTo(text, value);
            EXPECT_EQ(text, FormatTimeByRules(format, value)) << format << " " << value;
        }
    }
    FormatSettings wide = CommaDecimalDotTime();
    wide.TimeSeparator = " h ";
    // A multi-byte decimal separator and a multi-character time separator show that separators are
    // inserted as whole strings.
    wide.DecimalSeparator = "\xC2\xB7";
    for (const FormatSettings& settings : {CommaDecimalDotTime(), wide}) {
        ScopedFormatSettings locale(settings);
        for (const char* format : {"Th:nn:ss.0", "Thh:nn:ss", "Th:n:s.000"})
            for (float value : {Days(83.456), Days(3900.25)})
                EXPECT_EQ(FormatParameterValue(format, value), FormatTimeByRules(format, value)) << format;
    }
}

// "F" marks a ratio: the value v is shown as 1:(1 / v) with the rest of the pattern, so 0.5 gives
// "1:2.0". Zero and values that are not finite give "n/a", and a bad rest falls back to "1:2".
// Plain printf patterns round half away from zero: 250.5 gives " 251".
TEST(FormatParameterValue, RatiosAndNumbers) {
    const FormatCase cases[] = {
        {"ratio of zero", "F%1.1f", 0.0f, "n/a"},
        {"ratio of a half", "F%1.1f", 0.5f, "1:2.0"},
        {"ratio of NaN", "F%1.1f", kNaN, "n/a"},
        {"ratio of infinity", "F%1.1f", kInf, "n/a"},
        {"ratio with bad rest", "F%s", 0.5f, "1:2"},
        {"whole number", "%4.0f", 250.0f, " 250"},
        {"half rounds away from zero", "%4.0f", 250.5f, " 251"},
        {"decimals", "%3.2f", 1.25f, "1.25"},
        {"text around", "100%% %-6.1f|", 1.5f, "100% 1.5   |"},
        {"empty format", "", 12.0f, ""},
        {"NaN", "%4.1f", kNaN, " NAN"},
    };
    for (const FormatCase& c : cases)
        EXPECT_EQ(FormatParameterValue(c.format, c.value), c.expected) << c.what;
}

TEST(FormatParameterValue, FormatsFromFilesNeverReachAFormatterUnchecked) {
    // Each would read a missing argument, write through %n or ask for a huge field.
    const char* hostile[] = {"%s",       "%d",    "%x",      "%u",        "%4.0f%s", "%f%f",
                             "%*f",      "%.*f",  "%0:4.0f", "%999999f",  "%.100f",  "%",
                             "abc",      "%%",    "%4.0",    "%p",        "%ls",     "%1$s",
                             "%4.0f%",   "%-%f",  "%hhf",    "%4.0q"};
    // Each refused pattern still gives text, not a formatter call: 1.5 comes out as "1.5".
    for (const char* format : hostile) {
        EXPECT_FALSE(IsValidParameterFormat(format)) << format;
        EXPECT_EQ(FormatParameterValue(format, 1.5f), "1.5") << format;
    }
    // Time and ratio prefixes do not excuse a bad remainder.
    for (const char* format : {"T%s", "Tc", "Tdddd", "Tz", "T'x'", "F%s", "F%d"})
        EXPECT_FALSE(IsValidParameterFormat(format)) << format;
    for (const char* format : {"", "%4.0f", "%-12.3e", "%g", "%.2n", "%n", "x %5.1F y", "Th:nn:ss.000", "F%1.1f", "F"})
        EXPECT_TRUE(IsValidParameterFormat(format)) << format;
    // Only a leading capital T or F marks the kind; the empty string is neither.
    EXPECT_TRUE(IsTimeFormat("Th") && !IsTimeFormat("th") && !IsTimeFormat(""));
    EXPECT_TRUE(IsRatioFormat("F%f") && !IsRatioFormat("f%f") && !IsRatioFormat(""));
}

TEST(FormatParameterValue, UsesTheLocaleSeparators) {
    ScopedFormatSettings locale(CommaDecimalDotTime());
    // Both separators follow the locale: the time separator becomes "." and the decimal comma
    // appears in "01.23,4".
    EXPECT_EQ(FormatParameterValue("Th:nn:ss.0", Days(83.456)), "01.23,4");
    EXPECT_EQ(FormatParameterValue("Th:nn:ss", Days(3900)), "1.05.00");
    EXPECT_EQ(FormatParameterValue("%3.1f", 2.5f), "2,5");
    // The ratio's own ":" is not the time separator and stays.
    EXPECT_EQ(FormatParameterValue("F%1.1f", 0.5f), "1:2,0");
}

TEST(ParseTimeValue, ReadsHoursMinutesSecondsAndRefusesTheRest) {
    struct Case {
        const char* text;
        int h, m, s;  // all 0: the result is 0
    };
    // Hours must be 0..23 and minutes and seconds 0..59, and each separator needs digits on both
    // sides. Text after the third field, or after hours followed by a blank, is ignored. Anything
    // refused, from empty text to a negative or an overflowing hour, gives 0.
    const Case cases[] = {
        {"1:2:3", 1, 2, 3},     {"5", 5, 0, 0},          {"5:30", 5, 30, 0},
        {"0:05:30", 0, 5, 30},  {"23:59:59", 23, 59, 59}, {"1:2:3.9", 1, 2, 3},
        {"1:2:3:4", 1, 2, 3},   {"1:2:3xyz", 1, 2, 3},    {"7 h", 7, 0, 0},
        {"25:00", 0, 0, 0},     {":30", 0, 0, 0},         {"1:", 0, 0, 0},
        {"1:2:", 0, 0, 0},      {"1:60", 0, 0, 0},        {"0:0:60", 0, 0, 0},
        {"", 0, 0, 0},          {"abc", 0, 0, 0},         {".5", 0, 0, 0},
        {"12345", 0, 0, 0},     {"99999999999999999999999:1", 0, 0, 0},
        {"-1:00", 0, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(ParseTimeValue(c.text), (c.h * 3600 + c.m * 60 + c.s) / 86400.0) << c.text;
    ScopedFormatSettings locale(CommaDecimalDotTime());
    // With "." as the time separator only the hours count (text from "." on is ignored).
    EXPECT_DOUBLE_EQ(ParseTimeValue("5.30"), 5 / 24.0);
}

TEST(ParseParameterValue, TimeOrNumberByFormat) {
    // A time pattern parses the text as hours:minutes:seconds.
    EXPECT_FLOAT_EQ(ParseParameterValue("Tnn:ss.0", "0:02:00"), Days(120));
    EXPECT_FLOAT_EQ(ParseParameterValue("%4.0f", " 12.5 "), 12.5f);
    // A number pattern trims blanks but throws ConvertError on trailing text or on a value a float
    // cannot hold; a time pattern gives 0 for nonsense instead of throwing.
    EXPECT_THROW(ParseParameterValue("%4.0f", "12,5x"), ConvertError);
    EXPECT_THROW(ParseParameterValue("%4.0f", "1e39"), ConvertError);  // beyond a Single
    EXPECT_FLOAT_EQ(ParseParameterValue("Th:nn:ss", "nonsense"), 0.0f);
}

// ---- Value functions -------------------------------------------------------------------

TVtgStrokeData Stroke(float n, float time, float distance) {
    // Every field this helper does not set is zero.
    TVtgStrokeData s{};
    s.StrokeNumber = static_cast<std::uint16_t>(n);
    s.Time = time;
    s.Distance = distance;
    return s;
}

using test::WorkoutLimit;

// With a distance limit of 2000 m (kind 2), stroke 50 at 120 s and 500 m has done a quarter of the
// session. That gives 480 s and 200 strokes projected, with 360 s and 1500 m remaining. The other
// kinds reach the same quarter from their own limit: 200 strokes, 2.5 of 10 energy, 120 of 480 s,
// or interval 2 of 8. A limit of 0 projects 0 and leaves negative remainders. Unknown kinds give
// 0.
TEST(StrokeParamValue, ProjectionsFollowTheSessionLimit) {
    BuildStrokeParameters();
    TVtgStrokeData s = Stroke(50, 120, 500);
    s.EnergySum = 2.5f;
    s.IntervalNumber = 2;
    struct Case {
        const char* what;
        TVtgIni ini;
        int param;
        float expected;
        const char* text;  // nullptr: not checked
    };
    const Case cases[] = {
        {"distance projected", WorkoutLimit(2, 2000), 31, 2000, "2000"},
        {"distance remaining", WorkoutLimit(2, 2000), 30, 1500, "1500"},
        {"time projected", WorkoutLimit(2, 2000), 28, Days(480), "08:00"},
        {"time remaining", WorkoutLimit(2, 2000), 27, Days(360), "06:00"},
        {"strokes projected", WorkoutLimit(2, 2000), 34, 200, " 200"},
        {"no limit: distance projected", WorkoutLimit(2, 0), 31, 0, "   0"},
        {"no limit: distance remaining", WorkoutLimit(2, 0), 30, -500, "-500"},
        {"no limit: time remaining", WorkoutLimit(2, 0), 27, -Days(120), "02:00"},
        {"no limit: strokes remaining", WorkoutLimit(2, 0), 33, -50, " -50"},
        {"by strokes", WorkoutLimit(0, 200), 34, 200, nullptr},
        {"by energy", WorkoutLimit(1, 10), 31, 2000, nullptr},
        {"by time", WorkoutLimit(3, 480), 31, 2000, nullptr},
        {"by intervals", WorkoutLimit(4, 8), 33, 150, nullptr},
        {"unknown limit kind", WorkoutLimit(9, 100), 31, 0, nullptr},
        {"negative limit kind", WorkoutLimit(-1, 100), 31, 0, nullptr},
        {"time elapsed", WorkoutLimit(2, 2000), 26, Days(120), "02:00"},
        {"average 500 m time", WorkoutLimit(2, 2000), 37, Days(120), "02:00.0"},
        {"average speed", WorkoutLimit(2, 2000), 38, 500.0f / 120.0f, "4.17"},
        {"average speed km/h", WorkoutLimit(2, 2000), 39, 15.0f, "15.0"},
        {"average stroke rate", WorkoutLimit(2, 2000), 41, 25.0f, "25.0"},
        {"index 42", WorkoutLimit(2, 2000), 42, 0, ""},
        {"index -1", WorkoutLimit(2, 2000), -1, 0, ""},
    };
    for (const Case& c : cases) {
        // A tolerance relative to the expected value, so the expected zeros must come out exactly
        // 0.
        EXPECT_NEAR(GetStrokeParamValue(s, c.param, c.ini), c.expected, std::fabs(c.expected) * 1e-6f)
            << c.what;
        if (c.text) {
            EXPECT_EQ(FormatStrokeParam(s, c.param, c.ini), c.text) << c.what;
        }
    }
}

TEST(StrokeParamValue, SpeedsAndTimesFromDriveTimeAndRatio) {
    BuildStrokeParameters();
    TVtgStrokeData s = Stroke(1, 83.456f, 10);
    s.DriveTime = 0.8f;
    s.DriveRecoveryRatio = 2.0f;
    s.DistancePerStroke = 1000.0f;
    s.Time500 = 125.3f;
    const TVtgIni ini = WorkoutLimit(2, 2000);
    struct Case {
        int param;
        float expected;
        const char* text;
    };
    const Case cases[] = {
        {5, Days(83.456), "01:23"},       {9, Days(125.3), "02:05.3"},
        {17, 0.8f, "0.80"},               {18, 1.6f, "1.60"},
        {19, 2.4f, "2.40"},               {20, 2.0f, "2.00"},
        {21, 10.0f / 2.4f, "4.17"},       {35, 15.0f, "15.0"},
        {36, 9.3205678f, "9.3"},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(GetStrokeParamValue(s, c.param, ini), c.expected, std::fabs(c.expected) * 1e-6f) << c.param;
        EXPECT_EQ(FormatStrokeParam(s, c.param, ini), c.text) << c.param;
    }
    // No time, no distance, no stroke time: every quotient is 0.
    const TVtgStrokeData still = Stroke(0, 0, 0);
    // A stroke with nothing to divide by gives 0 for every quotient, not NaN or infinity.
    for (int param : {21, 35, 36, 37, 38, 39, 40, 41, 27, 28, 30, 31, 33, 34})
        EXPECT_EQ(GetStrokeParamValue(still, param, ini), 0.0f) << param;
}

TEST(StrokeParamValue, ExtremeFieldsGiveNoUndefinedConversions) {
    // Huge distances and times and a tiny drive time push every quotient to its limits; the
    // results are dropped, and the test only runs every parameter and its format through these
    // inputs.
    TVtgStrokeData s = Stroke(65535, 3e38f, 3e38f);
    s.DriveTime = 1e-30f;
    s.DistancePerStroke = 3e38f;
    for (const TVtgIni& ini : {WorkoutLimit(2, 1), WorkoutLimit(3, 1), WorkoutLimit(0, 1)})
        for (int param = 0; param < StrokeParameterCount; ++param) {
            const float value = GetStrokeParamValue(s, param, ini);
            (void)FormatParameterValue(StrokeParameters[static_cast<std::size_t>(param)].Format, value);
        }
    // A NaN time is formatted for every parameter as well.
    s.Time = kNaN;
    for (int param = 0; param < StrokeParameterCount; ++param)
        (void)FormatStrokeParam(s, param, WorkoutLimit(3, 0));
}

// The whole row at once must give each parameter's own value, bit for bit, for every
// limit kind (the session fraction) and for strokes with nothing to divide by.
TEST(StrokeParamValue, WholeRowMatchesEachParameter) {
    TVtgStrokeData moving = Stroke(17, 83.456f, 160.5f);
    moving.DriveTime = 0.8f;
    moving.DriveRecoveryRatio = 2.0f;
    moving.DistancePerStroke = 1000.0f;
    moving.Time500 = 125.3f;
    moving.EnergySum = 12.5f;
    moving.IntervalNumber = 2;
    const TVtgStrokeData still = Stroke(0, 0, 0);
    for (const TVtgStrokeData& s : {moving, still})
        for (int kind = 0; kind <= 5; ++kind) {
            const TVtgIni ini = WorkoutLimit(kind, 7);
            std::array<float, StrokeParameterCount> values{};
            GetStrokeParamValues(s, ini, values);
            for (int param = 0; param < StrokeParameterCount; ++param) {
                const float one = GetStrokeParamValue(s, param, ini);
                // Comparing the bit patterns also tells a signed zero apart and compares NaNs,
                // which == would not.
                EXPECT_EQ(std::bit_cast<std::uint32_t>(values[static_cast<std::size_t>(param)]),
                          std::bit_cast<std::uint32_t>(one))
                    << "kind " << kind << " param " << param;
            }
        }
}

// Each computed value is evaluated in double and rounded once to its Single, as the
// program this one follows evaluated it in higher precision: a Single rounding at every
// step changes the last digit (and sometimes the shown text). Every expected value is
// exact; the two strokes make every computed entry of the catalogue differ from the
// step-by-step Single evaluation where it can.
TEST(StrokeParamValue, ComputedValuesAreRoundedOnceToASingle) {
    BuildStrokeParameters();
    TVtgStrokeData plain = Stroke(3, 187.7f, 733.3f);
    plain.DriveTime = 1.25f;
    plain.DriveRecoveryRatio = 0.54f;
    plain.DistancePerStroke = 1000.0f;
    TVtgStrokeData busy = Stroke(31, 468.6f, 5637.1f);
    busy.DriveTime = 0.68f;
    busy.DriveRecoveryRatio = 1.68f;
    busy.DistancePerStroke = 780.0f;
    struct Case {
        const char* what;
        const TVtgStrokeData* stroke;
        TVtgIni ini;
        int param;
        float expected;    // exact; the step-by-step Single value in the comment
        const char* text;  // nullptr: not checked
    };
    const Case cases[] = {
        {"stroke time", &plain, WorkoutLimit(2, 2000), 19, 1.92500007f, "1.93"},  // 1.92499995, "1.92"
        {"recover time", &plain, WorkoutLimit(2, 2000), 18, 0.675000012f, "0.68"},
        {"time projected", &plain, WorkoutLimit(2, 2000), 28, 0.00592514314f, nullptr},  // 0.00592514267
        {"average 500 m time", &plain, WorkoutLimit(2, 2000), 37, 0.00148128578f, nullptr},  // 0.00148128567
        {"stroke time of a busy stroke", &busy, WorkoutLimit(2, 6000), 19, 1.82239997f, "1.82"},  // 1.82239985
        {"recover time of a busy stroke", &busy, WorkoutLimit(2, 6000), 18, 1.14240003f, "1.14"},
        {"speed", &busy, WorkoutLimit(2, 6000), 21, 4.2800703f, "4.28"},  // 4.28007078
        {"time remaining", &busy, WorkoutLimit(2, 6000), 27, 0.00034915618f, "00:30"},  // 0.000349156064
        {"time projected of a busy stroke", &busy, WorkoutLimit(2, 6000), 28, 0.00577276759f, nullptr},  // 0.00577276712
        {"distance remaining", &busy, WorkoutLimit(2, 6000), 30, 362.899994f, " 363"},  // 362.899902
        {"distance projected", &busy, WorkoutLimit(2, 6000), 31, 6000.0f, "6000"},
        {"strokes remaining", &busy, WorkoutLimit(2, 6000), 33, 1.99568915f, "   2"},  // 1.99568939
        {"strokes projected", &busy, WorkoutLimit(2, 6000), 34, 32.9956894f, "  33"},
        {"speed in km/h", &busy, WorkoutLimit(2, 6000), 35, 15.4082527f, "15.4"},  // 15.4082546
        {"speed in miles/h", &busy, WorkoutLimit(2, 6000), 36, 9.5742445f, "9.6"},  // 9.57424545
        {"average 500 m time of a busy stroke", &busy, WorkoutLimit(2, 6000), 37, 0.000481063937f, nullptr},  // 0.000481063966
        {"average speed", &busy, WorkoutLimit(2, 6000), 38, 12.0296631f, "12.03"},
        {"average speed in km/h", &busy, WorkoutLimit(2, 6000), 39, 43.3067856f, "43.3"},
        {"average speed in miles/h", &busy, WorkoutLimit(2, 6000), 40, 26.9095898f, "26.9"},
        {"average stroke rate", &busy, WorkoutLimit(2, 6000), 41, 3.96927023f, "4.0"},
    };
    for (const Case& c : cases) {
        // An exact comparison: only the single rounding gives these floats, for the
        // single-parameter and the whole-row function alike.
        EXPECT_EQ(GetStrokeParamValue(*c.stroke, c.param, c.ini), c.expected) << c.what;
        std::array<float, StrokeParameterCount> row{};
        GetStrokeParamValues(*c.stroke, c.ini, row);
        EXPECT_EQ(row[static_cast<std::size_t>(c.param)], c.expected) << c.what;
        if (c.text) {
            EXPECT_EQ(FormatStrokeParam(*c.stroke, c.param, c.ini), c.text) << c.what;
        }
    }
}

TEST(TextAccessors, CaptionsAndOutOfRangeIndexes) {
    BuildAll();
    struct Case {
        const char* what;
        std::string actual;
        const char* expected;
    };
    // A caption is the short name with its unit in brackets ("Power (W)"), or the short name alone
    // where there is no unit; interval 0 uses its long name. Any index outside a catalogue gives
    // "".
    const Case cases[] = {
        {"stroke 0 caption", GetStrokeParamCaption(0), "Stroke"},
        {"stroke 1 caption", GetStrokeParamCaption(1), "Power (W)"},
        {"stroke 1 long caption", GetStrokeParamLongCaption(1), "Power per stroke (W)"},
        {"stroke 0 long caption", GetStrokeParamLongCaption(0), "Stroke number"},
        {"interval 0 caption: long name without unit", GetIntervalParamCaption(0), "Interval number"},
        {"interval 1 caption", GetIntervalParamCaption(1), "Power (W)"},
        {"training 4 caption", GetTrainingParamCaption(4), "Number of strokes"},
        {"training 0 caption", GetTrainingParamCaption(0), "Distance (m)"},
        {"training 0 long caption", GetTrainingParamLongCaption(0), "Total distance (m)"},
        {"split 0 caption", GetSplitParamCaption(0), "Strokes cum."},
        {"split 2 caption", GetSplitParamCaption(2), "Distance cum. (m)"},
        {"stroke 42 name", GetStrokeParamName(42), ""},
        {"stroke -1 unit", GetStrokeParamUnit(-1), ""},
        {"stroke 42 caption", GetStrokeParamCaption(42), ""},
        {"interval 22 long name", GetIntervalParamLongName(22), ""},
        {"training 7 format", GetTrainingParamFormat(7), ""},
        {"split 21 name", GetSplitParamName(21), ""},
        {"split -1 caption", GetSplitParamCaption(-1), ""},
    };
    for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected) << c.what;
    // Outside the catalogue the style is 1, the points style.
    EXPECT_EQ(GetStrokeParamStyle(-1), 1);
    EXPECT_EQ(GetStrokeParamStyle(42), 1);
    EXPECT_EQ(GetStrokeParamStyle(0), 0);
    EXPECT_EQ(GetStrokeParamValue(TVtgStrokeData{}, 42, TVtgIni{}), 0.0f);
}

TEST(IntervalParamValue, OwnWordsThenTheAverageStroke) {
    BuildIntervalParameters();
    TVtgInterval interval{};
    interval.Number = 3;
    interval.AveragePower = 210;
    interval.Time = 3900;
    interval.Distance = 1000;
    interval.Stroke.StrokeNumber = 17;
    interval.Stroke.DriveTime = 0.5f;
    interval.Stroke.DriveRecoveryRatio = 1.5f;
    interval.Stroke.Time500 = 83.456f;
    struct Case {
        int param;
        float expected;
        const char* text;
    };
    // Interval time and distance are in seconds and metres: 3900 s shows as "1:05:00.0" and param
    // 6 is 1000 / 3900. Params 18 and 19 come from the average stroke: 0.5 * 1.5 = 0.75 s recovery
    // and a 1.25 s stroke.
    const Case cases[] = {
        {0, 3, "  3"},  {1, 210, "210.0"}, {3, Days(3900), "1:05:00.0"}, {6, 1000.0f / 3900.0f, "0.26"},
        {7, 17, " 17"}, {9, Days(83.456), "01:23.4"}, {18, 0.75f, "0.75"}, {19, 1.25f, "1.25"},
        {22, 0, ""},    {-1, 0, ""},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(GetIntervalParamValue(interval, c.param), c.expected, std::fabs(c.expected) * 1e-6f) << c.param;
        EXPECT_EQ(FormatIntervalParam(interval, c.param), c.text) << c.param;
    }
    interval.Time = 0;
    // No time gives 0 rather than a division by zero.
    EXPECT_EQ(GetIntervalParamValue(interval, 6), 0.0f);
}

// The average stroke's stroke time is taken as the stroke catalogue takes it: in double,
// rounded once (1.92499995, "1.92", step by step).
TEST(IntervalParamValue, StrokeTimeIsRoundedOnceToASingle) {
    BuildIntervalParameters();
    TVtgInterval interval{};
    interval.Stroke.DriveTime = 1.25f;
    interval.Stroke.DriveRecoveryRatio = 0.54f;
    EXPECT_EQ(GetIntervalParamValue(interval, 19), 1.92500007f);
    EXPECT_EQ(FormatIntervalParam(interval, 19), "1.93");
}

TEST(TrainingParamValue, SummaryValuesAndStrokeCount) {
    BuildTrainingParameters();
    TTraining training;
    // Element 0 is the average, so the count (param 4) is the size less one: 200.
    training.Strokes.resize(201);  // the average and 200 strokes
    training.Workout = {2000.0f, 480.0f, 30.0f, 62.5f};
    struct Case {
        int param;
        float expected;
        const char* text;
        const char* withUnit;
    };
    // 480 s for 2000 m give 120 s per 500 m (param 5), and 200 strokes in 8 minutes give 25 per
    // minute (param 6). The text with its unit drops the leading blanks and adds the unit after
    // one blank; the stroke count has no unit.
    const Case cases[] = {
        {0, 2000, " 2000", "2000 m"},
        {1, Days(480), "08:00.0", "08:00.0 m:s"},
        {3, 62.5f, "62.5", "62.5 W"},
        {4, 200, " 200", "200"},
        {5, Days(120), "02:00.0", "02:00.0 m:s"},
        {6, 25.0f, "25.0", "25.0 /min"},
        {7, 0, "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(GetTrainingParamValue(training, c.param), c.expected, std::fabs(c.expected) * 1e-6f) << c.param;
        EXPECT_EQ(FormatTrainingParam(training, c.param), c.text) << c.param;
        EXPECT_EQ(FormatTrainingParamWithUnit(training, c.param), c.withUnit) << c.param;
    }
    // The average 500 m time in double, rounded once (0.00149679976 step by step).
    TTraining rounded;
    rounded.Workout = {7864.0f, 2034.0f, 0.0f, 0.0f};
    // 2034 / 7864 * 500 s in double, rounded once to a float.
    EXPECT_EQ(GetTrainingParamValue(rounded, 5), 0.00149679987f);
    TTraining empty;
    empty.Strokes.clear();
    // With no strokes at all, the count and the values derived from it are 0.
    EXPECT_EQ(GetTrainingParamValue(empty, 4), 0.0f);
    EXPECT_EQ(GetTrainingParamValue(empty, 5), 0.0f);
    EXPECT_EQ(GetTrainingParamValue(empty, 6), 0.0f);
}

// Strokes 1..count with even steps: 10 m, 2.5 s and 0.5 kJ per stroke, pulse 120,
// stroke length 112 cm, drive time 0.8 s. Element 0 (the average) has zero cumulative
// fields.
std::vector<TVtgStrokeData> EvenStrokes(int count) {
    // Index i holds stroke i; element 0 stays all zero.
    std::vector<TVtgStrokeData> strokes(static_cast<std::size_t>(count) + 1);
    for (int i = 1; i <= count; ++i) {
        TVtgStrokeData& s = strokes[static_cast<std::size_t>(i)];
        s.StrokeNumber = static_cast<std::uint16_t>(i);
        s.Distance = 10.0f * static_cast<float>(i);
        s.Time = 2.5f * static_cast<float>(i);
        s.EnergySum = 0.5f * static_cast<float>(i);
        s.Pulse = 120.0f;
        s.StrokeLength = 112.0f;
        s.Energy = 500.0f;
        s.DriveTime = 0.8f;
        s.WorkPerPulse = 9.0f;
    }
    return strokes;
}

TEST(SplitParamValue, BoundaryFractionsCutTheEndStrokes) {
    BuildSplitParameters();
    // The first split ends at 100 m inside stroke 11 (95 m .. 105 m): f = 0.5.
    std::vector<TVtgStrokeData> strokes = EvenStrokes(12);
    strokes[10].Distance = 95.0f;
    strokes[11].Distance = 105.0f;
    // Stroke 11 spans 95..105 m, and cutting half of it off the end leaves 100 m, both as the
    // split distance (param 3) and as the cumulative distance (param 2).
    EXPECT_FLOAT_EQ(GetSplitParamValue(strokes, 3, 0, 0.0f, 11, 0.5f), 100.0f);
    EXPECT_FLOAT_EQ(GetSplitParamValue(strokes, 2, 0, 0.0f, 11, 0.5f), 100.0f);
    EXPECT_EQ(FormatSplitParam(strokes, 3, 0, 0.0f, 11, 0.5f), "100.0");

    // A middle split from 40% of stroke 3 to 20% before the end of stroke 7: 4 strokes,
    // 42 m, 10.5 s, 2.1 kJ; the per-stroke averages count 5 - 0.6 - 0.2 = 4.2 strokes.
    const std::vector<TVtgStrokeData> even = EvenStrokes(10);
    // The fractions cut stroke 3 to 26 m (30 - 0.4 * 10) and stroke 7 to 68 m, giving 42 m. In
    // time they give 6.5 s and 17.0 s, so 10.5 s. The averages weight the five strokes by 4.2 and
    // divide by the 4 whole strokes, hence share.
    const double inTime = 10.5, inDistance = 42, share = 4.2 / 4;
    struct Case {
        int param;
        double expected;
        const char* text;  // nullptr: a rounding boundary, value only
    };
    const Case cases[] = {
        {0, 7, "   7"},
        {1, 4, "   4"},
        {2, 68, "68.0"},
        {3, inDistance, "42.0"},
        {4, 17.0 / 86400, "00:17.0"},
        {5, inTime / 86400, "00:10.5"},
        {6, 2100 / inTime, "200.0"},
        {7, 4 / inTime * 60, "22.9"},
        {8, 112 * share, "118"},
        {9, inDistance / 4 * 100, "1050"},
        {10, inTime / 86400 / inDistance * 500, "02:05.0"},
        {11, inDistance / inTime, "4.00"},
        {12, 500 * share, " 525"},
        {13, 3.4, " 3.4"},
        {14, 2.1, " 2.1"},
        {15, 120, "120"},
        {16, 0, "0.00"},  // work per pulse has no split computation
        {17, 0.8 * share, "0.84"},
        {18, inTime / 4 - 0.8 * share, nullptr},
        {19, inTime / 4, nullptr},
        {20, (inTime / 4 - 0.8 * share) / (0.8 * share), nullptr},
    };
    for (const Case& c : cases) {
        // A relative tolerance plus a tiny absolute one, so the expected 0 of param 16 is met.
        EXPECT_NEAR(GetSplitParamValue(even, c.param, 3, 0.4f, 7, 0.2f), c.expected,
                    std::fabs(c.expected) * 1e-5 + 1e-9)
            << c.param;
        if (c.text) {
            EXPECT_EQ(FormatSplitParam(even, c.param, 3, 0.4f, 7, 0.2f), c.text) << c.param;
        }
    }
}

TEST(SplitParamValue, IndexesOutsideTheStrokesGiveZero) {
    const std::vector<TVtgStrokeData> strokes = EvenStrokes(5);
    struct Case {
        int start;
        int end;
        int param;
    };
    // Start or end outside 0..5, a start past the end stroke, and parameter indexes -1 and 21 each
    // give 0.
    const Case cases[] = {{0, 6, 3}, {-1, 3, 3}, {0, -1, 15}, {6, 6, 8}, {0, 3, 21}, {0, 3, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(GetSplitParamValue(strokes, c.param, c.start, 0.0f, c.end, 0.5f), 0.0f)
            << c.start << ".." << c.end << " #" << c.param;
    EXPECT_EQ(GetSplitParamValue({}, 0, 0, 0.0f, 0, 0.0f), 0.0f);
    // Stroke 1 has no previous real stroke: no correction at either end.
    EXPECT_FLOAT_EQ(GetSplitParamValue(strokes, 3, 0, 0.7f, 1, 0.5f), 10.0f);
}

// ---- Axis settings ---------------------------------------------------------------------

TEST(AxisSettings, StoredItemsOverrideTheBuiltEntryFromTheLeft) {
    struct Case {
        const char* stored;  // nullptr: no key
        int mode;
        float min, max, increment;
    };
    // Stroke parameter 1 (power) is built as Range 0..100 step 10.
    const Case cases[] = {
        {nullptr, 3, 0, 100, 10},
        {"2 0 250 25", 2, 0, 250, 25},
        {"2 0 250", 2, 0, 100, 10},  // the maximum needs a blank after it
        {"2 0 250 ", 2, 0, 100, 10},  // stored values are trimmed: no blank after it either
        {"2", 3, 0, 100, 10},
        {"2 5", 2, 0, 100, 10},
        {"2  5 250 25", 2, 0, 100, 10},  // two blanks end the entry
        {"1 -5.5 7,25 0.5", 1, -5.5f, 7.25f, 0.5f},
        {"2 0 250 2.5e1", 2, 0, 250, 25},
        {"x 5 250 25", 3, 5, 250, 25},      // a bad item is skipped, the rest still count
        {"2 abc 250 25", 2, 0, 250, 25},
        {"7 5 250 25", 3, 5, 250, 25},      // no such axis mode
        {"4 5 250 25", 3, 5, 250, 25},      // one past Range, the last mode
        {"0 5 250 25", 0, 5, 250, 25},      // Auto, the first mode
        {"-1 5 250 25", 3, 5, 250, 25},
        {"2 0 1e39 25", 2, 0, 100, 25},     // beyond a Single
        {"2 0 250 nan", 2, 0, 250, 10},
        {"2 0 250 25 extra", 2, 0, 250, 10},
        {"$2 1 2 3", 2, 1, 2, 3},
    };
    for (const Case& c : cases) {
        // Rebuilt for each case because reading changes the global entry in place.
        BuildStrokeParameters();
        IniFile ini;
        if (c.stored) ini.writeString("StrokeData", "Parameter1", c.stored);
        ReadAxisSettings(ini, "StrokeData", StrokeParameters);
        const ParameterType& p = StrokeParameters[1];
        const std::string what = c.stored ? c.stored : "(none)";
        EXPECT_EQ(p.AxisMode, c.mode) << what;
        EXPECT_FLOAT_EQ(p.Min, c.min) << what;
        EXPECT_FLOAT_EQ(p.Max, c.max) << what;
        EXPECT_FLOAT_EQ(p.Increment, c.increment) << what;
        // Reading axis settings never touches the names.
        EXPECT_EQ(p.ShortName, "Power") << what;
    }
}

// A temporary user data folder so that the settings file routines have a home.
class AxisSettingsFile : public ::testing::Test {
protected:
    void SetUp() override {
        // The program file sits in a temporary folder, and version info gives fixed names. HOME
        // points into the folder and XDG_CONFIG_HOME is unset, so the settings file may be looked
        // up there.
        fs::create_directories(folder_.path() / "prog");
        SetAppFileName(folder_.file("prog/pelm"));
        SetVersionInfoProvider([](std::string_view name) -> std::string {
            return name == "CompanyName" ? "Vandro" : name == "ProductName" ? "PELM" : "";
        });
    }
    void TearDown() override {
        // Cleared so that later tests do not see this program name and version info; the members
        // then restore the environment and remove the folder.
        SetVersionInfoProvider(nullptr);
        SetAppFileName("");
    }

private:
    test::TempFolder folder_;
    // Built from folder_, which is why folder_ is declared first: members are initialized in
    // declaration order.
    test::ScopedEnv home_{"HOME", folder_.file("home")};
    test::ScopedEnv config_{"XDG_CONFIG_HOME", std::nullopt};
};

// Fills every axis field with values that are hard to write exactly.
template <std::size_t N>
void Scramble(std::array<ParameterType, N>& catalogue, std::mt19937& random) {
    std::uniform_int_distribution<int> mode(0, 3);
    std::uniform_int_distribution<std::uint32_t> bits;
    // Random bit patterns as floats, so Min and Increment cover negatives, subnormals and huge
    // values; patterns that are not finite are drawn again.
    auto finite = [&] {
        for (;;) {
            const std::uint32_t b = bits(random);
            float f;
            std::memcpy(&f, &b, sizeof f);
            if (std::isfinite(f)) return f;
        }
    };
    for (ParameterType& p : catalogue) {
        p.AxisMode = static_cast<std::uint8_t>(mode(random));
        p.Min = finite();
        // Max stays within one day, the range of the time parameters.
        p.Max = Days(std::uniform_real_distribution<double>(0, 86400)(random));
        p.Increment = finite();
    }
}

template <std::size_t N>
void ExpectSameAxes(const std::array<ParameterType, N>& a, const std::array<ParameterType, N>& b,
                    const char* what) {
    for (std::size_t i = 0; i < N; ++i) {
        EXPECT_EQ(a[i].AxisMode, b[i].AxisMode) << what << " " << i;
        // SameBytes compares the bits, so -0 against 0 or a last-digit change fails.
        EXPECT_TRUE(SameBytes(a[i].Min, b[i].Min)) << what << " " << i << " " << a[i].Min;
        EXPECT_TRUE(SameBytes(a[i].Max, b[i].Max)) << what << " " << i << " " << a[i].Max;
        EXPECT_TRUE(SameBytes(a[i].Increment, b[i].Increment))
            << what << " " << i << " " << a[i].Increment;
    }
}

TEST_F(AxisSettingsFile, EveryAxisSettingRoundTripsThroughTheSettingsFile) {
    // A fixed seed, so a failure repeats with the same values.
    std::mt19937 random(20240521);
    for (const FormatSettings& locale : {FormatSettings::Default(), CommaDecimalDotTime()}) {
        ScopedFormatSettings scoped(locale);
        BuildAll();
        Scramble(StrokeParameters, random);
        Scramble(IntervalParameters, random);
        Scramble(TrainingParameters, random);
        // Edge values that a shortest decimal form must still round-trip: negative zero, the
        // smallest subnormal and the largest float.
        StrokeParameters[0].Min = -0.0f;
        StrokeParameters[1].Increment = std::numeric_limits<float>::denorm_min();
        StrokeParameters[2].Max = std::numeric_limits<float>::max();
        // Copies of the scrambled entries, kept before writing so they can be compared after
        // reading back.
        const auto stroke = StrokeParameters;
        const auto interval = IntervalParameters;
        const auto training = TrainingParameters;
        ASSERT_TRUE(WriteAxisSettings("StrokeData", StrokeParameters));
        ASSERT_TRUE(WriteAxisSettings("Intervals", IntervalParameters));
        ASSERT_TRUE(WriteAxisSettings("Summary", TrainingParameters));

        // The rebuild restores the built axes, so only reading the file can bring the scrambled
        // values back.
        BuildAll();
        ASSERT_TRUE(ReadAxisSettings("StrokeData", StrokeParameters));
        ASSERT_TRUE(ReadAxisSettings("Intervals", IntervalParameters));
        ASSERT_TRUE(ReadAxisSettings("Summary", TrainingParameters));
        ExpectSameAxes(StrokeParameters, stroke, "stroke");
        ExpectSameAxes(IntervalParameters, interval, "interval");
        ExpectSameAxes(TrainingParameters, training, "training");
        // Names are not stored, so they stay as built.
        EXPECT_EQ(StrokeParameters[41].LongName, "Average stroke rate");  // names stay built
    }
    IniFile ini(GetIniFileName(0));
    // One key per catalogue entry, Parameter0 through Parameter41 for the strokes.
    EXPECT_EQ(ini.readSection("StrokeData").size(), 42u);
    EXPECT_TRUE(ini.valueExists("StrokeData", "Parameter41"));
    EXPECT_FALSE(ini.valueExists("StrokeData", "Parameter42"));
    EXPECT_EQ(ini.readSection("Intervals").size(), 22u);
    EXPECT_EQ(ini.readSection("Summary").size(), 7u);
}

// The numbers go in with "." in every locale, so the file reads the same wherever it
// is taken (the reader takes either separator).
TEST_F(AxisSettingsFile, BuiltEntriesAreWrittenInTheirShortestFormWithAPoint) {
    for (const FormatSettings& locale : {FormatSettings::Default(), CommaDecimalDotTime()}) {
        ScopedFormatSettings scoped(locale);
        BuildStrokeParameters();
        ASSERT_TRUE(WriteAxisSettings("StrokeData", StrokeParameters));
        IniFile ini(GetIniFileName(0));
        // Mode, then min, max and increment with "." even in the comma locale, and no trailing
        // zeros: 0.5 and 0.05 in the next key.
        EXPECT_EQ(ini.readString("StrokeData", "Parameter8", ""), "3 250 500 25") << locale.DecimalSeparator;
        EXPECT_EQ(ini.readString("StrokeData", "Parameter17", ""), "3 0 0.5 0.05") << locale.DecimalSeparator;
    }
}

}  // namespace
}  // namespace pelm
