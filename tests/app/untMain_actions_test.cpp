// The main window's actions: which are enabled for which window, what Save, Save As and
// the chart actions reach, both shortcut sets, the help documents beside the program,
// the exit with its confirmation, and the screen-saver hold.
#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/private_bus.h"
#include "app/untMain.h"
#include "core/qdSettings.h"
#include "core/qdUtils.h"
#include "core/qdVersion.h"
#include "platform/inifile.h"
#include "support/qt_wait.h"
#include "support/test_support.h"
#include "ui/untMDIChild.h"
#include "ui/untPanelBar.h"
#include "ui/untWindowInterfaces.h"
#include "windows/row/row_sync.h"
#include "windows/row/untSynchronise.h"

// What QTest uses to deliver a key press to the shortcut map (exported by QtGui).
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject* o, ulong timestamp, int k, Qt::KeyboardModifiers mods,
                                               const QString& text = QString(), bool autorep = false,
                                               ushort count = 1);

namespace pelm {
namespace {

using Log = std::vector<std::string>;

class Training : public TMDIChild, public ITrainingWindow {
public:
    // The id becomes the record's DocumentKey and prefixes every log entry, so the first training
    // opened through NewTrainingId shows up as "101" and the second as "102" in the expectations
    // below.
    Training(TfrmMain* owner, int id, Log& log) : TMDIChild(owner), main_(owner), log_(log) {
        record_.DocumentKey = id;
    }
    // True only once FormClose has run; the exit tests use it to tell a window that was asked and
    // refused from one that really closed.
    bool Closing() const override { return closing_; }
    TTraining& TrainingRecord() override { return record_; }
    void LoadSettings(const std::string&, TWindowSizeMode, const std::string&) override {}
    void SaveSettings(const std::string&) override {}
    void UpdateAppearance(const QFont&, TColor, TColor, TColor) override {}
    void UpdateTraining() override {}
    // Logs the name it was given and reports success; the expectations show that Save passes the
    // record's file name and Save As passes an empty name.
    bool SaveTrainingAs(const std::string& name) override {
        log_.push_back(std::to_string(record_.DocumentKey) + ".SaveAs(" + name + ")");
        return true;
    }
    // When set, FormCloseQuery answers false, which keeps this window open and, in the exit tests,
    // stops the whole exit.
    bool refuse = false;

protected:
    // The query is logged before the answer is given, so a refusing window still appears in the
    // log.
    bool FormCloseQuery() override {
        log_.push_back(std::to_string(record_.DocumentKey) + ".CloseQuery");
        return !refuse;
    }
    // closing_ is set before the base close runs; then the main window is told to drop the
    // training by its key, which is what TrainingCount reflects afterwards.
    void FormClose() override {
        closing_ = true;
        TMDIChild::FormClose();
        main_->CloseTraining(record_.DocumentKey);
    }

private:
    // Kept as the concrete main window type because FormClose needs CloseTraining.
    TfrmMain* main_;
    // Refers to the fixture's log; TearDown destroys the main window and its children explicitly,
    // so every window is gone before the log is.
    Log& log_;
    TTraining record_;
    bool closing_ = false;
};

// Stands for a chart window; only CopyChart records anything, and its "file" or "clipboard" entry
// tells Save Chart apart from Copy Chart.
class Chart : public TMDIChild, public IChartWindow {
public:
    Chart(TfrmMain* owner, Log& log) : TMDIChild(owner), log_(log) {}
    void CopyDataExecute() override {}
    void TrainingRemoved() override {}
    void FillTrainings(bool) override {}
    void GetTrainingCaption(int, std::string&) override {}
    void UpdateInfo() override {}
    void UpdateAppearance(const QFont&, TColor, TColor, TColor) override {}
    void LoadSettings(const std::string&, TWindowSizeMode) override {}
    void SaveSettings(const std::string&) override {}
    void clbTrainingsClick() override {}
    void UpdateLayout(QAction*) override {}
    void CopyChart(bool toFile) override { log_.push_back(toFile ? "CopyChart(file)" : "CopyChart(clipboard)"); }
    void SetPlayInterval(int) override {}

protected:
    // Protected so that Curves can log its export into the same list.
    Log& log_;
};

// The force-curve window's Save As exports the stroke it shows.
class Curves : public Chart, public IStrokeExport {
public:
    using Chart::Chart;
    // The entry the Save As test expects once the curve window is in front, instead of a
    // training's SaveTrainingAs.
    void ExportStroke() override { log_.push_back("ExportStroke"); }
};

// A row window that only reports the training it records into; the main window uses that key to
// pick the training that Save, Save As and View Training act on.
class Row : public TMDIChild, public IRowWindow {
public:
    Row(TfrmMain* owner, int training) : TMDIChild(owner), training_(training) {}
    void SessionChanged() override {}
    void TrainingsChanged() override {}
    void CloseIfSession(int) override {}
    void LoadLayout(const std::string&, TWindowSizeMode) override {}
    void SaveLayout(const std::string&) override {}
    void ApplyLayout(QAction*) override {}
    void UpdateAppearance(const QFont&, TColor, TColor, TColor) override {}
    int SessionTrainingId() const override { return training_; }

private:
    int training_;
};

// Gives each test a fresh main window with a non-modal splash, exit confirmation off, and the exit
// question replaced by a lambda that logs the text and returns answer_, so no real dialog blocks
// the test.
class MainActions : public ::testing::Test {
protected:
    void SetUp() override {
        main_ = std::make_unique<TfrmMain>();
        main_->SetModalSplash(false);
        main_->Settings.ConfirmExit = false;
        // Logged as "Question(text)", the form the Exit tests build from ExitQuestionText.
        main_->SetExitQuestion([this](const QString& text) {
            log_.push_back("Question(" + text.toStdString() + ")");
            return answer_;
        });
    }
    // Posted deferred deletes are flushed after the main window is destroyed, so windows closed
    // with deleteLater are gone before the next test or the next case starts.
    void TearDown() override {
        main_.reset();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // modified sets Header.Modified to 1, which the case table shows is what enables Save.
    Training* OpenTraining(bool modified = false) {
        auto* window = new Training(main_.get(), main_->NewTrainingId(), log_);
        window->TrainingRecord().Header.Modified = modified ? 1 : 0;
        Show(window);
        return window;
    }
    // Adds, activates and then refreshes the action states, so the enabled states checked
    // afterwards follow the new front window.
    template <class W>
    W* Show(W* window) {
        main_->AddMDIChild(window);
        main_->ActivateMDIChild(window);
        main_->UpdateActions();
        return window;
    }
    std::unique_ptr<TfrmMain> main_;
    Log log_;
    bool answer_ = false;
};

TEST_F(MainActions, EachWindowEnablesItsOwnActions) {
    // SCOPED_TRACE prints these as numbers: for example RowModified traces as 4 and ForceCurves as
    // 6.
    enum Window { None, Unmodified, Modified, RowUnmodified, RowModified, Summary, ForceCurves };
    struct Case {
        Window window;
        bool close, save, saveAs, chart, training, analyse;
    };
    // The Analyse actions whose windows exist want at least one training.
    const Case cases[] = {
        {None, false, false, false, false, false, false},
        {Unmodified, true, false, true, false, false, true},
        {Modified, true, true, true, false, false, true},
        {RowUnmodified, true, false, true, false, true, true},
        {RowModified, true, true, true, false, true, true},
        {Summary, true, false, false, true, false, false},
        {ForceCurves, true, false, true, true, false, false},
    };
    // Each case rebuilds the fixture through TearDown and SetUp, so it starts with no windows and
    // a new main window.
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.window));
        TearDown();
        SetUp();
        switch (c.window) {
        case None:
            main_->UpdateActions();
            break;
        case Unmodified:
        case Modified:
            OpenTraining(c.window == Modified);
            break;
        case RowUnmodified:
        case RowModified: {
            // Show refreshed the actions before RowWindow was assigned, so UpdateActions runs
            // again once the main window knows its row window.
            const int id = OpenTraining(c.window == RowModified)->TrainingRecord().DocumentKey;
            main_->RowWindow = Show(new Row(main_.get(), id));
            main_->UpdateActions();
            break;
        }
        case Summary:
            main_->SummaryWindow = Show(new Chart(main_.get(), log_));
            break;
        case ForceCurves:
            main_->ForceCurvesWindow = Show(new Curves(main_.get(), log_));
            break;
        }
        // Read against the table: with the Summary chart in front, Close and the chart actions are
        // on and Save, Save As and every Analyse action are off; with the force-curve window, Save
        // As is on as well.
        EXPECT_EQ(main_->FileClose->isEnabled(), c.close);
        EXPECT_EQ(main_->FileSave->isEnabled(), c.save);
        EXPECT_EQ(main_->FileSaveAs->isEnabled(), c.saveAs);
        EXPECT_EQ(main_->FileSaveChart->isEnabled(), c.chart);
        EXPECT_EQ(main_->EditCopyChart->isEnabled(), c.chart);
        EXPECT_EQ(main_->ViewTraining->isEnabled(), c.training);
        EXPECT_EQ(main_->AnalyseSummary->isEnabled(), c.analyse);
        EXPECT_EQ(main_->AnalyseStrokeData->isEnabled(), c.analyse);
        EXPECT_EQ(main_->AnalyseSession->isEnabled(), c.analyse);
        EXPECT_EQ(main_->AnalyseRace->isEnabled(), c.analyse);
        EXPECT_EQ(main_->AnalyseForceCurves->isEnabled(), c.analyse);
        EXPECT_EQ(main_->AnalyseIntervals->isEnabled(), c.analyse);
        // Exit, New and Open stay enabled in every case, including with no window at all.
        EXPECT_TRUE(main_->FileExit->isEnabled());
        EXPECT_TRUE(main_->FileNew->isEnabled());
        EXPECT_TRUE(main_->FileOpen->isEnabled());
        // The hidden actions are hidden and do nothing.
        EXPECT_TRUE(main_->ViewRow->isEnabled());
        EXPECT_TRUE(main_->ViewSynchronise->isEnabled());
        EXPECT_TRUE(main_->FileCalendar->isEnabled());
        EXPECT_TRUE(main_->FileBrowse->isEnabled());
        // These five are checked as both invisible and disabled, whatever window is in front.
        for (QAction* action : {main_->FileStart, main_->FileDatabase, main_->ViewClients, main_->ViewUsers,
                                main_->HelpWelcome}) {
            EXPECT_FALSE(action->isVisible()) << action->objectName().toStdString();
            EXPECT_FALSE(action->isEnabled()) << action->objectName().toStdString();
        }
    }
}

