/*
 * Converts between numbers and text under a FormatSettings that holds separators, date and time
 * patterns and names, with one process-wide copy behind CurrentFormatSettings. Floating-point
 * output goes through a Decimal built from the double. It is rounded to significant digits or to
 * decimals, then laid out in general, exponent, fixed or grouped form. Format hands a single
 * numeric argument to FixedPointFormat when that accepts the pattern, and otherwise walks the
 * %-pattern with FormatParser, taking arguments in order. The parsers accept spaces, a sign and
 * hex prefixes for integers and the settings' decimal separator for floats, and report failure by
 * false, a fallback or ConvertError.
 */
#include "platform/format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

#include "platform/asciicase.h"
#include "platform/cp1252.h"
#include "platform/format_decimal.h"

namespace pelm {

using format_detail::Decimal;

// ---------------------------------------------------------------------------------
// Settings

FormatSettings FormatSettings::Default() {
    FormatSettings s;
    s.DecimalSeparator = ".";
    s.ThousandSeparator = ",";
    s.DateSeparator = "/";
    s.TimeSeparator = ":";
    s.ShortDateFormat = "M/d/yyyy";
    s.LongDateFormat = "dddd, MMMM d, yyyy";
    s.ShortTimeFormat = "h:mm AMPM";
    s.LongTimeFormat = "h:mm:ss AMPM";
    s.TimeAMString = "AM";
    s.TimePMString = "PM";
    s.ShortMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    s.LongMonthNames = {"January", "February", "March",     "April",   "May",      "June",
                        "July",    "August",   "September", "October", "November", "December"};
    s.ShortDayNames = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    s.LongDayNames = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    return s;
}

namespace {
FormatSettings& CurrentSettingsStorage() {
    // A function-local static, built from Default on the first call and shared by every caller
    // afterwards.
    static FormatSettings settings = FormatSettings::Default();
    return settings;
}
}  // namespace

const FormatSettings& CurrentFormatSettings() { return CurrentSettingsStorage(); }

// Copy-assigns into the shared instance, so a reference obtained earlier from
// CurrentFormatSettings reads the new values from now on.
void SetCurrentFormatSettings(const FormatSettings& settings) { CurrentSettingsStorage() = settings; }

// ---------------------------------------------------------------------------------
// FloatToText

namespace {

std::string SpecialText(double value) {
    // Called only for non-finite values, so anything that is not NaN is an infinity and the sign
    // test picks between the two.
    if (std::isnan(value)) return "NAN";
    return value > 0 ? "INF" : "-INF";
}

std::string PadNumber(std::int64_t value, int minDigits) {
    // Zeros go in front of the whole text, so only non-negative values pad correctly; the callers
    // here pass magnitudes. PadNumber(5, 3) gives "005".
    std::string s = std::to_string(value);
    if (static_cast<int>(s.size()) < minDigits) s.insert(0, static_cast<std::size_t>(minDigits) - s.size(), '0');
    return s;
}

std::string ExponentText(int exponent, int minDigits, bool plusSign) {
    // The minus is always written, the plus only when asked for: ExponentText(-5, 3, true) gives
    // "E-005", ExponentText(2, 0, false) gives "E2".
    std::string s = "E";
    if (exponent < 0) {
        s += '-';
    } else if (plusSign) {
        s += '+';
    }
    return s + PadNumber(exponent < 0 ? -exponent : exponent, minDigits);
}

std::string Grouped(const std::string& digits, const std::string& separator) {
    std::string out;
    const std::size_t n = digits.size();
    for (std::size_t i = 0; i < n; ++i) {
        out += digits[i];
        const std::size_t left = n - i - 1;
        // A separator follows a digit when the digits still to come are a positive multiple of
        // three: "1234567" becomes "1,234,567".
        if (left > 0 && left % 3 == 0) out += separator;
    }
    return out;
}

std::string WithSign(const Decimal& d, std::string text) {
    // A negative value that rounds to zero, such as -0.001 at two decimals, is written without a
    // minus.
    return d.negative && !d.IsZero() ? "-" + text : text;
}

std::string GeneralText(Decimal d, int precision, int expDigits, const FormatSettings& fs) {
    // The layout reads the value as 0.digits times ten to the exponent, as the exponent branch
    // shows by writing exponent - 1. With precision 15, 0.00012 (digits "12", exponent -3) is
    // written "0.00012", 0.000012 (exponent -4) becomes "1.2E-5", and 1e15 or more (exponent 16 or
    // more) switches to exponent form.
    d.RoundToSignificant(precision);
    if (d.IsZero()) return "0";
    std::string text;
    if (d.exponent > precision || d.exponent < -3) {
        text = d.digits.substr(0, 1);
        if (d.digits.size() > 1) text += fs.DecimalSeparator + d.digits.substr(1);
        text += ExponentText(d.exponent - 1, expDigits, false);
    } else if (d.exponent <= 0) {
        // An exponent of 0 or below puts the first significant digit after the point: -exponent
        // zeros follow "0." before the digits.
        text = "0" + fs.DecimalSeparator + std::string(static_cast<std::size_t>(-d.exponent), '0') + d.digits;
    } else {
        text = d.IntegerDigits();
        // The digits beyond the first `exponent` ones form the fraction: digits "12345" with
        // exponent 3 give "123" and "45", written "123.45".
        const std::string frac = d.FractionDigits(static_cast<int>(d.digits.size()) - d.exponent);
        if (!frac.empty()) text += fs.DecimalSeparator + frac;
    }
    return WithSign(d, text);
}

std::string ExponentFormText(Decimal d, int precision, int expDigits, const FormatSettings& fs) {
    d.RoundToSignificant(precision);
    // Unlike the general form, the mantissa always shows exactly `precision` digits, padded with
    // zeros, and the exponent always carries a sign: 1500 at precision 4 with three exponent
    // digits gives "1.500E+003". Zero is given exponent 0.
    std::string mantissa = d.digits;
    mantissa.resize(static_cast<std::size_t>(precision), '0');
    std::string text = mantissa.substr(0, 1);
    if (precision > 1) text += fs.DecimalSeparator + mantissa.substr(1);
    text += ExponentText(d.IsZero() ? 0 : d.exponent - 1, expDigits, true);
    return WithSign(d, text);
}

// `d` is already rounded to `decimals` decimals.
std::string FixedText(const Decimal& d, int decimals, bool thousands, const FormatSettings& fs) {
    std::string whole = d.IntegerDigits();
    if (whole.empty()) whole = "0";
    std::string text = thousands ? Grouped(whole, fs.ThousandSeparator) : whole;
    if (decimals > 0) text += fs.DecimalSeparator + d.FractionDigits(decimals);
    return WithSign(d, text);
}

}  // namespace

std::string FloatToStrF(double value, FloatFormat format, int precision, int digits,
                        const FormatSettings& settings) {
    // NaN and infinities give "NAN", "INF" or "-INF" whatever the format.
    if (!std::isfinite(value)) return SpecialText(value);
    precision = std::clamp(precision, 1, 18);
    const Decimal d = Decimal::FromDouble(value);
    switch (format) {
        case FloatFormat::General:
            // For General and Exponent `digits` is the minimum exponent width (0..4); for Fixed
            // and Number it is the number of decimals.
            return GeneralText(d, precision, std::clamp(digits, 0, 4), settings);
        case FloatFormat::Exponent:
            return ExponentFormText(d, precision, std::clamp(digits, 0, 4), settings);
        case FloatFormat::Fixed:
        case FloatFormat::Number: {
            // One rounding of the exact value: the decimals asked for, but no more than
            // `precision` significant digits (Format asks for 18, all an extended held).
            const int decimals = std::clamp(digits, 0, 18);
            Decimal rounded = d;
            rounded.RoundToDecimals(decimals, precision);
            // When the rounded value has more integer digits than `precision`, fixed notation is
            // given up for the general form: 1e20 at precision 18 has exponent 21 and is written
            // "1E20".
            if (rounded.exponent > precision) return GeneralText(rounded, precision, 0, settings);
            return FixedText(rounded, decimals, format == FloatFormat::Number, settings);
        }
    }
    return GeneralText(d, precision, 0, settings);
}

std::string FloatToStr(double value) { return FloatToStr(value, CurrentFormatSettings()); }

std::string FloatToStr(double value, const FormatSettings& settings) {
    // General form, 15 significant digits, no minimum exponent width: 0.5 gives "0.5", 1e20 gives
    // "1E20".
    return FloatToStrF(value, FloatFormat::General, 15, 0, settings);
}

// ---------------------------------------------------------------------------------
// Format

namespace {

// Display formats come from settings files: a width or precision beyond any sensible
// display is refused, so a format such as "%999999999d" cannot allocate gigabytes.
constexpr int kMaxFormatWidth = 4096;

// The first `count` characters of a UTF-8 text.
std::string_view FirstCodePoints(std::string_view s, std::size_t count) {
    std::size_t seen = 0;
    // Each byte that is not a UTF-8 continuation byte (10xxxxxx) starts a character; the cut falls
    // just before character count + 1 starts: "héllo" with count 2 keeps "hé", three bytes.
    // Shorter text comes back whole.
    for (std::size_t i = 0; i < s.size(); ++i) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            if (seen == count) return s.substr(0, i);
            ++seen;
        }
    }
    return s;
}

