/*
 * Checks that FillSplitGrid turns a training's strokes into split rows of a TextGrid. Column 0
 * numbers each row, and each further column, one per SplitParameterOrder entry, must equal
 * FormatSplitParam for that split's stroke indexes and boundary fractions. FillSplitGrid takes a
 * split type, stroke, distance and time choices, a custom size and a factor, returns whether any
 * split is shown, and resizes the grid to a header row plus one row per split. The fixture
 * rebuilds the split catalogue first because the columns come from the global SplitParameterOrder.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/qdUtils.h"
#include "core/untCharts.h"
#include "platform/format.h"

namespace pelm {
namespace {

// Strokes 1..count at `step` apart in distance and 2 s apart in time; element 0 zeroed.
TTraining TrainingWithStrokes(int count, float step, float summaryDistance, float summaryTime) {
    TTraining t;
    EmptyTraining(t);
    for (int i = 1; i <= count; ++i) {
        TVtgStrokeData s{};
        s.StrokeNumber = static_cast<std::uint16_t>(i);
        s.Distance = step * static_cast<float>(i);
        s.Time = 2.0f * static_cast<float>(i);
        s.Power = 100.0f + static_cast<float>(i);
        t.Strokes.push_back(s);
    }
    // The summary distance, not the last stroke, sets how far the splits run; the second test
    // makes it longer than the strokes.
    t.Workout.Distance = summaryDistance;
    t.Workout.Time = summaryTime;
    return t;
}

TextGrid SplitGrid() {
    TextGrid grid;
    // One column for the row number plus one per split parameter; row 0 is the header and is left
    // alone.
    grid.SetSize(static_cast<int>(SplitParameterOrder.size()) + 1, 2);
    grid.SetCell(0, 0, "#");
    return grid;
}

class FillSplitGridTest : public ::testing::Test {
protected:
    void SetUp() override { BuildSplitParameters(); }

    // The cells a row must hold for a split from (start, startFraction) to (end, endFraction).
    static void ExpectRow(const TTraining& t, const TextGrid& grid, int row, int start, float startFraction,
                          int end, float endFraction) {
        // %4.0f pads the number to four places, so row 1 reads "   1".
        EXPECT_EQ(grid.Cell(0, row), Format("%4.0f", {row}));
        for (std::size_t j = 0; j < SplitParameterOrder.size(); ++j)
            EXPECT_EQ(grid.Cell(static_cast<int>(j) + 1, row),
                      FormatSplitParam(t.Strokes, SplitParameterOrder[j], start, startFraction, end, endFraction))
                << "row " << row << " column " << j + 1;
    }
};

TEST_F(FillSplitGridTest, DistanceSplitsCarryTheFractionsOfTheStrokesAcrossEachBoundary) {
    // 300 m strokes, 500 m splits, 2250 m in all: four whole splits, the last 250 m dropped.
    const TTraining t = TrainingWithStrokes(8, 300.0f, 2250.0f, 0.0f);
    TextGrid grid = SplitGrid();
    // The boundaries fall at 500, 1000, 1500 and 2000 m; 2500 m would pass the 2250 m summary.
    ASSERT_TRUE(FillSplitGrid(t, grid, 1, 0, 3, 0, 0, 0));
    ASSERT_EQ(grid.RowCount(), 5);
    EXPECT_EQ(grid.Cell(0, 0), "#");  // the header row is the caller's
    // The end fraction is the share of the end stroke past the boundary: stroke 2 spans 300..600
    // m, so 500 m leaves (600 - 500) / 300, and the next split starts with the same fraction. At
    // 1500 m stroke 5 ends exactly on the boundary, giving 0.
    ExpectRow(t, grid, 1, 0, 0.0f, 2, 100.0f / 300.0f);
    ExpectRow(t, grid, 2, 2, 100.0f / 300.0f, 4, 200.0f / 300.0f);
    ExpectRow(t, grid, 3, 4, 200.0f / 300.0f, 5, 0.0f);
    ExpectRow(t, grid, 4, 5, 0.0f, 7, 100.0f / 300.0f);
}

TEST_F(FillSplitGridTest, RowsPastTheLastStrokeKeepOnlyTheirNumber) {
    // The summary claims 2250 m but the strokes end at 1200 m.
    const TTraining t = TrainingWithStrokes(4, 300.0f, 2250.0f, 0.0f);
    TextGrid grid = SplitGrid();
    // Taller than needed and holding stale text, to show that filling shrinks the grid and clears
    // old cells.
    grid.SetSize(grid.ColCount(), 6);
    grid.SetCell(1, 4, "stale");
    ASSERT_TRUE(FillSplitGrid(t, grid, 1, 0, 3, 0, 0, 0));
    ASSERT_EQ(grid.RowCount(), 5);
    ExpectRow(t, grid, 2, 2, 100.0f / 300.0f, 4, 200.0f / 300.0f);
    for (int row : {3, 4}) {
        EXPECT_EQ(grid.Cell(0, row), Format("%4.0f", {row}));
        EXPECT_EQ(grid.Cell(1, row), "") << row;
    }
}

// Twelve strokes 10 m and 2 s apart, with 120 m and 24 s in all. The factor sets the number of
// splits, as 3 and 4 give three and four rows. A size that fits no whole split (30 s of 24 s), a
// zero or negative size, a choice past its list or an unknown type hides the splits.
TEST_F(FillSplitGridTest, ChoosesTheSizeByTypeChoiceCustomAndFactor) {
    const TTraining t = TrainingWithStrokes(12, 10.0f, 120.0f, 24.0f);
    struct Case {
        const char* what;
        int type, strokeChoice, distanceChoice, timeChoice, custom, factor;
        int rows;  // 0: hidden
    };
    const Case cases[] = {
        {"5 strokes of 12", 0, 0, 0, 0, 0, 0, 2},
        {"custom 4 strokes", 0, 6, 0, 0, 4, 0, 3},
        {"factor 3 by strokes", 0, 7, 0, 0, 0, 3, 3},
        {"50 m of 120 m", 1, 0, 0, 0, 0, 0, 2},
        {"custom 40 m (index 5)", 1, 0, 5, 0, 40, 0, 3},
        {"factor 4 by distance (index 6)", 1, 0, 6, 0, 0, 4, 4},
        {"0:30 of 24 s", 2, 0, 0, 0, 0, 0, 0},
        {"custom 8 s", 2, 0, 0, 6, 8, 0, 3},
        {"factor 0: size 0", 0, 7, 0, 0, 0, 0, 0},
        {"custom 0", 1, 0, 5, 0, 0, 0, 0},
        {"negative factor", 0, 7, 0, 0, 0, -3, 0},
        {"choice past the list", 0, 9, 0, 0, 0, 0, 0},
        {"unknown split type", 3, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        TextGrid grid = SplitGrid();
        const bool shown = FillSplitGrid(t, grid, c.type, c.strokeChoice, c.distanceChoice, c.timeChoice,
                                         c.custom, c.factor);
        EXPECT_EQ(shown, c.rows > 0) << c.what;
        // A hidden result still leaves the header and one row.
        EXPECT_EQ(grid.RowCount(), c.rows > 0 ? c.rows + 1 : 2) << c.what;
    }
}

TEST_F(FillSplitGridTest, AHugeFactorStopsAtTheRowLimit) {
    // No strokes to scan and a narrow grid keep the many rows cheap.
    const TTraining t = TrainingWithStrokes(0, 10.0f, 30.0f, 6.0f);
    TextGrid grid;
    grid.SetSize(2, 2);
    // Distance choice 6 takes the factor, and the largest int asks for far more splits than the
    // row limit allows.
    ASSERT_TRUE(FillSplitGrid(t, grid, 1, 0, 6, 0, 0, 2147483647));
    EXPECT_EQ(grid.RowCount(), MaxSplitRows + 1);
    EXPECT_EQ(grid.Cell(0, MaxSplitRows), Format("%4.0f", {MaxSplitRows}));
}

}  // namespace
}  // namespace pelm
