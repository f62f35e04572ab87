// The main window and its analysis windows: Analyse > Summary over open trainings, one
// summary window at most, the registry's broadcasts reaching it and its close with the
// last training.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTimer>
#include <QMdiSubWindow>
#include <gtest/gtest.h>

#include <memory>

#include "app/untMain.h"
#include "core/colornames.h"
#include "core/untCharts.h"
#include "main_window_fixture.h"
#include "support/test_support.h"
#include "ui/chartrenderer.h"
#include "windows/charts/untChartOptions.h"
#include "windows/charts/untIntervals.h"
#include "core/untCompute.h"
#include "windows/charts/untRace.h"
#include "windows/charts/untForceCurves.h"
#include "windows/charts/untSession.h"
#include "windows/charts/untStrokeData.h"
#include "windows/charts/untSummary.h"
#include "windows/training/untTraining.h"

namespace pelm {
namespace {

// Chart tests on the shared main-window fixture. Each window pointer is read back from the main
// window's QPointer members.
class MainCharts : public test::MainWindowTest {
protected:
    TfrmSummary* Summary() const { return qobject_cast<TfrmSummary*>(main_->SummaryWindow.data()); }
    // Deferred deletions are flushed right after the close. This lets the main window's QPointer
    // members, such as SummaryWindow, become null before the next check. The ASSERT ends only this
    // helper on failure.
    static void Close(QWidget* window) {
        ASSERT_TRUE(TMDIMain::SubWindowOf(window)->close());
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

};

TEST_F(MainCharts, AnalyseSummaryOpensOneWindowOverTheTrainingsThatClosesWithTheLast) {
    main_->UpdateActions();
    // With no training open, the action stays disabled.
    EXPECT_FALSE(main_->AnalyseSummary->isEnabled());
    TfrmTraining* first = main_->NewTraining("");
    TfrmTraining* second = main_->NewTraining("");
    first->TrainingRecord().Header.Active = 1;
    second->TrainingRecord().Header.Active = 1;
    // No UpdateActions call comes between the new trainings and this check, so opening a training
    // window updates the action by itself.
    ASSERT_TRUE(main_->AnalyseSummary->isEnabled());
    main_->AnalyseSummary->trigger();
    TfrmSummary* summary = Summary();
    ASSERT_NE(summary, nullptr);
    EXPECT_EQ(main_->ActiveMDIChild(), summary);
    EXPECT_EQ(summary->clbTrainings->count(), 2);
    // One point for each active training: two here.
    EXPECT_EQ(summary->Renderer()->model().series.at(0).points.size(), 2u);

    // A second request brings the same window to the front.
    main_->ActivateMDIChild(first);
    // The window count is taken so that the second trigger can be shown to open no new window.
    const int windows = main_->MDIChildCount();
    main_->AnalyseSummary->trigger();
    EXPECT_EQ(Summary(), summary);
    EXPECT_EQ(main_->MDIChildCount(), windows);
    EXPECT_EQ(main_->ActiveMDIChild(), summary);

    // A change announced by a training window reaches the chart.
    second->TrainingRecord().Header.Active = 0;
    // A null argument still reaches the summary. With the second training now inactive, one point
    // remains.
    main_->TrainingsChanged(nullptr);
    EXPECT_EQ(summary->Renderer()->model().series.at(0).points.size(), 1u);
    // Listed in registry order, which follows the windows' stacking.
    const int index = main_->TrainingRef(0) == &second->TrainingRecord() ? 0 : 1;
    EXPECT_EQ(summary->clbTrainings->item(index)->checkState(), Qt::Unchecked);
    EXPECT_EQ(summary->clbTrainings->item(1 - index)->checkState(), Qt::Checked);

    // A new training is listed.
    main_->NewTraining("");
    EXPECT_EQ(summary->clbTrainings->count(), 3);

    // The summary survives the next two closes with one training left. Child 0 is therefore
    // neither the summary nor the second training.
    Close(main_->MDIChildren(0));
    Close(first);
    ASSERT_EQ(Summary(), summary);
    EXPECT_EQ(summary->clbTrainings->count(), 1);
    Close(second);
    // Closing the last training closes the summary with it, leaving no MDI child.
    EXPECT_TRUE(main_->SummaryWindow.isNull());
    EXPECT_EQ(main_->MDIChildCount(), 0);
    EXPECT_FALSE(main_->AnalyseSummary->isEnabled());
}

TEST_F(MainCharts, AChartWindowsCheckMarkWritesTheTrainingsActiveFlagThroughTheRegistry) {
    TfrmTraining* training = main_->NewTraining("");
    training->TrainingRecord().Header.Active = 0;
    main_->ShowSummary("");
    TfrmSummary* summary = Summary();
    ASSERT_NE(summary, nullptr);
    // Ticking the item sets Active in the record through the registry but does not mark the
    // training modified.
    summary->clbTrainings->item(0)->setCheckState(Qt::Checked);
    EXPECT_EQ(training->TrainingRecord().Header.Active, 1);
    EXPECT_EQ(training->TrainingRecord().Header.Modified, 0);
    EXPECT_EQ(summary->Renderer()->model().series.at(0).points.size(), 1u);
    // The chart options run through the installed dialog; its answer reaches the record.
    struct BlueDialog : IChartOptionsDialog {
        bool Execute(QWidget*, TTraining& t) override {
            t.Header.Color = clBlue;
            return true;
        }
    } dialog;
    SetChartOptionsDialog(&dialog);
    const bool ok = main_->ExecuteChartOptions(training->TrainingRecord());
    // The stub lives on this test's stack, so it is uninstalled before it goes out of scope.
    SetChartOptionsDialog(nullptr);
    EXPECT_TRUE(ok);
    // The value is copied first because EXPECT_EQ takes its arguments by reference, and a
    // reference to a packed field cannot be bound.
    const TColor color = training->TrainingRecord().Header.Color;  // packed field
    EXPECT_EQ(color, clBlue);
    // An explicit call is what sets the Modified flag of training 0. The options dialog alone left
    // it at 0.
    main_->TrainingModified(0);
    EXPECT_EQ(training->TrainingRecord().Header.Modified, 1);
}

}  // namespace
TEST_F(MainCharts, AnalyseStrokeDataOpensOneWindowThatFollowsTheTrainings) {
    main_->UpdateActions();
    EXPECT_FALSE(main_->AnalyseStrokeData->isEnabled());
    TfrmTraining* training = main_->NewTraining("");
    training->TrainingRecord().Header.Active = 1;
    ASSERT_TRUE(main_->AnalyseStrokeData->isEnabled());
    // The training is active, so the stroke-data window opens with it listed.
    main_->AnalyseStrokeData->trigger();
    auto* window = qobject_cast<TfrmStrokeData*>(main_->StrokeDataWindow.data());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(main_->ActiveMDIChild(), window);
    EXPECT_EQ(window->clbTrainings->count(), 1);
    // A second trigger keeps the same window.
    main_->AnalyseStrokeData->trigger();
    EXPECT_EQ(main_->StrokeDataWindow.data(), window);
    Close(training);
    // Closing the only training closes this window too.
    EXPECT_TRUE(main_->StrokeDataWindow.isNull());
    EXPECT_FALSE(main_->AnalyseStrokeData->isEnabled());
}

TEST_F(MainCharts, AnalyseSessionAndSlashTOpenOneSessionWindowThatFollowsTheTrainings) {
    main_->UpdateActions();
    EXPECT_FALSE(main_->AnalyseSession->isEnabled());
    TfrmTraining* training = main_->NewTraining("");
    TTraining& t = training->TrainingRecord();
    t.Header.Active = 1;
    t.Header.Title.set("Monday");
    // Three strokes, the first shown, so the session window has a stroke to show and the action
    // becomes enabled.
    SetStrokeCount(t, 3);
    t.Header.CurrentStroke = 1;
    main_->UpdateActions();
    ASSERT_TRUE(main_->AnalyseSession->isEnabled());
    main_->AnalyseSession->trigger();
    auto* window = qobject_cast<TfrmSession*>(main_->SessionWindow.data());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(main_->ActiveMDIChild(), window);
    // The title is "Session " followed by the training's title.
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Session Monday"));
    // The play speed of the options: strokes per minute.
    EXPECT_EQ(window->tmrPlay->interval(), 60000 / main_->Settings.PlaySpeed);
    // Save As exports the stroke the window shows.
    EXPECT_TRUE(main_->FileSaveAs->isEnabled());

    // "/T" brings the same window to the front.
    main_->ActivateMDIChild(training);
    main_->ProcessParameter(QStringLiteral("/T"), QString());
    EXPECT_EQ(main_->SessionWindow.data(), window);
    EXPECT_EQ(main_->ActiveMDIChild(), window);

    // A change announced through the main window reaches it.
    t.Header.CurrentStroke = 3;
    // The window shows stroke 3 after the broadcast, so it reads the current stroke from the
    // record.
    main_->TrainingsChanged(nullptr);
    EXPECT_EQ(window->metCurve->text(), QStringLiteral("3"));
    Close(training);
    EXPECT_TRUE(main_->SessionWindow.isNull());
    EXPECT_FALSE(main_->AnalyseSession->isEnabled());
}

TEST_F(MainCharts, SlashTOpensTheSessionWindow) {
    TfrmTraining* training = main_->NewTraining("");
    training->TrainingRecord().Header.Active = 1;
    main_->ProcessParameter(QStringLiteral("/T"), QString());
    auto* window = qobject_cast<TfrmSession*>(main_->SessionWindow.data());
    ASSERT_NE(window, nullptr);
    // The one open training fills the combo box and is selected.
    EXPECT_EQ(window->cmbTraining->count(), 1);
    EXPECT_EQ(window->SelectedIndex(), 0);
}

TEST_F(MainCharts, AnalyseRaceOpensTheRaceWindowAndAClosingTrainingTakesItsLaneAlong) {
    main_->UpdateActions();
    EXPECT_FALSE(main_->AnalyseRace->isEnabled());
    TfrmTraining* first = main_->NewTraining("");
    TfrmTraining* second = main_->NewTraining("");
    for (TfrmTraining* training : {first, second}) {
        TTraining& t = training->TrainingRecord();
        t.Header.Active = 1;
        SetStrokeCount(t, 100);
        // Stroke i lies at 2·i seconds and 10·i metres. Stroke 100 is therefore at 200 s and 1000
        // m, matching the workout totals set below.
        for (int i = 1; i <= 100; ++i) {
            t.Strokes[static_cast<std::size_t>(i)].Time = 2.0f * static_cast<float>(i);
            t.Strokes[static_cast<std::size_t>(i)].Distance = 10.0f * static_cast<float>(i);
        }
        t.Workout.Distance = 1000;
        t.Workout.Time = 200;
    }
    // The keys are taken while the windows exist; the lanes are looked up by them after a close.
    const int firstId = first->TrainingRecord().DocumentKey;
    const int secondId = second->TrainingRecord().DocumentKey;
    main_->UpdateActions();
    ASSERT_TRUE(main_->AnalyseRace->isEnabled());
    main_->AnalyseRace->trigger();
    auto* race = qobject_cast<TfrmRace*>(main_->RaceWindow.data());
    ASSERT_NE(race, nullptr);
    EXPECT_EQ(main_->ActiveMDIChild(), race);
    EXPECT_EQ(race->clbTrainings->count(), 2);

    // "/A" brings the same window to the front.
    main_->ActivateMDIChild(first);
    main_->ProcessParameter(QStringLiteral("/A"), QString());
    EXPECT_EQ(main_->RaceWindow.data(), race);
    EXPECT_EQ(main_->ActiveMDIChild(), race);

    // The race is started so that it can be shown to keep running after a lane goes.
    race->btbStartClick();
    ASSERT_EQ(race->State(), RaceState::Running);
    ASSERT_NE(race->Engine().Lane(firstId), nullptr);
    Close(first);
    EXPECT_EQ(race->Engine().Lane(firstId), nullptr);
    ASSERT_NE(race->Engine().Lane(secondId), nullptr);
    // The remaining lane stays enabled after the other training closes.
    EXPECT_TRUE(race->Engine().Lane(secondId)->enabled);
    EXPECT_EQ(race->State(), RaceState::Running);
    EXPECT_EQ(race->clbTrainings->count(), 1);
    // The last training goes, and the window with it.
    Close(second);
    EXPECT_TRUE(main_->RaceWindow.isNull());
    EXPECT_FALSE(main_->AnalyseRace->isEnabled());
}

TEST_F(MainCharts, AnalyseForceCurvesAndSlashFOpenOneWindowWithTheMainWindowsAverages) {
    main_->UpdateActions();
    EXPECT_FALSE(main_->AnalyseForceCurves->isEnabled());
    TfrmTraining* training = main_->NewTraining("");
    TTraining& t = training->TrainingRecord();
    t.Header.Active = 1;
    t.Header.Title.set("Monday");
    SetStrokeCount(t, 3);
    // Each of the three strokes is marked as having curve data.
    for (std::size_t i = 1; i <= 3; ++i) t.Curves[i].HasData = 1;
    t.Header.CurrentStroke = 1;
    main_->AverageTraining[3].Header.Active = 1;  // id -1, as an earlier window left it
    main_->UpdateActions();
    ASSERT_TRUE(main_->AnalyseForceCurves->isEnabled());
    main_->AnalyseForceCurves->trigger();
    auto* window = qobject_cast<TfrmForceCurves*>(main_->ForceCurvesWindow.data());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(main_->ActiveMDIChild(), window);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Force Curves"));
    // The training, then the main window's four averages, started afresh.
    ASSERT_EQ(window->clbTrainings->count(), 5);
    EXPECT_EQ(main_->AverageTraining[3].Header.Title.str(), "*Avg. 1 active curves");
    EXPECT_EQ(main_->AverageTraining[3].Header.Active, 0);
    // AverageTraining[3] is registry entry 1, listed right after the training.
    EXPECT_EQ(main_->TrainingRef(1), &main_->AverageTraining[3]);
    // Timer interval in ms: 60000 divided by strokes per minute, so a PlaySpeed of 30 gives 2000
    // ms; integer division rounds down.
    EXPECT_EQ(window->tmrPlay->interval(), 60000 / main_->Settings.PlaySpeed);
    EXPECT_TRUE(main_->FileSaveAs->isEnabled());

    // "/F" brings the same window to the front.
    main_->ActivateMDIChild(training);
    main_->ProcessParameter(QStringLiteral("/F"), QString());
    EXPECT_EQ(main_->ForceCurvesWindow.data(), window);
    EXPECT_EQ(main_->ActiveMDIChild(), window);

    // A change announced through the main window reaches it; its own browsing reaches
    // the training through the registry.
    window->SetSelectedIndex(0);
    t.Header.CurrentStroke = 3;
    main_->TrainingsChanged(nullptr);
    EXPECT_EQ(window->metCurve->text(), QStringLiteral("3"));
    // The button moves the shared record itself, so the training's current stroke becomes 1 as
    // well as the window's counter.
    window->btbFirstClick();
    // Unary plus gives a plain int value rather than the field itself, so no reference to the
    // record's member is taken.
    EXPECT_EQ(+t.Header.CurrentStroke, 1);
    EXPECT_EQ(window->metCurve->text(), QStringLiteral("1"));
    // Checking average 1 stores it in the main window's record and draws it.
    window->clbTrainings->item(1)->setCheckState(Qt::Checked);
    EXPECT_EQ(main_->AverageTraining[3].Header.Active, 1);
    // Two series are drawn: the training and the newly ticked average.
    EXPECT_EQ(window->ChartData().series.size(), 2u);

    // Closing the last training window closes it, though four items remain.
    Close(training);
    // The four averages do not keep the window open once no training window remains.
    EXPECT_TRUE(main_->ForceCurvesWindow.isNull());
    EXPECT_FALSE(main_->AnalyseForceCurves->isEnabled());
}

TEST_F(MainCharts, SlashFOpensTheForceCurvesWindow) {
    TfrmTraining* training = main_->NewTraining("");
    training->TrainingRecord().Header.Active = 1;
    main_->ProcessParameter(QStringLiteral("/F"), QString());
    auto* window = qobject_cast<TfrmForceCurves*>(main_->ForceCurvesWindow.data());
    ASSERT_NE(window, nullptr);
    // As with Analyse > Force curves, the training plus four averages are listed, and the training
    // is selected.
    EXPECT_EQ(window->clbTrainings->count(), 5);
    EXPECT_EQ(window->SelectedIndex(), 0);
}

TEST_F(MainCharts, AnalyseIntervalsAndSlashIOpenOneIntervalsWindowThatFollowsTheTrainings) {
    main_->UpdateActions();
    EXPECT_FALSE(main_->AnalyseIntervals->isEnabled());
    // Two intervals of 200 and 300 W.
    auto withIntervals = [](TTraining& t, std::initializer_list<int> powers) {
        t.Header.Active = 1;
        t.Intervals.clear();
        for (int power : powers) {
            TVtgInterval interval{};
            interval.AveragePower = static_cast<std::uint16_t>(power);
            t.Intervals.push_back(interval);
        }
    };
    TfrmTraining* first = main_->NewTraining("");
    withIntervals(first->TrainingRecord(), {200, 300});
    main_->UpdateActions();
    ASSERT_TRUE(main_->AnalyseIntervals->isEnabled());
    main_->AnalyseIntervals->trigger();
    auto* window = qobject_cast<TfrmIntervals*>(main_->IntervalsWindow.data());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(main_->ActiveMDIChild(), window);
    ASSERT_EQ(window->ChartData().series.size(), 1u);
    // One series for the training, with one bar for each of its two intervals.
    EXPECT_EQ(window->ChartData().series[0].points.size(), 2u);

    // "/I" brings the same window to the front.
    main_->ActivateMDIChild(first);
    main_->ProcessParameter(QStringLiteral("/I"), QString());
    EXPECT_EQ(main_->IntervalsWindow.data(), window);
    EXPECT_EQ(main_->ActiveMDIChild(), window);

    // A change of a training announced through the main window redraws the bars.
    withIntervals(first->TrainingRecord(), {200, 300, 250});
    main_->TrainingsChanged(nullptr);
    EXPECT_EQ(window->ChartData().series.at(0).points.size(), 3u);
    // The third bar carries the 250 W of the added interval.
    EXPECT_EQ(window->ChartData().series.at(0).points.at(2).y, 250.0);
    // A new training is listed and gets its row of bars.
    TfrmTraining* second = main_->NewTraining("");
    withIntervals(second->TrainingRecord(), {100, 100});
    // The new training appears in the list and in the chart only after this call.
    main_->TrainingListChanged(false);
    EXPECT_EQ(window->clbTrainings->count(), 2);
    EXPECT_EQ(window->ChartData().series.size(), 2u);

    Close(second);
    // The closed training's row of bars goes with it.
    EXPECT_EQ(window->ChartData().series.size(), 1u);
    Close(first);
    // Closing the last training closes the intervals window and disables the action.
    EXPECT_TRUE(main_->IntervalsWindow.isNull());
    EXPECT_FALSE(main_->AnalyseIntervals->isEnabled());
}

}  // namespace pelm
