// The stroke chart builders: axis scaling by a stroke parameter and the series of one
// training's strokes.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "core/chartmodel.h"
#include "core/qdUtils.h"
#include "core/untCharts.h"
#include "core/untCompute.h"
#include "platform/floatconv.h"

namespace pelm {

namespace {

// Looks up a stroke parameter's catalogue entry; any index outside 0..StrokeParameterCount-1 gives
// null, which callers treat as "no entry" and stop.
const ParameterType* StrokeEntry(int param) {
    return param >= 0 && param < StrokeParameterCount ? &StrokeParameters[static_cast<std::size_t>(param)]
                                                      : nullptr;
}

// The last stroke a chart draws: a record being rowed keeps room ahead of its strokes,
// filled in place as the strokes arrive. -1 without even the average element.
int LastIndex(const TTraining& t) { return t.Strokes.empty() ? -1 : StrokeCount(t); }

// Reads one stroke's parameter through the training's settings Ini. The index is not checked here,
// so callers must keep it within 0..LastIndex(t).
float StrokeValue(const TTraining& t, int index, int param) {
    return GetStrokeParamValue(t.Strokes[static_cast<std::size_t>(index)], param, t.Ini);
}

}  // namespace

// Double: from the third stroke in a row above the top, each further one lifts the top
// by one catalogue range. Resumable: the state after the last stroke scanned carries on
// when strokes are added.
void StrokeAxisLift::Continue(const TTraining& t, int param, double range) {
    // `next` is the resume point: the loop advances it past every stroke scanned, so a later call
    // only looks at strokes added since. Example with hi 50 and range 100, values 60, 70, 80, 90:
    // 60 and 70 raise the counter to 2, 80 lifts hi to 150, and 90 is not above 150.
    for (const int last = LastIndex(t); next <= last; ++next) {
        const float v = StrokeValue(t, next, param);
        if (v > hi) {
            // After a lift the counter stays at 2, so the next stroke above the new top lifts it
            // again at once.
            if (counter >= 2)
                hi += range;
            else
                ++counter;
        } else {
            // Any stroke at or below the top ends the run of strokes above it.
            counter = 0;
        }
    }
}

namespace {

// The mean of the positive values of the ten strokes up to the reference stroke: the
// current one, or the newest with a value when the current one is not the last.
double RecentAverage(const TTraining& t, int param, double range) {
    // The reference stays the current stroke unless that stroke is before the last one. In that
    // case it moves to the newest stroke, from stroke 1 up, that has a positive value. If no
    // stroke has one, the reference stays the current stroke.
    const int last = LastIndex(t);
    int reference = t.Header.CurrentStroke;
    if (reference < last) {
        for (int i = last; i >= 1; --i) {
            if (StrokeValue(t, i, param) > 0) {
                reference = i;
                break;
            }
        }
    }
    double sum = 0.0;
    int count = 0;
    // The window runs from reference-9 to reference, clipped to stroke 1 and to the last stroke.
    // Example: reference 4 covers strokes 1..4, and reference 30 covers strokes 21..30.
    for (int i = std::max(1, reference - 9); i <= std::min(reference, last); ++i) {
        const float v = StrokeValue(t, i, param);
        if (v > 0) {
            sum += v;
            ++count;
        }
    }
    // When no stroke in the window is positive, the result is half the catalogue range: Min 20 and
    // Max 40 give 10.
    return count > 0 ? sum / count : range / 2.0;
}

}  // namespace

void ScaleStrokeAxis(ChartAxis& axis, const TTraining& training, int param, bool useCatalogue,
                     bool allowRange) {
    // A fresh lift, so every call scans from the start and carries nothing between calls.
    StrokeAxisLift lift;
    ScaleStrokeAxis(axis, training, param, useCatalogue, allowRange, lift);
}

void ScaleStrokeAxis(ChartAxis& axis, const TTraining& training, int param, bool useCatalogue,
                     bool allowRange, StrokeAxisLift& lift) {
    // A parameter with no catalogue entry leaves the axis untouched.
    const ParameterType* p = StrokeEntry(param);
    if (!p) return;
    int mode = p->AxisMode;
    // Callers pass the live flag as allowRange, so a chart that is not live scales a Range
    // parameter as Double.
    if (mode == AxisModeRange && !allowRange) mode = AxisModeDouble;
    const double range = static_cast<double>(p->Max) - static_cast<double>(p->Min);
    // Without the catalogue, Double and Range modes work from the axis's current limits. That is
    // why the updater restores those limits before each rescale.
    const double lo = useCatalogue ? p->Min : axis.minimum;
    const double hi = useCatalogue ? p->Max : axis.maximum;
    switch (mode) {
        case AxisModeAuto: axis.SetAutomatic(); break;
        case AxisModeDouble: {
            // Until some stroke past 2 has been scanned, the lift restarts from this call's top.
            // After that, the raised top carries over and only new strokes are scanned.
            if (lift.next <= 2) lift = {hi, 0, 2};
            lift.Continue(training, param, range);
            // Ten ticks from the bottom to the lifted top.
            axis.SetManual(lo, lift.hi, (lift.hi - lo) / 10.0);
            break;
        }
        // Manual mode always uses the catalogue limits and increment, whatever useCatalogue says.
        case AxisModeManual: axis.SetManual(p->Min, p->Max, p->Increment); break;
        case AxisModeRange: {
            const double average = RecentAverage(training, param, range);
            // Whole half-range steps; a wild average must not overflow the step count.
            double steps = 0.0;
            // An average below the top leaves the window at lo..hi. Otherwise the window moves up
            // by whole half-ranges until the average is inside. Example: Min 0 and Max 100 give
            // range 100. An average of 200 gives (200-100)/50 = 2, so steps is 3 and the axis
            // becomes 150..250.
            if (range != 0.0 && average >= hi)
                steps = static_cast<double>(RoundToInt<std::int32_t>((average - hi) / (range / 2.0))) + 1.0;
            axis.SetManual(lo + steps * range / 2.0, hi + steps * range / 2.0, range / 10.0);
            break;
        }
        default: break;
    }
}

namespace {

struct StrokeRange {
    // Stroke numbering starts charts at 2, and every range-based loop here begins there.
    int first = 2;
    int last = 0;
};

// From stroke 2 on; a live chart only the newest DataRange strokes that have rowed.
StrokeRange RangeOfStrokes(const TTraining& t, bool live) {
    // A chart that is not live takes strokes 2..LastIndex.
    StrokeRange r;
    r.last = LastIndex(t);
    if (!live) return r;
    int last = 0;
    // A live chart ends at the newest stroke from 2 on with a positive Distance. With none, last
    // stays 0 and the range is empty, since first (2) is greater than last (0).
    for (int i = LastIndex(t); i >= 2; --i) {
        if (t.Strokes[static_cast<std::size_t>(i)].Distance > 0) {
            last = i;
            break;
        }
    }
    r.last = last;
    // The window is cut only when the strokes exceed it. Example: DataRange 100 and last 250 give
    // first 150. The 64-bit sum keeps DataRange + 1 from overflowing.
    if (static_cast<std::int64_t>(DataRange) + 1 < last) r.first = last - DataRange;
    return r;
}

// The drawing style shared by one side's value series.
struct StrokeSeriesLook {
    ChartVerticalAxis axis = ChartVerticalAxis::Left;
    TColor color = clBlack;
    ChartPenStyle penStyle = ChartPenStyle::Solid;
    int penWidth = 1;
    ChartPointShape shape = ChartPointShape::Rectangle;
    bool marks = false;
    bool markBackground = false;  // marks boxed in the series colour
};

// The parameters behind a series' x and y values. It records whether each axis shows times, and
// keeps the y format used for mark texts.
struct StrokeAxes {
    int xParam = 0;
    int yParam = 0;
    bool xTime = false;
    bool yTime = false;
    std::string yFormat;
};

StrokeAxes AxesOf(int xParam, int yParam) {
    StrokeAxes a;
    a.xParam = xParam;
    a.yParam = yParam;
    a.xTime = IsTimeFormat(GetStrokeParamFormat(xParam));
    a.yFormat = GetStrokeParamFormat(yParam);
    a.yTime = IsTimeFormat(a.yFormat);
    return a;
}

ChartSeries& NewStrokeSeries(ChartModel& chart, ChartSeriesKind kind, const StrokeSeriesLook& look,
                             const StrokeAxes& axes, const StrokeRange& range) {
    // Room for every stroke of the range (at most DataRange of a live chart) at once.
    ChartSeries& s = chart.AddSeries(kind, static_cast<std::size_t>(std::max(range.last - range.first + 1, 0)));
    s.verticalAxis = look.axis;
    s.color = look.color;
    s.penStyle = look.penStyle;
    s.penWidth = look.penWidth;
    // The point shape matters only for point series.
    if (kind == ChartSeriesKind::Point) s.pointShape = look.shape;
    s.marksVisible = look.marks;
    if (look.markBackground) s.marksBackground = look.color;
    s.xDateTime = axes.xTime;
    s.yDateTime = axes.yTime;
    return s;
}

// This is the same test AppendValuePoints uses to keep a stroke. Counts made with it therefore
// match the number of points actually stored.
bool Plotted(const TTraining& t, int i, const StrokeAxes& axes) {
    return StrokeValue(t, i, axes.xParam) > 0 && StrokeValue(t, i, axes.yParam) > 0;
}

// The points of strokes from..to that have x > 0 and y > 0.
void AppendValuePoints(ChartSeries& s, const TTraining& t, int from, int to, const StrokeSeriesLook& look,
                       const StrokeAxes& axes) {
    for (int i = from; i <= to; ++i) {
        const float x = StrokeValue(t, i, axes.xParam);
        const float y = StrokeValue(t, i, axes.yParam);
        // Written as a negation so that NaN values are dropped as well.
        if (!(x > 0 && y > 0)) continue;
        ChartPoint& pt = s.points.emplace_back();
        pt.x = x;
        pt.y = y;
        pt.color = look.color;
        if (look.marks) pt.markText = FormatParameterValue(axes.yFormat, y);
    }
}

// Counts the points AppendValuePoints would add for from..to. This lets ExtendValues tell how many
// front points belong to strokes leaving the window.
int CountValuePoints(const TTraining& t, int from, int to, const StrokeAxes& axes) {
    int count = 0;
    for (int i = from; i <= to; ++i) count += Plotted(t, i, axes) ? 1 : 0;
    return count;
}

void AddValueSeries(ChartModel& chart, const TTraining& t, const StrokeRange& range, ChartSeriesKind kind,
                    const StrokeSeriesLook& look, const StrokeAxes& axes) {
    ChartSeries& s = NewStrokeSeries(chart, kind, look, axes, range);
    AppendValuePoints(s, t, range.first, range.last, look, axes);
}

// The mean of the positive values of strokes i-5..i+5 up to last (from stroke 2); false
// where no counted stroke is at or after i (the average stops at the newest), x or the
// mean is not above 0.
bool AverageAt(const TTraining& t, int i, int last, const StrokeAxes& axes, double& x, double& mean) {
    // The window is i-5..i+5, clipped to stroke 2 and to last. Example: i 10 with last 12 averages
    // the positive values of strokes 5..12. A point is kept only if one of the counted strokes is
    // at or after i.
    x = StrokeValue(t, i, axes.xParam);
    double sum = 0.0;
    int count = 0;
    bool reachesI = false;
    for (int j = std::max(i - 5, 2); j <= std::min(i + 5, last); ++j) {
        const float v = StrokeValue(t, j, axes.yParam);
        if (!(v > 0)) continue;
        sum += v;
        ++count;
        if (j >= i) reachesI = true;
    }
    mean = count > 0 ? sum / count : 0.0;
    return x > 0 && mean > 0 && reachesI;
}

// `last` is passed apart from `to`, so averages near the end can be computed exactly as they were
// when the range ended earlier.
void AppendAveragePoints(ChartSeries& s, const TTraining& t, int from, int to, int last, const StrokeAxes& axes) {
    double x = 0.0;
    double mean = 0.0;
    for (int i = from; i <= to; ++i)
        if (AverageAt(t, i, last, axes, x, mean)) s.points.push_back({x, mean, s.color, {}, {}});
}

// Uses the same test as AppendAveragePoints. Counts are only right when `last` matches the value
// used when those points were made.
int CountAveragePoints(const TTraining& t, int from, int to, int last, const StrokeAxes& axes) {
    double x = 0.0;
    double mean = 0.0;
    int count = 0;
    for (int i = from; i <= to; ++i) count += AverageAt(t, i, last, axes, x, mean) ? 1 : 0;
    return count;
}

// The moving average of the range's strokes, solid, width 1, in the given colour.
void AddAverageSeries(ChartModel& chart, const TTraining& t, const StrokeRange& range, TColor color,
                      ChartVerticalAxis axis, const StrokeAxes& axes) {
    StrokeSeriesLook look;
    look.axis = axis;
    look.color = color;
    ChartSeries& s = NewStrokeSeries(chart, ChartSeriesKind::Line, look, axes, range);
    // The role marks the series as the moving average.
    s.role = ChartSeriesRole::Average;
    AppendAveragePoints(s, t, range.first, range.last, range.last, axes);
}

void AddCurrentMarker(ChartModel& chart, const TTraining& t, const StrokeChartOptions& o, bool xTime) {
    const int current = t.Header.CurrentStroke;
    // This check keeps StrokeValue within the strokes. WantsMarker has already required a positive
    // current stroke.
    if (current > LastIndex(t)) return;  // a stored index past the strokes has nothing to mark
    // The marker spans the left axis when it is shown, otherwise the right one.
    const ChartVerticalAxis side = o.showLeft ? ChartVerticalAxis::Left : ChartVerticalAxis::Right;
    const ChartAxis& axis = chart.Axis(side);
    ChartSeries& s = chart.AddSeries(ChartSeriesKind::Line, 2);
    s.role = ChartSeriesRole::Marker;
    s.verticalAxis = side;
    s.color = chart.bottom.lineColor;
    s.penWidth = 3;
    s.xDateTime = xTime;
    const double x = StrokeValue(t, current, o.xParam);
    // The line runs between the axis limits as they stand now. Callers therefore add it only after
    // every axis has been scaled.
    s.points.push_back({x, axis.minimum, s.color, {}, {}});
    s.points.push_back({x, axis.maximum, s.color, {}, {}});
}

// The left side draws in the training's own colour, pen style and pen width. Its marks are boxed
// only on line charts.
StrokeSeriesLook LeftLook(const TTraining& t, const StrokeChartOptions& o, bool lines) {
    StrokeSeriesLook look;
    look.color = t.Header.Color;
    look.penStyle = PenStyleFromByte(t.Header.PenStyle);
    look.penWidth = t.Header.PenWidth;
    look.marks = o.leftMarks;
    look.markBackground = lines;
    return look;
}

// With inverseRight, the right side uses the inverted colour and the training's pen width.
// Otherwise it keeps the training colour at width 1. Its points are circles and its marks are
// always boxed.
StrokeSeriesLook RightLook(const TTraining& t, const StrokeChartOptions& o) {
    StrokeSeriesLook look;
    look.axis = ChartVerticalAxis::Right;
    look.color = o.inverseRight ? InvertColor(t.Header.Color) : t.Header.Color;
    look.penWidth = o.inverseRight ? t.Header.PenWidth : 1;
    look.shape = ChartPointShape::Circle;
    look.marks = o.rightMarks;
    look.markBackground = true;
    return look;
}

// The x parameter's style alone decides whether both sides draw lines or points.
bool Lines(const StrokeChartOptions& o) { return GetStrokeParamStyle(o.xParam) == SeriesStyleLine; }

bool WantsMarker(const TTraining& t, const StrokeChartOptions& o) {
    // The marker needs a line chart with at least one shown side and a current stroke above 0.
    return o.showCurrent && (o.showLeft || o.showRight) && Lines(o) && t.Header.CurrentStroke > 0;
}

// Where each part of one training's stroke chart went: series indexes, -1 for none.
struct StrokeSeriesIndexes {
    // Each index is the series' position in chart.series, and -1 means that part was not added.
    int leftValue = -1;
    int leftAverage = -1;
    int rightValue = -1;
    int rightAverage = -1;
    bool marker = false;
};

// Read just before AddSeries, this gives the index the new series will take.
int NextIndex(const ChartModel& chart) { return static_cast<int>(chart.series.size()); }

// The series are added in a fixed order: left value, left average, right value, right average,
// then the marker last. The updater relies on this order to pop the marker off the end.
StrokeSeriesIndexes AddStrokeSeries(ChartModel& chart, const TTraining& training, const StrokeChartOptions& o,
                                    StrokeAxisLift& leftLift, StrokeAxisLift& rightLift) {
    StrokeSeriesIndexes built;
    // Stroke numbers are counted: no tick between two strokes. Entry 0 of the stroke
    // catalogue is the stroke number.
    constexpr int kStrokeNumberParam = 0;
    chart.bottom.wholeNumbers = o.xParam == kStrokeNumberParam;
    chart.left.wholeNumbers = o.showLeft && o.leftParam == kStrokeNumberParam;
    chart.right.wholeNumbers = o.showRight && o.rightParam == kStrokeNumberParam;
    const StrokeRange range = RangeOfStrokes(training, o.live);
    const bool lines = Lines(o);
    const ChartSeriesKind kind = lines ? ChartSeriesKind::Line : ChartSeriesKind::Point;
    // Only a parameter of 0 or more is scaled, but the series is still added whenever the side is
    // shown.
    if (o.showLeft && o.leftParam >= 0)
        ScaleStrokeAxis(chart.left, training, o.leftParam, o.useCatalogue, o.live, leftLift);
    if (o.showLeft) {
        const StrokeSeriesLook look = LeftLook(training, o, lines);
        const StrokeAxes axes = AxesOf(o.xParam, o.leftParam);
        built.leftValue = NextIndex(chart);
        AddValueSeries(chart, training, range, kind, look, axes);
        // Averages are drawn only on line charts.
        if (o.leftAverage && lines) {
            built.leftAverage = NextIndex(chart);
            AddAverageSeries(chart, training, range, look.color, ChartVerticalAxis::Left, axes);
        }
    }
    if (o.showRight && o.rightParam >= 0)
        ScaleStrokeAxis(chart.right, training, o.rightParam, o.useCatalogue, o.live, rightLift);
    if (o.showRight) {
        const StrokeSeriesLook look = RightLook(training, o);
        const StrokeAxes axes = AxesOf(o.xParam, o.rightParam);
        built.rightValue = NextIndex(chart);
        AddValueSeries(chart, training, range, kind, look, axes);
        if (o.rightAverage && lines) {
            built.rightAverage = NextIndex(chart);
            AddAverageSeries(chart, training, range, look.color, ChartVerticalAxis::Right, axes);
        }
    }
    if (WantsMarker(training, o)) {
        const std::size_t before = chart.series.size();
        AddCurrentMarker(chart, training, o, IsTimeFormat(GetStrokeParamFormat(o.xParam)));
        // AddCurrentMarker can return without adding anything. The flag therefore comes from
        // whether the series count grew.
        built.marker = chart.series.size() > before;
    }
    return built;
}

}  // namespace

void BuildStrokeChart(ChartModel& chart, const TTraining& training, const StrokeChartOptions& o) {
    // A one-off build: fresh lifts, and the returned indexes are discarded.
    StrokeAxisLift leftLift;
    StrokeAxisLift rightLift;
    AddStrokeSeries(chart, training, o, leftLift, rightLift);
}

// ---- A live stroke chart kept up to date ----------------------------------------

namespace {

// Compares the catalogue fields that change scaling or drawing. A change in any of them forces a
// rebuild.
bool SameEntry(const ParameterType& a, const ParameterType& b) {
    return a.AxisMode == b.AxisMode && a.Min == b.Min && a.Max == b.Max && a.Increment == b.Increment &&
           a.SeriesStyle == b.SeriesStyle && a.Format == b.Format;
}

std::vector<ParameterType> EntriesOf(const StrokeChartOptions& o) {
    std::vector<ParameterType> entries;
    // There are always three entries, x, left and right. A parameter without an entry gets a
    // default one, so the lists stay aligned for comparison.
    for (int param : {o.xParam, o.leftParam, o.rightParam}) {
        const ParameterType* p = StrokeEntry(param);
        entries.push_back(p ? *p : ParameterType{});
    }
    return entries;
}

// A series' points moved to a new range of strokes [first, last] from the old one: the
// strokes that left the window go from the front, the new ones come at the end. The
// average's last five points of the old range are made again, as their windows reach
// the new strokes.
void ExtendValues(ChartSeries& s, const TTraining& t, const StrokeRange& was, const StrokeRange& now,
                  const StrokeSeriesLook& look, const StrokeAxes& axes) {
    // The strokes that left the window run from was.first to now.first-1, clipped to the old end.
    // Example: moving from 2..100 to 5..103 drops the points of strokes 2..4 and appends those of
    // 101..103.
    const int gone = CountValuePoints(t, was.first, std::min(now.first - 1, was.last), axes);
    s.points.erase(s.points.begin(), s.points.begin() + gone);
    AppendValuePoints(s, t, std::max(now.first, was.last + 1), now.last, look, axes);
}

void ExtendAverage(ChartSeries& s, const TTraining& t, const StrokeRange& was, const StrokeRange& now,
                   const StrokeAxes& axes) {
    // The old range's last five averages were computed with their windows cut at was.last. They
    // are removed from the back first, counted with that same last, so the count matches what was
    // stored.
    const int tail = std::max(was.first, was.last - 4);
    const int changed = CountAveragePoints(t, tail, was.last, was.last, axes);
    s.points.resize(s.points.size() - static_cast<std::size_t>(changed));
    // The front is trimmed only for strokes before the tail, because the tail's points are already
    // gone.
    const int gone = CountAveragePoints(t, was.first, std::min(now.first - 1, tail - 1), was.last, axes);
    s.points.erase(s.points.begin(), s.points.begin() + gone);
    // The tail and the new strokes are averaged again up to now.last. Example: 2..100 to 2..103
    // rebuilds the points of 96..103.
    AppendAveragePoints(s, t, std::max(now.first, tail), now.last, now.last, axes);
}

}  // namespace

// Puts back the limits saved before the first build. Every rescale then starts from the same axis
// state rather than from its own last result.
void StrokeChartUpdater::RestoreLimits(ChartAxis& axis, const AxisLimits& limits) {
    axis.automaticMinimum = limits.automaticMinimum;
    axis.automaticMaximum = limits.automaticMaximum;
    axis.minimum = limits.minimum;
    axis.maximum = limits.maximum;
    axis.increment = limits.increment;
}

void StrokeChartUpdater::Build(ChartModel& chart, const TTraining& training) {
    // Our series start here. Update and Rebuild assume nothing is added after them.
    firstSeries_ = chart.series.size();
    for (auto [side, axis] : {std::pair{&left_, &chart.left}, std::pair{&right_, &chart.right}}) {
        // The limits are saved before scaling, and the lifts are reset so scaling starts over.
        side->before = {axis->automaticMinimum, axis->automaticMaximum, axis->minimum, axis->maximum,
                        axis->increment};
        side->lift = {};
    }
    const StrokeSeriesIndexes built = AddStrokeSeries(chart, training, options_, left_.lift, right_.lift);
    // The floor is applied after scaling; it does nothing unless the chart is live and the axis is
    // in Range mode.
    if (options_.showLeft) KeepRangeFromFalling(left_, chart.left, options_.leftParam);
    if (options_.showRight) KeepRangeFromFalling(right_, chart.right, options_.rightParam);
    left_.valueSeries = built.leftValue;
    left_.averageSeries = built.leftAverage;
    right_.valueSeries = built.rightValue;
    right_.averageSeries = built.rightAverage;
    marker_ = built.marker;
    // Room for the strokes to come, so the next ones do not move every point at once.
    for (int index : {left_.valueSeries, left_.averageSeries, right_.valueSeries, right_.averageSeries}) {
        if (index < 0) continue;
        std::vector<ChartPoint>& points = chart.series[static_cast<std::size_t>(index)].points;
        // Reserves the larger of a quarter more or 256 points, so appends in later updates rarely
        // reallocate.
        points.reserve(points.size() + std::max<std::size_t>(points.size() / 4, 256));
    }
    Remember(training);
}

StrokeChartSource StrokeChartSource::Of(const TTraining& training) {
    StrokeChartSource source;
    // The count includes index 0. An empty stroke list gives LastIndex -1, so the count is 0 and
    // `last` stays default.
    source.strokes = static_cast<std::size_t>(LastIndex(training) + 1);
    if (source.strokes > 0) source.last = training.Strokes[source.strokes - 1];
    source.settings = training.Ini;
    source.color = training.Header.Color;
    source.penStyle = training.Header.PenStyle;
    source.penWidth = training.Header.PenWidth;
    return source;
}

bool StrokeChartSource::operator==(const StrokeChartSource& other) const {
    // The last stroke and the settings are compared byte by byte.
    return strokes == other.strokes && std::memcmp(&last, &other.last, sizeof last) == 0 &&
           std::memcmp(&settings, &other.settings, sizeof settings) == 0 && color == other.color &&
           penStyle == other.penStyle && penWidth == other.penWidth;
}

bool StrokeChartSource::GrownInto(const TTraining& training) const {
    // Fewer strokes than remembered cannot be a continuation.
    if (static_cast<std::size_t>(LastIndex(training) + 1) < strokes) return false;
    // A change in the last stroke seen, for example a stroke being filled in place, also forces a
    // rebuild.
    if (strokes > 0 && std::memcmp(&training.Strokes[strokes - 1], &last, sizeof last) != 0) return false;
    return std::memcmp(&training.Ini, &settings, sizeof settings) == 0 && training.Header.Color == color &&
           training.Header.PenStyle == penStyle && training.Header.PenWidth == penWidth;
}

void StrokeChartUpdater::Remember(const TTraining& training) {
    // Everything CanExtend later checks against is recorded here.
    const StrokeRange range = RangeOfStrokes(training, options_.live);
    rangeFirst_ = range.first;
    rangeLast_ = range.last;
    source_ = StrokeChartSource::Of(training);
    dataRange_ = DataRange;
    entries_ = EntriesOf(options_);
    built_ = true;
}

bool StrokeChartUpdater::CanExtend(const ChartModel& chart, const TTraining& training) const {
    // Counts the series this updater added.
    const std::size_t ours = static_cast<std::size_t>((left_.valueSeries >= 0) + (left_.averageSeries >= 0) +
                                                      (right_.valueSeries >= 0) + (right_.averageSeries >= 0) +
                                                      (marker_ ? 1 : 0));
    // If the chart's series count differs from ours, series were added or removed around ours, so
    // positions cannot be trusted.
    if (!built_ || chart.series.size() != firstSeries_ + ours) return false;
    if (!source_.GrownInto(training) || DataRange != dataRange_) return false;
    const std::vector<ParameterType> entries = EntriesOf(options_);
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (!SameEntry(entries[i], entries_[i])) return false;
    const StrokeRange range = RangeOfStrokes(training, options_.live);
    // Extending only works when both ends of the range stay or move forward.
    return range.first >= rangeFirst_ && range.last >= rangeLast_;
}

void StrokeChartUpdater::Rebuild(ChartModel& chart, const TTraining& training) {
    if (built_) {
        // Clamping to the current size keeps the erase within the vector even if series were
        // removed.
        chart.series.erase(chart.series.begin() + static_cast<std::ptrdiff_t>(std::min(firstSeries_, chart.series.size())),
                           chart.series.end());
        if (options_.showLeft && options_.leftParam >= 0) RestoreLimits(chart.left, left_.before);
        if (options_.showRight && options_.rightParam >= 0) RestoreLimits(chart.right, right_.before);
    }
    Build(chart, training);
}

// For a live Range axis, the window may move up but never back below its floor within a session.
void StrokeChartUpdater::KeepRangeFromFalling(Side& side, ChartAxis& axis, int param) const {
    if (!options_.live || param < 0) return;
    const ParameterType* p = StrokeEntry(param);
    if (p == nullptr || p->AxisMode != AxisModeRange) return;
    // A shift down keeps the axis width. Example: with floor 150, a computed 100..200 becomes
    // 150..250.
    if (axis.minimum < side.floor) {
        const double width = axis.maximum - axis.minimum;
        axis.SetManual(side.floor, side.floor + width, axis.increment);
    }
    side.floor = axis.minimum;
}

bool StrokeChartUpdater::Update(ChartModel& chart, const TTraining& training) {
    if (built_ && static_cast<std::size_t>(LastIndex(training) + 1) < source_.strokes)
        left_.floor = right_.floor = -std::numeric_limits<double>::infinity();  // a new session
    if (!CanExtend(chart, training)) {
        // A full rebuild reports false, while an update in place reports true.
        Rebuild(chart, training);
        return false;
    }
    const StrokeChartOptions& o = options_;
    const StrokeRange was{rangeFirst_, rangeLast_};
    const StrokeRange now = RangeOfStrokes(training, o.live);
    // The marker is always the last series, so it is removed before the series are extended. It is
    // then added again at the end.
    if (marker_) chart.series.pop_back();
    const auto series = [&chart](int index) -> ChartSeries& { return chart.series[static_cast<std::size_t>(index)]; };
    struct Part {
        Side& side;
        ChartAxis& axis;
        bool shown;
        int param;
        StrokeSeriesLook look;
    };
    // Looks are taken from the training each time. GrownInto has already required its colour and
    // pen to be unchanged.
    for (Part part : {Part{left_, chart.left, o.showLeft, o.leftParam, LeftLook(training, o, Lines(o))},
                      Part{right_, chart.right, o.showRight, o.rightParam, RightLook(training, o)}}) {
        if (part.shown && part.param >= 0) {
            // The limits are restored so the kept lift carries on only over the new strokes.
            RestoreLimits(part.axis, part.side.before);
            ScaleStrokeAxis(part.axis, training, part.param, o.useCatalogue, o.live, part.side.lift);
            KeepRangeFromFalling(part.side, part.axis, part.param);
        }
        if (!part.shown) continue;
        const StrokeAxes axes = AxesOf(o.xParam, part.param);
        // Our series positions stay valid here because CanExtend confirmed the series count.
        ExtendValues(series(part.side.valueSeries), training, was, now, part.look, axes);
        if (part.side.averageSeries >= 0) ExtendAverage(series(part.side.averageSeries), training, was, now, axes);
    }
    marker_ = false;
    // Re-added after the axes are rescaled, so the marker spans the new limits.
    if (WantsMarker(training, o)) {
        const std::size_t before = chart.series.size();
        AddCurrentMarker(chart, training, o, IsTimeFormat(GetStrokeParamFormat(o.xParam)));
        marker_ = chart.series.size() > before;
    }
    // The new range becomes the base for the next update.
    Remember(training);
    return true;
}

}  // namespace pelm
