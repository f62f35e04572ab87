// The file list's pieces that reach the desktop, driven as a user drives them in the
// browse window: a drag out of the list, files dropped on the window, the "Send To" menu,
// Properties through a stand-in file manager on a private bus, and F4 on the path combo.
#include "windows/files/TKpFilelistView28.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QDrag>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <filesystem>
#include <functional>

#include "app/private_bus.h"
#include "support/desktop_opener.h"
#include "support/qt_wait.h"
#include "support/test_support.h"
#include "windows/files/send_to.h"
#include "windows/files/untBrowse.h"

namespace pelm {
namespace {

namespace fs = std::filesystem;

// Lets the browse window open files without a main window: every open reports success and progress
// is dropped.
class QuietBrowseHost : public IBrowseHost {
public:
    bool OpenTrainingFile(const std::string&) override { return true; }
    void ReadProgress(double) override {}
    TColor DialogColor() const override { return 0x00C0C0C0; }
};

// Finds the row by its exact path string and returns the centre of its first cell in the details
// view; an unlisted path yields QPoint(0, 0).
QPoint RowCentre(TKpFilelistView28* list, const std::string& path) {
    for (int r = 0; r < list->Model()->rowCount(); ++r) {
        if (list->Model()->Rows()[static_cast<std::size_t>(r)].path == path)
            return list->Details()->visualRect(list->Model()->index(r, 0)).center();
    }
    return {};
}

void Reach(QMenu* menu, const QString& entry) {
    // At most 40 steps down, so an entry the menu lacks ends in the failed assertions below
    // instead of an endless loop.
    for (int i = 0; i < 40 && (menu->activeAction() == nullptr || menu->activeAction()->text() != entry); ++i)
        QTest::keyClick(menu, Qt::Key_Down);
    // An ASSERT in a void helper only returns from the helper; the caller goes on, so a failure
    // here also shows as later failures.
    ASSERT_NE(menu->activeAction(), nullptr) << entry.toStdString();
    ASSERT_EQ(menu->activeAction()->text(), entry);
}

// The context menu as a right click on the first selected entry opens it, then the entry
// reached with the arrow keys (Right into a sub-menu) and taken with Return.
void ChooseFromMenu(TKpFilelistView28* list, const QString& entry, const QString& subEntry = {}) {
    QAbstractItemView* view = list->Details();
    // With nothing selected, the click lands 5 px inside the viewport's lower-left corner instead
    // of on a selected row.
    const QPoint at = list->SelectedPaths().empty() ? QPoint(5, view->viewport()->height() - 5)
                                                    : RowCentre(list, list->SelectedPaths().front());
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
    // The event is delivered synchronously; the test can go on because the menu is then open as a
    // popup, which activePopupWidget returns.
    QApplication::sendEvent(view->viewport(), &event);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    Reach(menu, entry);
    if (subEntry.isEmpty()) {
        QTest::keyClick(menu, Qt::Key_Return);
        return;
    }
    // Right opens the highlighted entry's sub-menu, which becomes the active popup in place of its
    // parent.
    QTest::keyClick(menu, Qt::Key_Right);
    auto* sub = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(sub, nullptr);
    ASSERT_NE(sub, menu);
    Reach(sub, subEntry);
    QTest::keyClick(sub, Qt::Key_Return);
}

// The browse window on a folder "data" with two text files, a picture and a sub-folder,
// and a folder "other" beside it.
class ListOnTheDesktop : public ::testing::Test {
protected:
    ListOnTheDesktop() {
        // "data" is listed before "data/sub", since each mkdir creates one level only.
        for (const char* name : {"data", "data/sub", "other"}) ::mkdir(folder.file(name).c_str(), 0700);
        test::PutText(folder.file("data/notes.txt"), "caf\xe9 au lait");  // Windows-1252
        test::PutText(folder.file("data/plan.txt"), "row 5000 m");
        QImage picture(3, 2, QImage::Format_RGB32);
        picture.fill(Qt::red);
        picture.save(QString::fromStdString(folder.file("data/red.png")));
        // Filter=10 matches the index the Properties test sets by hand when it loads without a
        // settings file.
        test::PutText(folder.file("pelm.ini"), "[Browse]\r\nFilter=10\r\n");
        // host is declared before window and so outlives the window that refers to it.
        window = std::make_unique<TfrmBrowse>(nullptr, host);
        window->resize(802, 542);
        window->show();
        // Opens the window on "data"; each test relies on that folder being listed from the start.
        window->LoadSettings(folder.file("pelm.ini"), wsmDefault, folder.file("data"));
        list = window->lvwFiles;
        view = list->Details();
        // The tests send their key clicks to the view, so it must hold the focus.
        view->setFocus();
    }
    std::string Data(const std::string& name) const { return folder.file("data/" + name); }
    // Replaces the selection with the rows whose path matches; a path not in the list is skipped
    // without notice.
    void Select(std::initializer_list<std::string> paths) {
        list->Selection()->clearSelection();
        for (const std::string& path : paths) {
            for (int r = 0; r < list->Model()->rowCount(); ++r) {
                if (list->Model()->Rows()[static_cast<std::size_t>(r)].path == path)
                    list->Selection()->select(list->Model()->index(r, 0),
                                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
            }
        }
    }
    QPoint RowCentre(const std::string& path) const { return pelm::RowCentre(list, path); }
    void ChooseFromMenu(const QString& entry, const QString& subEntry = {}) {
        pelm::ChooseFromMenu(list, entry, subEntry);
    }
    // Runs answer on the modal dialog as soon as it is up.
    static void WhenModal(std::function<void(QDialog*)> answer) {
        // A modal dialog's exec blocks the caller, so a parentless timer polls every 5 ms from
        // inside that dialog's event loop.
        auto* timer = new QTimer;
        timer->setInterval(5);
        QObject::connect(timer, &QTimer::timeout, [timer, answer] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                // Stopped and queued for deletion before answering, so answer runs once even if it
                // opens another dialog or spins the loop.
                timer->stop();
                timer->deleteLater();
                answer(dialog);
            }
        });
        timer->start();
    }

