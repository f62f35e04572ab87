// A live session seen from the analysis windows: the program's row window rows the
// built-in demonstration data into its training, and the open Stroke Data, Summary and
// Session windows follow every drive through the main window, and go back to an empty training
// when the session is reset.
#include <QApplication>
#include <QScrollBar>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/untMain.h"
#include "core/qdSettings.h"
#include "core/untCharts.h"
#include "main_window_fixture.h"
#include "new_row_answer.h"
#include "support/qt_wait.h"
#include "ui/chartrenderer.h"
#include "ui/gridmodel.h"
#include "ui/untMessage.h"
#include "windows/charts/untForceCurves.h"
#include "windows/charts/untSession.h"
#include "windows/charts/untStrokeData.h"
#include "windows/charts/untSummary.h"
#include "windows/row/untConnect.h"
#include "windows/row/untRow.h"
#include "windows/training/untTraining.h"

namespace pelm {
namespace {

using test::AnswerConnect;
using test::PumpUntil;

class LiveSession : public test::MainWindowTest {
protected:
    void TearDown() override {
        test::MainWindowTest::TearDown();
        HideMessageWindow();
    }

    // The settings the connect flow reads: the demonstration data on the wheel-pulse
    // interface, played as fast as the timer goes.
    static void StoreConnectSettings() {
        std::filesystem::create_directories(std::filesystem::path(GetIniFileName(1)).parent_path());
        test::PutText(GetIniFileName(1), "[Connect]\r\nSource=DEMO\r\nInterfaceType=1\r\n[Row]\r\nDemoFast=1\r\n");
    }

    // The points of the live training's power series in the stroke data window.
    std::size_t PowerPoints() const {
        const ChartModel& chart = strokeData->ChartData();
        return chart.series.empty() ? 0 : chart.series.front().points.size();
    }
    // The points of the session window's stroke chart.
    std::size_t SessionPoints() const {
        const ChartModel& chart = session->StrokeChartData();
        return chart.series.empty() ? 0 : chart.series.front().points.size();
    }
    // The summary grid's number of strokes of the (only) training.
    std::string SummaryStrokes() const {
        const TextGrid& grid = summary->DataModel()->grid();
        for (int c = 1; c < grid.ColCount(); ++c)
            if (grid.Cell(c, 0) == GetTrainingParamCaption(4)) return grid.Cell(c, 1);
        ADD_FAILURE() << "no column of the number of strokes";
        return {};
    }

    TfrmRow* row = nullptr;
    TfrmStrokeData* strokeData = nullptr;
    TfrmSummary* summary = nullptr;
    TfrmSession* session = nullptr;
    TfrmForceCurves* curves = nullptr;
};

TEST_F(LiveSession, OpenAnalysisWindowsFollowTheRowedTrainingAndItsReset) {
    StoreConnectSettings();
    test::AnswerNewRow(*main_);
    ASSERT_TRUE(main_->ShowRow());
    row = dynamic_cast<TfrmRow*>(main_->RowWindow.data());
    ASSERT_NE(row, nullptr);
    main_->ShowStrokeData(GetIniFileName(0));
    main_->ShowSummary(GetIniFileName(0));
    strokeData = qobject_cast<TfrmStrokeData*>(main_->StrokeDataWindow.data());
    summary = qobject_cast<TfrmSummary*>(main_->SummaryWindow.data());
    ASSERT_TRUE(main_->ShowSession(GetIniFileName(0)));
    session = qobject_cast<TfrmSession*>(main_->SessionWindow.data());
    ASSERT_NE(strokeData, nullptr);
    ASSERT_NE(summary, nullptr);
    ASSERT_NE(session, nullptr);
    ASSERT_TRUE(main_->ShowForceCurves(GetIniFileName(0)));
    curves = qobject_cast<TfrmForceCurves*>(main_->ForceCurvesWindow.data());
    ASSERT_NE(curves, nullptr);
    ASSERT_EQ(main_->TrainingCount(), 1);
    EXPECT_EQ(PowerPoints(), 0u);
    TTraining empty;
    EmptyTraining(empty);
    const std::string noStrokes = FormatTrainingParam(empty, 4);
    EXPECT_EQ(SummaryStrokes(), noStrokes);

    AnswerConnect();
    row->btnConnectClick();
    ASSERT_TRUE(PumpUntil([&] { return row->Flow().State() == RowFlowState::Running; }));

    // Each drive shows the strokes before it: new points, drawn onto the chart there is.
    ASSERT_TRUE(PumpUntil([&] { return PowerPoints() >= 3; }));
    const std::size_t early = PowerPoints();
    ASSERT_TRUE(PumpUntil([&] { return PowerPoints() >= early + 3; }));
    EXPECT_TRUE(strokeData->LastChartExtended());
    EXPECT_LE(PowerPoints(), static_cast<std::size_t>(row->Logic().LastStroke()));
    EXPECT_EQ(SummaryStrokes(), FormatTrainingParam(*row->Training(), 4));
    EXPECT_NE(SummaryStrokes(), noStrokes);
    ASSERT_TRUE(PumpUntil([&] { return SessionPoints() >= early + 3; }));
    // The force curves window's curve scroll bar runs to the last stroke rowed.
    ASSERT_TRUE(PumpUntil([&] { return curves->sbrCurves->maximum() >= static_cast<int>(early) + 3; }));

    // Paused (and not disconnected), then the session starts again from zero.
    messages.confirmAnswer = false;
    row->btnConnectClick();
    ASSERT_TRUE(PumpUntil([&] { return row->Training()->State == 3; }));
    row->ResetSession();
    EXPECT_EQ(PowerPoints(), 0u);
    EXPECT_EQ(SummaryStrokes(), noStrokes);
    EXPECT_EQ(SessionPoints(), 0u);
    EXPECT_LE(curves->sbrCurves->maximum(), 1);
}

}  // namespace
}  // namespace pelm
