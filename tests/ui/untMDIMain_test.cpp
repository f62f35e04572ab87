/*
 * Tests the multiple-document main window. Pure layout functions for mosaic, tile and cascade are
 * checked directly, as are the switcher panel widths, text truncation and text position. A shown
 * TMDIMain with its settings in a temporary folder covers front-to-back window order, the arrange
 * commands, filled windows following a resize, switcher clicks, closing, the Window menu and saved
 * placements. MdiTest shows a 1000x700 window before each test. Add() inserts a 200x150 captioned
 * child and processes events, so activation and geometry have settled before anything reads them.
 * host_.shift supplies the Shift state that the maximise command reads.
 */
#include "ui/untMDIMain.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>
#include <QMenu>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <string>
#include <vector>

#include "ui/untMDIChild.h"
#include "ui/untPanelBar.h"
#include "ui/untPlacement.h"
#include "ui_test_util.h"

namespace pelm {
namespace {

using test::ProcessEvents;

using TestMDIMain = test::ScratchSettingsWindow<TMDIMain>;

class MdiTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The settings file lives in the fixture's own temporary folder.
        window_ = std::make_unique<TestMDIMain>(dir_.file("pelm.ini"));
        window_->resize(1000, 700);
        window_->show();
        ProcessEvents();
    }
    void TearDown() override { window_.reset(); }

    TMDIChild* Add(const QString& caption) {
        auto* child = new TMDIChild(window_.get());
        child->setWindowTitle(caption);
        child->resize(200, 150);
        window_->AddMDIChild(child);
        ProcessEvents();
        return child;
    }
    // The geometry of the sub-window frame around the child, in the document area's coordinates,
    // which is what the arrange commands set.
    QRect GeometryOf(QWidget* child) const { return TMDIMain::SubWindowOf(child)->geometry(); }
    QStringList SwitcherTexts() const {
        QStringList texts;
        // Switcher panels come after the fixed panels, so counting starts at FixedPanelCount().
        for (int i = window_->FixedPanelCount(); i < window_->StatusPanels->PanelCount(); ++i)
            texts << window_->StatusPanels->Panel(i).text;
        return texts;
    }
    int PanelOf(const QString& caption) const {
        for (int i = window_->FixedPanelCount(); i < window_->StatusPanels->PanelCount(); ++i)
            if (window_->StatusPanels->Panel(i).text == caption) return i;
        // -1 when no panel has the caption; with duplicates the first match wins.
        return -1;
    }
    // A move first so the bar knows which panel is under the pointer, then a release with no
    // press, so the release alone must trigger the switch.
    void ClickPanel(int panel) {
        const QRect r = window_->StatusPanels->PanelRect(panel);
        const QPointF at(r.center());
        QMouseEvent move(QEvent::MouseMove, at, window_->StatusPanels->mapToGlobal(at), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window_->StatusPanels, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, at, window_->StatusPanels->mapToGlobal(at),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window_->StatusPanels, &release);
        ProcessEvents();
    }

    test::TempFolder dir_;
    test::UiRecordingHost host_;
    std::unique_ptr<TestMDIMain> window_;
};

// columns = ceil(sqrt(n)) and rows = ceil(n / columns), with cells filled row by row and sizes cut
// by integer division. For n=10 on 901x601 this gives 4 columns and 3 rows of 225x200, leaving the
// last pixel column and row unused.
TEST(MosaicRects, ColumnsAreTheCeilingOfTheRootAndRowsFollow) {
    struct Case {
        int n, width, height;
        int columns, rows;
    };
    const Case cases[] = {
        {1, 900, 600, 1, 1}, {2, 900, 600, 2, 1}, {3, 900, 600, 2, 2}, {4, 900, 600, 2, 2},
        {5, 900, 600, 3, 2}, {7, 900, 600, 3, 3}, {9, 900, 600, 3, 3}, {10, 901, 601, 4, 3},
    };
    for (const Case& c : cases) {
        const std::vector<QRect> cells = MosaicRects(c.n, c.width, c.height);
        ASSERT_EQ(static_cast<int>(cells.size()), c.n);
        const int w = c.width / c.columns, h = c.height / c.rows;
        for (int i = 0; i < c.n; ++i)
            EXPECT_EQ(cells[static_cast<std::size_t>(i)], QRect((i % c.columns) * w, (i / c.columns) * h, w, h))
                << "n=" << c.n << " cell " << i;
    }
    EXPECT_TRUE(MosaicRects(0, 900, 600).empty());
}