    test::TempFolder folder;
    test::RecordingHost messages;
    QuietBrowseHost host;
    std::unique_ptr<TfrmBrowse> window;
    TKpFilelistView28* list = nullptr;
    QTreeView* view = nullptr;
};

TEST_F(ListOnTheDesktop, ADragPastTheListsDistanceCarriesTheSelectedFilesMovedOrWithCtrlCopied) {
    const std::string odd = Data("caf\xe9.vtg");  // a name that is not UTF-8
    test::PutText(odd, "odd");
    // The file was written after the window listed the folder, so the list must be refreshed to
    // show it.
    list->RefreshExecute();
    struct Case {
        Qt::KeyboardModifiers modifiers;
        int distance;  // beyond the desktop's drag distance
        bool drags;
        Qt::DropAction action;
    };
    // Offsets are added to the desktop's start distance: 10 px beyond it still counts as a click
    // and 11 px starts a drag, so the list's threshold lies 10 px past the system one.
    const int system = QApplication::startDragDistance();
    for (const Case& c : {Case{Qt::NoModifier, 10, false, Qt::IgnoreAction},
                          Case{Qt::NoModifier, 11, true, Qt::MoveAction},
                          Case{Qt::ControlModifier, 11, true, Qt::CopyAction}}) {
        Select({Data("plan.txt"), odd});
        const QPoint from = RowCentre(Data("plan.txt"));
        const QPoint to = from + QPoint(system + c.distance, 0);
        QTest::mousePress(view->viewport(), Qt::LeftButton, c.modifiers, from);
        // Sent straight to the viewport with the left button held, as the movement of a real drag
        // would be.
        QMouseEvent move(QEvent::MouseMove, to, view->viewport()->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                         c.modifiers);
        QApplication::sendEvent(view->viewport(), &move);
        // The drag object is looked up as a child of the view; finding none means the move was
        // taken as a click.
        const QList<QDrag*> drags = view->findChildren<QDrag*>();
        ASSERT_EQ(drags.size(), c.drags ? 1 : 0) << c.distance;
        if (c.drags) {
            QDrag* drag = drags.front();
            EXPECT_EQ(drag->defaultAction(), c.action);
            EXPECT_EQ(drag->supportedActions(), Qt::CopyAction | Qt::MoveAction);
            // The URLs come in list order, the odd name before plan.txt, not in the order
            // selected, and the non-UTF-8 name keeps its own bytes.
            EXPECT_EQ(LocalPaths(drag->mimeData()->urls()), (std::vector<std::string>{odd, Data("plan.txt")}));
            EXPECT_TRUE(drag->mimeData()->hasFormat(QStringLiteral("text/uri-list")));
        }
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, c.modifiers, to);
        // Deletes the finished drag now, so the next case's count of QDrag children starts at
        // zero.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(fs::exists(Data("plan.txt")));  // the list itself never moves what it hands out
    }
    // Ctrl and a click without a drag takes the entry out of the selection.
    Select({Data("plan.txt"), odd});
    // Ctrl with a click that never moves toggles the row out, leaving only the other file
    // selected.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ControlModifier, RowCentre(Data("plan.txt")));
    EXPECT_EQ(list->SelectedPaths(), std::vector<std::string>{odd});
}

