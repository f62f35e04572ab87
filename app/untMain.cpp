/*
 * Sets up the program's main MDI window. It adds the File, Edit, View, Analyse and Help actions to
 * those of its base class, and loads and saves settings and statistics through the ini file. It
 * also keeps a registry of open training windows, with positional indices, document ids and four
 * averages past the end, and tells the row window and the chart windows when trainings change. On
 * the first show, items from the command line are processed under a splash. Only after that is the
 * SingleInstance handler installed, so command lines handed over by later starts are processed the
 * same way. The constructor stores itself in a global pointer that frmMain() returns; the
 * destructor clears that pointer.
 */
#include "app/untMain.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFontDatabase>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <cmath>
#include <vector>

#include "app/untAbout.h"
#include "app/untSplash.h"
#include "core/qdSettings.h"
#include "core/qdUtils.h"
#include "core/qdVersion.h"
#include "core/untHost.h"
#include "platform/inifile.h"
#include "ui/MBar.h"
#include "ui/font_scale.h"
#include "ui/untColors.h"
#include "ui/untMDIChild.h"
#include "ui/untMessage.h"
#include "ui/untPanelBar.h"
#include "ui/untPlacement.h"
#include "ui/untSelectColumns.h"
#include "windows/charts/untChartOptions.h"
#include "windows/files/untSelectTraining.h"
#include "windows/row/untNewRow.h"
#include "windows/row/untRow.h"
#include "windows/training/untResults.h"

// The resource initialiser lives in a static library: reference it, or the linker drops it.
static void InitPelmResources() { Q_INIT_RESOURCE(pelm); }

