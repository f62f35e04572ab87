/*
 * Converts between calendar dates and times and TDateTime, a double whose whole part counts days
 * from 1899-12-30 and whose fraction is the time of day. Dates go through proleptic Gregorian day
 * numbers from 1970, shifted by 25569 days; times are whole milliseconds. A negative day keeps its
 * time as a positive fraction subtracted from the day, so every decoder splits a value into a day
 * truncated toward zero and an absolute remainder. Local time goes through localtime and mktime;
 * when those fail, the conversions return their input unchanged and Now falls back to UTC.
 */
#include "platform/datetime.h"

#include <chrono>
#include <cmath>
#include <ctime>

namespace pelm {
namespace {

// Serial-day bounds of the years 1 to 9999; decoding refuses days outside them.
constexpr std::int64_t kMinSerialDay = -693593;  // 0001-01-01
constexpr std::int64_t kMaxSerialDay = 2958465;  // 9999-12-31

// Days from 1970-01-01 to a proleptic Gregorian date (H. Hinnant's algorithm).
std::int64_t DaysFromCivil(std::int64_t y, int m, int d) {
    // Counts years from March so the leap day comes last. For 2000-03-01 era is 5, yoe 0 and doy
    // 0, giving 5*146097-719468 = 11017, which is serial day 36586.
    y -= m <= 2 ? 1 : 0;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// The inverse of DaysFromCivil: 11017 gives 2000-03-01 back.
void CivilFromDays(std::int64_t z, int& year, int& month, int& day) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
}

constexpr std::int64_t kUnixDaysOfSerialZero = -25569;  // 1899-12-30 in days from 1970

// Rounds toward minus infinity where / truncates: FloorDiv(-1, 1000) is -1, not 0, so the
// remainder is never negative.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

// Serial day and milliseconds into the day of a value, rounded to the nearest
// millisecond with halves to even as the Windows runtime did. The date part is truncated
// toward zero and the time part is the absolute remainder, which gives the rule for
// negative values.
bool SplitValue(TDateTime value, std::int64_t& serialDay, std::int64_t& msOfDay) {
    // Non-finite values and values far outside the calendar are refused before the multiplication
    // and cast; the serial-day test below is the exact bound.
    if (!std::isfinite(value) || value < kMinDateTime - 1.0 || value > kMaxDateTime + 1.0) {
        return false;
    }
    // Example: -1.25 gives ms -108000000, serial day -1 and msOfDay 21600000, which is 06:00 on
    // 1899-12-29.
    const auto ms = static_cast<std::int64_t>(std::nearbyint(value * static_cast<double>(kMSecsPerDay)));
    serialDay = ms / kMSecsPerDay;
    msOfDay = (ms < 0 ? -ms : ms) % kMSecsPerDay;
    return serialDay >= kMinSerialDay && serialDay <= kMaxSerialDay;
}

// A serial day and a time of day back into a value (negative days carry the time
// with a minus, see above).
TDateTime JoinValue(std::int64_t serialDay, std::int64_t msOfDay) {
    const double day = static_cast<double>(serialDay);
    const double time = static_cast<double>(msOfDay) / static_cast<double>(kMSecsPerDay);
    // Undoes SplitValue: (-1, 21600000) gives -1 - 0.25 = -1.25 again.
    return serialDay >= 0 ? day + time : day - time;
}

// Milliseconds since 1970-01-01 of a value, and back.
bool ToUnixMs(TDateTime value, std::int64_t& ms) {
    std::int64_t day = 0, msOfDay = 0;
    if (!SplitValue(value, day, msOfDay)) return false;
    // msOfDay is added even for negative days, since it already is the real time of that day.
    ms = (day + kUnixDaysOfSerialZero) * kMSecsPerDay + msOfDay;
    return true;
}

TDateTime FromUnixMs(std::int64_t ms) {
    const std::int64_t days = FloorDiv(ms, kMSecsPerDay);
    // days is floored, so the remainder is a time of day from 0 to 86399999 ms.
    return JoinValue(days - kUnixDaysOfSerialZero, ms - days * kMSecsPerDay);
}

bool LocalParts(std::time_t t, std::tm& out) {
#if defined(_WIN32)
    return localtime_s(&out, &t) == 0;
#else
    return localtime_r(&t, &out) != nullptr;
#endif
}

// Local broken-down time of the given milliseconds since 1970 as a value.
bool LocalValue(std::int64_t unixMs, TDateTime& result) {
    // The seconds are floored so msec stays in 0..999 for moments before 1970 too.
    const std::int64_t secs = FloorDiv(unixMs, 1000);
    const int msec = static_cast<int>(unixMs - secs * 1000);
    std::tm tm{};
    if (!LocalParts(static_cast<std::time_t>(secs), tm)) return false;
    return TryEncodeDateTime(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min,
                             tm.tm_sec, msec, result);
}

}  // namespace

bool IsLeapYear(int year) {
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int DaysInMonth(int year, int month) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Returns 0 outside years 1..9999 or months 1..12, which makes TryEncodeDate reject every day.
    if (year < 1 || year > 9999 || month < 1 || month > 12) return 0;
    return kDays[month - 1] + (month == 2 && IsLeapYear(year) ? 1 : 0);
}

bool TryEncodeDate(int year, int month, int day, TDateTime& result) {
    if (day < 1 || day > DaysInMonth(year, month)) return false;
    result = static_cast<double>(DaysFromCivil(year, month, day) - kUnixDaysOfSerialZero);
    return true;
}

bool TryEncodeTime(int hour, int minute, int second, int msec, TDateTime& result) {
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 ||
        msec < 0 || msec > 999) {
        return false;
    }
    const std::int64_t ms = ((hour * 60LL + minute) * 60 + second) * 1000 + msec;
    result = static_cast<double>(ms) / static_cast<double>(kMSecsPerDay);
    return true;
}

