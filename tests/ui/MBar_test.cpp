/*
 * Tests the toolbars that TMenuBar builds from a main window's menus and the layout it keeps in
 * the settings file. Each menu gets one toolbar, holding buttons for visible items that have a
 * picture and are not kept to the menu, and spacers only where a button follows. Captions are
 * cleaned, a popup toggles each toolbar, and a [Toolbars] section is read at build time and
 * written back. MenuWindow builds the same fixed menus for every test, points the bar at the
 * fixture's temporary pelm.ini and builds the toolbars. Each test then inspects the bar, the
 * window or the stored text.
 */
#include "ui/MBar.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>
#include <memory>
#include <string>

#include "platform/inifile.h"
#include "ui/untFormMain.h"
#include "ui_test_util.h"

namespace pelm {
namespace {

using test::ProcessEvents;

// A window with a menu of every kind of item the bar must tell apart.
class MenuWindow {
public:
    explicit MenuWindow(const std::string& settings) {
        window = std::make_unique<QMainWindow>();
        // Every item with a picture shares this one icon; Undo and Plain are added without it and
        // must get no button.
        const QIcon icon = ActionIcon(QStringLiteral("document-open-symbolic"));
        QMenu* file = window->menuBar()->addMenu(QStringLiteral("&File"));
        open = file->addAction(icon, QStringLiteral("&Open"));
        save = file->addAction(icon, QStringLiteral("&Save"));
        SetMenuOnly(file->addAction(icon, QStringLiteral("Save &As")));  // a picture, no button
        file->addSeparator();                                   // followed by a hidden item
        file->addAction(icon, QStringLiteral("&Print"))->setVisible(false);
        file->addSeparator();                                   // followed by a button
        exit = file->addAction(icon, QStringLiteral("E&xit"));
        QMenu* edit = window->menuBar()->addMenu(QStringLiteral("&Edit"));
        edit->addAction(QStringLiteral("&Undo"));               // no image
        SetMenuOnly(edit->addAction(icon, QStringLiteral("&Redo")));  // kept to the menu
        QMenu* view = window->menuBar()->addMenu(QStringLiteral("&View"));
        // View holds only a hidden item and Edit only Undo (no picture) and the menu-only Redo, so
        // neither menu gets a toolbar.
        view->addAction(icon, QStringLiteral("&Zoom"))->setVisible(false);
        // This caption exercises the cleaning: the '&' signs and '!' drop out, leaving the two
        // blanks of "Analyse  Go".
        QMenu* analyse = window->menuBar()->addMenu(QStringLiteral("&Analyse && Go!"));
        chart = analyse->addAction(icon, QStringLiteral("&Chart"));
        analyse->addSeparator();
        analyse->addAction(QStringLiteral("&Plain"));           // separator before no image
        // SetFilename precedes BuildToolbars, and the layout tests expect stored visibility and
        // rows to hold as soon as construction ends.
        bar = std::make_unique<TMenuBar>(window.get());
        bar->SetFilename(settings);
        bar->BuildToolbars();
    }
    // The bar goes first, while the window it was built on still exists; tests that read the
    // settings do so only after this.
    ~MenuWindow() { bar.reset(); }