// Names a file manager must find again: a blank, "%", Cyrillic in UTF-8, and a byte that
// is not UTF-8 (Windows-1252 "é").
const char* const kAwkwardNames[] = {"plain.vtg", "two words.vtg", "50%.vtg",
                                     "\xD1\x82\xD0\xB5\xD1\x81\xD1\x82.vtg", "caf\xE9.vtg"};

TEST_F(ListOnTheDesktop, CopyAndCutPutEachNamesOwnBytesOnTheClipboardAndAPasteTakesThemBack) {
    struct Case {
        const char* name;
        QByteArray otherProgram;  // how another program marks the list it put there
        bool moved;
    };
    const Case cases[] = {
        {kAwkwardNames[0], "", false},
        {kAwkwardNames[1], "x-special/gnome-copied-files", true},
        {kAwkwardNames[2], "application/x-kde-cutselection", true},
        {kAwkwardNames[3], "", false},
        {kAwkwardNames[4], "", false},
        {kAwkwardNames[4], "x-special/gnome-copied-files", true},
    };
    for (const Case& c : cases) {
        const std::string path = Data(c.name);
        // The expected percent-escaped address of the name's raw bytes.
        const std::string address = test::FileAddress(path);
        test::PutText(path, c.name);
        list->RefreshExecute();
        view->setFocus();

        // Ctrl+C, Ctrl+X: the address on the clipboard is the escaped bytes of the name.
        for (const bool cut : {false, true}) {
            Select({path});
            // Copy and cut both replace the clipboard; the cut, done last, stays there for the
            // paste into "other" below.
            QTest::keyClick(view, cut ? Qt::Key_X : Qt::Key_C, Qt::ControlModifier);
            const QMimeData* mime = QApplication::clipboard()->mimeData();
            ASSERT_NE(mime, nullptr) << c.name;
            // Each text/uri-list line ends in CRLF.
            EXPECT_EQ(mime->data(QStringLiteral("text/uri-list")).toStdString(), address + "\r\n") << c.name;
            // The GNOME form is the verb line followed by the address, with no final newline.
            EXPECT_EQ(mime->data(QStringLiteral("x-special/gnome-copied-files")).toStdString(),
                      (cut ? "cut\n" : "copy\n") + address)
                << c.name;
            // The KDE marker is present only for a cut.
            EXPECT_EQ(mime->hasFormat(QStringLiteral("application/x-kde-cutselection")), cut) << c.name;
        }
        // The cut pasted into "other" with Ctrl+V: the file moves there under its own name.
        list->SetDirectory(folder.file("other"));
        view->setFocus();
        // Pasting the cut moves the file: its text arrives in "other" and the source is gone.
        QTest::keyClick(view, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(test::FileText(folder.file("other/") + c.name), c.name);
        EXPECT_FALSE(fs::exists(path)) << c.name;

        // Another program's list of the moved file, pasted back into "data".
        const std::string otherAddress = test::FileAddress(folder.file("other/") + c.name);
        // The clipboard takes ownership of this QMimeData once it is set.
        auto* theirs = new QMimeData;
        theirs->setData(QStringLiteral("text/uri-list"), QByteArray::fromStdString(otherAddress + "\r\n"));
        // The two ways another program marks a cut: GNOME's verb plus the address, or KDE's
        // cutselection flag; with neither, only the URI list is present and the paste copies.
        if (c.otherProgram == "x-special/gnome-copied-files") {
            theirs->setData(QString::fromLatin1(c.otherProgram), QByteArray::fromStdString("cut\n" + otherAddress));
        } else if (!c.otherProgram.isEmpty()) {
            theirs->setData(QString::fromLatin1(c.otherProgram), "1");
        }
        QApplication::clipboard()->setMimeData(theirs);
        list->SetDirectory(folder.file("data"));
        view->setFocus();
        QTest::keyClick(view, Qt::Key_V, Qt::ControlModifier);
        EXPECT_TRUE(messages.errors.empty()) << c.name << ": " << messages.errors.front();
        // Cleared so each case's check sees only its own errors.
        messages.errors.clear();
        EXPECT_EQ(test::FileText(path), c.name);
        // A cut moves the file back out of "other"; a plain list copies it, leaving a duplicate
        // that is removed so the folder ends empty.
        EXPECT_EQ(fs::exists(folder.file("other/") + c.name), !c.moved) << c.name;
        // The pasted file becomes the list's selected item.
        EXPECT_EQ(list->SelectedItem, path);
        if (!c.moved) fs::remove(folder.file("other/") + c.name);
    }
    EXPECT_TRUE(test::FolderNames(folder.file("other")).empty());
}

// A file that is no training goes to the desktop's opener (Return, Ctrl+O) or viewer
// (Ctrl+F) under the address of its own bytes.
TEST_F(ListOnTheDesktop, AFileThatIsNoTrainingIsHandedToTheDesktopUnderItsOwnName) {
    // Records the addresses handed to the desktop opener instead of starting a program.
    test::DesktopOpener opener;
    struct Case {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    const Case cases[] = {
        {"caf\xE9.txt", Qt::Key_Return, Qt::NoModifier},
        {"caf\xE9.txt", Qt::Key_F, Qt::ControlModifier},
        {"50% off.txt", Qt::Key_O, Qt::ControlModifier},
        {"\xD1\x82\xD0\xB5\xD1\x81\xD1\x82.txt", Qt::Key_Return, Qt::NoModifier},
    };
    for (const Case& c : cases) {
        test::PutText(Data(c.name), "text");
        list->RefreshExecute();
        view->setFocus();
        // Fails the case at once if the file is not listed after the refresh.
        ASSERT_TRUE(list->SelectPath(Data(c.name)));
        opener.opened.clear();
        QTest::keyClick(view, c.key, c.modifiers);
        // Each key press hands over exactly one address, and the list stays in "data" instead of
        // entering the file as a folder.
        ASSERT_EQ(opener.opened.size(), 1) << c.name;
        EXPECT_EQ(opener.opened[0].toEncoded().toStdString(), test::FileAddress(Data(c.name)));
        EXPECT_EQ(list->Directory(), Data(""));
    }
    EXPECT_TRUE(messages.errors.empty());
}

TEST_F(ListOnTheDesktop, FilesDroppedOnTheWindowArePastedIntoTheFolderShownNeverOverOrIntoThemselves) {
    test::PutText(folder.file("other/new.txt"), "new");
    test::PutText(folder.file("other/plan.txt"), "another plan");
    // Where a drop over the list lands: the first widget up from the list that takes drops.
    QWidget* target = view->viewport();
    while (target != nullptr && !target->acceptDrops()) target = target->parentWidget();
    ASSERT_EQ(target, window.get());

    struct Case {
        std::string dropped;
        std::string error;  // empty: pasted
    };
    for (const Case& c : {Case{folder.file("other/new.txt"), ""},
                          Case{folder.file("other/plan.txt"), "exists already"},
                          Case{folder.file("data"), "into itself"}}) {
        messages.errors.clear();
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(QString::fromStdString(c.dropped))});
        // The list's centre in the target's coordinates, where a real drop over the list would
        // land.
        const QPoint at = view->viewport()->mapTo(target, view->viewport()->rect().center());
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        EXPECT_TRUE(enter.isAccepted());
        EXPECT_EQ(enter.dropAction(), Qt::CopyAction);  // a drop copies, as the list's paste of copied files
        // Delivered after the accepted enter, as the real sequence would be.
        QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        EXPECT_TRUE(drop.isAccepted());
        // First case: new.txt is copied in and selected, its source left in "other".
        if (c.error.empty()) {
            EXPECT_TRUE(messages.errors.empty());
            EXPECT_EQ(test::FileText(Data("new.txt")), "new");
            EXPECT_TRUE(fs::exists(c.dropped));
            EXPECT_EQ(list->SelectedItem, Data("new.txt"));
        } else {
            // The other two cases each raise one message: plan.txt is already in "data", and
            // "data" cannot be pasted into itself.
            ASSERT_EQ(messages.errors.size(), 1u) << c.dropped;
            EXPECT_NE(messages.errors[0].find(c.error), std::string::npos) << messages.errors[0];
        }
    }
    // The refused drop left the existing plan.txt with its own text.
    EXPECT_EQ(test::FileText(Data("plan.txt")), "row 5000 m");
    // Only new.txt was added; no copy of "data" appeared inside it.
    EXPECT_EQ(test::FolderNames(folder.file("data")),
              (std::vector<std::string>{"new.txt", "notes.txt", "plan.txt", "red.png", "sub"}));
}

