// View > Layout with the row window active: the area toggles, Save Layout As and the
// layout files of the user data folder act on the row window; a hostile layout file
// given on the command line changes nothing it refuses.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>

#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "app/untMain.h"
#include "core/qdSettings.h"
#include "main_window_fixture.h"
#include "new_row_answer.h"
#include "platform/inifile.h"
#include "support/qt_wait.h"
#include "support/test_support.h"
#include "ui/filenames.h"
#include "ui/untFileDialog.h"
#include "windows/row/row_textpage.h"
#include "windows/row/untRow.h"

namespace pelm {
namespace {

namespace fs = std::filesystem;

// Stands in for the program's file dialogs while it lives: the constructor registers it and the
// destructor unregisters it, so it must go out of scope before the next dialog is asked for. Every
// save dialog's title is recorded and answered with the fixed name; open dialogs get an empty
// list.
class SaveAs : public IFileDialogs {
public:
    explicit SaveAs(QString answer) : answer_(std::move(answer)) { SetFileDialogs(this); }
    ~SaveAs() override { SetFileDialogs(nullptr); }
    QStringList getOpenFileNames(QWidget*, const QString&, const QString&, const QString&, const QString&) override {
        return {};
    }
    QString getSaveFileName(QWidget*, const QString& title, const QString&, const QString&, QString*,
                            const QString&) override {
        titles.push_back(title);
        return answer_;
    }
    std::vector<QString> titles;

private:
    QString answer_;
};

using RowLayoutMenu = test::MainWindowTest;

// The row window must be the active subwindow, and UpdateActions and LayoutMenuExecute must both
// run, before the Layout items show the row window's state; the loop checks that all five items
// are visible and enabled.
TEST_F(RowLayoutMenu, TheLayoutMenuShowsHidesSavesAndOpensTheRowWindowsLayout) {
    test::AnswerNewRow(*main_);
    ASSERT_TRUE(main_->ShowRow());
    QApplication::processEvents();
    auto* row = dynamic_cast<TfrmRow*>(main_->RowWindow.data());
    ASSERT_NE(row, nullptr);
    main_->MdiArea()->setActiveSubWindow(TMDIMain::SubWindowOf(row));
    main_->UpdateActions();
    main_->LayoutMenuExecute();
    for (QAction* a : {main_->LayoutLeftChart, main_->LayoutRightChart, main_->LayoutRightValues,
                       main_->LayoutBottomValues, main_->LayoutSaveAs}) {
        EXPECT_TRUE(a->isVisible()) << a->objectName().toStdString();
        EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
    }
    // The check marks are the row window's layout (the defaults of a fresh settings file).
    EXPECT_TRUE(main_->LayoutLeftChart->isChecked());
    EXPECT_TRUE(main_->LayoutRightChart->isChecked());
    EXPECT_FALSE(main_->LayoutRightValues->isChecked());
    EXPECT_TRUE(main_->LayoutBottomValues->isChecked());

    // Each trigger toggles one area of the row window: showing an area creates its widget, and
    // hiding one deletes it, so a hidden area is seen here as a null pointer while the other chart
    // stays.
    main_->LayoutRightValues->trigger();
    EXPECT_TRUE(row->LayoutState().RightValues);
    EXPECT_NE(row->RightValues, nullptr);
    main_->LayoutBottomValues->trigger();
    EXPECT_EQ(row->BottomValues, nullptr);
    main_->LayoutLeftChart->trigger();
    EXPECT_EQ(row->chtLeft, nullptr);
    ASSERT_NE(row->chtRight, nullptr);

    const fs::path data = GetUserDataFolder();
    {
        // The answer has no ".vrl"; the checks below expect the program to add it and to make the
        // result the current layout file name.
        SaveAs dialog(QString::fromStdString((data / "Mine").string()));
        main_->LayoutSaveAs->trigger();
        ASSERT_EQ(dialog.titles.size(), 1u);
    }
    const IniFile saved((data / "Mine.vrl").string());
    EXPECT_EQ(main_->RowLayoutFileName, (data / "Mine.vrl").string());
    EXPECT_TRUE(saved.readBool("Row", "RightValues", false));
    EXPECT_FALSE(saved.readBool("Row", "BottomValues", true));
    EXPECT_FALSE(saved.readBool("Row", "LeftChart", true));
    // The right value area was only just shown, so its items are written out as the row window
    // holds them; the text is compared whole.
    EXPECT_EQ(saved.readString("RowRight", "Items", ""), "0.0 1.5 2.7 3.11");

    // A layout file in the menu opens into the row window and sets the marks again.
    test::PutText(data / "Video.vrl", "[Row]\r\nRightIndex=-3\r\nLeftChart=1\r\nBottomValues=1\r\n");
    // Run again after Video.vrl is written, so the file items are rebuilt from the data folder and
    // list the new file.
    main_->LayoutMenuExecute();
    // If two items carry the same text, the loop keeps the last one.
    QAction* video = nullptr;
    for (QAction* item : main_->LayoutFileItems())
        if (item->text() == QStringLiteral("Video.vrl")) video = item;
    ASSERT_NE(video, nullptr);
    EXPECT_TRUE(video->isEnabled());
    video->trigger();
    // The file names only three keys, yet all three areas follow it, and the menu's check marks
    // are set again from the row window.
    EXPECT_EQ(row->LayoutState().RightIndex, -3);
    EXPECT_NE(row->vvwVideo, nullptr);
    EXPECT_NE(row->chtLeft, nullptr);
    EXPECT_NE(row->BottomValues, nullptr);
    EXPECT_TRUE(main_->LayoutLeftChart->isChecked());
    EXPECT_TRUE(main_->LayoutBottomValues->isChecked());
}

// The Text page's boxes as '0'/'1', in display order.
std::string TickedBoxes(const TfrmRow& row) {
    // One character per check box, so the string's length is the number of boxes.
    std::string ticks;
    for (const QCheckBox* box : row.tshText->cbxCheckParams) ticks += box->isChecked() ? '1' : '0';
    return ticks;
}

// Gives UTF-16 little-endian bytes: the FF FE byte order mark, then each ASCII character followed
// by a zero byte, e.g. "[R" becomes FF FE 5B 00 52 00.
std::string Utf16(std::string_view ascii) {
    std::string bytes = "\xFF\xFE";
    for (const char c : ascii) bytes += {c, '\0'};
    return bytes;
}

// Each case starts a new main window whose settings file ticks "011" and gives the bottom area two
// items, opens the row window with /R and then loads the hostile file with /L:. Afterwards the
// boxes, the log and the settings stored at close must show that the file changed nothing it
// refused.
TEST_F(RowLayoutMenu, AHostileLayoutFileFromTheCommandLineLeavesTheTextPageAndTheSettingsAsTheyWere) {
    struct Case {
        const char* name;
        std::function<void(const std::string& path)> make;
        const char* logSays;
        bool unreadable;  // the value areas keep their items, as they were before the file
    };
    // 1 << 20 is 1,048,576 characters, far more flags than the 41 parameters, and a number too
    // long to parse when an "x" is appended.
    const std::string megabyteOfOnes(1u << 20, '1');
    const std::string layout = "[Row]\r\nCheckParams=1111111\r\n[RowBottom]\r\nItems=0.0\r\n";
    // In "too large" a valid layout comes first and a comment line of 2u << 20 (2,097,152) dashes
    // follows, so only the size can refuse it. The pipe, folder, UTF-16 and junk cases are refused
    // before any key is read, as their log texts show.
    const Case cases[] = {
        {"letter", [](const std::string& p) { test::PutText(p, "[Row]\r\nCheckParams=0101x1\r\n"); },
         "CheckParams: holds characters other than 0 and 1; kept \"011", false},
        {"megabyte", [&](const std::string& p) { test::PutText(p, "[Row]\r\nCheckParams=" + megabyteOfOnes + "\r\n"); },
         "CheckParams: holds more flags than there are parameters (41)", false},
        {"long number",
         [&](const std::string& p) { test::PutText(p, "[Row]\r\nUpdateParams=" + megabyteOfOnes + "x\r\n"); },
         "UpdateParams=\"1111111111", false},
        {"too large",
         [&](const std::string& p) { test::PutText(p, layout + ";" + std::string(2u << 20, '-') + "\r\n"); },
         "cannot be read: The file is too large", true},
        {"pipe", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
         "cannot be read: Not a regular file", true},
        {"folder", [](const std::string& p) { std::filesystem::create_directory(p); }, "cannot be read: Is a directory", true},
        {"utf-16", [&](const std::string& p) { test::PutText(p, Utf16(layout)); }, "cannot be read: it is no INI text", true},
        {"junk", [&](const std::string& p) { test::PutText(p, std::string("\x7F" "ELF\x02\x01\x01\0\n", 9) + layout); },
         "cannot be read: it is no INI text", true},
    };
    // "011" padded with 38 zeros gives 41 flags, one per check box, the same count the "megabyte"
    // log text names.
    const std::string ticked = "011" + std::string(38, '0');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewMain();
        // Written after NewMain and before /R, so the row window reads these values when it opens.
        test::PutText(GetIniFileName(1), "[Row]\r\nCheckParams=011\r\n[RowBottom]\r\nItems=0.1 0.6\r\n");
        const std::string file = folder.file(std::string(c.name) + ".vrl");
        c.make(file);
        test::AnswerNewRow(*main_);
        const QString here = QString::fromStdString(folder.path().string());
        // "/R" works as the command line's row switch; the second argument is the working folder
        // that relative names are resolved against.
        main_->ProcessParameter(QStringLiteral("/R"), here);
        auto* row = dynamic_cast<TfrmRow*>(main_->RowWindow.data());
        ASSERT_NE(row, nullptr);
        ASSERT_EQ(TickedBoxes(*row), ticked);
        main_->ProcessParameter(QStringLiteral("/L:") + QString::fromStdString(file), here);
        QApplication::processEvents();

        EXPECT_EQ(TickedBoxes(*row), ticked);
        const std::string log = row->memLog->toPlainText().toStdString();
        EXPECT_NE(log.find("Layout \"" + file + "\""), std::string::npos) << log.substr(0, 300);
        EXPECT_NE(log.find(c.logSays), std::string::npos) << log.substr(0, 300);
        EXPECT_LT(log.size(), 1000u);  // a refused megabyte is not copied onto the page

        // Closing the row window stores its settings into the file read back below; the bottom
        // items are checked only for unreadable files, because a readable file may still set them.
        ASSERT_TRUE(TMDIMain::SubWindowOf(row)->close());
        QApplication::processEvents();
        const IniFile saved(GetIniFileName(1));
        EXPECT_EQ(saved.readString("Row", "CheckParams", ""), ticked);
        if (c.unreadable) {
            EXPECT_EQ(saved.readString("RowBottom", "Items", ""), "0.1 0.6");
        }
        // remove_all also deletes the folder case and the pipe, which a plain file removal might
        // not.
        std::filesystem::remove_all(file);
    }
}

// ---- Layout files under names that are not plain ---------------------------------------

// The save dialog as a user answers it: Return on the name it proposes, or a name typed in.
class LayoutSaveDialog : public IFileDialogs {
public:
    // An empty typed name stands for pressing Return: the dialog's proposal comes back unchanged.
    // Otherwise the typed bytes are converted with FileNameToQString, as the program converts file
    // names.
    explicit LayoutSaveDialog(std::string typed) : typed_(std::move(typed)) { SetFileDialogs(this); }
    ~LayoutSaveDialog() override { SetFileDialogs(nullptr); }
    QStringList getOpenFileNames(QWidget*, const QString&, const QString&, const QString&, const QString&) override {
        return {};
    }
    QString getSaveFileName(QWidget*, const QString&, const QString& proposedName, const QString&, QString*,
                            const QString&) override {
        // Kept so a test can check the name the program proposed.
        proposed = proposedName;
        return typed_.empty() ? proposedName : FileNameToQString(typed_);
    }
    QString proposed;

private:
    std::string typed_;
};

class RowLayoutFiles : public test::MainWindowTest {
protected:
    // The program started as a user starts it: the command line's items (the file system's
    // bytes, as the program decodes them) run once the main window is on the screen.
    TfrmRow* StartWithCommandLine(const std::vector<std::string>& arguments, const std::string& workingFolder) {
        // Items are decoded with DecodeFileName, as the program decodes its real command line, so
        // names that are not UTF-8 pass through the same path. The new-session answer is set
        // before show because /R opens that dialog during the start.
        NewMain();
        QStringList items;
        for (const std::string& argument : arguments) items << DecodeFileName(argument.c_str());
        main_->SetCommandLineItems(items, FileNameToQString(workingFolder));
        test::AnswerNewRow(*main_);
        main_->show();
        // Every item has run once the start's splash has gone.
        EXPECT_TRUE(test::PumpUntil([this] { return main_->RowWindow != nullptr && main_->Splash() == nullptr; }));
        main_->activateWindow();
        // The keyboard tests below need the main window to be the active window, not only to
        // exist.
        EXPECT_TRUE(test::PumpUntil([this] { return QApplication::activeWindow() == main_.get(); }, 5000));
        return dynamic_cast<TfrmRow*>(main_->RowWindow.data());
    }
    // View > Layout opened with the keyboard; the submenu is left open.
    QMenu* OpenLayoutMenu() {
        // Alt+V opens the View menu. Each step checks that the popup now active is the expected
        // menu and returns null otherwise, so callers can assert on the result.
        QTest::keyClick(main_.get(), Qt::Key_V, Qt::AltModifier);
        QMenu* view = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (view != main_->View1) return nullptr;
        if (!MoveTo(view, main_->Layout_Menu)) return nullptr;
        QTest::keyClick(view, Qt::Key_Right);
        QMenu* layout = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        return layout == main_->Layout1 ? layout : nullptr;
    }
    // Presses Down at most 60 times; it returns false if the target never becomes active, e.g.
    // when the item is absent from the menu.
    static bool MoveTo(QMenu* menu, QAction* target) {
        for (int i = 0; i < 60 && menu->activeAction() != target; ++i) QTest::keyClick(menu, Qt::Key_Down);
        return menu->activeAction() == target;
    }
    // Chooses an item of the open Layout submenu with the arrow keys and Return.
    bool Choose(QMenu* layout, QAction* item) {
        if (!MoveTo(layout, item)) return false;
        QTest::keyClick(layout, Qt::Key_Return);
        // The offscreen platform gives the activation back to no window when a menu closes.
        main_->activateWindow();
        return test::PumpUntil([this] { return QApplication::activeWindow() == main_.get(); }, 5000);
    }
    // Bottom values off, then Save Layout As, answered by the dialog in place.
    void HideBottomValuesAndSave() {
        // The menu is opened a second time because choosing an item closes it.
        QMenu* layout = OpenLayoutMenu();
        ASSERT_NE(layout, nullptr);
        ASSERT_TRUE(Choose(layout, main_->LayoutBottomValues));
        layout = OpenLayoutMenu();
        ASSERT_NE(layout, nullptr);
        ASSERT_TRUE(Choose(layout, main_->LayoutSaveAs));
    }
    // Only ".vrl" names are collected; the test uses them to show that a save wrote no second file
    // under another spelling of the name.
    static std::set<std::string> LayoutFilesIn(const std::string& folder) {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.path().extension() == ".vrl") names.insert(entry.path().filename().string());
        return names;
    }
};