// The row window is in front but records into training 101, so Save reaches that training with its
// file name and Save As reaches it with an empty name. With the curve window in front, Save As
// becomes the stroke export, and the two chart actions log file then clipboard, in trigger order.
TEST_F(MainActions, SaveAndSaveAsReachTheTrainingTheRowWindowRecordsIntoAndTheCurveExport) {
    Training* training = OpenTraining(true);
    training->TrainingRecord().Header.FileName.set("/data/a.vtg");
    main_->RowWindow = Show(new Row(main_.get(), training->TrainingRecord().DocumentKey));
    main_->FileSave->trigger();
    main_->FileSaveAs->trigger();
    Show(new Curves(main_.get(), log_));
    main_->FileSaveAs->trigger();
    main_->FileSaveChart->trigger();
    main_->EditCopyChart->trigger();
    EXPECT_EQ(log_, (Log{"101.SaveAs(/data/a.vtg)", "101.SaveAs()", "ExportStroke", "CopyChart(file)",
                         "CopyChart(clipboard)"}));
}

// The action runs the dialog modally, so trigger does not return until the dialog is closed; the
// zero-delay timer therefore fires inside the dialog's own event loop, and the values it captures
// are checked after trigger returns.
TEST_F(MainActions, SynchronisedConnectOpensTheServerDialogOverTheSyncFolderAndStartsTheWaitingClients) {
    test::TempFolder folder;
    main_->Settings.SyncPath = folder.path().string() + "/";
    { std::ofstream left(folder.file("old run.go")); }  // a marker of an earlier run
    SyncClient client;
    std::vector<std::string> listed, leftOnShow;
    QString caption, ok;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<TfrmSynchronise*>(QApplication::activeModalWidget());
        // Without a modal dialog the lambda does nothing, and the checks after trigger fail on the
        // empty caption.
        if (dialog == nullptr) return;
        caption = dialog->windowTitle();
        ok = dialog->btbOk->text();
        // The folder is read as the dialog shows: an empty list means the marker of the earlier
        // run was removed before any client began.
        leftOnShow = folder.names();
        EXPECT_FALSE(dialog->btbOk->isEnabled());
        // A client begins in the sync folder under its own name; calling the search timer's
        // handler directly lists it at once instead of waiting for the timer, and the listed
        // client is what enables Connect.
        EXPECT_EQ(client.Begin(folder.path().string(), "Team A Rower 1"), SyncClient::BeginResult::Started);
        dialog->tmrSearchTimer();
        for (int i = 0; i < dialog->lbxClients->count(); ++i)
            listed.push_back(dialog->lbxClients->item(i)->text().toStdString());
        EXPECT_TRUE(dialog->btbOk->isEnabled());
        // Clicking Connect ends the modal loop; afterwards the folder holds only the client's
        // ".go" file and the client's Check reports Go.
        dialog->btbOk->click();
    });
    main_->ViewSynchronise->trigger();
    EXPECT_EQ(caption, QStringLiteral("Synchronised connect"));
    EXPECT_EQ(ok, QStringLiteral("C&onnect"));
    EXPECT_TRUE(leftOnShow.empty());
    EXPECT_EQ(listed, std::vector<std::string>{"Team A Rower 1"});
    EXPECT_EQ(folder.names(), std::vector<std::string>{"Team A Rower 1.go"});
    EXPECT_EQ(client.Check(), SyncClient::Status::Go);
}

