#pragma once
// The program's main window: the MDI frame that owns every document window, hands out
// training window ids, lets every window reach the open trainings by index or id, and
// tells the analysis and row windows when the trainings change.
//
// Trainings are numbered by walking the document windows from the back-most to the
// front one, so training 0 is the back-most training window. Indices N..N+3 (N =
// TrainingCount) and ids -1..-4 address the four average trainings the main window
// holds itself: index N + k and id -(k + 1) are slot 3 - k. An index is valid only for
// the moment: activating another window renumbers the trainings.
#include <QPointer>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/untDesktop.h"
#include "app/untInstance.h"
#include "app/untMainSettings.h"
#include "app/untScreenSaver.h"
#include "app/untSplash.h"
#include "app/untUpdate.h"
#include "core/untTypes.h"
#include "platform/datetime.h"
#include "ui/untDialog.h"
#include "ui/untMDIMain.h"
#include "ui/untWindowInterfaces.h"
#include "windows/charts/chart_host.h"
#include "windows/files/calendar_host.h"
#include "windows/row/row_create.h"
#include "windows/training/training_host.h"

class QMenu;

namespace pelm {

class TMDIChild;
class TfrmAbout;
class TfrmChart;
class TfrmNewRow;
class TfrmTraining;
class IPortEnumerator;
class IBrowseHost;
struct RowWindowSeams;

// True while the row window is being created, so that a nested request does nothing.
extern bool RowWindowCreating;

class TfrmMain : public TMDIMain, public ITrainingHost, public IChartHost, public ICalendarHost {
    Q_OBJECT
public:
    static constexpr int kFirstTrainingId = 101;
    // Share of the screen's available width and height the window takes when it is
    // restored from a maximised first start.
    static constexpr double kFirstStartScreenShare = 0.85;

    // instance: the single-instance guard whose hand-overs this window carries out (none
    // in tests and further copies), from the end of the first showing on, after this
    // start's own items. Builds the window completely (FormCreate).
    explicit TfrmMain(SingleInstance* instance = nullptr, QWidget* parent = nullptr);
    ~TfrmMain() override;

    void FormCreate() override;
    // The settings file's write location, read and written in place: the user's own.
    std::string GetSettingsFileName() const override;

    // ---- Training registry ----
    int NewTrainingId();
    int LastTrainingId() const { return trainingIdCounter_; }
    int TrainingCount() const override;
    // Emptied, then a copy of training index or of its average slot; stays empty when
    // there is no such training. The copy includes every stroke and curve: callers that
    // only read use TrainingRef.
    void GetTraining(int index, TTraining& training) const;
    TTraining* TrainingRef(int index) override;
    std::string TrainingFileName(int index) override;
    // Also finds a window that is closing; ids -1..-4 copy average slot 4 + id.
    void GetTrainingById(int id, TTraining& training) const;
    int TrainingId(int index) const;            // -1 when there is none
    int IndexOfTrainingId(int id) const;        // MDI index, closing windows included
    int MDIIndexOfTraining(int index) const override;  // MDI index of training index
    ITrainingWindow* TrainingWindow(int index) const;  // nullptr when there is none
    ITrainingWindow* TrainingWindowById(int id) const;

    // A training's data or display flags changed: row window, the analysis windows' list
    // handlers, then the window switcher.
    // The set of trainings grew or must be listed again.
    void TrainingListChanged(bool selectFirst);
    // A training window closes (the closing window calls this after setting Closing).
    void CloseTraining(int id) override;
    void TrainingsChanged(TMDIChild* sender) override;
    // The parameter catalogues' short names changed (the row window's language): every
    // open window that shows them shows the new ones.
    void ParameterNamesChanged();

    // ---- What the analysis windows ask (IChartHost) ----
    // Marks the training modified; its window shows it again.
    void TrainingModified(int index) override;
    void ShowTraining(int index) override;
    std::uint8_t TrainingsLegend() const override { return Settings.TrainingsLegend; }
    bool ExecuteChartOptions(TTraining& training) override;
    QAction* LayoutDataAction() const override { return LayoutData; }
    QAction* LayoutTrainingsAction() const override { return LayoutTrainings; }

