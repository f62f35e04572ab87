// A live session seen from the analysis windows: the program's row window rows the
// built-in demonstration data into its training, and the open Stroke Data, Summary and
// Session windows follow every drive through the main window, and go back to an empty training
// when the session is reset. The windows count and browse the strokes rowed, not the room
// the record keeps ahead of them.
#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMouseEvent>
#include <QScrollBar>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/save_answer.h"
#include "app/untMain.h"
#include "core/qdSettings.h"
#include "core/untCharts.h"
#include "core/untCompute.h"
#include "main_window_fixture.h"
#include "new_row_answer.h"
#include "support/qt_wait.h"
#include "ui/chartrenderer.h"
#include "ui/gridmodel.h"
#include "ui/untFileDialog.h"
#include "ui/untMessage.h"
#include "windows/charts/untForceCurves.h"
#include "windows/charts/untSession.h"
#include "windows/charts/untStrokeData.h"
#include "windows/charts/untSummary.h"
#include "windows/row/untConnect.h"
#include "windows/row/untRow.h"
#include "windows/training/untTraining.h"
#include "windows/values/ValueArea_data.h"
#include "support/window_input.h"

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

// The main window destroyed while a session is connected (a test that failed half way
// leaves it so): the row window, whose closing session still reports to the main
// window, goes first, while the main window is whole.
TEST_F(LiveSession, TheMainWindowDestroyedDuringASessionTakesTheRowWindowFirst) {
    StoreConnectSettings();
    test::AnswerNewRow(*main_);
    ASSERT_TRUE(main_->ShowRow());
    row = dynamic_cast<TfrmRow*>(main_->RowWindow.data());
    ASSERT_NE(row, nullptr);
    AnswerConnect();
    row->btnConnectClick();
    ASSERT_TRUE(PumpUntil([&] { return row->Flow().State() == RowFlowState::Running; }));
    const QPointer<QWidget> rowWindow = row;
    main_.reset();
    EXPECT_TRUE(rowWindow.isNull());
}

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

// The record of a session being rowed is grown ahead of its strokes to spare the memory
// manager; what the windows show and step through are the strokes rowed.
class LiveCounts : public LiveSession {
protected:
    // The row window over a new training, the analysis windows open, connected by the row
    // window's button; rows until at least `strokes` strokes are stored, then pauses.
    void ConnectAndRow(int strokes) {
        StoreConnectSettings();
        main_->show();
        test::AnswerNewRow(*main_);
        ASSERT_TRUE(main_->ShowRow());
        row = dynamic_cast<TfrmRow*>(main_->RowWindow.data());
        ASSERT_NE(row, nullptr);
        main_->ShowStrokeData(GetIniFileName(0));
        main_->ShowSummary(GetIniFileName(0));
        ASSERT_TRUE(main_->ShowSession(GetIniFileName(0)));
        ASSERT_TRUE(main_->ShowForceCurves(GetIniFileName(0)));
        strokeData = qobject_cast<TfrmStrokeData*>(main_->StrokeDataWindow.data());
        summary = qobject_cast<TfrmSummary*>(main_->SummaryWindow.data());
        session = qobject_cast<TfrmSession*>(main_->SessionWindow.data());
        curves = qobject_cast<TfrmForceCurves*>(main_->ForceCurvesWindow.data());
        ASSERT_TRUE(strokeData && summary && session && curves);
        QApplication::processEvents();
        AnswerConnect();
        test::ClickMiddle(row->btnConnect);
        ASSERT_TRUE(PumpUntil([&] { return row->Flow().State() == RowFlowState::Running; }));
        RowOn(strokes);
    }
    // Rows until at least `strokes` strokes are stored, then pauses by the button.
    void RowOn(int strokes) {
        ASSERT_TRUE(PumpUntil([&] { return row->Logic().LastStroke() >= strokes; }));
        messages.confirmAnswer = false;  // pause, not disconnect
        test::ClickMiddle(row->btnConnect);
        ASSERT_TRUE(PumpUntil([&] { return row->Training()->State == 3; }));
        QApplication::processEvents();
    }
    void ContinueRowing(int strokes) {
        test::ClickMiddle(row->btnConnect);
        ASSERT_TRUE(PumpUntil([&] { return row->Training()->State == 2; }));
        RowOn(strokes);
    }
    int Rowed() const { return row->Logic().LastStroke(); }
    // The number of strokes as a window shows it for the strokes rowed.
    std::string RowedText() const {
        TTraining rowed = *row->Training();
        SetStrokeCount(rowed, Rowed());
        return FormatTrainingParam(rowed, 4);
    }
    static std::string GridValue(const TfrmChart& window, int param) {
        const TextGrid& grid = window.DataModel()->grid();
        for (int c = 1; c < grid.ColCount(); ++c)
            if (grid.Cell(c, 0) == GetTrainingParamCaption(param)) return grid.Cell(c, 1);
        ADD_FAILURE() << "no column of training parameter " << param;
        return {};
    }
    static std::string GridStrokes(const TfrmChart& window) { return GridValue(window, 4); }
    // Every place a user reads the number of strokes or browses to the last one.
    void ExpectRowedCounts() {
        const int n = Rowed();
        EXPECT_EQ(GridStrokes(*summary), RowedText());
        EXPECT_EQ(GridStrokes(*strokeData), RowedText());
        EXPECT_EQ(session->SessionValues->GetItem(4).Value, n);
        EXPECT_EQ(session->sbrCurves->maximum(), n);
        EXPECT_EQ(curves->sbrCurves->maximum(), n);
        // The force curves grid names the training with its current and last stroke.
        const std::string caption = curves->DataModel()->grid().Cell(0, 1);
        const std::string last = "/" + std::to_string(n) + ")";
        EXPECT_EQ(caption.substr(caption.size() - std::min(caption.size(), last.size())), last) << caption;
        // The summary is written at the session's end; until then the distance and time
        // shown are the last rowed stroke's.
        const TVtgStrokeData& stroke = row->Training()->Strokes[static_cast<std::size_t>(n)];
        const float distance = stroke.Distance;  // packed fields: copied before use
        const float days = stroke.Time / 86400.0f;
        ASSERT_GT(distance, 0.0f);
        EXPECT_EQ(GridValue(*summary, 0), FormatParameterValue(GetTrainingParamFormat(0), distance));
        EXPECT_EQ(GridValue(*summary, 1), FormatParameterValue(GetTrainingParamFormat(1), days));
        EXPECT_EQ(session->SessionValues->GetItem(0).Value, distance);
        const ChartModel& bars = summary->Renderer()->model();  // total time, the default bar
        ASSERT_FALSE(bars.series.empty());
        ASSERT_EQ(bars.series.front().points.size(), 1u);
        EXPECT_FLOAT_EQ(static_cast<float>(bars.series.front().points.front().y), days);
    }
    int Current() const { return row->Training()->Header.CurrentStroke; }
};