TEST_F(MainActions, TheSynchronisedConnectDialogOpensInTheMiddleOfTheScreenWhereverTheMainWindowIs) {
    test::TempFolder folder;
    main_->Settings.SyncPath = folder.path().string() + "/";
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // A small main window in the screen's top left corner: its centre is far from the screen's,
    // so a dialog placed as the window system would (over the main window) is told apart.
    main_->show();
    QApplication::processEvents();
    main_->setWindowState(Qt::WindowNoState);
    main_->setGeometry(screen.left() + 10, screen.top() + 10, 420, 320);
    QApplication::processEvents();
    // A Manhattan distance over 200 pixels makes the two possible placements distinct; the
    // assertion stops the test where the window system ignored the requested geometry.
    ASSERT_GT((main_->frameGeometry().center() - screen.center()).manhattanLength(), 200)
        << main_->frameGeometry().center().x() << "," << main_->frameGeometry().center().y();
    QRect shown;
    // View > Synchronised connect ..., clicked in the menu.
    main_->View1->popup(main_->mapToGlobal(QPoint(0, 0)));
    QApplication::processEvents();
    const QRect item = main_->View1->actionGeometry(main_->ViewSynchronise);
    ASSERT_TRUE(item.isValid());
    // As in the test above, this runs inside the dialog's modal loop; it records where the dialog
    // appeared and cancels it, so the click below returns.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<TfrmSynchronise*>(QApplication::activeModalWidget());
        if (dialog == nullptr) return;
        shown = dialog->frameGeometry();
        dialog->btbCancel->click();
    });
    const QPointF at(item.center());
    // A press and then a release at the item's centre are sent straight to the menu; the release
    // triggers the action, which blocks until the timer cancels the dialog.
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent click(type, at, main_->View1->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(main_->View1, &click);
    }
    // An invalid rectangle means the timer found no modal dialog.
    ASSERT_TRUE(shown.isValid());
    // Within the few pixels the dialog settles by once its layout has run.
    EXPECT_LE((shown.center() - screen.center()).manhattanLength(), 4)
        << shown.center().x() << "," << shown.center().y();
    EXPECT_TRUE(screen.contains(shown));
}

