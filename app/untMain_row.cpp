// TfrmMain: opening the live row window (View > Row, the toolbar, the command line).
#include <QMdiArea>
#include <QMdiSubWindow>

#include <filesystem>

#include "app/untMain.h"
#include "app/untShutdown.h"
#include "core/qdSettings.h"
#include "core/qdVersion.h"
#include "core/untHost.h"
#include "platform/inifile.h"
#include "windows/row/row_create.h"
#include "windows/row/untNewRow.h"
#include "windows/row/untRow.h"
#include "windows/training/untTraining.h"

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
    seams.TrainingListChanged = [this](bool selectFirst) { TrainingListChanged(selectFirst); };
    seams.ParameterNamesChanged = [this] { ParameterNamesChanged(); };
    seams.AddRowingSession = [this] { ++Statistics.RowingSessions; };
    seams.AddRowingTime = [this](double days) { Statistics.RowingTime += days; };
    seams.SessionClosed = [this](int id) {
        RowWindow = nullptr;
        CloseTraining(id);
        // A training its close question kept is the one the rower goes on with: in front,
        // before the row window leaves and the area hands the focus to another window.
        if (ITrainingWindow* kept = TrainingWindowById(id); kept != nullptr && !kept->Closing())
            ActivateMDIChild(dynamic_cast<QWidget*>(kept));
        UpdateActions();
    };
    seams.CloseProgram = [this](bool shutdown) { CloseAfterRowing(shutdown); };
    seams.Charts = this;
    seams.LayoutActions = {LayoutLeftChart, LayoutRightChart, LayoutRightValues, LayoutBottomValues};
    return seams;
}

void TfrmMain::CloseAfterRowing(bool shutdown) {
    // The row window goes first and takes the session's training window with it, which
    // saves the session: a Cancel to the exit question then keeps a saved session.
    const auto* row = dynamic_cast<IRowWindow*>(RowWindow.data());
    const int session = row != nullptr ? row->SessionTrainingId() : 0;
    if (QMdiSubWindow* sub = SubWindowOf(RowWindow); sub != nullptr && !sub->close()) return;
    // A training the rower chose to keep at that close keeps the program open: closing
    // it would only ask the same question again.
    if (ITrainingWindow* kept = TrainingWindowById(session); kept != nullptr && !kept->Closing()) return;
    if (shutdown) ShutdownAfterRowing = true;
    close();
}

TfrmNewRow& TfrmMain::NewRow() {
    if (NewRowDialog != nullptr) return *NewRowDialog;
    NewRowSeams seams;
    seams.LastDir = [this] { return Settings.LastDir; };
    seams.SetLastDir = [this](const std::string& folder) { Settings.LastDir = folder; };
    seams.CanOpenUserFiles = [this] { return CanOpenUserFiles(); };
    NewRowDialog = new TfrmNewRow(this, std::move(seams));
    newRowAppearance_.ApplyTo(*NewRowDialog);
    return *NewRowDialog;
}

RowSessionSource TfrmMain::ChooseRowSession(const std::string& userFile, TfrmTraining*& current) {
    if (!userFile.empty()) {
        std::error_code ec;
        const bool asks = std::filesystem::path(userFile).filename() == "?";
        if (!asks && !std::filesystem::exists(userFile, ec)) {
            Host().showError("File \"" + userFile + "\" not found");
            RemoveRecentFile(userFile);
            return RowSessionSource::Cancel;
        }
        NewRow().OpenUserFile(userFile);
    }
    if (auto* active = dynamic_cast<TfrmTraining*>(ActiveMDIChild())) {
        const TTraining& t = active->TrainingRecord();
        if (IsUserContent(t) && IsTrainingEmpty(t) &&
            Host().confirm("Use current User file to record a training session?")) {
            current = active;
            return RowSessionSource::CurrentUserFile;
        }
    }
    return NewRow().exec() == QDialog::Accepted ? RowSessionSource::NewSession : RowSessionSource::Cancel;
}

bool TfrmMain::ShowRow(const std::string& userFile) {
    TfrmTraining* training = nullptr;
    ShowRowSteps steps;
    steps.RowWindowExists = [this] { return !RowWindow.isNull(); };
    steps.ShowExisting = [this] {
        if (QMdiSubWindow* sub = SubWindowOf(RowWindow)) MdiArea()->setActiveSubWindow(sub);
    };
    steps.ChooseSession = [this, &training, &userFile] { return ChooseRowSession(userFile, training); };
    steps.CreateTrainingWindow = [this, &training] {
        training = new TfrmTraining(this, this);
        training->TrainingRecord() = NewRow().Record();
        training->TrainingRecord().DocumentKey = NewTrainingId();
        // Saved where the user file lies, under its real name.
        if (!NewRow().UserFileName().empty()) training->SetReadFileName(NewRow().UserFileName());
        AddMDIChild(training);
        if (QMdiSubWindow* sub = SubWindowOf(training)) sub->showMinimized();
    };
    steps.CreateRowWindow = [this, &training] {
        if (!training) return;
        // The session's training holds a user file until the first stroke is recorded.
        training->TrainingRecord().Header.ContentType = ContentUser;
        training->UpdateTraining();
        training->LoadSettings(GetIniFileName(0), static_cast<TWindowSizeMode>(Settings.WindowSize), {});
        training->UpdateAppearance(font(), Settings.TextColor, AppearanceFormColor(), Settings.WindowColor);
        TrainingListChanged(true);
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