// Equal shares with the remainder going to the last cell, so 901 wide in two gives 450 and 451.
TEST(TileRects, HorizontalStacksAndVerticalPutsSideBySide) {
    EXPECT_EQ(TileRects(3, 900, 600, true),
              (std::vector<QRect>{QRect(0, 0, 900, 200), QRect(0, 200, 900, 200), QRect(0, 400, 900, 200)}));
    EXPECT_EQ(TileRects(2, 901, 600, false),
              (std::vector<QRect>{QRect(0, 0, 450, 600), QRect(450, 0, 451, 600)}));
}

// The run is the largest count with (run-1) steps fitting in a third of the shorter side. With a
// step of 30 in a 600-high area that is 7, since 6×30=180 fits in 200 and 7×30=210 does not.
TEST(CascadeRects, EachWindowAStepFurtherAllInsideTheAreaAndARunEndsAtTwoThirds) {
    struct Case {
        const char* what;
        int n, width, height, step;
        int run;  // windows before the cascade starts at the top left again
    };
    // 600 high: a third is 200, so a run of 9 windows at 25 shrinks them to exactly 400.
    const Case cases[] = {
        {"one window fills the area", 1, 900, 600, 25, 1},
        {"three", 3, 900, 600, 25, 3},
        {"two thirds exactly", 9, 900, 600, 25, 9},
        {"one more starts again", 10, 900, 600, 25, 9},
        {"a step not dividing the third", 12, 900, 600, 30, 7},
        {"the narrow side counts", 6, 300, 900, 50, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<QRect> cells = CascadeRects(c.n, c.width, c.height, c.step);
        ASSERT_EQ(static_cast<int>(cells.size()), c.n);
        // Every window in a case has one size: the area less (run-1) steps each way, so the last
        // window of a run touches the bottom right.
        const QSize size(c.width - (c.run - 1) * c.step, c.height - (c.run - 1) * c.step);
        for (int i = 0; i < c.n; ++i) {
            // Window i sits (i mod run) steps in, so window number run starts again at the top
            // left.
            const int at = (i % c.run) * c.step;
            EXPECT_EQ(cells[static_cast<std::size_t>(i)], QRect(QPoint(at, at), size)) << "window " << i;
            EXPECT_TRUE(QRect(0, 0, c.width, c.height).contains(cells[static_cast<std::size_t>(i)]));
        }
    }
    EXPECT_TRUE(CascadeRects(0, 900, 600, 25).empty());
}

// Filled windows cascaded from the Window toolbar stay inside the main window's area,
// the current one in front at the bottom right of the cascade.
TEST_F(MdiTest, CascadeFromTheToolbarKeepsFilledWindowsInsideTheAreaWithTheCurrentInFront) {
    TMDIChild* a = Add("A");
    TMDIChild* b = Add("B");
    TMDIChild* c = Add("C");
    // With Shift held, maximise fills every window rather than only the active one.
    host_.shift = true;
    window_->WindowMaximizeExecute();  // every window fills the area
    host_.shift = false;
    const QRect client(0, 0, window_->ClientAreaWidth(), window_->ClientAreaHeight());
    ASSERT_EQ(GeometryOf(a), client);

    QToolButton* cascade = nullptr;
    // Found through the toolbar's widget for the WindowCascade action, so the click takes the same
    // path as a user's.
    for (QToolBar* bar : window_->findChildren<QToolBar*>())
        if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(window_->WindowCascade))) cascade = button;
    ASSERT_NE(cascade, nullptr);
    ASSERT_TRUE(cascade->isVisible());
    QTest::mouseClick(cascade, Qt::LeftButton);
    ProcessEvents();

    const QRect front = GeometryOf(c), middle = GeometryOf(b), back = GeometryOf(a);
    for (const QRect& r : {front, middle, back}) EXPECT_TRUE(client.contains(r)) << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
    EXPECT_EQ(back.topLeft(), QPoint(0, 0));
    EXPECT_GT(middle.top(), back.top());
    EXPECT_GT(front.top(), middle.top());
    // The front window's bottom right equals the area's, so the cascade sized the windows to fit
    // their run.
    EXPECT_EQ(front.bottomRight(), client.bottomRight());
    EXPECT_EQ(window_->ActiveMDIChild(), c);
    EXPECT_EQ(window_->MDIChildren(0), c) << "the current window stays in front";
}

