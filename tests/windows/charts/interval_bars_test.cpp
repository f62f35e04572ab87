// Where the 3D bars land: the box the bars stand in, the value axis, the projection of
// turned, tilted and zoomed views worked out by hand, which faces of a bar show from
// where, and the painting order.
#include "windows/charts/interval_bars.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace pelm {
namespace {

constexpr double kTolerance = 1e-9;

// Two bar series of five bars: the first with values 100, 200, 300, 0, 0, the second
// with 150 .. 350; the value axis 0 .. 500.
ChartModel TwoRows(int rotation, int elevation, int zoom = 100, bool perspective = false) {
    ChartModel model;
    model.view3D.enabled = true;
    model.view3D.rotation = rotation;
    model.view3D.elevation = elevation;
    model.view3D.zoomPercent = zoom;
    model.view3D.perspective = perspective;
    model.left.SetManual(0, 500, 50);
    const double values[2][5] = {{100, 200, 300, 0, 0}, {150, 200, 250, 300, 350}};
    const TColor colors[2] = {clRed, clBlue};
    for (int s = 0; s < 2; ++s) {
        ChartSeries& series = model.AddSeries(ChartSeriesKind::Bar);
        for (int k = 0; k < 5; ++k) series.points.push_back({k + 1.0, values[s][k], colors[s], "", ""});
    }
    return model;
}

// A frame of 400 x 200 at the origin: the box is 400 wide, 200 high and 100 deep.
const FrameRect kFrame{0, 0, 400, 200};

void ExpectAt(const Point2& got, double x, double y) {
    EXPECT_NEAR(got.x, x, kTolerance);
    EXPECT_NEAR(got.y, y, kTolerance);
}

TEST(IntervalBarsGeometry, TheBarsStandInRowsAndCategoriesOfTheBox) {
    const IntervalBarsGeometry g(TwoRows(360, 360), kFrame);
    EXPECT_EQ(g.BoxWidth(), 400);
    EXPECT_EQ(g.BoxHeight(), 200);
    EXPECT_EQ(g.BoxDepth(), 100);  // depth 50 % of the smaller side
    EXPECT_EQ(g.Categories(), 5);
    EXPECT_EQ(g.Rows(), 2);
    struct Case {
        int series, point;
        double left, right, bottom, top, front, back;
    };
    // Categories 80 wide with bars of 70 % (56); rows 50 deep with bars of 70 % (35).
    const Case cases[] = {
        {0, 0, 12, 68, 0, 40, 7.5, 42.5},    // 100 of 500 on 200
        {0, 2, 172, 228, 0, 120, 7.5, 42.5},
        {0, 3, 252, 308, 0, 0, 7.5, 42.5},   // a zero bar is flat
        {1, 4, 332, 388, 0, 140, 57.5, 92.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.series << "/" << c.point);
        const BarBox* bar = g.Bar(c.series, c.point);
        ASSERT_NE(bar, nullptr);
        EXPECT_NEAR(bar->low.x, c.left, kTolerance);
        EXPECT_NEAR(bar->high.x, c.right, kTolerance);
        EXPECT_NEAR(bar->low.y, c.bottom, kTolerance);
        EXPECT_NEAR(bar->high.y, c.top, kTolerance);
        EXPECT_NEAR(bar->low.z, c.front, kTolerance);
        EXPECT_NEAR(bar->high.z, c.back, kTolerance);
    }
    EXPECT_EQ(g.Bar(0, 0)->color, clRed);
    EXPECT_EQ(g.Bar(1, 4)->color, clBlue);
    EXPECT_EQ(g.Bar(2, 0), nullptr);
}

TEST(IntervalBarsGeometry, TheValueAxisTakesTheModelsLimitsOrFitsTheValues) {
    struct Case {
        const char* name;
        bool manual;
        double min, max, increment;
        double value;   // one bar
        double top;     // the axis' top as drawn
        double height;  // the bar's height in a box 200 high
        std::size_t ticks;
    };
    const Case cases[] = {
        {"manual", true, 0, 500, 50, 250, 500, 100, 11},
        {"manual, value above the top", true, 0, 500, 50, 800, 500, 200, 11},
        {"manual, value below the bottom", true, 100, 500, 100, 50, 500, 0, 5},
        {"automatic, top on a tick", false, 0, 0, 0, 350, 350, 200, 8},    // step 50
        {"automatic, top raised to a tick", false, 0, 0, 0, 341, 350, 194.857142857142857, 8},
        {"manual with a tiny increment", true, 0, 500, 0.001, 250, 500, 100, 11},  // 50 ticks at most
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChartModel model;
        if (c.manual) model.left.SetManual(c.min, c.max, c.increment);
        model.AddSeries(ChartSeriesKind::Bar).points.push_back({1, c.value, clRed, "", ""});
        const IntervalBarsGeometry g(model, kFrame);
        EXPECT_NEAR(g.Maximum(), c.top, kTolerance);
        EXPECT_NEAR(g.Bar(0, 0)->high.y - g.Bar(0, 0)->low.y, c.height, 1e-6);
        EXPECT_EQ(g.Ticks().size(), c.ticks);
    }
}

TEST(IntervalBarsGeometry, TimeAxesAreLabelledInWholeSeconds) {
    // 0 .. 2:30 in day fractions: a step of 15 s, not a decimal fraction of a day.
    const std::vector<double> ticks = AxisTicks(0, 150.0 / 86400.0, 0, true);
    ASSERT_EQ(ticks.size(), 11u);
    EXPECT_NEAR(ticks[1] * 86400.0, 15.0, 1e-9);
    EXPECT_TRUE(AxisTicks(5, 5, 1, false).empty());
}

TEST(IntervalBarsGeometry, ViewsWorkedOutByHandLandWhereComputed) {
    struct Case {
        const char* name;
        int rotation, elevation, zoom;
        bool perspective;
        Point3 model;
        double x, y;
    };
    const Case cases[] = {
        // Straight at the front: the front face fills the frame, depth does not show.
        {"front", 360, 360, 100, false, {0, 0, 0}, 0, 200},
        {"front, back corner", 360, 360, 100, false, {400, 200, 100}, 400, 0},
        {"front at half zoom", 360, 360, 50, false, {0, 0, 0}, 100, 150},
        {"front at half zoom, top right", 360, 360, 50, false, {400, 200, 0}, 300, 50},
        // From the right side: the depth runs across, 100 wide, centred in the frame.
        {"side", 270, 360, 100, false, {0, 0, 0}, 150, 200},
        {"side, back", 270, 360, 100, false, {123, 50, 100}, 250, 150},
        // From above: the depth runs up the screen, 100 high, centred.
        {"top", 360, 270, 100, false, {0, 77, 0}, 0, 150},
        {"top, back", 360, 270, 100, false, {400, 0, 100}, 400, 50},
        // In perspective the front face fills the frame and the back shrinks to
        // 1150 / 1250 of it around the frame's centre (camera 1200 from the centre).
        {"perspective front", 360, 360, 100, true, {0, 0, 0}, 0, 200},
        {"perspective back", 360, 360, 100, true, {0, 0, 100}, 16, 192},
        {"perspective back top right", 360, 360, 100, true, {400, 200, 100}, 384, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const IntervalBarsGeometry g(TwoRows(c.rotation, c.elevation, c.zoom, c.perspective), kFrame);
        ExpectAt(g.Project(c.model), c.x, c.y);
    }
}

TEST(IntervalBarsGeometry, RotationAndElevationMoveTheBackAsTheChartConventionSays) {
    const Point3 frontFoot{0, 0, 0};
    const Point3 backFoot{0, 0, 100};
    struct Case {
        int rotation, elevation;
        int right;  // sign of the back's shift to the right
        int up;     // sign of the back's shift upwards
    };
    const Case cases[] = {{325, 325, 1, 1}, {370, 325, -1, 1}, {325, 370, 1, -1}, {370, 370, -1, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rotation << " " << c.elevation);
        const IntervalBarsGeometry g(TwoRows(c.rotation, c.elevation, 100, true), kFrame);
        const Point2 front = g.Project(frontFoot);
        const Point2 back = g.Project(backFoot);
        EXPECT_EQ((back.x > front.x) - (back.x < front.x), c.right);
        EXPECT_EQ((front.y > back.y) - (front.y < back.y), c.up);
    }
}

TEST(IntervalBarsGeometry, ABarShowsTheFacesTurnedToTheCamera) {
    using F = BarFace;
    struct Case {
        int rotation, elevation;
        std::set<BarFace> faces;
        bool back, left, bottom;  // walls whose inner side shows, seen straight
    };
    const Case cases[] = {
        {360, 360, {F::Front}, true, false, false},
        {325, 325, {F::Front, F::Right, F::Top}, true, true, true},
        {370, 325, {F::Front, F::Left, F::Top}, true, false, true},
        {325, 370, {F::Front, F::Right, F::Bottom}, true, true, false},
        {260, 325, {F::Back, F::Right, F::Top}, false, true, true},  // past the side
    };
    for (bool perspective : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.rotation << " " << c.elevation << " " << perspective);
            // The middle bar of the front row.
            const IntervalBarsGeometry g(TwoRows(c.rotation, c.elevation, 100, perspective), kFrame);
            std::set<BarFace> shown;
            for (const DrawnFace& f : g.VisibleFaces(*g.Bar(0, 2))) shown.insert(f.face);
            EXPECT_EQ(shown, c.faces);
            // In perspective a near camera looks into walls it would see edge-on from afar.
            if (perspective) continue;
            EXPECT_EQ(g.BackWallShows(), c.back);
            EXPECT_EQ(g.LeftWallShows(), c.left);
            EXPECT_EQ(g.BottomWallShows(), c.bottom);
        }
    }
}