std::string UnsignedText(std::uint64_t value, int base) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string s;
    // A do-while so that zero still gives "0"; digits come out least significant first and are
    // reversed afterwards. Hex letters are upper case.
    do {
        s += kDigits[value % static_cast<unsigned>(base)];
        value /= static_cast<unsigned>(base);
    } while (value != 0);
    std::reverse(s.begin(), s.end());
    return s;
}

std::string ZeroPadded(std::string digits, int minDigits) {
    if (static_cast<int>(digits.size()) < minDigits) {
        digits.insert(0, static_cast<std::size_t>(minDigits) - digits.size(), '0');
    }
    return digits;
}

// Walks the pattern once, copying plain characters and expanding each %-specification, with pos_
// the read position and argIndex_ the next argument, which an index prefix may move. It borrows
// the pattern, the arguments and the settings, so it lives only inside one FormatList call. Any
// malformed specification, missing argument or argument of the wrong kind ends the whole call with
// FormatError.
class FormatParser {
public:
    FormatParser(std::string_view pattern, std::span<const FormatArg> args, const FormatSettings& fs)
        : pattern_(pattern), args_(args), fs_(fs) {}

    std::string Run() {
        std::string out;
        while (pos_ < pattern_.size()) {
            const char c = pattern_[pos_++];
            if (c != '%') {
                out += c;
                continue;
            }
            // A lone '%' at the very end of the pattern is an error; "%%" yields one percent sign.
            if (pos_ >= pattern_.size()) Fail();
            if (pattern_[pos_] == '%') {
                out += '%';
                ++pos_;
                continue;
            }
            out += Conversion();
        }
        return out;
    }

private:
    [[noreturn]] void Fail() const {
        throw FormatError("Format '" + std::string(pattern_) + "' invalid or incompatible with argument");
    }

