// The questions whose Yes throws away a training the rower has just rowed and not saved:
// the training window's close, reached by closing it, by closing the row window or by
// File > Exit, and the training window's reset question once the row window is gone.
// Each is answered with Enter on the program's real message box, as a hasty rower does,
// and Enter keeps the session: the training window and its strokes stay. A loaded
// training keeps Yes as the default of its close question.
#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/save_answer.h"
#include "app/untMain.h"
#include "core/qdSettings.h"
#include "core/untCompute.h"
#include "core/untSave.h"
#include "enter_on_boxes.h"
#include "main_window_fixture.h"
#include "new_row_answer.h"
#include "support/qt_wait.h"
#include "ui/untFileDialog.h"
#include "ui/untMessage.h"
#include "windows/row/untRow.h"
#include "windows/training/untResults.h"
#include "windows/training/untTraining.h"

namespace pelm {
namespace {

using test::EnterOnEveryBox;
using test::PumpUntil;

using test::SaveAnswer;

const std::string kExitQuestion = "This will exit ";
const std::string kCloseQuestion = "Training session \"Rower\" is modified. Close anyway? ";
const std::string kResetQuestion =
    "Resetting the current training session will erase all recorded data.\nDo you wish to continue?";

class DiscardQuestions : public test::MainWindowTest {
protected:
    // The results a session shows when it ends (also when its row window is closed while
    // rowing) are closed with Enter whenever they come.
    DiscardQuestions() {
        QObject::connect(&resultsCloser, &QTimer::timeout, [this] {
            if (auto* results = qobject_cast<TfrmResults*>(QApplication::activeModalWidget())) {
                ++resultsShown;
                QTest::keyClick(results, Qt::Key_Return);
            }
        });
        resultsCloser.start(5);
    }
    void TearDown() override {
        test::MainWindowTest::TearDown();
        HideMessageWindow();
    }

public:
    static void StoreConnectSettings() {
        std::filesystem::create_directories(std::filesystem::path(GetIniFileName(1)).parent_path());
        test::PutText(GetIniFileName(1), "[Connect]\r\nSource=DEMO\r\nInterfaceType=1\r\n[Row]\r\nDemoFast=1\r\n");
    }
    bool ShowActive() {
        main_->show();
        main_->activateWindow();
        return QTest::qWaitForWindowActive(main_.get());
    }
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
    int Rowed() const { return row ? row->Logic().LastStroke() : 0; }

    // View > Row with Ctrl+R, a new session titled Rower, connected with the row window's
    // button, rowing until `strokes` strokes are stored.
    void StartRowing(int strokes) {
        StoreConnectSettings();
        ASSERT_TRUE(ShowActive());
        test::AnswerNewRow(*main_, [](TfrmNewRow& d) { d.edtTitle->setText(QStringLiteral("Rower")); });
        Press(Qt::Key_R, Qt::ControlModifier);
        row = dynamic_cast<TfrmRow*>(main_->RowWindow.data());
        ASSERT_NE(row, nullptr);
        training = dynamic_cast<TfrmTraining*>(row->TrainingWindow());
        ASSERT_NE(training, nullptr);
        test::AnswerConnect();
        QTest::mouseClick(row->btnConnect, Qt::LeftButton);
        ASSERT_TRUE(PumpUntil([&] { return row->Flow().State() == RowFlowState::Running && Rowed() >= strokes; }));
        ASSERT_TRUE(ShowActive());
    }
    // The row window's button while rowing, and the answer to "... disconnect?".
    void PressConnect(bool disconnect) {
        messages.confirmAnswer = disconnect;
        QTest::mouseClick(row->btnConnect, Qt::LeftButton);
    }
    // Pauses with the row window's button, No to disconnecting.
    void Pause() {
        PressConnect(false);
        ASSERT_TRUE(PumpUntil([&] { return row->Training()->State == 3; }));
    }
    // Ends the session with the row window's button, Yes to disconnecting; the results
    // shown at the end are closed with Enter.
    void EndSession() {
        const int shown = resultsShown;
        PressConnect(true);
        ASSERT_TRUE(PumpUntil([&] { return resultsShown > shown && QApplication::activeModalWidget() == nullptr; }));
        ASSERT_EQ(row->Training()->State, 4);
    }

