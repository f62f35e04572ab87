/*
 * Tests the pure helpers behind the session chart window. They cover what a parameter shows
 * against a workout target and reading the current stroke's values. They also cover parsing a
 * number typed into the normalisation panel, how the axis menu changes the chart choice, and where
 * the browsing and panel controls are placed. Each test runs a table of cases under SCOPED_TRACE,
 * so a failure names its case. The tests share no state: each builds its own training, choice or
 * layout.
 */
#include "windows/charts/session_logic.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/untCompute.h"
#include "support/workout_limit.h"

namespace pelm {
namespace {

using test::WorkoutLimit;

// The shown value is the limit minus the measured value, floored at zero: 2000 − 1234.5 = 765.5,
// while 2100 gives 0 rather than −100. The time limit is in seconds and the measured time is a
// fraction of a day, so 600 s measured against 1800 shows 1200 / 86400. A zero limit, an unknown
// kind or a parameter other than the one the kind measures returns the measured value unchanged.
TEST(SessionValues, TheParameterMeasuringTheTargetShowsWhatRemains) {
    // A measurement that is not a number must show 0 rather than propagate NaN.
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* name;
        int kind;
        int limit;
        int param;
        double measured;
        double shown;
    } cases[] = {
        {"distance left", 2, 2000, 7, 1234.5, 765.5},
        {"distance reached exactly", 2, 2000, 7, 2000.0, 0.0},
        {"past the distance", 2, 2000, 7, 2100.0, 0.0},
        {"time left as a day fraction", 3, 1800, 5, 600.0 / 86400.0, 1200.0 / 86400.0},
        {"strokes left", 0, 200, 0, 150.0, 50.0},
        {"energy left", 1, 50, 11, 12.5, 37.5},
        {"intervals left", 4, 8, 23, 3.0, 5.0},
        {"not a number", 2, 2000, 7, nan, 0.0},
        // Another parameter, even below zero, is shown as measured.
        {"another parameter", 2, 2000, 1, -3.0, -3.0},
        // No target: everything as measured.
        {"no distance target", 2, 0, 7, 1234.5, 1234.5},
        {"no time target", 3, 0, 5, 0.25, 0.25},
        {"unknown limit kind", 9, 2000, 7, 1234.5, 1234.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(RemainingValue(WorkoutLimit(c.kind, c.limit), c.param, c.measured), c.shown);
    }
}

// SetStrokeCount(t, 3) makes strokes 1..3 real, and the loop gives them powers 100, 200 and 300.
// Current strokes 0, 4, 70000 and −1 lie outside that range, so every value comes back as zero
// instead of reading outside the vector.
TEST(SessionValues, TheCurrentStrokeIsReadOnlyInsideTheStrokes) {
    TTraining t{};
    SetStrokeCount(t, 3);
    for (std::size_t i = 1; i < t.Strokes.size(); ++i) t.Strokes[i].Power = 100.0f * static_cast<float>(i);
    const struct {
        int current;
        double power;
    } cases[] = {{1, 100.0}, {3, 300.0}, {0, 0.0}, {4, 0.0}, {70000, 0.0}, {-1, 0.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.current);
        t.Header.CurrentStroke = c.current;
        const auto values = SessionStrokeValues(t);
        // The test reads power at index 1 of the returned values.
        EXPECT_DOUBLE_EQ(values[1], c.power);
        // Out of range, every value must be zero, not just power.
        if (c.power == 0.0) {
            for (double v : values) EXPECT_EQ(v, 0.0);
        }
    }
}

// PanelEntry parses the trimmed text as plain digits and brings the number into [min, 999]: "1000"
// gives 999, and "99" with a minimum of 100 gives 100. Empty or blank text, letters, a sign, or a
// number too large for an int returns the fallback 550. The fallback is not clamped.
TEST(SessionPanel, ATypedNumberIsTakenOnlyWhenItIsDigits) {
    const struct {
        const char* text;
        int shown;
        // The default initialiser lets most rows leave the minimum out.
        int min = 0;  // the box's minimum
    } cases[] = {
        {"600", 600}, {" 420 ", 420}, {"0", 0}, {"999", 999}, {"1000", 999},  // brought into range
        {"", 550},    {"   ", 550},   {"abc", 550}, {"12a", 550}, {"-5", 550}, {"+5", 550},
        {"99999999999", 550},  // beyond any position
        {"99", 100, 100}, {"100", 100, 100}, {"101", 101, 100},  // a minimum above 0 holds too
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(PanelEntry(c.text, 550, c.min, 999), c.shown);
    }
}

// The axis-0/tag-7 row shows that a default choice is X 0, left Y 1 and right Y 12, with all four
// flags off. On axis 1 or 2, an empty entry stores −1, while on X it changes nothing. Average and
// marks each turn on their own flag for that axis and leave its parameter alone.
TEST(SessionChartMenu, AverageAndMarksToggleAnyOtherEntryBecomesTheAxis) {
    const struct {
        int axis;
        int tag;
        SessionChartChoice after;
    } cases[] = {
        {0, 7, {7, 1, 12, false, false, false, false}},
        {0, kMenuEmpty, {}},  // X always shows a parameter
        {1, kMenuEmpty, {0, -1, 12, false, false, false, false}},
        {1, 5, {0, 5, 12, false, false, false, false}},
        {1, kMenuAverage, {0, 1, 12, true, false, false, false}},
        {1, kMenuMarks, {0, 1, 12, false, false, true, false}},
        {2, kMenuEmpty, {0, 1, -1, false, false, false, false}},
        {2, kMenuAverage, {0, 1, 12, false, true, false, false}},
        {2, kMenuMarks, {0, 1, 12, false, false, false, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.axis << " " << c.tag);
        SessionChartChoice choice;
        ChooseAxisEntry(choice, c.axis, c.tag);
        EXPECT_EQ(choice, c.after);
    }
    // Choosing average twice turns the flag back off, giving the default choice again.
    SessionChartChoice twice;
    ChooseAxisEntry(twice, 1, kMenuAverage);
    ChooseAxisEntry(twice, 1, kMenuAverage);
    EXPECT_EQ(twice, SessionChartChoice{});
}

// With the left axis emptied, only the right axis is shown; it carries parameter 12 inverted, with
// the current-stroke marker and not live.
TEST(SessionChartMenu, EmptyAxesAreNotShownAndTheMarkerIsAtTheCurrentStroke) {
    SessionChartChoice choice;
    choice.DataY = -1;
    const StrokeChartOptions o = SessionStrokeChartOptions(choice, true);
    EXPECT_FALSE(o.showLeft);
    EXPECT_TRUE(o.showRight);
    EXPECT_EQ(o.rightParam, 12);
    EXPECT_TRUE(o.inverseRight);
    EXPECT_TRUE(o.showCurrent);
    EXPECT_FALSE(o.live);
}

// The button width is (width − 6 − 36 − 8) divided by 10 in one row and by 6 in two rows. At 400
// px that is 350 / 10 = 35 with height 40, and at 399 px it is 349 / 6 = 58 with height 65. Play
// sits beside the first button only in the one-row layout.
TEST(SessionLayout, BrowsingControlsTakeOneRowFrom400PixelsAndTwoBelow) {
    const struct {
        int width;
        int height;
        int button;
        bool playBesideFirst;
    } cases[] = {
        {400, 40, (400 - 6 - 36 - 8) / 10, true},
        {399, 65, (399 - 6 - 36 - 8) / 6, false},
        {230, 65, (230 - 6 - 36 - 8) / 6, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        const BrowseLayout l = LayoutBrowse(c.width, 36);
        EXPECT_EQ(l.height, c.height);
        EXPECT_EQ(l.first.w, c.button);
        EXPECT_EQ(l.play.x + l.play.w, c.width - 3);  // at the right edge
        EXPECT_EQ(l.play.y == l.first.y, c.playBesideFirst);
        EXPECT_LE(l.average.x + l.average.w, c.width);
        EXPECT_LE(l.scroll.x + l.scroll.w, l.play.x);
        // Nothing overlaps in the first row.
        EXPECT_LE(l.previous.x + l.previous.w, l.curve.x);
        EXPECT_LE(l.curve.x + l.curve.w, l.next.x);
    }
    // Narrow: the average button fills the first row.
    EXPECT_EQ(LayoutBrowse(300, 36).average.x + LayoutBrowse(300, 36).average.w, 300 - 3);
}

// At 300 px, one 33-px row: the force edit ends 6 px before the middle (144), the length check
// starts at 154 and the length edit ends at 294. At 299 px, two rows of total height 62: the
// length edit moves below, the force edit ends at 293 and the force check sits 4 px left of it.
TEST(SessionLayout, NormalisationPanelTakesOneRowFrom300PixelsAndTwoBelow) {
    const PanelLayout wide = LayoutPanel(300, 56);
    EXPECT_EQ(wide.height, 33);
    EXPECT_EQ(wide.forceEdit.y, wide.lengthEdit.y);
    EXPECT_EQ(wide.forceEdit.x + wide.forceEdit.w, 150 - 6);
    EXPECT_EQ(wide.lengthEdit.x + wide.lengthEdit.w, 300 - 6);
    EXPECT_EQ(wide.lengthCheck.x, 154);
    const PanelLayout narrow = LayoutPanel(299, 56);
    EXPECT_EQ(narrow.height, 62);
    EXPECT_GT(narrow.lengthEdit.y, narrow.forceEdit.y);
    EXPECT_EQ(narrow.forceEdit.x + narrow.forceEdit.w, 299 - 6);
    EXPECT_EQ(narrow.forceCheck.x + narrow.forceCheck.w + 4, narrow.forceEdit.x);
}

}  // namespace
}  // namespace pelm
