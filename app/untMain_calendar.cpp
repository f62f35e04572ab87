// TfrmMain: the calendar window (File menu, command line, desktop files) and what it asks
// of the main window.
#include <QMdiSubWindow>
#include <QTabWidget>
#include <cmath>

#include "app/untMain.h"
#include "core/qdSettings.h"
#include "windows/files/untCalendar.h"
#include "windows/training/untTraining.h"

namespace pelm {

std::string TfrmMain::CalendarPath() const {
    return Settings.CalendarPath.empty() ? GetUserDataFolder() : Settings.CalendarPath;
}

bool TfrmMain::OpenTrainingFile(const std::string& fileName) { return OpenFile(GetIniFileName(0), fileName) != nullptr; }

void TfrmMain::NewTrainingOn(TDateTime day) {
    NewTraining(GetIniFileName(0));
    auto* window = dynamic_cast<TfrmTraining*>(MDIChildren(IndexOfTrainingId(LastTrainingId())));
    if (window == nullptr) return;
    window->TrainingRecord().Header.Date = std::floor(day);
    window->pclTraining->setCurrentWidget(window->tshGeneral);
    window->UpdateTraining();
    UpdateWindowSwitcher();
}

bool TfrmMain::ShowCalendar(const std::string& iniFile) {
    auto* existing = qobject_cast<TfrmCalendar*>(CalendarWindow.data());
    if (existing != nullptr && !existing->Closed) {
        QMdiSubWindow* sub = SubWindowOf(existing);
        const bool minimized = sub != nullptr && sub->isMinimized();
        ActivateMDIChild(existing);
        if (minimized) WindowMaximizeExecute();
        return false;
    }
    auto* window = new TfrmCalendar(this, *this);
    CalendarWindow = window;
    AddMDIChild(window);
    window->LoadSettings(iniFile, static_cast<TWindowSizeMode>(Settings.WindowSize));
    window->UpdateAppearance(AppearanceFont(), Settings.TextColor, AppearanceFormColor(), Settings.WindowColor);
    // The keys move through the days and Enter opens one, from the start.
    window->sgdDays->setFocus();
    UpdateActions();
    return true;
}

}  // namespace pelm