    const FormatArg& NextArg() {
        if (argIndex_ >= args_.size()) Fail();
        return args_[argIndex_++];
    }

    // Digits or "*"; false when neither stands at the current position.
    bool ReadNumber(int& value) {
        // A "*" takes its value from the next argument, which must be an integer: a negative one
        // means none given (-1), one above kMaxFormatWidth fails.
        if (pos_ < pattern_.size() && pattern_[pos_] == '*') {
            ++pos_;
            const FormatArg& arg = NextArg();
            if (arg.kind() != FormatArg::Kind::Int) Fail();
            const std::int64_t v = arg.asInt();
            if (v > kMaxFormatWidth) Fail();
            value = v < 0 ? -1 : static_cast<int>(v);
            return true;
        }
        if (pos_ >= pattern_.size() || pattern_[pos_] < '0' || pattern_[pos_] > '9') return false;
        value = 0;
        while (pos_ < pattern_.size() && pattern_[pos_] >= '0' && pattern_[pos_] <= '9') {
            value = value * 10 + (pattern_[pos_++] - '0');
            // Checked after each digit, so a long run of digits fails before the int can overflow.
            if (value > kMaxFormatWidth) Fail();
        }
        return true;
    }

    std::string Conversion() {
        // The specification reads [index:][-][width][.precision]type, each part optional except
        // the type letter.
        int number = -1;
        bool haveNumber = ReadNumber(number);
        // A number followed by ':' is a zero-based argument index, not a width, and later
        // conversions continue after it: "%1:s %0:s %s" prints the second, first and second
        // arguments. A negative index from "*" becomes 0.
        if (haveNumber && pos_ < pattern_.size() && pattern_[pos_] == ':') {
            ++pos_;
            argIndex_ = static_cast<std::size_t>(std::max(number, 0));
            haveNumber = false;
        }
        bool leftAlign = false;
        // '-' is looked for only where no number has been read, so "%-8s" pads on the right while
        // "%8-s" fails with '-' taken as the type.
        if (!haveNumber) {
            if (pos_ < pattern_.size() && pattern_[pos_] == '-') {
                leftAlign = true;
                ++pos_;
            }
            haveNumber = ReadNumber(number);
        }
        const int width = haveNumber ? number : -1;
        int precision = -1;
        if (pos_ < pattern_.size() && pattern_[pos_] == '.') {
            ++pos_;
            // A '.' with no digits after it means precision 0.
            if (!ReadNumber(precision)) precision = 0;
        }
        if (pos_ >= pattern_.size()) Fail();
        const char type = LowerAscii(pattern_[pos_++]);
        std::string text = Convert(type, precision);
        // Width counts UTF-8 characters, not bytes; text at or beyond the width is never cut, and
        // a width of 0 or -1 adds nothing.
        const std::size_t length = Utf8CharCount(text);
        if (width > 0 && length < static_cast<std::size_t>(width)) {
            const std::string pad(static_cast<std::size_t>(width) - length, ' ');
            text = leftAlign ? text + pad : pad + text;
        }
        return text;
    }

