/*
 * Drives TFormMain and TMDIMain as a user would and checks what they show and store. Each fixture
 * test gets a fresh temporary folder whose pelm.ini serves as the window's settings file, plus a
 * recording host that collects the warnings, infos and errors the windows report. The tests cover
 * the menus, toolbars, status panels and action texts, hint routing, and progress clamping. They
 * also cover how the [View] settings are read when a window is created and written when it is
 * destroyed. The last test installs the real QtHost and opens Help > Website from the keyboard,
 * answering the resulting message box from a timer.
 */
#include "ui/untFormMain.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QEnterEvent>
#include <QFontInfo>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QProgressBar>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>

#include "core/qdVersion.h"
#include "platform/inifile.h"
#include "ui/MBar.h"
#include "ui/untHostQt.h"
#include "ui/untMDIChild.h"
#include "ui/untMDIMain.h"
#include "ui/untPanelBar.h"
#include "ui_test_util.h"

// QTest declares qt_sendShortcutOverrideEvent, what it uses to deliver a key press to
// the shortcut map (exported by QtGui).

namespace pelm {
namespace {

using test::ProcessEvents;

using TestFormMain = test::ScratchSettingsWindow<TFormMain>;
using TestMDIMain = test::ScratchSettingsWindow<TMDIMain>;

// Each test gets a new temporary folder, so settings never carry over between tests; host_ records
// every message a window shows, which tests count through calls().
class FormMainTest : public ::testing::Test {
protected:
    std::string SettingsPath() const { return dir_.file("pelm.ini"); }
    test::TempFolder dir_;
    test::UiRecordingHost host_;
};

// Only menu bar entries that open a menu count, so plain actions placed on the bar are left out of
// the list.
QStringList MenuTitles(QMainWindow& window) {
    QStringList titles;
    for (QAction* action : window.menuBar()->actions())
        if (action->menu()) titles << action->text();
    return titles;
}

TEST_F(FormMainTest, TheMdiMainWindowStartsWithItsMenusToolbarsAndStatusBar) {
    TestMDIMain window(SettingsPath());
    window.resize(1000, 700);
    window.show();
    ProcessEvents();

    EXPECT_EQ(window.windowTitle().toStdString(), GetFileDescription());
    EXPECT_EQ(MenuTitles(window),
              QStringList({"&File", "&Edit", "&View", "&Window", "&Help"}));
    EXPECT_TRUE(window.menuBar()->isVisible());

    // The View menu has no images, so it gets no toolbar.
    QStringList toolbars;
    for (QToolBar* toolbar : window.MenuBar->Toolbars()) {
        toolbars << toolbar->windowTitle();
        EXPECT_TRUE(toolbar->isVisible()) << toolbar->windowTitle().toStdString();
    }
    EXPECT_EQ(toolbars, QStringList({"File", "Edit", "Window", "Help"}));

    EXPECT_TRUE(window.statusBar()->isVisible());
    // Panel 0 is the 75 px version panel showing the product title, and panel 1 is a 4 px panel;
    // all three panels count as fixed.
    ASSERT_EQ(window.StatusPanels->PanelCount(), 3);
    EXPECT_EQ(window.StatusPanels->Panel(0).text.toStdString(), GetProductTitle());
    EXPECT_EQ(window.StatusPanels->Panel(0).width, 75);
    EXPECT_EQ(window.StatusPanels->Panel(1).width, 4);
    EXPECT_EQ(window.FixedPanelCount(), 3);
}

TEST_F(FormMainTest, TheWholeVersionTextFitsTheSeventyFivePixelPanel) {
    TestFormMain window(SettingsPath());
    window.resize(800, 600);
    window.show();
    ProcessEvents();
    TPanelBar& bar = *window.StatusPanels;
    const QString version = bar.Panel(TFormMain::kVersionPanel).text;
    ASSERT_EQ(version.toStdString(), GetProductTitle());
    // The room the version text may take: the 75 px panel minus the text margin on both sides.
    const int room = 75 - 2 * TPanelBar::kTextMargin;
    // The desktop's font, and one large enough to cut the text at any font set-up.
    for (const int pixels : {0, 16}) {
        if (pixels > 0) {
            QFont large = bar.font();
            large.setPixelSize(pixels);
            bar.setFont(large);
        }
        // The panel never widens for a larger font; the text font shrinks instead, down to at
        // least kMinFitPixelSize.
        EXPECT_EQ(bar.Panel(TFormMain::kVersionPanel).width, 75);
        EXPECT_EQ(bar.PanelRect(TFormMain::kVersionPanel).width(), 75);
        const QFont drawn = bar.PanelTextFont(TFormMain::kVersionPanel);
        // What the panel paints: the text, not cut.
        EXPECT_EQ(QFontMetrics(drawn).elidedText(version, Qt::ElideRight, room), version) << pixels;
        EXPECT_GE(QFontInfo(drawn).pixelSize(), TPanelBar::kMinFitPixelSize) << pixels;
        // The hint panel keeps the bar's font: a long hint is cut, not shrunk.
        window.SetStatusText(QString(200, QLatin1Char('x')));
        EXPECT_EQ(bar.PanelTextFont(TFormMain::kHintPanel), bar.font());
    }
    // A text that fits keeps the bar's font.
    bar.SetPanelText(TFormMain::kVersionPanel, QStringLiteral("P"));
    EXPECT_EQ(bar.PanelTextFont(TFormMain::kVersionPanel), bar.font());
}

TEST_F(FormMainTest, ActionsCarryTheirCaptionsHintsAndShortcuts) {
    TestFormMain window(SettingsPath());
    struct Case {
        QAction* action;
        const char* caption;
        const char* toolTip;
        const char* statusTip;
        QKeySequence shortcut;
    };
    // An empty QKeySequence means the action is expected to have no shortcut at all.
    const Case cases[] = {
        {window.FileExit, "&Exit", "Exit", "Exits this program", {}},
        {window.EditCut, "Cu&t", "Cut", "Cuts the selection and puts it on the Clipboard", QKeySequence("Ctrl+X")},
        {window.EditFind, "&Find ...", "Find", "Finds text", QKeySequence("Ctrl+F")},
        {window.ViewMenu, "&Menu", "View menu", "Shows or hides the menu", QKeySequence("Ctrl+M")},
        {window.ViewToolbar, "&Tool bar", "View tool bar", "Shows or hides the tool bar", {}},
        {window.HelpUpdate, "&Update ...", "Check for update",
         "Checks the Internet for an updated version of this software", {}},
        {window.HelpAbout, "&About ...", "About", "Shows About dialog", QKeySequence("F1")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.action->text(), QString::fromUtf8(c.caption));
        EXPECT_EQ(c.action->toolTip(), QString::fromUtf8(c.toolTip)) << c.caption;
        EXPECT_EQ(c.action->statusTip(), QString::fromUtf8(c.statusTip)) << c.caption;
        EXPECT_EQ(c.action->shortcut(), c.shortcut) << c.caption;
        // On the window itself, so the shortcut needs no visible menu.
        EXPECT_TRUE(window.actions().contains(c.action)) << c.caption;
    }
}

TEST_F(FormMainTest, CtrlMBringsTheHiddenMenuBack) {
    TestFormMain window(SettingsPath());
    window.show();
    window.activateWindow();
    ProcessEvents();
    // Some platforms, such as offscreen, never activate a window; a shortcut cannot be delivered
    // without an active window, so the test is skipped there.
    if (QApplication::activeWindow() != &window) GTEST_SKIP() << "the platform gives no active window";
    window.SetMenuVisible(false);
    EXPECT_TRUE(window.menuBar()->isHidden());
    // The call returns true only when the shortcut map takes the Ctrl+M press; that must make the
    // hidden menu bar visible again.
    EXPECT_TRUE(qt_sendShortcutOverrideEvent(&window, 0, Qt::Key_M, Qt::ControlModifier));
    EXPECT_TRUE(window.GetMenuVisible());
    EXPECT_FALSE(window.menuBar()->isHidden());
}

// Counts the tool tip requests that reach it.
class ToolTipCounter : public QWidget {
public:
    int toolTips = 0;

protected:
    // Every tool tip event delivered to the widget is counted before the normal handling runs.
    bool event(QEvent* event) override {
        if (event->type() == QEvent::ToolTip) ++toolTips;
        return QWidget::event(event);
    }
};

TEST_F(FormMainTest, HintsOffSwallowsToolTipsAndANegativeTagHidesAMenuForGood) {
    TestFormMain window(SettingsPath());
    ToolTipCounter widget;
    QHelpEvent help(QEvent::ToolTip, QPoint(1, 1), QPoint(1, 1));
    QCoreApplication::sendEvent(&widget, &help);
    window.SetHints(false);
    QCoreApplication::sendEvent(&widget, &help);
    window.SetHints(true);
    QCoreApplication::sendEvent(&widget, &help);
    // Three tool tip events are sent, one each with hints on, off and on again; only two are
    // counted, so the event sent while hints are off never reaches the widget.
    EXPECT_EQ(widget.toolTips, 2);

    // A tag of -1 keeps the Help menu hidden even when the menu bar is explicitly shown, while
    // File, without such a tag, shows.
    SetTag(window.Help1, -1);
    window.SetMenuVisible(true);
    EXPECT_FALSE(window.Help1->menuAction()->isVisible());
    EXPECT_TRUE(window.File1->menuAction()->isVisible());
}

TEST_F(FormMainTest, HintsReachStatusPanelTwoWithoutAStatusBarMessage) {
    TestFormMain window(SettingsPath());
    window.resize(800, 600);
    window.show();
    ProcessEvents();

    // Hovering a toolbar button.
    QToolBar* edit = window.MenuBar->Toolbar("Edit");
    ASSERT_NE(edit, nullptr);
    QWidget* button = edit->widgetForAction(window.EditCopy);
    ASSERT_NE(button, nullptr);
    // Entering a toolbar button puts the action's status tip into the window's status text and
    // into the hint panel.
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QCoreApplication::sendEvent(button, &enter);
    EXPECT_EQ(window.StatusText(), QStringLiteral("Copies the selection and puts it on the Clipboard"));
    EXPECT_EQ(window.StatusPanels->Panel(TFormMain::kHintPanel).text, window.StatusText());

    // Hovering a menu item.
    window.EditCut->showStatusText(window.menuBar());
    EXPECT_EQ(window.StatusText(), QStringLiteral("Cuts the selection and puts it on the Clipboard"));

    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(button, &leave);
    window.EditCut->showStatusText(window.menuBar());
    // After leaving the button and hovering again, the status bar's own message stays empty: hints
    // go only to the panels, which remain three.
    EXPECT_TRUE(window.statusBar()->currentMessage().isEmpty());
    EXPECT_EQ(window.StatusPanels->PanelCount(), 3);  // the panels stay
}

// The five [View] flags, in the order ViewSection writes them.
struct ViewValues {
    bool fullscreen, hints, menu, toolbar, statusbar;
};

// Builds a [View] section with CRLF line ends and 1 or 0 for each flag, the form the settings file
// is read in.
std::string ViewSection(const ViewValues& v) {
    auto b = [](bool on) { return on ? "1" : "0"; };
    return std::string("[View]\r\nFullscreen=") + b(v.fullscreen) + "\r\nHints=" + b(v.hints) +
           "\r\nMenu=" + b(v.menu) + "\r\nToolbar=" + b(v.toolbar) + "\r\nStatusbar=" + b(v.statusbar) + "\r\n";
}

ViewValues Read(const TFormMain& window) {
    return {window.GetFullscreen(), window.GetHints(), window.GetMenuVisible(), window.GetToolbarVisible(),
            window.GetStatusbarVisible()};
}

void Apply(TFormMain& window, const ViewValues& v) {
    window.SetFullscreen(v.fullscreen);
    window.SetHints(v.hints);
    window.SetMenuVisible(v.menu);
    window.SetToolbarVisible(v.toolbar);
    window.SetStatusbarVisible(v.statusbar);
}

void ExpectEqual(const ViewValues& got, const ViewValues& expected, const char* where) {
    EXPECT_EQ(got.fullscreen, expected.fullscreen) << where;
    EXPECT_EQ(got.hints, expected.hints) << where;
    EXPECT_EQ(got.menu, expected.menu) << where;
    EXPECT_EQ(got.toolbar, expected.toolbar) << where;
    EXPECT_EQ(got.statusbar, expected.statusbar) << where;
}

// In the first two cases every flag flips between stored and changed; in the third, Fullscreen
// stays off while the other four flip.
TEST_F(FormMainTest, ViewSettingsAreReadAtCreationAndWrittenAtTheEnd) {
    struct Case {
        ViewValues stored;
        ViewValues changedTo;
    };
    const Case cases[] = {
        {{false, true, true, true, true}, {true, false, false, false, false}},
        {{true, false, false, false, false}, {false, true, true, true, true}},
        {{false, false, true, false, true}, {false, true, false, true, false}},
    };
    for (const Case& c : cases) {
        // The [Options] section with Keep=me checks that writing the view settings leaves other
        // sections intact.
        test::PutText(SettingsPath(), "[Options]\r\nKeep=me\r\n\r\n" + ViewSection(c.stored));
        {
            // Scoped so that the window is destroyed, and writes its settings, before the file is
            // read back.
            TestFormMain window(SettingsPath());
            ExpectEqual(Read(window), c.stored, "as read");
            Apply(window, c.changedTo);
        }
        IniFile ini(SettingsPath());
        EXPECT_EQ(ini.readString("Options", "Keep", ""), "me");
        // Each default passed to readBool is the opposite of the expected value, so a key that was
        // not written makes the check fail.
        ExpectEqual({ini.readBool("View", "Fullscreen", !c.changedTo.fullscreen),
                     ini.readBool("View", "Hints", !c.changedTo.hints),
                     ini.readBool("View", "Menu", !c.changedTo.menu),
                     ini.readBool("View", "Toolbar", !c.changedTo.toolbar),
                     ini.readBool("View", "Statusbar", !c.changedTo.statusbar)},
                    c.changedTo, "as written");
        // A second window built from the same file must read the written values back.
        TestFormMain again(SettingsPath());
        ExpectEqual(Read(again), c.changedTo, "after a restart");
    }
}

TEST_F(FormMainTest, NoFileAndMalformedValuesGiveTheDefaults) {
    {
        TestFormMain window(SettingsPath());
        // With no settings file at all, the window starts not full screen, with hints, menu,
        // toolbar and status bar on.
        ExpectEqual(Read(window), {false, true, true, true, true}, "no file");
    }
    // "yes", an empty value, "abc" and "1x" are all rejected and Statusbar is missing, so every
    // flag falls back to its default; the malformed [Toolbars] entry must not change that.
    test::PutText(SettingsPath(), "[View]\r\nFullscreen=yes\r\nHints=\r\nMenu=abc\r\nToolbar=1x\r\n"
                                   "[Toolbars]\r\nFile=left top\r\n");
    TestFormMain window(SettingsPath());
    ExpectEqual(Read(window), {false, true, true, true, true}, "malformed");
}

TEST_F(FormMainTest, ViewSettingsAreNotWrittenToAReadOnlyFile) {
    const std::string before = ViewSection({false, true, true, true, true});
    test::PutText(SettingsPath(), before);
    // The file is made read-only for everyone; after the window has changed every flag and been
    // destroyed, its bytes must be unchanged.
    std::filesystem::permissions(SettingsPath(), std::filesystem::perms::owner_read |
                                                     std::filesystem::perms::group_read |
                                                     std::filesystem::perms::others_read);
    {
        TestFormMain window(SettingsPath());
        Apply(window, {false, false, false, false, false});
    }
    EXPECT_EQ(test::FileText(SettingsPath()), before);
}

TEST_F(FormMainTest, FullScreenIsRefusedWhileADocumentWindowIsOpen) {
    TestMDIMain window(SettingsPath());
    // With one document window open, switching to full screen is refused: the state and the menu
    // check stay off, and exactly one warning is shown.
    window.AddMDIChild(new TMDIChild(&window));
    window.SetFullscreen(true);
    EXPECT_FALSE(window.GetFullscreen());
    EXPECT_FALSE(window.ViewFullscreen->isChecked());
    ASSERT_EQ(host_.calls(), 1);
    ASSERT_EQ(host_.warnings.size(), 1u);
    EXPECT_EQ(host_.warnings[0], "Please close all windows before switching from/to full screen");
}

TEST_F(FormMainTest, ProgressIsClampedAndMinusOneShowsTheVersionAgain) {
    TestFormMain window(SettingsPath());
    window.resize(800, 600);
    window.show();
    ProcessEvents();
    // A position of -1 means no progress is shown and panel 0 shows the version; the progress bar
    // does not exist until the first call.
    EXPECT_EQ(window.ProgressPosition(), -1);
    EXPECT_EQ(window.ProgressBar, nullptr);  // created on first use

    struct Case {
        double fraction;  // NaN: use percent
        int percent;
        int expectedPosition;
    };
    const double none = std::numeric_limits<double>::quiet_NaN();
    // Percent values are clamped to 100 and negative ones hide the bar (150 gives 100, -5 gives
    // -1). Fractions are scaled by 100 and rounded (0.456 gives 46, 1e300 gives 100, -3.0 gives
    // -1). The halves round to even: 12.5 gives 12 and 37.5 gives 38.
    const Case cases[] = {
        {none, 150, 100}, {none, 42, 42},  {none, -5, -1},   {0.456, 0, 46},
        {1e300, 0, 100},  {-3.0, 0, -1},   {none, 0, 0},     {none, -1, -1},
        {0.125, 0, 12},   {0.375, 0, 38},  // exact halves go to the even neighbour
    };
    for (const Case& c : cases) {
        if (std::isnan(c.fraction))
            window.SetProgress(c.percent);
        else
            window.SetProgressFraction(c.fraction);
        const bool shown = c.expectedPosition >= 0;
        EXPECT_EQ(window.ProgressPosition(), c.expectedPosition) << c.percent << " " << c.fraction;
        // Once created, the progress bar stays in place, hidden, while the position is -1.
        ASSERT_NE(window.ProgressBar, nullptr);
        EXPECT_EQ(window.ProgressBar->isVisible(), shown) << c.percent;
        // While the bar is shown, panel 0 is owner-drawn, and the bar is 3 px wider than the 75 px
        // panel.
        EXPECT_EQ(window.StatusPanels->Panel(0).ownerDraw, shown) << c.percent;
        if (shown) {
            EXPECT_EQ(window.ProgressBar->value(), c.expectedPosition);
            EXPECT_EQ(window.ProgressBar->width(), 75 + 3);
        }
    }
    // A NaN fraction counts as no progress and brings the version back.
    window.SetProgressFraction(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(window.ProgressPosition(), -1);
}

TEST_F(FormMainTest, FindStaysDisabledAndUpdateNeedsAnAddress) {
    TestFormMain window(SettingsPath());
    // Emitting aboutToShow runs the Edit menu's update as if the menu were opened; Find stays
    // disabled whatever happens.
    emit window.Edit1->aboutToShow();
    EXPECT_FALSE(window.EditFind->isEnabled());
    EXPECT_FALSE(window.HelpUpdate->isEnabled());
    // Help > Update stays disabled until an update address is set and UpdateActions re-checks the
    // actions.
    window.SetUpdateUrl("https://example.org/pelm.xml");
    window.UpdateActions();
    EXPECT_TRUE(window.HelpUpdate->isEnabled());
    EXPECT_FALSE(window.EditFind->isEnabled());
}

TEST_F(FormMainTest, DoubleClickOnTheVersionPanelShowsTheShortAbout) {
    TestFormMain window(SettingsPath());
    window.resize(800, 600);
    window.show();
    ProcessEvents();
    // The point at x 10 lies within the 75 px version panel and the point at x 200 lies beyond it.
    const QPointF inside(10, 5), outside(200, 5);
    QMouseEvent far(QEvent::MouseButtonDblClick, outside, window.StatusPanels->mapToGlobal(outside),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window.StatusPanels, &far);
    // A double click outside the version panel must reach the host with nothing.
    EXPECT_EQ(host_.calls(), 0);
    QMouseEvent near(QEvent::MouseButtonDblClick, inside, window.StatusPanels->mapToGlobal(inside),
                     Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window.StatusPanels, &near);
    ASSERT_EQ(host_.calls(), 1);
    ASSERT_EQ(host_.infos.size(), 1u);
    // AboutMessageText with an empty argument is the short About text the version panel shows.
    EXPECT_EQ(host_.infos[0], AboutMessageText(""));
    EXPECT_EQ(window.StatusPanels->toolTip(), QStringLiteral("Shows version information"));
}

TEST_F(FormMainTest, WebsiteWithoutAProgramToShowItSaysSoInABox) {
    // Builds whose version info names no website have no Website action to test.
    if (GetVersionInfoValue("Website").empty()) GTEST_SKIP() << "this build names no website";
    TestFormMain window(SettingsPath());
    struct Case {
        const char* name;
        bool opened;
        std::size_t errors;
    };
    // The recording host's desktop opens nothing unless told to.
    const Case cases[] = {{"no browser", false, 1u}, {"a browser", true, 0u}};
    for (const Case& c : cases) {
        test::UiRecordingHost host;
        host.openAnswer = c.opened;
        window.HelpWebsite->trigger();
        ASSERT_EQ(host.errors.size(), c.errors) << c.name;
        if (c.errors > 0) {
            EXPECT_NE(host.errors[0].find("Unable to open the website"), std::string::npos) << host.errors[0];
            EXPECT_EQ(host.opened.size(), 1u) << c.name;
        }
    }
}


// The real host on a desktop with no browser at all: Help > Website, chosen from the menu
// with the keyboard, ends in the error box instead of vanishing into xdg-open.
TEST(FormMainWebsite, ChosenFromTheMenuOnADesktopWithoutABrowserShowsTheErrorBox) {
    if (GetVersionInfoValue("Website").empty()) GTEST_SKIP() << "this build names no website";
    test::TempFolder settings;
    test::PrivateDesktop desktop;
    // The real Qt host, so the error is shown in an actual message box that the timer below
    // answers.
    QtHost host;
    SetHost(&host);
    TestFormMain window(settings.file("pelm.ini"));
    window.resize(800, 600);
    window.show();
    window.activateWindow();
    // Keyboard navigation into the menu needs the window to be active first.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    QString boxText;
    bool chosen = false;
    QTimer answer;
    // Polled every 10 ms: the open popup menu gets the key W once, then any modal message box has
    // its text recorded and is closed with Return.
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget()); menu != nullptr && !chosen) {
            // Queued: the box that follows runs its own loop, in which this timer must fire.
            chosen = true;
            QMetaObject::invokeMethod(menu, [menu] { QTest::keyClick(menu, Qt::Key_W); }, Qt::QueuedConnection);
        } else if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            boxText = box->text();
            QTest::keyClick(box, Qt::Key_Return);
        }
    });
    answer.start(10);
    // Alt+H opens the Help menu, whose caption is "&Help".
    QTest::keyClick(&window, Qt::Key_H, Qt::AltModifier);
    // Waits up to 5 seconds for the box to appear and be answered.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !boxText.isEmpty(); }, 5000));
    answer.stop();
    EXPECT_TRUE(boxText.startsWith(QStringLiteral("Unable to open the website \"http"))) << boxText.toStdString();
    EXPECT_TRUE(boxText.endsWith(QStringLiteral("no program to show it was found."))) << boxText.toStdString();
}

}  // namespace
}  // namespace pelm