// Index 0 is the front window: the last added or last activated. Activating one moves it to 0 and
// shifts the others back one place in their order. An index past the end gives nullptr.
TEST_F(MdiTest, MdiIndexZeroIsTheFrontWindow) {
    TMDIChild* a = Add("A");
    TMDIChild* b = Add("B");
    TMDIChild* c = Add("C");
    ASSERT_EQ(window_->MDIChildCount(), 3);
    EXPECT_EQ(window_->MDIChildren(0), c);
    EXPECT_EQ(window_->MDIChildren(1), b);
    EXPECT_EQ(window_->MDIChildren(2), a);
    EXPECT_EQ(window_->MDIChildren(3), nullptr);
    EXPECT_EQ(window_->ActiveMDIChild(), c);

    window_->ActivateMDIChild(a);
    ProcessEvents();
    EXPECT_EQ(window_->MDIChildren(0), a);
    EXPECT_EQ(window_->MDIChildren(1), c);
    EXPECT_EQ(window_->MDIChildren(2), b);
    EXPECT_EQ(window_->MDIIndexOf(b), 2);
    EXPECT_EQ(window_->ActiveMDIChild(), a);
}

// Five windows give 3 columns by 2 rows filled back-most first. A takes cell 0, C cell 2 at the
// top right, and E, the active one, cell 4 at (w, h), the middle of the bottom row.
TEST_F(MdiTest, MosaicPutsTheBackMostTopLeftAndTheActiveInTheMiddleOfTheBottomRow) {
    std::vector<TMDIChild*> children;
    for (const char* caption : {"A", "B", "C", "D", "E"}) children.push_back(Add(caption));
    window_->WindowTileMosaicExecute();
    const int w = window_->ClientAreaWidth() / 3, h = window_->ClientAreaHeight() / 2;
    EXPECT_EQ(GeometryOf(children[0]), QRect(0, 0, w, h));      // back-most
    EXPECT_EQ(GeometryOf(children[2]), QRect(2 * w, 0, w, h));
    EXPECT_EQ(GeometryOf(children[4]), QRect(w, h, w, h));      // active
}

// With B minimised four windows remain, giving 2 by 2. A takes the first cell and E, made active,
// the last.
TEST_F(MdiTest, MosaicSkipsMinimisedWindowsAndDoesNothingWhenAllAre) {
    std::vector<TMDIChild*> children;
    for (const char* caption : {"A", "B", "C", "D", "E"}) children.push_back(Add(caption));
    TMDIMain::SubWindowOf(children[1])->showMinimized();
    window_->ActivateMDIChild(children[4]);
    ProcessEvents();
    window_->WindowTileMosaicExecute();
    const int w = window_->ClientAreaWidth() / 2, h = window_->ClientAreaHeight() / 2;
    EXPECT_EQ(GeometryOf(children[0]), QRect(0, 0, w, h));
    EXPECT_EQ(GeometryOf(children[4]), QRect(w, h, w, h));
    EXPECT_TRUE(TMDIMain::SubWindowOf(children[1])->isMinimized());

    // With every window minimised, mosaic has nothing to arrange and must leave each geometry as
    // it was.
    window_->WindowMinimizeAllExecute();
    std::vector<QRect> before;
    for (TMDIChild* child : children) before.push_back(GeometryOf(child));
    window_->WindowTileMosaicExecute();
    for (std::size_t i = 0; i < children.size(); ++i) EXPECT_EQ(GeometryOf(children[i]), before[i]);
}

// The client area must equal the document viewport's size, and FillClientArea puts a moved window
// back over all of it.
TEST_F(MdiTest, MosaicWithOneWindowFillsTheClientArea) {
    TMDIChild* only = Add("Only");
    window_->WindowTileMosaicExecute();
    const QRect client(0, 0, window_->ClientAreaWidth(), window_->ClientAreaHeight());
    EXPECT_EQ(GeometryOf(only), client);
    EXPECT_EQ(client.size(), window_->MdiArea()->viewport()->size());
    TMDIMain::SubWindowOf(only)->setGeometry(5, 5, 50, 50);
    window_->FillClientArea(only);
    EXPECT_EQ(GeometryOf(only), client);
}

