// The main window's desktop files (written byte for byte, read back into the same
// windows), the recent-files list and its menu items, and the Layout submenu.
#include <QApplication>
#include <algorithm>
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "app/untDesktop.h"
#include "app/untMain.h"
#include "app/untMainSettings.h"
#include "core/qdSettings.h"
#include "core/untCharts.h"
#include "main_window_fixture.h"
#include "core/untFiles.h"
#include "platform/cp1252.h"
#include "platform/inifile.h"
#include "support/qt_wait.h"
#include "support/test_support.h"
#include "ui/filenames.h"
#include "ui/untFileDialog.h"
#include "ui/untMDIChild.h"
#include "ui/untWindowInterfaces.h"
#include "windows/charts/untForceCurves.h"
#include "windows/charts/untIntervals.h"
#include "windows/charts/untSummary.h"
#include "windows/training/untTraining.h"

namespace pelm {
namespace {

namespace fs = std::filesystem;

// Writes nothing of its own: the desktop file then holds only the main window's part.
class ListedTraining : public TMDIChild, public ITrainingWindow {
public:
    // Only the header's file name and a document key taken from the owner's NewTrainingId are set;
    // the rest of the record stays default, so the desktop can list the window by that name alone.
    ListedTraining(TfrmMain* owner, const std::string& fileName) : TMDIChild(owner) {
        record_.Header.FileName.set(fileName);
        record_.DocumentKey = owner->NewTrainingId();
    }
    bool Closing() const override { return false; }
    TTraining& TrainingRecord() override { return record_; }
    // Every settings hook is empty: SaveSettings writes no section, so the byte-for-byte desktop
    // in the first test holds only the [Position] and [Windows] sections.
    void LoadSettings(const std::string&, TWindowSizeMode, const std::string&) override {}
    void SaveSettings(const std::string&) override {}
    void UpdateAppearance(const QFont&, TColor, TColor, TColor) override {}
    void UpdateTraining() override {}
    bool SaveTrainingAs(const std::string&) override { return false; }

private:
    TTraining record_;
};

// A chart window that records what it is asked to do: each file its settings are saved to and each
// layout action applied to it. The tests then compare those lists.
class LayoutChart : public TMDIChild, public IChartWindow {
public:
    explicit LayoutChart(TfrmMain* owner) : TMDIChild(owner) {}
    void CopyDataExecute() override {}
    void TrainingRemoved() override {}
    void FillTrainings(bool) override {}
    void GetTrainingCaption(int, std::string&) override {}
    void UpdateInfo() override {}
    void UpdateAppearance(const QFont&, TColor, TColor, TColor) override {}
    void LoadSettings(const std::string&, TWindowSizeMode) override {}
    // The first test expects exactly one entry here, the desktop file itself, so a chart's
    // settings are written into the desktop and not into a file of their own.
    void SaveSettings(const std::string& iniFile) override { saved.push_back(iniFile); }
    void clbTrainingsClick() override {}
    // The Layout menu test clears this list and then expects only LayoutData after triggering that
    // action, so each triggered action reaches the active chart exactly once.
    void UpdateLayout(QAction* action) override { layouts.push_back(action); }
    void CopyChart(bool) override {}
    void SetPlayInterval(int) override {}
    std::vector<std::string> saved;
    std::vector<QAction*> layouts;
};

// A row window that records each layout file it is asked to load, so a test can check which path
// the Layout submenu hands over.
class LayoutRow : public TMDIChild, public IRowWindow {
public:
    explicit LayoutRow(TfrmMain* owner) : TMDIChild(owner) {}
    void SessionChanged() override {}
    void TrainingsChanged() override {}
    void CloseIfSession(int) override {}
    void LoadLayout(const std::string& file, TWindowSizeMode) override { loaded.push_back(file); }
    void SaveLayout(const std::string&) override {}
    void ApplyLayout(QAction*) override {}
    void UpdateAppearance(const QFont&, TColor, TColor, TColor) override {}
    int SessionTrainingId() const override { return 0; }
    std::vector<std::string> loaded;
};

class SaveAnswer : public IFileDialogs {
public:
    // Installs itself as the file dialogs for as long as it lives, and its destructor removes
    // itself again. It must therefore outlive the action it answers.
    explicit SaveAnswer(QString answer) : answer_(std::move(answer)) { SetFileDialogs(this); }
    ~SaveAnswer() override { SetFileDialogs(nullptr); }
    // The open dialog answers nothing; only the save dialog matters here.
    QStringList getOpenFileNames(QWidget*, const QString&, const QString&, const QString&, const QString&) override {
        return {};
    }
    // Records each save dialog's title and default suffix, and answers with the fixed name given
    // to the constructor.
    QString getSaveFileName(QWidget*, const QString& title, const QString&, const QString&, QString*,
                            const QString& defaultSuffix) override {
        titles << title;
        suffixes << defaultSuffix;
        return answer_;
    }
    QStringList titles;
    QStringList suffixes;  // what the dialog adds to a name typed without extension

private:
    QString answer_;
};

class DesktopFiles : public test::MainWindowTest {
protected:
    // D stands for the desktop's own folder and E for another one. In the tests, trainings in D
    // are listed by bare name and trainings in E by full path.
    void SetUp() override {
        fs::create_directories(folder.path() / "D");
        fs::create_directories(folder.path() / "E");
        MainWindowTest::SetUp();
    }
    // Overwrites an existing file, so a test may reuse a name. Returns the full path.
    std::string Training(const std::string& name) {
        const std::string file = folder.file(name);
        fs::copy_file(fs::path(PELM_TEST_DATA) / "vtg/zero_counts.vtg", file, fs::copy_options::overwrite_existing);
        return file;
    }

};

// Windows are added in the order a.vtg, row, E/b.vtg, "?", summary, and are listed front window
// first under keys from 0. That gives 0=Summary, 1=?, 2=E/b.vtg and 3=a.vtg, with the row window
// left out.
TEST_F(DesktopFiles, TheListIsWrittenByteForByteFrontWindowFirstWithoutTheRowWindow) {
    const std::string desktop = folder.file("D/desk.ved");
    const std::string other = folder.file("E/b.vtg");
    // A maximised main window writes -1 for all four position values.
    main_->setWindowState(Qt::WindowMaximized);
    // The training's folder "d" differs only in case from the desktop's folder "D", yet it is
    // listed by bare name "a.vtg". So the folder comparison ignores case, and the file need not
    // exist.
    main_->AddMDIChild(new ListedTraining(main_.get(), folder.file("d/a.vtg")));  // the folder in other case
    main_->AddMDIChild(new LayoutRow(main_.get()));
    main_->AddMDIChild(new ListedTraining(main_.get(), other));
    // A training named "?" is written as is. The later tests show that such an entry opens nothing
    // when the desktop is read.
    main_->AddMDIChild(new ListedTraining(main_.get(), "?"));
    auto* summary = new LayoutChart(main_.get());
    // As the main window's SummaryWindow, this chart is listed by the keyword "Summary" rather
    // than by a file.
    main_->SummaryWindow = summary;
    main_->AddMDIChild(summary);
    main_->SaveDesktop(desktop);
    const std::string expected =
        "[Position]\r\nLeft=-1\r\nTop=-1\r\nWidth=-1\r\nHeight=-1\r\n"
        "\r\n[Windows]\r\n0=Summary\r\n1=?\r\n2=" + other + "\r\n3=a.vtg\r\n";
    EXPECT_EQ(test::FileText(desktop), expected);
    EXPECT_EQ(summary->saved, std::vector<std::string>{desktop});
    EXPECT_EQ(main_->DesktopFileName, desktop);
    // LastDir becomes the desktop's folder, with a trailing slash.
    EXPECT_EQ(main_->Settings.LastDir, folder.file("D/"));

    // Saved again with fewer windows: no key of the longer list is left.
    summary->close();
    // The deferred delete is flushed so the closed summary is really gone from the window list
    // before the second save.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    main_->SaveDesktop(desktop);
    const IniFile ini(desktop);
    // Only keys 0 to 2 remain, so the old key 3 was removed: the section is rewritten whole, not
    // merged.
    EXPECT_EQ(ini.readSection("Windows"), (std::vector<std::string>{"0", "1", "2"}));
    EXPECT_EQ(ini.readString("Windows", "0", ""), "?");
}

TEST_F(DesktopFiles, TwoTrainingsAndASummaryComeBackWithTheirNamesAsStored) {
    // Both names carry no meaning beyond their form: one has a space, the other an upper-case
    // extension in the other folder.
    const std::string near = Training("D/Near Row.vtg");
    const std::string far = Training("E/Far.VTG");
    main_->OpenAnyFile(near);
    main_->OpenAnyFile(far);
    main_->AnalyseSummary->trigger();
    auto* summary = qobject_cast<TfrmSummary*>(main_->SummaryWindow.data());
    ASSERT_NE(summary, nullptr);
    summary->cmbX->setCurrentIndex(1);  // by date: the desktop keeps the window's own settings
    const std::string desktop = folder.file("D/work.ved");
    main_->SaveDesktop(desktop);
    const IniFile saved(desktop);
    EXPECT_EQ(saved.readString("Windows", "0", ""), "Summary");
    // The summary's own setting lands in a "Summary" section of the desktop, with by-date stored
    // as "1".
    EXPECT_EQ(saved.readString("Summary", "X", ""), "1");
    EXPECT_EQ(saved.readString("Windows", "1", ""), far);
    EXPECT_EQ(saved.readString("Windows", "2", ""), "Near Row.vtg");
    // Each training window kept its layout under the name it is listed by.
    EXPECT_TRUE(saved.sectionExists("Near Row.vtg"));
    EXPECT_TRUE(saved.sectionExists(far));

    // A fresh main window, so everything that follows comes from the desktop file alone.
    NewMain();
    main_->OpenAnyFile(desktop);
    const auto windows = TrainingWindows();
    ASSERT_EQ(windows.size(), 2u);
    // Opened in key order, so the later-listed training ends up in front.
    EXPECT_EQ(windows[0]->TrainingRecord().Header.FileName.str(), near);
    EXPECT_EQ(windows[1]->TrainingRecord().Header.FileName.str(), far);
    EXPECT_TRUE(messages.errors.empty());
    // The summary window came back first and lists both trainings opened after it.
    summary = qobject_cast<TfrmSummary*>(main_->SummaryWindow.data());
    ASSERT_NE(summary, nullptr);
    // Traced: key 0 (Summary) opens first, then key 1 (far), then key 2 (near), each in front of
    // the last. Front to back that is near, far, summary, so the summary sits at index 2.
    EXPECT_EQ(main_->MDIIndexOf(summary), 2);
    EXPECT_EQ(summary->clbTrainings->count(), 2);
    EXPECT_EQ(summary->cmbX->currentIndex(), 1);
    // Opening a desktop makes it the first recent file and the current desktop name, and leaves no
    // status text.
    EXPECT_EQ(main_->RecentFiles.value(0).toStdString(), desktop);
    EXPECT_EQ(main_->DesktopFileName, desktop);
    EXPECT_TRUE(main_->StatusText().isEmpty());
}

TEST_F(DesktopFiles, KeywordsIgnoreCaseUnsavedTrainingsAreSkippedAndMissingOnesReported) {
    const std::string mixed = Training("D/MiXed.vtg");
    const std::string desktop = folder.file("D/hand.ved");
    // Key 0 "?" is skipped. Key 1 is a bare name, resolved against the desktop's folder D, and is
    // missing. Key 2 opens. Key 3 is the calendar keyword in mixed case. Key 4 is a full path that
    // is missing.
    test::PutText(desktop,
                  "[Position]\r\nLeft=10\r\nTop=20\r\nWidth=500\r\nHeight=400\r\n\r\n[Windows]\r\n"
                  "0=?\r\n1=gone.vtg\r\n2=MiXed.vtg\r\n3=cAlEnDaR\r\n4=" + folder.file("E/gone.vtg") + "\r\n");
    main_->OpenAnyFile(desktop);
    const auto windows = TrainingWindows();
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(windows[0]->TrainingRecord().Header.FileName.str(), mixed);
    // Missing files are gathered into one message in key order, each quoted and separated by "\r":
    // first D/gone.vtg from key 1, then E/gone.vtg from key 4.
    EXPECT_EQ(messages.errors, std::vector<std::string>{"Training files listed in desktop \"" + desktop +
                                                        "\" were not found:\r\"" + folder.file("D/gone.vtg") +
                                                        "\"\r\"" + folder.file("E/gone.vtg") + "\""});
    EXPECT_NE(main_->CalendarWindow.data(), nullptr);
    // The stored position is not -1, so the window is restored at width 500 instead of maximised.
    EXPECT_FALSE(main_->isMaximized());
    EXPECT_EQ(main_->geometry().width(), 500);
}

TEST_F(DesktopFiles, AForceCurvesKeywordOpensTheForceCurvesWindow) {
    Training("D/Row.vtg");
    const std::string desktop = folder.file("D/curves.ved");
    // The keyword in capitals still opens the window; it is listed after the training, so it opens
    // last.
    test::PutText(desktop, "[Windows]\r\n0=Row.vtg\r\n1=FORCECURVES\r\n");
    main_->OpenAnyFile(desktop);
    EXPECT_TRUE(messages.errors.empty());
    auto* window = qobject_cast<TfrmForceCurves*>(main_->ForceCurvesWindow.data());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->clbTrainings->count(), 5);
    main_->SaveDesktop(folder.file("D/again.ved"));
    const IniFile saved(folder.file("D/again.ved"));
    // Saved again, the window is written under the keyword's own spelling, "ForceCurves", whatever
    // case was read. It is key 0 because it opened last and stands in front.
    EXPECT_EQ(saved.readString("Windows", "0", ""), "ForceCurves");
}

TEST_F(DesktopFiles, AnIntervalsEntryOpensTheIntervalsWindowWithTheDesktopsOwnSettings) {
    const std::string mixed = Training("D/MiXed.vtg");
    const std::string desktop = folder.file("D/bars.ved");
    test::PutText(desktop,
                  "[Intervals]\r\nRotation=300\r\n3D=0\r\n\r\n[Windows]\r\n0=iNtErVaLs\r\n1=MiXed.vtg\r\n");
    main_->OpenAnyFile(desktop);
    auto* intervals = qobject_cast<TfrmIntervals*>(main_->IntervalsWindow.data());
    ASSERT_NE(intervals, nullptr);
    EXPECT_TRUE(messages.errors.empty()) << messages.errors.front();
    EXPECT_EQ(intervals->sbrRotation->value(), 300);
    EXPECT_FALSE(intervals->cbx3D->isChecked());
    EXPECT_EQ(intervals->clbTrainings->count(), 1);
    // Saved again under its keyword, behind the training opened after it.
    main_->SaveDesktop(desktop);
    // Intervals opened first (key 0) and the training after it, so the training is in front and
    // the window moves to key 1.
    EXPECT_EQ(IniFile(desktop).readString("Windows", "1", ""), "Intervals");
}

TEST_F(DesktopFiles, AMissingDesktopIsReportedAndLeavesTheRecentList) {
    const std::string desktop = folder.file("D/none.ved");
    // The missing desktop is on the recent list beforehand, so the test can see it taken off.
    main_->RecentFiles = {QString::fromStdString(desktop)};
    main_->OpenAnyFile(desktop);
    ASSERT_EQ(messages.errors.size(), 1u);
    EXPECT_EQ(messages.errors[0], "File \"" + desktop + "\" not found.");
    EXPECT_TRUE(main_->RecentFiles.isEmpty());
    // A desktop that fails to open never becomes the current desktop.
    EXPECT_TRUE(main_->DesktopFileName.empty());
}

TEST_F(DesktopFiles, SaveDesktopIsOnWithAWindowAndTakesTheDialogsNameWithItsExtension) {
    main_->UpdateActions();
    // With no child window the action is off; one new training turns it on.
    EXPECT_FALSE(main_->FileSaveDesktop->isEnabled());
    main_->NewTraining("");
    EXPECT_TRUE(main_->FileSaveDesktop->isEnabled());
    SaveAnswer dialogs(QString::fromStdString(folder.file("D/plain")));
    main_->FileSaveDesktop->trigger();
    EXPECT_EQ(dialogs.titles, QStringList{QStringLiteral("Save desktop")});
    EXPECT_EQ(dialogs.suffixes, QStringList{QStringLiteral("ved")});
    // The fake dialog returns "plain" without extension, so the ".ved" here is added by the main
    // window itself from the suffix it passed.
    EXPECT_TRUE(fs::is_regular_file(folder.file("D/plain.ved")));
    EXPECT_EQ(main_->DesktopFileName, folder.file("D/plain.ved"));
}

// ---- Trainings under names the header cannot hold ----------------------------------------

// The file dialogs answer what the test says: the open dialog the next name of its list.
class AnsweringDialogs : public IFileDialogs {
public:
    // Installs itself for its lifetime, like SaveAnswer. Each open dialog returns a one-item list
    // of openAnswer, which the test sets before each key press.
    AnsweringDialogs() { SetFileDialogs(this); }
    ~AnsweringDialogs() override { SetFileDialogs(nullptr); }
    QStringList getOpenFileNames(QWidget*, const QString&, const QString&, const QString&, const QString&) override {
        return {openAnswer};
    }
    QString getSaveFileName(QWidget*, const QString&, const QString&, const QString&, QString*,
                            const QString&) override {
        return saveAnswer;
    }
    QString openAnswer;
    QString saveAnswer;
};

// The main window on the screen and active; files are opened with Ctrl+O and the desktop
// saved from the File menu, reached with Alt+F and the arrow keys.
class DesktopByKeys : public DesktopFiles {
protected:
    // The main window is shown and made active after the base setup, because key clicks need the
    // active window.
    void SetUp() override {
        DesktopFiles::SetUp();
        ShowMain();
    }
    void ShowMain() {
        main_->show();
        main_->activateWindow();
        // Waits up to 5000 ms for the window manager to make the main window active.
        ASSERT_TRUE(test::PumpUntil([this] { return QApplication::activeWindow() == main_.get(); }, 5000));
    }
    void OpenByKeys(const std::string& name) {
        // The answer is set before Ctrl+O, since the shortcut asks the dialog during the key
        // click.
        dialogs.openAnswer = FileNameToQString(name);
        QTest::keyClick(main_.get(), Qt::Key_O, Qt::ControlModifier);
    }
    void SaveDesktopByKeys(const std::string& desktop) {
        dialogs.saveAnswer = FileNameToQString(desktop);
        QTest::keyClick(main_.get(), Qt::Key_F, Qt::AltModifier);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_EQ(menu, main_->File1);
        // Down is pressed until Save desktop is the active item. The cap of 40 keeps the loop
        // finite, and the ASSERT below then reports it if the item was never reached.
        for (int i = 0; i < 40 && menu->activeAction() != main_->FileSaveDesktop; ++i)
            QTest::keyClick(menu, Qt::Key_Down);
        ASSERT_EQ(menu->activeAction(), main_->FileSaveDesktop);
        QTest::keyClick(menu, Qt::Key_Return);
        // Return runs the action, which writes the file before the key click returns.
        ASSERT_TRUE(fs::is_regular_file(desktop));
    }
    // A training file titled after itself.
    std::string TitledTraining(const std::string& name, const std::string& title) {
        fs::create_directories(fs::path(name).parent_path());
        TTraining t;
        EXPECT_TRUE(ReadTrainingFile((fs::path(PELM_TEST_DATA) / "vtg/zero_counts.vtg").string(), t, false));
        t.Header.Title.set(title);
        EXPECT_TRUE(SaveTrainingAs(name, t, ContentTraining));
        return name;
    }
    // The files of the training windows, front first.
    std::vector<std::string> OpenFiles() const {
        std::vector<std::string> files;
        for (TfrmTraining* window : TrainingWindows()) files.push_back(window->FileNames().own);
        return files;
    }
    std::vector<std::string> OpenTitles() const {
        std::vector<std::string> titles;
        for (TfrmTraining* window : TrainingWindows()) titles.push_back(window->TrainingRecord().Header.Title.str());
        return titles;
    }