// The names every layout case below goes by: the folder the user data lives in (as the
// home folder's name) and the layout file's own name.
struct LayoutName {
    const char* what;
    // The home folder's name; the tests set HOME to a folder of this name, so its bytes appear in
    // the data folder's path.
    std::string home;
    std::string file;
};

const std::vector<LayoutName>& LayoutNames() {
    // Cases in order: all-ASCII names, names of valid multibyte UTF-8, a file name with a byte
    // that is not valid UTF-8, and a folder name with such a byte. "plain 2" keeps each case's
    // home folder apart.
    static const std::vector<LayoutName> names = {
        {"plain", "plain", "Fast.vrl"},
        {"Cyrillic", "\xd0\xb4\xd0\xbe\xd0\xbc", "\xd0\xb1\xd1\x8b\xd1\x81\xd1\x82\xd1\x80\xd0\xbe.vrl"},
        {"a file name byte that is not UTF-8", "plain 2", "caf\xe9.vrl"},
        {"a folder byte that is not UTF-8", "h\xf6me", "fast.vrl"},
    };
    return names;
}

// The opposite of a fresh row window's left chart and right values, so a loaded file shows up in
// the layout state.
constexpr const char* kLayoutText = "[Row]\r\nLeftChart=0\r\nRightValues=1\r\nBottomValues=1\r\n";

