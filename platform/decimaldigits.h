#pragma once
// Whole numbers as decimal text, two digits per step from a table: the exports write
// millions of them, and std::to_chars divides once per digit.
#include <bit>
#include <cstdint>
#include <cstring>

namespace pelm {

inline constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Writes the digits of `value` so that they end just before `end`, at least `minDigits`
// of them (leading zeros); returns where they start.
inline char* WriteDigitsBefore(char* end, std::uint64_t value, int minDigits = 1) {
    char* p = end;
    while (value >= 100) {
        p -= 2;
        std::memcpy(p, kDigitPairs + 2 * (value % 100), 2);
        value /= 100;
        minDigits -= 2;
    }
    if (value >= 10) {
        p -= 2;
        std::memcpy(p, kDigitPairs + 2 * value, 2);
        minDigits -= 2;
    } else {
        *--p = static_cast<char>('0' + value);
        --minDigits;
    }
    for (; minDigits > 0; --minDigits) *--p = '0';
    return p;
}

// How many decimal digits `value` has: 1 for 0.
inline int DecimalDigitCount(std::uint64_t value) {
    int count = 1;
    for (; value >= 10000; value /= 10000) count += 4;
    if (value >= 1000) return count + 3;
    if (value >= 100) return count + 2;
    return value >= 10 ? count + 1 : count;
}

// Writes `value` at `out`, returns the end: "0", "65535". Written in place, no copy:
// the exports call this for every sample.
inline char* WriteUnsignedDecimal(char* out, std::uint64_t value) {
    char* const end = out + DecimalDigitCount(value);
    WriteDigitsBefore(end, value);
    return end;
}

// Writes a value below 65536 at `out`, which needs room for 8 characters whatever the
// value; returns the end. No branch on the digit count: curve samples jump between one
// and three digits, and mispredicted branches cost more than the digits. The five
// digits are put together in a register and stored at once (building them in memory
// and copying from there stalls the store-to-load path).
inline char* WriteUint16Decimal(char* out, std::uint16_t value) {
    const int count = 1 + (value >= 10) + (value >= 100) + (value >= 1000) + (value >= 10000);
    if constexpr (std::endian::native == std::endian::little) {
        const unsigned rest = value % 10000u;
        std::uint16_t high = 0;
        std::uint16_t low = 0;
        std::memcpy(&high, kDigitPairs + 2 * (rest / 100), 2);
        std::memcpy(&low, kDigitPairs + 2 * (rest % 100), 2);
        // Byte k holds the k-th of the five digits, leading zeros included.
        const std::uint64_t digits = (std::uint64_t{'0'} + value / 10000u) | std::uint64_t{high} << 8 |
                                     std::uint64_t{low} << 24;
        const std::uint64_t shown = digits >> (8 * (5 - count));
        std::memcpy(out, &shown, 8);
        return out + count;
    } else {
        return WriteUnsignedDecimal(out, value);
    }
}

// Writes `value` at `out`, a minus before negatives.
inline char* WriteSignedDecimal(char* out, std::int64_t value) {
    std::uint64_t magnitude = static_cast<std::uint64_t>(value);
    if (value < 0) {
        *out++ = '-';
        magnitude = 0 - magnitude;  // INT64_MIN too
    }
    return WriteUnsignedDecimal(out, magnitude);
}

}  // namespace pelm
