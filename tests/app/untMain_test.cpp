// The main window: what it shows at start, the training registry (numbering, ids, the
// average slots) and the order in which its broadcasts reach the other windows.
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QIcon>
#include <QImage>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/untMain.h"
#include "core/qdSettings.h"
#include "platform/inifile.h"
#include "support/test_support.h"
#include "ui/MBar.h"
#include "ui/untMDIChild.h"
#include "ui/untPanelBar.h"
#include "ui/untPlacement.h"
#include "ui/untWindowInterfaces.h"

namespace pelm {
namespace {

using Log = std::vector<std::string>;

class FakeTraining : public TMDIChild, public ITrainingWindow {
public:
    // The id becomes the record's DocumentKey, which is the value the registry tests compare
    // against the ids the main window hands out.
    FakeTraining(TfrmMain* owner, int id) : TMDIChild(owner), main_(owner) {
        record_.DocumentKey = id;
        setWindowTitle(QStringLiteral("Training %1").arg(id));
    }
    // The main window reads this flag when counting trainings: once it is set, the window drops
    // out of TrainingCount but can still be found by id.
    bool Closing() const override { return closing_; }
    TTraining& TrainingRecord() override { return record_; }
    void LoadSettings(const std::string&, TWindowSizeMode, const std::string&) override {}
    void SaveSettings(const std::string&) override {}
    void UpdateAppearance(const QFont&, TColor, TColor, TColor) override {}
    void UpdateTraining() override {}
    bool SaveTrainingAs(const std::string&) override { return false; }
    // Lets a test mark a window as closing without closing it, so the registry can be queried in
    // that in-between state.
    void SetClosing() { closing_ = true; }

protected:
    // As the real training window: mark closing, then tell the main window.
    void FormClose() override {
        // The flag is set before CloseTraining is called, so the trainings count already excludes
        // this window while the broadcast runs. A chart whose TrainingRemoved sees a count of zero
        // then closes itself.
        closing_ = true;
        TMDIChild::FormClose();
        main_->CloseTraining(record_.DocumentKey);
    }

private:
    TfrmMain* main_;
    TTraining record_;
    bool closing_ = false;
};

// Each notification is appended to the shared log with the window's name in front, so a test can
// compare the order in which the main window reaches the analysis windows.
class FakeChart : public TMDIChild, public IChartWindow {
public:
    FakeChart(TfrmMain* owner, std::string name, Log& log)
        : TMDIChild(owner), main_(owner), name_(std::move(name)), log_(log) {}
    void CopyDataExecute() override {}
    void TrainingRemoved() override {
        log_.push_back(name_ + ".TrainingRemoved");
        // With no training left the chart closes itself. This is how a closed training takes its
        // analysis windows with it in ClosingTheOnlyTraining.
        if (main_->TrainingCount() == 0) close();
    }
    void FillTrainings(bool selectFirst) override {
        log_.push_back(name_ + ".FillTrainings(" + (selectFirst ? "true" : "false") + ")");
    }
    void GetTrainingCaption(int, std::string&) override {}
    void UpdateInfo() override {}
    void UpdateAppearance(const QFont&, TColor, TColor, TColor) override {}
    void LoadSettings(const std::string&, TWindowSizeMode) override {}
    void SaveSettings(const std::string&) override {}
    void clbTrainingsClick() override { log_.push_back(name_ + ".clbTrainingsClick"); }
    void UpdateLayout(QAction*) override {}
    void CopyChart(bool) override {}
    void SetPlayInterval(int) override {}

private:
    TfrmMain* main_;
    std::string name_;
    // The log is held by reference and so must outlive the window. The Broadcasts fixture owns it,
    // and TearDown destroys the main window and its children first.
    Log& log_;
};

// Logs the three row notifications under a "Row." prefix and reports no session training.
class FakeRow : public TMDIChild, public IRowWindow {
public:
    FakeRow(TfrmMain* owner, Log& log) : TMDIChild(owner), log_(log) {}
    void SessionChanged() override { log_.push_back("Row.SessionChanged"); }
    void TrainingsChanged() override { log_.push_back("Row.TrainingsChanged"); }
    void CloseIfSession(int id) override { log_.push_back("Row.CloseIfSession(" + std::to_string(id) + ")"); }
    void LoadLayout(const std::string&, TWindowSizeMode) override {}
    void SaveLayout(const std::string&) override {}
    void ApplyLayout(QAction*) override {}
    void UpdateAppearance(const QFont&, TColor, TColor, TColor) override {}
    int SessionTrainingId() const override { return 0; }

private:
    Log& log_;
};

// Builds a fresh main window for each test. It writes a marker key 1000 + slot into each of the
// four average slots, so a test can tell which slot an index or a negative id reaches.
class MainWindow : public ::testing::Test {
protected:
    void SetUp() override {
        main_ = std::make_unique<TfrmMain>();
        main_->SetModalSplash(false);
        for (std::size_t slot = 0; slot < 4; ++slot) {
            // For example, slot 0 gets 1000 and slot 3 gets 1003.
            main_->AverageTraining[slot].DocumentKey = 1000 + static_cast<int>(slot);  // slot marker
        }
    }
    void TearDown() override {
        // The main window is destroyed first, and then the deferred deletes are flushed. Windows
        // released with deleteLater are then really gone before the next test builds its own.
        main_.reset();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    FakeTraining* OpenTraining() {
        // The id is drawn before the window is added, so the record already carries it when the
        // main window registers the child.
        auto* window = new FakeTraining(main_.get(), main_->NewTrainingId());
        main_->AddMDIChild(window);
        return window;
    }
    // Collected in training-index order, which starts at the back-most window, as the numbering
    // test shows.
    std::vector<int> Ids() const {
        std::vector<int> ids;
        for (int i = 0; i < main_->TrainingCount(); ++i) ids.push_back(main_->TrainingId(i));
        return ids;
    }
    std::unique_ptr<TfrmMain> main_;
};

TEST_F(MainWindow, StartsWithItsMenusToolbarsAndStatusBar) {
    main_->show();
    QApplication::processEvents();
    QStringList menus;
    for (QAction* action : main_->menuBar()->actions()) menus << action->text();
    // The top-level menus must appear in exactly this order.
    EXPECT_EQ(menus, (QStringList{"&File", "&Edit", "&View", "&Analyse", "&Window", "&Help"}));
    ASSERT_FALSE(main_->MenuBar->Toolbars().empty());
    int shownToolbars = 0;
    for (QToolBar* toolbar : main_->MenuBar->Toolbars()) shownToolbars += toolbar->isVisible() ? 1 : 0;
    EXPECT_GT(shownToolbars, 0);
    EXPECT_TRUE(main_->statusBar()->isVisible());
    ASSERT_GE(main_->StatusPanels->PanelCount(), 4);
    // At the default font the hint panel keeps its design width of 300.
    EXPECT_EQ(main_->StatusPanels->Panel(TfrmMain::kHintPanel).width, 300);
    EXPECT_EQ(main_->FixedPanelCount(), 4);
    EXPECT_TRUE(main_->SwitcherEnabled());
    // Analysis needs a training; About is on F1 with the standard shortcuts.
    EXPECT_FALSE(main_->AnalyseSummary->isEnabled());
    EXPECT_EQ(main_->HelpAbout->shortcut(), QKeySequence(Qt::Key_F1));
    EXPECT_EQ(main_->ViewToolbar->text(), QStringLiteral("&Toolbar"));
    EXPECT_FALSE(main_->FileDatabase->isVisible());
}

// The hint panel holds a status text whole at the desktop's font: its design width at
// 9 points, wider at 12 (where "Screen saver blocked at 12:59:59 PM" was cut before).
TEST(MainWindowStatusBar, TheHintPanelHoldsAStatusTextWholeAtNineAndTwelvePoints) {
    // QApplication::setFont is application-wide, so the font is saved here and restored at the end
    // to keep later tests unaffected.
    const QFont before = QApplication::font();
    struct Case {
        int points;
        // A width of 0 means only the fit of the text is checked, with no exact width.
        int designWidth;  // 0: only wide enough
    };
    for (const Case c : {Case{9, 300}, Case{12, 0}}) {
        QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), c.points));
        {
            TfrmMain window;
            window.SetModalSplash(false);
            window.show();
            QApplication::processEvents();
            // The widest time of a 12-hour clock.
            const QString text = QStringLiteral("Screen saver blocked at 12:59:59 PM");
            window.SetStatusText(text);
            const TPanelBar& bar = *window.StatusPanels;
            // The usable width is the panel's width less the text margin on each side. The
            // rendered width of the text must not exceed it.
            const int room = bar.PanelRect(TfrmMain::kHintPanel).width() - 2 * TPanelBar::kTextMargin;
            EXPECT_GE(room, QFontMetrics(bar.PanelTextFont(TfrmMain::kHintPanel)).horizontalAdvance(text)) << c.points;
            if (c.designWidth > 0) {
                EXPECT_EQ(bar.Panel(TfrmMain::kHintPanel).width, c.designWidth) << c.points;
            }
        }
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QApplication::setFont(before);
}

// Every action the menus offer, sub-menus included (not the top-level menus themselves).
QList<QAction*> MenuActions(const QMenuBar* bar) {
    // Menus are walked breadth-first from a queue. A sub-menu's own action is kept and its menu is
    // queued, so nested menus at any depth are reached.
    QList<QAction*> result;
    QList<QMenu*> menus;
    for (QAction* top : bar->actions())
        if (top->menu()) menus << top->menu();
    while (!menus.isEmpty()) {
        QMenu* menu = menus.takeFirst();
        for (QAction* action : menu->actions()) {
            if (action->isSeparator()) continue;
            result << action;
            if (action->menu()) menus << action->menu();
        }
    }
    return result;
}

bool HasInk(const QIcon& icon, int size) {
    // Converting to ARGB32 makes qAlpha read the alpha the same way whatever format the pixmap
    // came in. An icon with no pixmap at that size yields an empty image and returns false.
    const QImage image = icon.pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 128) return true;
    return false;
}

