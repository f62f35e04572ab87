#pragma once
// TDateTime: a double counting days since 1899-12-30, the fraction being the time of
// day. For negative values the fraction is still the time of day counted forward:
// -1.25 is 1899-12-29 06:00 and -0.25 is 1899-12-30 06:00, as the Windows runtime did.
// Every routine accepts any double: NaN, infinities and values outside the years
// 1..9999 give false (decoders, Try encoders) or a neutral result, never undefined
// behaviour.
#include <cstdint>
#include <stdexcept>

namespace pelm {

using TDateTime = double;

// The conversion error of the Windows runtime: raised by the throwing encoders here
// and by the text conversions and formatters of platform/format.h.
class ConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

constexpr double kMinDateTime = -693593.0;           // 0001-01-01 00:00:00.000
constexpr double kMaxDateTime = 2958465.99999999;    // 9999-12-31 23:59:59.999
constexpr double kUnixDateDelta = 25569.0;           // 1970-01-01 as a TDateTime
constexpr std::int64_t kMSecsPerDay = 86400000;
constexpr std::int64_t kSecsPerDay = 86400;

// The parts of a TDateTime; month 1..12, day 1..31, dayOfWeek 1 = Sunday .. 7 = Saturday.
struct DateTimeParts {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int msec = 0;
    int dayOfWeek = 0;
};

bool IsLeapYear(int year);
// Days in the month, 0 for a month outside 1..12 or a year outside 1..9999.
int DaysInMonth(int year, int month);

// Encoders: false (result untouched) for a year outside 1..9999, a month or day out of
// range, hour > 23, minute or second > 59, msec > 999.
bool TryEncodeDate(int year, int month, int day, TDateTime& result);
bool TryEncodeTime(int hour, int minute, int second, int msec, TDateTime& result);
bool TryEncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec,
                       TDateTime& result);
// The same, raising ConvertError on invalid arguments.
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int minute, int second, int msec);

// Splits a value, rounded to the nearest millisecond. Values that are not finite or lie
// outside kMinDateTime..kMaxDateTime give false and all parts 0.
bool DecodeDateTime(TDateTime value, DateTimeParts& parts);
bool DecodeDate(TDateTime value, int& year, int& month, int& day);
bool DecodeTime(TDateTime value, int& hour, int& minute, int& second, int& msec);
// 1 = Sunday .. 7 = Saturday; 0 for a value DecodeDateTime refuses.
int DayOfWeek(TDateTime value);

// The date part (midnight) and the time part (0 <= t < 1) of a value; 0 when refused.
TDateTime DateOf(TDateTime value);
TDateTime TimeOf(TDateTime value);

// The current local date and time, to the millisecond; Today() is its date part.
TDateTime Now();
TDateTime Today();
// The current UTC date and time.
TDateTime NowUtc();

// Unix seconds <-> TDateTime, both in the same time zone (no conversion). The value is
// rounded to the nearest whole second, halves to even as the Windows runtime's Round; a value
// DecodeDateTime refuses gives 0.
std::int64_t DateTimeToUnix(TDateTime value);
TDateTime UnixToDateTime(std::int64_t seconds);

// Local time <-> UTC through the system's time zone rules, to the millisecond.
// A local time that does not exist (skipped by a summer-time change) is taken as
// the system's mktime takes it; a refused value is returned unchanged.
TDateTime UtcToLocal(TDateTime utc);
TDateTime LocalToUtc(TDateTime local);

}  // namespace pelm
