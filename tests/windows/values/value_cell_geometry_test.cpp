/*
 * Tests for the pure geometry planners behind a value cell, with no widgets involved: the cell
 * frame, the bar, the history graph, the font size, the value texts and the logo rectangle. Each
 * case feeds pixel sizes and an item's scale and checks the exact rectangles, coordinates or
 * strings. Many expected values are traced by hand in the cases, including halves that round to
 * the even neighbour.
 */
#include "windows/values/value_cell_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace pelm {
namespace {

// A NaN placed in limits, values, steps and averages, to check that the planners fall back to
// nothing or to the low end.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Only the ID, the scale and the flags are set; every other field keeps its default.
TValueItem Scaled(double min, double max, double step, std::uint8_t flags) {
    TValueItem item;
    item.ID = 1;
    item.Min = min;
    item.Max = max;
    item.Step = step;
    item.Flags = flags;
    return item;
}

TEST(ValueCellFrame, FrameSitsHalfALineDownAndTheGraphBoxInsideIt) {
    // A 100 x 60 cell with a 16-pixel text line. Without the themed frame, the whole cell is the
    // draw area and the graph box is inset inside the frame. With the theme, the draw area is
    // inset and the graph box covers the whole cell.
    const ValueCellFrame plan = PlanCellFrame(100, 60, 16, false);
    EXPECT_TRUE(plan.drawable);
    EXPECT_EQ(plan.frame, (ValueRect{0, 7, 100, 60}));
    EXPECT_EQ(plan.graph, (ValueRect{4, 18, 97, 55}));
    EXPECT_EQ(plan.draw, (ValueRect{0, 0, 100, 60}));

    const ValueCellFrame themed = PlanCellFrame(100, 60, 16, true);
    EXPECT_EQ(themed.draw, (ValueRect{5, 10, 95, 50}));
    EXPECT_EQ(themed.graph, (ValueRect{0, 0, 100, 60}));
}

TEST(ValueCellFrame, DrawsNothingBelowFiveByFiveOrWithoutRoomInsideTheThemedFrame) {
    // 5 x 5 is the smallest size that draws; one pixel less in either direction draws nothing.
    EXPECT_TRUE(PlanCellFrame(5, 5, 16, false).drawable);
    EXPECT_FALSE(PlanCellFrame(4, 60, 16, false).drawable);
    EXPECT_FALSE(PlanCellFrame(60, 4, 16, false).drawable);
    EXPECT_FALSE(PlanCellFrame(100, 20, 16, true).drawable);  // caption insets meet
}

// ---- Bar ----------------------------------------------------------------------------

struct BarCase {
    const char* name;
    int width;  // of the graph box, from x = 10
    double min, max, value;
    int split;  // where colour 1 ends
};

void PrintTo(const BarCase& c, std::ostream* os) { *os << c.name; }

class ValueBar : public ::testing::TestWithParam<BarCase> {};

TEST_P(ValueBar, FillsFromTheLeftUpToTheValue) {
    const BarCase& c = GetParam();
    TValueItem item = Scaled(c.min, c.max, 0, vfBar);
    item.Value = c.value;
    const ValueRect g{10, 5, 10 + c.width, 25};
    const ValueBarPlan bar = PlanValueBar(item, g);
    ASSERT_TRUE(bar.visible);
    // The filled part and the rest share the box's height and split its width at split.
    EXPECT_EQ(bar.filled, (ValueRect{10, 5, c.split, 25}));
    EXPECT_EQ(bar.rest, (ValueRect{c.split, 5, 10 + c.width, 25}));
}

INSTANTIATE_TEST_SUITE_P(Cases, ValueBar,
                         ::testing::Values(BarCase{"AtMin", 100, 0, 100, 0, 10},
                                           BarCase{"Half", 100, 0, 100, 50, 60},
                                           BarCase{"AboveMaxFillsAll", 100, 0, 100, 150, 110},
                                           BarCase{"BelowMinFillsNothing", 100, 20, 100, 5, 10},
                                           BarCase{"NaNFillsNothing", 100, 0, 100, kNaN, 10},
                                           BarCase{"ExactHalfDownToEven", 5, 0, 10, 5, 12},
                                           BarCase{"ExactHalfUpToEven", 5, 0, 10, 7, 14},
                                           BarCase{"OffsetScale", 100, -50, 50, 0, 60}),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

TEST(ValueBar, NothingIsScaledWithoutAPositiveRangeOrWithoutTheBarFlag) {
    // Every case sets 0xFF flags, except the last, which clears only vfBar. Equal or reversed
    // limits and NaN limits hide the bar; so does a missing vfBar.
    for (const TValueItem& item : {Scaled(5, 5, 1, 0xFF), Scaled(6, 5, 1, 0xFF), Scaled(0, kNaN, 1, 0xFF),
                                   Scaled(kNaN, 5, 1, 0xFF), Scaled(0, 10, 1, 0xFF & ~vfBar)}) {
        EXPECT_FALSE(PlanValueBar(item, {0, 0, 100, 20}).visible);
        // The history is visible only with vfHistory and Max > Min. A NaN limit makes that
        // comparison false.
        EXPECT_EQ(PlanValueHistory(item, {0, 0, 100, 20}).visible, (item.Flags & vfHistory) && item.Max > item.Min);
    }
}

struct GridCase {
    const char* name;
    int width;
    double range, step;
    // Lines run over width - 2 pixels, spaced (width - 2) x step / range and rounded half to even.
    // With spacing 2 there are none; with 2.1 (width 23) they fall at 0, 2.1, 4.2 and so on, and
    // 10.5 rounds to 10.
    std::vector<int> x;  // grid lines, from x = 0
};

void PrintTo(const GridCase& c, std::ostream* os) { *os << c.name; }

class ValueBarGrid : public ::testing::TestWithParam<GridCase> {};

TEST_P(ValueBarGrid, LinesEveryStepWhenTheyStayTwoPixelsApart) {
    const GridCase& c = GetParam();
    const ValueBarPlan bar = PlanValueBar(Scaled(0, c.range, c.step, vfBar | vfBarGrid), {0, 0, c.width, 20});
    EXPECT_EQ(bar.gridX, c.x);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ValueBarGrid,
    ::testing::Values(GridCase{"TenStepsOn102", 102, 100, 10, {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100}},
                      GridCase{"TenStepsOn22None", 22, 100, 10, {}},
                      GridCase{"TenStepsOn23", 23, 100, 10, {0, 2, 4, 6, 8, 10, 13, 15, 17, 19, 21}},
                      GridCase{"HalvesToEven", 27, 10, 4, {0, 10, 20}},
                      GridCase{"StepsRoundToWhole", 102, 100, 30, {0, 30, 60, 90}},
                      GridCase{"TinyStepNoGrid", 102, 100, 1e-300, {}},
                      GridCase{"NaNStepNoGrid", 102, 100, kNaN, {}},
                      GridCase{"ZeroStepNoGrid", 102, 100, 0, {}}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

TEST(ValueBar, AverageMarkerStaysInsideTheBarAtBothEnds) {
    const ValueRect g{10, 5, 110, 25};
    const struct {
        double average;
        int x;
    } cases[] = {{0, 11}, {-3, 11}, {100, 109}, {500, 109}, {50, 60}, {kNaN, 11}};
    for (const auto& c : cases) {
        TValueItem item = Scaled(0, 100, 0, vfBar | vfBarAverage);
        item.Average = c.average;
        const ValueBarPlan bar = PlanValueBar(item, g);
        EXPECT_TRUE(bar.average);
        EXPECT_EQ(bar.averageX, c.x) << "average " << c.average;
        // The marker runs from one pixel below the box's top to two pixels above its bottom.
        EXPECT_EQ(bar.averageTop, 6);
        EXPECT_EQ(bar.averageBottom, 23);
    }
}

// ---- History ------------------------------------------------------------------------

TEST(ValueHistory, PointsSpreadOverTheBoxAndClearedEntriesLieOnTheBottomLine) {
    TValueItem item = Scaled(0, 100, 0, vfHistory);
    // An entry of -1 is cleared and lies on the bottom line.
    item.History.fill(-1);
    item.History[24] = 100;
    item.History[12] = 50;
    item.History[3] = 31;  // 50 x 0.31 = 15.5: to the even 16
    // The 100 x 50 inside runs from x 2 to 102 and from y 2 to 52. Entry i sits at x = 2 + i x 100
    // / 24 and at y = 52 - 50 x (value - min) / range.
    const ValueHistoryPlan plan = PlanValueHistory(item, {0, 0, 104, 54});  // 100 x 50 inside
    ASSERT_TRUE(plan.visible);
    EXPECT_EQ(plan.points[0], (ValuePoint{2, 52}));
    EXPECT_EQ(plan.points[3], (ValuePoint{14, 36}));  // 300 / 24 = 12.5: to the even 12
    EXPECT_EQ(plan.points[12], (ValuePoint{52, 27}));
    EXPECT_EQ(plan.points[23], (ValuePoint{98, 52}));  // 2300 / 24 = 95.83
    EXPECT_EQ(plan.points[24], (ValuePoint{102, 2}));
    EXPECT_TRUE(plan.gridY.empty());
    EXPECT_FALSE(plan.average);
}

TEST(ValueHistory, GridLinesEveryStepWhenTheyStayTwoPixelsApart) {
    const struct {
        int boxHeight;  // HH = boxHeight - 4
        std::vector<int> y;
    } cases[] = {
        {54, {52, 47, 42, 37, 32, 27, 22, 17, 12, 7, 2}},
        {24, {}},                                         // 10 steps, HH 20
        {25, {23, 21, 19, 17, 15, 13, 10, 8, 6, 4, 2}},  // HH 21: 2.1 k; 10.5 to the even 10
    };
    for (const auto& c : cases) {
        // Spacing is HH x step / range. For a box height of 54 that is 5 pixels, counted up from
        // the bottom line at 52. Lines stay horizontally within x 2 to 102 whatever the height.
        const ValueHistoryPlan plan = PlanValueHistory(Scaled(0, 100, 10, vfHistory | vfHistoryGrid), {0, 0, 104, c.boxHeight});
        EXPECT_EQ(plan.gridY, c.y) << "box height " << c.boxHeight;
        EXPECT_EQ(plan.lineLeft, 2);
        EXPECT_EQ(plan.lineRight, 102);
    }
}

TEST(ValueHistory, AverageLineAndTheBoxLeftOfTheValueText) {
    TValueItem item = Scaled(0, 100, 0, vfHistory | vfHistoryAverage);
    item.Average = 50;
    // An average of 50 is half of the 50-pixel height above the bottom at 52, giving 27.
    EXPECT_EQ(PlanValueHistory(item, {0, 0, 104, 54}).averageY, 27);
    item.Average = 1;  // 0.5 pixel: to the even 0
    EXPECT_EQ(PlanValueHistory(item, {0, 0, 104, 54}).averageY, 52);

    const ValueRect graph{4, 18, 197, 80};
    EXPECT_EQ(HistoryRect(item, graph, 60), graph);
    item.Flags |= vfHistoryLeft;
    // With vfHistoryLeft and a value text 60 pixels wide, the history's right edge moves from 197
    // to 133; the other edges stay.
    EXPECT_EQ(HistoryRect(item, graph, 60), (ValueRect{4, 18, 133, 80}));
}

// ---- Texts and logo -----------------------------------------------------------------

TEST(ValueTexts, FontSizeFitsTheSizingTextByHeightOrWidth) {
    const ValueRect graph{0, 0, 108, 58};                  // 100 x 50 less the margins
    // The size is the smaller of the width limit and the height limit, rounded half to even. A
    // zero text width gives 0, and a box with no inside gives no positive size.
    EXPECT_EQ(ValueFontSize(graph, 500, 150), 20);          // width: 100 x 100 / 500
    EXPECT_EQ(ValueFontSize(graph, 100, 200), 35);          // height: 50 x 140 / 200
    EXPECT_EQ(ValueFontSize(graph, 800, 100), 12);          // 12.5: to the even 12
    EXPECT_EQ(ValueFontSize(graph, 0, 100), 0);
    EXPECT_EQ(ValueFontSize({0, 0, 4, 4}, 100, 100) <= 0, true);
}

TEST(ValueTexts, ValuesShowAtSinglePrecisionAndTheLargerOfMaxAndValueSizesTheFont) {
    TValueItem item = Scaled(0, 40, 0, 0);
    item.Format = "%.10f";
    // The value goes through single precision before formatting, so 0.1 shows the float's error in
    // ten decimals.
    EXPECT_EQ(ValueText(item, 0.1), "0.1000000015");
    item.Format = "%3.0f";
    item.Value = 25;
    // The sizing text formats the larger of Max and Value, so 125 beats the maximum of 40.
    EXPECT_EQ(ValueSizingText(item), " 40");
    item.Value = 125;
    EXPECT_EQ(ValueSizingText(item), "125");
    item.Format = "Tnn:ss";
    item.Value = 95.0 / 86400;
    // A time format reads Value as a fraction of a day: 95 seconds shows as minutes and seconds.
    EXPECT_EQ(ValueText(item, item.Value), "01:35");
}

TEST(ValueLogo, PlacedByPosition) {
    using P = TLogoPosition;
    const struct {
        const char* name;
        int logoWidth, logoHeight;
        P position;
        ValueRect rect;
    } cases[] = {
        {"Centre", 20, 10, P::lpCenter, {40, 20, 59, 29}},
        {"CentreLarger", 200, 100, P::lpCenter, {-50, -25, 149, 74}},
        {"Stretch", 20, 10, P::lpStretch, {0, 0, 100, 50}},
        {"ProportionalWide", 20, 10, P::lpProportional, {0, 0, 100, 49}},
        {"ProportionalTall", 10, 20, P::lpProportional, {37, 0, 61, 50}},
    };
    // Each logo is placed in a 100 x 50 area. Centre keeps the logo's size, so a larger logo gets
    // a negative origin. Stretch fills the area. Proportional keeps the aspect ratio and fits
    // whichever side limits it.
    for (const auto& c : cases)
        EXPECT_EQ(PlanLogoRect(100, 50, c.logoWidth, c.logoHeight, c.position), c.rect) << c.name;
}

}  // namespace
}  // namespace pelm
