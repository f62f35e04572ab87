// The main window opening files into training windows: every readable format through
// OpenAnyFile and through a drop, the open dialog, new trainings and their numbering,
// the messages for missing files and unknown extensions, and the actions that stay off.
// Then Save, Save As and the automatic save of trainings whose names the header's
// Windows-1252 field cannot hold, driven by keys; and the temporary files that killed
// saves left, removed when their folder is opened or at the start.
#include <QApplication>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>

#include "app/untMain.h"
#include "core/untCharts.h"
#include "core/untCompute.h"
#include "core/untFiles.h"
#include "core/untSave.h"
#include "core/qdSettings.h"
#include "main_window_fixture.h"
#include "platform/binfile.h"
#include "platform/inifile.h"
#include "support/qt_wait.h"
#include "support/test_support.h"
#include "ui/filenames.h"
#include "ui/untFileDialog.h"
#include "windows/row/untNewRow.h"
#include "windows/row/untRow.h"
#include "windows/training/untTraining.h"

// What QTest uses to deliver a key press to the shortcut map (exported by QtGui).
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject* o, ulong timestamp, int k, Qt::KeyboardModifiers mods,
                                               const QString& text = QString(), bool autorep = false,
                                               ushort count = 1);
// What QTest uses to deliver a mouse event as the window system does (exported by QtGui).
Q_GUI_EXPORT void qt_handleMouseEvent(QWindow* window, const QPointF& local, const QPointF& global,
                                      Qt::MouseButtons state, Qt::MouseButton button, QEvent::Type type,
                                      Qt::KeyboardModifiers mods, int timestamp);

namespace pelm {
namespace {

namespace fs = std::filesystem;

// Stands in for the file dialogs: each call records what the program passed and returns the answer
// the test set beforehand, so no dialog is ever shown.
class ScriptedDialogs : public IFileDialogs {
public:
    // Keeps every filter string and preselected filter it is offered, in call order, and returns
    // openAnswer as the user's choice.
    QStringList getOpenFileNames(QWidget*, const QString&, const QString&, const QString& filter,
                                 const QString& selected) override {
        filters << filter;
        selectedFilters << selected;
        return openAnswer;
    }
    // Records the proposed name, then writes the chosen filter into *selected when saveFilter is
    // set and some ";;"-separated entry starts with it, e.g. saveFilter "Session" picks the first
    // entry beginning "Session". Otherwise *selected is left as the caller set it.
    QString getSaveFileName(QWidget*, const QString&, const QString& proposed, const QString& filter,
                            QString* selected, const QString&) override {
        proposedNames << proposed;
        // The filter the user picks: the first entry that starts with saveFilter.
        for (const QString& entry : filter.split(QStringLiteral(";;"))) {
            if (!saveFilter.isEmpty() && selected != nullptr && entry.startsWith(saveFilter)) {
                *selected = entry;
                break;
            }
        }
        // An empty saveAnswer is what the tests use for Cancel.
        return saveAnswer;
    }
    // openAnswer, saveAnswer and saveFilter shape the next dialog's answer; the three lists below
    // only grow here, so a test that counts calls clears them first.
    QStringList openAnswer;
    QString saveAnswer;
    QString saveFilter;
    QStringList proposedNames;
    QStringList filters;
    QStringList selectedFilters;
};

// Each test gets a main window from MainWindowTest with these scripted dialogs installed; Data()
// names a file in the shared test data folder.
class OpenFiles : public test::MainWindowTest {
protected:
    void SetUp() override {
        // Installed before the base SetUp so the main window it builds already uses them.
        SetFileDialogs(&dialogs);
        MainWindowTest::SetUp();
    }
    void TearDown() override {
        MainWindowTest::TearDown();
        // Withdrawn only after the base TearDown has let the main window go, since the pointer is
        // to a member of this fixture.
        SetFileDialogs(nullptr);
    }
    static std::string Data(const std::string& name) { return (fs::path(PELM_TEST_DATA) / name).string(); }
    // Turns each path into a local file URL and drops them all in one drop.
    void Drop(const QStringList& files) {
        QList<QUrl> urls;
        for (const QString& file : files) urls << QUrl::fromLocalFile(file);
        DropUrls(urls);
    }
    void DropUrls(const QList<QUrl>& urls) {
        // The mime data is shared by both events and deleted only after the drop has been handled,
        // since the events don't own it.
        auto* mime = new QMimeData;
        mime->setUrls(urls);
        // As a real drag: the window accepts the enter, which makes it the drop's target.
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(main_.get(), &enter);
        // A window that refused the enter would leave the drop below testing nothing.
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(main_.get(), &drop);
        delete mime;
    }

