// The main window and the browse window: File > Browse and "/B" open one window at most,
// and a training chosen in its list opens as a training window of the main window.
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QMenu>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "app/untMain.h"
#include "core/untSave.h"
#include "main_window_fixture.h"
#include "support/test_support.h"
#include "windows/files/untBrowse.h"
#include "windows/training/untTraining.h"

namespace pelm {
namespace {

// Sends the press and then the release straight to the given widget with sendEvent, so both are
// handled before the call returns and no event loop has to run in between.
void KeyClick(QWidget* widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(widget, &press);
    QApplication::sendEvent(widget, &release);
}

class MainBrowse : public test::MainWindowTest {
protected:
    // Yields null when no browse window is open, because BrowseWindow then holds no object and
    // qobject_cast of a null pointer is null.
    TfrmBrowse* Browse() const { return qobject_cast<TfrmBrowse*>(main_->BrowseWindow.data()); }
    // Writes a training with strokes 1 to 3 under the test folder and returns its path. Slot 0 of
    // Strokes and Curves is left unused, so both vectors have four entries. A failed save is only
    // recorded by EXPECT, and the path is still returned.
    std::string SaveTraining(const std::string& name) {
        TTraining t;
        InitTraining(t);
        t.Header.Title.set("Browsed");
        t.Strokes.resize(4);  // strokes 1 to 3
        t.Curves.resize(4);
        for (std::uint16_t i = 1; i <= 3; ++i) t.Strokes[i].StrokeNumber = i;
        const std::string path = folder.file(name);
        EXPECT_TRUE(SaveTrainingAs(path, t, ContentTraining));
        return path;
    }
};

TEST_F(MainBrowse, ATrainingOpenedFromTheListBecomesATrainingWindow) {
    ::mkdir(folder.file("rows").c_str(), 0700);
    const std::string path = SaveTraining("rows/browsed.vtg");
    main_->UpdateActions();
    ASSERT_TRUE(main_->FileBrowse->isEnabled());
    // The relative "rows" is resolved against the second argument, as the directory checked below
    // shows.
    main_->ProcessParameter(QStringLiteral("/B:rows"), QString::fromStdString(folder.path().string()));
    TfrmBrowse* browse = Browse();
    ASSERT_NE(browse, nullptr);
    // gtest evaluates the streamed message only when the check fails, so front() is called only on
    // a list that is not empty.
    EXPECT_TRUE(messages.errors.empty()) << messages.errors.front();
    EXPECT_EQ(browse->lvwFiles->Directory(), folder.file("rows") + "/");
    // A second request brings the same window to the front.
    main_->FileBrowse->trigger();
    EXPECT_EQ(Browse(), browse);

    browse->fcbFilter->setCurrentIndex(3);  // training files
    ASSERT_TRUE(browse->lvwFiles->SelectPath(path));
    QWidget* view = browse->lvwFiles->Details();
    view->setFocus();
    // Return on the focused details view opens the selected file. The four strokes read back are
    // slot 0 and strokes 1 to 3 as saved.
    KeyClick(view, Qt::Key_Return);
    ASSERT_EQ(TrainingWindows().size(), 1u);
    EXPECT_EQ(TrainingWindows()[0]->TrainingRecord().Header.FileName.str(), path);
    EXPECT_EQ(TrainingWindows()[0]->TrainingRecord().Strokes.size(), 4u);
    EXPECT_TRUE(messages.errors.empty()) << messages.errors.front();
}

TEST_F(MainBrowse, TheListKeepsItsKeysWhileItHasTheFocusAndTheWindowTheOthers) {
    namespace fs = std::filesystem;
    ::mkdir(folder.file("rows").c_str(), 0700);
    const std::string path = SaveTraining("rows/browsed.vtg");
    // The view gets the focus, and with it the keys that follow, only once the main window is
    // active. qWaitForWindowActive waits for that before anything is clicked.
    main_->show();
    main_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main_.get()));
    main_->ProcessParameter(QStringLiteral("/B:rows"), QString::fromStdString(folder.path().string()));
    TfrmBrowse* browse = Browse();
    ASSERT_NE(browse, nullptr);
    browse->fcbFilter->setCurrentIndex(3);  // training files
    TKpFilelistView28* list = browse->lvwFiles;
    auto* view = qobject_cast<QTreeView*>(list->Details());
    // A click on the training's row gives the list the focus, as the user does it.
    auto clickTraining = [&] {
        // Clicks each row whose path is the training. If none matches, nothing is clicked and the
        // ASSERT below fails. Such a failure ends only the lambda, not the test.
        for (int r = 0; r < list->Model()->rowCount(); ++r) {
            if (list->Model()->Rows()[static_cast<std::size_t>(r)].path != path) continue;
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(list->Model()->index(r, 0)).center());
        }
        ASSERT_EQ(QApplication::focusWidget(), view);
        ASSERT_EQ(list->SelectedPaths(), std::vector<std::string>{path});
    };
    // A key pressed where the focus is, shortcuts first.
    auto press = [](int key, Qt::KeyboardModifiers modifiers) {
        QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key), modifiers);
    };
    // Matches the caption exactly, mnemonic ampersand included. It returns an empty sequence when
    // no popup action has that text.
    auto menuKey = [&](const char* caption) {
        for (QAction* action : list->PopupMenu()->actions())
            if (action->text() == QLatin1String(caption)) return action->shortcut();
        return QKeySequence();
    };

    clickTraining();
    // With the list focused, Ctrl+N makes a folder in the list's directory, and no training window
    // appears.
    press(Qt::Key_N, Qt::ControlModifier);
    EXPECT_TRUE(fs::is_directory(folder.file("rows/New Folder")));
    EXPECT_TRUE(TrainingWindows().empty()) << "the main window's New ran";
    press(Qt::Key_Escape, Qt::NoModifier);  // leaves the new folder's name as it is

    clickTraining();
    // Ctrl+O opens the selected training as the first training window.
    press(Qt::Key_O, Qt::ControlModifier);
    ASSERT_EQ(TrainingWindows().size(), 1u);
    EXPECT_EQ(TrainingWindows()[0]->TrainingRecord().Header.FileName.str(), path);

    // Keys the window changes: the menu shows the new one, and a key the list no longer
    // uses is the main window's again.
    EXPECT_EQ(menuKey("&New Folder..."), QKeySequence(Qt::CTRL | Qt::Key_N));
    list->ShortCuts.Key(TKpListViewAction::NewFolder) = QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N);
    list->ShortCuts.SetEnabled(TKpListViewAction::Open, false);
    // The new key and the disabled Open take effect only here, which is why the menu is checked
    // after this call.
    list->ApplyShortCuts();
    EXPECT_EQ(menuKey("&New Folder..."), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N));
    EXPECT_EQ(menuKey("&Open"), QKeySequence());
    clickTraining();
    press(Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
    // "New Folder" already exists from the first Ctrl+N, so the second one is numbered.
    EXPECT_TRUE(fs::is_directory(folder.file("rows/New Folder(2)")));
    press(Qt::Key_Escape, Qt::NoModifier);
    clickTraining();
    press(Qt::Key_N, Qt::ControlModifier);
    // Ctrl+N is no longer one of the list's keys. No third folder appears, and the main window's
    // New adds a training window to the one opened by Ctrl+O, giving two.
    EXPECT_FALSE(fs::exists(folder.file("rows/New Folder(3)")));
    EXPECT_EQ(TrainingWindows().size(), 2u) << "the main window's New did not run";
    EXPECT_TRUE(messages.errors.empty()) << messages.errors.front();
}

TEST_F(MainBrowse, TheDesktopFileKeywordOpensTheBrowseWindow) {
    const std::string desktop = folder.file("hand.ved");
    // The keyword is written in mixed case, so the check below shows it is matched regardless of
    // case. The Browse section's Directory sets the folder the list shows.
    test::PutText(desktop, "[Windows]\r\n0=bRoWsE\r\n\r\n[Browse]\r\nDirectory=" + folder.path().string() + "\r\n");
    main_->OpenAnyFile(desktop);
    ASSERT_NE(Browse(), nullptr);
    EXPECT_TRUE(messages.errors.empty()) << messages.errors.front();
    EXPECT_EQ(Browse()->lvwFiles->Directory(), folder.path().string() + "/");
    // Writing the desktop back names the window "Browse" in the keyword's usual case.
    EXPECT_EQ(main_->DesktopEntry(Browse(), desktop).value, "Browse");
}

}  // namespace
}  // namespace pelm
