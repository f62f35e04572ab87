#include "devices/hearthistory.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace pelm {

namespace {

// Whole numbers this small add up exactly in any order, so their running sum equals
// the filter's sum from entry 0 on.
bool IsWhole(double x) { return std::fabs(x) < 1e12 && x == std::trunc(x); }

}  // namespace

void HeartHistory::First(double value) {
    StopTurning();
    values_[0] = value;
}

double HeartHistory::Push(std::size_t n, double value) {
    if (n >= Size) return Turn(value);
    StopTurning();
    for (std::size_t i = n - 1; i > 0; --i) values_[i] = values_[i - 1];
    values_[0] = value;
    double sum = 0;
    for (std::size_t i = 0; i < n; ++i) sum += values_[i];
    return sum > 0 ? sum / static_cast<double>(n) : value;
}

// Back to entry 0 first, for the in-place shift after a reset.
void HeartHistory::StopTurning() {
    if (!turning_) return;
    std::rotate(values_.begin(), values_.begin() + static_cast<std::ptrdiff_t>(head_), values_.end());
    head_ = 0;
    turning_ = false;
}

double HeartHistory::Turn(double value) {
    if (!turning_) {
        turning_ = true;
        wholeSum_ = 0;
        fractions_ = 0;
        for (double h : values_) {
            if (IsWhole(h)) wholeSum_ += h;
            else ++fractions_;
        }
    }
    head_ = (head_ == 0 ? Size : head_) - 1;
    double& slot = values_[head_];  // entry 49 leaves
    if (IsWhole(slot)) wholeSum_ -= slot;
    else --fractions_;
    slot = value;
    if (IsWhole(value)) wholeSum_ += value;
    else ++fractions_;
    double sum = wholeSum_;
    if (fractions_ > 0) {
        sum = 0;
        for (std::size_t i = 0; i < Size; ++i) sum += Entry(i);
    }
    return sum > 0 ? sum / static_cast<double>(Size) : value;
}

}  // namespace pelm
