/*
 * Tests the TDateTime conversions: calendar encoding and decoding, the time of day of negative
 * values, range checks, rounding to milliseconds, Unix seconds and local time. Two tests read
 * reference records from a Python script in the source tree; RunTool splits its output into lines,
 * and each test parses one line with an istringstream. Serial value 0 is 1899-12-30 and 0.5 is
 * noon that day. The LocalTime fixture pins TZ to one zone before each test and restores the
 * previous TZ afterwards, so local results do not depend on the machine.
 */
#include "platform/datetime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace pelm {
namespace {

// The script path is quoted so that a source directory containing spaces still forms one argument.
std::vector<std::string> RunTool(const std::string& arguments) {
    const std::string command =
        std::string("python3 \"") + PELM_SOURCE_DIR + "/tests/tools/datetime_reference.py\" " + arguments;
    int status = 0;
    const std::string output = test::CommandOutput(command, status);
    // Only whole lines count: a line cut short by a failing script is left out.
    std::vector<std::string> lines;
    std::size_t start = 0;
    // Each found newline ends one line, and start moves past it; text after the last newline is
    // never pushed. For example, "a\nb\nc" gives {"a", "b"}.
    for (std::size_t end; (end = output.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(output.substr(start, end - start));
    return lines;
}

// One millisecond as a fraction of a day, which holds 86,400,000 ms.
constexpr double kMs = 1.0 / 86400000.0;

TEST(DateTime, CalendarAgreesWithPythonFrom1900To2100AndAtTheLimits) {
    const std::vector<std::string> lines = RunTool("calendar");
    // Fewer lines than this means the script failed or printed only part of its table.
    ASSERT_GT(lines.size(), 4000u) << "python3 did not run";
    for (const std::string& line : lines) {
        std::istringstream in(line);
        int year = 0, month = 0, day = 0, dow = 0;
        long serial = 0;
        in >> year >> month >> day >> serial >> dow;
        // A value far from any serial makes a call that returns true without writing fail the
        // equality below.
        TDateTime value = -1e9;
        ASSERT_TRUE(TryEncodeDate(year, month, day, value)) << line;
        // A date without a time encodes to the whole day count, so exact equality holds.
        EXPECT_EQ(value, static_cast<double>(serial)) << line;
        int y = 0, m = 0, d = 0;
        // 18:00 that day; before the zero day the time counts with a minus.
        const double evening = serial >= 0 ? serial + 0.75 : serial - 0.75;
        EXPECT_TRUE(DecodeDate(evening, y, m, d)) << line;
        // Packing the date into one number, such as 20240309, gives a single readable failure.
        EXPECT_EQ(y * 10000 + m * 100 + d, year * 10000 + month * 100 + day) << line;
        EXPECT_EQ(DayOfWeek(static_cast<double>(serial)), dow) << line;
    }
}

TEST(DateTime, NegativeValuesCountTheTimeOfDayForward) {
    struct Case {
        double value;
        int year, month, day, hour, minute;
    };
    // The integer part picks the day and the fraction counts forward from its midnight whatever
    // the sign. So -1.25 is day -1 at 6:00 and -1.75 is day -1 at 18:00, and -0.25 falls on day 0
    // at 6:00 because its integer part is zero.
    const Case cases[] = {
        {-1.25, 1899, 12, 29, 6, 0},
        {-1.75, 1899, 12, 29, 18, 0},
        {-0.25, 1899, 12, 30, 6, 0},
        {-2.0, 1899, 12, 28, 0, 0},
        {0.5, 1899, 12, 30, 12, 0},
    };
    for (const Case& c : cases) {
        DateTimeParts p;
        ASSERT_TRUE(DecodeDateTime(c.value, p)) << c.value;
        EXPECT_EQ(p.year, c.year) << c.value;
        EXPECT_EQ(p.month, c.month) << c.value;
        EXPECT_EQ(p.day, c.day) << c.value;
        EXPECT_EQ(p.hour, c.hour) << c.value;
        EXPECT_EQ(p.minute, c.minute) << c.value;
        TDateTime back = 0;
        ASSERT_TRUE(TryEncodeDateTime(c.year, c.month, c.day, c.hour, c.minute, 0, 0, back));
        // -0.25 and 0.25 are the same moment; the encoder gives the positive form.
        EXPECT_EQ(back, c.value == -0.25 ? 0.25 : c.value) << c.value;
    }
}

TEST(DateTime, EncodersRefuseOutOfRangeParts) {
    struct Case {
        const char* name;
        int year, month, day, hour, minute, second, msec;
        bool valid;
    };
    // The century rule: 1900 is divisible by 100 and has no leap day, while 2000 is divisible by
    // 400 and has one. Only years 1 to 9999 are accepted, so the int extremes must fail too.
    const Case cases[] = {
        {"leap day of a leap year", 2024, 2, 29, 0, 0, 0, 0, true},
        {"leap day of a common year", 2023, 2, 29, 0, 0, 0, 0, false},
        {"leap day of 1900", 1900, 2, 29, 0, 0, 0, 0, false},
        {"leap day of 2000", 2000, 2, 29, 0, 0, 0, 0, true},
        {"year 0", 0, 1, 1, 0, 0, 0, 0, false},
        {"year 10000", 10000, 1, 1, 0, 0, 0, 0, false},
        {"month 13", 2024, 13, 1, 0, 0, 0, 0, false},
        {"day 0", 2024, 1, 0, 0, 0, 0, 0, false},
        {"April 31", 2024, 4, 31, 0, 0, 0, 0, false},
        {"last moment", 9999, 12, 31, 23, 59, 59, 999, true},
        {"hour 24", 2024, 1, 1, 24, 0, 0, 0, false},
        {"minute 60", 2024, 1, 1, 0, 60, 0, 0, false},
        {"second 60", 2024, 1, 1, 0, 0, 60, 0, false},
        {"msec 1000", 2024, 1, 1, 0, 0, 0, 1000, false},
        {"negative hour", 2024, 1, 1, -1, 0, 0, 0, false},
        {"huge year", std::numeric_limits<int>::max(), 1, 1, 0, 0, 0, 0, false},
        {"lowest year", std::numeric_limits<int>::min(), 1, 1, 0, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        // 123.0 is a sentinel: on refusal the output must keep it.
        TDateTime value = 123.0;
        EXPECT_EQ(TryEncodeDateTime(c.year, c.month, c.day, c.hour, c.minute, c.second, c.msec, value),
                  c.valid)
            << c.name;
        if (!c.valid) {
            EXPECT_EQ(value, 123.0) << c.name << ": result untouched";
        }
    }
    // The throwing encoders raise ConvertError on the same parts that the Try forms refuse.
    EXPECT_THROW(EncodeDate(2023, 2, 29), ConvertError);
    EXPECT_THROW(EncodeTime(24, 0, 0, 0), ConvertError);
    // 18 of 24 hours is 0.75 of a day.
    EXPECT_DOUBLE_EQ(EncodeTime(18, 0, 0, 0), 0.75);
}

TEST(DateTime, ValuesThatAreNoDateGiveFalseAndNeutralResults) {
    const double values[] = {std::nan(""),
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(),
                             1e300,
                             -1e300,
                             kMaxDateTime + 1.0,
                             kMinDateTime - 1.0,
                             std::numeric_limits<double>::max(),
                             std::numeric_limits<double>::lowest()};
    for (double v : values) {
        DateTimeParts p;
        EXPECT_FALSE(DecodeDateTime(v, p)) << v;
        // A refused value should leave the parts at zero; the sum checks five fields at once.
        EXPECT_EQ(p.year + p.month + p.day + p.hour + p.dayOfWeek, 0) << v;
        // The outputs start at 1, so the check below shows that a refused decode writes 0 rather
        // than leaving them unchanged.
        int y = 1, m = 1, d = 1;
        EXPECT_FALSE(DecodeDate(v, y, m, d)) << v;
        EXPECT_EQ(y, 0) << v;
        EXPECT_EQ(DayOfWeek(v), 0) << v;
        EXPECT_EQ(DateOf(v), 0.0) << v;
        EXPECT_EQ(TimeOf(v), 0.0) << v;
        EXPECT_EQ(DateTimeToUnix(v), 0) << v;
        const TDateTime local = UtcToLocal(v);
        const TDateTime utc = LocalToUtc(v);
        // NaN never equals itself, so it is tested apart; the zone conversions must hand every
        // invalid value back unchanged.
        EXPECT_TRUE(local == v || (std::isnan(local) && std::isnan(v))) << v;
        EXPECT_TRUE(utc == v || (std::isnan(utc) && std::isnan(v))) << v;
    }
    DateTimeParts first;
    // The limits themselves decode: the minimum to year 1 and the maximum to the last millisecond
    // of 9999-12-31.
    EXPECT_TRUE(DecodeDateTime(kMinDateTime, first));
    EXPECT_EQ(first.year, 1);
    DateTimeParts last;
    EXPECT_TRUE(DecodeDateTime(kMaxDateTime, last));
    EXPECT_EQ(last.year * 10000 + last.month * 100 + last.day, 99991231);
    EXPECT_EQ(last.msec, 999);
}

TEST(DateTime, DecodingRoundsToTheNearestMillisecond) {
    const TDateTime midnight = EncodeDate(2024, 3, 9);
    struct Case {
        const char* name;
        double offsetMs;
        int day, hour, minute, second, msec;
    };
    // Offsets are in milliseconds after midnight. 86399999.6 ms rounds to 86400000, which is
    // midnight of the next day, so the day becomes 10. 83456 ms is 1 min 23 s 456 ms.
    const Case cases[] = {
        {"0.4 ms rounds down", 0.4, 9, 0, 0, 0, 0},
        {"0.6 ms rounds up", 0.6, 9, 0, 0, 0, 1},
        {"just below midnight rolls over", 86399999.6, 10, 0, 0, 0, 0},
        {"83.456 s", 83456, 9, 0, 1, 23, 456},
    };
    for (const Case& c : cases) {
        DateTimeParts p;
        ASSERT_TRUE(DecodeDateTime(midnight + c.offsetMs * kMs, p)) << c.name;
        EXPECT_EQ(p.day, c.day) << c.name;
        EXPECT_EQ(p.hour, c.hour) << c.name;
        EXPECT_EQ(p.minute, c.minute) << c.name;
        EXPECT_EQ(p.second, c.second) << c.name;
        EXPECT_EQ(p.msec, c.msec) << c.name;
    }
}

TEST(DateTime, UnixSecondsConvertBothWays) {
    struct Case {
        const char* name;
        TDateTime value;
        std::int64_t seconds;
        bool roundTrips = true;  // false for values between whole seconds
    };
    // Exact halves round to even: 0.5 s becomes 0 and 1.5 s becomes 2. Such cases cannot
    // round-trip, because whole seconds drop the half. The case at -1.25 checks that negative
    // serials convert as well.
    const Case cases[] = {
        {"epoch", EncodeDate(1970, 1, 1), 0},
        {"exactly half a second after an even second rounds down",
         EncodeDate(2000, 1, 1) + 500 * kMs, 946684800, false},
        {"exactly half a second after an odd second rounds up",
         EncodeDate(2000, 1, 1) + 1500 * kMs, 946684802, false},
        {"half a second before the epoch rounds to the even 0", EncodeDate(1970, 1, 1) - 500 * kMs,
         0, false},
        {"2000", EncodeDate(2000, 1, 1), 946684800},
        {"2038 and beyond", EncodeDate(2040, 2, 29) + EncodeTime(12, 0, 0, 0), 2214129600},
        {"before the TDateTime zero", -1.25, -2209226400},
        {"first day", kMinDateTime, -62135596800},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DateTimeToUnix(c.value), c.seconds) << c.name;
        if (c.roundTrips) {
            // The tolerance of one millisecond allows for the double arithmetic of the conversion.
            EXPECT_NEAR(UnixToDateTime(c.seconds), c.value, kMs) << c.name;
        }
    }
    // 499 ms and 501 ms sit off the half, so they round down and up whatever rule decides ties.
    EXPECT_EQ(DateTimeToUnix(EncodeDate(2000, 1, 1) + 499 * kMs), 946684800);
    EXPECT_EQ(DateTimeToUnix(EncodeDate(2000, 1, 1) + 501 * kMs), 946684801);
}

class LocalTime : public ::testing::Test {
protected:
    void SetUp() override {
        const char* tz = std::getenv("TZ");
        // Keeping an unset TZ apart from an empty one lets TearDown restore the exact previous
        // state.
        saved_ = tz ? tz : "";
        hadTz_ = tz != nullptr;
        setenv("TZ", "Europe/Amsterdam", 1);
        // tzset makes the C library read the changed TZ; setenv alone does not.
        tzset();
    }
    void TearDown() override {
        if (hadTz_) {
            setenv("TZ", saved_.c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }

private:
    std::string saved_;
    bool hadTz_ = false;
};

TEST_F(LocalTime, UtcToLocalFollowsTheTimeZoneDatabaseAsPythonReadsIt) {
    const std::vector<std::string> lines = RunTool("localtime Europe/Amsterdam");
    ASSERT_GT(lines.size(), 9000u) << "python3 (zoneinfo) did not run";
    for (const std::string& line : lines) {
        std::istringstream in(line);
        // Each line holds six UTC fields followed by the six fields of the same moment in local
        // time.
        int u[6] = {}, l[6] = {};
        for (int& x : u) in >> x;
        for (int& x : l) in >> x;
        TDateTime utc = 0, local = 0;
        ASSERT_TRUE(TryEncodeDateTime(u[0], u[1], u[2], u[3], u[4], u[5], 0, utc)) << line;
        ASSERT_TRUE(TryEncodeDateTime(l[0], l[1], l[2], l[3], l[4], l[5], 0, local)) << line;
        EXPECT_NEAR(UtcToLocal(utc), local, kMs) << line;
    }
}

TEST_F(LocalTime, LocalToUtcInvertsUtcToLocalOutsideTheRepeatedHour) {
    struct Case {
        const char* name;
        int year, month, day, hour, minute;
        int utcHour;
        int utcDay;
    };
    // The expected UTC hours imply an offset of one hour in winter and two in summer. The last
    // summer hour, 01:59 local, lands on the previous UTC day. Times in the repeated autumn hour
    // are left out, because they have two UTC forms.
    const Case cases[] = {
        {"winter", 2024, 1, 15, 13, 0, 12, 15},
        {"summer", 2024, 7, 15, 14, 30, 12, 15},
        {"first hour after the spring change", 2024, 3, 31, 3, 0, 1, 31},
        {"last summer hour before autumn", 2024, 10, 27, 1, 59, 23, 26},
        {"after midnight in winter", 2024, 12, 1, 0, 30, 23, 30},
    };
    for (const Case& c : cases) {
        const TDateTime local = EncodeDate(c.year, c.month, c.day) + EncodeTime(c.hour, c.minute, 0, 0);
        DateTimeParts p;
        ASSERT_TRUE(DecodeDateTime(LocalToUtc(local), p)) << c.name;
        EXPECT_EQ(p.hour, c.utcHour) << c.name;
        EXPECT_EQ(p.day, c.utcDay) << c.name;
        EXPECT_NEAR(UtcToLocal(LocalToUtc(local)), local, kMs) << c.name;
    }
    const TDateTime withMs = EncodeDate(2024, 7, 15) + EncodeTime(14, 30, 5, 123);
    // The milliseconds must pass through unchanged; only the offset of two hours changes.
    EXPECT_NEAR(LocalToUtc(withMs), EncodeDate(2024, 7, 15) + EncodeTime(12, 30, 5, 123), kMs);
}

TEST_F(LocalTime, NowIsTheLocalFormOfTheUtcClock) {
    const TDateTime utc = NowUtc();
    const TDateTime now = Now();
    // A generous bound: the two clock readings are taken one after the other.
    EXPECT_NEAR(now, UtcToLocal(utc), 60.0 / 86400.0);
    // Today carries no time of day, so DateOf leaves it as it is, and it is never after Now.
    EXPECT_EQ(Today(), DateOf(Today()));
    EXPECT_LE(Today(), Now());
}

}  // namespace
}  // namespace pelm