TEST_F(MainWindow, EveryActionHasAPictureShippedWithTheProgram) {
    // No theme can lend a picture here: each must come from the program itself.
    const QStringList searchPaths = QIcon::themeSearchPaths();
    const QString theme = QIcon::themeName();
    // With no search paths and a theme that does not exist, any icon that could only come from a
    // theme comes out null or empty.
    QIcon::setThemeSearchPaths({});
    QIcon::setThemeName(QStringLiteral("no-such-theme"));
    // The main window is rebuilt after the theme change, so its icons are created under that
    // setting. The one built in SetUp was created before it.
    main_.reset();
    main_ = std::make_unique<TfrmMain>();
    QList<QAction*> actions = MenuActions(main_->menuBar());
    // Actions that live only on the window, such as shortcuts not shown in a menu, are added once,
    // skipping any already found in the menus.
    for (QAction* action : main_->actions())
        if (!action->isSeparator() && !actions.contains(action)) actions << action;
    EXPECT_GT(actions.size(), 50);
    for (const QAction* action : actions) {
        const QString name = action->objectName().isEmpty() ? action->text() : action->objectName();
        EXPECT_FALSE(action->icon().isNull()) << name.toStdString();
        // QIcon::name is non-empty for an icon created from a theme, so a non-empty name means the
        // picture did not come from the program.
        EXPECT_TRUE(action->icon().name().isEmpty()) << name.toStdString() << " comes from a theme";
        EXPECT_TRUE(HasInk(action->icon(), 16)) << name.toStdString();
        EXPECT_TRUE(HasInk(action->icon(), 32)) << name.toStdString();
    }
    // The theme settings are process-wide, and they are restored even after failed expectations,
    // since EXPECT does not leave the test.
    QIcon::setThemeSearchPaths(searchPaths);
    QIcon::setThemeName(theme);
}

