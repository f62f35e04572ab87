// Display formats of the parameter catalogues. Formats come from the catalogues and also
// from settings and layout files, so each is checked against the small set of forms the
// program uses before a formatter sees it.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "core/untCharts.h"
#include "platform/asciicase.h"
#include "platform/floatconv.h"
#include "platform/format.h"

namespace pelm {

namespace {

const char* const kNotAvailable = "n/a";
constexpr std::string_view kFallbackTimePattern = "h:nn:ss";
// Far beyond any session; keeps the millisecond count exact in 64 bits.
constexpr double kMaxTimeDays = 1e9;
constexpr int kMaxPatternNumber = 99;

bool StartsWith(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

bool Contains(std::string_view s, std::string_view part) { return s.find(part) != std::string_view::npos; }

// A duration split into whole hours (not wrapped at 24) and the rest.
struct Clock {
    std::int64_t hours = 0;
    std::int64_t minutes = 0;
    std::int64_t seconds = 0;
    std::int64_t msec = 0;
};

Clock ClockOf(double days) {
    const auto total = static_cast<std::int64_t>(std::llround(days * 86400000.0));
    return {total / 3600000, total / 60000 % 60, total / 1000 % 60, total % 1000};
}

std::string TwoDigits(std::int64_t value, bool pad) {
    std::string digits = std::to_string(value);
    if (pad && digits.size() < 2) digits.insert(0, 1, '0');
    return digits;
}

// Writes the time pattern: h hh (hours), n nn and m mm after hours (minutes), s ss
// (seconds), ":" the time separator, `fraction` replaced by `fractionText`, and the
// literals ".", "0" and blank. False for anything else. afterHours tells whether the
// pattern continues one whose hours were dropped, so its "mm" still means minutes.
bool WriteTime(std::string_view pattern, const Clock& clock, std::string_view fraction,
               std::string_view fractionText, std::string_view timeSeparator, bool afterHours,
               std::string& out) {
    std::size_t i = 0;
    while (i < pattern.size()) {
        if (!fraction.empty() && StartsWith(pattern.substr(i), fraction)) {
            out += fractionText;
            i += fraction.size();
            continue;
        }
        const char c = pattern[i];
        const char u = UpperAscii(c);
        if (u == 'H' || u == 'N' || u == 'M' || u == 'S') {
            std::size_t run = 1;
            while (i + run < pattern.size() && UpperAscii(pattern[i + run]) == u) ++run;
            if (run > 2) return false;
            std::int64_t value = 0;
            if (u == 'H') {
                value = clock.hours;
            } else if (u == 'M' && !afterHours) {
                return false;  // a month has no place in a duration
            } else {
                value = u == 'S' ? clock.seconds : clock.minutes;
            }
            afterHours = u == 'H';
            out += TwoDigits(value, run == 2);
            i += run;
        } else if (c == ':') {
            out += timeSeparator;
            ++i;
        } else if (c == '.' || c == '0' || c == ' ') {
            out += c;
            ++i;
        } else {
            return false;
        }
    }
    return true;
}

bool IsValidTimePattern(std::string_view pattern) {
    std::string ignored;
    return !pattern.empty() && WriteTime(pattern, Clock{}, {}, {}, ":", false, ignored);
}

// Reads up to two digits of a width or precision; false for more.
bool SkipPatternNumber(std::string_view pattern, std::size_t& i) {
    int value = 0;
    while (i < pattern.size() && pattern[i] >= '0' && pattern[i] <= '9') {
        value = value * 10 + (pattern[i++] - '0');
        if (value > kMaxPatternNumber) return false;
    }
    return true;
}

bool IsValidNumberPattern(std::string_view pattern) {
    int conversions = 0;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%') continue;
        if (i + 1 < pattern.size() && pattern[i + 1] == '%') {
            ++i;
            continue;
        }
        ++i;
        if (i < pattern.size() && pattern[i] == '-') ++i;
        if (!SkipPatternNumber(pattern, i)) return false;
        if (i < pattern.size() && pattern[i] == '.') {
            ++i;
            if (!SkipPatternNumber(pattern, i)) return false;
        }
        if (i >= pattern.size() || std::string_view("fFnNeEgG").find(pattern[i]) == std::string_view::npos)
            return false;
        ++conversions;
    }
    return conversions == 1;
}

// Digits from text[pos]; stops at a non-digit or once the number exceeds 999.
bool ReadTimeNumber(std::string_view text, std::size_t& pos, int& value) {
    value = 0;
    const std::size_t start = pos;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9' && value <= 999)
        value = value * 10 + (text[pos++] - '0');
    return pos > start;
}

// The time pattern a formatter uses for a "T" format (the kind letter removed), and the
// fraction in it, if any. Dropping the hours never touches a fraction, so it is found once.
void ReadTimePattern(std::string_view format, std::string& pattern, std::string_view& fraction) {
    pattern = IsValidTimePattern(format) ? format : kFallbackTimePattern;
    fraction = {};
    for (std::string_view candidate : {".000", ".00", ".0"}) {
        if (Contains(pattern, candidate)) {
            fraction = candidate;
            break;
        }
    }
}

// True when the time is shown as "n/a"; else the clock of its magnitude.
bool TimeNotAvailable(float value, Clock& clock) {
    // A negative time shows its magnitude, as the time-of-day decoding always did.
    const double days = std::fabs(static_cast<double>(value));
    if (!std::isfinite(value) || days >= kMaxTimeDays) return true;
    clock = ClockOf(days);
    return false;
}

// The hour and its separator dropped from the front of a pattern; true if any was.
bool DropZeroHour(std::string_view& pattern) {
    bool dropped = false;
    if (StartsWith(pattern, "hh:")) {
        pattern.remove_prefix(3);
        dropped = true;
    }
    if (StartsWith(pattern, "h:")) {
        pattern.remove_prefix(2);
        dropped = true;
    }
    return dropped;
}

// The general rules, the pattern read at every value.
void AppendTimeByRules(std::string_view pattern, std::string_view fraction, float value, std::string& out) {
    Clock clock;
    if (TimeNotAvailable(value, clock)) {
        out += kNotAvailable;
        return;
    }
    const bool hoursDropped = clock.hours == 0 && DropZeroHour(pattern);
    const FormatSettings& settings = CurrentFormatSettings();
    // The fraction is cut, not rounded: separator and the leading digits of the msec.
    std::string fractionText;
    if (!fraction.empty()) {
        const char digits[3] = {static_cast<char>('0' + clock.msec / 100), static_cast<char>('0' + clock.msec / 10 % 10),
                                static_cast<char>('0' + clock.msec % 10)};
        fractionText = settings.DecimalSeparator;
        fractionText.append(digits, fraction.size() - 1);
    }
    const std::size_t start = out.size();
    if (!WriteTime(pattern, clock, fraction, fractionText, settings.TimeSeparator, hoursDropped, out)) {
        out.resize(start);
        WriteTime(kFallbackTimePattern, clock, {}, {}, settings.TimeSeparator, false, out);
    }
}

// The pattern read once into steps that write exactly what WriteTime writes; false where
// WriteTime refuses the pattern.
bool ReadTimeSteps(std::string_view pattern, std::string_view fraction, bool afterHours,
                   std::vector<TimeStep>& steps) {
    steps.clear();
    std::size_t i = 0;
    while (i < pattern.size()) {
        if (!fraction.empty() && StartsWith(pattern.substr(i), fraction)) {
            steps.push_back({TimeStep::Fraction, static_cast<char>(fraction.size() - 1)});
            i += fraction.size();
            continue;
        }
        const char c = pattern[i];
        const char u = UpperAscii(c);
        if (u == 'H' || u == 'N' || u == 'M' || u == 'S') {
            std::size_t run = 1;
            while (i + run < pattern.size() && UpperAscii(pattern[i + run]) == u) ++run;
            if (run > 2 || (u == 'M' && !afterHours)) return false;
            const TimeStep::Kind kind = u == 'H' ? TimeStep::Hours : u == 'S' ? TimeStep::Seconds : TimeStep::Minutes;
            steps.push_back({kind, static_cast<char>(run == 2)});
            afterHours = u == 'H';
            i += run;
        } else if (c == ':') {
            steps.push_back({TimeStep::Separator, 0});
            ++i;
        } else if (c == '.' || c == '0' || c == ' ') {
            steps.push_back({TimeStep::Literal, c});
            ++i;
        } else {
            return false;
        }
    }
    return true;
}

// The steps of a pattern, or of the fallback pattern where the pattern is refused.
std::vector<TimeStep> TimeStepsOrFallback(std::string_view pattern, std::string_view fraction, bool afterHours) {
    std::vector<TimeStep> steps;
    if (!ReadTimeSteps(pattern, fraction, afterHours, steps)) ReadTimeSteps(kFallbackTimePattern, {}, false, steps);
    return steps;
}

char* WriteClockNumber(char* p, std::int64_t value, bool pad) {
    if (value < 100) {
        if (value >= 10 || pad) *p++ = static_cast<char>('0' + value / 10);
        *p++ = static_cast<char>('0' + value % 10);
        return p;
    }
    return std::to_chars(p, p + 20, value).ptr;
}

void AppendTimeSteps(const std::vector<TimeStep>& steps, const Clock& clock, const FormatSettings& settings,
                     std::string& out) {
    const std::string& timeSeparator = settings.TimeSeparator;
    const std::string& decimalSeparator = settings.DecimalSeparator;
    char text[32];
    char* p = text;
    // Numbers go through the small buffer; separators, of any length, straight to out.
    const auto flush = [&] {
        out.append(text, p);
        p = text;
    };
    for (const TimeStep& step : steps) {
        if (p > text + sizeof text - 24) flush();
        switch (step.kind) {
            case TimeStep::Hours: p = WriteClockNumber(p, clock.hours, step.arg != 0); break;
            case TimeStep::Minutes: p = WriteClockNumber(p, clock.minutes, step.arg != 0); break;
            case TimeStep::Seconds: p = WriteClockNumber(p, clock.seconds, step.arg != 0); break;
            case TimeStep::Literal: *p++ = step.arg; break;
            case TimeStep::Separator:
                if (timeSeparator.size() == 1) {
                    *p++ = timeSeparator[0];
                } else {
                    flush();
                    out += timeSeparator;
                }
                break;
            case TimeStep::Fraction: {
                flush();
                out += decimalSeparator;
                const char digits[3] = {static_cast<char>('0' + clock.msec / 100),
                                        static_cast<char>('0' + clock.msec / 10 % 10),
                                        static_cast<char>('0' + clock.msec % 10)};
                p = std::copy_n(digits, step.arg, p);
                break;
            }
        }
    }
    flush();
}

}  // namespace

bool IsTimeFormat(std::string_view format) { return !format.empty() && format.front() == 'T'; }

bool IsRatioFormat(std::string_view format) { return !format.empty() && format.front() == 'F'; }

bool IsValidParameterFormat(std::string_view format) {
    if (format.empty()) return true;
    if (IsTimeFormat(format)) return IsValidTimePattern(format.substr(1));
    if (IsRatioFormat(format)) return format.size() == 1 || IsValidNumberPattern(format.substr(1));
    return IsValidNumberPattern(format);
}

ParameterFormatter::ParameterFormatter(std::string_view format) {
    if (format.empty()) return;
    kind_ = IsTimeFormat(format) ? Kind::Time : IsRatioFormat(format) ? Kind::Ratio : Kind::Number;
    if (kind_ != Kind::Number) format.remove_prefix(1);
    if (kind_ == Kind::Time) {
        ReadTimePattern(format, pattern_, fraction_);
        timeSteps_ = TimeStepsOrFallback(pattern_, fraction_, false);
        std::string_view zeroHour = pattern_;
        const bool dropped = DropZeroHour(zeroHour);
        zeroHourSteps_ = TimeStepsOrFallback(zeroHour, fraction_, dropped);
        return;
    }
    pattern_ = format;
    validNumber_ = !pattern_.empty() && IsValidNumberPattern(pattern_);
    fixed_ = validNumber_ && FixedPointFormat::Parse(pattern_, fixedFormat_);
}

void ParameterFormatter::AppendNumber(std::string& out, double value) const {
    if (pattern_.empty()) return;
    if (fixed_) return fixedFormat_.AppendTo(out, value, CurrentFormatSettings());
    if (!validNumber_) {
        out += FloatToStr(value);
        return;
    }
    try {
        out += Format(pattern_, {value});
    } catch (const ConvertError&) {
        out += FloatToStr(value);
    }
}

void ParameterFormatter::AppendTime(std::string& out, float value) const {
    Clock clock;
    if (TimeNotAvailable(value, clock)) {
        out += kNotAvailable;
        return;
    }
    AppendTimeSteps(clock.hours == 0 ? zeroHourSteps_ : timeSteps_, clock, CurrentFormatSettings(), out);
}

void ParameterFormatter::AppendTo(std::string& out, float value) const {
    switch (kind_) {
        case Kind::Empty: return;
        case Kind::Time: return AppendTime(out, value);
        case Kind::Ratio:
            if (value == 0.0f || !std::isfinite(value)) {
                out += kNotAvailable;
                return;
            }
            out += "1:";
            return AppendNumber(out, 1.0 / static_cast<double>(value));
        case Kind::Number: return AppendNumber(out, value);
    }
}

std::string FormatParameterValue(std::string_view format, float value) {
    std::string text;
    ParameterFormatter(format).AppendTo(text, value);
    return text;
}

std::string FormatTimeByRules(std::string_view format, float value) {
    std::string pattern;
    std::string_view fraction;
    ReadTimePattern(IsTimeFormat(format) ? format.substr(1) : format, pattern, fraction);
    std::string text;
    AppendTimeByRules(pattern, fraction, value, text);
    return text;
}

TDateTime ParseTimeValue(std::string_view text) {
    text = text.substr(0, text.find('.'));
    std::string_view separator = CurrentFormatSettings().TimeSeparator;
    if (separator.empty()) separator = ":";
    std::size_t pos = 0;
    int parts[3] = {0, 0, 0};
    if (!ReadTimeNumber(text, pos, parts[0])) return 0.0;
    for (int i = 1; i < 3 && StartsWith(text.substr(pos), separator); ++i) {
        pos += separator.size();
        if (!ReadTimeNumber(text, pos, parts[i])) return 0.0;
    }
    TDateTime result = 0.0;
    if (!TryEncodeTime(parts[0], parts[1], parts[2], 0, result)) return 0.0;
    return result;
}

float ParseParameterValue(std::string_view format, std::string_view text) {
    if (IsTimeFormat(format)) return static_cast<float>(ParseTimeValue(text));
    const double value = StrToFloat(text);
    // Past kSingleOverflow the value has no Single.
    if (!std::isfinite(value) || std::fabs(value) >= kSingleOverflow)
        throw ConvertError("'" + std::string(text) + "' is not a valid floating point value");
    return RoundToSingle(value);
}

}  // namespace pelm
