/*
 * Checks the text formatting and parsing functions in platform/format.h with table-driven cases:
 * printf-like Format and FormatList patterns, FloatToStr and FloatToStrF, FormatFloat picture
 * patterns, FormatDateTime pattern letters, and string-to-number conversion. Each table is walked
 * in a loop that streams the pattern or case name into the failure message, so a failing row names
 * itself. Most calls pass explicit settings from Us() or German(). Only the CurrentSettings
 * fixture touches the process-wide settings, and it restores them afterwards. One test compares
 * thousands of roundings against lines printed by a Python reference script run as a subprocess.
 */
#include "platform/format.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "platform/format_decimal.h"
#include "support/test_support.h"

namespace pelm {
namespace {

// Quiet NaN and infinity are fed in as values to check that every formatter prints them as NAN or
// INF text and does not throw.
const double kNan = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// The default settings, unchanged. The expectations in this file show a comma for thousands, a
// point for decimals, '/' between date parts and a 12-hour long time with PM.
FormatSettings Us() { return FormatSettings::Default(); }

// Only these five fields differ from the defaults. The time separator, short time format and the
// day and month names stay default, which is why German "c" still prints 14:05:07 with colons.
FormatSettings German() {
    FormatSettings s = FormatSettings::Default();
    s.DecimalSeparator = ",";
    s.ThousandSeparator = ".";
    s.DateSeparator = ".";
    // The '/' here is printed as DateSeparator, so with the '.' above this short date comes out as
    // 09.03.2024.
    s.ShortDateFormat = "dd/mm/yyyy";
    s.LongTimeFormat = "hh:nn:ss";
    return s;
}

// 2024-03-09 (a Saturday) 14:05:07.089
TDateTime Sample() { return EncodeDate(2024, 3, 9) + EncodeTime(14, 5, 7, 89); }

TEST(Format, FillsThePatternsTheProgramUses) {
    struct Case {
        const char* pattern;
        std::vector<FormatArg> args;
        const char* expected;
    };
    // The widths are minimums and never cut: "%4.0f" of 12345.6 gives five characters. An exact
    // binary half rounds away from zero (2.5 to 3, 1.125 to 1.13). A value stored just below a
    // half rounds down (1.005 to 1.00). A negative value that rounds to zero loses its sign (-0.04
    // to "0.0"). %x prints upper-case digits, and a 32-bit -1 gives eight F digits.
    const Case cases[] = {
        {"%4.0f", {250.5}, " 251"},
        {"%4.0f", {-250.5}, "-251"},
        {"%4.0f", {12345.6}, "12346"},
        {"%3.0f", {2.5}, "  3"},
        {"%3.0f", {99.5}, "100"},
        {"%3.1f", {0.25}, "0.3"},
        {"%3.1f", {-0.04}, "0.0"},
        {"%2.2f", {0.125}, "0.13"},
        {"%2.2f", {1.005}, "1.00"},  // stored as 1.00499999999999989...
        {"%1.2f", {10.0 / 2.4}, "4.17"},
        {"%4.1f", {9.32}, " 9.3"},
        {"%2.1f", {25}, "25.0"},
        {"%3.2f", {2.675}, "2.67"},   // stored as 2.67499999999999982...
        {"%3.2f", {2.675f}, "2.67"},  // the widened float keeps its 2.67499995...
        {"%3.2f", {1.125}, "1.13"},   // an exact half goes away from zero
        {"%5.0f", {2000.0}, " 2000"},
        {"%6.1f", {-3.25}, "  -3.3"},
        {"%9.7f", {3.14159265358979}, "3.1415927"},
        {"%2.0f", {7.5}, " 8"},
        {"%1.1f", {2.0}, "2.0"},
        {"%0.3f", {0.456}, "0.456"},
        {"%2.2d:%2.2d.%1.1d", {1, 23, 4}, "01:23.4"},
        {"Time : %1.1d:%2.2d:%2.2d.%1.1d", {1, 5, 0, 0}, "Time : 1:05:00.0"},
        {"%d ($%x)", {255, 255}, "255 ($FF)"},
        {"%d ($%x)", {-1, -1}, "-1 ($FFFFFFFF)"},
        {"ColorA=%x", {0xFF0000}, "ColorA=FF0000"},
        {"%d.%d.%d.%d", {1, 1, 3, 1}, "1.1.3.1"},
        {"%s (%s)", {"Time", "m:s"}, "Time (m:s)"},
        {"%d days, %s", {3, "04:05:06"}, "3 days, 04:05:06"},
        {"\"%s\" \"%%1\"", {"/usr/bin/pelm"}, "\"/usr/bin/pelm\" \"%1\""},
        {"%s %3.0f", {"Power", 187.5}, "Power 188"},
        {"Size : %dx%d", {800, 600}, "Size : 800x600"},
        {"%d file(s) found", {0}, "0 file(s) found"},
        {"Options%d", {std::int64_t{12}}, "Options12"},
    };
    // The pattern goes into the failure message because several rows share the same expected text.
    for (const Case& c : cases) {
        EXPECT_EQ(FormatList(c.pattern, c.args, Us()), c.expected) << c.pattern;
    }
}

TEST(Format, HonoursWidthPrecisionFlagsAndIndexes) {
    struct Case {
        const char* name;
        const char* pattern;
        std::vector<FormatArg> args;
        const char* expected;
    };
    // Width and precision of %s count characters, not bytes, so a two-byte UTF-8 sequence pads to
    // width 5 with four spaces. A star takes the next argument as the width or precision, before
    // the value. After an explicit index the next plain specifier continues from it: %1:s gives b,
    // %0:s gives a, then %s takes argument 1 again. %u and %x of -1 depend on the argument's
    // width, giving 32 or 64 bits. %f defaults to two decimals. %e defaults to 15 significant
    // digits with a signed three-digit exponent.
    const Case cases[] = {
        {"left aligned", "%-6s|", {"ab"}, "ab    |"},
        {"width counts characters", "%5s", {"\xC3\xA9"}, "    \xC3\xA9"},
        {"precision cuts characters", "%.3s", {"Z\xC3\xBCrich"}, "Z\xC3\xBCr"},
        {"star width", "%*d", {5, 42}, "   42"},
        {"star width left aligned", "%-*d|", {4, 7}, "7   |"},
        {"star precision", "%.*f", {1, 2.25}, "2.3"},
        {"index", "%1:s %0:s %s", {"a", "b"}, "b a b"},
        {"zero-padded negative", "%.3d", {-5}, "-005"},
        {"lowest 64-bit", "%d", {std::numeric_limits<std::int64_t>::min()}, "-9223372036854775808"},
        {"unsigned of a 32-bit negative", "%u", {-1}, "4294967295"},
        {"unsigned of a 64-bit negative", "%u", {std::int64_t{-1}}, "18446744073709551615"},
        {"hex of a 64-bit negative", "%x", {std::int64_t{-1}}, "FFFFFFFFFFFFFFFF"},
        {"hex minimum digits", "%.4x", {26}, "001A"},
        {"upper-case type letter", "%D %S", {5, "x"}, "5 x"},
        {"scientific", "%e", {1234.5}, "1.23450000000000E+003"},
        {"scientific precision", "%.3e", {-0.00012345}, "-1.23E-004"},
        {"number with separators", "%n", {1234567.891}, "1,234,567.89"},
        {"general", "%g", {0.5}, "0.5"},
        {"default fixed precision", "%f", {1.0 / 3.0}, "0.33"},
        {"integer for a float", "%5.1f", {3}, "  3.0"},
        {"percent", "100%%", {}, "100%"},
        {"not a number", "%4.1f", {kNan}, " NAN"},
        {"infinity", "%5.0f", {-kInf}, " -INF"},
        {"beyond 18 whole digits", "%4.0f", {1e20}, "1E20"},
        {"dot without precision", "%.d", {5}, "5"},
        {"dot without precision is precision 0 for a float", "%.f", {1.5}, "2"},
        {"dot without precision is precision 0 for a string", "%.s", {"abc"}, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatList(c.pattern, c.args, Us()), c.expected) << c.name;
    }
}

// %f uses only the decimal separator and never groups thousands. %n adds the thousand separator,
// and %e also takes the settings decimal separator.
TEST(Format, UsesTheSettingsSeparators) {
    EXPECT_EQ(Format("%1.2f", {1234.5}, German()), "1234,50");
    EXPECT_EQ(Format("%n", {1234567.891}, German()), "1.234.567,89");
    EXPECT_EQ(Format("%.3e", {1500.0}, German()), "1,50E+003");
}

TEST(Format, RaisesFormatErrorForBadPatternsAndArguments) {
    struct Case {
        const char* name;
        const char* pattern;
        std::vector<FormatArg> args;
    };
    // Each row must throw FormatError: a missing argument, a value whose kind does not match the
    // type letter, an unknown or absent type letter, a trailing '%', an explicit index past the
    // end, or a width or precision too large.
    const Case cases[] = {
        {"missing argument", "%d %d", {1}},
        {"float for d", "%d", {1.5}},
        {"float for x", "%x", {1.5}},
        {"number for s", "%s", {5}},
        {"text for f", "%f", {"1.5"}},
        {"unknown type", "%p", {1}},
        {"money type", "%m", {1.0}},
        {"percent at the end", "abc%", {}},
        {"no type", "%5", {1}},
        {"width too large", "%99999d", {1}},
        {"star width too large", "%*d", {100000, 1}},
        {"text for star", "%*d", {"x", 1}},
        {"index beyond the arguments", "%5:d", {1}},
        {"precision too large", "%.99999f", {1.0}},
    };
    for (const Case& c : cases) {
        EXPECT_THROW(FormatList(c.pattern, c.args, Us()), FormatError) << c.name;
    }
    // A single mismatch is caught as ConvertError here to pin the exact message, which quotes the
    // pattern in single quotes.
    try {
        Format("%d", {"x"}, Us());
        ADD_FAILURE() << "no exception";
    } catch (const ConvertError& e) {
        EXPECT_STREQ(e.what(), "Format '%d' invalid or incompatible with argument");
    }
}

// Runs the reference script and returns its output and exit status.
std::string RunReference(int& status) {
    // PELM_SOURCE_DIR is supplied at build time. The script path is put in double quotes so a
    // source folder with spaces still forms a single shell argument.
    const std::string command =
        std::string("python3 \"") + PELM_SOURCE_DIR + "/tests/tools/format_round_reference.py\"";
    // CommandOutput fills status with the exit status that the caller asserts on.
    return test::CommandOutput(command, status);
}

// Python's decimal module works on the exact binary value of each double: Format and
// FloatToStr round it once, FormatFloat rounds it to 15 digits first. Each line is
// "kind value n expected [case name]".
TEST(Format, RoundsTheExactBinaryValueAsPythonsDecimalDoes) {
    int status = 0;
    const std::string output = RunReference(status);
    // The script exits nonzero when python3 is missing or its own named cases disagree, so the
    // comparisons below would be meaningless.
    ASSERT_EQ(status, 0) << "python3 failed or its named cases disagree";
    std::istringstream lines(output);
    std::string line;
    int checked = 0;
    // Each line is split on blanks into kind, value text, place count, expected text and an
    // optional case name that is only used in messages.
    while (std::getline(lines, line)) {
        std::istringstream in(line);
        std::string kind, text, expected, name;
        int n = 0;
        in >> kind >> text >> n >> expected >> name;
        // from_chars reads the value text without regard to locale. If the text does not parse,
        // the value stays 0.
        double value = 0;
        std::from_chars(text.data(), text.data() + text.size(), value);
        const std::string places = std::to_string(n);
        std::string got;
        if (kind == "f") {
            // Kind "f" checks Format with n decimals. For example, n=2 builds the pattern "%.2f".
            got = Format("%." + places + "f", {value}, Us());
        } else if (kind == "e") {
            got = Format("%." + places + "e", {value}, Us());
        } else if (kind == "p") {
            // Kind "p" builds a FormatFloat picture with n forced decimals: n=3 gives "0.000" and
            // n=0 gives "0", since "0." would leave a bare point.
            const std::string pattern = n == 0 ? "0" : "0." + std::string(static_cast<std::size_t>(n), '0');
            got = FormatFloat(pattern, value, Us());
        } else if (kind == "s") {
            got = FloatToStr(value, Us());
        } else if (kind == "x") {
            // Kind "x" checks the exact decimal expansion itself, joining the digit string and the
            // exponent, for example digits "125" with exponent -3 as "125E-3".
            const format_detail::Decimal d = format_detail::Decimal::FromDouble(value);
            got = d.digits + "E" + std::to_string(d.exponent);
        } else {
            // An unrecognised kind counts as a failure and is skipped, so it does not add to the
            // checked count.
            ADD_FAILURE() << "unknown line: " << line;
            continue;
        }
        EXPECT_EQ(got, expected) << kind << " " << text << " " << n << " " << name;
        ++checked;
    }
    // Exit status 0 with little output would otherwise pass silently. This requires that the bulk
    // of the script's lines were actually compared.
    EXPECT_GT(checked, 15000) << "python3 did not run";
}

// The same stored number rounds differently through Format and FormatFloat, as in the
// original: one rounding of the exact value against 15 digits rounded again.
TEST(Format, AndFormatFloatRoundAStoredNearHalfDifferently) {
    struct Case {
        const char* name;
        double value;
        const char* format;
        const char* formatExpected;
        const char* pattern;
        const char* patternExpected;
    };
    // For 1.005 the stored value is 1.00499999999999989..., so Format rounds it once to 1.00.
    // FormatFloat first rounds to 15 digits, giving 1.00500000000000, and that exact half then
    // goes up to 1.01. The exact half 0.125 and the just-above value 2.345 agree in both paths.
    const Case cases[] = {
        {"just below the half", 1.005, "%.2f", "1.00", "0.00", "1.01"},
        {"just below the half, negative", -1.005, "%.2f", "-1.00", "0.00", "-1.01"},
        {"just below at three places", 1.0005, "%.3f", "1.000", "0.000", "1.001"},
        {"exact half", 0.125, "%.2f", "0.13", "0.00", "0.13"},
        {"just above the half", 2.345, "%.2f", "2.35", "0.00", "2.35"},  // 2.34500000000000019...
        {"widened float below the half", 2.675f, "%.2f", "2.67", "0.00", "2.67"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Format(c.format, {c.value}, Us()), c.formatExpected) << c.name;
        EXPECT_EQ(FormatFloat(c.pattern, c.value, Us()), c.patternExpected) << c.name;
    }
}

// In Fixed, precision limits the significant digits and digits fixes the decimals. 2.345678 keeps
// 3 digits, 2.35, and is padded to 4 decimals as 2.3500.
TEST(FloatToStrF, FixedKeepsAtMostPrecisionSignificantDigits) {
    EXPECT_EQ(FloatToStrF(2.345678, FloatFormat::Fixed, 3, 4, Us()), "2.3500");
    EXPECT_EQ(FloatToStrF(1234567.891, FloatFormat::Number, 18, 2, Us()), "1,234,567.89");
    // A six-digit whole part cannot be held in 4 significant digits, so Fixed switches to the
    // exponent form 1.235E5.
    EXPECT_EQ(FloatToStrF(123456.0, FloatFormat::Fixed, 4, 2, Us()), "1.235E5");
    // Format asks for 18 digits: a 16-digit whole part leaves two decimals.
    EXPECT_EQ(Format("%.3f", {1e15 + 0.125}, Us()), "1000000000000000.130");
}

TEST(FloatToStr, GivesTheFifteenDigitGeneralFormOfTheExactValue) {
    struct Case {
        double value;
        const char* expected;
    };
    // At most 15 significant digits are kept and trailing zeros are dropped, so 0.1 + 0.2 prints
    // 0.3. The exponent form starts at 1E15 and below 0.0001: 999999999999999 and 0.0001 print
    // plainly, 1e15 and 0.00001 do not.
    const Case cases[] = {
        {0.0, "0"},
        {0.5, "0.5"},
        {-2.5, "-2.5"},
        {100.0, "100"},
        {1.0 / 3.0, "0.333333333333333"},
        {2.0 / 3.0, "0.666666666666667"},
        {0.1 + 0.2, "0.3"},
        {0.3000000000000005, "0.3"},  // stored as 0.30000000000000048...
        {1.234567890123455, "1.23456789012345"},
        {999999999999999.0, "999999999999999"},
        {1e15, "1E15"},
        {1e20, "1E20"},
        {123456789012345678.0, "1.23456789012346E17"},
        {0.0001, "0.0001"},
        {0.00001, "1E-5"},
        {1.5e-7, "1.5E-7"},
        {kNan, "NAN"},
        {kInf, "INF"},
        {-kInf, "-INF"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FloatToStr(c.value, Us()), c.expected) << c.value;
    }
    EXPECT_EQ(FloatToStr(3250.25, German()), "3250,25");
}

TEST(FormatFloat, FollowsThePicturePatternRules) {
    struct Case {
        const char* pattern;
        double value;
        const char* expected;
    };
    // '0' forces a digit and '#' prints one only if needed. A ',' anywhere in the whole part
    // groups every three digits. The sections after ';' are negative and zero. The negative
    // section prints the absolute value with no sign, as in "(12.35)", and an empty negative
    // section falls back to the first with a minus. "E+" always signs the exponent, while "E-"
    // signs only negative ones. With no digits to show, "###,###,### Mb" leaves only " Mb". An
    // empty pattern gives the general form.
    const Case cases[] = {
        {"#0.0", 4.5, "4.5"},
        {"#0.0", 0.0, "0.0"},
        {"#0.0", 22.05, "22.1"},
        {"#0.0", -3.14, "-3.1"},
        {"###,###,### Mb", 1234567.0, "1,234,567 Mb"},
        {"###,###,### Mb", 999.5, "1,000 Mb"},
        {"###,###,### Mb", 0.4, " Mb"},
        {"0 Mb", 0.0, "0 Mb"},
        {"0 Mb", 12.5, "13 Mb"},
        {"0", 2.5, "3"},
        {"0", -2.5, "-3"},
        {"0", -0.4, "0"},
        {"0.0", 0.05, "0.1"},
        {"0.00", 0.125, "0.13"},
        {"0.000", 1.0005, "1.001"},
        {"#,##0", 1234567.4, "1,234,567"},
        {"#,##0", -1234.0, "-1,234"},
        {"#,##0", 12.0, "12"},
        {"#,##0.0", 1234.56, "1,234.6"},
        {"00", 5.0, "05"},
        {"00", 123.0, "123"},
        {"#.##", 0.0, ""},
        {"#.##", 0.5, ".5"},
        {"#.##", 2.0, "2"},
        {"0.##", 1.234, "1.23"},
        {"0.##", 1.0, "1"},
        {"0.00;(0.00);'zero'", -12.345, "(12.35)"},
        {"0.00;(0.00);'zero'", 0.0, "zero"},
        {"0.00;(0.00);'zero'", 5.0, "5.00"},
        {"0.00;;'zero'", -1.0, "-1.00"},
        {"'Value: '0.0\" kg\"", 7.25, "Value: 7.3 kg"},
        {"0.00E+00", 12345.0, "1.23E+04"},
        {"0.00E+00", 0.00012, "1.20E-04"},
        {"0.00E+00", 0.0, "0.00E+00"},
        {"0.0E-0", 12345.0, "1.2E4"},
        {"00-00", 1234.0, "12-34"},
        {"$#,##0.00", -1234.5, "-$1,234.50"},
        {"0.00", 1e20, "1E20"},
        {"", 1.5, "1.5"},
        {"0.0", kNan, "NAN"},
        {"0.0", kInf, "INF"},
        {"0.0", -kInf, "-INF"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatFloat(c.pattern, c.value, Us()), c.expected) << c.pattern << " " << c.value;
    }
    // The ',' and '.' of the picture stand for the settings separators, so the German result swaps
    // them.
    EXPECT_EQ(FormatFloat("#,##0.00", 1234.5, German()), "1.234,50");
}

TEST(FormatDateTime, FollowsThePatternLetters) {
    struct Case {
        const char* pattern;
        const char* expected;
    };
    // "mm" is minutes right after an hour and the month otherwise, while "MM" is always the month.
    // "c" is the short date then the long time. "t" and "tt" are the short and long time, and
    // "ddddd" and "dddddd" the short and long date. z gives milliseconds, with zzz padded to three
    // digits. Text in quotes is literal, and an unclosed quote runs to the end. An empty pattern
    // acts as "c".
    const Case cases[] = {
        {"yyyy-mm-dd\"T\"hh:nn:ss", "2024-03-09T14:05:07"},
        {"yyyymmdd", "20240309"},
        {"hhnnss", "140507"},
        {"hh:nn:ss", "14:05:07"},
        {"h:nn:ss", "14:05:07"},
        {"nn:ss", "05:07"},
        {"dd/mm", "09/03"},
        {"h:mm", "14:05"},
        {"hh:mm:ss", "14:05:07"},
        {"mm/dd/yyyy", "03/09/2024"},
        {"MM/dd/yy", "03/09/24"},
        {"dd.MM.yy", "09.03.24"},
        {"yyyy-MM-dd", "2024-03-09"},
        {"d/m/y", "9/3/24"},
        {"mmm mmmm ddd dddd", "Mar March Sat Saturday"},
        {"h:nn am/pm", "2:05 pm"},
        {"h:nn AM/PM", "2:05 PM"},
        {"h a/p", "2 p"},
        {"hh ampm", "02 PM"},
        {"c", "3/9/2024 2:05:07 PM"},
        {"t", "2:05 PM"},
        {"tt", "2:05:07 PM"},
        {"ddddd", "3/9/2024"},
        {"dddddd", "Saturday, March 9, 2024"},
        {"z zz zzz", "89 89 089"},
        {"Mm", "33"},  // a run is one character repeated: month twice
        {"ampm h:nn", "PM 2:05"},  // an earlier am/pm makes the hour 12-hour too
        {"h:nn ampm, h", "2:05 PM, 2"},
        {"'hh' \"nn\" hh", "hh nn 14"},
        {"'unterminated", "unterminated"},
        {"", "3/9/2024 2:05:07 PM"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatDateTime(c.pattern, Sample(), Us()), c.expected) << c.pattern;
    }
}

TEST(FormatDateTime, HandlesMidnightTimesOfDayAndValuesThatAreNoDate) {
    const TDateTime midnight = EncodeDate(2024, 3, 9);
    // "c" leaves out the time when it is midnight. Half a second past midnight still counts as
    // midnight for this check.
    EXPECT_EQ(FormatDateTime("c", midnight, Us()), "3/9/2024");
    EXPECT_EQ(FormatDateTime("c", midnight + EncodeTime(0, 0, 0, 500), Us()), "3/9/2024");
    // Hour 0 becomes 12 in 12-hour form.
    EXPECT_EQ(FormatDateTime("h am/pm", midnight + EncodeTime(0, 30, 0, 0), Us()), "12 am");
    EXPECT_EQ(FormatDateTime("c", Sample(), German()), "09.03.2024 14:05:07");
    // The '/' and ':' in a pattern print as the settings separators, so dashed settings turn
    // "dd/mm/yyyy hh:nn" into 09-03-2024 14.05.
    FormatSettings dashed = Us();
    dashed.DateSeparator = "-";
    dashed.TimeSeparator = ".";
    EXPECT_EQ(FormatDateTime("dd/mm/yyyy hh:nn", Sample(), dashed), "09-03-2024 14.05");
    // Display formats of times: a fraction of a day, the tenths given as a literal.
    EXPECT_EQ(FormatDateTime("nn:ss\".4\"", 83.456 / 86400.0, Us()), "01:23.4");
    EXPECT_EQ(FormatDateTime("h:nn:ss", 3900.0 / 86400.0, Us()), "1:05:00");
    // NaN and a value far beyond any date give empty text instead of throwing.
    EXPECT_EQ(FormatDateTime("c", kNan, Us()), "");
    EXPECT_EQ(FormatDateTime("c", 1e300, Us()), "");
    EXPECT_EQ(DateToStr(Sample(), Us()), "3/9/2024");
    EXPECT_EQ(TimeToStr(Sample(), Us()), "2:05:07 PM");
    EXPECT_EQ(DateTimeToStr(Sample(), Us()), "3/9/2024 2:05:07 PM");
}

TEST(FormatDateTime, SettingsFormatsThatNameThemselvesDoNotRecurseForever) {
    FormatSettings loop = Us();
    loop.ShortDateFormat = "ddddd c";
    loop.LongTimeFormat = "tt c";
    loop.ShortTimeFormat = "t";
    // The settings formats name "c", "ddddd" and "tt" inside themselves. Expansion stops after one
    // level, so the output stays bounded.
    const std::string text = FormatDateTime("c ddddd t tt", Sample(), loop);
    EXPECT_LT(text.size(), 200u);
    // One level of settings formats, as the original: the inner ddddd adds nothing.
    loop.ShortDateFormat = "d/m ddddd";
    EXPECT_EQ(FormatDateTime("ddddd", Sample(), loop), "9/3 ");
}

TEST(Conversions, ReadIntegersDecimalOrHex) {
    struct Case {
        const char* text;
        bool valid;
        int value;
    };
    // Leading blanks are accepted but trailing ones are not. '$' and "0x" introduce hex. The range
    // is that of a 32-bit int, so 2147483648 fails. The lowest value is written as -2147483647 - 1
    // because the literal 2147483648 does not fit in int.
    const Case cases[] = {
        {"42", true, 42},
        {"  42", true, 42},
        {"-42", true, -42},
        {"+7", true, 7},
        {"$FF", true, 255},
        {"$ff", true, 255},
        {"0x1A", true, 26},
        {"2147483647", true, 2147483647},
        {"-2147483648", true, -2147483647 - 1},
        {"", false, 0},
        {"42 ", false, 0},
        {"4x", false, 0},
        {"2147483648", false, 0},
        {"$", false, 0},
        {"0x", false, 0},
        {"-", false, 0},
        {"1.0", false, 0},
        {"99999999999999999999999", false, 0},
    };
    for (const Case& c : cases) {
        // v starts at -1 so a parse that reports success without writing would show up. Its value
        // is only checked on success.
        int v = -1;
        EXPECT_EQ(TryStrToInt(c.text, v), c.valid) << c.text;
        if (c.valid) {
            EXPECT_EQ(v, c.value) << c.text;
            EXPECT_EQ(StrToInt(c.text), c.value) << c.text;
        } else {
            EXPECT_THROW(StrToInt(c.text), ConvertError) << c.text;
            // The default is returned for every text that TryStrToInt rejects.
            EXPECT_EQ(StrToIntDef(c.text, -9), -9) << c.text;
        }
    }
    EXPECT_EQ(StrToInt64("-9223372036854775808"), std::numeric_limits<std::int64_t>::min());
    EXPECT_THROW(StrToInt64("9223372036854775808"), ConvertError);
    EXPECT_EQ(IntToStr(-12), "-12");
    EXPECT_EQ(IntToHex(255, 4), "00FF");
    // IntToHex treats -1 as 64-bit, and the digit count is only a minimum, so 2 still yields
    // sixteen F digits.
    EXPECT_EQ(IntToHex(-1, 2), "FFFFFFFFFFFFFFFF");
}

TEST(Conversions, ReadFloatsWithTheSettingsDecimalSeparator) {
    struct Case {
        const char* text;
        bool german;
        bool valid;
        double value;
    };
    // Blanks may surround the number. Underflow to 0 (1e-400) is accepted, but overflow (1e400) is
    // rejected. Only the settings decimal separator is accepted, so "1,5" fails with Us() and
    // "1.5" fails with German(). inf, nan, hex and grouped digits are all rejected.
    const Case cases[] = {
        {"1.5", false, true, 1.5},
        {" 2.25 ", false, true, 2.25},
        {"-3", false, true, -3.0},
        {"+4.5e2", false, true, 450.0},
        {".5", false, true, 0.5},
        {"5.", false, true, 5.0},
        {"1E-3", false, true, 0.001},
        {"1e-400", false, true, 0.0},
        {"1,5", true, true, 1.5},
        {"-0,25", true, true, -0.25},
        {"1.5", true, false, 0},
        {"1,5", false, false, 0},
        {"", false, false, 0},
        {" ", false, false, 0},
        {".", false, false, 0},
        {"1.2.3", false, false, 0},
        {"abc", false, false, 0},
        {"1e", false, false, 0},
        {"1e400", false, false, 0},
        {"--1", false, false, 0},
        {"inf", false, false, 0},
        {"nan", false, false, 0},
        {"0x10", false, false, 0},
        {"1 000", false, false, 0},
    };
    for (const Case& c : cases) {
        const FormatSettings fs = c.german ? German() : Us();
        double v = -1;
        EXPECT_EQ(TryStrToFloat(c.text, v, fs), c.valid) << c.text;
        if (c.valid) {
            EXPECT_DOUBLE_EQ(v, c.value) << c.text;
        } else {
            EXPECT_THROW(StrToFloat(c.text, fs), ConvertError) << c.text;
            EXPECT_EQ(StrToFloatDef(c.text, -9.0, fs), -9.0) << c.text;
        }
    }
}

// The current settings are process-wide, so SetUp saves them and TearDown restores them. Otherwise
// German separators would leak into later tests.
class CurrentSettings : public ::testing::Test {
protected:
    void SetUp() override { saved_ = CurrentFormatSettings(); }
    void TearDown() override { SetCurrentFormatSettings(saved_); }

private:
    FormatSettings saved_;
};

// Each call without a settings argument reads the current settings at the time of the call, so
// changing them between calls changes the output.
TEST_F(CurrentSettings, DriveTheFormattersWithoutExplicitSettings) {
    SetCurrentFormatSettings(Us());
    EXPECT_EQ(Format("%1.2f", {1.5}), "1.50");
    SetCurrentFormatSettings(German());
    EXPECT_EQ(Format("%1.2f", {1.5}), "1,50");
    EXPECT_EQ(FloatToStr(0.5), "0,5");
    EXPECT_EQ(FormatFloat("0.0", 0.5), "0,5");
    EXPECT_EQ(FormatDateTime("ddddd", Sample()), "09.03.2024");
    EXPECT_DOUBLE_EQ(StrToFloat("2,5"), 2.5);
}

// Patterns may come from files and settings: none of them may crash or misbehave.
TEST(Formatters, SurviveOddPatterns) {
    // The patterns mix dangling '%' forms, unbalanced quotes, empty ';' sections, exponents
    // without digits, very long digit runs, over-long date letter runs and invalid UTF-8 bytes.
    const char* patterns[] = {"", "%", "%%%", "%-", "%-*", "%.", "%.*", "%*.*f", "%1:", "%0:0:d",
                              "%-0.0f", "\"", "'", "';'", "0;", ";;;;", ";", "E+", "0E+", "0.0E-0000000",
                              "#,#,#.#.#", ",,,", "0000000000000000000000000000000.000000000000000000000000",
                              "aaaa am/p a/ ampm", "hhhhhh mmmmmm", "cccc", "\xC3\xA9\xFF\x80", "zzzzzz",
                              "yyyyyyy", "dddddddd tttttt"};
    const double values[] = {0.0, -0.0, 1.0, -1.5, 1e300, -1e-300, kNan, kInf, 45000.5, -700000.0};
    // The same three arguments serve every pattern, so most FormatList patterns either fit them or
    // throw.
    const std::vector<FormatArg> args = {1, 2.5, "x"};
    for (const char* p : patterns) {
        // FormatList may reject a pattern with FormatError. Only the length of the output it does
        // produce is bounded.
        try {
            EXPECT_LT(FormatList(p, args, Us()).size(), 10000u) << p;
        } catch (const FormatError&) {
        }
        for (double v : values) {
            // FormatFloat and FormatDateTime are not wrapped in try, so any exception from them
            // fails the test.
            EXPECT_LT(FormatFloat(p, v, Us()).size(), 10000u) << p;
            EXPECT_LT(FormatDateTime(p, v, Us()).size(), 10000u) << p;
        }
    }
}

}  // namespace
}  // namespace pelm