TEST_F(ListOnTheDesktop, SendToClipboardPutsTheNamesOrTheContentsAsTextOrPicture) {
    Select({Data("notes.txt"), Data("plan.txt")});
    ChooseFromMenu(QStringLiteral("Se&nd To"), QStringLiteral("Clipboard as FileName"));
    const QMimeData* names = QApplication::clipboard()->mimeData();
    ASSERT_NE(names, nullptr);
    // Full paths, one per line, with no newline after the last, and the same files again as URLs.
    EXPECT_EQ(names->text().toStdString(), Data("notes.txt") + "\n" + Data("plan.txt"));
    EXPECT_EQ(LocalPaths(names->urls()), (std::vector<std::string>{Data("notes.txt"), Data("plan.txt")}));

    Select({Data("notes.txt")});
    ChooseFromMenu(QStringLiteral("Se&nd To"), QStringLiteral("Clipboard as Contents"));
    // The file's stored byte 0xE9 comes out as é, so the contents are not decoded as UTF-8.
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("caf\u00e9 au lait"));

    Select({Data("red.png")});
    ChooseFromMenu(QStringLiteral("Se&nd To"), QStringLiteral("Clipboard as Contents"));
    const QImage image = QApplication::clipboard()->image();
    ASSERT_EQ(image.size(), QSize(3, 2));
    // The picture's pixels, not its path, are on the clipboard.
    EXPECT_EQ(image.pixelColor(2, 1), QColor(Qt::red));

    // A file that is neither: said so, the clipboard keeps the picture.
    test::PutBytes(Data("data.bin"), {0x01, 0x00, 0x02});
    list->RefreshExecute();
    Select({Data("data.bin")});
    ChooseFromMenu(QStringLiteral("Se&nd To"), QStringLiteral("Clipboard as Contents"));
    ASSERT_EQ(messages.errors.size(), 1u);
    EXPECT_NE(messages.errors[0].find("no text or picture"), std::string::npos);
    // The refusal leaves the picture from the previous step in place.
    EXPECT_FALSE(QApplication::clipboard()->image().isNull());
}

