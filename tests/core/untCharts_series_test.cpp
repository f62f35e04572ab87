/*
 * Tests the interval bar chart, the training summary points and the force curve series, along with
 * axis scaling for interval and training parameters. Each test makes small trainings with
 * EmptyTraining plus a few intervals, a workout summary or force curves. It passes them to one
 * builder and checks series kind, colours, pens, mark texts and coordinates. The fixture rebuilds
 * the interval and training catalogues before each test, because tests overwrite catalogue axis
 * entries that the scalers read.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "core/chartmodel.h"
#include "core/colornames.h"
#include "core/qdUtils.h"
#include "core/untCharts.h"
#include "core/untCompute.h"
#include "support/chart_points.h"

namespace pelm {
namespace {

using test::Ys;

// Indices into the interval and training catalogues as these tests use them.
constexpr int kIntervalPower = 1;
constexpr int kTrainingDistance = 0;
constexpr int kTrainingTime = 1;

// Intervals numbered 1.. with the given average powers, in one colour.
TTraining IntervalTraining(const std::vector<std::uint16_t>& powers, TColor color) {
    TTraining t;
    EmptyTraining(t);
    for (std::size_t i = 0; i < powers.size(); ++i) {
        TVtgInterval interval{};
        interval.Number = static_cast<std::uint16_t>(i + 1);
        interval.AveragePower = powers[i];
        t.Intervals.push_back(interval);
    }
    t.Header.Color = color;
    return t;
}

class ChartSeriesTest : public ::testing::Test {
protected:
    void SetUp() override {
        BuildIntervalParameters();
        BuildTrainingParameters();
    }
};

// Double catalogue of 0..10, where each interval above the current top lifts it once. With minimum
// 0, each lift triples the top: 10 → 30 → 90. The increment is always a tenth of the top.
TEST_F(ChartSeriesTest, ScaleIntervalAxisDoublesTheRangeForEachIntervalAboveTheTop) {
    ParameterType& p = IntervalParameters[kIntervalPower];
    p.AxisMode = AxisModeDouble;
    p.Min = 0;
    p.Max = 10;
    struct Case {
        std::vector<std::uint16_t> powers;
        double max;
    };
    const Case cases[] = {
        {{5, 15, 40}, 90},   // 15 lifts the top to 30, 40 to 90
        {{10}, 10},          // at the top: not above it
        {{11}, 30},
        {{100}, 30},         // one lift per interval, however far above
        {{}, 10},
    };
    for (const Case& c : cases) {
        ChartAxis axis;
        ScaleIntervalAxis(axis, IntervalTraining(c.powers, clRed), kIntervalPower);
        EXPECT_FALSE(axis.IsAutomatic());
        EXPECT_EQ(axis.minimum, 0);
        EXPECT_EQ(axis.maximum, c.max);
        EXPECT_DOUBLE_EQ(axis.increment, c.max / 10);
    }
    // Range mode is not handled by this scaler, so a manual 1..2 axis stays as it was.
    p.AxisMode = AxisModeRange;  // left as it is
    ChartAxis axis;
    axis.SetManual(1, 2, 3);
    ScaleIntervalAxis(axis, IntervalTraining({50}, clRed), kIntervalPower);
    EXPECT_EQ(axis.maximum, 2);
}

// Blue has one interval but gets three bars, zero for intervals 2 and 3, so it lines up with red's
// three. Marks show one decimal. 3D draws 70% bars that are not side by side, while 2D draws 90%
// bars side by side.
TEST_F(ChartSeriesTest, IntervalChartsOfTwoTrainingsShowZeroBarsForMissingIntervals) {
    const TTraining red = IntervalTraining({150, 160, 170}, clRed);
    const TTraining blue = IntervalTraining({210}, clBlue);
    for (const bool threeD : {false, true}) {
        SCOPED_TRACE(threeD);
        ChartModel chart;
        chart.view3D.enabled = threeD;
        BuildIntervalChart(chart, red, kIntervalPower, 2, true);
        BuildIntervalChart(chart, blue, kIntervalPower, 2, true);
        ASSERT_EQ(chart.series.size(), 2u);
        const std::vector<std::string> marks[] = {{"150.0", "160.0", "170.0"}, {"210.0", "0.0", "0.0"}};
        const std::vector<double> values[] = {{150, 160, 170}, {210, 0, 0}};
        for (std::size_t k = 0; k < 2; ++k) {
            const ChartSeries& s = chart.series[k];
            const TColor color = k == 0 ? clRed : clBlue;
            EXPECT_EQ(s.kind, ChartSeriesKind::Bar);
            EXPECT_FALSE(s.showInLegend);
            EXPECT_TRUE(s.marksVisible);
            EXPECT_EQ(s.barWidthPercent, threeD ? 70 : 90);
            EXPECT_EQ(s.barsSideBySide, !threeD);
            EXPECT_EQ(Ys(s), values[k]);
            ASSERT_EQ(s.points.size(), 3u);
            for (std::size_t i = 0; i < 3; ++i) {
                EXPECT_EQ(s.points[i].x, static_cast<double>(i + 1));
                EXPECT_EQ(s.points[i].color, color);
                EXPECT_EQ(s.points[i].markText, marks[k][i]);
            }
        }
    }
}

TEST_F(ChartSeriesTest, IntervalChartWithoutIntervalsOrMarks) {
    ChartModel chart;
    // A training without intervals still adds one series, left empty.
    BuildIntervalChart(chart, IntervalTraining({}, clRed), kIntervalPower, -1, false);
    ASSERT_EQ(chart.series.size(), 1u);
    EXPECT_TRUE(chart.series[0].points.empty());
    BuildIntervalChart(chart, IntervalTraining({150}, clRed), kIntervalPower, 0, false);
    // The second call appends series 1, and with a false last argument its mark text is empty.
    EXPECT_EQ(chart.series[1].points.at(0).markText, "");
}

TEST_F(ChartSeriesTest, AddIntervalBarCountsBarsOnTheLastSeries) {
    const TTraining t = IntervalTraining({150, 160, 170}, clRed);
    ChartModel chart;
    int counter = 7;
    AddIntervalBar(chart, t, counter, kIntervalPower, 0, false, false);  // no series yet: nothing
    EXPECT_EQ(counter, 7);
    EXPECT_TRUE(chart.series.empty());
    AddIntervalBar(chart, t, counter, kIntervalPower, 2, false, true);
    AddIntervalBar(chart, t, counter, kIntervalPower, 5, false, false);  // no such interval: 0
    AddIntervalBar(chart, t, counter, kIntervalPower, 0, false, true);
    // Trace: the first true call adds series 0 holding 170 for index 2. Index 5 names no interval
    // and adds a 0 at x = 2. The final true call adds series 1 holding 150, which leaves the
    // counter at 1, the bar count on the last series.
    EXPECT_EQ(counter, 1);
    ASSERT_EQ(chart.series.size(), 2u);
    EXPECT_EQ(Ys(chart.series[0]), (std::vector<double>{170, 0}));
    EXPECT_EQ(chart.series[0].points[1].x, 2);
    EXPECT_EQ(Ys(chart.series[1]), (std::vector<double>{150}));
}

// Summary training with a header date and a workout distance and time in seconds.
TTraining SummaryTraining(double date, float distance, float seconds, TColor color) {
    TTraining t;
    EmptyTraining(t);
    t.Header.Date = date;
    t.Header.Color = color;
    t.Workout.Distance = distance;
    t.Workout.Time = seconds;
    return t;
}

TEST_F(ChartSeriesTest, ScaleTrainingAxisStartsFromTheCatalogueAndDoublesForLaterTrainings) {
    ParameterType& p = TrainingParameters[kTrainingDistance];
    p.AxisMode = AxisModeDouble;
    p.Min = 0;
    p.Max = 2000;
    ChartAxis axis;
    struct Step {
        float distance;
        bool first;
        double max;
    };
    // A first training takes the catalogue top of 2000, even with 5000 m. A later 2000 sits at the
    // top and keeps it, while 2001 lifts the top to 6000. A new first training resets it to 2000.
    const Step steps[] = {{5000, true, 2000}, {2000, false, 2000}, {2001, false, 6000}, {100, true, 2000}};
    for (const Step& s : steps) {
        ScaleTrainingAxis(axis, SummaryTraining(0, s.distance, 1, clRed), kTrainingDistance, s.first);
        EXPECT_FALSE(axis.IsAutomatic());
        EXPECT_EQ(axis.minimum, 0);
        EXPECT_EQ(axis.maximum, s.max);
        EXPECT_EQ(axis.increment, s.max / 10);
    }
}

TEST_F(ChartSeriesTest, TrainingPointsByDateAndByIndexWithBlackRightPoints) {
    const TTraining red = SummaryTraining(45000.25, 2000, 480, clRed);
    const TTraining blue = SummaryTraining(45001.5, 5000, 1200, clBlue);
    for (const bool byDate : {true, false}) {
        SCOPED_TRACE(byDate);
        ChartModel chart;
        chart.AddSeries(ChartSeriesKind::Bar);
        chart.AddSeries(ChartSeriesKind::Line);
        // x is the header date when byDate is set, otherwise the index argument 1 or 2. Labels are
        // copied as given, carriage return included.
        AddTrainingPoints(chart, red, "Red\rrow", 1, kTrainingDistance, kTrainingTime, true, true, byDate);
        AddTrainingPoints(chart, blue, "Blue", 2, kTrainingDistance, kTrainingTime, true, true, byDate);
        const ChartSeries& left = chart.series[0];
        const ChartSeries& right = chart.series[1];
        ASSERT_EQ(left.points.size(), 2u);
        ASSERT_EQ(right.points.size(), 2u);
        EXPECT_EQ(left.xDateTime, byDate);
        EXPECT_FALSE(left.yDateTime);
        EXPECT_TRUE(right.yDateTime);
        EXPECT_EQ(left.points[0].x, byDate ? 45000.25 : 1.0);
        EXPECT_EQ(left.points[1].x, byDate ? 45001.5 : 2.0);
        EXPECT_EQ(Ys(left), (std::vector<double>{2000, 5000}));
        EXPECT_EQ(left.points[0].color, clRed);
        EXPECT_EQ(left.points[1].color, clBlue);
        EXPECT_EQ(left.points[0].label, "Red\rrow");
        EXPECT_EQ(left.points[0].markText, " 2000");
        // Time values are fractions of a day, so 1200 s is 1200/86400, marked as "20:00.0". Right
        // points are always black.
        EXPECT_FLOAT_EQ(static_cast<float>(right.points[1].y), 1200.0f / 86400.0f);
        EXPECT_EQ(right.points[1].markText, "20:00.0");
        EXPECT_EQ(right.points[0].color, clBlack);
        EXPECT_EQ(right.points[1].color, clBlack);
        EXPECT_EQ(right.points[1].label, "Blue");
    }
}

TEST_F(ChartSeriesTest, TrainingPointsGoToTheFirstSeriesWhenOnlyTheRightIsShown) {
    ChartModel chart;
    // With no series in the chart, nothing is added.
    AddTrainingPoints(chart, SummaryTraining(1, 2, 3, clRed), "x", 1, 0, 1, true, true, false);  // no series: nothing
    EXPECT_TRUE(chart.series.empty());
    chart.AddSeries(ChartSeriesKind::Line);
    // With no left parameter (-1), the right value lands in series 0 and is drawn black.
    AddTrainingPoints(chart, SummaryTraining(1, 2000, 3, clRed), "x", 1, -1, kTrainingDistance, false, true, false);
    ASSERT_EQ(chart.series[0].points.size(), 1u);
    EXPECT_EQ(chart.series[0].points[0].y, 2000);
    EXPECT_EQ(chart.series[0].points[0].color, clBlack);
}

// Strokes 1..3 whose curves rise by `step` per sample; element 0 holds the session average.
TTraining CurveTraining(TColor color) {
    TTraining t;
    EmptyTraining(t);
    for (int i = 1; i <= 3; ++i) {
        TVtgStrokeData s{};
        s.StrokeNumber = static_cast<std::uint16_t>(i);
        s.StrokeLength = 100;
        s.PeakForce = 200;
        t.Strokes.push_back(s);
        t.Curves.push_back(TVtgForceCurve{});
    }
    // Curve i has sample k equal to (i + 1)·k, so curve 0 (the session average) rises by 1 per
    // sample and curve 2 by 3.
    for (std::size_t i = 0; i < t.Curves.size(); ++i)
        for (std::size_t k = 0; k < CurveSampleCount; ++k)
            t.Curves[i].Samples[k] = static_cast<std::uint16_t>((i + 1) * k);
    t.Strokes[0].StrokeLength = 100;
    t.Strokes[0].PeakForce = 200;
    TVtgInterval interval{};
    // A flat interval curve of 7 makes the interval-average case easy to tell apart.
    for (std::size_t k = 0; k < CurveSampleCount; ++k) interval.Curve.Samples[k] = 7;
    interval.Stroke.StrokeLength = 100;
    t.Intervals.push_back(interval);
    t.Header.Color = color;
    t.Header.PenStyle = 1;
    t.Header.PenWidth = 2;
    t.Header.Active = 1;
    // Current stroke 2 selects curve 2, which rises by 3 per sample.
    t.Header.CurrentStroke = 2;
    return t;
}

TEST_F(ChartSeriesTest, ForceCurveByDisplayModeWithAllStrokesInTheInverseColour) {
    TTraining t = CurveTraining(0x102030);
    struct Case {
        std::uint8_t mode;
        std::int32_t intervalIndex;
        bool showAll;
        std::size_t series;
        double lastSample;  // sample 80 of the last series
    };
    const Case cases[] = {
        {0, 0, false, 1, 3 * 79},  // current stroke 2: curve 2
        {1, 0, false, 1, 79},      // the session average
        {2, 0, false, 1, 7},       // the interval's average
        {2, 1, false, 0, 0},       // no such interval
        {0, 0, true, 4, 3 * 79},   // strokes 1..3, then the current one
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        t.Header.DisplayMode = c.mode;
        t.Header.IntervalIndex = c.intervalIndex;
        ChartModel chart;
        // Header pen style 1 shows as Dash with width 2. With showAll, strokes 1..3 come first in
        // the inverse colour 0xEFDFCF, then the current stroke in the training colour.
        AddForceCurveSeries(chart, t, false, 0, false, 0, c.showAll);
        ASSERT_EQ(chart.series.size(), c.series);
        if (c.series == 0) continue;
        for (std::size_t k = 0; k < c.series; ++k) {
            const ChartSeries& s = chart.series[k];
            EXPECT_EQ(s.kind, ChartSeriesKind::Line);
            EXPECT_EQ(s.penStyle, ChartPenStyle::Dash);
            EXPECT_EQ(s.penWidth, 2);
            EXPECT_EQ(s.color, k + 1 < c.series ? 0xEFDFCF : 0x102030);
            ASSERT_EQ(s.points.size(), static_cast<std::size_t>(CurveSampleCount));
            // x runs from 2 to 160 in steps of 2.
            EXPECT_EQ(s.points[0].x, 2.0);  // sample spacing 2 cm, from sample 1
            EXPECT_EQ(s.points[79].x, 160.0);
        }
        EXPECT_EQ(chart.series.back().points[79].y, c.lastSample);
    }
}

TEST_F(ChartSeriesTest, ForceCurveScalesLengthAndPeakForce) {
    const TTraining t = CurveTraining(clRed);  // current stroke 2: length 100 cm, peak 200 N
    ChartModel chart;
    // Target force 300 against a peak of 200 scales by 1.5: 3·79·1.5 = 355.5.
    AddForceCurveSeries(chart, t, true, 300, true, 100, false);  // same length, peak x 1.5
    AddForceCurveSeries(chart, t, false, 0, true, 200, false);   // stretched to twice the length
    ASSERT_EQ(chart.series.size(), 2u);
    EXPECT_EQ(chart.series[0].points[79].y, 3 * 79 * 1.5);
    std::array<std::uint16_t, CurveSampleCount> source{};
    for (std::size_t k = 0; k < CurveSampleCount; ++k) source[k] = static_cast<std::uint16_t>(3 * k);
    std::array<float, CurveSampleCount> stretched{};
    // Target length 200 against a stroke length of 100 gives factor 0.5. The expected values
    // resample curve 2's 3·k samples the same way.
    ResampleCurve(source, stretched, 0.5);
    EXPECT_EQ(Ys(chart.series[1]), std::vector<double>(stretched.begin(), stretched.end()));
    EXPECT_NE(Ys(chart.series[1]), Ys(chart.series[0]));
}

TEST_F(ChartSeriesTest, AllCurvesAreOneSeriesHoldingWhatTheSingleSeriesHold) {
    const TTraining t = CurveTraining(0x102030);
    // Plain, at a fixed force and length, and both: the values of the one series are the
    // single series' values, line after line, in Singles.
    const struct {
        bool force;
        int targetForce;
        bool length;
        int targetLength;
    } cases[] = {{false, 0, false, 0}, {true, 300, false, 0}, {false, 0, true, 200}, {true, 550, true, 150}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.targetForce + 1000 * c.targetLength);
        ChartModel single;
        AddForceCurveSeries(single, t, c.force, c.targetForce, c.length, c.targetLength, true);
        // Besides strokes 1..3, the single builder repeats the current stroke as a fourth series.
        // Only the first three make up the polylines.
        ASSERT_EQ(single.series.size(), 4u);  // strokes 1..3, then the current one
        ChartModel all;
        AddAllForceCurves(all, t, c.force, c.targetForce, c.length, c.targetLength);
        ASSERT_EQ(all.series.size(), 1u);
        const ChartSeries& s = all.series[0];
        EXPECT_EQ(s.kind, ChartSeriesKind::Polylines);
        EXPECT_EQ(s.color, single.series[0].color);
        EXPECT_EQ(s.penStyle, single.series[0].penStyle);
        EXPECT_EQ(s.penWidth, single.series[0].penWidth);
        EXPECT_TRUE(s.points.empty());
        // lineY holds the three curves back to back, CurveSampleCount values each, and all three
        // share lineX.
        ASSERT_EQ(s.lineY.size(), 3u * CurveSampleCount);
        EXPECT_EQ(s.lineX, test::Xs(single.series[0]));
        for (std::size_t line = 0; line < 3; ++line)
            for (std::size_t k = 0; k < CurveSampleCount; ++k)
                ASSERT_EQ(s.lineY[line * CurveSampleCount + k],
                          static_cast<float>(single.series[line].points[k].y))
                    << line << " " << k;
    }
    // Nothing for an inactive training.
    TTraining off = t;
    off.Header.Active = 0;
    ChartModel none;
    AddAllForceCurves(none, off, false, 0, false, 0);
    EXPECT_TRUE(none.series.empty());
}

TEST_F(ChartSeriesTest, ForceCurveNeedsAnActiveTrainingWithACurrentStroke) {
    struct Case {
        const char* name;
        std::uint8_t active;
        std::int32_t current;
        bool strokes;
    };
    const Case cases[] = {
        {"inactive", 0, 2, true}, {"no current stroke", 1, 0, true}, {"no strokes", 1, 2, false},
        {"current past the strokes", 1, 9, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TTraining t = CurveTraining(clRed);
        t.Header.Active = c.active;
        t.Header.CurrentStroke = c.current;
        if (!c.strokes) {
            // Keeping only element 0, the session average, leaves no stroke 2 for the current
            // stroke to name.
            t.Strokes.resize(1);
            t.Curves.resize(1);
        }
        ChartModel chart;
        AddForceCurveSeries(chart, t, false, 0, false, 0, false);
        EXPECT_TRUE(chart.series.empty());
    }
}

}  // namespace
}  // namespace pelm