TEST_F(MainWindow, TheDefaultWindowShowsEveryToolbarButtonWithoutAnOverflowMenu) {
    main_->show();
    QApplication::processEvents();
    ASSERT_LE(main_->width(), 800);  // the default size, or less on a small screen
    int buttons = 0;
    for (QToolBar* toolbar : main_->MenuBar->Toolbars()) {
        ASSERT_TRUE(toolbar->isVisible()) << toolbar->windowTitle().toStdString();
        // Every toolbar must share the first one's y position, which means all of them fit on a
        // single row.
        EXPECT_EQ(toolbar->y(), main_->MenuBar->Toolbars().front()->y()) << "one row";
        EXPECT_LE(toolbar->geometry().right(), main_->width());
        for (QAction* action : toolbar->actions()) {
            const QWidget* widget = toolbar->widgetForAction(action);
            ASSERT_NE(widget, nullptr);
            EXPECT_TRUE(widget->isVisible()) << action->objectName().toStdString() << " is cut off";
            ++buttons;
        }
        // Qt shows this extension button when a toolbar has more actions than room. A visible one
        // means buttons have been pushed into the overflow menu.
        for (const QToolButton* extension : toolbar->findChildren<QToolButton*>(QStringLiteral("qt_toolbar_ext_button")))
            EXPECT_FALSE(extension->isVisible()) << toolbar->windowTitle().toStdString() << " overflows";
    }
    // The everyday actions stay on it, the analysis ones among them.
    EXPECT_GE(buttons, 20);
    EXPECT_NE(main_->MenuBar->Toolbar("Analyse"), nullptr);
}