TEST_F(LiveCounts, TheWindowsCountTheStrokesRowedAndLastGoesToTheLastOfThem) {
    ConnectAndRow(5);
    const int n = Rowed();
    ASSERT_GT(row->Training()->Strokes.size(), static_cast<std::size_t>(n) + 1) << "the record has no room ahead";
    ExpectRowedCounts();

    // First, then Last, with the session window's buttons.
    ASSERT_TRUE(session->btbFirst->isEnabled());
    test::ClickMiddle(session->btbFirst);
    ASSERT_EQ(Current(), 1);
    ASSERT_TRUE(session->btbLast->isEnabled());
    test::ClickMiddle(session->btbLast);
    EXPECT_EQ(Current(), n);
    EXPECT_EQ(session->metCurve->text(), QString::number(n));
    EXPECT_FALSE(session->btbLast->isEnabled());
    EXPECT_FALSE(session->btbNext->isEnabled());
    EXPECT_EQ(session->StrokeValues->GetItem(0).Value, n);  // the stroke shown is stroke n
}

using test::SaveAnswer;

struct ChunkCounts {
    std::int32_t dataSize = -1;
    std::int32_t strokes = -1;
    std::int32_t curves = -1;
};

// The header's data size and the stroke and curve chunks' record counts of a training file.
ChunkCounts ReadChunkCounts(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ChunkCounts counts;
    std::size_t at = 8;  // magic and version
    while (at + 7 <= bytes.size()) {
        const auto type = static_cast<std::uint8_t>(bytes[at]);
        std::uint16_t size = 0;
        std::int32_t count = 0;
        std::memcpy(&size, &bytes[at + 1], 2);
        std::memcpy(&count, &bytes[at + 3], 4);
        if (type == 1 && at + 7 + 268 <= bytes.size()) std::memcpy(&counts.dataSize, &bytes[at + 7 + 264], 4);
        if (type == 3) counts.strokes = count;
        if (type == 4) counts.curves = count;
        at += 7 + static_cast<std::size_t>(size) * static_cast<std::size_t>(count);
    }
    return counts;
}

// A save during the session writes the strokes rowed, with the data size of what the record
// holds; rowing on after it, the windows still count the strokes rowed.
TEST_F(LiveCounts, ASaveDuringTheSessionKeepsTheFilesFormAndTheCountsStayTheStrokesRowed) {
    ConnectAndRow(4);
    const int n = Rowed();
    const TTraining& record = *row->Training();
    ASSERT_GT(record.Strokes.size(), static_cast<std::size_t>(n) + 1) << "the record has no room ahead";
    const std::int64_t held = 2563 + 84 * static_cast<std::int64_t>(record.Strokes.size()) +
                              163 * static_cast<std::int64_t>(record.Curves.size()) +
                              259 * static_cast<std::int64_t>(record.Intervals.size()) +
                              3 * static_cast<std::int64_t>(record.Raw.size());

    const std::string path = folder.file("live.vtg");
    {
        SaveAnswer answer(path);
        main_->MdiArea()->setActiveSubWindow(TMDIMain::SubWindowOf(row));
        main_->UpdateActions();
        QToolButton* save = nullptr;
        for (QToolBar* bar : main_->findChildren<QToolBar*>())
            if (auto* b = qobject_cast<QToolButton*>(bar->widgetForAction(main_->FileSave))) save = b;
        ASSERT_NE(save, nullptr);
        ASSERT_TRUE(save->isEnabled());
        test::ClickMiddle(save);
    }
    const ChunkCounts saved = ReadChunkCounts(path);
    EXPECT_EQ(saved.dataSize, held);
    EXPECT_EQ(saved.strokes, n);
    EXPECT_EQ(saved.curves, n);
    ExpectRowedCounts();

    ContinueRowing(n + 3);
    ASSERT_GT(row->Training()->Strokes.size(), static_cast<std::size_t>(Rowed()) + 1);
    ExpectRowedCounts();
}

}  // namespace
}  // namespace pelm