bool TryEncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec,
                       TDateTime& result) {
    TDateTime date = 0, time = 0;
    if (!TryEncodeDate(year, month, day, date) || !TryEncodeTime(hour, minute, second, msec, time)) {
        return false;
    }
    // The sign rule of JoinValue: a date before 1899-12-30 takes its time subtracted.
    result = date >= 0 ? date + time : date - time;
    return true;
}

TDateTime EncodeDate(int year, int month, int day) {
    TDateTime result = 0;
    if (!TryEncodeDate(year, month, day, result)) {
        throw ConvertError("Invalid argument to date encode");
    }
    return result;
}

TDateTime EncodeTime(int hour, int minute, int second, int msec) {
    TDateTime result = 0;
    if (!TryEncodeTime(hour, minute, second, msec, result)) {
        throw ConvertError("Invalid argument to time encode");
    }
    return result;
}

bool DecodeDateTime(TDateTime value, DateTimeParts& parts) {
    parts = DateTimeParts{};
    std::int64_t day = 0, ms = 0;
    if (!SplitValue(value, day, ms)) return false;
    const std::int64_t unixDay = day + kUnixDaysOfSerialZero;
    CivilFromDays(unixDay, parts.year, parts.month, parts.day);
    parts.hour = static_cast<int>(ms / 3600000);
    parts.minute = static_cast<int>(ms / 60000 % 60);
    parts.second = static_cast<int>(ms / 1000 % 60);
    parts.msec = static_cast<int>(ms % 1000);
    // 1970-01-01 was a Thursday (5).
    parts.dayOfWeek = static_cast<int>((unixDay % 7 + 7 + 4) % 7) + 1;
    return true;
}

bool DecodeDate(TDateTime value, int& year, int& month, int& day) {
    DateTimeParts p;
    // On failure false is returned and the outputs are those of the reset parts.
    const bool ok = DecodeDateTime(value, p);
    year = p.year;
    month = p.month;
    day = p.day;
    return ok;
}