    // ---- The analysis windows ----
    // Shows the summary window, creating it when there is none; a new one loads its
    // layout from iniFile. True when one was created.
    bool ShowSummary(const std::string& iniFile);
    bool ShowStrokeData(const std::string& iniFile);
    bool ShowSession(const std::string& iniFile);
    bool ShowRace(const std::string& iniFile);
    bool ShowForceCurves(const std::string& iniFile);
    bool ShowIntervals(const std::string& iniFile);
    bool ShowCalendar(const std::string& iniFile);

    // ---- What the calendar asks (ICalendarHost) ----
    std::string CalendarPath() const override;
    int CalendarWeeks() const override { return Settings.CalendarWeeks; }
    std::uint8_t CalendarLegend() const override { return Settings.CalendarLegend; }
    TColor DialogColor() const override { return GetDialogColor(); }
    bool OpenTrainingFile(const std::string& fileName) override;
    // A new training (NewTraining) recorded on day, shown on its general page.
    void NewTrainingOn(TDateTime day) override;
    // Shows the browse window, creating it when there is none; a new one loads its
    // settings from iniFile and shows folder (bytes) when one is given.
    bool ShowBrowse(const std::string& iniFile, const std::string& folder = {});

    // ---- The row window ----
    // Shows the row window, creating it (with a new training to record into) when there
    // is none. True when one was created.
    // userFile: a user file for the new session ("?" asks for one in the new-session
    // dialog's open dialog).
    bool ShowRow(const std::string& userFile = {});
    // The new-session dialog, made when a session first asks for it and reused for every
    // later one; nullptr until then.
    TfrmNewRow* NewRowDialog = nullptr;
    // Serial ports the row window lists besides the system's (tests add pseudo-terminals).
    void SetRowPorts(std::shared_ptr<IPortEnumerator> ports) { rowPorts_ = std::move(ports); }

    // ---- Opening files and new trainings ----
    // A desktop file goes to OpenDesktop, any other file to OpenFile.
    void OpenAnyFile(const std::string& fileName);
    // Reads a data file into a new training window; nullptr when nothing was opened.
    TfrmTraining* OpenFile(const std::string& iniFile, const std::string& fileName);
    TfrmTraining* NewTraining(const std::string& iniFile);
    // The number the next "Anyone" training gets (0: none).
    int NextAnyoneNumber() const;
    // The open dialog; every chosen file goes to OpenAnyFile.
    void FileOpenExecute();
    void ReadProgress(double fraction);
    // The file readers (the core's unless a test installs its own; not owned).
    void SetFileReader(IFileReader* reader) { fileReader_ = reader; }
    // Most recent first, each name once (letter case ignored), full names.
    QStringList RecentFiles;

    // ---- Desktop files, recent files, row layouts ----
    // Writes "Position" and "Windows" (when the file is writable), then lets every listed
    // window write its own section.
    void SaveDesktop(const std::string& fileName);
    // Places the main window and opens the listed windows in key order.
    void OpenDesktop(const std::string& fileName);
    void FileSaveDesktopExecute();
    // The name a document window is listed under in a desktop file; empty for windows
    // that are not listed (the row window).
    DesktopListing DesktopEntry(QWidget* child, const std::string& desktopFile) const;
    void BuildRecentMenu();
    void RemoveRecentMenuItems();
    // Fits 200 pixels of the main window's font, leading folders replaced by ".../".
    QString ShortenRecentCaption(const QString& fileName) const;
    // The items as the File menu shows them; built when asked for or the menu opens.
    const QList<QAction*>& RecentMenuItems();
    // Refills the Layout submenu (runs when it opens).
    void LayoutMenuExecute();
    // The layout file of a Layout submenu item (its path is the item's data).
    void LayoutOpenExecute(QAction* item);
    void LayoutExecute(QAction* action);
    void LayoutSaveAsExecute();
    const QList<QAction*>& LayoutFileItems() const { return layoutItems_; }