// Training 102 was activated last, so it is the front window; only it is asked, and 101 remains as
// the single training at index 0.
TEST_F(MainActions, CloseClosesTheFrontWindow) {
    OpenTraining();
    OpenTraining();
    main_->FileClose->trigger();
    EXPECT_EQ(log_, Log{"102.CloseQuery"});
    EXPECT_EQ(main_->TrainingCount(), 1);
    EXPECT_EQ(main_->TrainingId(0), 101);
}

// With the row window in front and its training minimised, View Training must make that training
// active, restore it and size it to the whole client area.
TEST_F(MainActions, ViewTrainingShowsTheRowWindowsTrainingAndFillsTheAreaWhenItWasMinimised) {
    main_->show();
    Training* training = OpenTraining();
    QMdiSubWindow* sub = TfrmMain::SubWindowOf(training);
    main_->RowWindow = Show(new Row(main_.get(), training->TrainingRecord().DocumentKey));
    sub->showMinimized();
    main_->ViewTraining->trigger();
    EXPECT_EQ(main_->ActiveMDIChild(), training);
    EXPECT_FALSE(sub->isMinimized());
    EXPECT_EQ(sub->geometry(), QRect(0, 0, main_->ClientAreaWidth(), main_->ClientAreaHeight()));
}

TEST_F(MainActions, TheShortcutSetFollowsTheKoraOptionAtOnce) {
    // An empty sequence means the action has no shortcut in that set: F1 is About in the standard
    // set but Stroke Data in the KORA set.
    const QKeySequence none;
    struct Case {
        QAction* TfrmMain::*action;
        QKeySequence standard, kora;
    };
    const Case cases[] = {
        {&TfrmMain::HelpAbout, QKeySequence(Qt::Key_F1), none},
        {&TfrmMain::AnalyseStrokeData, none, QKeySequence(Qt::Key_F1)},
        {&TfrmMain::AnalyseForceCurves, none, QKeySequence(Qt::Key_F3)},
        {&TfrmMain::ViewTraining, QKeySequence(Qt::CTRL | Qt::Key_T), QKeySequence(Qt::Key_F6)},
        {&TfrmMain::FileSaveAs, QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S), QKeySequence(Qt::Key_F8)},
        {&TfrmMain::FileOpen, QKeySequence(Qt::CTRL | Qt::Key_O), QKeySequence(Qt::Key_F9)},
        // Fixed in both sets.
        {&TfrmMain::FileNew, QKeySequence(Qt::CTRL | Qt::Key_N), QKeySequence(Qt::CTRL | Qt::Key_N)},
        {&TfrmMain::FileBrowse, QKeySequence(Qt::CTRL | Qt::Key_B), QKeySequence(Qt::CTRL | Qt::Key_B)},
        {&TfrmMain::FileSave, QKeySequence(Qt::CTRL | Qt::Key_S), QKeySequence(Qt::CTRL | Qt::Key_S)},
        {&TfrmMain::ViewRow, QKeySequence(Qt::CTRL | Qt::Key_R), QKeySequence(Qt::CTRL | Qt::Key_R)},
        {&TfrmMain::ViewMenu, QKeySequence(Qt::CTRL | Qt::Key_M), QKeySequence(Qt::CTRL | Qt::Key_M)},
        {&TfrmMain::EditFind, QKeySequence(Qt::CTRL | Qt::Key_F), QKeySequence(Qt::CTRL | Qt::Key_F)},
        {&TfrmMain::EditCut, QKeySequence(Qt::CTRL | Qt::Key_X), QKeySequence(Qt::CTRL | Qt::Key_X)},
        {&TfrmMain::EditCopy, QKeySequence(Qt::CTRL | Qt::Key_C), QKeySequence(Qt::CTRL | Qt::Key_C)},
        {&TfrmMain::EditPaste, QKeySequence(Qt::CTRL | Qt::Key_V), QKeySequence(Qt::CTRL | Qt::Key_V)},
        {&TfrmMain::FileDatabase, QKeySequence(Qt::CTRL | Qt::Key_D), QKeySequence(Qt::CTRL | Qt::Key_D)},
    };
    // The KORA set is applied first and the standard set second, so switching back is checked as
    // well as switching over.
    for (const bool kora : {true, false}) {
        main_->Settings.KORAShortcuts = kora;
        main_->ApplyShortcuts();
        for (const Case& c : cases) {
            // Each case holds a pointer to a member of the main window, applied here to reach that
            // action.
            QAction* action = main_.get()->*c.action;
            EXPECT_EQ(action->shortcut(), kora ? c.kora : c.standard)
                << action->objectName().toStdString() << (kora ? " kora" : " standard");
        }
    }
}