// The clipboard takes a text file up to 16 MB: exactly that much whole, a byte more not
// at all (said so, the clipboard keeps what it held).
TEST_F(ListOnTheDesktop, SendToClipboardTakesATextOfExactlyTheLimitAndRefusesOneByteMore) {
    // 16 << 20 = 16,777,216 bytes.
    constexpr std::size_t kLimit = std::size_t{16} << 20;
    const struct {
        const char* name;
        std::size_t size;
        bool taken;
    } cases[] = {{"limit.txt", kLimit, true}, {"over.txt", kLimit + 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text(c.size, 'r');
        // The last byte differs from the rest, so checking it proves the text was not cut short.
        text.back() = '!';
        test::PutText(Data(c.name), text);
        list->RefreshExecute();
        Select({Data(c.name)});
        messages.errors.clear();
        // Seeded so a refusal can be seen to leave the clipboard alone.
        QApplication::clipboard()->setText(QStringLiteral("held before"));
        ChooseFromMenu(QStringLiteral("Se&nd To"), QStringLiteral("Clipboard as Contents"));
        if (c.taken) {
            EXPECT_TRUE(messages.errors.empty());
            const QString held = QApplication::clipboard()->text();
            // All ASCII, so the QString length equals the byte count.
            EXPECT_EQ(static_cast<std::size_t>(held.size()), c.size);
            EXPECT_TRUE(held.endsWith(QLatin1Char('!')));
        } else {
            ASSERT_EQ(messages.errors.size(), 1u);
            EXPECT_NE(messages.errors[0].find("too large for the clipboard (over 16 MB)"), std::string::npos)
                << messages.errors[0];
            EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("held before"));
        }
    }
}

