#pragma once
// Text formatting with the Windows runtime's semantics: Format, FormatFloat,
// FormatDateTime, FloatToStr and the text-to-number conversions. Everything is driven
// by an explicit FormatSettings; the C locale and printf are never used, so display
// formats read from files cannot reach a printf-style formatter.
//
// Rounding works on the exact binary value of the double, as the Windows runtime did with its
// 80-bit extended (which holds every double exactly); exact halves go away from zero.
// - Format (%f %n %e %g) and FloatToStrF round that value once, to the digits asked
//   for and at most 18 significant digits: Format("%4.0f", {250.5}) is " 251",
//   Format("%.2f", {0.125}) is "0.13", but Format("%.2f", {1.005}) is "1.00", as
//   1.005 is stored as 1.00499999999999989... A float widened to double keeps its
//   exact value too: 2.675f (2.67499995...) gives "2.67".
// - FloatToStr rounds the exact value to 15 significant digits.
// - FormatFloat first rounds the exact value to 15 significant digits, then rounds
//   those digits to the pattern's places: FormatFloat("0.00", 1.005) is "1.01"
//   (1.00500000000000 to two decimals).
#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/datetime.h"

namespace pelm {

// Raised by Format for a bad pattern, a missing argument or an argument of the wrong
// kind. FormatFloat and FormatDateTime never raise: every pattern gives some text.
class FormatError : public ConvertError {
public:
    using ConvertError::ConvertError;
};

// Number, date and time conventions. Texts are UTF-8; separators are texts so that
// a locale's non-breaking space can be a thousand separator. Month names are indexed
// 0 = January, day names 0 = Sunday.
struct FormatSettings {
    std::string DecimalSeparator;
    std::string ThousandSeparator;
    std::string DateSeparator;
    std::string TimeSeparator;
    std::string ShortDateFormat;
    std::string LongDateFormat;
    std::string ShortTimeFormat;
    std::string LongTimeFormat;
    std::string TimeAMString;
    std::string TimePMString;
    std::array<std::string, 12> ShortMonthNames;
    std::array<std::string, 12> LongMonthNames;
    std::array<std::string, 7> ShortDayNames;
    std::array<std::string, 7> LongDayNames;

    // English (United States) conventions: "." and ",", "M/d/yyyy", "h:mm:ss AMPM".
    static FormatSettings Default();
};

// The program-wide settings, the US defaults until the user interface fills them from
// the system locale at start-up. Set them before other threads start.
const FormatSettings& CurrentFormatSettings();
void SetCurrentFormatSettings(const FormatSettings& settings);

// One Format argument: a whole number, a floating-point number or a text.
class FormatArg {
public:
    enum class Kind { Int, Float, Text };

    template <typename T>
        requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char>)
    FormatArg(T value)  // NOLINT: implicit by design
        : kind_(Kind::Int), int_(static_cast<std::int64_t>(value)),
          // 32-bit and smaller values show %u and %x of negatives as 32-bit, like the
          // Windows runtime's Integer; wider ones as 64-bit. Unsigned 64-bit values above the
          // int64 range are held as their two's complement.
          wide_(sizeof(T) > 4) {}
    FormatArg(float value) : kind_(Kind::Float), float_(value) {}
    FormatArg(double value) : kind_(Kind::Float), float_(value) {}
    FormatArg(char value) : kind_(Kind::Text), text_(1, value) {}
    FormatArg(const char* value) : kind_(Kind::Text), text_(value ? value : "") {}
    FormatArg(std::string_view value) : kind_(Kind::Text), text_(value) {}
    FormatArg(const std::string& value) : kind_(Kind::Text), text_(value) {}
    FormatArg(bool) = delete;  // catches a pointer or comparison passed by mistake

    Kind kind() const { return kind_; }
    std::int64_t asInt() const { return int_; }
    bool isWide() const { return wide_; }
    double asFloat() const { return float_; }
    const std::string& asText() const { return text_; }

private:
    Kind kind_;
    std::int64_t int_ = 0;
    bool wide_ = false;
    double float_ = 0.0;
    std::string text_;
};

// Format(pattern, args): "%" [index ":"] ["-"] [width] ["." precision] type, with "*"
// taking width or precision from the next (integer) argument, and "%%" for "%".
// Types: d (integer; precision = minimum digits), u (unsigned), x (upper-case hex;
// precision = minimum digits), s (text; precision = maximum characters), f (fixed,
// precision default 2), n (as f with thousand separators), e (scientific, precision =
// significant digits, default 15, three-digit exponent "1.50E+003"), g (general,
// precision default 15). Width and the text precision count characters, not bytes.
// Integers are accepted for f, n, e and g; a float for d, u, x, or a number for s,
// a missing argument, an unknown type or a width or precision above 4096 raise
// FormatError. Negative values with %u and %x show as 32-bit unsigned for arguments
// of 32 bits or fewer, else as 64-bit.
std::string Format(std::string_view pattern, std::initializer_list<FormatArg> args = {});
std::string Format(std::string_view pattern, std::initializer_list<FormatArg> args,
                   const FormatSettings& settings);
std::string FormatList(std::string_view pattern, std::span<const FormatArg> args,
                       const FormatSettings& settings);

