#pragma once
// Internal to the formatters: a finite double as a decimal digit string, rounded the
// way the original runtime shows numbers (decimal halves away from zero).
#include <charconv>
#include <cmath>
#include <string>

namespace pelm::format_detail {

struct Decimal {
    bool negative = false;
    std::string digits;  // significant digits, no leading or trailing zeros; empty for 0
    int exponent = 0;    // the value is 0.<digits> x 10^exponent

    bool IsZero() const { return digits.empty(); }

    // The shortest decimal text that reads back as the same double. `value` is finite.
    static Decimal FromDouble(double value) {
        Decimal d;
        d.negative = value < 0;
        if (value == 0) return d;
        char buf[64];
        const auto result =
            std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific);
        const std::string_view text(buf, static_cast<std::size_t>(result.ptr - buf));
        const std::size_t e = text.find('e');
        for (std::size_t i = 0; i < e; ++i) {
            if (text[i] != '.') d.digits += text[i];
        }
        int exp10 = 0;
        const char* first = text.data() + e + 1;
        if (*first == '+') ++first;
        std::from_chars(first, text.data() + text.size(), exp10);
        d.exponent = exp10 + 1;
        d.Trim();
        return d;
    }

    // Keeps `keep` leading digits, rounding the rest half away from zero.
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