TEST_F(MainActions, ShortcutsWorkWithTheMenuBarHidden) {
    main_->show();
    main_->activateWindow();
    QApplication::processEvents();
    // Window-context shortcuts reach only the active window, so without one the test cannot run.
    if (QApplication::activeWindow() != main_.get()) GTEST_SKIP() << "the platform gives no active window";
    OpenTraining(true)->TrainingRecord().Header.FileName.set("/data/a.vtg");
    main_->SetMenuVisible(false);
    ASSERT_TRUE(main_->menuBar()->isHidden());
    // True means the shortcut map took the key. Ctrl+S reaches Save on training 101 with its file
    // name; after switching to the KORA set, F8 reaches Save As with an empty name.
    EXPECT_TRUE(qt_sendShortcutOverrideEvent(main_.get(), 0, Qt::Key_S, Qt::ControlModifier));
    main_->Settings.KORAShortcuts = true;
    main_->ApplyShortcuts();
    EXPECT_TRUE(qt_sendShortcutOverrideEvent(main_.get(), 0, Qt::Key_F8, Qt::NoModifier));
    EXPECT_EQ(log_, (Log{"101.SaveAs(/data/a.vtg)", "101.SaveAs()"}));
    // The window stores its view beside the program, where every other test's window
    // reads it: a hidden menu bar must not outlive this test.
    main_->SetMenuVisible(true);
}

