// A training window as the user reaches it through the main window: the question before
// a workout value resets the training comes when the user enters the value, not when the
// focus is given back to it (a live session rowed in the row window meanwhile), and Save
// writes what was just typed, with the focus still in the field.
#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "app/untMain.h"
#include "core/qdSettings.h"
#include "core/untFiles.h"
#include "core/untSave.h"
#include "main_window_fixture.h"
#include "new_row_answer.h"
#include "support/qt_wait.h"
#include "ui/MBar.h"
#include "ui/untMessage.h"
#include "windows/row/untRow.h"
#include "windows/training/untTraining.h"

namespace pelm {
namespace {

using test::PumpUntil;

const std::string kResetQuestion = "Changing this value will reset the training session.\rDo you wish to continue?";

class TrainingFocus : public test::MainWindowTest {
protected:
    void TearDown() override {
        test::MainWindowTest::TearDown();
        HideMessageWindow();
    }
    // The program's window on the screen and the active one, as the user has it.
    bool ShowActive() {
        main_->show();
        main_->activateWindow();
        return QTest::qWaitForWindowActive(main_.get());
    }
    // A key pressed where the focus is, as the keyboard delivers it (shortcuts first).
    void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* target = QApplication::focusWidget();
        QTest::keyClick(target != nullptr ? target : main_.get(), static_cast<Qt::Key>(key), modifiers);
    }
    void ShowPage(TfrmTraining* window, QWidget* page) {
        auto* tabs = window->pclTraining->findChild<QTabBar*>();
        ASSERT_NE(tabs, nullptr);
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(window->pclTraining->indexOf(page)).center());
        ASSERT_EQ(window->pclTraining->currentWidget(), page);
    }
};

// ---- The reset question during a live session ------------------------------------------