TEST_F(ListOnTheDesktop, SendToDesktopWritesALinkEntryBesideAnyOtherAndSaysWhenItCannot) {
    test::TempFolder config;
    // Points the XDG config lookup at a private folder whose user-dirs.dirs names the desktop
    // directory, so the real desktop is not written.
    test::ScopedEnv configHome("XDG_CONFIG_HOME", config.path().string());
    const std::string desktop = folder.file("Schreibtisch");
    test::PutText(config.file("user-dirs.dirs"), "XDG_DESKTOP_DIR=\"" + desktop + "\"\n");

    Select({Data("plan.txt")});
    ChooseFromMenu(QStringLiteral("Se&nd To"), QStringLiteral("DeskTop as ShortCut"));
    // Sending twice writes a second entry under a numbered name beside the first, not over it.
    ChooseFromMenu(QStringLiteral("Se&nd To"), QStringLiteral("DeskTop as ShortCut"));
    EXPECT_TRUE(messages.errors.empty());
    // Sorted names: "plan(2)" comes before "plan." because "(" precedes "." in ASCII.
    EXPECT_EQ(test::FolderNames(desktop), (std::vector<std::string>{"plan(2).desktop", "plan.desktop"}));
    // The link entry carries Version, Type=Link, the base name as Name and Comment, and the file's
    // encoded URL.
    EXPECT_EQ(test::FileText(desktop + "/plan.desktop"),
              "[Desktop Entry]\nVersion=1.0\nType=Link\nName=plan\nComment=plan\nURL=" +
                  QUrl::fromLocalFile(QString::fromStdString(Data("plan.txt"))).toEncoded().toStdString() + "\n");

    // The desktop folder is a file: the message, and the file as it was.
    test::PutText(config.file("user-dirs.dirs"), "XDG_DESKTOP_DIR=\"" + Data("notes.txt") + "\"\n");
    ChooseFromMenu(QStringLiteral("Se&nd To"), QStringLiteral("DeskTop as ShortCut"));
    ASSERT_EQ(messages.errors.size(), 1u);
    EXPECT_EQ(messages.errors[0].rfind("Error - PersistFile.Save failed", 0), 0u) << messages.errors[0];
    EXPECT_EQ(test::FileText(Data("notes.txt")), "caf\xe9 au lait");

    // Nothing selected.
    list->Selection()->clearSelection();
    ChooseFromMenu(QStringLiteral("Se&nd To"), QStringLiteral("DeskTop as ShortCut"));
    // With no selection the result is a warning, not an error.
    EXPECT_EQ(messages.warnings, std::vector<std::string>{"No file(s) selected"});
}

TEST_F(ListOnTheDesktop, SendToAnyFolderCopiesIntoTheFolderTypedOrBrowsedNeverOverAFile) {
    test::PutText(folder.file("other/plan.txt"), "another plan");
    Select({Data("notes.txt"), Data("plan.txt")});
    QString browsedFrom = QStringLiteral("unset");
    // Replaces the folder browser: it receives what is in the edit and answers with "other".
    list->ChooseFolder = [&](QString& chosen) {
        browsedFrom = chosen;
        chosen = QString::fromStdString(folder.file("other"));
        return true;
    };
    int maxLength = 0;
    // Browse fills the edit; OK sends.
    WhenModal([&](QDialog* dialog) {
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Send to any folder"));
        auto* edit = dialog->findChild<QLineEdit*>();
        maxLength = edit->maxLength();
        // Typed text, then Browse: the hook sees "/nowhere", and its answer replaces the edit's
        // text.
        QTest::keyClicks(edit, QStringLiteral("/nowhere"));
        for (QPushButton* button : dialog->findChildren<QPushButton*>())
            if (button->text() == QStringLiteral("Browse")) QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(edit->text().toStdString(), folder.file("other"));
        for (QPushButton* button : dialog->findChildren<QPushButton*>())
            if (button->text() == QStringLiteral("OK")) QTest::mouseClick(button, Qt::LeftButton);
    });
    ChooseFromMenu(QStringLiteral("Se&nd To"), QStringLiteral("Any Folder ..."));
    // The edit limits its input to 285 characters.
    EXPECT_EQ(maxLength, 285);
    EXPECT_EQ(browsedFrom, QStringLiteral("/nowhere"));
    EXPECT_EQ(test::FileText(folder.file("other/notes.txt")), "caf\xe9 au lait");
    // The existing plan.txt in "other" is not overwritten; notes.txt is copied, and plan.txt costs
    // one error.
    EXPECT_EQ(test::FileText(folder.file("other/plan.txt")), "another plan");
    ASSERT_EQ(messages.errors.size(), 1u);
    EXPECT_NE(messages.errors[0].find("exists already"), std::string::npos);

    // Typed, then Cancel: nothing is sent. A folder that does not exist: said so.
    struct Case {
        QString typed;
        const char* button;
        std::size_t errors;
    };
    // Cancel sends nothing, so the count stays at one; OK on a folder that does not exist adds the
    // second message.
    for (const Case& c : {Case{QString::fromStdString(folder.file("data/sub")), "Cancel", 1},
                          Case{QString::fromStdString(folder.file("missing")), "OK", 2}}) {
        WhenModal([&](QDialog* dialog) {
            QTest::keyClicks(dialog->findChild<QLineEdit*>(), c.typed);
            for (QPushButton* button : dialog->findChildren<QPushButton*>())
                if (button->text() == QLatin1String(c.button)) QTest::mouseClick(button, Qt::LeftButton);
        });
        ChooseFromMenu(QStringLiteral("Se&nd To"), QStringLiteral("Any Folder ..."));
        EXPECT_EQ(messages.errors.size(), c.errors) << c.button;
    }
    // Nothing reached "data/sub" through the cancelled dialog.
    EXPECT_TRUE(test::FolderNames(folder.file("data/sub")).empty());
    EXPECT_NE(messages.errors.back().find("no such folder"), std::string::npos);
    // The missing folder is reported, not created.
    EXPECT_FALSE(fs::exists(folder.file("missing")));
}