// The main window starts at level 1. Levels 0 and 7 grant nothing, while 1 and 2 grant every
// check. From 3 to 6 each level drops one more check, so the checks nest: a level that can create
// files can do everything else too.
TEST_F(MainActions, EveryAccessCheckGrantsAtTheProgramsOwnLevel) {
    struct Case {
        int level;
        bool createFiles, openUserFiles, changeOptions, row, use;
    };
    const Case cases[] = {
        {0, false, false, false, false, false}, {1, true, true, true, true, true},
        {2, true, true, true, true, true},      {3, false, true, true, true, true},
        {4, false, false, true, true, true},    {5, false, false, false, true, true},
        {6, false, false, false, false, true},  {7, false, false, false, false, false},
    };
    EXPECT_EQ(main_->UserLevel, 1);
    for (const Case& c : cases) {
        main_->UserLevel = c.level;
        EXPECT_EQ(main_->CanCreateFiles(), c.createFiles) << c.level;
        EXPECT_EQ(main_->CanOpenUserFiles(), c.openUserFiles) << c.level;
        EXPECT_EQ(main_->CanChangeOptions(), c.changeOptions) << c.level;
        EXPECT_EQ(main_->CanRow(), c.row) << c.level;
        EXPECT_EQ(main_->CanUse(), c.use) << c.level;
    }
}

// ---- Help documents ------------------------------------------------------------------

// The program file lives in a temporary folder for the help document tests.
class HelpDocuments : public MainActions {
protected:
    // The program name is redirected before the base SetUp builds the main window, so the help
    // document names come from the temporary folder.
    void SetUp() override {
        SetAppFileName(folder_.file("pelm"));
        MainActions::SetUp();
    }
    void TearDown() override {
        MainActions::TearDown();
        // program_ was initialised when the fixture was built, before SetUp redirected the name,
        // so it holds the real program file name to restore.
        SetAppFileName(program_);
    }
    std::string program_ = GetAppFileName();
    test::TempFolder folder_;
};

TEST_F(HelpDocuments, FoundBesideTheProgramTheyComeFirstInTheHelpMenu) {
    struct Case {
        std::vector<const char*> present;  // suffixes
        QStringList captions;              // the Help menu's first items
        QList<int> tags;
    };
    // With all three present, the order is Flyer, Quick Start Guide and Manual, tagged 3, 2 and 1,
    // then a separator with an empty caption and Website; with none present, Website comes first
    // and there are no document items.
    const Case cases[] = {
        {{}, {"&Website"}, {}},
        {{"m"}, {"&Manual", "", "&Website"}, {1}},
        {{"m", "f", "q"}, {"&Flyer", "&Quick Start Guide", "&Manual", "", "&Website"}, {3, 2, 1}},
    };
    // The expected captions end in Website, so without that action the table cannot hold.
    if (!main_->HelpWebsite->isVisible()) GTEST_SKIP() << "no website in the version block";
    for (const Case& c : cases) {
        // All three files are removed on each round, so a case sees only the documents it writes.
        for (const char* suffix : {"f", "q", "m"}) std::filesystem::remove(GetManualFileName(suffix));
        for (const char* suffix : c.present) test::PutText(GetManualFileName(suffix), "%PDF");
        main_->BuildHelpDocuments();
        QStringList captions;
        // Only the first captions.size() items of the Help menu are compared, so the items after
        // Website do not matter.
        for (QAction* action : main_->Help1->actions().mid(0, c.captions.size())) captions << action->text();
        EXPECT_EQ(captions, c.captions);
        QList<int> tags;
        // Separators carry no tag and are skipped, leaving one tag per document.
        for (QAction* item : main_->HelpDocumentItems())
            if (!item->isSeparator()) tags << Tag(item);
        EXPECT_EQ(tags, c.tags);
    }
}

