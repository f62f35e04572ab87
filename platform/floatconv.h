#pragma once
// The guarded conversions from double: to an integer, and to a Single. Values from files
// and devices may be NaN, infinite or far out of range; a plain cast of those is undefined.
#include <cmath>
#include <limits>
#include <type_traits>

namespace pelm {

// Truncates toward zero. NaN gives 0; values beyond the type's range give the nearest bound.
template <typename Int>
constexpr Int TruncToInt(double value) {
    static_assert(std::is_integral_v<Int>);
    if (!(value == value)) return 0;  // NaN
    constexpr double lo = static_cast<double>(std::numeric_limits<Int>::min());
    constexpr double hi = static_cast<double>(std::numeric_limits<Int>::max());
    if (value <= lo) return std::numeric_limits<Int>::min();
    if (value >= hi) return std::numeric_limits<Int>::max();
    return static_cast<Int>(value);
}

// Rounds to the nearest integer, halves to the even neighbour (the Round of the
// Windows runtime), with the same guards.
template <typename Int>
Int RoundToInt(double value) {
    if (!std::isfinite(value)) return TruncToInt<Int>(value);
    return TruncToInt<Int>(std::nearbyint(value));
}

// The largest Single plus half a step: from here on a double rounds to an infinite Single.
inline constexpr double kSingleOverflow = 3.4028235677973366e38;

// A double as a Single, rounded as the hardware rounds it; NaN stays NaN.
inline float RoundToSingle(double value) {
    constexpr double singleMax = std::numeric_limits<float>::max();
    if (std::fabs(value) >= kSingleOverflow)
        return value > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
    if (std::fabs(value) > singleMax) return static_cast<float>(std::copysign(singleMax, value));
    return static_cast<float>(value);
}

}  // namespace pelm