TEST(IntervalBarsGeometry, BarsArePaintedFromTheFarSideOfTheRowsAndColumns) {
    struct Case {
        int rotation, elevation;
        std::vector<std::pair<int, int>> order;  // series, point
    };
    const Case cases[] = {
        // The camera in front, to the right: the back row first, each row from the left.
        {325, 325, {{1, 0}, {1, 1}, {1, 2}, {1, 3}, {1, 4}, {0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}}},
        // To the left: each row from the right.
        {370, 325, {{1, 4}, {1, 3}, {1, 2}, {1, 1}, {1, 0}, {0, 4}, {0, 3}, {0, 2}, {0, 1}, {0, 0}}},
        // Behind, to the right: the front row first.
        {260, 325, {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}, {1, 0}, {1, 1}, {1, 2}, {1, 3}, {1, 4}}},
    };
    for (bool perspective : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.rotation << " " << perspective);
            const IntervalBarsGeometry g(TwoRows(c.rotation, c.elevation, 90, perspective), kFrame);
            std::vector<std::pair<int, int>> painted;
            for (std::size_t k : g.PaintOrder()) painted.emplace_back(g.Bars()[k].series, g.Bars()[k].point);
            EXPECT_EQ(painted, c.order);
        }
    }
}

TEST(IntervalBarsGeometry, AnEmptyChartStillHasABoxAndNothingInIt) {
    ChartModel model;
    model.view3D.rotation = 325;
    model.view3D.elevation = 325;
    const IntervalBarsGeometry g(model, FrameRect{10, 10, 0, 0});
    EXPECT_TRUE(g.Bars().empty());
    EXPECT_EQ(g.Categories(), 1);
    EXPECT_EQ(g.Rows(), 1);
    const Point2 p = g.Project({1, 1, 1});
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
}

}  // namespace
}  // namespace pelm