namespace pelm {

// While this is true, UpdateActions keeps the Row action disabled.
bool RowWindowCreating = false;

// The lambda result is a function-local static, so the resources are registered once per process
// however many times this is called.
void InitAppResources() {
    static const bool done = [] {
        InitPelmResources();
        return true;
    }();
    (void)done;
}

namespace {

// Set in the constructor; the destructor clears it only while it still points at the window being
// destroyed.
TfrmMain* mainWindow = nullptr;

// Gives null both for a window that has been deleted, since QPointer is then null, and for one
// that does not implement T.
template <class T>
T* As(const QPointer<QWidget>& window) {
    return window.isNull() ? nullptr : dynamic_cast<T*>(window.data());
}

QKeySequence Keys(QKeyCombination keys) { return QKeySequence(keys); }

}  // namespace

TfrmMain* frmMain() { return mainWindow; }

// The order matters: the actions are built and connected before FormCreate, because FormCreate
// goes on to MenuSetup, BuildToolbars and UpdateActions, and all of these use the actions.
TfrmMain::TfrmMain(SingleInstance* instance, QWidget* parent)
    : TMDIMain(parent), instance_(instance) {
    setObjectName(QStringLiteral("frmMain"));
    buildsToolbarsItself_ = true;  // after the menus are set up in FormCreate
    setFont(FormFont(QFontDatabase::families()));
    InitAppResources();
    mainWindow = this;
    BuildMainActions();
    ConnectFileActions();
    ConnectMainActions();
    // Panel 2 gets a fixed width and a last fixed panel follows, which the window
    // switcher stretches; both must exist before the base notes the fixed panels.
    // Laid out for the design font; a larger one widens it, so that a status text such as
    // "Screen saver blocked at 12:59:59 PM" stays whole at 12 points.
    StatusPanels->SetPanelWidth(kHintPanel, static_cast<int>(std::lround(300 * DesignFontScale(font()))));
    StatusPanels->AddPanel({QString(), 10, Qt::AlignLeft, TPanelBevel::None, false});
    // Captures this, so it is valid only while this window exists.
    FileTypeRegistrar = [this](const std::array<bool, kRegisterTypes>& types) { RegisterFileTypes(types); };
    FormCreate();
}

TfrmMain::~TfrmMain() {
    // A connected row window still calls back into this window (the statistics, the
    // training list) as its session closes: it goes first, while this window is whole.
    delete RowWindow.data();
    // Clears the handler, because the handler installed in FormShow captures this and must not be
    // called after the window is gone.
    if (instance_ != nullptr) instance_->SetHandler({});
    FreeSplash();
    if (mainWindow == this) mainWindow = nullptr;
}

// Not the read location: while the user has no settings file yet, that may be an older
// version's beside the program, which is never written to.
std::string TfrmMain::GetSettingsFileName() const { return GetIniFileName(1); }

// The action is made without a parent menu and then inserted before `before`. Calls that all pass
// the same anchor therefore appear in the order they are made, above that anchor.
QAction* TfrmMain::InsertAction(QMenu* menu, QAction* before, const QString& name, const QString& caption,
                                std::string_view hint, const QKeySequence& shortcut, const QIcon& icon) {
    QAction* action = NewAction(nullptr, name, caption, hint, shortcut, icon);
    menu->insertAction(before, action);
    return action;
}

void TfrmMain::BuildMainActions() {
    ViewToolbar->setText(QStringLiteral("&Toolbar"));
    SetHint(ViewToolbar, "View toolbar|Shows or hides the toolbar");

    // File: everything goes above Exit.
    QAction* exit = FileExit;
    FileStart = InsertAction(File1, exit, QStringLiteral("FileStart"), QStringLiteral("Start ..."), "Start", {},
                           ActionIcon(QStringLiteral("media-playback-start-symbolic")));
    FileNew = InsertAction(File1, exit, QStringLiteral("FileNew"), QStringLiteral("&New ..."),
                           "New|Create a new file", Keys(Qt::CTRL | Qt::Key_N),
                           ActionIcon(QStringLiteral("document-new-symbolic")));
    FileOpen = InsertAction(File1, exit, QStringLiteral("FileOpen"), QStringLiteral("&Open ..."),
                            "Open|Open a file", {},
                            ActionIcon(QStringLiteral("document-open-symbolic")));
    FileBrowse = InsertAction(File1, exit, QStringLiteral("FileBrowse"), QStringLiteral("&Browse ..."),
                              "Browse|Browse for files", Keys(Qt::CTRL | Qt::Key_B),
                              ActionIcon(QStringLiteral("pelm-browse")));
    FileDatabase = InsertAction(File1, exit, QStringLiteral("FileDatabase"), QStringLiteral("&Database ..."),
                                "Database", Keys(Qt::CTRL | Qt::Key_D),
                                ActionIcon(QStringLiteral("drive-harddisk-symbolic")));
    FileCalendar = InsertAction(File1, exit, QStringLiteral("FileCalendar"), QStringLiteral("&Calendar ..."),
                                "Calendar|Open training calendar", {},
                                ActionIcon(QStringLiteral("x-office-calendar-symbolic")));
    FileClose = InsertAction(File1, exit, QStringLiteral("FileClose"), QStringLiteral("&Close"),
                             "Close|Close current window", {},
                             ActionIcon(QStringLiteral("window-close-symbolic")));
    // The separators carry object names because MenuSetup finds them by name to show or hide them.
    File1->insertSeparator(exit)->setObjectName(QStringLiteral("N5"));
    FileSave = InsertAction(File1, exit, QStringLiteral("FileSave"), QStringLiteral("&Save"),
                            "Save|Save the current file", Keys(Qt::CTRL | Qt::Key_S),
                            ActionIcon(QStringLiteral("document-save-symbolic")));
    FileSaveAs = InsertAction(File1, exit, QStringLiteral("FileSaveAs"), QStringLiteral("Save &As ..."),
                              "Save As|Save the current file under a different name", {},
                              ActionIcon(QStringLiteral("document-save-as-symbolic")));
    FileSaveChart = InsertAction(File1, exit, QStringLiteral("FileSaveChart"), QStringLiteral("Sa&ve Chart ..."),
                                 "Save Chart|Save the current chart as a picture", {},
                   ActionIcon(QStringLiteral("pelm-chart-save")));
    FileSaveDesktop = InsertAction(File1, exit, QStringLiteral("FileSaveDesktop"),
                                   QStringLiteral("Save &Desktop ..."), "Save Desktop|Save the current windows as a PELM Desktop file", {},
                   ActionIcon(QStringLiteral("user-desktop-symbolic")));
    File1->insertSeparator(exit)->setObjectName(QStringLiteral("N3"));
    FileStart->setVisible(false);
    // The toolbar keeps the everyday actions so that it fits the default window.
    for (QAction* action : {FileStart, FileDatabase, FileClose, FileSaveAs, FileSaveChart, FileSaveDesktop})
        SetMenuOnly(action);
    connect(FileSaveDesktop, &QAction::triggered, this, [this] { FileSaveDesktopExecute(); });
    // When there is no MDI child at all, the lookup finds no subwindow and nothing is closed.
    connect(FileClose, &QAction::triggered, this, [this] {
        // The front window when none is current (the main window itself not active).
        QWidget* child = ActiveMDIChild() != nullptr ? ActiveMDIChild() : MDIChildren(0);
        if (QMdiSubWindow* sub = SubWindowOf(child)) sub->close();
    });

    Edit1->addSeparator()->setObjectName(QStringLiteral("N4"));
    EditCopyChart = NewAction(Edit1, QStringLiteral("EditCopyChart"), QStringLiteral("C&opy Chart"),
                              "Copy chart|Copies the chart and puts it on the Clipboard", {},
                   ActionIcon(QStringLiteral("pelm-chart-copy")));

    QAction* fullscreen = ViewFullscreen;
    ViewRow = InsertAction(View1, fullscreen, QStringLiteral("ViewRow"), QStringLiteral("&Row ..."),
                           "Start rowing|Start rowing and record a training session", Keys(Qt::CTRL | Qt::Key_R),
                           ActionIcon(QStringLiteral("pelm-row")));
    connect(ViewRow, &QAction::triggered, this, [this] { ShowRow(); });
    ViewTraining = InsertAction(View1, fullscreen, QStringLiteral("ViewTraining"), QStringLiteral("Trainin&g ..."),
                                "Training|Switch to training window", {},
                   ActionIcon(QStringLiteral("pelm-training")));
    ViewClients = InsertAction(View1, fullscreen, QStringLiteral("ViewClients"), QStringLiteral("&Row clients ..."),
                               "Row clients", {},
                   ActionIcon(QStringLiteral("network-workgroup-symbolic")));
    ViewSynchronise = InsertAction(View1, fullscreen, QStringLiteral("ViewSynchronise"),
                                   QStringLiteral("S&ynchronised connect ..."),
                                   "Synchronise clients|Allows row clients to connect to the interface at the same time", {},
                   ActionIcon(QStringLiteral("emblem-synchronizing-symbolic")));
    ViewUsers = InsertAction(View1, fullscreen, QStringLiteral("ViewUsers"), QStringLiteral("&Users ..."), "Users", {},
                   ActionIcon(QStringLiteral("system-users-symbolic")));
    View1->insertSeparator(fullscreen)->setObjectName(QStringLiteral("N7"));
    ViewOptions = InsertAction(View1, fullscreen, QStringLiteral("ViewOptions"), QStringLiteral("&Options ..."),
                               "Options|Set program options", {},
                               ActionIcon(QStringLiteral("preferences-system-symbolic")));
    for (QAction* action : {ViewTraining, ViewClients, ViewSynchronise, ViewUsers}) SetMenuOnly(action);
    BuildLayoutMenu(fullscreen);
    View1->insertSeparator(fullscreen)->setObjectName(QStringLiteral("N1"));

    Analyse1 = new QMenu(QStringLiteral("&Analyse"), this);
    Analyse1->setObjectName(QStringLiteral("Analyse1"));
    // The Analyse menu is placed before the Window menu, or before Help when there is no Window
    // menu.
    menuBar()->insertMenu(WindowMenu1 != nullptr ? WindowMenu1->menuAction() : Help1->menuAction(), Analyse1);
    AnalyseSummary = NewAction(Analyse1, QStringLiteral("AnalyseSummary"), QStringLiteral("&Summary ..."),
                               "Summary|Analyse training summary", {}, ActionIcon(QStringLiteral("pelm-summary")));
    AnalyseIntervals = NewAction(Analyse1, QStringLiteral("AnalyseIntervals"), QStringLiteral("&Intervals ..."),
                                 "Intervals|Analyse training intervals", {}, ActionIcon(QStringLiteral("pelm-intervals")));
    AnalyseStrokeData = NewAction(Analyse1, QStringLiteral("AnalyseStrokeData"), QStringLiteral("Stroke &Data ..."),
                                  "Stroke Data|Analyse stroke data", {}, ActionIcon(QStringLiteral("pelm-stroke-data")));
    AnalyseForceCurves = NewAction(Analyse1, QStringLiteral("AnalyseForceCurves"),
                                   QStringLiteral("&Force Curves ..."), "Force Curves|Analyse force curves", {},
                                   ActionIcon(QStringLiteral("pelm-force-curves")));
    AnalyseSession = NewAction(Analyse1, QStringLiteral("AnalyseSession"), QStringLiteral("Sessio&n ..."),
                               "Session|Analyse entire training session", {}, ActionIcon(QStringLiteral("pelm-session")));
    AnalyseRace = NewAction(Analyse1, QStringLiteral("AnalyseRace"), QStringLiteral("&Race ..."),
                            "(Re-)view race|(Re-)view a race by \"playing\" trainingsessions", {},
                            ActionIcon(QStringLiteral("pelm-race")));
    // Enabled states are worked out again each time the menu opens, because the set of trainings
    // and the active window may have changed since the last update.
    connect(Analyse1, &QMenu::aboutToShow, this, [this] { UpdateActions(); });

    HelpWelcome = InsertAction(Help1, HelpAbout, QStringLiteral("HelpWelcome"), QStringLiteral("W&elcome ..."),
                               "Welcome", {},
                   ActionIcon(QStringLiteral("go-home-symbolic")));
    HelpWelcome->setVisible(false);
    for (QAction* action : {EditCopyChart, HelpWelcome, HelpUpdate, WindowMaximize}) SetMenuOnly(action);
}

// The visibility is set first, because the separator checks below read these same actions'
// visibility. Each separator is hidden when every action it sets apart is hidden.
void TfrmMain::MenuSetup() {
    FileDatabase->setVisible(false);
    ViewClients->setVisible(false);
    ViewUsers->setVisible(false);
    ViewSynchronise->setVisible(true);
    auto separator = [this](QMenu* menu, const char* name) -> QAction* {
        for (QAction* action : menu->actions()) {
            // Returns null when no separator has that name, and the separator is then simply not
            // touched.
            if (action->isSeparator() && action->objectName() == QLatin1String(name)) return action;
        }
        return nullptr;
    };
    if (QAction* n7 = separator(View1, "N7")) {
        n7->setVisible(ViewRow->isVisible() || ViewTraining->isVisible() || ViewClients->isVisible() ||
                       ViewSynchronise->isVisible() || ViewUsers->isVisible());
    }
    if (QAction* n1 = separator(View1, "N1")) n1->setVisible(ViewOptions->isVisible() || Layout_Menu->isVisible());
    if (QAction* viewN1 = separator(View1, "ViewN1")) {
        viewN1->setVisible(ViewFullscreen->isVisible() || ViewHints->isVisible());
    }
    BuildHelpDocuments();
}

// The two schemes move the function keys among the actions. For example, F1 opens About in the
// normal scheme but Stroke Data in the other, so no two actions ever share a key. This is called
// at the end of LoadSettings.
void TfrmMain::ApplyShortcuts() {
    const bool kora = Settings.KORAShortcuts;
    HelpAbout->setShortcut(kora ? QKeySequence() : Keys(Qt::Key_F1));
    AnalyseStrokeData->setShortcut(kora ? Keys(Qt::Key_F1) : QKeySequence());
    AnalyseForceCurves->setShortcut(kora ? Keys(Qt::Key_F3) : QKeySequence());
    ViewTraining->setShortcut(kora ? Keys(Qt::Key_F6) : Keys(Qt::CTRL | Qt::Key_T));
    FileSaveAs->setShortcut(kora ? Keys(Qt::Key_F8) : Keys(Qt::CTRL | Qt::ALT | Qt::Key_S));
    FileOpen->setShortcut(kora ? Keys(Qt::Key_F9) : Keys(Qt::CTRL | Qt::Key_O));
}

void TfrmMain::FormCreate() {
    TMDIMain::FormCreate();
    SetSwitcherEnabled(true);
    SetSwitcherTruncation(0);
    // The 800x600 size applies only to a window that is neither maximised, minimised nor full
    // screen; LoadSettings may then replace it with the stored position.
    if (windowState() == Qt::WindowNoState) resize(800, 600);
    setAcceptDrops(true);
    DesktopFileName.clear();
    RowLayoutFileName.clear();
    StartTime = Now();
    LoadSettings();
    // The count is raised after LoadSettings has read the stored statistics, so that this start is
    // included.
    ++Statistics.TimesStarted;
    // The items are measured to fit the menu, and the first text measured costs the start
    // a few milliseconds: they are made when the File menu first opens.
    recentMenuStale_ = true;
    connect(File1, &QMenu::aboutToShow, this, [this] { RecentMenuItems(); });
    SetUpdateUrl(UpdateAddressFromSetting(UpdateSettings.Address, GetProductName()));
    ExplainUpdateAddress();
    // NewTrainingId pre-increments this counter, so the first id it hands out is 101.
    trainingIdCounter_ = 100;
    firstShow_ = true;
    MenuSetup();
    MenuBar->SetDoubleWidth(Settings.TouchScreen);
    MenuBar->BuildToolbars();
    UpdateActions();
}

// A greyed Help > Update says why on its hint, also in the menu: the menus show no hints
// otherwise.
void TfrmMain::ExplainUpdateAddress() {
    // An empty reason means the address is usable, and nothing is changed.
    const std::string why = UpdateAddressProblem(UpdateSettings.Address, GetProductName());
    if (why.empty()) return;
    DebugLog(why);
    HelpUpdate->setToolTip(QString::fromStdString(why));
    HelpUpdate->setStatusTip(QString::fromStdString(why));
    Help1->setToolTipsVisible(true);
}

// ---- Settings ----------------------------------------------------------------------

void TfrmMain::LoadSettings() {
    // Resets everything to defaults first, so any value missing from the file, or the whole file
    // when it cannot be read, keeps its default.
    Settings = TProgramSettings{};
    Statistics = TStatistics{};
    IniFile ini;
    const std::string name = GetIniFileName(0);
    // An unreadable file leaves every default in place: the program always starts.
    if (!name.empty()) ini.load(name);
    ReadProgramSettings(ini, Settings);
    RecentFiles = ReadRecentFiles(ini);
    ReadStatistics(ini, Statistics);
    UpdateSettings = ReadUpdateSettings(ini);
    LoadParameterCatalogues(ini);
    // The base has already set full screen from the view settings; a window state set
    // here would replace it, so the position goes first and full screen comes back after.
    const bool fullscreen = GetFullscreen();
    const FormPlacement placement = ReadMainPosition(ini);
    if (placement.isMaximized()) {
        // The restored bounds first: where nothing maximises the window, it still opens
        // large enough for a training window beside a chart, in the middle of the screen.
        if (const QScreen* screen = QGuiApplication::primaryScreen(); screen != nullptr)
            setGeometry(CentredBounds(screen->availableGeometry(), kFirstStartScreenShare));
        setWindowState(Qt::WindowMaximized);
    } else if (placement.isMinimized()) {
        setWindowState(Qt::WindowMinimized);
    } else if (placement.Width > 0 && placement.Height > 0) {
        // The stored rectangle is fitted into the visible screen area, so that a position saved on
        // a display no longer present still opens on screen.
        setGeometry(FitBounds(QRect(placement.Left, placement.Top, placement.Width, placement.Height),
                              VisibleArea(this, QRect(placement.Left, placement.Top, placement.Width,
                                                      placement.Height))));
    }
    if (fullscreen) SetFullscreen(true);
    ApplyShortcuts();
}

void TfrmMain::SaveSettings() {
    const std::string name = GetIniFileName(1);
    // Nothing is written when there is no settings file name, when the file is not writable, or
    // when it cannot be loaded. In that case the changes of this run are not saved.
    if (name.empty() || !IsFileWritable(name)) return;
    IniFile ini;
    if (!ini.load(name)) return;
    WriteRecentFiles(ini, RecentFiles);
    WriteProgramSettings(ini, Settings);
    const TDateTime now = Now();
    // This run's time counts only when StartTime is set and the clock has moved forward; otherwise
    // only the stored total is written.
    const double running = Statistics.RunningTime + (StartTime > 0 && now > StartTime ? now - StartTime : 0.0);
    WriteStatistics(ini, Statistics, running);
    WriteUpdateSettings(ini, UpdateSettings);
    SetFormPlacement(ini, "Position", MainPlacement());
    WriteParameterAxes(ini);
    // The file is tidied before it is written back.
    ini.tidy();
    ini.updateFile();
}

TColor TfrmMain::GetDialogColor() const { return pelm::GetDialogColor(); }

TColor TfrmMain::AppearanceFormColor() const {
    // The default appearance uses the system button face colour in place of the stored dialog
    // colour.
    return Settings.DefaultAppearance ? clBtnFace : Settings.DialogColor;
}

QFont TfrmMain::AppearanceFont() const {
    return Settings.DefaultAppearance ? SystemMessageFont() : ToQFont(Settings.Font);
}

// This runs on every show event and pushes the current font and colours to the window, the bars,
// the shared dialogs and each MDI child that implements IAppearance.
void TfrmMain::ApplyAppearance() {
    const TColor formColor = AppearanceFormColor();
    const QFont appearanceFont = AppearanceFont();
    setFont(appearanceFont);
    SetWidgetColor(this, formColor, Settings.TextColor);
    // The bars stand on the dialog colour: they write in the text colour picked with it,
    // or follow the desktop's palette with the default appearance.
    // Their pictures then follow them too, and every picture and check box is drawn so
    // that it is seen on the ground it stands on, whatever the colours.
    FollowControlPalettesInIcons();
    std::vector<QWidget*> bars{menuBar(), statusBar()};
    for (QToolBar* bar : findChildren<QToolBar*>(Qt::FindDirectChildrenOnly)) bars.push_back(bar);
    for (QWidget* bar : bars) {
        if (Settings.DefaultAppearance)
            bar->setPalette(QPalette());
        else
            SetBarColors(bar, formColor, Settings.TextColor);
    }
    // Like the splash and the About box, the message window takes the stored dialog
    // colour, not this run's appearance.
    SetMessageWindowStyle(appearanceFont, ColorToQColor(GetDialogColor()));
    UpdateChartOptionsAppearance(appearanceFont, Settings.TextColor, formColor, Settings.WindowColor);
    UpdateSelectColumnsAppearance(appearanceFont, Settings.TextColor, formColor, Settings.WindowColor);
    for (int i = MDIChildCount() - 1; i >= 0; --i) {
        if (auto* window = dynamic_cast<IAppearance*>(MDIChildren(i))) {
            window->UpdateAppearance(appearanceFont, Settings.TextColor, formColor, Settings.WindowColor);
        }
    }
    newRowAppearance_.Update(NewRowDialog, appearanceFont, Settings.TextColor, formColor, Settings.WindowColor);
    // The shared results dialog (it keeps its own background colour).
    UpdateResultsAppearance(appearanceFont, Settings.TextColor, formColor, Settings.WindowColor);
    UpdateSelectTrainingAppearance(appearanceFont, Settings.TextColor, formColor, Settings.WindowColor);
    update();
}

// ---- Training registry ---------------------------------------------------------------

int TfrmMain::NewTrainingId() { return ++trainingIdCounter_; }

// The MDI children are walked from the last to the first, and windows that are closing are
// skipped; each pair keeps the child's MDI index. Example: with children 0 a chart, 1 training A
// and 2 training B, the result is (2,B) then (1,A). Training index 0 is then B, and its MDI index
// is 2.
std::vector<std::pair<int, ITrainingWindow*>> TfrmMain::CountedTrainings() const {
    std::vector<std::pair<int, ITrainingWindow*>> result;
    for (int i = MDIChildCount() - 1; i >= 0; --i) {
        auto* window = dynamic_cast<ITrainingWindow*>(MDIChildren(i));
        if (window != nullptr && !window->Closing()) result.emplace_back(i, window);
    }
    return result;
}

// The list is built again on every call, so the count always reflects the windows open now.
int TfrmMain::TrainingCount() const { return static_cast<int>(CountedTrainings().size()); }

ITrainingWindow* TfrmMain::TrainingWindow(int index) const {
    const auto trainings = CountedTrainings();
    if (index < 0 || index >= static_cast<int>(trainings.size())) return nullptr;
    return trainings[static_cast<std::size_t>(index)].second;
}

// Unlike the positional lookups, this also finds a window that is closing.
ITrainingWindow* TfrmMain::TrainingWindowById(int id) const {
    for (int i = 0; i < MDIChildCount(); ++i) {
        auto* window = dynamic_cast<ITrainingWindow*>(MDIChildren(i));
        if (window != nullptr && window->TrainingRecord().DocumentKey == id) return window;
    }
    return nullptr;
}

// The four averages follow the counted trainings, at indices count to count+3, in reverse slot
// order. Example with count 2: index 2 gives slot 3 and index 5 gives slot 0. An index below
// count, or above count+3, gives null.
const TTraining* TfrmMain::AverageAt(int index, int count) const {
    const int slot = count - index + 3;
    if (index < count || slot < 0 || slot > 3) return nullptr;
    return &AverageTraining[static_cast<std::size_t>(slot)];
}

void TfrmMain::GetTraining(int index, TTraining& training) const {
    // The training is reset first, so an index that matches nothing leaves a default training.
    training = TTraining{};
    const auto trainings = CountedTrainings();
    const int count = static_cast<int>(trainings.size());
    if (index >= 0 && index < count) {
        training = trainings[static_cast<std::size_t>(index)].second->TrainingRecord();
    } else if (const TTraining* average = AverageAt(index, count)) {
        training = *average;
    }
}

TTraining* TfrmMain::TrainingRef(int index) {
    const auto trainings = CountedTrainings();
    const int count = static_cast<int>(trainings.size());
    if (index >= 0 && index < count) return &trainings[static_cast<std::size_t>(index)].second->TrainingRecord();
    // AverageAt is const and returns a const pointer; this non-const caller casts that away to
    // reach the member array.
    return const_cast<TTraining*>(AverageAt(index, count));
}

std::string TfrmMain::TrainingFileName(int index) {
    const auto trainings = CountedTrainings();
    if (index >= 0 && index < static_cast<int>(trainings.size()))
        return trainings[static_cast<std::size_t>(index)].second->TrainingFileName();
    // For an average, the name comes from GetTrainingFileName, because no window holds it.
    const TTraining* average = TrainingRef(index);
    return average != nullptr ? GetTrainingFileName(*average) : std::string();
}

void TfrmMain::GetTrainingById(int id, TTraining& training) const {
    training = TTraining{};
    // Ids -4 to -1 name the averages, at slot 4 + id. So index count maps to slot 3 and id -1, and
    // index count+3 maps to slot 0 and id -4.
    if (id >= -4 && id <= -1) {
        training = AverageTraining[static_cast<std::size_t>(4 + id)];
    } else if (ITrainingWindow* window = TrainingWindowById(id)) {
        training = window->TrainingRecord();
    }
}

int TfrmMain::TrainingId(int index) const {
    ITrainingWindow* window = TrainingWindow(index);
    // Gives -1 when the index is not a counted training window.
    return window != nullptr ? window->TrainingRecord().DocumentKey : -1;
}

// The result is an MDI child index, not a training index, and closing windows are included.
int TfrmMain::IndexOfTrainingId(int id) const {
    for (int i = 0; i < MDIChildCount(); ++i) {
        auto* window = dynamic_cast<ITrainingWindow*>(MDIChildren(i));
        if (window != nullptr && window->TrainingRecord().DocumentKey == id) return i;
    }
    return -1;
}

int TfrmMain::MDIIndexOfTraining(int index) const {
    const auto trainings = CountedTrainings();
    if (index < 0 || index >= static_cast<int>(trainings.size())) return -1;
    return trainings[static_cast<std::size_t>(index)].first;
}

// Each open chart window re-reads its selected trainings, and the row window is told its session
// changed.
void TfrmMain::TrainingsChanged(TMDIChild* /*sender*/) {
    if (auto* row = As<IRowWindow>(RowWindow)) row->SessionChanged();
    for (QPointer<QWidget>* window : {&ForceCurvesWindow, &StrokeDataWindow, &SessionWindow, &IntervalsWindow,
                                      &SummaryWindow, &RaceWindow}) {
        if (auto* chart = As<IChartWindow>(*window)) chart->clbTrainingsClick();
    }
    // A training's title is its window's caption.
    UpdateWindowSwitcher();
    // An edit has just made the training modified: Save follows at once.
    UpdateActions();
}

void TfrmMain::ParameterNamesChanged() {
    for (int i = MDIChildCount() - 1; i >= 0; --i)
        if (auto* window = dynamic_cast<IParameterNames*>(MDIChildren(i))) window->ParameterNamesChanged();
}

// Unlike TrainingsChanged, this makes the chart windows rebuild their training lists; selectFirst
// is passed on to each of them.
void TfrmMain::TrainingListChanged(bool selectFirst) {
    if (auto* row = As<IRowWindow>(RowWindow)) row->TrainingsChanged();
    for (QPointer<QWidget>* window : {&ForceCurvesWindow, &SessionWindow, &IntervalsWindow, &StrokeDataWindow,
                                      &SummaryWindow, &RaceWindow}) {
        if (auto* chart = As<IChartWindow>(*window)) chart->FillTrainings(selectFirst);
    }
}

void TfrmMain::CloseTraining(int id) {
    // Collected first: a close may change the window list.
    std::vector<QPointer<QWidget>> toClose;
    for (int i = 0; i < MDIChildCount(); ++i) {
        QWidget* child = MDIChildren(i);
        auto* window = dynamic_cast<ITrainingWindow*>(child);
        if (window != nullptr && !window->Closing() && window->TrainingRecord().DocumentKey == id) {
            toClose.emplace_back(child);
        }
    }
    // A close can delete other windows, so each QPointer is checked again. A window inside a
    // subwindow is closed through that subwindow.
    for (const QPointer<QWidget>& child : toClose) {
        if (child.isNull()) continue;
        if (QMdiSubWindow* sub = SubWindowOf(child)) {
            sub->close();
        } else {
            child->close();
        }
    }
    // While the application is closing, the row window is not asked to close its session.
    if (auto* row = As<IRowWindow>(RowWindow); row != nullptr && !AppClosing) row->CloseIfSession(id);
    for (QPointer<QWidget>* window : {&ForceCurvesWindow, &StrokeDataWindow, &SessionWindow, &IntervalsWindow,
                                      &SummaryWindow, &RaceWindow}) {
        if (auto* chart = As<IChartWindow>(*window)) chart->TrainingRemoved();
    }
}

// ---- Actions -------------------------------------------------------------------------

void TfrmMain::UpdateActions() {
    TMDIMain::UpdateActions();
    if (FileClose == nullptr) return;  // the base calls this before the actions exist
    QWidget* active = ActiveMDIChild();
    auto* training = dynamic_cast<ITrainingWindow*>(active);
    auto* chart = dynamic_cast<IChartWindow*>(active);
    // The row window saves through the training it records into.
    if (auto* row = dynamic_cast<IRowWindow*>(active)) training = TrainingWindowById(row->SessionTrainingId());
    FileClose->setEnabled(MDIChildCount() > 0);
    // Save stays enabled during an edit that has not yet marked the training modified.
    FileSave->setEnabled(training != nullptr &&
                         (training->TrainingRecord().Header.Modified != 0 || training->EditInProgress()));
    // Save As also serves windows that export stroke data, even when no training is active.
    FileSaveAs->setEnabled(training != nullptr || dynamic_cast<IStrokeExport*>(active) != nullptr);
    FileSaveChart->setEnabled(chart != nullptr);
    EditCopyChart->setEnabled(chart != nullptr);
    FileSaveDesktop->setEnabled(MDIChildCount() > 0);
    UpdateLayoutActions(active);
    ViewTraining->setEnabled(!RowWindow.isNull());
    AnalyseSummary->setEnabled(TrainingCount() > 0);
    AnalyseStrokeData->setEnabled(TrainingCount() > 0);
    AnalyseSession->setEnabled(TrainingCount() > 0);
    AnalyseRace->setEnabled(TrainingCount() > 0);
    AnalyseForceCurves->setEnabled(TrainingCount() > 0);
    AnalyseIntervals->setEnabled(TrainingCount() > 0);
    FileCalendar->setEnabled(true);
    FileBrowse->setEnabled(true);
    ViewRow->setEnabled(CanRow() && !RowWindowCreating);
    ViewOptions->setEnabled(CanChangeOptions());
    // The hidden actions (features of a network version) never do anything.
    for (QAction* action : {FileStart, FileDatabase, ViewClients, ViewUsers, HelpWelcome}) action->setEnabled(false);
}

// ---- Start ---------------------------------------------------------------------------

void TfrmMain::SetCommandLineItems(const QStringList& items, const QString& folder) {
    // These are kept until the first show, when FormShow processes them relative to the folder.
    commandLineItems_ = items;
    commandLineFolder_ = folder;
}

// Appearance is applied on every show. FormShow runs once, and it is deferred to the event loop
// through the zero-length timer.
void TfrmMain::showEvent(QShowEvent* event) {
    TMDIMain::showEvent(event);
    ApplyAppearance();
    if (!firstShow_) return;
    firstShow_ = false;
    // After the window is on the screen: the screen saver's services may take a while to
    // answer, and the splash and the items may run event loops.
    QTimer::singleShot(0, this, [this] {
        HoldScreenSaver();
        FormShow();
    });
}

void TfrmMain::FormShow() {
    // An empty write name means settings cannot be saved; the warning names the file that would be
    // read.
    if (GetIniFileName(1).empty()) {
        Host().showWarning("There was an error saving program settings to file\n\"" + GetIniFileName(0) +
                           "\".\nPlease consider running " + GetFileDescription() +
                           " with Adminstrative\nrights, change the access rights to this file or\n"
                           "install the software in a different folder.");
    }
    MigrateSettingsFiles();
    RemoveSaveLeftoversOfRecentFolders();
    // The splash gets one step per command-line item.
    CreateSplash(font(), static_cast<int>(commandLineItems_.size()));
    if (commandLineItems_.isEmpty()) {
        splash_->SetDisplayTime();
        if (modalSplash_) splash_->ShowModal();
    } else {
        splash_->show();
        // The loop runs over a copy, so a change to the member while items are processed does not
        // affect it.
        const QStringList items = commandLineItems_;
        for (const QString& item : items) ProcessParameter(item, commandLineFolder_);
    }
    FreeSplash();
    // Hand-overs are carried out from now on (the guard keeps earlier ones waiting): one
    // served inside the start splash's loop would free that splash under its feet.
    if (instance_ != nullptr) {
        instance_->SetHandler([this](const THandOver& handOver) { ProcessInstanceCommandLine(handOver); });
    }
    StartupUpdateCheck();
}

void TfrmMain::ProcessInstanceCommandLine(const THandOver& handOver) {
    // Un-minimised into the state it had before: a maximised window comes back maximised.
    if (isMinimized()) setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    raise();
    activateWindow();
    CreateSplash(font(), static_cast<int>(handOver.items.size()));
    splash_->show();
    // Items are resolved against the sender's folder, not this process's folder.
    for (const QString& item : handOver.items) ProcessParameter(item, handOver.folder);
    FreeSplash();
}

// ---- Splash and About ----------------------------------------------------------------

void TfrmMain::CreateSplash(const QFont& font, int steps) {
    // Any earlier splash is freed first, so at most one exists at a time.
    FreeSplash();
    splash_ = new TfrmSplash(this);
    splash_->SetSteps(steps);
    splash_->UpdateAppearance(font);
}

void TfrmMain::SplashStatus(const QString& text) {
    if (!splash_.isNull()) splash_->SetStatus(text);
}

void TfrmMain::FreeSplash() {
    // QPointer becomes null when the splash has already been deleted, so it is never deleted
    // twice.
    if (!splash_.isNull()) delete splash_.data();
    splash_ = nullptr;
}

TfrmAbout* TfrmMain::CreateAboutBox() {
    auto* box = new TfrmAbout(this);
    const TColor formColor = AppearanceFormColor();
    box->UpdateAppearance(font(), Settings.TextColor, formColor, Settings.WindowColor);
    const auto number = [](std::int32_t value) { return QString::number(value); };
    // Running time is the stored total plus the time elapsed since this run started.
    TfrmAbout::AddRow(QStringLiteral("Running time"),
                      QString::fromStdString(FormatDuration(Now() + Statistics.RunningTime - StartTime)),
                      box->stgStatistics);
    TfrmAbout::AddRow(QStringLiteral("Times started"), number(Statistics.TimesStarted), box->stgStatistics);
    // The session still connected counts with what it rowed so far, as the running time
    // counts this run: otherwise the first session shows "?" until it is closed.
    double rowing = Statistics.RowingTime;
    // dynamic_cast of a null pointer gives null, so with no row window only the stored rowing time
    // is shown.
    if (const auto* row = dynamic_cast<const TfrmRow*>(RowWindow.data())) rowing += row->RowingSoFar();
    TfrmAbout::AddRow(QStringLiteral("Rowing time"), QString::fromStdString(FormatDuration(rowing)), box->stgStatistics);
    TfrmAbout::AddRow(QStringLiteral("Rowing sessions"), number(Statistics.RowingSessions), box->stgStatistics);
    TfrmAbout::AddRow(QStringLiteral("Files opened"), number(Statistics.FilesOpened), box->stgStatistics);
    TfrmAbout::AddRow(QStringLiteral("Files saved"), number(Statistics.FilesSaved), box->stgStatistics);
    // The caller owns the box; HelpAboutExecute deletes it once exec returns.
    return box;
}

void TfrmMain::HelpAboutExecute() {
    TfrmAbout* box = CreateAboutBox();
    box->exec();
    delete box;
}

}  // namespace pelm