class LiveTrainingFocus : public TrainingFocus {
protected:
    // The demonstration data on the wheel-pulse interface, played as fast as the timer goes.
    static void StoreConnectSettings() {
        std::filesystem::create_directories(std::filesystem::path(GetIniFileName(1)).parent_path());
        test::PutText(GetIniFileName(1), "[Connect]\r\nSource=DEMO\r\nInterfaceType=1\r\n[Row]\r\nDemoFast=1\r\n");
    }
    bool Rowed(int strokes) const { return row->Logic().LastStroke() >= strokes; }
    // The session ends with its window, before the main window goes.
    void TearDown() override {
        if (QMdiSubWindow* sub = main_->RowWindow ? TMDIMain::SubWindowOf(main_->RowWindow) : nullptr) {
            messages.confirmAnswer = true;  // the rowed training closes unsaved
            sub->close();
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        TrainingFocus::TearDown();
    }

    TfrmRow* row = nullptr;
    TfrmTraining* training = nullptr;
};

TEST_F(LiveTrainingFocus, ComingBackToTheTrainingWindowAsksNothingAndEnteringAValueAsksWithNoAsTheDefault) {
    StoreConnectSettings();
    ASSERT_TRUE(ShowActive());
    test::AnswerNewRow(*main_);
    Press(Qt::Key_R, Qt::ControlModifier);
    row = dynamic_cast<TfrmRow*>(main_->RowWindow.data());
    ASSERT_NE(row, nullptr);
    training = dynamic_cast<TfrmTraining*>(row->TrainingWindow());
    ASSERT_NE(training, nullptr);
    test::AnswerConnect();
    QTest::mouseClick(row->btnConnect, Qt::LeftButton);
    ASSERT_TRUE(PumpUntil([&] { return row->Flow().State() == RowFlowState::Running && Rowed(3); }));
    // The connect flow's message window took the activation: the rower clicks the program.
    ASSERT_TRUE(ShowActive());

    // The weight entered with a click: asked, Yes resets the training and the session.
    Press(Qt::Key_T, Qt::ControlModifier);
    ASSERT_EQ(main_->ActiveMDIChild(), training);
    messages.confirmAnswer = true;
    QTest::mouseClick(training->edtWeight, Qt::LeftButton);
    ASSERT_EQ(messages.questions, std::vector<std::string>{kResetQuestion});
    EXPECT_EQ(messages.defaultNo, messages.questions);
    EXPECT_TRUE(IsTrainingEmpty(training->TrainingRecord()));
    ASSERT_EQ(QApplication::focusWidget(), training->edtWeight);

    // Back to the row window, which rows on, then back to the training window in two ways.
    QWidget otherProgram;
    otherProgram.resize(200, 100);
    struct Way {
        const char* name;
        std::function<void()> comeBack;
    };
    const Way ways[] = {
        {"the training window activated again",
         [&] {
             Press(Qt::Key_R, Qt::ControlModifier);
             ASSERT_EQ(main_->ActiveMDIChild(), row);
             ASSERT_TRUE(PumpUntil([&] { return Rowed(3); }));
             Press(Qt::Key_T, Qt::ControlModifier);
             ASSERT_EQ(main_->ActiveMDIChild(), training);
         }},
        {"the program activated again",
         [&] {
             otherProgram.show();
             otherProgram.activateWindow();
             ASSERT_TRUE(QTest::qWaitForWindowActive(&otherProgram));
             ASSERT_TRUE(PumpUntil([&] { return Rowed(6); }));
             ASSERT_TRUE(ShowActive());
         }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        way.comeBack();
        // The focus is back in the weight, given back rather than entered: nothing asked.
        EXPECT_EQ(QApplication::focusWidget(), training->edtWeight);
        EXPECT_EQ(messages.questions.size(), 1u);
        EXPECT_FALSE(IsTrainingEmpty(training->TrainingRecord()));
    }

    // Tab enters the next value: asked again, and No (what Enter answers) keeps the strokes.
    messages.confirmAnswer = false;
    const int rowed = row->Logic().LastStroke();
    Press(Qt::Key_Tab);
    ASSERT_EQ(messages.questions, (std::vector<std::string>{kResetQuestion, kResetQuestion}));
    EXPECT_EQ(messages.defaultNo, messages.questions);
    EXPECT_GE(row->Logic().LastStroke(), rowed);
    EXPECT_FALSE(IsTrainingEmpty(training->TrainingRecord()));
    EXPECT_NE(QApplication::focusWidget(), training->edtWeight);
}

// ---- Save while typing -------------------------------------------------------------------

class SaveWhileTyping : public TrainingFocus {};

TEST_F(SaveWhileTyping, CtrlSAndTheSaveButtonWriteWhatWasJustTypedWithTheFocusStillInTheField) {
    struct Field {
        const char* name;
        QLineEdit* TfrmTraining::*edit;
        QWidget* TfrmTraining::*page;
        const char* typed;
        std::function<bool(const TTraining&)> written;
    };
    const Field fields[] = {
        {"title", &TfrmTraining::edtTitle, &TfrmTraining::tshGeneral, "x",
         [](const TTraining& t) { return t.Header.Title.str() == "Mondayx"; }},
        {"weight, taken when left", &TfrmTraining::edtWeight, &TfrmTraining::tshWorkout, "80",
         [](const TTraining& t) { return t.Ini.Weight == 80; }},
    };
    ASSERT_TRUE(ShowActive());
    QWidget* saveButton = nullptr;
    for (QToolBar* bar : main_->MenuBar->Toolbars())
        if (QWidget* button = bar->widgetForAction(main_->FileSave)) saveButton = button;
    ASSERT_NE(saveButton, nullptr);
    int n = 0;
    for (const Field& field : fields) {
        for (const bool button : {false, true}) {
            SCOPED_TRACE(std::string(field.name) + (button ? ", the Save button" : ", Ctrl+S"));
            TTraining user;
            InitTraining(user);
            user.Header.Title.set("Monday");
            user.Ini.Weight = 70;
            const std::string path = folder.file("monday" + std::to_string(++n) + ".vtg");
            ASSERT_TRUE(SaveTrainingAs(path, user, ContentUser));
            main_->OpenAnyFile(path);
            auto* window = dynamic_cast<TfrmTraining*>(main_->ActiveMDIChild());
            ASSERT_NE(window, nullptr);
            ASSERT_EQ(window->TrainingRecord().Header.Modified, 0);
            ShowPage(window, window->*field.page);
            QLineEdit* edit = window->*field.edit;
            QTest::mouseClick(edit, Qt::LeftButton);
            ASSERT_EQ(QApplication::focusWidget(), edit);
            QTest::keyClick(edit, Qt::Key_End);
            if (field.edit == &TfrmTraining::edtWeight) QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(edit, QString::fromLatin1(field.typed));
            EXPECT_TRUE(main_->FileSave->isEnabled());

            if (button) {
                QTest::mouseClick(saveButton, Qt::LeftButton);
            } else {
                Press(Qt::Key_S, Qt::ControlModifier);
            }
            TTraining read;
            ASSERT_TRUE(ReadTrainingFile(path, read, false));
            EXPECT_TRUE(field.written(read));
            EXPECT_EQ(QApplication::focusWidget(), edit);
            EXPECT_EQ(window->TrainingRecord().Header.Modified, 0);
            EXPECT_FALSE(main_->FileSave->isEnabled());
            EXPECT_TRUE(messages.errors.empty());
        }
    }
}

}  // namespace
}  // namespace pelm