TEST_F(HelpDocuments, OneOpensWithTheDesktopOrSaysItIsGone) {
    test::RecordingHost host;
    // The recording host stands in for the desktop; openAnswer makes it report each open as
    // successful.
    host.openAnswer = true;
    const std::string manual = GetManualFileName("m");
    ASSERT_EQ(manual.rfind(folder_.path().string(), 0), 0u);
    test::PutText(manual, "%PDF");
    test::PutText(GetManualFileName("q"), "%PDF");
    main_->BuildHelpDocuments();
    // Quick Start Guide and Manual make three items: the two documents in that order and a
    // separator, so the Manual sits at index 1.
    ASSERT_EQ(main_->HelpDocumentItems().size(), 3);
    QAction* item = main_->HelpDocumentItems()[1];
    ASSERT_EQ(item->text(), QStringLiteral("&Manual"));
    item->trigger();
    EXPECT_EQ(host.opened, std::vector<std::string>{manual});
    EXPECT_TRUE(host.errors.empty());
    // Once the file is deleted, the same item must not ask the host again and must report the
    // missing path instead.
    std::filesystem::remove(manual);
    item->trigger();
    EXPECT_EQ(host.opened.size(), 1u);
    EXPECT_EQ(host.errors, std::vector<std::string>{"File \"" + manual + "\" not found."});
}

// ---- Closing -------------------------------------------------------------------------

class Exit : public MainActions {
protected:
    // The settings file for user 1 is written without a KORAShortcuts key, while the flag is set
    // in memory, so SettingsSaved reads true only if the main window wrote its settings. Training
    // 101 is modified and 102 is not; the log is cleared so only the exit's steps appear.
    void SetUp() override {
        MainActions::SetUp();
        test::PutText(GetIniFileName(1), "[Options]\r\nConfirmExit=1\r\n");
        main_->Settings.ConfirmExit = true;
        main_->Settings.KORAShortcuts = true;  // to see whether the settings were saved
        first_ = OpenTraining(true);
        second_ = OpenTraining(false);
        log_.clear();
    }
    void TearDown() override {
        MainActions::TearDown();
        std::filesystem::remove(GetIniFileName(1));
    }
    // A file that fails to load counts as not saved.
    bool SettingsSaved() const {
        IniFile ini;
        return ini.load(GetIniFileName(1)) && ini.readBool("Options", "KORAShortcuts", false);
    }
    std::string Question() const { return "Question(" + TfrmMain::ExitQuestionText().toStdString() + ")"; }
    Training* first_ = nullptr;
    Training* second_ = nullptr;
};

// Cancel at the question returns false before any window is queried: the log holds only the
// question, both trainings stay, and the modified flag and the settings file are untouched.
TEST_F(Exit, CancelAskedBeforeAnyWindowKeepsEveryWindowOpenAndUnchanged) {
    answer_ = false;
    EXPECT_FALSE(main_->close());
    EXPECT_EQ(log_, Log{Question()});
    EXPECT_EQ(main_->TrainingCount(), 2);
    EXPECT_FALSE(first_->Closing());
    EXPECT_EQ(first_->TrainingRecord().Header.Modified, 1);
    EXPECT_FALSE(main_->AppClosing);
    EXPECT_FALSE(SettingsSaved());
    // The question names the program's file description and ends with a space after the question
    // mark.
    EXPECT_EQ(TfrmMain::ExitQuestionText().toStdString(), "This will exit " + GetFileDescription() + ". Are you sure? ");
}

// The question comes first, then each window is queried in the order it was opened; deferred
// deletes are flushed before the children are counted.
TEST_F(Exit, OkClosesEveryWindowAndSavesTheSettings) {
    answer_ = true;
    EXPECT_TRUE(main_->close());
    EXPECT_EQ(log_, (Log{Question(), "101.CloseQuery", "102.CloseQuery"}));
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(main_->MDIChildCount(), 0);
    EXPECT_TRUE(SettingsSaved());
}

// With confirmation off, the log starts directly with the close queries.
TEST_F(Exit, WithoutTheConfirmationNothingIsAsked) {
    main_->Settings.ConfirmExit = false;
    EXPECT_TRUE(main_->close());
    EXPECT_EQ(log_, (Log{"101.CloseQuery", "102.CloseQuery"}));
    EXPECT_TRUE(SettingsSaved());
}

