/*
 * Checks the chart data model. Stored pen-style bytes 0 to 4 give the five styles, and any other
 * byte draws solid. Widening an automatic axis turns off both automatic limits and sets them to
 * ±2147483647, which SetManual and SetAutomatic then replace. Series are appended in order, keep
 * their kind, colour and reserved room, and are cleared without changing the axes.
 */
#include <gtest/gtest.h>

#include "core/chartmodel.h"

namespace pelm {
namespace {

TEST(ChartModelTest, StoredPenStylesMapAndUnknownOnesDrawSolid) {
    struct Case {
        std::uint8_t stored;
        ChartPenStyle style;
    };
    const Case cases[] = {{0, ChartPenStyle::Solid},     {1, ChartPenStyle::Dash},
                          {2, ChartPenStyle::Dot},       {3, ChartPenStyle::DashDot},
                          {4, ChartPenStyle::DashDotDot}, {5, ChartPenStyle::Solid},
                          {255, ChartPenStyle::Solid}};
    // 5 and 255 lie outside the stored range, and both must give Solid.
    for (const Case& c : cases) EXPECT_EQ(PenStyleFromByte(c.stored), c.style) << int(c.stored);
}

TEST(ChartModelTest, WideningTurnsTheAutomaticLimitsOffBeforeTheRealOnes) {
    ChartAxis axis;
    EXPECT_TRUE(axis.IsAutomatic());
    axis.Widen();
    EXPECT_FALSE(axis.automaticMinimum);
    EXPECT_FALSE(axis.automaticMaximum);
    EXPECT_EQ(axis.minimum, -2147483647.0);
    EXPECT_EQ(axis.maximum, 2147483647.0);
    axis.SetManual(5, 6, 0.5);
    EXPECT_EQ(axis.minimum, 5);
    EXPECT_EQ(axis.maximum, 6);
    EXPECT_EQ(axis.increment, 0.5);
    axis.SetAutomatic();
    EXPECT_TRUE(axis.IsAutomatic());
}

TEST(ChartModelTest, SeriesAreAddedInOrderAndClearedWithoutTouchingTheAxes) {
    ChartModel chart;
    chart.left.SetManual(0, 10, 1);
    // The 100 reserves room for points, checked through capacity() below.
    chart.AddSeries(ChartSeriesKind::Bar, 100).color = clRed;
    chart.AddSeries(ChartSeriesKind::Point);
    ASSERT_EQ(chart.series.size(), 2u);
    EXPECT_EQ(chart.series[0].kind, ChartSeriesKind::Bar);
    EXPECT_EQ(chart.series[0].color, clRed);
    EXPECT_GE(chart.series[0].points.capacity(), 100u);
    EXPECT_EQ(chart.series[1].kind, ChartSeriesKind::Point);
    // Comparing addresses shows Axis(Right) returns the right member itself, not a copy.
    EXPECT_EQ(&chart.Axis(ChartVerticalAxis::Right), &chart.right);
    chart.ClearSeries();
    EXPECT_TRUE(chart.series.empty());
    // The manual maximum of 10 set before the series were added survives ClearSeries.
    EXPECT_EQ(chart.left.maximum, 10);
}

}  // namespace
}  // namespace pelm