// Without Shift only the active window b fills the area, and a keeps its size.
TEST_F(MdiTest, MaximizeFillsTheActiveWindowOrEveryWindowWithShift) {
    TMDIChild* a = Add("A");
    TMDIChild* b = Add("B");
    const QRect client(0, 0, window_->ClientAreaWidth(), window_->ClientAreaHeight());
    window_->WindowMaximizeExecute();
    EXPECT_EQ(GeometryOf(b), client);
    EXPECT_NE(GeometryOf(a), client);
    host_.shift = true;
    window_->WindowMaximizeExecute();
    EXPECT_EQ(GeometryOf(a), client);
}

// A filled window keeps filling the area when the main window grows (a window manager
// maximising it after the first windows opened); one the user dragged away keeps its place.
TEST_F(MdiTest, FilledWindowsFollowTheAreaUntilTheUserMovesThem) {
    TMDIChild* dragged = Add("A");
    TMDIChild* filled = Add("B");
    host_.shift = true;
    window_->WindowMaximizeExecute();
    host_.shift = false;
    // The move marks this window as placed by the user, so the later resize leaves it where it is
    // while B keeps filling.
    TMDIMain::SubWindowOf(dragged)->move(40, 30);  // where the user dragged it
    ProcessEvents();
    const QRect moved = GeometryOf(dragged);

    window_->resize(1300, 900);
    ProcessEvents();
    const QRect client(0, 0, window_->ClientAreaWidth(), window_->ClientAreaHeight());
    EXPECT_GT(client.width(), 1000);
    EXPECT_EQ(GeometryOf(filled), client);
    EXPECT_EQ(GeometryOf(dragged), moved);
}

TEST_F(MdiTest, TilingFollowsTheWindowOrderFrontFirst) {
    TMDIChild* a = Add("A");
    TMDIChild* b = Add("B");
    const int width = window_->ClientAreaWidth(), height = window_->ClientAreaHeight();
    window_->WindowTileHorizontalExecute();
    EXPECT_EQ(GeometryOf(b), QRect(0, 0, width, height / 2));
    // b, added last, is in front and takes the first share; a gets the remainder, height -
    // height/2.
    EXPECT_EQ(GeometryOf(a), QRect(0, height / 2, width, height - height / 2));
    window_->WindowTileVerticalExecute();
    EXPECT_EQ(GeometryOf(b), QRect(0, 0, width / 2, height));
    EXPECT_EQ(GeometryOf(a), QRect(width / 2, 0, width - width / 2, height));
}

// room = client - fixed - lastDesign, panel = min(100, room / windows), and the last fixed panel
// takes what the switcher leaves. For 20 windows, room is 621, so each panel is 31 and the last
// fixed panel is 1000 - 79 - 620 = 301. With no windows it keeps its design width, and a negative
// room gives 0-wide panels.
TEST(SwitcherPanelWidths, PanelsAreAtMostAHundredAndTheLastFixedPanelTakesTheRest) {
    struct Case {
        int clientWidth, fixedWidths, lastDesign, windows;
        int panel, lastFixed;
    };
    const Case cases[] = {
        {1000, 79, 300, 1, 100, 821},   // one window: 100 px at the right end
        {1000, 79, 300, 20, 31, 301},   // 621 px shared by twenty
        {1000, 79, 300, 0, 0, 300},     // none: no panels
        {300, 79, 300, 2, 0, 221},      // no room at all: empty panels, never negative
    };
    for (const Case& c : cases) {
        const SwitcherWidths w = SwitcherPanelWidths(c.clientWidth, c.fixedWidths, c.lastDesign, c.windows, 100);
        EXPECT_EQ(w.panelWidth, c.panel) << c.windows;
        EXPECT_EQ(w.lastFixedWidth, c.lastFixed) << c.windows;
    }
}