    std::string Convert(char type, int precision) {
        // precision is a minimum digit count for d, u and x, a maximum character count for s, the
        // decimals for f and n (2 when absent) and the significant digits for e and g (15 when
        // absent).
        switch (type) {
            case 'd': {
                const std::int64_t v = IntArg();
                const std::uint64_t magnitude =
                    v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
                // The magnitude is taken in unsigned arithmetic so INT64_MIN works, and zeros go
                // between the minus and the digits: "%.5d" with -42 gives "-00042".
                return (v < 0 ? "-" : "") + ZeroPadded(UnsignedText(magnitude, 10), precision);
            }
            case 'u':
                return ZeroPadded(UnsignedText(UnsignedArg(), 10), precision);
            case 'x':
                return ZeroPadded(UnsignedText(UnsignedArg(), 16), precision);
            case 's': {
                const FormatArg& arg = NextArg();
                if (arg.kind() != FormatArg::Kind::Text) Fail();
                if (precision < 0) return arg.asText();
                return std::string(FirstCodePoints(arg.asText(), static_cast<std::size_t>(precision)));
            }
            case 'f':
                return FloatToStrF(FloatArg(), FloatFormat::Fixed, 18, precision < 0 ? 2 : precision, fs_);
            case 'n':
                return FloatToStrF(FloatArg(), FloatFormat::Number, 18, precision < 0 ? 2 : precision, fs_);
            case 'e':
                // e and g write at least three exponent digits: "%e" of 1500 gives
                // "1.50000000000000E+003".
                return FloatToStrF(FloatArg(), FloatFormat::Exponent, precision < 0 ? 15 : precision, 3, fs_);
            case 'g':
                return FloatToStrF(FloatArg(), FloatFormat::General, precision < 0 ? 15 : precision, 3, fs_);
            default:
                Fail();
        }
    }

    std::int64_t IntArg() {
        const FormatArg& arg = NextArg();
        if (arg.kind() != FormatArg::Kind::Int) Fail();
        return arg.asInt();
    }