    ScriptedDialogs dialogs;
};

// Opening fills the window from the file: the header's key and title and two stroke rows; it also
// counts the open and puts the path first in the recent list.
TEST_F(OpenFiles, AVtgFileOpensInWindow101WithItsPages) {
    main_->OpenAnyFile(Data("vtg/zero_counts.vtg"));
    ASSERT_EQ(TrainingWindows().size(), 1u);
    TfrmTraining* window = TrainingWindows()[0];
    EXPECT_EQ(window->TrainingRecord().DocumentKey, 101);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Fixture"));
    EXPECT_EQ(window->sgdStrokeData.grid().RowCount(), 2);
    EXPECT_EQ(main_->Statistics.FilesOpened, 1);
    EXPECT_EQ(main_->RecentFiles.value(0).toStdString(), Data("vtg/zero_counts.vtg"));
    EXPECT_TRUE(main_->StatusText().isEmpty());
    EXPECT_TRUE(messages.errors.empty());
}

TEST_F(OpenFiles, EveryLegacyFormatOpensThroughOpenAnyFileAndThroughADrop) {
    // Seven formats; each is opened twice, so the count grows by two per file, which also shows
    // that a file opened again gets a window of its own.
    const char* files[] = {"legacy/strokes.qlo", "legacy/session.ves", "legacy/stroke.vtr", "legacy/user.ini",
                           "legacy/session.mks", "legacy/stroke.mkr", "legacy/user.mki"};
    for (const char* file : files) {
        const std::size_t before = TrainingWindows().size();
        main_->OpenAnyFile(Data(file));
        ASSERT_EQ(TrainingWindows().size(), before + 1) << file;
        Drop({QString::fromStdString(Data(file))});
        ASSERT_EQ(TrainingWindows().size(), before + 2) << file << " (dropped)";
    }
    EXPECT_TRUE(messages.errors.empty()) << messages.errors.front();
}

TEST_F(OpenFiles, DesktopsMissingFilesAndUnknownExtensionsSaySo) {
    // The missing file is never created; the unknown one exists, so its message is about the
    // extension, not about absence.
    const std::string missing = folder.file("gone.vtg");
    const std::string unknown = folder.file("notes.xyz");
    test::PutText(unknown, "text");
    Drop({QString::fromStdString(Data("legacy/listed.ved"))});
    main_->OpenAnyFile(missing);
    main_->OpenAnyFile(unknown);
    EXPECT_TRUE(TrainingWindows().empty());
    // One error per call, in call order: the desktop first, then the missing file, then the
    // extension.
    ASSERT_EQ(messages.errors.size(), 3u);
    // The desktop opens with every window it lists (the browse window too); its trainings
    // are not there, which it says.
    EXPECT_NE(main_->BrowseWindow.data(), nullptr);
    const std::string listed = Data("legacy/listed.ved");
    // The names not found are joined by carriage returns; a.vtg is looked for beside the desktop,
    // while the absolute path is reported as listed.
    EXPECT_EQ(messages.errors[0], "Training files listed in desktop \"" + listed + "\" were not found:\r\"" +
                                      (fs::path(listed).parent_path() / "a.vtg").string() +
                                      "\"\r\"/home/ann/rows/b.vtg\"");
    EXPECT_EQ(messages.errors[1], "File \"" + missing + "\" not found.");
    EXPECT_EQ(messages.errors[2], "Extension \".xyz\" not supported.");
    EXPECT_TRUE(main_->StatusText().isEmpty());
}

TEST_F(OpenFiles, AFolderAPipeOrADeviceSaysWhatItIsAndKeepsItsRecentEntry) {
    struct Case {
        test::Irregular kind;
        const char* name;
        const char* says;
    };
    // Folders with a training's or a desktop's extension, and pipes and devices, each give one
    // message that names the path.
    const Case cases[] = {
        {test::Irregular::Folder, "folder.vtg", "\" is a folder, not a file."},
        {test::Irregular::Folder, "folder.ved", "\" is a folder, not a file."},
        {test::Irregular::Pipe, "pipe.vtg", "\" is not a regular file (it is a pipe, socket or device)."},
        {test::Irregular::Device, "device.vtg", "\" is not a regular file (it is a pipe, socket or device)."},
        {test::Irregular::Pipe, "pipe.ved", "\" is not a regular file (it is a pipe, socket or device)."},
    };
    for (const Case& c : cases) {
        const std::string name = folder.file(c.name);
        ASSERT_TRUE(test::MakeIrregular(c.kind, name)) << c.name;
        // The path is put in the recent list first so the test can see that a failed open leaves
        // it there.
        main_->RecentFiles = {QString::fromStdString(name)};
        // Cleared each round so each case's single message is compared alone.
        messages.errors.clear();
        main_->OpenAnyFile(name);
        EXPECT_EQ(messages.errors, std::vector<std::string>{"\"" + name + c.says}) << c.name;
        EXPECT_EQ(main_->RecentFiles, QStringList{QString::fromStdString(name)}) << c.name;
        EXPECT_TRUE(TrainingWindows().empty()) << c.name;
    }
}

TEST_F(OpenFiles, ANameThatIsNotUtf8OpensFromTheCommandLineTheDialogAndTheRecentList) {
    // The name's bytes are not valid UTF-8; the same file is then opened four ways.
    const std::string name = folder.file("caf\xE9 \xFF.vtg");
    fs::copy_file(Data("vtg/zero_counts.vtg"), name);
    // DecodeFileName gives the QString form of those bytes that each way of opening is handed.
    const QString asText = DecodeFileName(QByteArray::fromStdString(name));
    main_->ProcessParameter(asText, {});
    EXPECT_EQ(TrainingWindows().size(), 1u);
    dialogs.openAnswer = {asText};
    main_->FileOpen->trigger();
    EXPECT_EQ(TrainingWindows().size(), 2u);
    ASSERT_FALSE(main_->RecentMenuItems().isEmpty());
    main_->RecentMenuItems()[0]->trigger();
    EXPECT_EQ(TrainingWindows().size(), 3u);
    // A file manager's drop names the bytes percent-encoded.
    DropUrls({QUrl::fromEncoded("file://" + QByteArray::fromStdString(name).toPercentEncoding("/"))});
    EXPECT_EQ(TrainingWindows().size(), 4u);
    // Four opens of the same file leave a single recent entry.
    EXPECT_EQ(main_->RecentFiles, QStringList{asText});
    EXPECT_TRUE(messages.errors.empty()) << messages.errors[0];
}

// A file manager may name a file on another computer (file://host/...): the window
// opens no local file that happens to have the same path.
TEST_F(OpenFiles, AFileOfAnotherComputerDroppedOnTheWindowOpensNothingLocal) {
    const std::string name = folder.file("row.vtg");
    fs::copy_file(Data("vtg/zero_counts.vtg"), name);
    // The same path, but under another host: no window opens. With localhost, which names this
    // computer, the file opens.
    DropUrls({QUrl::fromEncoded("file://rowing-club" + QByteArray::fromStdString(name).toPercentEncoding("/"))});
    EXPECT_TRUE(TrainingWindows().empty());
    DropUrls({QUrl::fromEncoded("file://localhost" + QByteArray::fromStdString(name).toPercentEncoding("/"))});
    EXPECT_EQ(TrainingWindows().size(), 1u);
}

TEST_F(OpenFiles, TheRecentListTakesOnlyFilesTheProgramOpensAgain) {
    struct Case {
        const char* name;
        bool listed;
    };
    // Export-only and unknown extensions and a name without one are left out; readable extensions
    // count in upper case too.
    const Case cases[] = {
        {"a.vtg", true},   {"b.txt", false},  {"c.XLS", false}, {"d.fitlog", false}, {"e.ved", true},
        {"f.VTR", true},   {"g.mkr", true},   {"h.qlo", true},  {"i.ini", true},      {"j.ves", true},
        {"noextension", false},
    };
    QStringList expected;
    for (const Case& c : cases) {
        main_->AddRecentFile(folder.file(c.name));
        // Newest first, so each listed name goes to the front and the list should end as j, i, h,
        // g, f, e, a.
        if (c.listed) expected.prepend(QString::fromStdString(folder.file(c.name)));
    }
    while (expected.size() > 9) expected.removeLast();
    EXPECT_EQ(main_->RecentFiles, expected);
}

TEST_F(OpenFiles, TheOpenDialogOffersEveryReadableTypeAndOpensEachChosenFile) {
    dialogs.openAnswer = {QString::fromStdString(Data("vtg/zero_counts.vtg")),
                          QString::fromStdString(Data("legacy/session.ves"))};
    main_->FileOpen->trigger();
    ASSERT_EQ(dialogs.filters.size(), 1);
    // The filter string holds eleven ";;"-separated entries: entry 9 gathers every readable
    // pattern and is the one preselected, entry 10 lets any file be chosen.
    const QStringList entries = dialogs.filters[0].split(QStringLiteral(";;"));
    ASSERT_EQ(entries.size(), 11);
    for (const char* pattern : {"*.qlo", "*.ved", "*.ves", "*.vtg", "*.vtr", "*.ini", "*.mks", "*.mkr", "*.mki"})
        EXPECT_TRUE(entries[9].contains(QLatin1String(pattern))) << pattern;
    EXPECT_EQ(dialogs.selectedFilters[0], entries[9]);
    EXPECT_TRUE(entries[10].startsWith(QStringLiteral("All files")));
    // Both chosen files open, one window each.
    EXPECT_EQ(TrainingWindows().size(), 2u);
}

TEST_F(OpenFiles, NewTrainingsAreNumberedAfterTheAnyoneTitlesOpen) {
    struct Case {
        std::vector<std::string> open;
        std::string next;
    };
    // With the plain name open the next is "Anyone1", with "Anyone5" too it is "Anyone6"; "anyone"
    // and "Anyone x" together lead to "Anyone2", while titles not starting with the whole word
    // leave "Anyone" free.
    const Case cases[] = {
        {{}, "Anyone"},
        {{"Anyone"}, "Anyone1"},
        {{"Anyone", "Anyone5"}, "Anyone6"},
        {{"Anyone", "Anyone1"}, "Anyone2"},
        {{"anyone", "Anyone x"}, "Anyone2"},
        {{"Someone", "Anyon"}, "Anyone"},
    };
    for (const Case& c : cases) {
        // A fresh main window per case, so one case's titles don't reach the next.
        main_ = std::make_unique<TfrmMain>();
        // Each earlier window is made as a new training and then retitled, so only the last
        // NewTraining call chooses its name from the open titles.
        for (const std::string& title : c.open) main_->NewTraining("")->TrainingRecord().Header.Title.set(title);
        TfrmTraining* window = main_->NewTraining("");
        EXPECT_EQ(window->TrainingRecord().Header.Title.str(), c.next) << c.open.size();
    }
}

TEST_F(OpenFiles, ActionsWithoutAWindowAreOffAndNewAndOpenAreOn) {
    main_->UpdateActions();
    // With no training open nothing can be saved, while browsing, the row and synchronise views,
    // the calendar, New, Open and the options stay available.
    for (QAction* action : {main_->FileSaveDesktop, main_->FileSave, main_->FileSaveAs}) {
        EXPECT_FALSE(action->isEnabled()) << action->objectName().toStdString();
    }
    EXPECT_TRUE(main_->FileBrowse->isEnabled());
    EXPECT_TRUE(main_->ViewRow->isEnabled());
    EXPECT_TRUE(main_->ViewSynchronise->isEnabled());
    EXPECT_TRUE(main_->FileCalendar->isEnabled());
    EXPECT_TRUE(main_->FileNew->isEnabled());
    EXPECT_TRUE(main_->FileOpen->isEnabled());
    EXPECT_TRUE(main_->ViewOptions->isEnabled());
    main_->FileNew->trigger();
    ASSERT_EQ(TrainingWindows().size(), 1u);
    // Once a training window exists, Save As turns on.
    EXPECT_TRUE(main_->FileSaveAs->isEnabled());
}

// ---- Saving under the file system's own names -------------------------------------------

// The main window on the screen and active, with keys and clicks delivered as QTest
// delivers them. The trainings' files lie under work/; the settings elsewhere.
class SaveFiles : public OpenFiles {
protected:
    void SetUp() override {
        OpenFiles::SetUp();
        // work/ lies in the fixture's own folder, so Tree() sees only what the test writes.
        fs::create_directory(work);
        main_->show();
        main_->activateWindow();
        // Window shortcuts reach the main window only while it is the active window, so the setup
        // waits up to five seconds for that.
        ASSERT_TRUE(test::PumpUntil([this] { return QApplication::activeWindow() == main_.get(); }, 5000));
    }
    // A key on the widget with the focus: the shortcut map first, then the widget.
    void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {}) {
        // Falls back to the main window when nothing has the focus.
        QWidget* target = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : main_.get();
        // A true result means a shortcut took the key; then, as with QTest, no press or release
        // follows.
        if (qt_sendShortcutOverrideEvent(target, 0, key, mods, text)) return;
        QKeyEvent press(QEvent::KeyPress, key, mods, text);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, mods, text);
        QApplication::sendEvent(target, &release);
    }
    // A click as the window system delivers it, so that it gives the focus.
    void Click(QWidget* widget, QPoint at) {
        // The event goes to the top-level window's QWindow, so the position is given relative to
        // that window as well as on the screen.
        QWidget* top = widget->window();
        const QPointF local = QPointF(widget->mapTo(top, at));
        const QPointF global = QPointF(widget->mapToGlobal(at));
        clickTime_ += 1000;  // never a double click
        qt_handleMouseEvent(top->windowHandle(), local, global, Qt::LeftButton, Qt::LeftButton,
                            QEvent::MouseButtonPress, Qt::NoModifier, clickTime_);
        // The release comes 10 ms after the press, and each click is a whole second after the
        // last.
        qt_handleMouseEvent(top->windowHandle(), local, global, Qt::NoButton, Qt::LeftButton,
                            QEvent::MouseButtonRelease, Qt::NoModifier, clickTime_ + 10);
    }
    // File > Open by its key; the dialog answers name.
    TfrmTraining* OpenByKey(const std::string& name) {
        dialogs.openAnswer = {FileNameToQString(name)};
        const std::size_t before = TrainingWindows().size();
        Key(Qt::Key_O, Qt::ControlModifier);
        // Null unless exactly one training window was added; otherwise the first in
        // TrainingWindows().
        return TrainingWindows().size() == before + 1 ? TrainingWindows()[0] : nullptr;
    }
    // The General tab, a click into the title, End, the text typed, then Tab.
    void AppendToTitle(TfrmTraining* window, const QString& text) {
        QTabBar* tabs = window->pclTraining->tabBar();
        // The General tab is shown first so the title field can be clicked.
        Click(tabs, tabs->tabRect(0).center());
        Click(window->edtTitle, window->edtTitle->rect().center());
        // The real click must have given the field the focus, or the keys below would go
        // elsewhere.
        ASSERT_EQ(QApplication::focusWidget(), window->edtTitle);
        Key(Qt::Key_End);
        // Each character goes as its upper-case key code with the character itself as the text, so
        // "a" reaches the field as Key_A with text "a".
        for (const QChar c : text) Key(c.toUpper().unicode(), Qt::NoModifier, QString(c));
        Key(Qt::Key_Tab);
    }
    // Closes the training's window as its close button does, then lets it go.
    void CloseWindow(TfrmTraining* window) {
        // Closed through its sub-window, which is where the tests expect the automatic save to
        // happen.
        TMDIMain::SubWindowOf(window)->close();
        // Deletes the window now rather than at a later event loop pass, so the next step sees it
        // gone.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Every file and folder under work/, by the bytes of its path.
    std::set<std::string> Tree() const {
        // Compared before and after saves: an unchanged set shows the save replaced the file in
        // place and left no temporary or differently named file behind.
        std::set<std::string> paths;
        for (const auto& entry : fs::recursive_directory_iterator(work)) paths.insert(entry.path().string());
        return paths;
    }
    static std::string TitleIn(const std::string& name) {
        TTraining t;
        // A file that can't be read yields "(no training)", which no expected title matches.
        return ReadTrainingFile(name, t, false) ? t.Header.Title.str() : std::string("(no training)");
    }

    // Built from the base fixture's folder, which exists before this member is initialised.
    const std::string work = folder.file("work");
    int clickTime_ = 0;
};

TEST_F(SaveFiles, SaveSaveAsAndAutoSaveReplaceTheFileOpenedWhateverItsName) {
    struct Case {
        const char* what;
        std::string name;
    };
    // Cut so that the whole path is 300 bytes long.
    const std::string longName = work + "/" + std::string(100, 'l') + "/" + std::string(300 - work.size() - 106, 'n') + ".vtg";
    ASSERT_EQ(longName.size(), 300u);
    const Case cases[] = {
        {"a Cyrillic folder and name", work + "/\xd0\xbf\xd0\xb0\xd0\xbf\xd0\xba\xd0\xb0/\xd1\x82\xd0\xb5\xd1\x81\xd1\x82.vtg"},
        {"a name that is not UTF-8", work + "/caf\xe9.vtg"},
        {"a path of 300 bytes", longName},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::create_directories(fs::path(c.name).parent_path());
        fs::copy_file(Data("vtg/zero_counts.vtg"), c.name);
        // The snapshot includes the copied file, so later comparisons catch only what the saves
        // add.
        const std::set<std::string> tree = Tree();
        TfrmTraining* window = OpenByKey(c.name);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->lblTFile->text(), QString::fromStdString(fs::path(c.name).filename().string()));

        AppendToTitle(window, QStringLiteral("1"));
        // Ctrl+S is Save; the title then holds the appended "1".
        Key(Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(TitleIn(c.name), "Fixture1");
        EXPECT_EQ(Tree(), tree);

        // Save As proposes the file's own name; the user keeps it.
        AppendToTitle(window, QStringLiteral("2"));
        dialogs.saveAnswer = FileNameToQString(c.name);
        // Ctrl+Alt+S is Save As; the proposal is the path without its ".vtg", and keeping it
        // replaces the same file.
        Key(Qt::Key_S, Qt::ControlModifier | Qt::AltModifier);
        ASSERT_FALSE(dialogs.proposedNames.isEmpty());
        EXPECT_EQ(FileNameToStd(dialogs.proposedNames.back()), c.name.substr(0, c.name.size() - 4));
        EXPECT_EQ(TitleIn(c.name), "Fixture12");

        // The automatic save when the window closes.
        main_->Settings.AutoSave = true;
        messages.confirmAnswer = true;
        AppendToTitle(window, QStringLiteral("3"));
        CloseWindow(window);
        // Switched off again so that later closes don't save.
        main_->Settings.AutoSave = false;
        EXPECT_EQ(TitleIn(c.name), "Fixture123");
        EXPECT_EQ(Tree(), tree);
        // The saved file is first in the recent list under its own name.
        EXPECT_EQ(main_->RecentFiles.value(0), FileNameToQString(c.name));
        EXPECT_TRUE(messages.errors.empty()) << messages.errors.front();
    }
}

// Each case first exports with Save As in another format, then checks that Save and the automatic
// save still write to the .vtg that was opened.
TEST_F(SaveFiles, AfterAnExportSaveAndTheAutomaticSaveStillReplaceTheFileOpened) {
    struct Case {
        const char* what;
        std::string name;
        const char* exported;  // the extension chosen in Save As
        const char* filter;    // and the filter
    };
    // A stem shared by the Cyrillic cases; each adds its own suffix so the cases use different
    // files.
    const std::string cyrillic = work + "/\xd0\xbf\xd0\xb0\xd0\xbf\xd0\xba\xd0\xb0/\xd1\x82\xd0\xb5\xd1\x81\xd1\x82";
    const Case cases[] = {
        {"a Cyrillic name exported as a session", cyrillic + ".vtg", ".ves", "Session"},
        {"a Cyrillic name exported as a logbook", cyrillic + "2.vtg", ".fitlog", "Fitlog"},
        {"a Cyrillic name exported as interval text", cyrillic + "3.vtg", ".txt", "Intervals, Text"},
        {"a name that is not UTF-8 exported as a stroke workbook", work + "/caf\xe9.vtg", ".xls", "Stroke data, Excel"},
        {"a name that is not UTF-8 exported as a user file", work + "/d\xe9j\xe0.vtg", ".ini", "User"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::create_directories(fs::path(c.name).parent_path());
        fs::copy_file(Data("vtg/zero_counts.vtg"), c.name);
        TfrmTraining* window = OpenByKey(c.name);
        ASSERT_NE(window, nullptr);

        // The export lies beside the training, with ".vtg" swapped for the chosen extension.
        const std::string exported = c.name.substr(0, c.name.size() - 4) + c.exported;
        dialogs.saveAnswer = FileNameToQString(exported);
        // The filter picks the export's format; it is cleared straight after so later dialogs keep
        // their default filter.
        dialogs.saveFilter = QString::fromLatin1(c.filter);
        Key(Qt::Key_S, Qt::ControlModifier | Qt::AltModifier);
        dialogs.saveFilter.clear();
        ASSERT_TRUE(fs::is_regular_file(exported));
        // Taken after the export, so the export file is part of what later comparisons expect.
        std::set<std::string> tree = Tree();

        AppendToTitle(window, QStringLiteral("1"));
        Key(Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(TitleIn(c.name), "Fixture1");
        // Nothing is written under the header's copy of the name ("?" in place of
        // what Windows-1252 cannot hold).
        EXPECT_EQ(Tree(), tree);
        // The window still names the training it opened, not the export.
        EXPECT_EQ(window->lblTFile->text(), QString::fromStdString(fs::path(c.name).filename().string()));

        main_->Settings.AutoSave = true;
        messages.confirmAnswer = true;
        AppendToTitle(window, QStringLiteral("2"));
        CloseWindow(window);
        main_->Settings.AutoSave = false;
        EXPECT_EQ(TitleIn(c.name), "Fixture12");
        EXPECT_EQ(Tree(), tree);
        EXPECT_EQ(main_->RecentFiles.value(0), FileNameToQString(c.name));
        EXPECT_TRUE(messages.errors.empty()) << messages.errors.front();
    }
}

// A key on the widget with the focus in target's window, as QTest delivers it.
void PressKey(QWidget* target, int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {}) {
    // Sends to the focus child within target when there is one, else to target itself, so it works
    // on a dialog or menu as well as on the main window.
    if (QWidget* focus = target->focusWidget()) target = focus;
    if (qt_sendShortcutOverrideEvent(target, 0, key, mods, text)) return;
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    QApplication::sendEvent(target, &release);
}

// The new-session dialog once it is shown: Alt+P opens the user file the open dialog
// answers, Alt+T and a letter go into the title, Return takes the default OK.
void AnswerNewSessionWithUserFile(TfrmMain& main, const QString& userName) {
    // The poller keeps a shared pointer to itself so each timer can call it again; this
    // self-reference lasts until it is set empty.
    auto poll = std::make_shared<std::function<void(int)>>();
    *poll = [&main, userName, poll](int left) {
        TfrmNewRow* d = main.NewRowDialog;
        // While the dialog is up but its name field doesn't yet show userName, the user file has
        // not been loaded.
        if (d != nullptr && d->isVisible() && d->edtName->text() != userName) {
            // Alt+P goes on the first poll and then on every 40th, about every 200 ms, so the open
            // dialog's answer has time to load before it is asked again.
            if (left % 40 == 0) PressKey(d, Qt::Key_P, Qt::AltModifier);
        } else if (d != nullptr && d->isVisible()) {
            // The name is loaded: the title gets "X" after its end, and Return confirms the
            // dialog.
            PressKey(d, Qt::Key_T, Qt::AltModifier);
            PressKey(d, Qt::Key_End);
            PressKey(d, Qt::Key_X, Qt::NoModifier, QStringLiteral("X"));
            PressKey(d, Qt::Key_Return);
            *poll = nullptr;
            return;
        }
        // After 2000 polls, about ten seconds, it gives up.
        if (left == 0) {
            *poll = nullptr;  // breaks the cycle
            return;
        }
        // The next poll comes 5 ms later; the timer is dropped if main is destroyed first.
        QTimer::singleShot(5, &main, [poll, left] { (*poll)(left - 1); });
    };
    // Deferred to the event loop so the polling runs while the Ctrl+R that follows is being
    // handled.
    QTimer::singleShot(0, &main, [poll] { (*poll)(2000); });
}

TEST_F(SaveFiles, ASessionOnAUserFileOfACyrillicOrNonUtf8NameIsSavedBackToThatFile) {
    struct Case {
        const char* what;
        std::string name;
    };
    const Case cases[] = {
        {"a Cyrillic folder and name", work + "/\xd0\xbf\xd0\xb0\xd0\xbf\xd0\xba\xd0\xb0/\xd0\xb8\xd0\xbc\xd1\x8f.vtg"},
        {"a name that is not UTF-8", work + "/caf\xe9.vtg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::create_directories(fs::path(c.name).parent_path());
        TTraining user;
        InitTraining(user);
        user.Header.Title.set("Morning");
        user.Header.Name.set("Carla");
        // Written as a user file, the kind the new-session dialog's Alt+P loads.
        ASSERT_TRUE(SaveTrainingAs(c.name, user, ContentUser));
        const std::set<std::string> tree = Tree();
        dialogs.openAnswer = {FileNameToQString(c.name)};
        AnswerNewSessionWithUserFile(*main_, QStringLiteral("Carla"));
        // Ctrl+R starts a new session; the scripted answers pick the user file and append "X" to
        // its title.
        Key(Qt::Key_R, Qt::ControlModifier);
        // A null result here means no row window came up.
        auto* row = dynamic_cast<TfrmRow*>(main_->RowWindow.data());
        ASSERT_NE(row, nullptr);
        ASSERT_EQ(row->Training()->Header.Title.str(), "MorningX");

        // Saved from the row window: the session's training goes back to its user file.
        main_->activateWindow();  // the dialog had the focus
        ASSERT_TRUE(test::PumpUntil([this] { return QApplication::activeWindow() == main_.get(); }, 5000));
        // Ctrl+S saves the session back into the user file it came from, with no new file in
        // work/.
        Key(Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(TitleIn(c.name), "MorningX");
        EXPECT_EQ(Tree(), tree);
        ASSERT_TRUE(TMDIMain::SubWindowOf(row)->close());
        // Two rounds of deferred deletion around processEvents, so deletions posted while events
        // are handled also run before the check.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The next case must start without a row window.
        ASSERT_TRUE(main_->RowWindow.isNull());
    }
    EXPECT_TRUE(messages.errors.empty()) << messages.errors.front();
}

TEST_F(SaveFiles, ANewTrainingSavedIntoACyrillicFolderIsSavedThereAgainAndAutomatically) {
    const std::string documents = work + "/\xd0\x94\xd0\xbe\xd0\xba\xd1\x83\xd0\xbc\xd0\xb5\xd0\xbd\xd1\x82\xd1\x8b";
    const std::string name = documents + "/\xd0\xb2\xd0\xb5\xd1\x87\xd0\xb5\xd1\x80.vtg";
    fs::create_directory(documents);
    std::set<std::string> tree = Tree();
    // Expected afterwards: the folder plus exactly this one file.
    tree.insert(name);
    // Ctrl+N makes a new training, titled "Anyone" since nothing else is open.
    Key(Qt::Key_N, Qt::ControlModifier);
    ASSERT_EQ(TrainingWindows().size(), 1u);
    TfrmTraining* window = TrainingWindows()[0];

    AppendToTitle(window, QStringLiteral("A"));
    // The answer lacks ".vtg", yet the file must appear under name, with the extension added.
    dialogs.saveAnswer = FileNameToQString(name.substr(0, name.size() - 4));  // no extension typed
    Key(Qt::Key_S, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(TitleIn(name), "AnyoneA");
    EXPECT_EQ(Tree(), tree);

    AppendToTitle(window, QStringLiteral("B"));
    // Save now writes to the file Save As chose.
    Key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(TitleIn(name), "AnyoneAB");

    main_->Settings.AutoSave = true;
    messages.confirmAnswer = true;
    AppendToTitle(window, QStringLiteral("C"));
    // Closing with AutoSave on writes the third change into the same file.
    CloseWindow(window);
    EXPECT_EQ(TitleIn(name), "AnyoneABC");
    EXPECT_EQ(Tree(), tree);
    EXPECT_EQ(main_->RecentFiles.value(0), FileNameToQString(name));
    EXPECT_TRUE(messages.errors.empty()) << messages.errors.front();
}

TEST_F(SaveFiles, SaveAsInTheSessionAndForceCurvesWindowsWritesTheStrokeAndKeepsTheFolderOfTrainings) {
    const std::string trainings = work + "/trainings";
    const std::string exports = work + "/exports";
    fs::create_directories(trainings);
    fs::create_directories(exports);
    TTraining monday;
    EmptyTraining(monday);
    monday.Header.Title.set("Monday");
    monday.Header.Active = 1;
    // Strokes and curves are then filled from index 1 to 3, each curve with 40 samples rising by
    // 10.
    SetStrokeCount(monday, 3);
    for (std::size_t i = 1; i <= 3; ++i) {
        monday.Strokes[i].StrokeNumber = static_cast<std::uint16_t>(i);
        monday.Strokes[i].Time = 2.0f * static_cast<float>(i);
        monday.Strokes[i].StrokeLength = 140.0f;
        monday.Curves[i].HasData = 1;
        for (int k = 0; k < 40; ++k) monday.Curves[i].Samples[k] = static_cast<std::uint16_t>(10 * k);
    }
    monday.Header.CurrentStroke = 2;
    ASSERT_TRUE(SaveTrainingAs(trainings + "/monday.vtg", monday, 6));
    ASSERT_NE(OpenByKey(trainings + "/monday.vtg"), nullptr);
    // Opening moved the last folder to trainings/; both sides are normalised, so a trailing slash
    // doesn't matter.
    const std::string lastDir = main_->Settings.LastDir;
    ASSERT_EQ(fs::path(lastDir).lexically_normal(), fs::path(trainings + "/").lexically_normal());

    struct Case {
        const char* what;
        const char* parameter;
        const char* file;
    };
    const Case cases[] = {{"session window", "/T", "from-session"}, {"force curves window", "/F", "from-curves"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // "/T" and "/F" open the session and the force curves window; Save As then runs from that
        // window.
        main_->ProcessParameter(QString::fromLatin1(c.parameter), QString());
        dialogs.saveAnswer = FileNameToQString(exports + "/" + c.file + ".vtr");
        Key(Qt::Key_S, Qt::ControlModifier | Qt::AltModifier);
        TTraining back;
        // The stroke export is a .vtr that reads back as a training with the stroke length set
        // above.
        ASSERT_TRUE(ReadTrainingFile(exports + "/" + c.file + ".vtr", back, false));
        ASSERT_GE(back.Strokes.size(), 2u);
        EXPECT_FLOAT_EQ(back.Strokes[1].StrokeLength, 140.0f);
        // Saving an export into exports/ leaves the last folder at trainings/.
        EXPECT_EQ(main_->Settings.LastDir, lastDir);
    }
    EXPECT_TRUE(messages.errors.empty()) << messages.errors.front();
}

TEST_F(SaveFiles, TheStrokeExportAndTheChartPictureProposeTheTrainingsOwnNameNotTheHeadersCopy) {
    struct Case {
        const char* what;
        std::string name;
        const char* window;  // the parameter that opens the chart window
        bool picture;        // File > Save Chart, else Save As (the stroke export)
    };
    // Base names without an extension; ".vtg" is added when the file is made.
    const std::string cyrillic = work + "/\xd1\x82\xd0\xb5\xd1\x81\xd1\x82";
    const std::string notUtf8 = work + "/caf\xe9";
    const Case cases[] = {
        {"a Cyrillic name, session window stroke", cyrillic, "/T", false},
        {"a Cyrillic name, force curves stroke", cyrillic, "/F", false},
        {"a Cyrillic name, session chart picture", cyrillic, "/T", true},
        {"a name that is not UTF-8, session window stroke", notUtf8, "/T", false},
        {"a name that is not UTF-8, force curves chart picture", notUtf8, "/F", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cases share these two names, so the file is copied only the first time.
        if (!fs::exists(c.name + ".vtg")) fs::copy_file(Data("vtg/zero_counts.vtg"), c.name + ".vtg");
        ASSERT_NE(OpenByKey(c.name + ".vtg"), nullptr);
        main_->ProcessParameter(QString::fromLatin1(c.window), QString());
        dialogs.saveAnswer.clear();  // Cancel
        dialogs.proposedNames.clear();
        if (c.picture) {
            // Alt+F opens the File menu; Down is pressed up to 40 times until Save Chart is the
            // active item, and Return chooses it.
            Key(Qt::Key_F, Qt::AltModifier);
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_EQ(menu, main_->File1);
            for (int i = 0; i < 40 && menu->activeAction() != main_->FileSaveChart; ++i) PressKey(menu, Qt::Key_Down);
            ASSERT_EQ(menu->activeAction(), main_->FileSaveChart);
            PressKey(menu, Qt::Key_Return);
        } else {
            Key(Qt::Key_S, Qt::ControlModifier | Qt::AltModifier);
        }
        // Exactly one save dialog was shown, and its proposal carries the training's own file
        // name, not the header's copy.
        ASSERT_EQ(dialogs.proposedNames.size(), 1);
        EXPECT_EQ(fs::path(FileNameToStd(dialogs.proposedNames[0])).filename().string(),
                  fs::path(c.name).filename().string());
        // The next case starts from the training window alone.
        for (int left = 10; left > 0 && main_->MDIChildCount() > 0; --left) {
            TMDIMain::SubWindowOf(main_->MDIChildren(0))->close();
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    EXPECT_TRUE(messages.errors.empty()) << messages.errors.front();
}

// ---- Leftovers of killed saves ------------------------------------------------------------

// A file with the temporary file a killed save left beside it, written the given
// seconds before (negative: after) the file.
void PutFileWithLeftover(const std::string& file, int leftoverSecondsBefore) {
    test::PutText(file, "saved");
    // The leftover is "." + the file's name + ".tmp" in the same folder, e.g. a.vtg leaves
    // .a.vtg.tmp.
    const std::string leftover = (fs::path(file).parent_path() / ("." + fs::path(file).filename().string() + ".tmp")).string();
    test::PutText(leftover, "half");
    // A positive count makes the leftover older than the file, a negative one newer.
    fs::last_write_time(leftover, fs::last_write_time(file) - std::chrono::seconds(leftoverSecondsBefore));
}

TEST_F(OpenFiles, OpeningAFileRemovesTheLeftoversInItsFolderThatItsFilesOvertook) {
    const std::string work = folder.file("work");
    fs::create_directory(work);
    fs::copy_file(Data("vtg/zero_counts.vtg"), work + "/run.vtg");
    const std::string left = work + "/.run.vtg.tmp";
    test::PutText(left, "half");
    // run.vtg's leftover is 60 seconds older than it.
    fs::last_write_time(left, fs::last_write_time(work + "/run.vtg") - std::chrono::seconds(60));
    PutFileWithLeftover(work + "/older.vtg", 1);
    PutFileWithLeftover(work + "/newer.vtg", -1);
    // A leftover with no file of its name beside it.
    test::PutText(work + "/.gone.vtg.tmp", "half");
    Drop({FileNameToQString(work + "/run.vtg")});
    ASSERT_EQ(TrainingWindows().size(), 1u);
    // Only the leftovers older than their file go, those of run.vtg and older.vtg; the newer one
    // and the one without a file stay.
    EXPECT_EQ(test::FolderNames(work),
              (std::vector<std::string>{".gone.vtg.tmp", ".newer.vtg.tmp", "newer.vtg", "older.vtg", "run.vtg"}));
}

TEST_F(OpenFiles, TheStartRemovesTheLeftoversThatTheirFilesOvertookInTheRecentFilesFolders) {
    const std::string recent = folder.file("recent");
    const std::string other = folder.file("other");
    for (const std::string& f : {recent, other}) fs::create_directory(f);
    PutFileWithLeftover(recent + "/a.vtg", 60);
    PutFileWithLeftover(recent + "/b.vtg", -60);
    PutFileWithLeftover(other + "/c.vtg", 60);
    // Only recent/ is named in the recent list; other/ is not.
    main_->RecentFiles = {FileNameToQString(recent + "/a.vtg")};
    // Saved and a new main window made, so the list is read back as at a start.
    main_->SaveSettings();
    NewMain();
    main_->show();
    // Waits up to ten seconds for the removal while events are pumped, rather than expecting it
    // when show returns.
    ASSERT_TRUE(test::PumpUntil([&] { return !fs::exists(recent + "/.a.vtg.tmp"); }, 10000));
    // In recent/, a's older leftover goes and b's newer one stays; other/ is left as it was.
    EXPECT_EQ(test::FolderNames(recent), (std::vector<std::string>{".b.vtg.tmp", "a.vtg", "b.vtg"}));
    EXPECT_EQ(test::FolderNames(other), (std::vector<std::string>{".c.vtg.tmp", "c.vtg"}));
}

// A training whose name is longer than the part of it a save's temporary name keeps: the
// leftover its killed save left goes when File > Open opens it, as a short name's does.
TEST_F(SaveFiles, OpeningALongNamedTrainingRemovesTheLeftoverOfItsKilledSave) {
    // "a" then 110 two-byte letters make 221 bytes; bytes 200 and 201 form one letter, so a cut at
    // 200 would split it and the name keeps 199.
    std::string cyrillic = "a";
    for (int i = 0; i < 110; ++i) cyrillic += "\xd0\xb6";  // byte 200 is inside a letter
    const struct {
        const char* what;
        std::string name;
        std::size_t kept;  // bytes of the name the temporary name keeps
    } cases[] = {
        {"200 bytes, kept whole", std::string(196, 'r') + ".vtg", 200},
        {"201 bytes, the first cut", std::string(197, 'r') + ".vtg", 200},
        {"220 bytes", std::string(216, 'r') + ".vtg", 200},
        {"255 bytes, the longest name", std::string(251, 'r') + ".vtg", 200},
        {"Cyrillic, cut before the letter", cyrillic + ".vtg", 199},
    };
    // Each case gets its own numbered folder, so only its files are counted.
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string dir = work + "/" + std::to_string(++n);
        fs::create_directory(dir);
        fs::copy_file(Data("vtg/zero_counts.vtg"), dir + "/" + c.name);
        // The leftover keeps only the first kept bytes of the name, e.g. the 255-byte name leaves
        // "." + 200 'r's + ".tmp".
        const std::string leftover = dir + "/." + c.name.substr(0, c.kept) + ".tmp";
        test::PutText(leftover, "half");
        fs::last_write_time(leftover, fs::last_write_time(dir + "/" + c.name) - std::chrono::seconds(60));
        TfrmTraining* window = OpenByKey(dir + "/" + c.name);
        ASSERT_NE(window, nullptr);
        // After opening, the folder holds only the training.
        EXPECT_EQ(test::FolderNames(dir), std::vector<std::string>{c.name});
        // Closed so that the next case's OpenByKey sees exactly one new window.
        CloseWindow(window);
    }
    EXPECT_TRUE(messages.errors.empty()) << messages.errors.front();
}

}  // namespace
}  // namespace pelm