TEST_F(RowLayoutFiles, ALayoutFileChosenInTheLayoutMenuLoadsAndSavesUnderItsOwnName) {
    for (const LayoutName& name : LayoutNames()) {
        SCOPED_TRACE(name.what);
        const std::string homeFolder = folder.file(name.home);
        fs::create_directories(homeFolder);
        // GetUserDataFolder is called only after HOME is set; its result is joined directly to the
        // file name, so it is expected to end in a separator.
        const test::ScopedEnv useHome("HOME", homeFolder);
        const std::string data = GetUserDataFolder();
        const std::string layoutFile = data + name.file;
        test::PutText(layoutFile, kLayoutText);
        TfrmRow* row = StartWithCommandLine({"/R"}, homeFolder);
        ASSERT_NE(row, nullptr);
        // A fresh row window shows the left chart, so the check after the menu choice proves the
        // file was loaded.
        ASSERT_TRUE(row->LayoutState().LeftChart);

        QMenu* layout = OpenLayoutMenu();
        ASSERT_NE(layout, nullptr);
        // The new data folder holds only the file just written, so the menu must list exactly one
        // layout file.
        ASSERT_EQ(main_->LayoutFileItems().size(), 1);
        ASSERT_TRUE(Choose(layout, main_->LayoutFileItems().front()));
        EXPECT_EQ(main_->RowLayoutFileName, layoutFile);
        EXPECT_FALSE(row->LayoutState().LeftChart);
        EXPECT_EQ(row->chtLeft, nullptr);
        EXPECT_NE(row->RightValues, nullptr);

        // Return in the save dialog keeps the name the layout came from.
        LayoutSaveDialog dialog({});
        HideBottomValuesAndSave();
        EXPECT_EQ(dialog.proposed, FileNameToQString(layoutFile));
        EXPECT_EQ(main_->RowLayoutFileName, layoutFile);
        const IniFile saved(layoutFile);
        EXPECT_FALSE(saved.readBool("Row", "LeftChart", true));
        EXPECT_TRUE(saved.readBool("Row", "RightValues", false));
        EXPECT_FALSE(saved.readBool("Row", "BottomValues", true));
        // Saving must overwrite the file the layout came from and leave no other layout file
        // beside it.
        EXPECT_EQ(LayoutFilesIn(data), std::set<std::string>{name.file});
    }
}