    std::uint64_t UnsignedArg() {
        const FormatArg& arg = NextArg();
        if (arg.kind() != FormatArg::Kind::Int) Fail();
        const std::int64_t v = arg.asInt();
        // Arguments not marked wide are reduced to 32 bits, so -1 prints as 4294967295 in decimal
        // or FFFFFFFF in hex; wide ones keep all 64 bits.
        if (arg.isWide()) return static_cast<std::uint64_t>(v);
        return static_cast<std::uint32_t>(v);
    }

    double FloatArg() {
        const FormatArg& arg = NextArg();
        // Integer arguments are accepted by the float conversions and converted to double.
        if (arg.kind() == FormatArg::Kind::Int) return static_cast<double>(arg.asInt());
        if (arg.kind() != FormatArg::Kind::Float) Fail();
        return arg.asFloat();
    }

    std::string_view pattern_;
    std::span<const FormatArg> args_;
    const FormatSettings& fs_;
    std::size_t pos_ = 0;
    std::size_t argIndex_ = 0;
};

}  // namespace

std::string FormatList(std::string_view pattern, std::span<const FormatArg> args,
                       const FormatSettings& settings) {
    FixedPointFormat fixed;
    // With exactly one non-text argument the pattern is first offered to FixedPointFormat::Parse;
    // when that accepts it, AppendTo writes the value and the %-parser never runs.
    if (args.size() == 1 && args[0].kind() != FormatArg::Kind::Text && FixedPointFormat::Parse(pattern, fixed)) {
        // An Int argument is converted to double; any other non-text kind is read with asFloat.
        const double value = args[0].kind() == FormatArg::Kind::Int ? static_cast<double>(args[0].asInt())
                                                                     : args[0].asFloat();
        std::string text;
        fixed.AppendTo(text, value, settings);
        return text;
    }
    return FormatParser(pattern, args, settings).Run();
}

std::string Format(std::string_view pattern, std::initializer_list<FormatArg> args,
                   const FormatSettings& settings) {
    // The span views the initializer list's own array, which lives until the call returns.
    return FormatList(pattern, std::span<const FormatArg>(args.begin(), args.size()), settings);
}

std::string Format(std::string_view pattern, std::initializer_list<FormatArg> args) {
    return Format(pattern, args, CurrentFormatSettings());
}

// ---------------------------------------------------------------------------------
// Integers

std::string IntToStr(std::int64_t value) { return std::to_string(value); }

std::string IntToHex(std::int64_t value, int digits) {
    // Negative values show their 64-bit two's complement bits: IntToHex(-1, 4) gives
    // "FFFFFFFFFFFFFFFF", IntToHex(255, 4) gives "00FF". The width is capped at 64 and never cuts
    // digits.
    return ZeroPadded(UnsignedText(static_cast<std::uint64_t>(value), 16), std::min(digits, 64));
}

