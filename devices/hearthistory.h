#pragma once
// The heart filter's history of 50 values: each pulse moves the first n entries back by
// one, puts the new value at entry 0 and takes the mean of entries 0 .. n - 1. Until 50
// pulses were counted part of it is shifted in place; from then on the whole history
// moves, so it turns instead, and the sum of its whole-number entries (exact in any
// order) is kept beside it. Heart values are whole numbers except a rejected jump's
// bound; while one of those is held the sum is taken in the filter's order, entry 0 first.
#include <array>
#include <cstddef>

namespace pelm {

class HeartHistory {
public:
    static constexpr std::size_t Size = 50;

    // The first pulse after a reset: entry 0 alone.
    void First(double value);
    // Entries 0 .. n-2 move to 1 .. n-1, value is entry 0; the mean of the first n
    // when their sum is positive, else value. n is 1 .. Size.
    double Push(std::size_t n, double value);

private:
    double& Entry(std::size_t i) { return values_[(head_ + i) % Size]; }
    void StopTurning();
    double Turn(double value);

    std::array<double, Size> values_{};
    std::size_t head_ = 0;  // entry i is values_[(head_ + i) % Size]
    bool turning_ = false;
    double wholeSum_ = 0;
    int fractions_ = 0;  // entries that are not whole numbers
};

}  // namespace pelm
