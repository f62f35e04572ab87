// The main window opening files into training windows: every readable format through
// OpenAnyFile and through a drop, the open dialog, new trainings and their numbering,
// the messages for missing files and unknown extensions, and the actions that stay off.
#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "app/untMain.h"
#include "core/untCharts.h"
#include "main_window_fixture.h"
#include "support/test_support.h"
#include "ui/filenames.h"
#include "ui/untFileDialog.h"
#include "windows/training/untTraining.h"

namespace pelm {
namespace {

namespace fs = std::filesystem;

class ScriptedDialogs : public IFileDialogs {
public:
    QStringList getOpenFileNames(QWidget*, const QString&, const QString&, const QString& filter,
                                 const QString& selected) override {
        filters << filter;
        selectedFilters << selected;
        return openAnswer;
    }
    QString getSaveFileName(QWidget*, const QString&, const QString&, const QString&, QString*,
                            const QString&) override {
        return {};
    }
    QStringList openAnswer;
    QStringList filters;
    QStringList selectedFilters;
};

class OpenFiles : public test::MainWindowTest {
protected:
    void SetUp() override {
        SetFileDialogs(&dialogs);
        MainWindowTest::SetUp();
    }
    void TearDown() override {
        MainWindowTest::TearDown();
        SetFileDialogs(nullptr);
    }
    static std::string Data(const std::string& name) { return (fs::path(PELM_TEST_DATA) / name).string(); }
    void Drop(const QStringList& files) {
        QList<QUrl> urls;
        for (const QString& file : files) urls << QUrl::fromLocalFile(file);
        DropUrls(urls);
    }
    void DropUrls(const QList<QUrl>& urls) {
        auto* mime = new QMimeData;
        mime->setUrls(urls);
        // As a real drag: the window accepts the enter, which makes it the drop's target.
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(main_.get(), &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(main_.get(), &drop);
        delete mime;
    }

    ScriptedDialogs dialogs;
};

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
    const std::string missing = folder.file("gone.vtg");
    const std::string unknown = folder.file("notes.xyz");
    test::PutText(unknown, "text");
    Drop({QString::fromStdString(Data("legacy/listed.ved"))});
    main_->OpenAnyFile(missing);
    main_->OpenAnyFile(unknown);
    EXPECT_TRUE(TrainingWindows().empty());
    ASSERT_EQ(messages.errors.size(), 3u);
    // The desktop opens; of its windows only the browse window is named.
    EXPECT_NE(messages.errors[0].find("not available in this version: Browse."), std::string::npos)
        << messages.errors[0];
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
        main_->RecentFiles = {QString::fromStdString(name)};
        messages.errors.clear();
        main_->OpenAnyFile(name);
        EXPECT_EQ(messages.errors, std::vector<std::string>{"\"" + name + c.says}) << c.name;
        EXPECT_EQ(main_->RecentFiles, QStringList{QString::fromStdString(name)}) << c.name;
        EXPECT_TRUE(TrainingWindows().empty()) << c.name;
    }
}

TEST_F(OpenFiles, ANameThatIsNotUtf8OpensFromTheCommandLineTheDialogAndTheRecentList) {
    const std::string name = folder.file("caf\xE9 \xFF.vtg");
    fs::copy_file(Data("vtg/zero_counts.vtg"), name);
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
    EXPECT_EQ(main_->RecentFiles, QStringList{asText});
    EXPECT_TRUE(messages.errors.empty()) << messages.errors[0];
}

TEST_F(OpenFiles, TheRecentListTakesOnlyFilesTheProgramOpensAgain) {
    struct Case {
        const char* name;
        bool listed;
    };
    const Case cases[] = {
        {"a.vtg", true},   {"b.txt", false},  {"c.XLS", false}, {"d.fitlog", false}, {"e.ved", true},
        {"f.VTR", true},   {"g.mkr", true},   {"h.qlo", true},  {"i.ini", true},      {"j.ves", true},
        {"noextension", false},
    };
    QStringList expected;
    for (const Case& c : cases) {
        main_->AddRecentFile(folder.file(c.name));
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
    const QStringList entries = dialogs.filters[0].split(QStringLiteral(";;"));
    ASSERT_EQ(entries.size(), 11);
    for (const char* pattern : {"*.qlo", "*.ved", "*.ves", "*.vtg", "*.vtr", "*.ini", "*.mks", "*.mkr", "*.mki"})
        EXPECT_TRUE(entries[9].contains(QLatin1String(pattern))) << pattern;
    EXPECT_EQ(dialogs.selectedFilters[0], entries[9]);
    EXPECT_TRUE(entries[10].startsWith(QStringLiteral("All files")));
    EXPECT_EQ(TrainingWindows().size(), 2u);
}

TEST_F(OpenFiles, NewTrainingsAreNumberedAfterTheAnyoneTitlesOpen) {
    struct Case {
        std::vector<std::string> open;
        std::string next;
    };
    const Case cases[] = {
        {{}, "Anyone"},
        {{"Anyone"}, "Anyone1"},
        {{"Anyone", "Anyone5"}, "Anyone6"},
        {{"Anyone", "Anyone1"}, "Anyone2"},
        {{"anyone", "Anyone x"}, "Anyone2"},
        {{"Someone", "Anyon"}, "Anyone"},
    };
    for (const Case& c : cases) {
        main_ = std::make_unique<TfrmMain>();
        for (const std::string& title : c.open) main_->NewTraining("")->TrainingRecord().Header.Title.set(title);
        TfrmTraining* window = main_->NewTraining("");
        EXPECT_EQ(window->TrainingRecord().Header.Title.str(), c.next) << c.open.size();
    }
}

TEST_F(OpenFiles, ActionsWithoutAWindowAreOffAndNewAndOpenAreOn) {
    main_->UpdateActions();
    for (QAction* action : {main_->FileBrowse, main_->FileCalendar, main_->FileSaveDesktop,
                            main_->FileSave, main_->FileSaveAs}) {
        EXPECT_FALSE(action->isEnabled()) << action->objectName().toStdString();
    }
    EXPECT_TRUE(main_->ViewRow->isEnabled());
    EXPECT_TRUE(main_->ViewSynchronise->isEnabled());
    EXPECT_TRUE(main_->FileNew->isEnabled());
    EXPECT_TRUE(main_->FileOpen->isEnabled());
    EXPECT_TRUE(main_->ViewOptions->isEnabled());
    main_->FileNew->trigger();
    ASSERT_EQ(TrainingWindows().size(), 1u);
    EXPECT_TRUE(main_->FileSaveAs->isEnabled());
}

}  // namespace
}  // namespace pelm