    // ---- What the training windows ask (ITrainingHost) ----
    bool AutoSave() const override { return Settings.AutoSave; }
    std::string AutoPath() const override { return Settings.AutoPath; }
    bool AutoIncrement() const override { return Settings.AutoIncrement; }
    bool InverseColor() const override { return Settings.InverseColor; }
    std::string LastDir() const override { return Settings.LastDir; }
    void SetLastDir(const std::string& folder) override { Settings.LastDir = folder; }
    bool CanOpenUserFiles() const override { return UserLevel >= 1 && UserLevel <= 3; }
    bool CanChangeOptions() const override { return UserLevel >= 1 && UserLevel <= 4; }
    bool CanCreateFiles() const { return UserLevel >= 1 && UserLevel <= 2; }
    bool CanRow() const { return UserLevel >= 1 && UserLevel <= 5; }
    bool CanUse() const { return UserLevel >= 1 && UserLevel <= 6; }
    void AddRecentFile(const std::string& fileName) override;
    void RemoveRecentFile(const std::string& fileName);
    // The temporary files that killed saves left in the folders of the recent files and
    // of the settings file, once their files were written anew (RemoveSaveLeftovers).
    void RemoveSaveLeftoversOfRecentFolders();
    void FileSaved() override { ++Statistics.FilesSaved; }

    std::array<TTraining, 4> AverageTraining{};

    // The windows that exist at most once; each clears itself when destroyed (QPointer).
    QPointer<QWidget> SummaryWindow;
    QPointer<QWidget> IntervalsWindow;
    QPointer<QWidget> StrokeDataWindow;
    QPointer<QWidget> ForceCurvesWindow;
    QPointer<QWidget> SessionWindow;
    QPointer<QWidget> RaceWindow;
    QPointer<QWidget> RowWindow;
    QPointer<QWidget> BrowseWindow;
    QPointer<QWidget> CalendarWindow;
    bool AppClosing = false;

    // ---- Start ----
    // The items of this process's own command line, carried out at the first showing.
    void SetCommandLineItems(const QStringList& items, const QString& folder);
    // A second start's command line: brings the window to the front and carries out
    // every item with the splash showing progress.
    void ProcessInstanceCommandLine(const THandOver& handOver);
    // Carries out one command-line item; relative paths in it belong to folder.
    virtual void ProcessParameter(const QString& item, const QString& folder);
    // A lone registration switch ("/X" the types chosen in the options, "/X+" all, "/X-"
    // none): registers, stamps the readme and returns true, meaning the process ends.
    // items: the command line without the program name.
    bool HandleRegisterSwitches(const QStringList& items);
    // Binds the chosen file types (qlo, ved, ves, vtg, vtr, mks, mkr, mki) to the program
    // in the desktop's own way and removes the others; shows what failed.
    void RegisterFileTypes(const std::array<bool, kRegisterTypes>& types);
    void ShowCommandLineHelp();

    // ---- Splash ----
    // The splash takes the stored dialog colour itself.
    void CreateSplash(const QFont& font, int steps);
    void SplashStatus(const QString& text);
    void FreeSplash();
    TfrmSplash* Splash() const { return splash_; }
    // At a start without items the splash shows modally for its display time; tests and
    // the start-up benchmark switch that off.
    void SetModalSplash(bool on) { modalSplash_ = on; }

    // ---- Settings ----
    void LoadSettings();
    void SaveSettings();
    void ApplyAppearance();
    TColor GetDialogColor() const;
    // The colour windows take as their form colour: button face with the default appearance.
    TColor AppearanceFormColor() const;
    TProgramSettings Settings;
    TStatistics Statistics;
    // The font the windows take: the system's message font with the default appearance.
    QFont AppearanceFont() const;