TEST_F(ListOnTheDesktop, F4DropsThePathComboDownAndEscClosesIt) {
    QComboBox* combo = window->cmbPath;
    // F4 in the list drops the path combo down and gives it the focus.
    QTest::keyClick(view, Qt::Key_F4);
    EXPECT_TRUE(combo->view()->isVisible());
    EXPECT_EQ(window->focusWidget(), combo);
    // Escape goes to the popup, which holds the keyboard while it is open.
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
    EXPECT_FALSE(combo->view()->isVisible());
    // Esc in the list also closes a dropped-down combo.
    combo->showPopup();
    ASSERT_TRUE(combo->view()->isVisible());
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Sent to the list, not the popup: the list itself closes an open combo on Escape.
    QApplication::sendEvent(view, &escape);
    EXPECT_FALSE(combo->view()->isVisible());
}

// The drop-down is the folder tree: the way down to the folder shown, each folder with
// its sub-folders one level in. Arrow keys and Return, or a click, open the entry chosen.
TEST_F(ListOnTheDesktop, ThePathComboDropsDownTheFolderTreeAndOpensTheFolderChosen) {
    QComboBox* combo = window->cmbPath;
    auto* tree = qobject_cast<QTreeView*>(combo->view());
    ASSERT_NE(tree, nullptr);
    // Each tree entry carries its folder path as bytes under UserRole + 1, with a trailing slash.
    auto pathOf = [](const QModelIndex& index) { return index.data(Qt::UserRole + 1).toByteArray().toStdString(); };
    auto depthOf = [](QModelIndex index) {
        int depth = 0;
        for (; index.parent().isValid(); index = index.parent()) ++depth;
        return depth;
    };

    QTest::keyClick(view, Qt::Key_F4);
    ASSERT_TRUE(tree->isVisible());
    const QModelIndex shown = tree->currentIndex();
    ASSERT_EQ(pathOf(shown), Data(""));
    // Every folder above it is its parent in the tree, one level up each, up to "/".
    std::string above = Data("");
    for (QModelIndex index = shown; index.isValid(); index = index.parent()) {
        EXPECT_EQ(pathOf(index), above);
        // A valid rectangle means the entry is expanded into view in the drop-down.
        EXPECT_TRUE(tree->visualRect(index).isValid()) << above;
        above = above == "/" ? "" : ParentFolderOf(above);
    }
    // Its sibling and its own sub-folder are listed, at their depths.
    const QModelIndex sub = shown.model()->index(0, 0, shown);
    EXPECT_EQ(pathOf(sub), Data("sub/"));
    EXPECT_EQ(depthOf(sub), depthOf(shown) + 1);
    EXPECT_GT(tree->visualRect(sub).left(), tree->visualRect(shown).left());
    bool otherListed = false;
    // The siblings of "data" share its parent, among whose rows "other/" must appear.
    for (int r = 0; r < shown.model()->rowCount(shown.parent()); ++r)
        otherListed |= pathOf(shown.model()->index(r, 0, shown.parent())) == folder.file("other/");
    EXPECT_TRUE(otherListed);

    // Down to the sub-folder, Return: the list shows it, and the combo is the tree again.
    QTest::keyClick(tree, Qt::Key_Down);
    QTest::keyClick(tree, Qt::Key_Return);
    EXPECT_FALSE(tree->isVisible());
    EXPECT_EQ(list->Directory(), Data("sub/"));
    EXPECT_EQ(combo->currentText().toStdString(), Data("sub/"));
    EXPECT_EQ(pathOf(tree->currentIndex()), Data("sub/"));

    // A click on a folder higher up opens it.
    QTest::keyClick(view, Qt::Key_F4);
    ASSERT_TRUE(tree->isVisible());
    // Two levels above "sub/": first "data/", then the temporary folder.
    QModelIndex top = tree->currentIndex().parent().parent();
    ASSERT_EQ(pathOf(top), folder.file(""));
    // Scrolled into view first, since the click needs the entry's rectangle on screen.
    tree->scrollTo(top);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(top).center());
    EXPECT_FALSE(tree->isVisible());
    EXPECT_EQ(list->Directory(), folder.file(""));
    // The window title follows the folder opened.
    EXPECT_EQ(window->windowTitle(), QString::fromStdString("Browse : " + folder.file("")));

    // Down on the closed combo drops the tree down; it does not step to "Drives".
    QTest::keyClick(combo->lineEdit(), Qt::Key_Down);
    EXPECT_TRUE(tree->isVisible());
    QTest::keyClick(tree, Qt::Key_Escape);
    EXPECT_FALSE(tree->isVisible());
    EXPECT_EQ(list->Directory(), folder.file(""));
}