    AnsweringDialogs dialogs;
};

// The header's copy of a name: every character Windows-1252 lacks, and every byte that
// is no UTF-8, as "?".
std::string HeaderCopy(const std::string& name) {
    // A name the header can hold comes back unchanged. The test relies on this to decide whether a
    // decoy file is needed.
    ShortString<255> field;
    field.set(name);
    return field.str();
}

TEST_F(DesktopByKeys, TrainingsUnderCyrillicAndNonUtf8NamesComeBackAndNoFileOfTheirHeaderCopyOpens) {
    const std::string cyrillicFolder = folder.file("E/\xd0\xbf\xd0\xb0\xd0\xbf\xd0\xba\xd0\xb0");
    struct Case {
        const char* what;
        std::string name;
        std::string listed;   // the "Windows" value
        std::string escaped;  // the escaped bytes beside it; empty: none
    };
    const Case cases[] = {
        {"a Cyrillic name beside the desktop", folder.file("D/\xd1\x82\xd0\xb5\xd1\x81\xd1\x82.vtg"),
         "\xd1\x82\xd0\xb5\xd1\x81\xd1\x82.vtg", ""},
        {"a Cyrillic folder and name elsewhere", cyrillicFolder + "/\xd1\x82\xd0\xb5\xd1\x81\xd1\x82.vtg",
         cyrillicFolder + "/\xd1\x82\xd0\xb5\xd1\x81\xd1\x82.vtg", ""},
        {"a byte that is not UTF-8 beside the desktop", folder.file("D/caf\xe9 1.vtg"), "?", "caf%E9%201.vtg"},
        {"a byte that is not UTF-8 elsewhere", folder.file("E/d\xe9j\xe0.vtg"), "?", ""},
    };
    for (const Case& c : cases) {
        TitledTraining(c.name, c.what);
        // A file under the name the header keeps, which must never stand in for it.
        if (HeaderCopy(c.name) != c.name) TitledTraining(HeaderCopy(c.name), "decoy");
        OpenByKeys(c.name);
    }
    // Each Ctrl+O opens one window; four cases make four windows.
    ASSERT_EQ(TrainingWindows().size(), 4u);
    const std::vector<std::string> files = OpenFiles();
    const std::string desktop = folder.file("D/work.ved");
    SaveDesktopByKeys(desktop);

    // The desktop stays UTF-8 text, so the Cyrillic names read back as written.
    const std::string bytes = test::FileText(desktop);
    EXPECT_TRUE(IsValidUtf8(bytes));
    const IniFile saved(desktop);
    for (std::size_t k = 0; k < 4; ++k) {
        // The last case opened stands in front and gets key 0, so key k belongs to case 3 - k.
        const Case& c = cases[3 - k];  // the last opened is in front, listed first
        SCOPED_TRACE(c.what);
        const std::string key = std::to_string(k);
        EXPECT_EQ(saved.readString("Windows", key, ""), c.listed);
        const std::string escaped = saved.readString("Windows", "Path" + key, "");
        // A "PathN" key exists exactly when the plain entry is "?", i.e. when the name cannot be
        // written as text.
        EXPECT_EQ(escaped.empty(), c.listed != "?");
        if (!c.escaped.empty()) {
            EXPECT_EQ(escaped, c.escaped);
        }
        // The window's layout is kept under the name it is listed by.
        EXPECT_TRUE(saved.sectionExists(c.listed == "?" ? escaped : c.listed)) << escaped;
    }

    NewMain();
    ShowMain();
    OpenByKeys(desktop);
    EXPECT_TRUE(messages.errors.empty()) << messages.errors.front();
    // Opened in key order: the front window of the desktop ends up at the back.
    std::vector<std::string> expected(files.rbegin(), files.rend());
    EXPECT_EQ(OpenFiles(), expected);
    const std::vector<std::string> titles = OpenTitles();
    // No window may show a decoy's title; every file was found by its real name.
    EXPECT_EQ(std::count(titles.begin(), titles.end(), "decoy"), 0);
}

TEST_F(DesktopByKeys, AListedTrainingWhoseFileIsGoneIsReportedByNameAndTheOthersOpen) {
    const std::string kept = TitledTraining(folder.file("D/kept.vtg"), "kept");
    const std::string cyrillic = TitledTraining(folder.file("E/\xd0\xbd\xd0\xb5\xd1\x82.vtg"), "gone 1");
    const std::string notUtf8 = TitledTraining(folder.file("D/caf\xe9.vtg"), "gone 2");
    // Opened in the order cyrillic, kept, notUtf8, so the desktop lists notUtf8 as key 0, kept as
    // key 1 and cyrillic as key 2.
    for (const std::string& name : {cyrillic, kept, notUtf8}) OpenByKeys(name);
    // The desktop's own name is no UTF-8 either.
    const std::string desktop = folder.file("D/w\xf6rk.ved");
    SaveDesktopByKeys(desktop);
    fs::remove(cyrillic);
    fs::remove(notUtf8);
    // The header's copies are there: they must not be taken for the files gone.
    TitledTraining(HeaderCopy(cyrillic), "decoy");
    TitledTraining(HeaderCopy(notUtf8), "decoy");

    NewMain();
    ShowMain();
    OpenByKeys(desktop);
    EXPECT_EQ(OpenFiles(), std::vector<std::string>{kept});
    ASSERT_EQ(messages.errors.size(), 1u);
    // Missing files are reported in key order: notUtf8 (key 0) before cyrillic (key 2).
    EXPECT_EQ(messages.errors[0], "Training files listed in desktop \"" + desktop + "\" were not found:\r\"" +
                                      notUtf8 + "\"\r\"" + cyrillic + "\"");
}

TEST_F(DesktopByKeys, DesktopsOfTheEarlierFormStillOpenTheirTrainings) {
    const std::string cyrillic = TitledTraining(folder.file("D/\xd1\x82\xd0\xb5\xd1\x81\xd1\x82.vtg"), "cyrillic");
    const std::string accented = TitledTraining(folder.file("E/caf\xc3\xa9.vtg"), "accented");
    const std::string plain = TitledTraining(folder.file("E/plain.vtg"), "plain");
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::string> opened;  // front first
    };
    const Case cases[] = {
        {"UTF-8, bare and full names",
         "[Windows]\r\n0=" + plain + "\r\n1=\xd1\x82\xd0\xb5\xd1\x81\xd1\x82.vtg\r\n2=?\r\n",
         {cyrillic, plain}},
        // As the Windows program writes it: Windows-1252 bytes.
        {"Windows-1252", "[Windows]\r\n0=" + Utf8ToCp1252(accented) + "\r\n", {accented}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string desktop = folder.file("D/old.ved");
        test::PutText(desktop, c.bytes);
        NewMain();
        ShowMain();
        OpenByKeys(desktop);
        EXPECT_EQ(OpenFiles(), c.opened);
        EXPECT_TRUE(messages.errors.empty()) << messages.errors.front();
    }
}

// ---- Recent files ----------------------------------------------------------------------------

QStringList Numbered(int count) {
    // Gives "/r/f1.vtg" to "/r/fN.vtg" in order; a count of 0 gives an empty list.
    QStringList list;
    for (int i = 1; i <= count; ++i) list << QStringLiteral("/r/f%1.vtg").arg(i);
    return list;
}

TEST(RecentList, KeepsNineMostRecentFirstAndMovesACaseDuplicateToTheTop) {
    struct Case {
        const char* what;
        QStringList before;
        QString name;
        bool insert;
        QStringList after;
    };
    // At most nine entries: a tenth name goes first and pushes "/r/f9.vtg" off the end. A
    // duplicate that differs only in case moves to the top under the new spelling, and removal
    // also ignores case.
    const Case cases[] = {
        {"into an empty list", {}, "/r/a.vtg", true, {"/r/a.vtg"}},
        {"a tenth file", Numbered(9), "/r/new.vtg", true,
         QStringList{"/r/new.vtg"} + Numbered(8)},
        {"a case duplicate", Numbered(3), "/R/F3.VTG", true, {"/R/F3.VTG", "/r/f1.vtg", "/r/f2.vtg"}},
        {"a duplicate in a full list", Numbered(9), "/r/f9.vtg", true,
         QStringList{"/r/f9.vtg"} + Numbered(8)},
        {"removed", Numbered(3), "/r/F2.vtg", false, {"/r/f1.vtg", "/r/f3.vtg"}},
        {"removed from a full list", Numbered(9), "/r/none.vtg", false, Numbered(8)},
    };
    for (const Case& c : cases) {
        QStringList list = c.before;
        UpdateRecentList(list, c.name, c.insert);
        EXPECT_EQ(list, c.after) << c.what;
    }
}

TEST(RecentList, TheSettingsSectionIsRewrittenWhole) {
    IniFile ini;
    WriteRecentFiles(ini, Numbered(9));
    EXPECT_EQ(ReadRecentFiles(ini), Numbered(9));
    WriteRecentFiles(ini, Numbered(7));
    // After writing nine entries and then seven, only keys 1 to 7 remain, so the section is
    // replaced, not updated.
    EXPECT_EQ(ini.readSection("Recent"), (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7"}));
    // A value keeps everything after the first "=", so "/a=b.vtg" stays whole. A line without "="
    // is skipped, and the non-numeric key "x" is still read.
    ini.loadFromString("[Recent]\r\n1=/a=b.vtg\r\nno entry\r\nx=/c.vtg\r\n");
    EXPECT_EQ(ReadRecentFiles(ini), (QStringList{"/a=b.vtg", "/c.vtg"}));
}

TEST(ShortenPath, DropsOneLeadingFolderAtATime) {
    // Width is measured in characters here, so the widths below are string lengths.
    const auto chars = [](const QString& text) { return static_cast<int>(text.size()); };
    const QString path = QStringLiteral("/home/ann/rows/x.vtg");
    struct Case {
        int width;
        const char* expected;
    };
    // Traced: the full path is 20 characters. At 19, "/home" becomes "/..." (19 characters). At
    // 15, "ann" goes too (15 characters). Below that, "rows" goes (10 characters). At 9 the
    // leading "/" goes, and under 9 only the bare file name is left, even when it is still too
    // wide.
    const Case cases[] = {{20, "/home/ann/rows/x.vtg"}, {19, "/.../ann/rows/x.vtg"}, {15, "/.../rows/x.vtg"},
                          {14, "/.../x.vtg"},           {10, "/.../x.vtg"},          {9, ".../x.vtg"},
                          {8, "x.vtg"},                 {1, "x.vtg"}};
    for (const Case& c : cases) {
        EXPECT_EQ(ShortenPathToWidth(path, chars, c.width).toStdString(), c.expected) << c.width;
    }
    // A relative path never gets a leading "/".
    EXPECT_EQ(ShortenPathToWidth(QStringLiteral("a/b/c/x.vtg"), chars, 10).toStdString(), ".../x.vtg");
}

TEST_F(DesktopFiles, RecentItemsFollowN3WithASeparatorAndOpenThePathTheyHold) {
    const std::string amp = Training("R&D.vtg");
    main_->AddRecentFile(folder.file("other.vtg"));
    // The file added last goes first, so R&D.vtg is item 0.
    main_->AddRecentFile(amp);
    const QList<QAction*> items = main_->RecentMenuItems();
    ASSERT_EQ(items.size(), 3);
    // The caption shows "&" doubled, so the menu does not take it for a mnemonic.
    EXPECT_TRUE(items[0]->text().startsWith(QStringLiteral("&1 "))) << items[0]->text().toStdString();
    EXPECT_TRUE(items[0]->text().endsWith(QStringLiteral("R&&D.vtg"))) << items[0]->text().toStdString();
    EXPECT_EQ(items[0]->data().toString().toStdString(), amp);
    EXPECT_EQ(items[0]->statusTip().toStdString(), "Open file \"" + amp + "\"");
    EXPECT_TRUE(items[1]->text().startsWith(QStringLiteral("&2 ")));
    EXPECT_TRUE(items[2]->isSeparator());
    const QList<QAction*> file = main_->File1->actions();
    const qsizetype n3 = file.indexOf(items[0]) - 1;
    ASSERT_GE(n3, 0);
    EXPECT_EQ(file[n3]->objectName(), QStringLiteral("N3"));
    // Traced: N3, then the two file items, then their separator, so the fourth action after N3 is
    // Exit.
    EXPECT_EQ(file[n3 + 4], main_->FileExit);

    // The item opens the path in its data, with a single "&", not the caption with its doubled
    // one.
    items[0]->trigger();
    ASSERT_EQ(TrainingWindows().size(), 1u);
    EXPECT_EQ(TrainingWindows()[0]->TrainingRecord().Header.FileName.str(), amp);
    EXPECT_TRUE(messages.errors.empty());
}

TEST_F(DesktopFiles, TheRecentListIsReadAtStartAndWrittenAtExit) {
    const std::string settings = GetIniFileName(1);
    ASSERT_FALSE(settings.empty());
    {
        // The block writes the file and ends the IniFile before the new main window reads the
        // settings.
        IniFile ini(settings);
        WriteRecentFiles(ini, Numbered(9));
        ASSERT_TRUE(ini.updateFile());
    }
    NewMain();
    EXPECT_EQ(main_->RecentFiles, Numbered(9));
    // The File menu holds the stored list once it opens.
    main_->File1->popup(QPoint(0, 0));
    const QList<QAction*> file = main_->File1->actions();
    main_->File1->hide();
    for (int i = 1; i <= 9; ++i) {
        const QString key = QStringLiteral("&%1 ").arg(i);
        EXPECT_EQ(std::count_if(file.begin(), file.end(), [&key](QAction* a) { return a->text().startsWith(key); }), 1)
            << i;
    }
    // Nine file items plus their separator.
    EXPECT_EQ(main_->RecentMenuItems().size(), 10);
    main_->RemoveRecentFile("/r/f1.vtg");
    main_->RemoveRecentFile("/r/f2.vtg");
    main_->SaveSettings();
    // Two entries were removed from nine, and saving the settings rewrites the section with seven.
    EXPECT_EQ(IniFile(settings).readSection("Recent").size(), 7u);
}

// ---- Layout submenu ----------------------------------------------------------------------

TEST_F(DesktopFiles, TheLayoutMenuFollowsTheActiveWindowAndListsLayoutsOnlyForTheRowWindow) {
    const fs::path data = GetUserDataFolder();
    // Both files lie in the user data folder, where the Layout submenu looks for layouts.
    test::PutText(data / "R&D.vrl", "[Row]\r\n");
    test::PutText(data / ".hidden.vrl", "[Row]\r\n");
    main_->UpdateActions();
    EXPECT_FALSE(main_->Layout_Menu->isEnabled());

    auto* chart = new LayoutChart(main_.get());
    main_->AddMDIChild(chart);
    main_->UpdateActions();
    // The checks below follow both UpdateActions and LayoutMenuExecute, run after each new window
    // becomes the active one.
    main_->LayoutMenuExecute();
    EXPECT_TRUE(main_->Layout_Menu->isEnabled());
    EXPECT_TRUE(main_->LayoutData->isVisible());
    EXPECT_TRUE(main_->LayoutTrainings->isVisible());
    // The row-window items stay hidden while a chart is active.
    for (QAction* action : {main_->LayoutLeftChart, main_->LayoutRightChart, main_->LayoutRightValues,
                            main_->LayoutBottomValues, main_->LayoutSaveAs})
        EXPECT_FALSE(action->isVisible()) << action->objectName().toStdString();
    EXPECT_TRUE(main_->LayoutFileItems().isEmpty());
    chart->layouts.clear();
    main_->LayoutData->trigger();
    EXPECT_EQ(chart->layouts, std::vector<QAction*>{main_->LayoutData});

    auto* row = new LayoutRow(main_.get());
    main_->AddMDIChild(row);
    main_->UpdateActions();
    main_->LayoutMenuExecute();
    EXPECT_FALSE(main_->LayoutData->isVisible());
    EXPECT_TRUE(main_->LayoutSaveAs->isVisible());
    EXPECT_TRUE(main_->LayoutSaveAs->isEnabled());
    const QList<QAction*> items = main_->LayoutFileItems();
    // Two items come back; only the second, the layout named with "&", is checked here.
    ASSERT_EQ(items.size(), 2);
    // The caption doubles the "&" so it shows as typed; the status tip keeps it single.
    EXPECT_EQ(items[1]->text(), QStringLiteral("R&&D.vrl"));
    EXPECT_EQ(items[1]->statusTip(), QStringLiteral("Open row window layout \"R&D.vrl\""));
    EXPECT_TRUE(items[1]->isEnabled());
    // The file opened is the one the item holds, not one rebuilt from its caption.
    main_->LayoutOpenExecute(items[1]);
    EXPECT_EQ(row->loaded, std::vector<std::string>{(data / "R&D.vrl").string()});
    EXPECT_EQ(main_->RowLayoutFileName, (data / "R&D.vrl").string());
}

}  // namespace
}  // namespace pelm