    // ---- Options ----
    // The Options dialog, modal; on OK the options are taken and applied.
    void ViewOptionsExecute();
    // The server's side of the synchronised start: the modal dialog over the sync folder.
    void ViewSynchroniseExecute();
    // The dialog's options (all but TouchScreen and LastDir), then the shortcuts and the
    // appearance of every window follow them.
    void TakeOptions(const TProgramSettings& values);
    // Registers file types for the Options dialog's "Register now" (RegisterFileTypes
    // unless replaced); none: not available.
    std::function<void(const std::array<bool, kRegisterTypes>&)> FileTypeRegistrar;
    TDateTime StartTime = 0;
    std::string DesktopFileName;
    std::string RowLayoutFileName;
    int UserLevel = 1;

    // ---- Update check ----
    TUpdateSettings UpdateSettings;
    // Where the program lies, its helper, its lock and the key it trusts; the running
    // program's unless set (tests put a program of their own in a folder of their own).
    void SetUpdateEnvironment(TUpdateEnvironment environment) { updateEnvironment_ = std::move(environment); }
    TUpdateEnvironment UpdateEnvironment() const;
    // Checks url; with interactive a cancellable progress box shows while the check runs.
    // A newer version opens the update dialog (through UpdateDialogShow when set, else
    // modally). error receives the reason of a failed check.
    TCheckResult CheckForUpdate(const std::string& url, bool interactive, QString* error = nullptr);
    std::function<void(TfrmUpdate& dialog)> UpdateDialogShow;
    // The check at start when the "Update" settings ask for one: in the background, and
    // only a newer version is shown (when no document window is open by then).
    void StartupUpdateCheck();
    TUpdateChecker* RunningStartupCheck() const { return startupCheck_; }
    // The update dialog started the new version: the program ends without the exit question.
    void QuitForUpdate();

    // The About box with the user's appearance and this run's statistics; the caller
    // shows and frees it (HelpAboutExecute shows it modally).
    TfrmAbout* CreateAboutBox();

    // The actions added to the base's.
    QMenu* Analyse1 = nullptr;
    QAction* FileStart = nullptr;
    QAction* FileNew = nullptr;
    QAction* FileOpen = nullptr;
    QAction* FileBrowse = nullptr;
    QAction* FileDatabase = nullptr;
    QAction* FileCalendar = nullptr;
    QAction* FileClose = nullptr;
    QAction* FileSave = nullptr;
    QAction* FileSaveAs = nullptr;
    QAction* FileSaveChart = nullptr;
    QAction* FileSaveDesktop = nullptr;
    QAction* EditCopyChart = nullptr;
    QAction* ViewRow = nullptr;
    QAction* ViewTraining = nullptr;
    QAction* ViewClients = nullptr;
    QAction* ViewSynchronise = nullptr;
    QAction* ViewUsers = nullptr;
    QAction* ViewOptions = nullptr;
    QAction* AnalyseSummary = nullptr;
    QAction* AnalyseIntervals = nullptr;
    QAction* AnalyseStrokeData = nullptr;
    QAction* AnalyseForceCurves = nullptr;
    QAction* AnalyseSession = nullptr;
    QAction* AnalyseRace = nullptr;
    QAction* HelpWelcome = nullptr;
    QMenu* Layout1 = nullptr;
    QAction* Layout_Menu = nullptr;
    QAction* LayoutData = nullptr;
    QAction* LayoutTrainings = nullptr;
    QAction* LayoutLeftChart = nullptr;
    QAction* LayoutRightChart = nullptr;
    QAction* LayoutRightValues = nullptr;
    QAction* LayoutBottomValues = nullptr;
    QAction* LayoutSeparator = nullptr;
    QAction* LayoutSaveAs = nullptr;

    void ApplyShortcuts();
    void UpdateActions() override;

    // ---- Help documents ----
    // The flyer, quick start guide and manual found beside the program, at the top of
    // the Help menu with a separator after them. Tags: 3 flyer, 2 guide, 1 manual.
    void BuildHelpDocuments();
    const QList<QAction*>& HelpDocumentItems() const { return helpItems_; }
    // Opens the document of the item's tag; a document that went away says so.
    void HelpPDFExecute(QAction* item);

