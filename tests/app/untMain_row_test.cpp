// View > Row: the row window opens over a new training window and records into it; a
// second request shows the same window; closing the row window closes its training; the
// automatic close after a finished session saves it before the exit question.
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <gtest/gtest.h>

#include <QDialog>
#include <QLineEdit>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/untMain.h"
#include "core/qdVersion.h"
#include "core/untCharts.h"
#include "core/untSave.h"
#include "main_window_fixture.h"
#include "new_row_answer.h"
#include "support/qt_wait.h"
#include "support/test_support.h"
#include "ui/untFileDialog.h"
#include "windows/row/untRow.h"
#include "windows/values/ValueArea.h"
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

TEST_F(RowAction, TheNewSessionDialogIsMadeAtTheFirstSessionInTheAppearanceOfTheRun) {
    main_->Settings.DefaultAppearance = false;
    main_->Settings.Font.name = "Courier";
    main_->Settings.Font.size = 17;
    main_->Settings.DialogColor = 0x00336699;
    main_->show();
    // Not part of the start: nothing shown at start needs it.
    EXPECT_EQ(main_->NewRowDialog, nullptr);
    QFont seen;
    test::AnswerNewRow(*main_, [&seen](TfrmNewRow& d) { seen = d.font(); });
    ASSERT_TRUE(main_->ShowRow());
    ASSERT_NE(main_->NewRowDialog, nullptr);
    EXPECT_EQ(seen.pointSize(), 17);
    EXPECT_EQ(seen, main_->font());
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

// Automatic close after a finished session: the session is saved by its training window
// before the program asks about exiting, so a Cancel there keeps the rowed session.
class RowAutoClose : public test::MainWindowTest {};

TEST_F(RowAutoClose, TheSessionIsSavedBeforeTheProgramAsksAboutExiting) {
    test::PutText(GetIniFileName(1), "[Options]\r\nAutoSave=1\r\nAutoClose=1\r\n");
    const std::string saved = folder.file("rowed.vtg");
    main_->Settings.AutoSave = true;
    main_->Settings.AutoPath = saved;
    main_->Settings.AutoIncrement = false;
    main_->Settings.ConfirmExit = true;
    test::AnswerNewRow(*main_);
    ASSERT_TRUE(main_->ShowRow());
    auto* row = dynamic_cast<TfrmRow*>(main_->RowWindow.data());
    ASSERT_NE(row, nullptr);
    TTraining& record = *row->Training();
    const int id = record.DocumentKey;
    // What a connect leaves: a live, modified record, here with a one-stroke target.
    record.Live = 1;
    record.Header.Modified = 1;
    record.Ini.LimitKind = 0;
    record.Ini.LimitStrokes = 1;

    struct Seen {
        bool rowOpen;
        bool trainingOpen;
        bool saved;
    };
    std::optional<Seen> seen;
    main_->SetExitQuestion([&](const QString&) {
        std::error_code ec;
        seen = Seen{!main_->RowWindow.isNull(), main_->TrainingWindowById(id) != nullptr,
                    std::filesystem::exists(saved, ec)};
        return false;  // Cancel: the program runs on
    });
    // The results dialog of the finished session is closed as soon as it shows.
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) dialog->reject();
    });
    answer.start(5);

    TVtgStrokeData stroke{};
    stroke.StrokeNumber = 1;
    stroke.Time = 3;
    stroke.Distance = 10;
    stroke.EnergySum = 0.6f;
    stroke.Power = 200;
    row->Logic().OnStrokeData(stroke);
    ASSERT_TRUE(test::PumpUntil([&] { return seen.has_value(); }));
    answer.stop();
    EXPECT_FALSE(seen->rowOpen);
    EXPECT_FALSE(seen->trainingOpen);
    EXPECT_TRUE(seen->saved);
    EXPECT_EQ(std::count(messages.infos.begin(), messages.infos.end(), GetProductName() + " will now close.\r\r"
                                                                       "The training session will be saved automatically."),
              1);
}

// The row window is built for 640 x 420 pixels; its value cells cut their captions to two
// letters when the MDI area gives it less. Every placement option, the first session and
// the next one (which reads what the first stored at its close).
class RowWindowSize : public test::MainWindowTest {};

TEST_F(RowWindowSize, TheRowWindowShowsAtLeastItsAskedSizeInEveryPlacementAndSession) {
    const QSize asked(640, 420);
    main_->showNormal();
    main_->resize(1100, 850);
    QApplication::processEvents();
    ASSERT_GE(main_->MdiArea()->viewport()->width(), asked.width() + 40);
    ASSERT_GE(main_->MdiArea()->viewport()->height(), asked.height() + 60);
    for (const int placement : {0, 1, 2, 3}) {
        main_->Settings.WindowSize = placement;
        for (const int session : {1, 2}) {
            SCOPED_TRACE("placement " + std::to_string(placement) + ", session " + std::to_string(session));
            test::AnswerNewRow(*main_);
            ASSERT_TRUE(main_->ShowRow());
            QApplication::processEvents();
            auto* row = dynamic_cast<TfrmRow*>(main_->RowWindow.data());
            ASSERT_NE(row, nullptr);
            ASSERT_TRUE(row->isVisible());
            EXPECT_GE(row->width(), asked.width());
            EXPECT_GE(row->height(), asked.height());
            // The bottom value area holds its four cells side by side, each wide enough
            // for a caption such as "Stroke length".
            EXPECT_GE(row->BottomValues->width(), 4 * row->fontMetrics().horizontalAdvance(QStringLiteral("Stroke length")));
            ASSERT_TRUE(TMDIMain::SubWindowOf(row)->close());
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QApplication::processEvents();
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            ASSERT_TRUE(main_->RowWindow.isNull());
        }
    }
}

}  // namespace
}  // namespace pelm