TEST_F(MainWindow, HandsOutIdsFrom101AndNeverReusesThem) {
    // Before any training is opened, the last id handed out is 100, so the first training gets
    // 101.
    EXPECT_EQ(main_->LastTrainingId(), 100);
    FakeTraining* first = OpenTraining();
    FakeTraining* second = OpenTraining();
    FakeTraining* third = OpenTraining();
    EXPECT_EQ(first->TrainingRecord().DocumentKey, 101);
    EXPECT_EQ(second->TrainingRecord().DocumentKey, 102);
    EXPECT_EQ(third->TrainingRecord().DocumentKey, 103);
    // Closing 102 does not free its id: the next training gets 104, one past the highest id handed
    // out so far.
    main_->CloseTraining(102);
    // Flushes any deleteLater from the close, so the closed window is gone before the next one is
    // opened.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(OpenTraining()->TrainingRecord().DocumentKey, 104);
    EXPECT_EQ(main_->LastTrainingId(), 104);
    // An id that is no longer open gives -1.
    EXPECT_EQ(main_->IndexOfTrainingId(102), -1);
}

TEST_F(MainWindow, WithoutTrainingsEveryIndexAddressesAnAverageSlot) {
    EXPECT_EQ(main_->TrainingCount(), 0);
    // With a count of 0, index k reaches average slot 3 - k. Index 0 gives slot 3 (marker 1003),
    // index 1 gives slot 2 (1002), and index 4 lies past slot 0.
    EXPECT_EQ(main_->TrainingId(0), -1);
    EXPECT_EQ(main_->TrainingRef(0), &main_->AverageTraining[3]);
    TTraining copy;
    main_->GetTraining(1, copy);
    EXPECT_EQ(copy.DocumentKey, 1002);
    // GetTraining overwrites the copy with an empty record here, replacing the 1002 left by the
    // previous call.
    main_->GetTraining(4, copy);  // beyond the four slots: empty
    EXPECT_EQ(copy.DocumentKey, 0);
    EXPECT_EQ(main_->TrainingRef(-1), nullptr);
}

TEST_F(MainWindow, TrainingsAreNumberedFromTheBackMostWindowAndFollowTheWindowOrder) {
    FakeTraining* a = OpenTraining();
    OpenTraining();
    OpenTraining();
    EXPECT_EQ(Ids(), (std::vector<int>{101, 102, 103}));
    // Training indices count from the back-most window, while MDI indices count from the front.
    // Training 0 (id 101) is therefore MDI index 2, and IndexOfTrainingId returns the MDI index.
    EXPECT_EQ(main_->MDIIndexOfTraining(0), 2);  // the back-most of three windows
    EXPECT_EQ(main_->IndexOfTrainingId(103), 0);  // the front window
    main_->ActivateMDIChild(a);
    // Bringing 101 to the front moves it to the last training index: it is now the front-most
    // window.
    EXPECT_EQ(Ids(), (std::vector<int>{102, 103, 101}));
    EXPECT_EQ(main_->IndexOfTrainingId(101), 0);

    struct Case {
        int index;
        int expectedKey;  // a window id, or the slot marker 1000 + slot
    };
    // With three trainings, index 3 + k reaches slot 3 - k. So 3 gives 1003, 4 gives 1002, 5 gives
    // 1001 and 6 gives 1000, and TrainingRef points to the same record.
    const Case cases[] = {{0, 102}, {2, 101}, {3, 1003}, {4, 1002}, {5, 1001}, {6, 1000}};
    for (const Case& c : cases) {
        TTraining copy;
        main_->GetTraining(c.index, copy);
        EXPECT_EQ(copy.DocumentKey, c.expectedKey) << c.index;
        ASSERT_NE(main_->TrainingRef(c.index), nullptr) << c.index;
        EXPECT_EQ(main_->TrainingRef(c.index)->DocumentKey, c.expectedKey) << c.index;
    }
}