TEST_F(RowLayoutFiles, ALayoutNamedOnTheCommandLineIsTheFileThatIsLoadedAndSaved) {
    struct Case {
        LayoutName name;
        bool relative;      // named from the working folder
        bool extension;     // given with its ".vrl"
        std::string saveAs; // typed in the save dialog (beside the layout); empty: the proposal
    };
    const std::vector<LayoutName>& names = LayoutNames();
    const Case cases[] = {
        {names[0], false, true, ""},
        {names[1], true, false, ""},
        {names[1], false, true, "\xd0\xba\xd0\xbe\xd0\xbf\xd0\xb8\xd1\x8f.vrl"},
        {names[2], false, false, ""},
        {names[2], true, true, "d\xe9j\xe0.vrl"},
        {names[3], true, false, ""},
        {names[3], false, true, "copy.vrl"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name.what) + (c.relative ? ", relative" : ", full") +
                     (c.extension ? ", with extension" : ", without extension") + ", saved as \"" + c.saveAs + "\"");
        // The work folder lies under the case's home-named folder, so a non-UTF-8 folder byte is
        // part of the path given on the command line.
        const std::string work = folder.file(c.name.home) + "/work";
        fs::create_directories(work);
        const std::string layoutFile = work + "/" + c.name.file;
        test::PutText(layoutFile, kLayoutText);
        std::string argument = c.relative ? c.name.file : layoutFile;
        if (!c.extension) argument.resize(argument.size() - 4);
        TfrmRow* row = StartWithCommandLine({"/R", "/L:" + argument}, work);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(main_->RowLayoutFileName, layoutFile);
        EXPECT_FALSE(row->LayoutState().LeftChart);
        EXPECT_NE(row->RightValues, nullptr);

        const std::string target = c.saveAs.empty() ? layoutFile : work + "/" + c.saveAs;
        LayoutSaveDialog dialog(c.saveAs.empty() ? std::string() : target);
        HideBottomValuesAndSave();
        EXPECT_EQ(dialog.proposed, FileNameToQString(GetUserDataFolder() + c.name.file));
        EXPECT_EQ(main_->RowLayoutFileName, c.saveAs.empty() ? GetUserDataFolder() + c.name.file : target);
        const std::string written = c.saveAs.empty() ? GetUserDataFolder() + c.name.file : target;
        const IniFile saved(written);
        EXPECT_FALSE(saved.readBool("Row", "LeftChart", true));
        EXPECT_FALSE(saved.readBool("Row", "BottomValues", true));
        // Both the work folder and the copy in the data folder are removed, so a later case over
        // the same home folder starts with neither.
        fs::remove_all(work);
        fs::remove(GetUserDataFolder() + c.name.file);
    }
}

}  // namespace
}  // namespace pelm
