// TfrmMain: opening the live row window (View > Row, the toolbar, the command line).
#include <QMdiArea>
#include <QMdiSubWindow>

#include "app/untMain.h"
#include "app/untShutdown.h"
#include "core/qdSettings.h"
#include "core/qdVersion.h"
#include "platform/inifile.h"
#include "windows/untRow.h"
#include "windows/untRowCreate.h"
#include "windows/untTraining.h"

namespace pelm {

namespace {

// The options of the stroke road that the main window does not keep itself.
RowOptions ReadRowOptions(const std::string& iniFile, bool autoSave) {
    RowOptions options;
    options.autoSave = autoSave;
    options.appTitle = GetProductName();
    if (iniFile.empty()) return options;
    const IniFile ini(iniFile);
    options.audibleCatch = ini.readBool("Options", "AudibleCatch", false);
    // Closing the program after a session is offered only with automatic saving.
    options.autoClose = autoSave ? ini.readInteger("Options", "AutoClose", 0) : 0;
    return options;
}

}  // namespace

RowWindowSeams TfrmMain::RowSeams() {
    RowWindowSeams seams;
    seams.Ports = rowPorts_;
    seams.Options = ReadRowOptions(GetIniFileName(0), Settings.AutoSave);
    seams.AddRowingSession = [this] { ++Statistics.RowingSessions; };
    seams.AddRowingTime = [this](double days) { Statistics.RowingTime += days; };
    seams.SessionClosed = [this](int id) {
        RowWindow = nullptr;
        CloseTraining(id);
        UpdateActions();
    };
    seams.CloseProgram = [this](bool shutdown) {
        if (shutdown) ShutdownAfterRowing = true;
        close();
    };
    return seams;
}

bool TfrmMain::ShowRow(const std::string& userFile) {
    TfrmTraining* training = nullptr;
    ShowRowSteps steps;
    steps.RowWindowExists = [this] { return !RowWindow.isNull(); };
    steps.ShowExisting = [this] {
        if (QMdiSubWindow* sub = SubWindowOf(RowWindow)) MdiArea()->setActiveSubWindow(sub);
    };
    // The new-session dialog comes with its own window; until then every session records
    // into a new training.
    steps.ChooseSession = [] { return RowSessionSource::NewSession; };
    steps.CreateTrainingWindow = [this, &training, &userFile] {
        training = NewTraining(userFile.empty() ? GetIniFileName(0) : userFile);
        if (QMdiSubWindow* sub = SubWindowOf(training)) sub->showMinimized();
    };
    steps.CreateRowWindow = [this, &training] {
        if (!training) return;
        auto* row = new TfrmRow(this, training, RowSeams());
        RowWindow = row;
        AddMDIChild(row);
        const auto placement = static_cast<TWindowSizeMode>(Settings.WindowSize);
        row->LoadLayout(GetIniFileName(0), placement);
        if (!RowLayoutFileName.empty()) row->LoadLayout(RowLayoutFileName, placement);
        row->UpdateAppearance(font(), Settings.TextColor, AppearanceFormColor(), Settings.WindowColor);
        row->SessionChanged();
    };
    const bool created = ShowRowGuarded(RowWindowCreating, steps);
    UpdateActions();
    return created;
}

}  // namespace pelm