TEST_F(MainWindow, AClosingWindowLeavesTheCountButIsStillFoundById) {
    FakeTraining* closing = OpenTraining();
    OpenTraining();
    closing->SetClosing();
    // Only 102 is counted now. The average slots therefore start at index 1, which gives slot 3
    // (marker 1003).
    EXPECT_EQ(main_->TrainingCount(), 1);
    EXPECT_EQ(main_->TrainingId(0), 102);
    TTraining copy;
    main_->GetTraining(1, copy);
    EXPECT_EQ(copy.DocumentKey, 1003);
    // Lookups by id still find the closing window, at its MDI index.
    EXPECT_EQ(main_->IndexOfTrainingId(101), main_->MDIIndexOf(closing));
    main_->GetTrainingById(101, copy);
    EXPECT_EQ(copy.DocumentKey, 101);
}

TEST_F(MainWindow, NegativeIdsNameTheSameAverageSlotsAsTheIndicesAfterTheTrainings) {
    OpenTraining();
    OpenTraining();
    for (int k = 0; k < 4; ++k) {
        TTraining byId;
        TTraining byIndex;
        // Id -(k + 1) reaches slot 3 - k, the same slot as index count + k. For example, -1 gives
        // 1003 and -4 gives 1000.
        main_->GetTrainingById(-(k + 1), byId);
        main_->GetTraining(main_->TrainingCount() + k, byIndex);
        EXPECT_EQ(byId.DocumentKey, byIndex.DocumentKey) << k;
        EXPECT_EQ(byId.DocumentKey, 1000 + 3 - k) << k;
    }
    TTraining none;
    // A positive id that belongs to no window leaves an empty record.
    main_->GetTrainingById(999, none);
    EXPECT_EQ(none.DocumentKey, 0);
}

// Adds six analysis windows and a row window, registered through the main window's QPointer
// fields. A pointer becomes null once its window is destroyed, which the closing test relies on.
class Broadcasts : public MainWindow {
protected:
    void SetUp() override {
        MainWindow::SetUp();
        auto add = [this](QPointer<QWidget>& pointer, const char* name) {
            auto* chart = new FakeChart(main_.get(), name, log_);
            main_->AddMDIChild(chart);
            pointer = chart;
        };
        // Created in an order unlike any broadcast order.
        add(main_->RaceWindow, "Race");
        add(main_->SummaryWindow, "Summary");
        add(main_->SessionWindow, "Session");
        add(main_->IntervalsWindow, "Intervals");
        add(main_->StrokeDataWindow, "StrokeData");
        add(main_->ForceCurvesWindow, "ForceCurves");
        auto* row = new FakeRow(main_.get(), log_);
        main_->AddMDIChild(row);
        main_->RowWindow = row;
    }
    Log log_;
};

