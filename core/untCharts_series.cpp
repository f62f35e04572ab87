// The interval bars, the per-training points and the force-curve series.
#include <array>
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "core/chartmodel.h"
#include "core/qdUtils.h"
#include "core/untCharts.h"
#include "core/untCompute.h"

namespace pelm {

namespace {

// Looks up a catalogue entry by parameter number. Any negative number, or one at or past N, gives
// nullptr, so callers can skip scaling for parameters that are not in the catalogue.
template <std::size_t N>
const ParameterType* EntryOf(const std::array<ParameterType, N>& catalogue, int param) {
    return param >= 0 && static_cast<std::size_t>(param) < N ? &catalogue[static_cast<std::size_t>(param)] : nullptr;
}

// The capacity passed to AddSeries for every interval bar series.
constexpr std::size_t kIntervalBarCapacity = 100;

// Adds one bar series in the training's colour and keeps it out of the legend. With the 3D view
// on, bars take 70 percent width and are not placed side by side; otherwise they take 90 percent
// and sit side by side. Y values count as date-time when the parameter's format is a time format.
ChartSeries& NewIntervalSeries(ChartModel& chart, const TTraining& t, int param, bool marks) {
    ChartSeries& s = chart.AddSeries(ChartSeriesKind::Bar, kIntervalBarCapacity);
    s.color = t.Header.Color;
    s.showInLegend = false;
    s.marksVisible = marks;
    s.yDateTime = IsTimeFormat(GetIntervalParamFormat(param));
    s.barWidthPercent = chart.view3D.enabled ? 70 : 90;
    s.barsSideBySide = !chart.view3D.enabled;
    return s;
}

// Interval `index` of the training, or a zero bar when it has none.
void AddIntervalPoint(ChartSeries& s, const TTraining& t, int param, int index, double x) {
    // The bounds check also rejects a negative index, so any index outside Intervals leaves the
    // value at 0.
    float value = 0.0f;
    if (index >= 0 && static_cast<std::size_t>(index) < t.Intervals.size())
        value = GetIntervalParamValue(t.Intervals[static_cast<std::size_t>(index)], param);
    ChartPoint& pt = s.points.emplace_back();
    pt.x = x;
    pt.y = value;
    pt.color = t.Header.Color;
    // Mark text is formatted only for series whose marks are shown.
    if (s.marksVisible) pt.markText = FormatParameterValue(GetIntervalParamFormat(param), value);
}

}  // namespace

// An unknown parameter leaves the axis untouched. In double mode the range starts at Min..Max, and
// each interval above the current top widens it by twice the span. With Min 0 and Max 100, a value
// of 150 gives hi 300, and a later 350 gives hi 900. Each interval is checked once in order, so
// one value of 1000 only reaches 300. The increment is always a tenth of the span.
void ScaleIntervalAxis(ChartAxis& axis, const TTraining& training, int param) {
    const ParameterType* p = EntryOf(IntervalParameters, param);
    if (!p) return;
    switch (p->AxisMode) {
        case AxisModeAuto: axis.SetAutomatic(); break;
        case AxisModeDouble: {
            const double lo = p->Min;
            double hi = p->Max;
            for (const TVtgInterval& interval : training.Intervals)
                if (GetIntervalParamValue(interval, param) > hi) hi += 2.0 * (hi - lo);
            axis.SetManual(lo, hi, (hi - lo) / 10.0);
            break;
        }
        case AxisModeManual: axis.SetManual(p->Min, p->Max, p->Increment); break;
        default: break;
    }
}

// Bars for intervals 0..lastIndex sit at x 1..lastIndex+1. A negative param skips scaling but
// still adds the series, and a negative lastIndex leaves it empty.
void BuildIntervalChart(ChartModel& chart, const TTraining& training, int param, int lastIndex, bool marks) {
    if (param >= 0) ScaleIntervalAxis(chart.left, training, param);
    ChartSeries& s = NewIntervalSeries(chart, training, param, marks);
    for (int i = 0; i <= lastIndex; ++i) AddIntervalPoint(s, training, param, i, i + 1);
}

// counter holds the x of the last bar across calls. A new series resets it, so its first bar lands
// at x 1. Otherwise the bar is appended to the last series in the chart.
void AddIntervalBar(ChartModel& chart, const TTraining& training, int& counter, int param, int index,
                    bool marks, bool newSeries) {
    if (newSeries) {
        ScaleIntervalAxis(chart.left, training, param);
        NewIntervalSeries(chart, training, param, marks);
        counter = 0;
    }
    // Without a new series and with none in the chart, there is nowhere to put the bar.
    if (chart.series.empty()) return;
    ++counter;
    AddIntervalPoint(chart.series.back(), training, param, index, counter);
}

// Called once per training point. In double mode the first call widens the axis and sets Min..Max.
// Each later value above the maximum grows it once by twice the span: with 0..50 and a value of
// 60, the maximum becomes 150 and the increment 15.
void ScaleTrainingAxis(ChartAxis& axis, const TTraining& training, int param, bool first) {
    const ParameterType* p = EntryOf(TrainingParameters, param);
    if (!p) return;
    switch (p->AxisMode) {
        case AxisModeAuto: axis.SetAutomatic(); break;
        case AxisModeDouble:
            // Automatic bounds are switched off so the minimum and maximum set here are the ones
            // used.
            axis.automaticMinimum = axis.automaticMaximum = false;
            if (first) {
                axis.Widen();
                axis.minimum = p->Min;
                axis.maximum = p->Max;
            } else if (GetTrainingParamValue(training, param) > axis.maximum) {
                axis.maximum += 2.0 * (axis.maximum - axis.minimum);
            }
            axis.increment = (axis.maximum - axis.minimum) / 10.0;
            break;
        case AxisModeManual: axis.SetManual(p->Min, p->Max, p->Increment); break;
        default: break;
    }
}

namespace {

// Sets the series' x and y date-time flags on every call, so the last point added decides them.
void AddTrainingPoint(ChartSeries& s, const TTraining& t, std::string_view label, double x, int param,
                      bool byDate, TColor color) {
    s.xDateTime = byDate;
    s.yDateTime = IsTimeFormat(GetTrainingParamFormat(param));
    ChartPoint& pt = s.points.emplace_back();
    pt.x = x;
    pt.y = GetTrainingParamValue(t, param);
    pt.color = color;
    pt.label = std::string(label);
    pt.markText = FormatTrainingParam(t, param);
}

}  // namespace

// x is the training date when byDate is set, otherwise its index. Index 1 counts as the first
// point and resets the axis range. The left values go to series 0, and the right values go to
// series 1, or to series 0 when the left is hidden. Right points are always black.
void AddTrainingPoints(ChartModel& chart, const TTraining& training, std::string_view label, int index,
                       int leftParam, int rightParam, bool showLeft, bool showRight, bool byDate) {
    const double x = byDate ? training.Header.Date : static_cast<double>(index);
    if (showLeft) {
        if (leftParam >= 0) ScaleTrainingAxis(chart.left, training, leftParam, index == 1);
        if (!chart.series.empty())
            AddTrainingPoint(chart.series[0], training, label, x, leftParam, byDate, training.Header.Color);
    }
    if (showRight) {
        if (rightParam >= 0) ScaleTrainingAxis(chart.right, training, rightParam, index == 1);
        const std::size_t k = showLeft ? 1 : 0;
        if (k < chart.series.size()) AddTrainingPoint(chart.series[k], training, label, x, rightParam, byDate, clBlack);
    }
}

namespace {

// A curve series holds exactly one curve's samples.
constexpr std::size_t kCurveCapacity = CurveSampleCount;

// The scaling choices for a single curve, with spacing as the x distance between neighbouring
// samples.
struct CurveScaling {
    bool force = false;
    int targetForce = 0;
    bool length = false;
    int targetLength = 0;
    double spacing = 0.0;
};

// The 80 samples of one curve, stretched to the target length and scaled to the target
// peak force as asked.
void AddCurveSeries(ChartModel& chart, const TTraining& t, const TVtgForceCurve& curve,
                    const TVtgStrokeData& stroke, const CurveScaling& scaling, TColor color) {
    ChartSeries& s = chart.AddSeries(ChartSeriesKind::Line, kCurveCapacity);
    s.color = color;
    s.penStyle = PenStyleFromByte(t.Header.PenStyle);
    s.penWidth = t.Header.PenWidth;
    // The length factor is StrokeLength over targetLength: a 150 stroke with a target of 100 gives
    // 1.5, so sample i is read from source position i * 1.5.
    const float factor =
        scaling.length ? SafeDivide(stroke.StrokeLength, static_cast<float>(scaling.targetLength)) : 1.0f;
    std::array<std::uint16_t, CurveSampleCount> source{};
    std::memcpy(source.data(), curve.Samples, sizeof curve.Samples);  // packed member
    std::array<float, CurveSampleCount> samples{};
    ResampleCurve(source, samples, factor);
    // The force factor is targetForce over PeakForce: a target of 500 with a peak of 400 gives
    // 1.25.
    const float forceFactor =
        scaling.force ? SafeDivide(static_cast<float>(scaling.targetForce), stroke.PeakForce) : 1.0f;
    // x runs from spacing up to CurveSampleCount * spacing, so the first sample is not at 0.
    for (int k = 1; k <= CurveSampleCount; ++k) {
        const double y = static_cast<double>(samples[static_cast<std::size_t>(k - 1)]) * forceFactor;
        s.points.push_back({k * scaling.spacing, y, color, {}, {}});
    }
}

}  // namespace

// Draws every stroke's curve as one polyline series in the inverted colour. All strokes share
// lineX, and stroke i fills lineY from (i-1) * CurveSampleCount for CurveSampleCount values.
void AddAllForceCurves(ChartModel& chart, const TTraining& training, bool scaleForce, int targetForce,
                       bool scaleLength, int targetLength) {
    const TVtgHeader& h = training.Header;
    if (h.Active == 0) return;
    // Element 0 is left out, and last is capped so that both Curves and Strokes can be indexed up
    // to it.
    const int last = std::min(StrokeCount(training), static_cast<int>(training.Curves.size()) - 1);
    if (last < 1 || h.CurrentStroke <= 0) return;
    const double spacing = GetCurveSampleSpacing(training.Ini);
    ChartSeries& s = chart.AddSeries(ChartSeriesKind::Polylines);
    s.color = InvertColor(h.Color);
    s.penStyle = PenStyleFromByte(h.PenStyle);
    s.penWidth = h.PenWidth;
    s.showInLegend = false;
    s.lineX.resize(CurveSampleCount);
    for (int k = 1; k <= CurveSampleCount; ++k) s.lineX[static_cast<std::size_t>(k - 1)] = k * spacing;
    s.lineY.resize(static_cast<std::size_t>(last) * CurveSampleCount);
    // The buffers are reused for each stroke; each pass overwrites them fully.
    std::array<std::uint16_t, CurveSampleCount> source{};
    std::array<float, CurveSampleCount> samples{};
    for (int i = 1; i <= last; ++i) {
        const TVtgStrokeData& stroke = training.Strokes[static_cast<std::size_t>(i)];
        const TVtgForceCurve& curve = training.Curves[static_cast<std::size_t>(i)];
        // The factors and the sums as the single curves take them, so both draw alike.
        const float factor =
            scaleLength ? SafeDivide(stroke.StrokeLength, static_cast<float>(targetLength)) : 1.0f;
        std::memcpy(source.data(), curve.Samples, sizeof curve.Samples);  // packed member
        ResampleCurve(source, samples, factor);
        const float forceFactor =
            scaleForce ? SafeDivide(static_cast<float>(targetForce), stroke.PeakForce) : 1.0f;
        float* out = s.lineY.data() + static_cast<std::size_t>(i - 1) * CurveSampleCount;
        for (std::size_t k = 0; k < CurveSampleCount; ++k)
            out[k] = static_cast<float>(static_cast<double>(samples[k]) * forceFactor);
    }
}

// With showAll, one line series per stroke in the inverted colour comes first. Then one series in
// the training's colour is added. DisplayMode 0 takes the current stroke if it is within last, 1
// takes element 0, and 2 takes the curve of the interval at IntervalIndex. Any other case adds
// nothing more.
void AddForceCurveSeries(ChartModel& chart, const TTraining& training, bool scaleForce, int targetForce,
                         bool scaleLength, int targetLength, bool showAll) {
    const TVtgHeader& h = training.Header;
    if (h.Active == 0) return;
    const int last = std::min(StrokeCount(training), static_cast<int>(training.Curves.size()) - 1);
    if (last < 1 || h.CurrentStroke <= 0) return;
    const CurveScaling scaling{scaleForce, targetForce, scaleLength, targetLength,
                               GetCurveSampleSpacing(training.Ini)};
    if (showAll) {
        const TColor inverse = InvertColor(h.Color);
        for (int i = 1; i <= last; ++i)
            AddCurveSeries(chart, training, training.Curves[static_cast<std::size_t>(i)],
                           training.Strokes[static_cast<std::size_t>(i)], scaling, inverse);
    }
    // curve and stroke are always set together, so stroke is non-null whenever curve is.
    const TVtgForceCurve* curve = nullptr;
    const TVtgStrokeData* stroke = nullptr;
    if (h.DisplayMode == 0 && h.CurrentStroke <= last) {
        curve = &training.Curves[static_cast<std::size_t>(h.CurrentStroke)];
        stroke = &training.Strokes[static_cast<std::size_t>(h.CurrentStroke)];
    } else if (h.DisplayMode == 1) {
        curve = &training.Curves[0];
        stroke = &training.Strokes[0];
    } else if (h.DisplayMode == 2 && h.IntervalIndex >= 0 &&
               static_cast<std::size_t>(h.IntervalIndex) < training.Intervals.size()) {
        const TVtgInterval& interval = training.Intervals[static_cast<std::size_t>(h.IntervalIndex)];
        curve = &interval.Curve;
        stroke = &interval.Stroke;
    }
    if (curve) AddCurveSeries(chart, training, *curve, *stroke, scaling, h.Color);
}

}  // namespace pelm
