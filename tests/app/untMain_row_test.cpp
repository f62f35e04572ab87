// View > Row: the row window opens over a new training window and records into it; a
// second request shows the same window; closing the row window closes its training.
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <gtest/gtest.h>

#include <QLineEdit>

#include <memory>

#include "app/untMain.h"
#include "core/untCharts.h"
#include "core/untSave.h"
#include "new_row_answer.h"
#include "support/test_support.h"
#include "ui/untFileDialog.h"
#include "windows/row/untRow.h"
#include "windows/training/untTraining.h"

namespace pelm {
namespace {

class RowAction : public ::testing::Test {
protected:
    void SetUp() override {
        BuildStrokeParameters();
        main_ = std::make_unique<TfrmMain>();
        main_->SetModalSplash(false);
    }
    void TearDown() override {
        main_.reset();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    int Count(bool rows) const {
        int n = 0;
        for (int i = 0; i < main_->MDIChildCount(); ++i) {
            QWidget* w = main_->MDIChildren(i);
            n += rows ? dynamic_cast<TfrmRow*>(w) != nullptr : dynamic_cast<TfrmTraining*>(w) != nullptr;
        }
        return n;
    }

    test::RecordingHost host;
    std::unique_ptr<TfrmMain> main_;
};

TEST_F(RowAction, OpensTheRowWindowOverANewTrainingAndShowsTheSameOneAgain) {
    main_->UpdateActions();
    ASSERT_TRUE(main_->ViewRow->isEnabled());
    test::AnswerNewRow(*main_);
    main_->ViewRow->trigger();
    auto* row = dynamic_cast<TfrmRow*>(main_->RowWindow.data());
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(Count(true), 1);
    EXPECT_EQ(Count(false), 1);
    ASSERT_NE(row->TrainingWindow(), nullptr);
    const int id = row->SessionTrainingId();
    EXPECT_GE(id, TfrmMain::kFirstTrainingId);
    EXPECT_EQ(main_->TrainingWindowById(id), row->TrainingWindow());
    EXPECT_FALSE(RowWindowCreating);

    main_->ViewRow->trigger();
    EXPECT_EQ(main_->RowWindow.data(), row);
    EXPECT_EQ(Count(true), 1);
    EXPECT_EQ(Count(false), 1);

    // Closing it disconnects and closes the training window of its session.
    ASSERT_TRUE(TMDIMain::SubWindowOf(row)->close());
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(main_->RowWindow.isNull());
    EXPECT_EQ(Count(true), 0);
    EXPECT_EQ(main_->TrainingWindowById(id), nullptr);
}

TEST_F(RowAction, TheNewSessionDialogsAnswerBecomesTheSessionsTraining) {
    test::AnswerNewRow(*main_, [](TfrmNewRow& d) {
        d.edtTitle->setText(QStringLiteral("Tuesday"));
        d.edtWeight->setText(QStringLiteral("77"));
    });
    ASSERT_TRUE(main_->ShowRow());
    auto* row = dynamic_cast<TfrmRow*>(main_->RowWindow.data());
    ASSERT_NE(row, nullptr);
    const TTraining* t = row->Training();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->Header.Title.str(), "Tuesday");
    EXPECT_EQ(t->Ini.Weight, 77);
    EXPECT_EQ(t->Header.ContentType, ContentUser);  // a user file until strokes are recorded
    EXPECT_EQ(t->Header.FileName.str(), "?");
    EXPECT_EQ(t->DocumentKey, row->SessionTrainingId());
    EXPECT_EQ(main_->NewRowDialog->Record().DocumentKey, 0);  // a copy went to the window
}

TEST_F(RowAction, CancellingTheNewSessionDialogOpensNothing) {
    test::AnswerNewRow(*main_, {}, false);
    EXPECT_FALSE(main_->ShowRow());
    EXPECT_EQ(Count(true), 0);
    EXPECT_EQ(Count(false), 0);
    EXPECT_FALSE(RowWindowCreating);
}

class AnswerFile : public IFileDialogs {
public:
    QStringList getOpenFileNames(QWidget*, const QString&, const QString&, const QString&, const QString&) override {
        ++asked;
        return answer;
    }
    QString getSaveFileName(QWidget*, const QString&, const QString&, const QString&, QString*,
                            const QString&) override {
        return {};
    }
    QStringList answer;
    int asked = 0;
};

TEST_F(RowAction, TheCommandLinesUserFileReachesTheSession) {
    test::TempFolder folder;
    TTraining user;
    InitTraining(user);
    user.Header.Name.set("Carla");
    user.Ini.Weight = 64;
    const std::string path = folder.file("carla.vtg");
    ASSERT_TRUE(SaveTrainingAs(path, user, ContentUser));
    struct Row {
        const char* name;
        std::string argument;
        int fileDialogs;
    };
    for (const Row& r : {Row{"a path", path, 0}, Row{"asked for", "?", 1}}) {
        SCOPED_TRACE(r.name);
        AnswerFile dialogs;
        dialogs.answer = {QString::fromStdString(path)};
        SetFileDialogs(&dialogs);
        test::AnswerNewRow(*main_);
        const bool created = main_->ShowRow(r.argument);
        SetFileDialogs(nullptr);
        ASSERT_TRUE(created);
        EXPECT_EQ(dialogs.asked, r.fileDialogs);
        auto* row = dynamic_cast<TfrmRow*>(main_->RowWindow.data());
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->Training()->Header.Name.str(), "Carla");
        EXPECT_EQ(row->Training()->Ini.Weight, 64);
        ASSERT_TRUE(TMDIMain::SubWindowOf(row)->close());
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(main_->RowWindow.isNull());
    }
    EXPECT_TRUE(host.errors.empty());

    EXPECT_FALSE(main_->ShowRow(folder.file("gone.vtg")));
    EXPECT_EQ(host.errors, std::vector<std::string>{"File \"" + folder.file("gone.vtg") + "\" not found"});
}

TEST_F(RowAction, AnActiveEmptyUserFileIsOfferedForTheSession) {
    TfrmTraining* current = main_->NewTraining(GetIniFileName(0));
    ASSERT_NE(current, nullptr);
    current->TrainingRecord().Header.ContentType = ContentUser;
    main_->MdiArea()->setActiveSubWindow(TMDIMain::SubWindowOf(current));
    host.confirmAnswer = true;
    ASSERT_TRUE(main_->ShowRow());
    EXPECT_EQ(host.questions, std::vector<std::string>{"Use current User file to record a training session?"});
    auto* row = dynamic_cast<TfrmRow*>(main_->RowWindow.data());
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->TrainingWindow(), current);
    EXPECT_EQ(Count(false), 1);
}

}  // namespace
}  // namespace pelm