#ifdef PELM_HAVE_QTDBUS

// A stand-in file manager on the test's private bus.
class ListProperties : public test::PrivateBus {
protected:
    static void SetUpTestSuite() {
        PrivateBus::SetUpTestSuite();
        // Without a bus address the private bus is not running, and no fake is registered.
        if (address_.isEmpty()) return;
        QDBusConnection service(QStringLiteral("fake-services"));
        // The fake object answers at the FileManager1 path, and the service name is claimed on the
        // same connection so that calls reach it.
        service.registerVirtualObject(QStringLiteral("/org/freedesktop/FileManager1"), fake_);
        service.registerService(QStringLiteral("org.freedesktop.FileManager1"));
    }
    static void TearDownTestSuite() {
        PrivateBus::TearDownTestSuite();
        // The only suite of this program on the bus: the daemon goes with it.
        test::EndPrivateBus();
    }
    void TearDown() override {
        // Puts the service back so a later test starts with a file manager present.
        if (!address_.isEmpty()) SetServicePresent(QStringLiteral("org.freedesktop.FileManager1"), true);
        PrivateBus::TearDown();
    }
};

TEST_F(ListProperties, PropertiesAsksTheFileManagerOrSaysThatNoneAnswered) {
    test::TempFolder folder;
    test::RecordingHost messages;
    QuietBrowseHost host;
    ::mkdir(folder.file("data").c_str(), 0700);
    const std::string plan = folder.file("data/plan.txt");
    test::PutText(plan, "row 5000 m");
    TfrmBrowse window(nullptr, host);
    window.resize(802, 542);
    window.show();
    // An empty settings path means no file is read, so the filter is chosen by hand next.
    window.LoadSettings("", wsmDefault, folder.file("data"));
    window.fcbFilter->setCurrentIndex(10);
    ASSERT_TRUE(window.lvwFiles->SelectPath(plan));

    ChooseFromMenu(window.lvwFiles, QStringLiteral("&Properties"));
    // The call travels over the bus, so events are pumped until the fake has recorded it.
    ASSERT_TRUE(test::PumpUntil([&] { return !fake_->Calls().empty(); }));
    const test::Call call = fake_->Calls().front();
    EXPECT_EQ(call.interface, QStringLiteral("org.freedesktop.FileManager1"));
    EXPECT_EQ(call.member, QStringLiteral("ShowItemProperties"));
    ASSERT_EQ(call.arguments.size(), 2);
    // The first argument is the file as a one-element list of URL strings.
    EXPECT_EQ(call.arguments[0].toStringList(),
              QStringList{QUrl::fromLocalFile(QString::fromStdString(plan)).toString()});
    // A short pump gives any late warning time to arrive before the check that there is none.
    test::Pump(50);
    EXPECT_TRUE(messages.warnings.empty());

    // No file manager on the bus.
    SetServicePresent(QStringLiteral("org.freedesktop.FileManager1"), false);
    ChooseFromMenu(window.lvwFiles, QStringLiteral("&Properties"));
    ASSERT_TRUE(test::PumpUntil([&] { return !messages.warnings.empty(); }));
    // The warning must begin with this text, quoting the file's path.
    EXPECT_EQ(messages.warnings[0].rfind("No file manager answered, so the properties of \"" + plan +
                                         "\" cannot be shown", 0), 0u) << messages.warnings[0];
}

#endif

}  // namespace
}  // namespace pelm