// Every broadcast reaches the row window first. The chart order depends on the broadcast:
// TrainingListChanged puts Session and Intervals before StrokeData, while the other two put
// StrokeData first.
TEST_F(Broadcasts, ReachTheRowWindowFirstThenTheAnalysisWindowsInTheirOrder) {
    struct Case {
        const char* name;
        std::function<void(TfrmMain&)> call;
        Log expected;
    };
    // CloseTraining runs last because no training is open here, so each chart closes itself when
    // it gets TrainingRemoved.
    const Case cases[] = {
        {"TrainingsChanged", [](TfrmMain& m) { m.TrainingsChanged(nullptr); },
         {"Row.SessionChanged", "ForceCurves.clbTrainingsClick", "StrokeData.clbTrainingsClick",
          "Session.clbTrainingsClick", "Intervals.clbTrainingsClick", "Summary.clbTrainingsClick",
          "Race.clbTrainingsClick"}},
        {"TrainingListChanged", [](TfrmMain& m) { m.TrainingListChanged(true); },
         {"Row.TrainingsChanged", "ForceCurves.FillTrainings(true)", "Session.FillTrainings(true)",
          "Intervals.FillTrainings(true)", "StrokeData.FillTrainings(true)", "Summary.FillTrainings(true)",
          "Race.FillTrainings(true)"}},
        {"CloseTraining of an unknown id", [](TfrmMain& m) { m.CloseTraining(555); },
         {"Row.CloseIfSession(555)", "ForceCurves.TrainingRemoved", "StrokeData.TrainingRemoved",
          "Session.TrainingRemoved", "Intervals.TrainingRemoved", "Summary.TrainingRemoved",
          "Race.TrainingRemoved"}},
    };
    for (const Case& c : cases) {
        log_.clear();
        c.call(*main_);
        EXPECT_EQ(log_, c.expected) << c.name;
    }
}

TEST_F(Broadcasts, ClosingTheOnlyTrainingClosesItAndTheAnalysisWindowsThatHaveNothingLeft) {
    OpenTraining();
    log_.clear();
    main_->CloseTraining(101);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(main_->IndexOfTrainingId(101), -1);
    // Summary and Race saw a count of zero in TrainingRemoved and closed. Their pointers are null
    // once the deferred deletes have run.
    EXPECT_TRUE(main_->SummaryWindow.isNull());
    EXPECT_TRUE(main_->RaceWindow.isNull());
    ASSERT_FALSE(log_.empty());
    EXPECT_EQ(log_.front(), "Row.CloseIfSession(101)");  // from the closing window's own call
}

TEST_F(Broadcasts, AClosingMainWindowDoesNotAskTheRowWindow) {
    // With AppClosing set, CloseTraining skips the row window, leaving exactly the six chart
    // notifications.
    main_->AppClosing = true;
    main_->CloseTraining(555);
    for (const std::string& entry : log_) EXPECT_EQ(entry.rfind("Row.", 0), std::string::npos) << entry;
    EXPECT_EQ(log_.size(), 6u);
}

TEST_F(MainWindow, AHandOverRunsEveryItemWithTheSplashCountingThem) {
    // Overrides ProcessParameter to record each item and its folder, and where the splash stood
    // when that item was processed.
    struct Recorder : TfrmMain {
        void ProcessParameter(const QString& item, const QString& folder) override {
            TfrmMain::ProcessParameter(item, folder);
            items << item;
            folders << folder;
            // -1 is recorded when no splash exists at that moment.
            positions << (Splash() != nullptr ? Splash()->Position() : -1);
        }
        QStringList items, folders;
        QList<int> positions;
    };
    Recorder main;
    // The first element is the folder, and it is passed with every item in the list.
    main.ProcessInstanceCommandLine({QStringLiteral("/w"), {QStringLiteral("/w/a.vtg"), QString(), QStringLiteral("-s")}});
    EXPECT_EQ(main.items, (QStringList{"/w/a.vtg", "", "-s"}));
    EXPECT_EQ(main.folders, (QStringList{"/w", "/w", "/w"}));
    // Each non-empty item advances the splash by one, and the splash is gone once the hand-over
    // ends.
    EXPECT_EQ(main.positions, (QList<int>{1, 1, 2}));  // an empty item does nothing
    EXPECT_EQ(main.Splash(), nullptr);
}

