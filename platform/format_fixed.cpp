// The fast form of Format for one fixed-point conversion (see FixedPointFormat).
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/asciicase.h"
#include "platform/cp1252.h"
#include "platform/decimaldigits.h"
#include "platform/format.h"

namespace pelm {
namespace {

// As Format reads a width or precision: digits, refused beyond 4096.
constexpr int kMaxNumber = 4096;

bool ReadNumber(std::string_view pattern, std::size_t& pos, int& value) {
    if (pos >= pattern.size() || pattern[pos] < '0' || pattern[pos] > '9') return false;
    value = 0;
    while (pos < pattern.size() && pattern[pos] >= '0' && pattern[pos] <= '9') {
        value = value * 10 + (pattern[pos++] - '0');
        if (value > kMaxNumber) return false;
    }
    return true;
}

// Values below this, with at most kMaxDecimals decimals, are written directly: the scaled
// value fits 64 bits and stays within the 18 significant digits Format rounds to.
constexpr double kDirectLimit = 1e9;
constexpr int kMaxDecimals = 9;
constexpr std::size_t kMaxSeparator = 8;  // bytes; any longer separator takes the general path
constexpr int kMaxDirectWidth = 32;       // wider fields take the general path too
constexpr std::uint64_t kPowersOfTen[kMaxDecimals + 1] = {
    1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000};

__extension__ typedef unsigned __int128 Wide;

// |value| x 10^decimals rounded to a whole number, halves away from zero, computed from
// the exact binary value as the general formatter does: magnitude = m / 2^shift exactly.
std::uint64_t ScaledMagnitude(double magnitude, int decimals) {
    const auto bits = std::bit_cast<std::uint64_t>(magnitude);
    const auto biasedExponent = static_cast<int>(bits >> 52);  // the sign bit is clear
    std::uint64_t m = bits & ((std::uint64_t{1} << 52) - 1);
    int shift = 1074;  // subnormal
    if (biasedExponent != 0) {
        m |= std::uint64_t{1} << 52;
        shift = 1075 - biasedExponent;  // at least 23, as magnitude < 2^30
    }
    if (m == 0 || shift > 90) return 0;  // m x 10^decimals < 2^83: far below one half
    if (decimals <= 3) {  // m x 1000 < 2^63: 64 bits suffice, the usual display case
        if (shift >= 64) return 0;
        const std::uint64_t n = m * kPowersOfTen[decimals];
        const std::uint64_t whole = n >> shift;
        const std::uint64_t rest = n & ((std::uint64_t{1} << shift) - 1);
        return rest >= (std::uint64_t{1} << (shift - 1)) ? whole + 1 : whole;
    }
    const Wide n = static_cast<Wide>(m) * kPowersOfTen[decimals];
    const auto whole = static_cast<std::uint64_t>(n >> shift);
    const Wide rest = n - (static_cast<Wide>(whole) << shift);
    return rest >= (static_cast<Wide>(1) << (shift - 1)) ? whole + 1 : whole;
}

void AppendPadded(std::string& out, std::string_view text, std::size_t chars, int width, bool leftAlign) {
    const std::size_t pad = width > 0 && chars < static_cast<std::size_t>(width) ? static_cast<std::size_t>(width) - chars : 0;
    if (!leftAlign) out.append(pad, ' ');
    out += text;
    if (leftAlign) out.append(pad, ' ');
}

}  // namespace

bool FixedPointFormat::Parse(std::string_view pattern, FixedPointFormat& format) {
    if (pattern.size() < 2 || pattern[0] != '%' || LowerAscii(pattern.back()) != 'f') return false;
    FixedPointFormat f;
    std::size_t pos = 1;
    if (pattern[pos] == '-') {
        f.leftAlign_ = true;
        ++pos;
    }
    if (!ReadNumber(pattern, pos, f.width_)) f.width_ = 0;
    if (pos < pattern.size() && pattern[pos] == '.') {
        ++pos;
        if (!ReadNumber(pattern, pos, f.decimals_)) f.decimals_ = 0;
    }
    // An argument index ("%1:...") or a "*" stops short of the type: not this form.
    if (pos != pattern.size() - 1) return false;
    format = f;
    return true;
}

void FixedPointFormat::AppendTo(std::string& out, double value, const FormatSettings& settings) const {
    const double magnitude = std::fabs(value);
    const std::string& separator = settings.DecimalSeparator;
    if (!(magnitude < kDirectLimit) || decimals_ > kMaxDecimals || separator.size() > kMaxSeparator ||
        width_ > kMaxDirectWidth) {
        const std::string text = FloatToStrF(value, FloatFormat::Fixed, 18, decimals_, settings);  // NaN too
        AppendPadded(out, text, Utf8CharCount(text), width_, leftAlign_);
        return;
    }
    const std::uint64_t scaled = ScaledMagnitude(magnitude, decimals_);
    // The text is built backwards from the middle of one buffer, padding on either side,
    // and appended at once: fixed-size fills and two-digit steps, no calls per value.
    char text[2 * kMaxDirectWidth + 32];
    char* const end = text + kMaxDirectWidth + 32;  // the number needs at most 30 bytes
    char* first = end;
    if (decimals_ > 0) {
        // Constant divisors for the usual places: a division by a variable is slow.
        std::uint64_t whole = 0;
        switch (decimals_) {
            case 1: whole = scaled / 10; break;
            case 2: whole = scaled / 100; break;
            default: whole = scaled / kPowersOfTen[decimals_]; break;
        }
        first = WriteDigitsBefore(first, scaled - whole * kPowersOfTen[decimals_], decimals_);
        first -= separator.size();
        if (separator.size() == 1)
            *first = separator[0];
        else
            std::copy(separator.begin(), separator.end(), first);
        first = WriteDigitsBefore(first, whole);
    } else {
        first = WriteDigitsBefore(first, scaled);
    }
    if (std::signbit(value) && scaled != 0) *--first = '-';  // no "-0"
    std::size_t chars = static_cast<std::size_t>(end - first);
    if (decimals_ > 0 && separator.size() > 1) chars = chars - separator.size() + Utf8CharCount(separator);
    const std::size_t pad = chars < static_cast<std::size_t>(width_) ? static_cast<std::size_t>(width_) - chars : 0;
    if (pad == 0) {
        out.append(first, end);
    } else if (leftAlign_) {
        std::memset(end, ' ', kMaxDirectWidth);
        out.append(first, end + pad);
    } else {
        std::memset(first - kMaxDirectWidth, ' ', kMaxDirectWidth);
        out.append(first - pad, end);
    }
}

}  // namespace pelm