    // ---- Closing ----
    // The exit confirmation; true for OK. Tests answer it themselves.
    using ExitQuestion = std::function<bool(const QString& text)>;
    void SetExitQuestion(ExitQuestion question) { exitQuestion_ = std::move(question); }
    static QString ExitQuestionText();
    // The confirmation (when asked for), then every document window's own close query;
    // a No or a refusing window keeps the program running.
    bool FormCloseQuery();
    // The automatic close after a finished live session: the row window and the session's
    // training window close (it saves), then the program, asking as any exit does.
    // shutdown: the computer is switched off when the program ended.
    void CloseAfterRowing(bool shutdown);
    // The desktop's screen saver and display power saving stay off while the window runs.
    const ScreenSaverInhibit& ScreenSaverHold() const { return screenSaver_; }

protected:
    void HelpAboutExecute() override;
    void HelpUpdateExecute() override;
    void ExplainUpdateAddress();
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    // The first showing: the settings warning, the splash, this start's command line.
    virtual void FormShow();

private:
    void BuildMainActions();
    void BuildLayoutMenu(QAction* before);
    void UpdateLayoutActions(QWidget* active);
    FormPlacement MainPlacement() const;
    void MenuSetup();
    QAction* InsertAction(QMenu* menu, QAction* before, const QString& name, const QString& caption,
                          std::string_view hint, const QKeySequence& shortcut = {},
                          const QIcon& icon = {});
    std::vector<std::pair<int, ITrainingWindow*>> CountedTrainings() const;
    void ConnectFileActions();
    // Places, styles and fills a new training window, then announces it.
    void ShowNewTraining(TfrmTraining* window, const std::string& iniFile, const std::string& fileName);
    void ApplyUniqueColor(TTraining& training) const;
    RowWindowSeams RowSeams();
    // NewRowDialog, made if need be.
    TfrmNewRow& NewRow();
    TPendingAppearance newRowAppearance_;
    // Steps 3 to 6 of opening the row window: the user file, the question about the
    // active user file, the new-session dialog.
    RowSessionSource ChooseRowSession(const std::string& userFile, TfrmTraining*& current);
    void SaveActiveTraining(bool askName);
    void ConnectMainActions();
    void ChartExecute(bool toFile);
    void ViewTrainingExecute();
    // The single window of one kind in slot: brought to the front when it exists (a
    // minimised one then fills the client area), else made by create, put in slot, placed
    // from iniFile, styled and filled. True when one was created.
    bool ShowChartWindow(QPointer<QWidget>& slot, const std::function<TfrmChart*()>& create,
                         const std::string& iniFile);
    void HoldScreenSaver();
    bool AskExit(const QString& text);
    const TTraining* AverageAt(int index, int count) const;

    SingleInstance* instance_ = nullptr;
    std::shared_ptr<IPortEnumerator> rowPorts_;
    CoreFileReader coreReader_;
    std::shared_ptr<IBrowseHost> browseHost_;
    IFileReader* fileReader_ = &coreReader_;
    QPointer<TfrmSplash> splash_;
    int trainingIdCounter_ = 100;
    bool firstShow_ = true;
    bool modalSplash_ = true;
    QList<QAction*> recentItems_;  // the recent files' items and the separator after them
    bool recentMenuStale_ = false;  // the list changed after its items were built
    QList<QAction*> layoutItems_;
    QList<QAction*> helpItems_;  // the documents' items and the separator after them
    ExitQuestion exitQuestion_;
    ScreenSaverInhibit screenSaver_;
    QStringList commandLineItems_;
    QString commandLineFolder_;
    std::optional<TUpdateEnvironment> updateEnvironment_;
    QPointer<TUpdateChecker> startupCheck_;
    bool updateQuit_ = false;
};

// The application's main window, or nullptr while there is none.
TfrmMain* frmMain();

// Registers the program's pictures (icon, splash); safe to call more than once.
void InitAppResources();

}  // namespace pelm