TEST_F(MainWindow, AHandOverRestoresAMinimisedWindowToTheStateItHadBefore) {
    main_->setWindowState(Qt::WindowMaximized);
    main_->show();
    QApplication::processEvents();
    // Adding the minimised flag keeps the maximised one in the state, which is what the hand-over
    // has to come back to.
    main_->setWindowState(main_->windowState() | Qt::WindowMinimized);
    QApplication::processEvents();
    ASSERT_TRUE(main_->isMinimized());
    // A hand-over with no items still brings the window back: it leaves the minimised state and
    // returns to maximised rather than to normal size.
    main_->ProcessInstanceCommandLine({QStringLiteral("/w"), {}});
    EXPECT_FALSE(main_->isMinimized());
    EXPECT_TRUE(main_->isMaximized());
}

// Full screen is kept through a start whose stored position maximises the window (or is
// missing, which maximises it too), and the exit stores it again.
TEST(MainWindowStart, FullScreenSurvivesTheStoredPositionAndIsStoredAgainAtExit) {
    struct Case {
        const char* position;
        bool maximised;
        int left, width;  // stored again at exit
    };
    // Left, Top, Width and Height all at -1 and a missing Position section both maximise the
    // window. An explicit rectangle does not, and its values are written back at exit.
    const Case cases[] = {
        {"[Position]\r\nLeft=-1\r\nTop=-1\r\nWidth=-1\r\nHeight=-1\r\n", true, -1, -1},
        {"", true, -1, -1},
        {"[Position]\r\nLeft=40\r\nTop=30\r\nWidth=640\r\nHeight=480\r\n", false, 40, 640},
    };
    const std::string name = GetIniFileName(1);
    ASSERT_FALSE(name.empty());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        // The settings file is rewritten for each case, so every window starts from that case's
        // text alone. ConfirmExit=0 lets close() finish without asking.
        test::PutText(name, std::string("[Options]\r\nConfirmExit=0\r\n[View]\r\nFullscreen=1\r\n") + c.position);
        {
            TfrmMain main;
            main.SetModalSplash(false);
            main.show();
            QApplication::processEvents();
            EXPECT_TRUE(main.GetFullscreen());
            EXPECT_TRUE(main.ViewFullscreen->isChecked());
            EXPECT_EQ(main.isMaximized(), c.maximised);
            // Closing writes the settings that are read back below.
            EXPECT_TRUE(main.close());
        }
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        IniFile stored;
        ASSERT_TRUE(stored.load(name));
        EXPECT_TRUE(stored.readBool("View", "Fullscreen", false));
        EXPECT_EQ(stored.readInteger("Position", "Left", 0), c.left);
        EXPECT_EQ(stored.readInteger("Position", "Width", 0), c.width);
    }
    // The settings file is deleted after all cases, so later tests start without it.
    std::remove(name.c_str());
}

// A first start maximises the window; restored (or where nothing maximises it) it covers
// most of the screen, centred. A stored position inside the screen is taken as it is.
TEST(MainWindowStart, AFirstStartRestoresToMostOfTheScreenAndAStoredPositionIsKept) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The expected restored rectangle is derived from the screen's available area, centred, using
    // the main window's first-start share.
    const QRect centred = CentredBounds(screen, TfrmMain::kFirstStartScreenShare);
    struct Case {
        const char* position;
        bool maximised;
        QRect restored;
    };
    const Case cases[] = {
        {"", true, centred},
        {"[Position]\r\nLeft=-1\r\nTop=-1\r\nWidth=-1\r\nHeight=-1\r\n", true, centred},
        {"[Position]\r\nLeft=40\r\nTop=30\r\nWidth=640\r\nHeight=480\r\n", false, QRect(40, 30, 640, 480)},
    };
    const std::string name = GetIniFileName(1);
    ASSERT_FALSE(name.empty());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        test::PutText(name, std::string("[Options]\r\nConfirmExit=0\r\n") + c.position);
        TfrmMain main;
        main.SetModalSplash(false);
        main.show();
        QApplication::processEvents();
        EXPECT_EQ(main.isMaximized(), c.maximised);
        // A maximised window's geometry is the screen, so its normal geometry, the size it
        // restores to, is compared instead.
        EXPECT_EQ(c.maximised ? main.normalGeometry() : main.geometry(), c.restored);
        EXPECT_TRUE(main.close());
    }
    // The windows of all three cases were destroyed at the end of each loop pass, and the deferred
    // deletes are flushed once here.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    std::remove(name.c_str());
}

}  // namespace
}  // namespace pelm
