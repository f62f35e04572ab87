/*
 * Cuts a training into equal splits by stroke count, distance or time and fills one grid row per
 * whole split. SplitSize turns the user's list choice into a size. FillSplitGrid walks the strokes
 * once, carrying each split's end stroke and fraction over as the next split's start, and passes
 * both to FormatSplitParam for every parameter column.
 */
#include "core/untSplits.h"

#include <cmath>
#include <cstdio>

#include "core/untCharts.h"

namespace pelm {

namespace {

// Element 0 of Strokes is the session average, so strokes 0..N give a total of N strokes.
float SplitTotal(const TTraining& training, int splitType) {
    switch (splitType) {
        case 0: return training.Strokes.empty() ? 0.0f : static_cast<float>(training.Strokes.size() - 1);
        case 1: return training.Workout.Distance;
        case 2: return training.Workout.Time;
        default: return 0.0f;
    }
}

template <std::size_t N>
float FixedSize(const std::array<float, N>& sizes, int choice) {
    return choice >= 0 && static_cast<std::size_t>(choice) < N ? sizes[static_cast<std::size_t>(choice)] : 0.0f;
}

float StrokeValue(const TTraining& training, int splitType, std::size_t i) {
    if (splitType == 0) return static_cast<float>(i);
    return splitType == 1 ? training.Strokes[i].Distance : training.Strokes[i].Time;
}

}  // namespace

float SplitSize(const TTraining& training, int splitType, int choice, std::int32_t custom, std::int32_t factor) {
    const float total = SplitTotal(training, splitType);
    // Custom and Factor come right after the fixed sizes.
    const int customIndex = splitType == 1 ? 5 : 6;
    if (splitType < 0 || splitType > 2) return 0.0f;
    if (choice == customIndex) return static_cast<float>(custom);
    // Factor splits the whole session into that many equal parts, e.g. 2000 m with factor 4 gives
    // 500 m.
    if (choice == customIndex + 1) return SafeDivide(total, static_cast<float>(factor));
    switch (splitType) {
        case 0: return FixedSize(SplitStrokeSizes, choice);
        case 1: return FixedSize(SplitDistanceSizes, choice);
        default: return FixedSize(SplitTimeSizes, choice);
    }
}

bool FillSplitGrid(const TTraining& training, TextGrid& grid, int splitType, std::uint8_t strokeChoice,
                   std::uint8_t distanceChoice, std::uint8_t timeChoice, std::int32_t custom,
                   std::int32_t factor) {
    const int choice = splitType == 0 ? strokeChoice : splitType == 1 ? distanceChoice : timeChoice;
    const float size = SplitSize(training, splitType, choice, custom, factor);
    const double quotient = SafeDivide(SplitTotal(training, splitType), size);
    // Only whole splits are shown; the stroke number bounds the count.
    const int rows = quotient < 1.0 ? 0 : static_cast<int>(std::min(std::trunc(quotient), 65535.0));
    // Returning before SetSize leaves the grid untouched.
    if (rows < 1) return false;
    grid.SetSize(grid.ColCount(), rows + 1);
    std::size_t start = 0;
    float startFraction = 0.0f;
    char number[32];
    for (int r = 1; r <= rows; ++r) {
        for (int c = 0; c < grid.ColCount(); ++c) grid.SetCell(c, r, {});
        std::snprintf(number, sizeof number, "%4.0f", static_cast<double>(r));
        grid.SetCell(0, r, number);
        const float boundary = static_cast<float>(r) * size;
        float previous = 0.0f;
        // Scans on from the last split's end stroke for the first stroke reaching r*size; if none
        // reaches it, the row keeps only its number.
        for (std::size_t i = start; i < training.Strokes.size(); ++i) {
            const float v = StrokeValue(training, splitType, i);
            if (v < boundary) {
                previous = v;
                continue;
            }
            // The share of stroke i's step lying past the boundary, e.g. 95 m then 105 m around a
            // 100 m boundary gives 0.5.
            const float endFraction = SafeDivide(v - boundary, v - previous);
            for (std::size_t j = 0; j < SplitParameterOrder.size(); ++j) {
                grid.SetCell(static_cast<int>(j) + 1, r,
                             FormatSplitParam(training.Strokes, SplitParameterOrder[j], static_cast<int>(start),
                                              startFraction, static_cast<int>(i), endFraction));
            }
            start = i;
            startFraction = endFraction;
            break;
        }
    }
    return true;
}

}  // namespace pelm
