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
    QString getSaveFileName(QWidget*, const QString&, const QString&, const QString&, QString*) override { return {}; }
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
        auto* mime = new QMimeData;
        QList<QUrl> urls;
        for (const QString& file : files) urls << QUrl::fromLocalFile(file);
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
    for (QAction* action : {main_->FileBrowse, main_->FileCalendar, main_->ViewSynchronise, main_->FileSaveDesktop,
                            main_->FileSave, main_->FileSaveAs}) {
        EXPECT_FALSE(action->isEnabled()) << action->objectName().toStdString();
    }
    EXPECT_TRUE(main_->ViewRow->isEnabled());
    EXPECT_TRUE(main_->FileNew->isEnabled());
    EXPECT_TRUE(main_->FileOpen->isEnabled());
    EXPECT_TRUE(main_->ViewOptions->isEnabled());
    main_->FileNew->trigger();
    ASSERT_EQ(TrainingWindows().size(), 1u);
    EXPECT_TRUE(main_->FileSaveAs->isEnabled());
}

}  // namespace
}  // namespace pelm