// Both windows are asked even though the second refuses; the exit is then abandoned and the
// settings stay unsaved.
TEST_F(Exit, ATrainingWindowRefusingStopsTheExit) {
    answer_ = true;
    second_->refuse = true;
    EXPECT_FALSE(main_->close());
    EXPECT_EQ(log_, (Log{Question(), "101.CloseQuery", "102.CloseQuery"}));
    EXPECT_FALSE(main_->AppClosing);
    EXPECT_FALSE(second_->Closing());
    EXPECT_EQ(main_->IndexOfTrainingId(102), 0);
    EXPECT_FALSE(SettingsSaved());
}

// Training 101 agreed but was not closed, so a later exit starts over with the question and both
// queries.
TEST_F(Exit, ANoAtALaterWindowLeavesEveryWindowOpenAndAskedAgainNextTime) {
    answer_ = true;
    second_->refuse = true;
    EXPECT_FALSE(main_->close());
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(first_->Closing());
    EXPECT_FALSE(second_->Closing());
    EXPECT_EQ(main_->TrainingCount(), 2);
    EXPECT_EQ(main_->MDIChildCount(), 2);
    // The yes given during the exit is not kept for a later close.
    log_.clear();
    second_->refuse = false;
    EXPECT_TRUE(main_->close());
    EXPECT_EQ(log_, (Log{Question(), "101.CloseQuery", "102.CloseQuery"}));
}

TEST_F(Exit, EnterOnTheConfirmationTakesOk) {
    // Clearing the replacement brings back the real message box, so the test answers it with a key
    // press.
    main_->SetExitQuestion({});
    QString shown;
    QTimer::singleShot(0, [&shown] {
        QWidget* box = QApplication::activeModalWidget();
        if (box == nullptr) return;
        // qt_msgbox_label is the object name Qt's message box gives its text label.
        shown = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label")) != nullptr
                    ? box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))->text()
                    : QString();
        // Return takes the box's default button; close succeeding shows that the default is OK.
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(box, &enter);
    });
    EXPECT_TRUE(main_->close());
    EXPECT_EQ(shown, TfrmMain::ExitQuestionText());
    EXPECT_TRUE(SettingsSaved());
}

// ---- Screen saver --------------------------------------------------------------------

#ifdef PELM_HAVE_QTDBUS
class ScreenSaverHold : public test::PrivateBus {};

// The private bus fixture provides a fake screen-saver service whose calls are recorded. The
// window is built inside its own scope so that its destruction is also covered by the call count
// checked afterwards.
TEST_F(ScreenSaverHold, IsTakenAtTheFirstShowingHeldWhileRowingAndGivenBackAtExit) {
    {
        TfrmMain main;
        main.SetModalSplash(false);
        main.Settings.ConfirmExit = false;
        EXPECT_FALSE(main.ScreenSaverHold().Active());
        main.show();
        // Taken once the window is on the screen, from the event loop.
        EXPECT_TRUE(test::PumpUntil([&] { return main.ScreenSaverHold().Active(); }));
        EXPECT_TRUE(main.StatusText().startsWith(QStringLiteral("Screen saver blocked at ")))
            << main.StatusText().toStdString();
        // Shown once: a later showing neither asks again nor repeats the text.
        main.SetStatusText(QStringLiteral("Ready"));
        // Hiding and showing again must neither ask the service again nor replace the status text.
        main.hide();
        main.show();
        EXPECT_EQ(main.StatusText(), QStringLiteral("Ready"));
        auto* row = new Row(&main, 0);
        main.AddMDIChild(row);
        main.RowWindow = row;
        QApplication::processEvents();
        EXPECT_TRUE(main.ScreenSaverHold().Active());
        // One call so far: the second showing and the row window added none.
        ASSERT_EQ(fake_->Calls().size(), 1u);
        EXPECT_TRUE(main.close());
        EXPECT_FALSE(main.ScreenSaverHold().Active());
    }
    // After the window is destroyed the service has seen exactly two calls, Inhibit with the
    // product name and reason and UnInhibit with its single argument, and nothing more.
    const std::vector<test::Call> calls = fake_->Calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].member, QStringLiteral("Inhibit"));
    EXPECT_EQ(calls[0].arguments, (QVariantList{QString::fromStdString(GetProductName()),
                                                QStringLiteral("Rowing program running")}));
    EXPECT_EQ(calls[1].member, QStringLiteral("UnInhibit"));
    EXPECT_EQ(calls[1].arguments, (QVariantList{QVariant(42u)}));
}
#endif

}  // namespace
}  // namespace pelm
