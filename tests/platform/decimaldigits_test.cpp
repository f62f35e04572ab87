/*
 * Compares the digit writers against std::to_chars. WriteSignedDecimal, WriteUnsignedDecimal and
 * WriteUint16Decimal write forward from the start of a buffer and return the end, and
 * WriteDigitsBefore writes backward so that it ends at the given pointer and returns the start.
 * Buffers of 24 bytes suffice, since the longest output has 20 characters.
 */
#include "platform/decimaldigits.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <limits>
#include <string>

namespace pelm {
namespace {

std::string ByToChars(std::int64_t value) {
    char text[24];
    // to_chars returns the end of what it wrote, so the string takes exactly the digits.
    return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

// The table path against the library's: every change in digit count, the pair and odd
// digit steps, and the bounds of the types the exports write.
TEST(DecimalDigitsTest, MatchesToCharsOverBoundaries) {
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    // The values sit on each side of every change in digit count. They also include negatives and
    // the 16-bit, 32-bit and 64-bit limits; kMin's magnitude has no positive int64 counterpart.
    const std::int64_t cases[] = {0,      1,      9,      10,     11,     99,          100,         101,
                                  999,    1000,   9999,   10000,  65535,  65536,       99999,       100000,
                                  -1,     -9,     -10,    -99,    -100,   -32768,      32767,       INT32_MIN,
                                  INT32_MAX, static_cast<std::int64_t>(UINT32_MAX), 99999999, 100000000, 1000000000000000000,
                                  kMin, kMax};
    for (std::int64_t value : cases) {
        char text[24];
        EXPECT_EQ(std::string(text, WriteSignedDecimal(text, value)), ByToChars(value)) << value;
        // The unsigned writer is also checked on every nonnegative case.
        if (value >= 0) {
            EXPECT_EQ(std::string(text, WriteUnsignedDecimal(text, static_cast<std::uint64_t>(value))), ByToChars(value));
        }
    }
    char text[24];
    // UINT64_MAX lies above the int64 range, so it is compared with a literal rather than with
    // ByToChars.
    EXPECT_EQ(std::string(text, WriteUnsignedDecimal(text, UINT64_MAX)), "18446744073709551615");
}

// The sample writer has a fixed-width copy: every value, the 5-digit ones included.
TEST(DecimalDigitsTest, EveryUint16MatchesToChars) {
    // ASSERT stops at the first mismatch, so a fault does not report up to 65536 failures.
    for (std::int64_t value = 0; value <= 65535; ++value) {
        char text[24];
        ASSERT_EQ(std::string(text, WriteUnsignedDecimal(text, static_cast<std::uint64_t>(value))), ByToChars(value));
        ASSERT_EQ(std::string(text, WriteUint16Decimal(text, static_cast<std::uint16_t>(value))), ByToChars(value));
    }
}

TEST(DecimalDigitsTest, PadsToMinimumDigits) {
    const struct {
        std::uint64_t value;
        int minDigits;
        const char* expected;
    } cases[] = {{0, 1, "0"}, {0, 3, "000"}, {5, 2, "05"}, {12, 3, "012"}, {12, 2, "12"}, {123, 2, "123"}, {7, 10, "0000000007"}};
    for (const auto& c : cases) {
        char text[24];
        char* const end = text + sizeof text;
        EXPECT_EQ(std::string(WriteDigitsBefore(end, c.value, c.minDigits), end), c.expected) << c.value;
    }
}

}  // namespace
}  // namespace pelm
