// Display formats of the parameter catalogues. Formats come from the catalogues and also
// from settings and layout files, so each is checked against the small set of forms the
// program uses before a formatter sees it.
#include <cmath>
#include <cstdint>
#include <limits>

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
        pattern_ = IsValidTimePattern(format) ? format : kFallbackTimePattern;
        // Dropping the hours never touches a fraction, so it is found once.
        for (std::string_view candidate : {".000", ".00", ".0"}) {
            if (Contains(pattern_, candidate)) {
                fraction_ = candidate;
                break;
            }
        }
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
    if (!std::isfinite(value)) {
        out += kNotAvailable;
        return;
    }
    // A negative time shows its magnitude, as the time-of-day decoding always did.
    const double days = std::fabs(static_cast<double>(value));
    if (days >= kMaxTimeDays) {
        out += kNotAvailable;
        return;
    }
    std::string_view pattern = pattern_;
    const Clock clock = ClockOf(days);
    bool hoursDropped = false;
    if (clock.hours == 0) {
        if (StartsWith(pattern, "hh:")) {
            pattern.remove_prefix(3);
            hoursDropped = true;
        }
        if (StartsWith(pattern, "h:")) {
            pattern.remove_prefix(2);
            hoursDropped = true;
        }
    }
    const FormatSettings& settings = CurrentFormatSettings();
    // The fraction is cut, not rounded: separator and the leading digits of the msec.
    std::string fractionText;
    if (!fraction_.empty()) {
        const char digits[3] = {static_cast<char>('0' + clock.msec / 100), static_cast<char>('0' + clock.msec / 10 % 10),
                                static_cast<char>('0' + clock.msec % 10)};
        fractionText = settings.DecimalSeparator;
        fractionText.append(digits, fraction_.size() - 1);
    }
    const std::size_t start = out.size();
    if (!WriteTime(pattern, clock, fraction_, fractionText, settings.TimeSeparator, hoursDropped, out)) {
        out.resize(start);
        WriteTime(kFallbackTimePattern, clock, {}, {}, settings.TimeSeparator, false, out);
    }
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
