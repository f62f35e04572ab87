// TfrmMain: the analysis windows (Analyse menu, toolbar, command line, desktop files) and
// what they ask of the registry.
#include <QMdiSubWindow>
#include <algorithm>

#include "app/untMain.h"
#include "core/qdSettings.h"
#include "ui/untMDIChild.h"
#include "windows/charts/untChart.h"
#include "windows/charts/untChartOptions.h"
#include "windows/charts/untForceCurves.h"
#include "windows/charts/untRace.h"
#include "windows/charts/untIntervals.h"
#include "windows/charts/untSession.h"
#include "windows/charts/untStrokeData.h"
#include "windows/charts/untSummary.h"

namespace pelm {

namespace {

// The window in slot, unless its close was carried out already (it is deleted later).
TfrmChart* OpenChartWindow(const QPointer<QWidget>& slot) {
    // A window whose close has been carried out still exists until its deletion. It is treated as
    // absent, so the caller makes a new one.
    auto* window = qobject_cast<TfrmChart*>(slot.data());
    return window != nullptr && !window->Closed ? window : nullptr;
}

}  // namespace

// An index without a training window is ignored. Otherwise the header is marked modified, the
// window redraws its training, and the actions are refreshed to match.
void TfrmMain::TrainingModified(int index) {
    ITrainingWindow* window = TrainingWindow(index);
    if (window == nullptr) return;
    window->TrainingRecord().Header.Modified = 1;
    window->UpdateTraining();
    UpdateActions();
}

void TfrmMain::ShowTraining(int index) {
    if (auto* window = dynamic_cast<QWidget*>(TrainingWindow(index))) ActivateMDIChild(window);
}

bool TfrmMain::ExecuteChartOptions(TTraining& training) { return pelm::ExecuteChartOptions(training, this); }

// Shared by every Show method for chart windows. slot is the member that remembers that kind of
// window, and create makes a new one. An open window is activated, and maximised when it was
// minimised. The result is true only when a window was created.
bool TfrmMain::ShowChartWindow(QPointer<QWidget>& slot, const std::function<TfrmChart*()>& create,
                               const std::string& iniFile) {
    if (TfrmChart* existing = OpenChartWindow(slot)) {
        QMdiSubWindow* sub = SubWindowOf(existing);
        const bool minimized = sub != nullptr && sub->isMinimized();
        ActivateMDIChild(existing);
        if (minimized) WindowMaximizeExecute();
        return false;
    }
    // The new window is stored in slot and added to the MDI area before its settings are loaded.
    // iniFile is the desktop file when a desktop is being opened.
    TfrmChart* window = create();
    slot = window;
    AddMDIChild(window);
    window->LoadSettings(iniFile, static_cast<TWindowSizeMode>(Settings.WindowSize));
    window->UpdateAppearance(AppearanceFont(), Settings.TextColor, AppearanceFormColor(), Settings.WindowColor);
    // The window is filled with the trainings only after its settings and appearance are in place,
    // then the actions are refreshed.
    window->FillTrainings(true);
    UpdateActions();
    return true;
}

bool TfrmMain::ShowSummary(const std::string& iniFile) {
    return ShowChartWindow(SummaryWindow, [this] { return new TfrmSummary(this, this); }, iniFile);
}

bool TfrmMain::ShowStrokeData(const std::string& iniFile) {
    return ShowChartWindow(StrokeDataWindow, [this] { return new TfrmStrokeData(this, *this); }, iniFile);
}

bool TfrmMain::ShowSession(const std::string& iniFile) {
    const bool created =
        ShowChartWindow(SessionWindow, [this] { return new TfrmSession(this, *this); }, iniFile);
    if (created) {
        // The play interval is set only on a newly made window: an existing one keeps its own. It
        // is 60000 divided by PlaySpeed, with PlaySpeed clamped to at least 1. PlaySpeed 120 gives
        // 500, and 0 or a negative value gives 60000 instead of a division by zero.
        if (TfrmChart* window = OpenChartWindow(SessionWindow))
            window->SetPlayInterval(60000 / std::max(1, static_cast<int>(Settings.PlaySpeed)));
    }
    return created;
}

bool TfrmMain::ShowRace(const std::string& iniFile) {
    return ShowChartWindow(RaceWindow, [this] { return new TfrmRace(this, *this); }, iniFile);
}

bool TfrmMain::ShowForceCurves(const std::string& iniFile) {
    const bool created =
        ShowChartWindow(ForceCurvesWindow, [this] { return new TfrmForceCurves(this, *this); }, iniFile);
    if (created) {
        // Same play interval as the session window: 60000 / max(1, PlaySpeed), e.g. PlaySpeed 30
        // gives 2000.
        if (TfrmChart* window = OpenChartWindow(ForceCurvesWindow))
            window->SetPlayInterval(60000 / std::max(1, static_cast<int>(Settings.PlaySpeed)));
    }
    return created;
}

bool TfrmMain::ShowIntervals(const std::string& iniFile) {
    return ShowChartWindow(IntervalsWindow, [this] { return new TfrmIntervals(this, this); }, iniFile);
}

}  // namespace pelm
