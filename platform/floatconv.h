#pragma once
// The one guarded float-to-integer conversion. Values from files and devices may be
// NaN, infinite or far out of range; converting those with a plain cast is undefined.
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
// original runtime), with the same guards.
template <typename Int>
Int RoundToInt(double value) {
    if (!std::isfinite(value)) return TruncToInt<Int>(value);
    return TruncToInt<Int>(std::nearbyint(value));
}

}  // namespace pelm
