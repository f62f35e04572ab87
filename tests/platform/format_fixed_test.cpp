#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "platform/cp1252.h"
#include "platform/format.h"

namespace pelm {
namespace {

struct Pattern {
    const char* text;
    int width;
    int decimals;
    bool leftAlign;
};

// What the general formatter writes for the pattern, padded as Format pads.
std::string General(const Pattern& p, double value, const FormatSettings& fs) {
    std::string text = FloatToStrF(value, FloatFormat::Fixed, 18, p.decimals, fs);
    const std::size_t chars = Utf8CharCount(text);
    if (chars < static_cast<std::size_t>(p.width)) {
        const std::string pad(static_cast<std::size_t>(p.width) - chars, ' ');
        text = p.leftAlign ? text + pad : pad + text;
    }
    return text;
}

std::vector<FormatSettings> Separators() {
    std::vector<FormatSettings> all(3, FormatSettings::Default());
    all[1].DecimalSeparator = ",";
    all[2].DecimalSeparator = "\xD9\xAB";  // the Arabic decimal separator: two bytes, one character
    return all;
}

// The export and display patterns, and the edges of the direct path: more than nine
// decimals, wider than 32, no precision, an upper-case type.
const Pattern kPatterns[] = {
    {"%4.0f", 4, 0, false}, {"%2.1f", 2, 1, false}, {"%3.2f", 3, 2, false}, {"%-6.1f", 6, 1, true},
    {"%f", 0, 2, false},    {"%.f", 0, 0, false},   {"%9.9f", 9, 9, false}, {"%1.12f", 1, 12, false},
    {"%40.1f", 40, 1, false}, {"%32.3f", 32, 3, false}, {"%0.3f", 0, 3, false}, {"%5.0F", 5, 0, false},
};

TEST(FixedPointFormat, WritesWhatTheGeneralFormatterWrites) {
    const double kNan = std::numeric_limits<double>::quiet_NaN();
    const double kInf = std::numeric_limits<double>::infinity();
    const std::vector<double> values = {
        0.0, -0.0, 0.5, 1.5, 2.5, -2.5, 0.125, -0.375, 0.05, 0.95,  // exact halves and near ones
        1.005, 2.675f, 9.995, 99.5, -0.004, -0.05, 0.0049999999, 5e-324, 1e-10, 0.0000000005,
        123456789.125, 999999999.5, 999999999.4999999, 1e9 - 1e-7, 1e9, -1e9, 1e15 + 0.125,
        4503599627370495.5, 1e20, 3.4028234663852886e38, kNan, kInf, -kInf, 250.899993896484375,
    };
    for (const FormatSettings& fs : Separators()) {
        for (const Pattern& p : kPatterns) {
            FixedPointFormat format;
            ASSERT_TRUE(FixedPointFormat::Parse(p.text, format)) << p.text;
            for (double v : values) {
                std::string text = "x";
                format.AppendTo(text, v, fs);
                EXPECT_EQ(text, "x" + General(p, v, fs)) << p.text << " " << v << " " << fs.DecimalSeparator;
                EXPECT_EQ(Format(p.text, {v}, fs), General(p, v, fs)) << p.text << " " << v;
            }
        }
    }
}

// Values of every magnitude the direct path takes, from their bits: the rounding of the
// exact binary value must agree everywhere, not only at the values someone thought of.
TEST(FixedPointFormat, AgreesWithTheGeneralFormatterOverRandomValues) {
    std::mt19937_64 random(20240309);
    std::uniform_int_distribution<int> exponent(1023 - 40, 1023 + 29);  // 2^-40 .. 2^30
    const FormatSettings fs = FormatSettings::Default();
    for (const Pattern& p : kPatterns) {
        FixedPointFormat format;
        ASSERT_TRUE(FixedPointFormat::Parse(p.text, format));
        for (int i = 0; i < 4000; ++i) {
            const std::uint64_t bits = (random() & ((std::uint64_t{1} << 52) - 1)) |
                                       static_cast<std::uint64_t>(exponent(random)) << 52 | (random() & 1) << 63;
            const double v = std::bit_cast<double>(bits);
            std::string text;
            format.AppendTo(text, v, fs);
            ASSERT_EQ(text, General(p, v, fs)) << p.text << " " << v;
        }
    }
}

TEST(FixedPointFormat, TakesOnlyAPlainFixedPointPattern) {
    FixedPointFormat format;
    for (const char* pattern : {"%d", "%4.0n", "x%4.0f", "%4.0f%%", "%*.1f", "%.*f", "%1:4.0f", "%4-f", "%.99999f",
                                "%99999.1f", "", "%", "f"})
        EXPECT_FALSE(FixedPointFormat::Parse(pattern, format)) << pattern;
}

}  // namespace
}  // namespace pelm
