// The split table: whole splits of a training by strokes, distance or time.
#include <algorithm>
#include <cmath>

#include "core/qdUtils.h"
#include "core/untCharts.h"
#include "platform/format.h"

namespace pelm {

namespace {

// The fixed size of a choice; 0 (no rows) for a choice past the table.
template <std::size_t N>
float FixedSize(const std::array<float, N>& sizes, int choice) {
    return choice >= 0 && static_cast<std::size_t>(choice) < N ? sizes[static_cast<std::size_t>(choice)] : 0.0f;
}

struct SplitPlan {
    float total = 0.0f;
    float size = 0.0f;
};

SplitPlan PlanSplits(const TTraining& t, int splitType, int strokeChoice, int distanceChoice,
                     int timeChoice, std::int32_t custom, std::int32_t factor) {
    SplitPlan plan;
    // Custom and factor entries sit right after the fixed sizes of each list.
    auto pick = [&](int choice, std::size_t fixedCount, float fixed) {
        if (choice == static_cast<int>(fixedCount)) return static_cast<float>(custom);
        if (choice == static_cast<int>(fixedCount) + 1)
            return SafeDivide(plan.total, static_cast<float>(factor));
        return fixed;
    };
    switch (splitType) {
        case 0:
            plan.total = t.Strokes.empty() ? 0.0f : static_cast<float>(t.Strokes.size() - 1);
            plan.size = pick(strokeChoice, SplitStrokeSizes.size(), FixedSize(SplitStrokeSizes, strokeChoice));
            break;
        case 1:
            plan.total = t.Workout.Distance;
            plan.size = pick(distanceChoice, SplitDistanceSizes.size(), FixedSize(SplitDistanceSizes, distanceChoice));
            break;
        case 2:
            plan.total = t.Workout.Time;
            plan.size = pick(timeChoice, SplitTimeSizes.size(), FixedSize(SplitTimeSizes, timeChoice));
            break;
        default: break;
    }
    return plan;
}

float SplitPosition(const TVtgStrokeData& stroke, std::size_t index, int splitType) {
    if (splitType == 0) return static_cast<float>(index);
    return splitType == 1 ? stroke.Distance : stroke.Time;
}

}  // namespace

bool FillSplitGrid(const TTraining& training, TextGrid& grid, int splitType, int strokeChoice,
                   int distanceChoice, int timeChoice, std::int32_t custom, std::int32_t factor) {
    const SplitPlan plan =
        PlanSplits(training, splitType, strokeChoice, distanceChoice, timeChoice, custom, factor);
    const double quotient = std::trunc(static_cast<double>(SafeDivide(plan.total, plan.size)));
    if (!(quotient >= 1.0)) return false;
    const int rows = static_cast<int>(std::min(quotient, static_cast<double>(MaxSplitRows)));

    grid.SetSize(grid.ColCount(), rows + 1);
    for (int r = 1; r <= rows; ++r) grid.rows[static_cast<std::size_t>(r)].assign(static_cast<std::size_t>(grid.ColCount()), {});

    const std::span<const TVtgStrokeData> strokes(training.Strokes);
    std::size_t start = 0;
    float startFraction = 0.0f;
    bool pastLastStroke = false;
    for (int r = 1; r <= rows; ++r) {
        grid.SetCell(0, r, Format("%4.0f", {r}));
        // Boundaries only grow: once one lies past the last stroke, so do the rest.
        if (pastLastStroke) continue;
        pastLastStroke = true;
        const float boundary = static_cast<float>(r) * plan.size;
        float prev = 0.0f;
        for (std::size_t i = start; i < strokes.size(); ++i) {
            const float v = SplitPosition(strokes[i], i, splitType);
            if (v < boundary) {
                prev = v;
                continue;
            }
            const float endFraction = SafeDivide(v - boundary, v - prev);
            for (std::size_t j = 0; j < SplitParameterOrder.size(); ++j)
                grid.SetCell(static_cast<int>(j) + 1, r,
                             FormatSplitParam(strokes, SplitParameterOrder[j], static_cast<int>(start),
                                              startFraction, static_cast<int>(i), endFraction));
            start = i;
            startFraction = endFraction;
            pastLastStroke = false;
            break;
        }
    }
    return true;
}

}  // namespace pelm
