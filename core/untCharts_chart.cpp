// The stroke chart builders: axis scaling by a stroke parameter and the series of one
// training's strokes.
#include <algorithm>
#include <cstdint>

#include "core/chartmodel.h"
#include "core/qdUtils.h"
#include "core/untCharts.h"
#include "platform/floatconv.h"

namespace pelm {

namespace {

const ParameterType* StrokeEntry(int param) {
    return param >= 0 && param < StrokeParameterCount ? &StrokeParameters[static_cast<std::size_t>(param)]
                                                      : nullptr;
}

int LastIndex(const TTraining& t) { return static_cast<int>(t.Strokes.size()) - 1; }

float StrokeValue(const TTraining& t, int index, int param) {
    return GetStrokeParamValue(t.Strokes[static_cast<std::size_t>(index)], param, t.Ini);
}

// Double: from the third stroke in a row above the top, each further one lifts the top
// by one catalogue range.
double LiftedTop(const TTraining& t, int param, double hi, double range) {
    int counter = 0;
    for (int i = 2; i <= LastIndex(t); ++i) {
        const float v = StrokeValue(t, i, param);
        if (v > hi) {
            if (counter >= 2)
                hi += range;
            else
                ++counter;
        } else {
            counter = 0;
        }
    }
    return hi;
}

// The mean of the positive values of the ten strokes up to the reference stroke: the
// current one, or the newest with a value when the current one is not the last.
double RecentAverage(const TTraining& t, int param, double range) {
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
    for (int i = std::max(1, reference - 9); i <= std::min(reference, last); ++i) {
        const float v = StrokeValue(t, i, param);
        if (v > 0) {
            sum += v;
            ++count;
        }
    }
    return count > 0 ? sum / count : range / 2.0;
}

}  // namespace

void ScaleStrokeAxis(ChartAxis& axis, const TTraining& training, int param, bool useCatalogue,
                     bool allowRange) {
    const ParameterType* p = StrokeEntry(param);
    if (!p) return;
    int mode = p->AxisMode;
    if (mode == AxisModeRange && !allowRange) mode = AxisModeDouble;
    const double range = static_cast<double>(p->Max) - static_cast<double>(p->Min);
    const double lo = useCatalogue ? p->Min : axis.minimum;
    const double hi = useCatalogue ? p->Max : axis.maximum;
    switch (mode) {
        case AxisModeAuto: axis.SetAutomatic(); break;
        case AxisModeDouble: {
            const double top = LiftedTop(training, param, hi, range);
            axis.SetManual(lo, top, (top - lo) / 10.0);
            break;
        }
        case AxisModeManual: axis.SetManual(p->Min, p->Max, p->Increment); break;
        case AxisModeRange: {
            const double average = RecentAverage(training, param, range);
            // Whole half-range steps; a wild average must not overflow the step count.
            double steps = 0.0;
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
    int first = 2;
    int last = 0;
};

// From stroke 2 on; a live chart only the newest DataRange strokes that have rowed.
StrokeRange RangeOfStrokes(const TTraining& t, bool live) {
    StrokeRange r;
    r.last = LastIndex(t);
    if (!live) return r;
    int last = 0;
    for (int i = LastIndex(t); i >= 2; --i) {
        if (t.Strokes[static_cast<std::size_t>(i)].Distance > 0) {
            last = i;
            break;
        }
    }
    r.last = last;
    if (static_cast<std::int64_t>(DataRange) + 1 < last) r.first = last - DataRange;
    return r;
}

struct StrokeSeriesLook {
    ChartVerticalAxis axis = ChartVerticalAxis::Left;
    TColor color = clBlack;
    ChartPenStyle penStyle = ChartPenStyle::Solid;
    int penWidth = 1;
    ChartPointShape shape = ChartPointShape::Rectangle;
    bool marks = false;
    bool markBackground = false;  // marks boxed in the series colour
};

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
    if (kind == ChartSeriesKind::Point) s.pointShape = look.shape;
    s.marksVisible = look.marks;
    if (look.markBackground) s.marksBackground = look.color;
    s.xDateTime = axes.xTime;
    s.yDateTime = axes.yTime;
    return s;
}

void AddValueSeries(ChartModel& chart, const TTraining& t, const StrokeRange& range, ChartSeriesKind kind,
                    const StrokeSeriesLook& look, const StrokeAxes& axes) {
    ChartSeries& s = NewStrokeSeries(chart, kind, look, axes, range);
    for (int i = range.first; i <= range.last; ++i) {
        const float x = StrokeValue(t, i, axes.xParam);
        const float y = StrokeValue(t, i, axes.yParam);
        if (!(x > 0 && y > 0)) continue;
        ChartPoint& pt = s.points.emplace_back();
        pt.x = x;
        pt.y = y;
        pt.color = look.color;
        if (look.marks) pt.markText = FormatParameterValue(axes.yFormat, y);
    }
}

// The mean of the positive values of strokes i-5..i+5 inside the range (from stroke 2),
// plotted only where a counted stroke is at or after i: the average stops at the newest.
void AddAverageSeries(ChartModel& chart, const TTraining& t, const StrokeRange& range, TColor color,
                      ChartVerticalAxis axis, const StrokeAxes& axes) {
    StrokeSeriesLook look;
    look.axis = axis;
    look.color = color;
    ChartSeries& s = NewStrokeSeries(chart, ChartSeriesKind::Line, look, axes, range);
    s.role = ChartSeriesRole::Average;
    for (int i = range.first; i <= range.last; ++i) {
        const float x = StrokeValue(t, i, axes.xParam);
        double sum = 0.0;
        int count = 0;
        bool reachesI = false;
        for (int j = std::max(i - 5, 2); j <= std::min(i + 5, range.last); ++j) {
            const float v = StrokeValue(t, j, axes.yParam);
            if (!(v > 0)) continue;
            sum += v;
            ++count;
            if (j >= i) reachesI = true;
        }
        const double mean = count > 0 ? sum / count : 0.0;
        if (x > 0 && mean > 0 && reachesI) s.points.push_back({x, mean, color, {}, {}});
    }
}

void AddCurrentMarker(ChartModel& chart, const TTraining& t, const StrokeChartOptions& o, bool xTime) {
    const int current = t.Header.CurrentStroke;
    if (current > LastIndex(t)) return;  // a stored index past the strokes has nothing to mark
    const ChartVerticalAxis side = o.showLeft ? ChartVerticalAxis::Left : ChartVerticalAxis::Right;
    const ChartAxis& axis = chart.Axis(side);
    ChartSeries& s = chart.AddSeries(ChartSeriesKind::Line, 2);
    s.role = ChartSeriesRole::Marker;
    s.verticalAxis = side;
    s.color = chart.bottom.lineColor;
    s.penWidth = 3;
    s.xDateTime = xTime;
    const double x = StrokeValue(t, current, o.xParam);
    s.points.push_back({x, axis.minimum, s.color, {}, {}});
    s.points.push_back({x, axis.maximum, s.color, {}, {}});
}

}  // namespace

void BuildStrokeChart(ChartModel& chart, const TTraining& training, const StrokeChartOptions& o) {
    const StrokeRange range = RangeOfStrokes(training, o.live);
    const bool lines = GetStrokeParamStyle(o.xParam) == SeriesStyleLine;
    const ChartSeriesKind kind = lines ? ChartSeriesKind::Line : ChartSeriesKind::Point;
    const TColor color = training.Header.Color;
    if (o.showLeft && o.leftParam >= 0)
        ScaleStrokeAxis(chart.left, training, o.leftParam, o.useCatalogue, o.live);
    if (o.showLeft) {
        StrokeSeriesLook look;
        look.color = color;
        look.penStyle = PenStyleFromByte(training.Header.PenStyle);
        look.penWidth = training.Header.PenWidth;
        look.marks = o.leftMarks;
        look.markBackground = lines;
        const StrokeAxes axes = AxesOf(o.xParam, o.leftParam);
        AddValueSeries(chart, training, range, kind, look, axes);
        if (o.leftAverage && lines) AddAverageSeries(chart, training, range, color, ChartVerticalAxis::Left, axes);
    }
    if (o.showRight && o.rightParam >= 0)
        ScaleStrokeAxis(chart.right, training, o.rightParam, o.useCatalogue, o.live);
    if (o.showRight) {
        StrokeSeriesLook look;
        look.axis = ChartVerticalAxis::Right;
        look.color = o.inverseRight ? InvertColor(color) : color;
        look.penWidth = o.inverseRight ? training.Header.PenWidth : 1;
        look.shape = ChartPointShape::Circle;
        look.marks = o.rightMarks;
        look.markBackground = true;
        const StrokeAxes axes = AxesOf(o.xParam, o.rightParam);
        AddValueSeries(chart, training, range, kind, look, axes);
        if (o.rightAverage && lines)
            AddAverageSeries(chart, training, range, look.color, ChartVerticalAxis::Right, axes);
    }
    if (o.showCurrent && (o.showLeft || o.showRight) && lines && training.Header.CurrentStroke > 0)
        AddCurrentMarker(chart, training, o, IsTimeFormat(GetStrokeParamFormat(o.xParam)));
}

}  // namespace pelm
