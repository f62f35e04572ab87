// The session's training window while the row window records into it: the force-curve
// table follows every drive, the totals and averages every stroke and the end of the
// session, and a reset empties them all again.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

#include <string>
#include <utility>
#include <vector>

#include "core/untCharts.h"
#include "support/qt_wait.h"
#include "ui/gridmodel.h"
#include "windows/row/row_window_fixture.h"
#include "windows/row/untRow.h"
#include "windows/training/training_logic.h"
#include "windows/training/training_widgets.h"
#include "windows/training/untTraining.h"
#include "support/window_input.h"

namespace pelm {
namespace {

using rowtest::RowWindowTest;
using test::Pump;
using test::PumpUntil;

// The texts of one row of a table.
std::vector<std::string> RowOf(const TextGrid& grid, int row) {
    std::vector<std::string> cells;
    for (int c = 0; c < grid.ColCount(); ++c) cells.push_back(grid.Cell(c, row));
    return cells;
}

// The force-curve table the record gives now.
TextGrid FreshCurves(const TTraining& t) {
    TextGrid grid;
    SetupForceCurveGrid(grid);
    FillForceCurveGrid(grid, t);
    return grid;
}

// What the totals and averages show, in the window's order.
std::vector<std::string> Totals(const TfrmTraining& w) {
    std::vector<std::string> texts;
    for (const QLabel* label : {w.lblDistance, w.lblTime, w.lblEnergy, w.lblStrokes, w.lblPower, w.lbl500m,
                                w.lblStrokerate, w.lblDRRatio})
        texts.push_back(label->text().toStdString());
    return texts;
}

// The totals and averages of a record without strokes.
std::vector<std::string> EmptyTotals() {
    TTraining empty;
    EmptyTraining(empty);
    std::vector<std::string> texts;
    for (int param : {0, 1, 2, 4, 3, 5, 6}) texts.push_back(FormatTrainingParamWithUnit(empty, param));
    texts.push_back(Trim(FormatParameterValue(GetStrokeParamFormat(20), 0) + " " + GetStrokeParamUnit(20)));
    return texts;
}

TEST_F(RowWindowTest, TheTrainingWindowsForceCurvesAndTotalsFollowTheSessionAndItsReset) {
    BuildTrainingParameters();
    Record().Ini.LimitKind = 2;
    Record().Ini.LimitDistance = 200;
    Make();
    ConnectAndRun();

    // While rowing, each drive brings the table up to the strokes before it.
    ASSERT_TRUE(PumpUntil([&] { return row->Logic().LastStroke() >= 4; }));
    const TextGrid& curves = training->sgdForceCurves.grid();
    ASSERT_GT(curves.RowCount(), 3);
    int used = 0;
    for (int r = 1; r <= 3; ++r) {
        EXPECT_EQ(RowOf(curves, r), RowOf(FreshCurves(Record()), r)) << r;
        used += curves.Cell(1, r) == "+" ? 1 : 0;
    }
    EXPECT_GT(used, 0);

    // The end of the session shows its totals and averages with the whole table.
    ASSERT_TRUE(PumpUntil([&] { return !ends.empty(); }));
    Pump(20);
    ASSERT_EQ(Record().State, 4);
    EXPECT_EQ(curves.RowCount(), FreshCurves(Record()).RowCount());
    const std::vector<std::string> totals = Totals(*training);
    for (auto [index, param] : std::vector<std::pair<std::size_t, int>>{{0, 0}, {1, 1}, {2, 2}, {3, 4}, {4, 3}, {5, 5}, {6, 6}})
        EXPECT_EQ(totals[index], FormatTrainingParamWithUnit(Record(), param)) << param;
    EXPECT_EQ(totals[0].substr(0, 3), "200");
    EXPECT_NE(totals[7], EmptyTotals()[7]);

    row->ResetSession();
    EXPECT_EQ(Totals(*training), EmptyTotals());
    EXPECT_EQ(curves.RowCount(), 2);
    EXPECT_EQ(RowOf(curves, 1), RowOf(FreshCurves(Record()), 1));
    EXPECT_EQ(curves.Cell(1, 1), "");
}

// The Workout page shows the totals and averages of the strokes rowed so far (what the
// summary shows), refreshed with every stored stroke, also once the session is paused.
TEST_F(RowWindowTest, TheWorkoutPageFollowsTheStrokesAsTheyAreRowed) {
    BuildTrainingParameters();
    Make();
    test::ClickMiddle(row->btnConnect);
    ASSERT_TRUE(PumpUntil([&] { return row->Flow().State() == RowFlowState::Running; }));
    const std::vector<std::string> empty = EmptyTotals();
    for (const int strokes : {2, 5}) {
        SCOPED_TRACE(strokes);
        ASSERT_TRUE(PumpUntil([&] { return row->Logic().LastStroke() >= strokes; }));
        const int n = row->Logic().LastStroke();
        const TVtgStrokeData& last = Record().Strokes[static_cast<std::size_t>(n)];
        const float distance = last.Distance;  // packed fields: copied before use
        const float days = last.Time / 86400.0f;
        const float energy = last.EnergySum;
        const std::vector<std::string> totals = Totals(*training);
        EXPECT_EQ(totals[0], Trim(FormatParameterValue(GetTrainingParamFormat(0), distance) + " " +
                                  GetTrainingParamUnit(0)));
        EXPECT_EQ(totals[1], Trim(FormatParameterValue(GetTrainingParamFormat(1), days) + " " +
                                  GetTrainingParamUnit(1)));
        EXPECT_EQ(totals[2], Trim(FormatParameterValue(GetTrainingParamFormat(2), energy) + " " +
                                  GetTrainingParamUnit(2)));
        EXPECT_EQ(totals[3], Trim(FormatParameterValue(GetTrainingParamFormat(4), static_cast<float>(n)) + " " +
                                  GetTrainingParamUnit(4)));
        for (std::size_t i = 0; i < empty.size(); ++i) EXPECT_NE(totals[i], empty[i]) << i;
    }

    // Paused: the page keeps the strokes rowed.
    host.confirmAnswer = false;
    test::ClickMiddle(row->btnConnect);
    ASSERT_TRUE(PumpUntil([&] { return Record().State == 3; }));
    const std::vector<std::string> paused = Totals(*training);
    for (auto [index, param] : std::vector<std::pair<std::size_t, int>>{{0, 0}, {1, 1}, {2, 2}, {3, 4}, {4, 3}, {5, 5}, {6, 6}})
        EXPECT_EQ(paused[index], FormatTrainingParamWithUnit(Record(), param)) << param;
    EXPECT_NE(paused[0], empty[0]);
}

}  // namespace
}  // namespace pelm
