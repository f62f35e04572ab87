// The split table: whole splits of a training by strokes, distance or time.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "core/qdUtils.h"
#include "core/untCharts.h"
#include "core/untCompute.h"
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
            plan.total = static_cast<float>(StrokeCount(t));
            plan.size = pick(strokeChoice, SplitStrokeSizes.size(), FixedSize(SplitStrokeSizes, strokeChoice));
            break;
        case 1:
            plan.total = ShownWorkout(t).Distance;
            plan.size = pick(distanceChoice, SplitDistanceSizes.size(), FixedSize(SplitDistanceSizes, distanceChoice));
            break;
        case 2:
            plan.total = ShownWorkout(t).Time;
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

namespace {

// Where a split begins and ends: stroke indices with the fractions of the strokes at the
// boundaries. A split past the last stroke has no span and shows only its number.
struct SplitSpan {
    int start = 0;
    float startFraction = 0.0f;
    int end = 0;
    float endFraction = 0.0f;
    bool filled = false;
};

std::vector<SplitSpan> FindSplitSpans(std::span<const TVtgStrokeData> strokes, int splitType, float size, int rows) {
    std::vector<SplitSpan> spans(static_cast<std::size_t>(rows));
    std::size_t start = 0;
    float startFraction = 0.0f;
    for (int r = 1; r <= rows; ++r) {
        const float boundary = static_cast<float>(r) * size;
        float prev = 0.0f;
        bool found = false;
        for (std::size_t i = start; i < strokes.size(); ++i) {
            const float v = SplitPosition(strokes[i], i, splitType);
            if (v < boundary) {
                prev = v;
                continue;
            }
            const float endFraction = SafeDivide(v - boundary, v - prev);
            spans[static_cast<std::size_t>(r - 1)] = {static_cast<int>(start), startFraction, static_cast<int>(i),
                                                      endFraction, true};
            start = i;
            startFraction = endFraction;
            found = true;
            break;
        }
        // Boundaries only grow: once one lies past the last stroke, so do the rest.
        if (!found) break;
    }
    return spans;
}

// What the split rows show, copied at the fill: their texts are made when asked.
struct SplitRowSource {
    std::vector<TVtgStrokeData> strokes;
    std::vector<std::int32_t> params;  // per column 1..
    std::vector<std::string> formats;
    std::vector<SplitSpan> spans;      // per row 1..
};

}  // namespace

bool FillSplitGrid(const TTraining& training, TextGrid& grid, int splitType, int strokeChoice,
                   int distanceChoice, int timeChoice, std::int32_t custom, std::int32_t factor) {
    const SplitPlan plan =
        PlanSplits(training, splitType, strokeChoice, distanceChoice, timeChoice, custom, factor);
    const double quotient = std::trunc(static_cast<double>(SafeDivide(plan.total, plan.size)));
    if (!(quotient >= 1.0)) return false;
    const int rows = static_cast<int>(std::min(quotient, static_cast<double>(MaxSplitRows)));

    auto source = std::make_shared<SplitRowSource>();
    source->strokes = training.Strokes;
    source->params = SplitParameterOrder;
    for (const std::int32_t param : source->params) source->formats.push_back(GetSplitParamFormat(param));
    source->spans = FindSplitSpans(source->strokes, splitType, plan.size, rows);
    grid.SetMadeRows(1, rows, [source = std::shared_ptr<const SplitRowSource>(std::move(source))](int col, int row) {
        if (col == 0) return Format("%4.0f", {row});
        const SplitSpan& span = source->spans[static_cast<std::size_t>(row - 1)];
        const auto k = static_cast<std::size_t>(col - 1);
        if (!span.filled || k >= source->params.size()) return std::string();
        return FormatParameterValue(source->formats[k],
                                    GetSplitParamValue(source->strokes, source->params[k], span.start,
                                                       span.startFraction, span.end, span.endFraction));
    });
    return true;
}

}  // namespace pelm