bool TryStrToInt64(std::string_view text, std::int64_t& value) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    // Only leading spaces are skipped; a trailing space fails because from_chars must stop at the
    // text's end.
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    int base = 10;
    // "$" or "0x"/"0X" after the sign selects hex, so "-$80" gives -128; from_chars takes no sign
    // of its own, so "--5" or "-+5" fails.
    if (i < text.size() && text[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    // Empty text, a lone sign or a prefix with nothing after it, such as "$", is refused here.
    if (i >= text.size()) return false;
    std::uint64_t magnitude = 0;
    const char* first = text.data() + i;
    const char* last = text.data() + text.size();
    const auto [end, ec] = std::from_chars(first, last, magnitude, base);
    if (ec != std::errc() || end != last) return false;
    // Negative text may reach 2^63, which 0 - magnitude turns into INT64_MIN; larger magnitudes,
    // hex ones included, fail instead of wrapping: "$FFFFFFFFFFFFFFFF" is refused.
    const std::uint64_t limit = negative ? std::uint64_t{1} << 63 : (std::uint64_t{1} << 63) - 1;
    if (magnitude > limit) return false;
    value = negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
    return true;
}

bool TryStrToInt(std::string_view text, int& value) {
    std::int64_t v = 0;
    if (!TryStrToInt64(text, v)) return false;
    // A value that fits 64 but not 32 bits is refused, so "$FFFFFFFF" fails rather than giving -1.
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return false;
    value = static_cast<int>(v);
    return true;
}

int StrToInt(std::string_view text) {
    int v = 0;
    if (!TryStrToInt(text, v)) throw ConvertError("'" + std::string(text) + "' is not a valid integer value");
    return v;
}

std::int64_t StrToInt64(std::string_view text) {
    std::int64_t v = 0;
    if (!TryStrToInt64(text, v)) throw ConvertError("'" + std::string(text) + "' is not a valid integer value");
    return v;
}

int StrToIntDef(std::string_view text, int fallback) {
    int v = 0;
    return TryStrToInt(text, v) ? v : fallback;
}

// ---------------------------------------------------------------------------------
// Floating-point text

bool TryStrToFloat(std::string_view text, double& value, const FormatSettings& settings) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    std::string plain;  // sign, digits, '.', exponent: the form from_chars reads
    // Spaces were trimmed at both ends above. The loop copies digits and turns the first
    // occurrence of the settings' decimal separator, which may be several characters, into '.';
    // thousand separators are not accepted.
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    int digitCount = 0;
    int magnitude = 0;  // decimal position of the first non-zero digit, for underflow
    bool seenNonZero = false, inFraction = false;
    int leadingFractionZeros = 0, wholeDigits = 0;
    const std::string_view sep = settings.DecimalSeparator;
    while (i < text.size()) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            plain += c;
            ++digitCount;
            if (c != '0') seenNonZero = true;
            if (!inFraction && seenNonZero) ++wholeDigits;
            if (inFraction && !seenNonZero) ++leadingFractionZeros;
            ++i;
        } else if (!inFraction && !sep.empty() && text.substr(i, sep.size()) == sep) {
            plain += '.';
            inFraction = true;
            i += sep.size();
        } else {
            break;
        }
    }
    if (digitCount == 0) return false;
    // The count of integer digits from the first non-zero one, or minus the zeros between the
    // point and the first non-zero digit: "123.4" gives 3, "0.001" gives -2.
    magnitude = wholeDigits > 0 ? wholeDigits : -leadingFractionZeros;
    long long exponent = 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool expNegative = false;
        if (i < text.size() && (text[i] == '-' || text[i] == '+')) expNegative = text[i++] == '-';
        // An 'e' followed by nothing or by a bare sign fails here; "1ex" fails at the end check.
        if (i >= text.size()) return false;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            // Digits past 100000 are still consumed but no longer added, so the exponent cannot
            // overflow and stays far beyond a double's range.
            if (exponent < 100000) exponent = exponent * 10 + (text[i] - '0');
            ++i;
        }
        if (expNegative) exponent = -exponent;
        plain += 'e' + std::to_string(exponent);
    }
    if (i != text.size()) return false;
    double result = 0;
    const auto [end, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), result);
    if (end != plain.data() + plain.size()) return false;
    if (ec == std::errc::result_out_of_range) {
        // Out of range covers both overflow and underflow; a negative magnitude + exponent puts
        // the first significant digit after the point, so "1e-400" (1 - 400) becomes 0 while
        // "1e400" fails.
        if (!seenNonZero || magnitude + exponent < 0) {
            result = 0;  // too small for a double
        } else {
            return false;
        }
    } else if (ec != std::errc()) {
        return false;
    }
    // The sign is applied last, so "-0" gives negative zero.
    value = negative ? -result : result;
    return true;
}

bool TryStrToFloat(std::string_view text, double& value) {
    return TryStrToFloat(text, value, CurrentFormatSettings());
}

double StrToFloat(std::string_view text, const FormatSettings& settings) {
    double v = 0;
    if (!TryStrToFloat(text, v, settings)) {
        // The message quotes the text as given, before trimming.
        throw ConvertError("'" + std::string(text) + "' is not a valid floating point value");
    }
    return v;
}

double StrToFloat(std::string_view text) { return StrToFloat(text, CurrentFormatSettings()); }

double StrToFloatDef(std::string_view text, double fallback, const FormatSettings& settings) {
    double v = 0;
    // Every parse failure, out of range included, gives the fallback.
    return TryStrToFloat(text, v, settings) ? v : fallback;
}

}  // namespace pelm