    std::unique_ptr<QMainWindow> window;
    std::unique_ptr<TMenuBar> bar;
    QAction* open = nullptr;
    QAction* save = nullptr;
    QAction* exit = nullptr;
    QAction* chart = nullptr;
};

// What a toolbar holds: "button:<text>" or "spacer".
QStringList Contents(const QToolBar* toolbar) {
    // Actions without a widget are skipped; any non-button widget counts as a spacer and is
    // reported by its width, so "spacer:10" also checks its size.
    QStringList items;
    for (QAction* action : toolbar->actions()) {
        QWidget* widget = toolbar->widgetForAction(action);
        if (qobject_cast<QToolButton*>(widget))
            items << QStringLiteral("button:") + action->text();
        else if (widget)
            items << QStringLiteral("spacer:%1").arg(widget->width());
    }
    return items;
}

class MenuBarTest : public ::testing::Test {
protected:
    // Each test gets its own pelm.ini in a fresh temporary folder; it is absent until a test
    // writes it.
    std::string Settings() const { return dir_.file("pelm.ini"); }
    test::TempFolder dir_;
};

TEST(CleanToolbarCaption, KeepsBlanksDashesDigitsAndAsciiLetters) {
    struct Case {
        const char* caption;
        const char* expected;
    };
    // Only blanks, dashes, digits and ASCII letters survive: '&', parentheses and '!' go, and the
    // two non-ASCII bytes of the fifth caption are removed, leaving "bersicht".
    const Case cases[] = {
        {"&File", "File"},
        {"&Analyse && Go!", "Analyse  Go"},
        {"Tile M&osaic", "Tile Mosaic"},
        {"Row-2 (live)", "Row-2 live"},
        {"\xC3\x9C" "bersicht", "bersicht"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(TMenuBar::CleanToolbarCaption(c.caption), c.expected) << c.caption;
}

TEST_F(MenuBarTest, BuildsAToolbarPerMenuWithVisibleImagesNotKeptToTheMenuAndSpacersBeforeButtonsOnly) {
    MenuWindow w(Settings());
    QStringList captions;
    for (QToolBar* toolbar : w.bar->Toolbars()) captions << toolbar->windowTitle();
    EXPECT_EQ(captions, QStringList({"File", "Analyse  Go"}));
    // Trace of File: Open, Save, Save As (menu-only, no button), separator, Print (hidden, so no
    // spacer), separator before Exit (spacer of 10), Exit.
    EXPECT_EQ(Contents(w.bar->Toolbar("File")),
              QStringList({"button:&Open", "button:&Save", "spacer:10", "button:E&xit"}));
    // Plain has no picture, so the separator before it leaves no spacer and Chart stands alone.
    EXPECT_EQ(Contents(w.bar->Toolbar("Analyse  Go")), QStringList({"button:&Chart"}));
    // No stored layout: everything shows and the bar keeps only its top edge.
    EXPECT_FALSE(w.bar->RestoredVisible());
    for (QToolBar* toolbar : w.bar->Toolbars()) EXPECT_TRUE(w.bar->ToolbarVisible(toolbar));
}

TEST_F(MenuBarTest, ThePopupListsToolbarsInMenuOrderAndTogglesThem) {
    MenuWindow w(Settings());
    // The caller owns the returned menu; its entries are checked while their toolbar shows, and
    // triggering one hides or shows it.
    std::unique_ptr<QMenu> popup(w.bar->BuildPopupMenu());
    ASSERT_EQ(popup->actions().size(), 2);
    EXPECT_EQ(popup->actions()[0]->text(), QStringLiteral("File"));
    EXPECT_EQ(popup->actions()[1]->text(), QStringLiteral("Analyse  Go"));
    EXPECT_TRUE(popup->actions()[0]->isChecked());
    popup->actions()[0]->trigger();
    EXPECT_FALSE(w.bar->ToolbarVisible(w.bar->Toolbar("File")));
    EXPECT_TRUE(w.bar->Toolbar("File")->isHidden());
    EXPECT_TRUE(w.bar->ToolbarVisible(w.bar->Toolbar("Analyse  Go")));
    // A popup built again reflects the visibility changed by the trigger above.
    std::unique_ptr<QMenu> again(w.bar->BuildPopupMenu());
    EXPECT_FALSE(again->actions()[0]->isChecked());
    EXPECT_TRUE(again->actions()[1]->isChecked());
    // The item index counts the same way when called directly.
    w.bar->ToolbarItemClick(1);
    EXPECT_FALSE(w.bar->ToolbarVisible(w.bar->Toolbar("Analyse  Go")));
}

TEST_F(MenuBarTest, ANewLayoutSectionListsTheToolbarsInMenuOrder) {
    // Only an unrelated section exists, so the bar must add [Toolbars] itself; the braces close
    // the window before the file is read.
    test::PutText(Settings(), "[View]\r\nMenu=1\r\n");
    { MenuWindow w(Settings()); }
    const std::string text = test::FileText(Settings());
    const std::size_t file = text.find("File=");
    const std::size_t analyse = text.find("Analyse  Go=");
    ASSERT_NE(file, std::string::npos) << text;
    ASSERT_NE(analyse, std::string::npos) << text;
    EXPECT_LT(text.find("[Toolbars]"), file);
    EXPECT_LT(file, analyse) << text;
}

TEST_F(MenuBarTest, LayoutKeysRoundTripAndAHiddenToolbarStaysHidden) {
    // The third number hides File (0) and shows Analyse (1); File's second number, 26 against
    // Analyse's 0, puts it on a later row.
    test::PutText(Settings(), "[Toolbars]\r\nFile=0 26 0\r\nAnalyse  Go=0 0 1\r\n");
    {
        MenuWindow w(Settings());
        EXPECT_TRUE(w.bar->RestoredVisible());
        QToolBar* file = w.bar->Toolbar("File");
        QToolBar* analyse = w.bar->Toolbar("Analyse  Go");
        EXPECT_FALSE(w.bar->ToolbarVisible(file));
        EXPECT_TRUE(w.bar->ToolbarVisible(analyse));
        // File is on the second row: a break stands before it.
        EXPECT_TRUE(w.window->toolBarBreak(file));
        EXPECT_FALSE(w.window->toolBarBreak(analyse));
        // A rebuild replaces the toolbars instead of adding to them.
        w.bar->BuildToolbars();
        // Pending events run first, so toolbars the rebuild let go of are not counted if their
        // removal is deferred.
        ProcessEvents();
        EXPECT_EQ(w.window->findChildren<QToolBar*>().size(), 2);
        EXPECT_TRUE(w.window->toolBarBreak(w.bar->Toolbar("File")));
    }
    // An untouched layout is written back exactly as it was read.
    IniFile ini(Settings());
    EXPECT_EQ(ini.readString("Toolbars", "File", ""), "0 26 0");
    EXPECT_EQ(ini.readString("Toolbars", "Analyse  Go", ""), "0 0 1");
    {
        MenuWindow w(Settings());
        EXPECT_FALSE(w.bar->ToolbarVisible(w.bar->Toolbar("File")));
    }
}

TEST_F(MenuBarTest, PositionsOnScreenAreStoredAsRowsAndOrder) {
    test::PutText(Settings(), "[Toolbars]\r\nFile=0 26 1\r\nAnalyse  Go=0 0 1\r\n");
    {
        MenuWindow w(Settings());
        // The window is sized and shown so the toolbars get real geometry: the first row reports
        // top 0 and the second a positive top.
        w.window->resize(800, 600);
        w.window->show();
        ProcessEvents();
        int left = -1, top = -1;
        w.bar->ToolbarPosition(w.bar->Toolbar("Analyse  Go"), left, top);
        EXPECT_EQ(top, 0);
        w.bar->ToolbarPosition(w.bar->Toolbar("File"), left, top);
        EXPECT_GT(top, 0);  // the second row, whatever its pixel height
    }
    // The layout stored on closing puts File on a row of its own again.
    MenuWindow w(Settings());
    EXPECT_TRUE(w.window->toolBarBreak(w.bar->Toolbar("File")));
}

TEST_F(MenuBarTest, MalformedStoredValuesFallBackToDefaults) {
    // Each value breaks the three-integer form: a word, two or four numbers, a double blank, a
    // non-numeric first field, an empty value, and a number too large for a 32-bit int.
    const char* values[] = {"abc", "1 2", "1 2 3 4", "1  2 3", "x 0 1", "", "99999999999 0 1"};
    for (const char* value : values) {
        test::PutText(Settings(), std::string("[Toolbars]\r\nFile=") + value + "\r\n");
        MenuWindow w(Settings());
        ASSERT_NE(w.bar->Toolbar("File"), nullptr) << value;
        // A malformed value counts as no stored layout: File shows and RestoredVisible stays
        // false.
        EXPECT_TRUE(w.bar->ToolbarVisible(w.bar->Toolbar("File"))) << value;
        EXPECT_FALSE(w.bar->RestoredVisible()) << value;
    }
}

TEST_F(MenuBarTest, DoubleWidthDoublesTheButtonsAndTheToolbarFollows) {
    MenuWindow w(Settings());
    QToolBar* file = w.bar->Toolbar("File");
    auto* button = qobject_cast<QToolButton*>(file->widgetForAction(w.open));
    ASSERT_NE(button, nullptr);
    const int normalButton = button->sizeHint().width();
    const int normalBar = file->sizeHint().width();
    w.bar->SetDoubleWidth(true);
    EXPECT_EQ(button->minimumWidth(), 2 * normalButton);
    // File has three buttons (Open, Save, Exit), so the toolbar must widen by at least three
    // normal button widths.
    EXPECT_GE(file->sizeHint().width(), normalBar + 3 * normalButton);  // three buttons grew
    w.bar->SetDoubleWidth(false);
    // Turning double width off clears the minimum width to 0 rather than halving it.
    EXPECT_EQ(button->minimumWidth(), 0);
}

TEST_F(MenuBarTest, NothingIsWrittenToAReadOnlyFile) {
    const std::string before = "[Toolbars]\r\nFile=0 0 1\r\n";
    test::PutText(Settings(), before);
    // With the file read-only, hiding File below would otherwise be stored, yet the text must stay
    // byte for byte as before.
    std::filesystem::permissions(Settings(), std::filesystem::perms::owner_read);
    {
        MenuWindow w(Settings());
        w.bar->ToolbarItemClick(0);  // hides File
    }
    EXPECT_EQ(test::FileText(Settings()), before);
}

}  // namespace
}  // namespace pelm