// A pattern that is one plain fixed-point conversion and nothing else,
// "%[-][width][.decimals]f", read once and applied to many values. The text is exactly
// Format(pattern, {value}, settings), rounding included, but ordinary values are written
// straight from their binary form without the general digit machinery: the exports
// format hundreds of thousands of cells.
class FixedPointFormat {
public:
    // False, and `format` unchanged, for any other pattern (Format then handles it).
    static bool Parse(std::string_view pattern, FixedPointFormat& format);
    void AppendTo(std::string& out, double value, const FormatSettings& settings) const;

private:
    int width_ = 0;
    int decimals_ = 2;
    bool leftAlign_ = false;
};

// The Windows runtime's FloatToText formats.
enum class FloatFormat { General, Exponent, Fixed, Number };
// General: at most `precision` significant digits, trailing zeros removed, scientific
// when the value has more than `precision` whole digits or is below 0.0001; Exponent:
// `precision` significant digits and at least `digits` exponent digits with its sign;
// Fixed and Number: `digits` decimals (Number with thousand separators) but at most
// `precision` significant digits, General for values of more than `precision` whole
// digits. `precision` is taken as 1..18. NaN and infinities give "NAN", "INF", "-INF".
std::string FloatToStrF(double value, FloatFormat format, int precision, int digits,
                        const FormatSettings& settings);
// General form of the value rounded to 15 significant digits, trailing zeros removed:
// 0.5 -> "0.5", 1e20 -> "1E20", 0.1 + 0.2 -> "0.3".
std::string FloatToStr(double value);
std::string FloatToStr(double value, const FormatSettings& settings);

// FormatFloat pattern: up to three sections "positive;negative;zero" separated by ";".
// "0" a digit always shown, "#" a digit shown when significant, "." the decimal
// separator (first one only), "," anywhere in the section: thousand separators,
// "E+" "E-" "e+" "e-" followed by "0"s: scientific with that many exponent digits at
// least, text in '...' or "..." and any other character: shown as it stands. A
// negative section shows the value without a minus; an empty section uses the first.
// A section with no placeholder shows no number; an empty pattern gives FloatToStr.
// A minus is not shown when the rounded value is zero (the Windows runtime could show "-0").
// Values of more than 18 whole digits give FloatToStr; NaN and infinities give "NAN",
// "INF", "-INF".
std::string FormatFloat(std::string_view pattern, double value);
std::string FormatFloat(std::string_view pattern, double value, const FormatSettings& settings);

// FormatDateTime pattern, letters in any case (a run is one character repeated, case
// included): c (short date, then the long time unless hours, minutes and seconds are all
// 0), d dd (day), ddd dddd (short/long day name), ddddd dddddd (short/long date format),
// m mm (month; minutes right after an h or hh), mmm mmmm (month names), yy yyyy, h hh
// (12-hour when an am/pm stands before the next h, or an am/pm came earlier in the same
// format), n nn, s ss, z zz zzz (milliseconds with at least 1, 2, 3 digits), t tt
// (short/long time format), am/pm a/p (the case of the pattern kept), ampm (the
// settings' texts), / and : (the settings' separators), '...' and "..." literals.
// Settings formats expand one level deep (a c inside the short date format adds nothing).
// An empty pattern means "c". A value DecodeDateTime refuses gives an empty text.
std::string FormatDateTime(std::string_view pattern, TDateTime value);
std::string FormatDateTime(std::string_view pattern, TDateTime value,
                           const FormatSettings& settings);
// The short date, the long time, and "c".
std::string DateToStr(TDateTime value, const FormatSettings& settings = CurrentFormatSettings());
std::string TimeToStr(TDateTime value, const FormatSettings& settings = CurrentFormatSettings());
std::string DateTimeToStr(TDateTime value,
                          const FormatSettings& settings = CurrentFormatSettings());

std::string IntToStr(std::int64_t value);
// Upper-case hex with at least `digits` digits; negatives as 64-bit two's complement.
std::string IntToHex(std::int64_t value, int digits);

// Whole numbers: optional leading blanks, an optional sign, then decimal digits, or "$", "0x"
// or "0X" and hex digits (either case); nothing may follow. StrToInt raises
// ConvertError "'<text>' is not a valid integer value" for anything else, including
// values outside the 32-bit (StrToInt64: 64-bit) range.
bool TryStrToInt(std::string_view text, int& value);
bool TryStrToInt64(std::string_view text, std::int64_t& value);
int StrToInt(std::string_view text);
std::int64_t StrToInt64(std::string_view text);
int StrToIntDef(std::string_view text, int fallback);

// Floating-point numbers: blanks around it allowed, optional sign, digits with the
// settings' decimal separator (digits on either side may be missing, not both), an
// optional exponent "E" or "e" with optional sign. No thousand separators. A value
// beyond the double range is refused; one too small for it reads as 0. StrToFloat
// raises ConvertError "'<text>' is not a valid floating point value".
bool TryStrToFloat(std::string_view text, double& value);
bool TryStrToFloat(std::string_view text, double& value, const FormatSettings& settings);
double StrToFloat(std::string_view text);
double StrToFloat(std::string_view text, const FormatSettings& settings);
double StrToFloatDef(std::string_view text, double fallback,
                     const FormatSettings& settings = CurrentFormatSettings());

}  // namespace pelm