    // Pauses, saves the training with Ctrl+S under `path` and rows three strokes more.
    void SaveAndRowOn(const std::string& path) {
        Pause();
        ASSERT_FALSE(HasFatalFailure());
        {
            SaveAnswer answer(path);
            ASSERT_TRUE(ShowActive());
            main_->MdiArea()->setActiveSubWindow(TMDIMain::SubWindowOf(row));
            Press(Qt::Key_S, Qt::ControlModifier);
        }
        ASSERT_TRUE(std::filesystem::exists(path));
        ASSERT_EQ(row->Training()->Header.Modified, 0);
        const int saved = Rowed();
        QTest::mouseClick(row->btnConnect, Qt::LeftButton);  // continue
        ASSERT_TRUE(PumpUntil([&] { return Rowed() >= saved + 3; }));
    }
    void CloseTrainingWindow() { TMDIMain::SubWindowOf(training)->close(); }
    void CloseRowWindow() { TMDIMain::SubWindowOf(row)->close(); }
    // File > Exit from the menu bar with the keyboard: Alt+F, then E.
    void ExitFromTheMenu() {
        ASSERT_TRUE(ShowActive());
        QTest::keyClick(main_.get(), Qt::Key_F, Qt::AltModifier);
        ASSERT_TRUE(PumpUntil([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; }));
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_E);
    }
    // Deferred deletes of closed windows go, so that a window still there was kept.
    static void Settle() {
        for (int i = 0; i < 3; ++i) {
            QApplication::processEvents();
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

protected:
    QPointer<TfrmRow> row;
    QPointer<TfrmTraining> training;
    QTimer resultsCloser;
    int resultsShown = 0;
};

TEST_F(DiscardQuestions, EnterKeepsTheRowedSessionWhicheverWayItsTrainingIsClosed) {
    enum class Left { Rowing, Paused, Ended, RowingOnAfterASave };
    struct Case {
        const char* name;
        Left left;
        std::function<void(DiscardQuestions&)> close;
        bool exitAsked;      // the program's exit question comes first (OK by Enter)
        bool rowWindowGoes;  // closed itself; the training's question comes after
    };
    const Case cases[] = {
        {"the training window closed while rowing", Left::Rowing, &DiscardQuestions::CloseTrainingWindow, false, false},
        {"the training window closed after the session", Left::Ended, &DiscardQuestions::CloseTrainingWindow, false, false},
        {"the training window closed rowing on after a save", Left::RowingOnAfterASave,
         &DiscardQuestions::CloseTrainingWindow, false, false},
        {"the row window closed while rowing", Left::Rowing, &DiscardQuestions::CloseRowWindow, false, true},
        {"the row window closed while paused", Left::Paused, &DiscardQuestions::CloseRowWindow, false, true},
        {"the row window closed after the session", Left::Ended, &DiscardQuestions::CloseRowWindow, false, true},
        {"File > Exit while rowing", Left::Rowing, &DiscardQuestions::ExitFromTheMenu, true, false},
        {"File > Exit after the session", Left::Ended, &DiscardQuestions::ExitFromTheMenu, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewMain();
        StartRowing(3);
        if (c.left == Left::Paused) Pause();
        if (c.left == Left::Ended) EndSession();
        if (c.left == Left::RowingOnAfterASave) SaveAndRowOn(folder.file("saved.vtg"));
        ASSERT_FALSE(HasFatalFailure());
        {
            EnterOnEveryBox enter;
            c.close(*this);
            // Each question comes at once; the wait only lets a missing one be reported.
            EXPECT_TRUE(PumpUntil([&] { return enter.boxes.size() == (c.exitAsked ? 2u : 1u); }, 10000))
                << "the training was closed without a question";
            Settle();
            if (!enter.boxes.empty()) {
                EXPECT_EQ(enter.boxes.back().text, kCloseQuestion);
                EXPECT_EQ(enter.boxes.back().defaultButton, QMessageBox::No);
            }
            if (c.exitAsked && enter.boxes.size() == 2u) {
                EXPECT_EQ(enter.boxes.front().text.substr(0, kExitQuestion.size()), kExitQuestion);
                EXPECT_EQ(enter.boxes.front().defaultButton, QMessageBox::Ok);
            }
        }
        // Kept: the window, its training and the strokes rowed; nothing was reset.
        EXPECT_FALSE(training.isNull()) << "the rowed training was thrown away";
        if (training.isNull()) continue;
        EXPECT_FALSE(training->Closed);
        EXPECT_EQ(main_->TrainingWindowById(training->TrainingRecord().DocumentKey), training.data());
        EXPECT_GE(StrokeCount(training->TrainingRecord()), 3);
        EXPECT_EQ(training->TrainingRecord().Header.Title.str(), "Rower");
        EXPECT_TRUE(main_->isVisible());
        // The row window goes with its own close only; an Exit answered No keeps it.
        EXPECT_EQ(row.isNull(), c.rowWindowGoes);
        if (row) {
            messages.confirmAnswer = true;  // the session's training closes unsaved
            CloseRowWindow();
            Settle();
        }
    }
}

TEST_F(DiscardQuestions, OnceTheRowWindowHasGoneTheResetButtonAsksWithNoAsTheDefaultAndEnterKeepsTheStrokes) {
    StartRowing(3);
    ASSERT_FALSE(HasFatalFailure());
    EndSession();
    ASSERT_FALSE(HasFatalFailure());
    // View > Training with Ctrl+T brings the session's training window out of its icon.
    ASSERT_TRUE(ShowActive());
    Press(Qt::Key_T, Qt::ControlModifier);
    ASSERT_EQ(main_->ActiveMDIChild(), training.data());
    messages.confirmAnswer = false;  // No keeps the rowed training when the row window goes
    CloseRowWindow();
    Settle();
    ASSERT_TRUE(row.isNull());
    ASSERT_FALSE(training.isNull());
    const int rowed = StrokeCount(training->TrainingRecord());
    ASSERT_GE(rowed, 3);

    ASSERT_TRUE(ShowActive());
    ASSERT_EQ(main_->ActiveMDIChild(), training.data());
    ShowPage(training, training->tshWorkout);
    {
        EnterOnEveryBox enter;
        ASSERT_TRUE(training->btnReset->isVisible() && training->btnReset->isEnabled());
        QTest::mouseClick(training->btnReset, Qt::LeftButton);
        ASSERT_TRUE(PumpUntil([&] { return enter.boxes.size() == 1u; }));
        EXPECT_EQ(enter.boxes[0].text, kResetQuestion);
        EXPECT_EQ(enter.boxes[0].defaultButton, QMessageBox::No);
    }
    EXPECT_EQ(StrokeCount(training->TrainingRecord()), rowed);
    EXPECT_FALSE(IsTrainingEmpty(training->TrainingRecord()));
}

// A training read from its file and then retitled: nothing rowed is at stake, the close
// question keeps Yes as its default, and Enter closes the window.
TEST_F(DiscardQuestions, ALoadedTrainingAsksToCloseWithYesAsTheDefault) {
    TTraining saved;
    EmptyTraining(saved);
    SetStrokeCount(saved, 3);
    saved.Header.Title.set("Before");
    const std::string path = folder.file("saved.vtg");
    ASSERT_TRUE(SaveTrainingAs(path, saved, ContentTraining));
    ASSERT_TRUE(ShowActive());
    QPointer<TfrmTraining> window = main_->OpenFile(GetIniFileName(0), path);
    ASSERT_FALSE(window.isNull());
    ShowPage(window, window->tshGeneral);
    QTest::mouseClick(window->edtTitle, Qt::LeftButton);
    window->edtTitle->selectAll();
    QTest::keyClicks(window->edtTitle, "Rower");
    QTest::keyClick(window->edtTitle, Qt::Key_Tab);
    ASSERT_NE(window->TrainingRecord().Header.Modified, 0);
    {
        EnterOnEveryBox enter;
        TMDIMain::SubWindowOf(window)->close();
        ASSERT_TRUE(PumpUntil([&] { return enter.boxes.size() == 1u; }));
        EXPECT_EQ(enter.boxes[0].text, kCloseQuestion);
        EXPECT_EQ(enter.boxes[0].defaultButton, QMessageBox::Yes);
    }
    Settle();
    EXPECT_TRUE(window.isNull());
}

}  // namespace
}  // namespace pelm