bool DecodeTime(TDateTime value, int& hour, int& minute, int& second, int& msec) {
    DateTimeParts p;
    const bool ok = DecodeDateTime(value, p);
    hour = p.hour;
    minute = p.minute;
    second = p.second;
    msec = p.msec;
    return ok;
}

int DayOfWeek(TDateTime value) {
    DateTimeParts p;
    DecodeDateTime(value, p);
    return p.dayOfWeek;
}

TDateTime DateOf(TDateTime value) {
    std::int64_t day = 0, ms = 0;
    // Out-of-range values give 0; -1.25 gives -1, its day truncated toward zero.
    return SplitValue(value, day, ms) ? static_cast<double>(day) : 0.0;
}

TDateTime TimeOf(TDateTime value) {
    std::int64_t day = 0, ms = 0;
    // Always a non-negative fraction: -1.25 gives 0.25.
    return SplitValue(value, day, ms) ? JoinValue(0, ms) : 0.0;
}

TDateTime Now() {
    using namespace std::chrono;
    const auto ms = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    TDateTime result = 0;
    // If local time cannot be had, the UTC value is returned.
    if (!LocalValue(ms, result)) result = FromUnixMs(ms);
    return result;
}

TDateTime Today() { return DateOf(Now()); }

TDateTime NowUtc() {
    using namespace std::chrono;
    return FromUnixMs(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}

std::int64_t DateTimeToUnix(TDateTime value) {
    std::int64_t ms = 0;
    if (!ToUnixMs(value, ms)) return 0;
    std::int64_t secs = FloorDiv(ms, 1000);
    const std::int64_t rest = ms - secs * 1000;
    // Rounds to the nearest second with halves to even: 1500 ms and 2500 ms both give 2.
    // Out-of-range values give 0.
    if (rest > 500 || (rest == 500 && secs % 2 != 0)) ++secs;
    return secs;
}

TDateTime UnixToDateTime(std::int64_t seconds) {
    const std::int64_t days = FloorDiv(seconds, kSecsPerDay);
    const std::int64_t secOfDay = seconds - days * kSecsPerDay;
    // 25569 is the serial day of 1970-01-01; the sign rule of JoinValue applies.
    const double serialDay = static_cast<double>(days) + 25569.0;
    const double time = static_cast<double>(secOfDay) / static_cast<double>(kSecsPerDay);
    return serialDay >= 0 ? serialDay + time : serialDay - time;
}

TDateTime UtcToLocal(TDateTime utc) {
    std::int64_t ms = 0;
    TDateTime result = 0;
    // An out-of-range value or a failing local conversion returns the input unchanged.
    if (!ToUnixMs(utc, ms) || !LocalValue(ms, result)) return utc;
    return result;
}

TDateTime LocalToUtc(TDateTime local) {
    DateTimeParts p;
    if (!DecodeDateTime(local, p)) return local;
    std::tm tm{};
    tm.tm_year = p.year - 1900;
    tm.tm_mon = p.month - 1;
    tm.tm_mday = p.day;
    tm.tm_hour = p.hour;
    tm.tm_min = p.minute;
    tm.tm_sec = p.second;
    // -1 lets mktime decide whether daylight saving applies; msec is added back afterwards, since
    // struct tm holds whole seconds.
    tm.tm_isdst = -1;
    const std::time_t t = std::mktime(&tm);
    if (t == static_cast<std::time_t>(-1)) {
        // -1 is also a real moment (one second before 1970 UTC); otherwise mktime failed.
        std::tm check{};
        // A result of -1 is kept only if converting it back gives the same local date, hour and
        // minute.
        if (!LocalParts(t, check) || check.tm_year + 1900 != p.year || check.tm_mon + 1 != p.month ||
            check.tm_mday != p.day || check.tm_hour != p.hour || check.tm_min != p.minute) {
            return local;
        }
    }
    return FromUnixMs(static_cast<std::int64_t>(t) * 1000 + p.msec);
}

}  // namespace pelm
