#pragma once
// Internal to the formatters: a finite double as its exact decimal digit string, and
// the rounding the Windows runtime applies to it (halves away from zero).
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string>

namespace pelm::format_detail {

struct Decimal {
    bool negative = false;
    std::string digits;  // significant digits, no leading or trailing zeros; empty for 0
    int exponent = 0;    // the value is 0.<digits> x 10^exponent

    bool IsZero() const { return digits.empty(); }

    // The exact value of `value` (finite). A double is a whole multiple of a power of
    // two, so its decimal expansion ends: at most 1074 decimals and 767 significant
    // digits. Fixed notation with just enough decimals writes it without rounding.
    static Decimal FromDouble(double value) {
        Decimal d;
        d.negative = std::signbit(value);
        if (value == 0) return d;
        int binaryExponent = 0;
        std::frexp(value, &binaryExponent);  // |value| = f x 2^binaryExponent, 0.5 <= f < 1
        // The last bit of the 53-bit significand is worth 2^(binaryExponent - 53), and
        // never less than 2^-1074; 2^-k needs exactly k decimals.
        const int decimals = std::clamp(53 - binaryExponent, 0, 1074);
        std::array<char, 1408> buf{};  // 309 whole digits, the point and 1074 decimals
        const auto result = std::to_chars(buf.data(), buf.data() + buf.size(), std::fabs(value),
                                          std::chars_format::fixed, decimals);
        if (result.ec != std::errc()) return d;  // cannot happen: the buffer holds any double
        int wholeDigits = -1;
        for (const char* p = buf.data(); p != result.ptr; ++p) {
            if (*p == '.') {
                wholeDigits = static_cast<int>(d.digits.size());
            } else {
                d.digits += *p;
            }
        }
        d.exponent = wholeDigits < 0 ? static_cast<int>(d.digits.size()) : wholeDigits;
        const std::size_t lead = d.digits.find_first_not_of('0');
        if (lead == std::string::npos) {
            d.digits.clear();
        } else {
            d.digits.erase(0, lead);
            d.exponent -= static_cast<int>(lead);
        }
        d.Trim();
        return d;
    }

    // Keeps `keep` leading digits, rounding the rest half away from zero. The digits
    // are exact, so a dropped part starting with 5 is a half or more.
    void RoundAt(int keep) {
        if (keep >= static_cast<int>(digits.size())) return;
        if (keep < 0) {
            digits.clear();
            Trim();
            return;
        }
        const bool up = digits[static_cast<std::size_t>(keep)] >= '5';
        digits.resize(static_cast<std::size_t>(keep));
        if (up) {
            int i = keep - 1;
            while (i >= 0 && digits[static_cast<std::size_t>(i)] == '9') {
                digits[static_cast<std::size_t>(i)] = '0';
                --i;
            }
            if (i < 0) {
                digits.insert(digits.begin(), '1');
                ++exponent;
            } else {
                ++digits[static_cast<std::size_t>(i)];
            }
        }
        Trim();
    }
    void RoundToDecimals(int decimals) { RoundAt(exponent + decimals); }
    void RoundToSignificant(int count) { RoundAt(count); }
    // `decimals` decimals, but never more than `maxSignificant` significant digits:
    // both limits are applied in one rounding step.
    void RoundToDecimals(int decimals, int maxSignificant) {
        RoundAt(std::min(exponent + decimals, maxSignificant));
    }

    // The whole part without leading zeros ("" below 1).
    std::string IntegerDigits() const {
        if (exponent <= 0) return {};
        std::string s = digits.substr(0, static_cast<std::size_t>(exponent));
        s.resize(static_cast<std::size_t>(exponent), '0');
        return s;
    }
    // The first `count` digits after the decimal point, zeros included.
    std::string FractionDigits(int count) const {
        std::string s;
        for (int k = 0; k < count; ++k) {
            const int index = exponent + k;
            s += index >= 0 && index < static_cast<int>(digits.size())
                     ? digits[static_cast<std::size_t>(index)]
                     : '0';
        }
        return s;
    }

private:
    void Trim() {
        while (!digits.empty() && digits.back() == '0') digits.pop_back();
        if (digits.empty()) exponent = 0;
    }
};

}  // namespace pelm::format_detail