TEST(TruncateSwitcherText, CutsWithDotsByModeAndKeepsAtLeastThreeCharacters) {
    // Six pixels a character makes widths easy to trace.
    const auto width = [](const QString& s) { return 6 * static_cast<int>(s.size()); };
    struct Case {
        const char* text;
        int maxWidth;
        int mode;
        const char* expected;
    };
    // 48 px allows 8 characters. Mode 0 keeps 5 and adds three dots, and mode 1 keeps the last 5
    // after them. Mode 2 needs two sets of dots, which leaves 2, raised to the 3 middle
    // characters. At 66 px mode 2 keeps 5 characters around the centre.
    const Case cases[] = {
        {"Training 2024", 78, 0, "Training 2024"},  // fits
        {"Training 2024", 48, 0, "Train..."},
        {"Training 2024", 48, 1, "... 2024"},
        {"Training 2024", 48, 2, "...ing..."},       // the three middle characters stay
        {"Training 2024", 66, 2, "...ning ..."},
        {"abc", 6, 0, "abc"},                         // 3 characters are never cut
        {"abcd", 6, 0, "abc..."},
        {"abcd", 6, 1, "...bcd"},
        {"", 0, 0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TruncateSwitcherText(QString::fromUtf8(c.text), c.maxWidth, c.mode, width).toStdString(),
                  c.expected)
            << c.text << " mode " << c.mode;
}

TEST(SwitcherTextLeft, LeftRightAndCentredByMode) {
    EXPECT_EQ(SwitcherTextLeft(100, 40, 0), 2);
    EXPECT_EQ(SwitcherTextLeft(100, 40, 1), 53);
    EXPECT_EQ(SwitcherTextLeft(100, 40, 2), 27);
}

// Sorted without regard to case. Delta, added last and therefore active, is lowered while the
// others are raised.
TEST_F(MdiTest, SwitcherListsCaptionsSortedIgnoringCaseWithTheActiveOneLowered) {
    window_->SetSwitcherEnabled(true);
    for (const char* caption : {"beta", "Alpha", "gamma", "Delta"}) Add(caption);
    EXPECT_EQ(SwitcherTexts(), QStringList({"Alpha", "beta", "Delta", "gamma"}));
    const TPanelBar& bar = *window_->StatusPanels;
    const int first = window_->FixedPanelCount();
    // The same rule as SwitcherPanelWidths, applied to the bar's width with four windows.
    const int expectedWidth = std::min(100, (bar.width() - 75 - 4 - 50) / 4);
    for (int i = first; i < bar.PanelCount(); ++i) {
        EXPECT_EQ(bar.Panel(i).width, expectedWidth);
        EXPECT_EQ(bar.Panel(i).bevel, bar.Panel(i).text == "Delta" ? TPanelBevel::Lowered : TPanelBevel::Raised);
    }
    // The switcher stands at the right end.
    EXPECT_EQ(bar.PanelRect(bar.PanelCount() - 1).right() + 1, bar.width());
}

TEST_F(MdiTest, ClickingASwitcherPanelActivatesItsWindow) {
    window_->SetSwitcherEnabled(true);
    TMDIChild* alpha = Add("Alpha");
    Add("beta");
    Add("gamma");
    ClickPanel(PanelOf("Alpha"));
    EXPECT_EQ(window_->ActiveMDIChild(), alpha);
    EXPECT_EQ(window_->MDIChildren(0), alpha);
    EXPECT_EQ(window_->StatusPanels->Panel(PanelOf("Alpha")).bevel, TPanelBevel::Lowered);
    // Once Alpha is active, the bar's tooltip names the window under the pointer.
    EXPECT_EQ(window_->StatusPanels->toolTip(), QStringLiteral("Click to switch to window [Alpha]"));
    // Fixed panels do nothing.
    ClickPanel(0);
    EXPECT_EQ(window_->ActiveMDIChild(), alpha);
}

// The two panels show the same text, so the first match is clicked each time, and each click moves
// to the other window of that caption.
TEST_F(MdiTest, TwoWindowsOfTheSameCaptionAlternateOnClicks) {
    window_->SetSwitcherEnabled(true);
    TMDIChild* first = Add("Same");
    TMDIChild* second = Add("Same");
    ASSERT_EQ(window_->ActiveMDIChild(), second);
    ClickPanel(PanelOf("Same"));
    EXPECT_EQ(window_->ActiveMDIChild(), first);
    ClickPanel(PanelOf("Same"));
    EXPECT_EQ(window_->ActiveMDIChild(), second);
    ClickPanel(PanelOf("Same"));
    EXPECT_EQ(window_->ActiveMDIChild(), first);
}

TEST_F(MdiTest, ADoubleClickOnASwitcherPanelCountsAsOneClick) {
    window_->SetSwitcherEnabled(true);
    TMDIChild* first = Add("Same");
    Add("Same");
    const QPointF at(window_->StatusPanels->PanelRect(PanelOf("Same")).center());
    const QPointF global = window_->StatusPanels->mapToGlobal(at);
    const auto send = [&](QEvent::Type type, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, global, Qt::LeftButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(window_->StatusPanels, &event);
        ProcessEvents();
    };
    QMouseEvent move(QEvent::MouseMove, at, global, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window_->StatusPanels, &move);
    // What the window system delivers for a double click.
    send(QEvent::MouseButtonPress, Qt::LeftButton);
    // Press, release, double click and release form the sequence a real double click produces.
    send(QEvent::MouseButtonRelease, Qt::NoButton);
    send(QEvent::MouseButtonDblClick, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, Qt::NoButton);
    // Had the double click counted as a second click, the two Same windows would have alternated
    // back.
    EXPECT_EQ(window_->ActiveMDIChild(), first);  // switched once, not there and back
    // The next single click is a click again.
    send(QEvent::MouseButtonPress, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, Qt::NoButton);
    // A fresh press and release switches again, so the double click left no state that swallows
    // the next click.
    EXPECT_NE(window_->ActiveMDIChild(), first);
}

// FormCloseQuery returning false vetoes the close until allowClose is set.
class RefusingChild : public TMDIChild {
public:
    using TMDIChild::TMDIChild;
    bool allowClose = false;

protected:
    bool FormCloseQuery() override { return allowClose; }
};

TEST_F(MdiTest, ClosingAWindowMarksItAndTakesItOffTheSwitcher) {
    window_->SetSwitcherEnabled(true);
    Add("Stays");
    TMDIChild* leaving = Add("Leaves");
    auto* refusing = new RefusingChild(window_.get());
    refusing->setWindowTitle("Refuses");
    window_->AddMDIChild(refusing);
    ProcessEvents();

    // A vetoed close returns false from the sub-window and leaves Closed unset.
    EXPECT_FALSE(TMDIMain::SubWindowOf(refusing)->close());
    EXPECT_FALSE(refusing->Closed);

    QPointer<TMDIChild> watch(leaving);
    EXPECT_TRUE(TMDIMain::SubWindowOf(leaving)->close());
    EXPECT_TRUE(leaving->Closed);
    // The switcher is rebuilt from a timer; calling UpdateWindowSwitcher directly skips waiting
    // for it.
    EXPECT_TRUE(window_->SwitcherTimer->isActive());  // the list is rebuilt shortly
    window_->UpdateWindowSwitcher();
    EXPECT_EQ(SwitcherTexts(), QStringList({"Refuses", "Stays"}));
    // Running deferred deletes frees the closed child, which the QPointer then reports as null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watch.isNull());  // freed after its close
    EXPECT_EQ(window_->OpenChildCount(), 2);
    // Set so the window can close when the main window is torn down.
    refusing->allowClose = true;
}

TEST_F(MdiTest, TheWindowMenuListsTheWindowsInCreationOrderWithTheCurrentChecked) {
    TMDIChild* a = Add("A&B");
    Add("C");
    window_->ActivateMDIChild(a);
    emit window_->WindowMenu1->aboutToShow();
    QStringList items;
    for (QAction* action : window_->WindowMenu1->actions())
        if (!action->isSeparator() && action->isCheckable())
            items << action->text() + (action->isChecked() ? "*" : "");
    // Items are numbered in creation order, not front order, so A stays first even though it was
    // activated last. A caption's & is doubled so the menu shows it literally.
    EXPECT_EQ(items, QStringList({"&1 A&&B*", "&2 C"}));
    // A second showing must replace the items, leaving exactly two checkable actions.
    emit window_->WindowMenu1->aboutToShow();  // rebuilt, not appended
    int checkable = 0;
    for (QAction* action : window_->WindowMenu1->actions()) checkable += action->isCheckable();
    EXPECT_EQ(checkable, 2);
}

TEST_F(MdiTest, PlacementOfADocumentWindowGoesThroughItsSubWindow) {
    TMDIChild* child = Add("Placed");
    SetFormPlacement(child, FormPlacement{10, 20, 300, 200});
    EXPECT_EQ(GeometryOf(child), QRect(10, 20, 300, 200));
    EXPECT_EQ(GetFormPlacement(child), (FormPlacement{10, 20, 300, 200}));
    SetFormPlacement(child, FormPlacement{-1, -1, -1, -1});
    EXPECT_TRUE(GetFormPlacement(child).isMaximized());
    SetFormPlacement(child, FormPlacement{0, 0, 0, 0});
    EXPECT_TRUE(GetFormPlacement(child).isMinimized());
    // All four -1 means maximised and all four 0 minimised. Any other mix is a normal placement,
    // moved inside the area: here from -1,-1 to 0,0.
    SetFormPlacement(child, FormPlacement{-1, -1, 800, 600});  // only all four -1 maximise
    EXPECT_EQ(GeometryOf(child), QRect(0, 0, 800, 600));        // moved inside the area
}

TEST_F(MdiTest, APlacedDocumentWindowIsLargeEnoughToReadAndInsideTheDocumentArea) {
    TMDIChild* child = Add("Placed");
    const QRect area = TMDIMain::SubWindowOf(child)->parentWidget()->rect();
    ASSERT_GE(area.width(), 500);
    ASSERT_GE(area.height(), 400);
    const int w = area.width();
    const int h = area.height();
    struct Case {
        FormPlacement stored;
        QRect placed;
    };
    // The least size is 200x120, and a window is then moved to lie inside the area, and cut to the
    // area when larger. {40,5000,400,1} is raised to a height of 120 and then lifted to top h-120.
    // {w-399,h-299,400,300} sticks out a pixel and moves back to w-400,h-300.
    const Case cases[] = {
        {{10, 20, 150, 100}, QRect(10, 20, 200, 120)},                // raised to the least size
        {{10, 20, 200, 120}, QRect(10, 20, 200, 120)},                // exactly the least size
        {{10, 20, 199, 121}, QRect(10, 20, 200, 121)},                // a pixel narrower
        {{40, 5000, 400, 1}, QRect(40, h - 120, 400, 120)},           // a line below the area
        {{-3000, -20, 400, 300}, QRect(0, 0, 400, 300)},              // left of and above it
        {{w - 400, h - 300, 400, 300}, QRect(w - 400, h - 300, 400, 300)},  // touching the corner
        {{w - 399, h - 299, 400, 300}, QRect(w - 400, h - 300, 400, 300)},  // a pixel beyond it
        {{0, 0, 100000, 100000}, QRect(0, 0, w, h)},                  // larger than the area
        {{5, 5, -7, 1}, QRect(5, 5, 200, 120)},                       // a size below nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stored.Left << "," << c.stored.Top << " " << c.stored.Width << "x"
                                        << c.stored.Height);
        SetFormPlacement(child, c.stored);
        EXPECT_EQ(GeometryOf(child), c.placed);
        // What is saved back is what shows.
        EXPECT_EQ(GetFormPlacement(child),
                  (FormPlacement{c.placed.x(), c.placed.y(), c.placed.width(), c.placed.height()}));
    }
}

TEST(PlacementFit, AScreenSmallerThanTheLeastSizeIsFilled) {
    // A 1x1 window on a 150x100 screen cannot reach the least size, so it gets the whole screen
    // instead.
    EXPECT_EQ(FitBounds(QRect(50, 50, 1, 1), QRect(0, 0, 150, 100)), QRect(0, 0, 150, 100));
    // A screen that does not start at the origin keeps the window on it.
    EXPECT_EQ(FitBounds(QRect(0, 0, 640, 480), QRect(1600, 100, 1024, 768)), QRect(1600, 100, 640, 480));
}

TEST(PlacementFit, AFirstStartsBoundsAreCentredInTheScreen) {
    // 0.85 of 1600x1000 is 1360x850, centred at (1600-1360)/2 = 120 and (1000-850)/2 = 75. On a
    // screen at 1600,30 half of 1000x800 is 500x400, placed at 1600+250, 30+200.
    EXPECT_EQ(CentredBounds(QRect(0, 0, 1600, 1000), 0.85), QRect(120, 75, 1360, 850));
    EXPECT_EQ(CentredBounds(QRect(1600, 30, 1000, 800), 0.5), QRect(1850, 230, 500, 400));
}

}  // namespace
}  // namespace pelm
