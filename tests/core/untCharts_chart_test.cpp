/*
 * Checks the stroke chart builder, the stroke axis scaler and the incremental stroke chart updater
 * against hand-built trainings whose stroke values are easy to trace. The fixture rebuilds the
 * stroke parameter catalogue and saves the global DataRange before each test. Tests rewrite
 * catalogue axis entries and DataRange, and the code under test reads both, so both must be
 * restored. Most tests fill a ChartModel with BuildStrokeChart and check series count, look and
 * point coordinates. The updater tests grow a training stroke by stroke and require each Update to
 * leave the model equal to a fresh BuildStrokeChart of the same training.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "core/chartmodel.h"
#include "core/colornames.h"
#include "core/qdUtils.h"
#include "core/untCharts.h"
#include "support/chart_points.h"

namespace pelm {
namespace {

using test::Xs;
using test::Ys;

// Indices into StrokeParameters as these tests use them: stroke number, power, time and pulse.
constexpr int kStroke = 0;
constexpr int kPower = 1;
constexpr int kTime = 5;
constexpr int kPulse = 12;

// Strokes 1..powers.size() with the given powers, pulse 100 + n, 5 m and 2 s apart.
TTraining StrokeTraining(const std::vector<float>& powers, TColor color) {
    TTraining t;
    EmptyTraining(t);
    for (std::size_t i = 0; i < powers.size(); ++i) {
        TVtgStrokeData s{};
        s.StrokeNumber = static_cast<std::uint16_t>(i + 1);
        s.Power = powers[i];
        // Stroke n gets pulse 100 + n, distance 5n and time 2n seconds. For example, stroke 2 has
        // pulse 102, distance 10 and time 4 s, the values the expectations below rely on.
        s.Pulse = 100.0f + static_cast<float>(i + 1);
        s.Distance = 5.0f * static_cast<float>(i + 1);
        s.Time = 2.0f * static_cast<float>(i + 1);
        t.Strokes.push_back(s);
    }
    t.Header.Color = color;
    // Pen style 2 and width 2 reappear in the first test as a dotted left series of width 2.
    t.Header.PenStyle = 2;
    t.Header.PenWidth = 2;
    // The current stroke is the stroke count, so with three powers it is stroke 3, the last one.
    t.Header.CurrentStroke = static_cast<std::int32_t>(powers.size());
    return t;
}

class StrokeChartTest : public ::testing::Test {
protected:
    void SetUp() override {
        // DataRange is a global that the live window reads. Saving it here and restoring it in
        // TearDown keeps one test's value from reaching the next.
        savedRange_ = DataRange;
        // Rebuilding the catalogue undoes any SetAxis change an earlier test made.
        BuildStrokeParameters();
    }
    void TearDown() override { DataRange = savedRange_; }

    // Overwrites one catalogue entry's axis mode and limits. The increment is always 7, so the
    // Manual test can see it copied onto the axis.
    static void SetAxis(int param, std::uint8_t mode, float min, float max) {
        ParameterType& p = StrokeParameters[static_cast<std::size_t>(param)];
        p.AxisMode = mode;
        p.Min = min;
        p.Max = max;
        p.Increment = 7.0f;
    }

private:
    std::int32_t savedRange_ = 0;
};

// Three trainings share one chart and one set of options. Each build appends a left and a right
// series, so the six series alternate left and right in training order. The training without
// strokes still adds its two series, empty, in its own colour.
TEST_F(StrokeChartTest, TwoTrainingsKeepTheirColoursAndOneWithoutStrokesAddsEmptySeries) {
    const TTraining red = StrokeTraining({150, 160, 170}, clRed);
    const TTraining blue = StrokeTraining({210, 0, 230}, clBlue);
    TTraining none;
    EmptyTraining(none);
    none.Header.Color = clGreen;
    none.Header.PenStyle = 2;
    none.Header.PenWidth = 2;
    StrokeChartOptions o;
    o.xParam = kStroke;
    o.leftParam = kPower;
    o.rightParam = kPulse;
    o.showRight = true;
    o.leftMarks = true;
    o.rightMarks = true;
    ChartModel chart;
    BuildStrokeChart(chart, red, o);
    BuildStrokeChart(chart, blue, o);
    BuildStrokeChart(chart, none, o);
    ASSERT_EQ(chart.series.size(), 6u);

    struct Expected {
        TColor color;
        std::vector<double> xs;
        std::vector<double> ys;
        std::vector<std::string> marks;
    };
    // Power marks carry a leading space and pulse marks do not. Blue's zero power at stroke 2
    // drops that point from the left series, while its pulse 102 still plots on the right.
    const Expected expected[] = {
        {clRed, {2, 3}, {160, 170}, {" 160", " 170"}},          // stroke 1 is never plotted
        {clRed, {2, 3}, {102, 103}, {"102", "103"}},
        {clBlue, {3}, {230}, {" 230"}},                         // zero power leaves a gap
        {clBlue, {2, 3}, {102, 103}, {"102", "103"}},
        {clGreen, {}, {}, {}},
        {clGreen, {}, {}, {}},
    };
    for (std::size_t k = 0; k < 6; ++k) {
        SCOPED_TRACE(k);
        const ChartSeries& s = chart.series[k];
        // Even indices are the left (power) series and odd ones the right (pulse) series, because
        // each build appends left before right.
        const bool left = k % 2 == 0;
        EXPECT_EQ(s.kind, ChartSeriesKind::Line);
        EXPECT_EQ(s.verticalAxis, left ? ChartVerticalAxis::Left : ChartVerticalAxis::Right);
        EXPECT_EQ(s.color, expected[k].color);
        // The header pen style and width apply only to the left series; the right series is drawn
        // solid with width 1.
        EXPECT_EQ(s.penStyle, left ? ChartPenStyle::Dot : ChartPenStyle::Solid);
        EXPECT_EQ(s.penWidth, left ? 2 : 1);
        EXPECT_TRUE(s.marksVisible);
        EXPECT_EQ(s.marksBackground, expected[k].color);
        EXPECT_EQ(Xs(s), expected[k].xs);
        EXPECT_EQ(Ys(s), expected[k].ys);
        std::vector<std::string> marks;
        for (const ChartPoint& p : s.points) {
            EXPECT_EQ(p.color, expected[k].color);
            marks.push_back(p.markText);
        }
        EXPECT_EQ(marks, expected[k].marks);
    }
}

// Series 0 holds the left values, series 1 the right values and series 2 the right moving average.
TEST_F(StrokeChartTest, InverseRightDrawsTheRightSeriesInTheInverseColourWithThePenWidth) {
    const TTraining t = StrokeTraining({150, 160}, 0x102030);
    StrokeChartOptions o;
    o.rightParam = kPulse;
    o.showRight = true;
    o.inverseRight = true;
    o.rightAverage = true;
    ChartModel chart;
    BuildStrokeChart(chart, t, o);
    ASSERT_EQ(chart.series.size(), 3u);
    // Inverting 0x102030 within 24 bits gives 0xFFFFFF − 0x102030 = 0xEFDFCF. Both right series
    // and their points must use it.
    for (const ChartSeries* s : {&chart.series[1], &chart.series[2]}) {
        EXPECT_EQ(s->color, 0xEFDFCF);
        EXPECT_EQ(s->points.at(0).color, 0xEFDFCF);
    }
    // With inverseRight, the right value series takes the header pen width of 2, while the average
    // keeps width 1.
    EXPECT_EQ(chart.series[1].penWidth, 2);
    EXPECT_EQ(chart.series[2].role, ChartSeriesRole::Average);
    EXPECT_EQ(chart.series[2].penWidth, 1);
    EXPECT_EQ(chart.series[2].marksBackground, clInfoBk);  // only the value series boxes its marks
}

TEST_F(StrokeChartTest, PointStyleDrawsRectanglesLeftCirclesRightWithoutAveragesOrMarker) {
    const TTraining t = StrokeTraining({150, 160, 170}, clRed);
    StrokeChartOptions o;
    // With power on the x axis the builder draws points instead of lines. It also drops both
    // averages and the current-stroke marker although the options ask for them, so only two series
    // remain.
    o.xParam = kPower;  // a points-style parameter
    o.leftParam = kPulse;
    o.rightParam = kPulse;
    o.showRight = true;
    o.leftAverage = o.rightAverage = true;
    o.showCurrent = true;
    ChartModel chart;
    BuildStrokeChart(chart, t, o);
    ASSERT_EQ(chart.series.size(), 2u);
    EXPECT_EQ(chart.series[0].kind, ChartSeriesKind::Point);
    EXPECT_EQ(chart.series[0].pointShape, ChartPointShape::Rectangle);
    EXPECT_EQ(chart.series[0].marksBackground, clInfoBk);
    EXPECT_EQ(chart.series[1].pointShape, ChartPointShape::Circle);
    EXPECT_EQ(chart.series[1].marksBackground, clRed);
    // The x values are the powers of strokes 2 and 3, since stroke 1 is skipped here as in line
    // charts.
    EXPECT_EQ(Xs(chart.series[0]), (std::vector<double>{160, 170}));
}

TEST_F(StrokeChartTest, OnlyStrokeNumberAxesAreCounted) {
    const TTraining t = StrokeTraining({150, 160}, clRed);
    struct Case {
        int x, left, right;
        bool bottom, leftCounted, rightCounted;
    };
    const Case cases[] = {
        {kStroke, kPower, kPulse, true, false, false},
        {kTime, kStroke, kStroke, false, true, true},
        {kPower, kPulse, -1, false, false, false},
    };
    for (const Case& c : cases) {
        StrokeChartOptions o;
        o.xParam = c.x;
        o.leftParam = c.left;
        o.rightParam = c.right;
        o.showRight = c.right >= 0;
        ChartModel chart;
        // Every axis starts with wholeNumbers set, so the test proves each build writes the flag
        // rather than leaving the old value. Only axes showing the stroke number end up true, and
        // with no right parameter the right axis ends false.
        chart.bottom.wholeNumbers = chart.left.wholeNumbers = chart.right.wholeNumbers = true;  // a previous build
        BuildStrokeChart(chart, t, o);
        EXPECT_EQ(chart.bottom.wholeNumbers, c.bottom) << c.x;
        EXPECT_EQ(chart.left.wholeNumbers, c.leftCounted) << c.x;
        EXPECT_EQ(chart.right.wholeNumbers, c.rightCounted) << c.x;
    }
}

TEST_F(StrokeChartTest, TimeParametersGiveDateTimeValues) {
    const TTraining t = StrokeTraining({150, 160}, clRed);
    StrokeChartOptions o;
    o.xParam = kTime;
    o.leftParam = kTime;
    ChartModel chart;
    BuildStrokeChart(chart, t, o);
    ASSERT_EQ(chart.series.size(), 1u);
    EXPECT_TRUE(chart.series[0].xDateTime);
    EXPECT_TRUE(chart.series[0].yDateTime);
    ASSERT_EQ(chart.series[0].points.size(), 1u);
    // Only stroke 2 plots, with time 2 × 2 = 4 s. A date-time axis holds that as a fraction of a
    // day: 4 / 86400.
    EXPECT_FLOAT_EQ(static_cast<float>(chart.series[0].points[0].x), 4.0f / 86400.0f);
}

TEST_F(StrokeChartTest, LiveChartShowsTheNewestDataRangeStrokesThatHaveRowed) {
    std::vector<float> powers(100, 150.0f);
    TTraining t = StrokeTraining(powers, clRed);
    // Two prepared strokes after the last one rowed: no distance yet.
    t.Strokes.push_back(t.Strokes.back());
    t.Strokes.back().Distance = 0;
    t.Strokes.push_back(t.Strokes.back());
    struct Case {
        std::int32_t range;
        bool live;
        double firstX;
        std::size_t count;
    };
    // With range 5 the window holds strokes 95..100, which is 6 points. When not live, strokes
    // 2..100 give 99 points and the two copies at x = 100 add 2 more, for 101.
    const Case cases[] = {
        {5, true, 95, 6},      // 100 - 5 .. 100
        {98, true, 2, 99},     // DataRange + 1 < 100: from 100 - 98 = 2
        {99, true, 2, 99},     // DataRange + 1 = 100: from stroke 2
        {5, false, 2, 101},    // not live: every stroke from 2 with x and y above 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.range);
        DataRange = c.range;
        StrokeChartOptions o;
        o.live = c.live;
        ChartModel chart;
        BuildStrokeChart(chart, t, o);
        ASSERT_EQ(chart.series.at(0).points.size(), c.count);
        EXPECT_EQ(chart.series[0].points.front().x, c.firstX);
    }
}

TEST_F(StrokeChartTest, MovingAverageCountsPositiveValuesAroundEachStrokeAndStopsAtTheNewest) {
    // Strokes 1..9; strokes 8 and 9 have no power.
    const TTraining t = StrokeTraining({1000, 100, 200, 300, 400, 500, 600, 0, 0}, clRed);
    StrokeChartOptions o;
    o.leftAverage = true;
    ChartModel chart;
    BuildStrokeChart(chart, t, o);
    ASSERT_EQ(chart.series.size(), 2u);
    const ChartSeries& avg = chart.series[1];
    EXPECT_EQ(avg.role, ChartSeriesRole::Average);
    EXPECT_EQ(avg.penStyle, ChartPenStyle::Solid);
    EXPECT_EQ(avg.penWidth, 1);
    EXPECT_FALSE(avg.marksVisible);
    // Stroke 1 never counts; at stroke 7 the last positive stroke is 7 itself; strokes 8
    // and 9 see no positive stroke at or after them.
    EXPECT_EQ(Xs(avg), (std::vector<double>{2, 3, 4, 5, 6, 7}));
    // Stroke 1's 1000 never enters the average. Strokes 2..7 sum to 2100 over 6 positive values,
    // which is 350 at every stroke. The zero-power strokes 8 and 9 get no average point.
    EXPECT_EQ(Ys(avg), (std::vector<double>{350, 350, 350, 350, 350, 350}));
}

TEST_F(StrokeChartTest, CurrentStrokeMarkerSpansTheAxisInTheBottomAxisColour) {
    TTraining t = StrokeTraining({150, 160, 170, 180}, clRed);
    // The power catalogue entry is Manual 0..400, which both the left axis and the right axis
    // (also showing power) take.
    SetAxis(kPower, AxisModeManual, 0, 400);
    struct Case {
        std::int32_t current;
        bool showLeft;
        bool marker;
    };
    // The marker needs a stroke to stand at: from stroke 1 to the last one (4); a stored
    // index past the strokes names no stroke and gets none.
    const Case cases[] = {{3, true, true}, {3, false, true}, {0, true, false}, {1, true, true},
                          {4, true, true},  {5, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.current);
        t.Header.CurrentStroke = c.current;
        StrokeChartOptions o;
        o.showLeft = c.showLeft;
        o.showRight = true;
        o.rightParam = kPower;
        o.showCurrent = true;
        ChartModel chart;
        // The bottom axis colour and a stale manual right axis are set before the build. The
        // marker must take the colour, and the build must replace the stale limits.
        chart.bottom.lineColor = clNavy;
        chart.right.SetManual(-5, 5, 1);
        BuildStrokeChart(chart, t, o);
        // The value series are left plus right when the left is shown, otherwise right only; the
        // marker, if any, comes last.
        const std::size_t values = c.showLeft ? 2u : 1u;
        ASSERT_EQ(chart.series.size(), values + (c.marker ? 1u : 0u));
        if (!c.marker) continue;
        const ChartSeries& m = chart.series.back();
        EXPECT_EQ(m.role, ChartSeriesRole::Marker);
        EXPECT_EQ(m.color, clNavy);
        EXPECT_EQ(m.penWidth, 3);
        ASSERT_EQ(m.points.size(), 2u);
        const double x = c.current;  // the stroke number on the bottom axis
        EXPECT_EQ(Xs(m), (std::vector<double>{x, x}));
        // The right axis was scaled by the manual power entry as well.
        EXPECT_EQ(Ys(m), (std::vector<double>{0, 400}));
        EXPECT_EQ(m.verticalAxis, c.showLeft ? ChartVerticalAxis::Left : ChartVerticalAxis::Right);
    }
}

// ---- Axis scaling ------------------------------------------------------------------

struct AxisCase {
    const char* name;
    std::uint8_t mode;
    std::vector<float> powers;
    std::int32_t current;  // 0: the last stroke
    // Passed as ScaleStrokeAxis's last argument. Without it, Range mode scales as Double does (see
    // "range counts as double").
    bool allowRange;
    double min;
    double max;
    double increment;
};

TEST_F(StrokeChartTest, ScaleStrokeAxisByMode) {
    // Double: with stroke 1 skipped, 120, 130 and 140 are three strokes in a row above 100, which
    // lifts the top to 200 with increment 20, and 150 then fits. In the third case, 101, 101 and
    // 250 lift the top to 200, then 350 alone lifts it to 400, and 380 fits.
    constexpr std::uint8_t D = AxisModeDouble;
    // Range with allowRange keeps a 100-wide window. An average A at or above the top 100 gives a
    // minimum of 50 + 50·round((A − 100)/50). For example, A = 160 gives 1.2, rounded to 1, so the
    // window is 100..200. An average below the top, such as 99, keeps 0..100.
    constexpr std::uint8_t R = AxisModeRange;
    // Catalogue range 0..100; stroke 1 (power 999) is never looked at by Double.
    const AxisCase cases[] = {
        {"third above lifts", D, {999, 90, 120, 130, 140, 150}, 0, false, 0, 200, 20},
        {"a value at the top resets the run", D, {999, 120, 130, 100, 140, 150}, 0, false, 0, 100, 10},
        {"every further stroke lifts", D, {999, 101, 101, 250, 350, 380}, 0, false, 0, 400, 40},
        {"range counts as double", R, {999, 90, 120, 130, 140, 150}, 0, false, 0, 200, 20},
        {"average 160", R, std::vector<float>(12, 160), 0, true, 100, 200, 10},
        {"average below the top", R, std::vector<float>(12, 99), 0, true, 0, 100, 10},
        {"average at the top", R, std::vector<float>(12, 100), 0, true, 50, 150, 10},
        // Steps of half a range: (A - 100) / 50 rounded, halves to the even neighbour.
        {"half step 0.5", R, std::vector<float>(12, 125), 0, true, 50, 150, 10},
        {"half step 1.5", R, std::vector<float>(12, 175), 0, true, 150, 250, 10},
        {"half step 2.5", R, std::vector<float>(12, 225), 0, true, 150, 250, 10},
        // Ten strokes up to the newest positive one: 5 x 60 and 5 x 160.
        {"reference newest positive", R, {60, 60, 60, 60, 60, 60, 60, 60, 60, 60, 160, 160, 160, 160, 160, 0, 0},
         3, true, 50, 150, 10},
        {"no positive stroke: half a range", R, {0, 0, 0}, 0, true, 0, 100, 10},
    };
    for (const AxisCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetAxis(kPower, c.mode, 0, 100);
        TTraining t = StrokeTraining(c.powers, clRed);
        // A current stroke is set only in the "reference newest positive" case, to show the
        // average ignores it. Strokes 6..15 average (5·60 + 5·160)/10 = 110, giving 50..150. The
        // strokes around stroke 3 would average 60 and give 0..100 instead.
        if (c.current != 0) t.Header.CurrentStroke = c.current;
        ChartAxis axis;
        // The true fourth argument makes scaling start from the catalogue's 0..100 rather than
        // from the axis's current limits.
        ScaleStrokeAxis(axis, t, kPower, true, c.allowRange);
        EXPECT_FALSE(axis.automaticMinimum);
        EXPECT_FALSE(axis.automaticMaximum);
        EXPECT_DOUBLE_EQ(axis.minimum, c.min);
        EXPECT_DOUBLE_EQ(axis.maximum, c.max);
        EXPECT_DOUBLE_EQ(axis.increment, c.increment);
    }
}

// Auto mode turns a manual axis automatic. Manual copies the catalogue minimum, maximum and
// increment. Parameter indices outside the catalogue and an unknown mode leave the axis as it was.
TEST_F(StrokeChartTest, ScaleStrokeAxisAutoManualAndUnknownParameters) {
    const TTraining t = StrokeTraining({150, 160}, clRed);
    ChartAxis axis;
    axis.SetManual(1, 2, 3);
    SetAxis(kPower, AxisModeAuto, 0, 100);
    ScaleStrokeAxis(axis, t, kPower, true, true);
    EXPECT_TRUE(axis.IsAutomatic());

    SetAxis(kPower, AxisModeManual, 10, 20);
    ScaleStrokeAxis(axis, t, kPower, true, true);
    EXPECT_FALSE(axis.IsAutomatic());
    EXPECT_EQ(axis.minimum, 10);
    EXPECT_EQ(axis.maximum, 20);
    EXPECT_EQ(axis.increment, 7);

    // -1 and StrokeParameterCount lie just outside the catalogue on either side.
    for (const int param : {-1, StrokeParameterCount}) {
        ChartAxis untouched;
        untouched.SetManual(1, 2, 3);
        ScaleStrokeAxis(untouched, t, param, true, true);
        EXPECT_EQ(untouched.minimum, 1);
        EXPECT_EQ(untouched.maximum, 2);
    }
    // The axis still holds the Manual 10..20 from above, so a minimum of 10 shows nothing was
    // written.
    SetAxis(kPower, 7, 0, 100);  // no such mode: left alone
    ScaleStrokeAxis(axis, t, kPower, true, true);
    EXPECT_EQ(axis.minimum, 10);
}

TEST_F(StrokeChartTest, ScaleStrokeAxisWidensFromTheAxisWhenNotFromTheCatalogue) {
    // A second training keeps the first one's lifted top and lifts it further.
    SetAxis(kPower, AxisModeDouble, 0, 100);
    ChartAxis axis;
    axis.SetManual(0, 300, 30);
    // With false as the fourth argument, the axis's own 0..300 is the starting point. Stroke 1
    // (power 0) is skipped, and 310, 320 and 330 are three strokes above 300, which lifts the top
    // to 400 with increment 40.
    ScaleStrokeAxis(axis, StrokeTraining({0, 310, 320, 330}, clRed), kPower, false, false);
    EXPECT_EQ(axis.minimum, 0);
    EXPECT_EQ(axis.maximum, 400);
    EXPECT_EQ(axis.increment, 40);
}

TEST_F(StrokeChartTest, ScaleStrokeAxisKeepsAHugeRecentAverageFinite) {
    // A range of 1e-6 against an average of 3e38 gives a ratio near 3e44, beyond float's largest
    // value. The test only requires finite, ordered limits.
    SetAxis(kPower, AxisModeRange, 0, 1e-6f);
    const TTraining t = StrokeTraining(std::vector<float>(12, 3e38f), clRed);
    ChartAxis axis;
    ScaleStrokeAxis(axis, t, kPower, true, true);
    EXPECT_TRUE(std::isfinite(axis.minimum));
    EXPECT_TRUE(std::isfinite(axis.maximum));
    EXPECT_LT(axis.minimum, axis.maximum);
}


// ---- A live stroke chart kept up to date ---------------------------------------------

std::string Limits(const ChartAxis& a) {
    // Packs both automatic flags, both limits and the increment into one string, so a mismatch
    // prints all of them together.
    return std::to_string(a.automaticMinimum) + std::to_string(a.automaticMaximum) + " " +
           std::to_string(a.minimum) + ".." + std::to_string(a.maximum) + " step " + std::to_string(a.increment);
}

// The chart an updater keeps against the chart a fresh build gives, field by field.
void ExpectSameChart(const ChartModel& kept, const ChartModel& fresh) {
    EXPECT_EQ(Limits(kept.left), Limits(fresh.left));
    EXPECT_EQ(Limits(kept.right), Limits(fresh.right));
    ASSERT_EQ(kept.series.size(), fresh.series.size());
    for (std::size_t k = 0; k < kept.series.size(); ++k) {
        SCOPED_TRACE("series " + std::to_string(k));
        // These copies have their points cleared, so they compare only the look: kind, colours,
        // pens and flags. A look difference is then reported apart from a point difference.
        ChartSeries keptLook = kept.series[k];
        ChartSeries freshLook = fresh.series[k];
        keptLook.points.clear();
        freshLook.points.clear();
        EXPECT_TRUE(keptLook == freshLook);
        EXPECT_EQ(Xs(kept.series[k]), Xs(fresh.series[k]));
        EXPECT_EQ(Ys(kept.series[k]), Ys(fresh.series[k]));
        EXPECT_TRUE(kept.series[k].points == fresh.series[k].points);  // colours and mark texts too
    }
    // Whole-model equality also covers fields not compared above, such as the bottom axis.
    EXPECT_TRUE(kept == fresh);
}

TVtgStrokeData PowerStroke(int n, float power, bool rowed) {
    TVtgStrokeData s{};
    s.StrokeNumber = static_cast<std::uint16_t>(n);
    s.Power = power;
    // Zero power also gives zero pulse, so a gap falls on both axes. The pulse cycles through
    // 90..150 with n % 7 so the Double pulse axis sees varying values.
    s.Pulse = power > 0 ? 90.0f + static_cast<float>(n % 7) * 10.0f : 0.0f;
    // A stroke that has not been rowed has distance 0, which is how the live window recognises
    // strokes that are prepared but not yet rowed.
    s.Distance = rowed ? 5.0f * static_cast<float>(n) : 0.0f;
    s.Time = 2.0f * static_cast<float>(n);
    return s;
}

struct GrowCase {
    const char* name;
    std::vector<float> powers;  // strokes 1..; a zero leaves a gap
    std::size_t builtWith;      // strokes when the chart was first built
    std::size_t step;           // strokes arriving between two refreshes
    bool live;
    std::int32_t dataRange;
    std::uint8_t powerMode;     // power axis 0..100 in this mode
    std::size_t restFrom;       // strokes from this number on have no distance (0: none)
};

// Lets gtest print a case by its name instead of its raw bytes.
void PrintTo(const GrowCase& c, std::ostream* os) { *os << c.name; }

// Each case is one session, grown in steps from builtWith strokes. A builtWith of 0 builds from an
// empty training, and step 8 in the jump case moves beyond every stroke the 5-stroke window
// showed. restFrom 6 leaves strokes 6..8 without distance.
const GrowCase kGrowCases[] = {
    {"first stroke of a session", {150, 160, 170, 180, 190}, 0, 1, false, 65535, AxisModeDouble, 0},
    {"second stroke of a session", {150, 160, 170, 180, 190}, 1, 1, true, 65535, AxisModeRange, 0},
    {"live window slides one stroke at a time", {110, 120, 0, 140, 150, 160, 170, 0, 190, 200, 210, 220},
     6, 1, true, 5, AxisModeRange, 0},
    {"live window jumps past all it showed", {110, 120, 0, 140, 150, 160, 170, 0, 190, 200, 210, 220, 230, 240},
     6, 8, true, 5, AxisModeRange, 0},
    {"moving average at the newest stroke, gaps near the end",
     {150, 0, 170, 180, 0, 200, 210, 0, 0, 230, 240, 0, 260}, 3, 1, false, 65535, AxisModeDouble, 0},
    {"top lifted when points pass it", {90, 120, 130, 140, 150, 250, 260, 270, 280, 50, 390, 400, 410}, 2, 1,
     false, 65535, AxisModeDouble, 0},
    {"range window moves up with the recent average", {60, 80, 100, 120, 140, 160, 180, 200, 220, 240, 260}, 4,
     1, true, 65535, AxisModeRange, 0},
    {"strokes without distance leave the live window where it is", {110, 120, 130, 140, 150, 160, 170, 180}, 3,
     1, true, 5, AxisModeRange, 6},
};

// Combines the catalogue and DataRange handling of StrokeChartTest with a GrowCase parameter.
class StrokeChartUpdaterTest : public StrokeChartTest, public ::testing::WithParamInterface<GrowCase> {};

TEST_P(StrokeChartUpdaterTest, EveryRefreshGivesTheChartAFreshBuildGives) {
    const GrowCase& c = GetParam();
    DataRange = c.dataRange;
    SetAxis(kPower, c.powerMode, 0, 100);
    // Pulse gets its own Double catalogue range of 50..100, so the right axis can be lifted too.
    SetAxis(kPulse, AxisModeDouble, 50, 100);
    StrokeChartOptions o;
    o.xParam = kStroke;
    o.leftParam = kPower;
    o.leftAverage = true;
    o.leftMarks = true;
    o.showRight = true;
    o.rightParam = kPulse;
    o.rightAverage = true;
    o.inverseRight = true;
    o.live = c.live;
    o.showCurrent = true;
    TTraining t = StrokeTraining({}, clRed);
    // Appends up to count strokes but never beyond the case's powers, so stroke n takes powers[n −
    // 1]. It then sets the current stroke to the stroke count minus 1.
    const auto add = [&](std::size_t count) {
        for (std::size_t k = 0; k < count && t.Strokes.size() < c.powers.size(); ++k) {
            const int n = static_cast<int>(t.Strokes.size()) + 1;
            const bool rowed = c.restFrom == 0 || static_cast<std::size_t>(n) < c.restFrom;
            t.Strokes.push_back(PowerStroke(n, c.powers[static_cast<std::size_t>(n - 1)], rowed));
        }
        t.Header.CurrentStroke = static_cast<std::int32_t>(t.Strokes.size()) - 1;
    };
    add(c.builtWith);
    StrokeChartUpdater updater(o);
    ChartModel kept;
    updater.Build(kept, t);
    while (t.Strokes.size() < c.powers.size()) {
        add(c.step);
        SCOPED_TRACE("strokes " + std::to_string(t.Strokes.size()));
        // Update must report that it applied the new strokes in place (true). A fresh build with
        // the same options is the reference.
        EXPECT_TRUE(updater.Update(kept, t));
        ChartModel fresh;
        BuildStrokeChart(fresh, t, o);
        ExpectSameChart(kept, fresh);
    }
}

INSTANTIATE_TEST_SUITE_P(Growing, StrokeChartUpdaterTest, ::testing::ValuesIn(kGrowCases),
                         [](const ::testing::TestParamInfo<GrowCase>& param) {
                             std::string name;
                             // gtest parameter names may hold only letters, digits and
                             // underscores, so each case name keeps only its alphanumerics. For
                             // example, "first stroke of a session" becomes
                             // "firststrokeofasession".
                             for (const char* p = param.param.name; *p != '\0'; ++p)
                                 if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                             return name;
                         });

// A live Range window that moved up stays up while the average dips, so the strokes still
// rowed above the lower window are not cut off; a new session starts from the catalogue.
TEST_F(StrokeChartTest, ALiveRangeWindowNeverComesBackDownDuringTheSession) {
    struct Case {
        const char* what;
        bool live;
        std::vector<float> first;  // strokes 1.. before the dip
        std::vector<float> then;   // strokes after them
        double minimum;            // the power axis after the last stroke
    };
    // Power 0..100, Range: a recent average of 280 puts the window at 250..350; one of
    // exactly 275 at 250..350 too (a half step rounds up), one of 270 at 200..300.
    const Case cases[] = {
        {"average falls from 280 to 270", true, std::vector<float>(12, 280.0f), std::vector<float>(12, 270.0f), 250},
        {"average falls to exactly the half step", true, std::vector<float>(12, 280.0f),
         std::vector<float>(12, 275.0f), 250},
        {"average rises on", true, std::vector<float>(12, 270.0f), std::vector<float>(12, 330.0f), 300},
        {"a chart that is not live follows the average", false, std::vector<float>(12, 280.0f),
         std::vector<float>(12, 270.0f), 0},
    };
    // All cases share a Range power catalogue of 0..100; only live and the stroke powers differ.
    SetAxis(kPower, AxisModeRange, 0, 100);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StrokeChartOptions o;
        o.xParam = kStroke;
        o.leftParam = kPower;
        o.live = c.live;
        TTraining t = StrokeTraining({}, clRed);
        // Appends rowed strokes numbered on from the last one and moves the current stroke to the
        // stroke count minus 1.
        const auto row = [&t](const std::vector<float>& powers) {
            for (float power : powers) {
                const int n = static_cast<int>(t.Strokes.size()) + 1;
                t.Strokes.push_back(PowerStroke(n, power, true));
            }
            t.Header.CurrentStroke = static_cast<std::int32_t>(t.Strokes.size()) - 1;
        };
        row(c.first);
        StrokeChartUpdater updater(o);
        ChartModel chart;
        updater.Build(chart, t);
        row(c.then);
        // Twelve strokes at 280 put the window at 250..350 at Build. After twelve more at 270, the
        // recent average alone would give 200..300, but a live chart keeps 250.
        updater.Update(chart, t);
        EXPECT_EQ(chart.left.minimum, c.minimum);
        // The maximum is checked only for live charts, where the window stays 100 wide.
        if (c.live) {
            EXPECT_EQ(chart.left.maximum, c.minimum + 100);
        }
    }
    // A new session (fewer strokes) starts again from the catalogue range.
    StrokeChartOptions o;
    o.xParam = kStroke;
    o.leftParam = kPower;
    o.live = true;
    TTraining t = StrokeTraining(std::vector<float>(12, 280.0f), clRed);
    t.Header.CurrentStroke = static_cast<std::int32_t>(t.Strokes.size()) - 1;
    StrokeChartUpdater updater(o);
    ChartModel chart;
    updater.Build(chart, t);
    ASSERT_EQ(chart.left.minimum, 250);
    // Five strokes at 170 average 170, and round(1.4) = 1 gives 100..200, below the 250 the
    // previous session reached.
    TTraining next = StrokeTraining(std::vector<float>(5, 170.0f), clRed);
    next.Header.CurrentStroke = static_cast<std::int32_t>(next.Strokes.size()) - 1;
    updater.Update(chart, next);
    EXPECT_EQ(chart.left.minimum, 100);
}

// Anything but appended strokes makes the updater build the training's series again, on
// the axes as they were before it first built them (here widened by an earlier training).
TEST_F(StrokeChartTest, UpdaterBuildsAgainWhenMoreThanNewStrokesChanged) {
    SetAxis(kPower, AxisModeDouble, 0, 100);
    StrokeChartOptions o;
    o.xParam = kStroke;
    o.leftParam = kPower;
    o.leftAverage = true;
    // With useCatalogue false, axes widen from their current limits, so the lift made by `first`
    // carries into base's scaling. A rebuild must start again from those limits.
    o.useCatalogue = false;
    o.showCurrent = true;
    const TTraining first = StrokeTraining({150, 250, 260, 270}, clBlue);
    const TTraining base = StrokeTraining({120, 130, 140, 150, 160}, clRed);
    struct Change {
        const char* what;
        // Captureless lambdas convert to this plain function pointer.
        void (*apply)(TTraining&);
    };
    const Change changes[] = {
        {"fewer strokes", [](TTraining& t) { t.Strokes.pop_back(); }},
        {"another colour", [](TTraining& t) { t.Header.Color = clGreen; }},
        {"another pen width", [](TTraining& t) { t.Header.PenWidth = 4; }},
        {"the last stroke changed", [](TTraining& t) { t.Strokes.back().Power = 400; }},
        {"other settings", [](TTraining& t) { t.Ini.Weight += 10; }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        ChartModel kept;
        BuildStrokeChart(kept, first, o);
        StrokeChartUpdater updater(o);
        updater.Build(kept, base);
        TTraining now = base;
        change.apply(now);
        // A false result means the updater rebuilt. The kept model must then equal building
        // `first` and then `now` from scratch.
        EXPECT_FALSE(updater.Update(kept, now));
        ChartModel fresh;
        BuildStrokeChart(fresh, first, o);
        BuildStrokeChart(fresh, now, o);
        ExpectSameChart(kept, fresh);
    }
}

}  // namespace
}  // namespace pelm
