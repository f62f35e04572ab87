#pragma once
// A live session of the demonstration data driven through the program's windows, with the
// real message boxes answered by their buttons: what the tests of a session's endings
// share.
#include <QApplication>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/save_answer.h"
#include "app/untMain.h"
#include "core/qdSettings.h"
#include "core/untCompute.h"
#include "main_window_fixture.h"
#include "new_row_answer.h"
#include "qt_host.h"
#include "support/qt_wait.h"
#include "ui/untMessage.h"
#include "windows/row/untRow.h"
#include "windows/training/untResults.h"
#include "windows/training/untTraining.h"
#include "support/window_input.h"

// QTest declares qt_sendShortcutOverrideEvent, which delivers a key press to the shortcut map.
#include <QTest>

namespace pelm::test {

// Answers every modal window the program shows, by its buttons: the disconnect question
// as told, "... Close anyway?" with No (the training is kept), an information with OK and
// the results dialog with Esc.
class BoxAnswers {
public:
    BoxAnswers() {
        QObject::connect(&timer_, &QTimer::timeout, [this] { Answer(); });
        timer_.start(5);
    }
    bool disconnect = false;
    std::vector<std::string> shown;

private:
    void Answer() {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || modal == answered_) return;
        if (auto* results = qobject_cast<TfrmResults*>(modal)) {
            answered_ = modal;
            shown.push_back("results");
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(results, &esc);
            return;
        }
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (box == nullptr || !box->isVisible()) return;
        answered_ = modal;
        const std::string text = box->text().toStdString();
        shown.push_back(text);
        QAbstractButton* button = box->button(QMessageBox::Ok);
        if (text.find("Do you want to disconnect?") != std::string::npos) {
            button = box->button(disconnect ? QMessageBox::Yes : QMessageBox::No);
        } else if (text.find("Close anyway?") != std::string::npos) {
            button = box->button(QMessageBox::No);
        }
        if (button == nullptr) {
            ADD_FAILURE() << "no button to answer: " << text;
            box->reject();
            return;
        }
        ClickMiddle(button);
    }
    QTimer timer_;
    QPointer<QWidget> answered_;
};

// The ways a user saves a training: File > Save, File > Save As, the toolbar's Save,
// Ctrl+S, and Ctrl+S after "... Close anyway?" was answered No to the training window's
// close or to File > Exit.
enum class Save { None, FileSave, FileSaveAs, Toolbar, CtrlS, CtrlSAfterCloseNo, CtrlSAfterExitNo };

class SessionEndings : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        // The program's own message boxes, not the recording host.
        qtHost_ = NewQtHost();
        SetHost(qtHost_.get());
    }
    void TearDown() override {
        SetHost(&messages);
        MainWindowTest::TearDown();
        HideMessageWindow();
    }

    // The settings the connect flow reads: the demonstration data on the wheel-pulse
    // interface, played as fast as the timer goes.
    static void StoreConnectSettings() {
        std::filesystem::create_directories(std::filesystem::path(GetIniFileName(1)).parent_path());
        test::PutText(GetIniFileName(1), "[Connect]\r\nSource=DEMO\r\nInterfaceType=1\r\n[Row]\r\nDemoFast=1\r\n");
    }
    void ShowMain() {
        main_->show();
        main_->activateWindow();
        ASSERT_TRUE(test::PumpUntil([this] { return QApplication::activeWindow() == main_.get(); }, 5000));
    }
    // A key as the keyboard gives it: the shortcut map first, then the focus widget.
    void Key(int key, Qt::KeyboardModifiers mods, QWidget* to = nullptr) {
        QWidget* target = to != nullptr ? to : QApplication::focusWidget();
        if (target == nullptr) target = main_.get();
        if (qt_sendShortcutOverrideEvent(target, 0, key, mods)) return;
        QKeyEvent press(QEvent::KeyPress, key, mods);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, mods);
        QApplication::sendEvent(target, &release);
    }
    // An item of the File menu, opened by Alt+F and chosen with the arrow keys and Return.
    void ChooseFileItem(QAction* item) { ChooseMenuItem(main_->File1, Qt::Key_F, item); }
    // An item of a menu of the menu bar, opened by Alt and its letter.
    void ChooseMenuItem(QMenu* expected, int letter, QAction* item) {
        main_->activateWindow();
        ASSERT_TRUE(test::PumpUntil([this] { return QApplication::activeWindow() == main_.get(); }, 5000));
        Key(letter, Qt::AltModifier);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_EQ(menu, expected);
        for (int i = 0; i < 40 && menu->activeAction() != item; ++i) Key(Qt::Key_Down, Qt::NoModifier, menu);
        ASSERT_EQ(menu->activeAction(), item);
        Key(Qt::Key_Return, Qt::NoModifier, menu);
    }
    QToolButton* ToolbarSave() const {
        for (QToolBar* bar : main_->findChildren<QToolBar*>())
            if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(main_->FileSave))) return button;
        return nullptr;
    }
    // The main window active, with the training's window the current one.
    void ActivateTraining(TfrmTraining* training) {
        main_->MdiArea()->setActiveSubWindow(TMDIMain::SubWindowOf(training));
        main_->activateWindow();
        ASSERT_TRUE(test::PumpUntil([this] { return QApplication::activeWindow() == main_.get(); }, 5000));
    }
    // A new session of the demonstration data through View > Row and the row window's
    // button, rowing. beforeRowing runs once the session's windows are there.
    void StartSession(TfrmRow*& row, QPointer<TfrmTraining>& training, std::int32_t limitMetres = 0,
                      const std::function<void()>& beforeRowing = {}) {
        test::AnswerNewRow(*main_);
        ASSERT_TRUE(main_->ShowRow());
        row = dynamic_cast<TfrmRow*>(main_->RowWindow.data());
        ASSERT_NE(row, nullptr);
        training = dynamic_cast<TfrmTraining*>(row->TrainingWindow());
        ASSERT_FALSE(training.isNull());
        if (limitMetres > 0) {
            training->TrainingRecord().Ini.LimitKind = 2;
            training->TrainingRecord().Ini.LimitDistance = limitMetres;
        }
        if (beforeRowing) beforeRowing();
        test::AnswerConnect();
        ClickMiddle(row->btnConnect);
        ASSERT_TRUE(test::PumpUntil([&] { return row->Flow().State() == RowFlowState::Running; }));
    }
    // The button pressed and the disconnect question answered No.
    static void Pause(TfrmRow* row, BoxAnswers& answers) {
        answers.disconnect = false;
        ClickMiddle(row->btnConnect);
        ASSERT_TRUE(test::PumpUntil([&] { return row->Training()->State == 3; }));
    }
    // Saves the training of the session being rowed or paused into the file the save
    // dialog is answered with (a new training has no file yet).
    void SaveDuringSession(Save way, TfrmTraining* training) {
        switch (way) {
            case Save::None:
                return;
            case Save::FileSave:
                ChooseFileItem(main_->FileSave);
                return;
            case Save::FileSaveAs:
                ChooseFileItem(main_->FileSaveAs);
                return;
            case Save::Toolbar: {
                QToolButton* save = ToolbarSave();
                ASSERT_NE(save, nullptr);
                ASSERT_TRUE(save->isEnabled());
                ClickMiddle(save);
                return;
            }
            case Save::CtrlS:
                break;
            case Save::CtrlSAfterCloseNo:
                TMDIMain::SubWindowOf(training)->close();  // "... Close anyway?" No
                break;
            case Save::CtrlSAfterExitNo:
                ChooseFileItem(main_->FileExit);  // "... Close anyway?" No
                break;
        }
        ASSERT_NE(TMDIMain::SubWindowOf(training), nullptr) << "the training was not kept";
        ActivateTraining(training);
        Key(Qt::Key_S, Qt::ControlModifier);
    }
    // A file's summary is what its last stroke says: its distance, time and energy, the
    // power over that time.
    static void ExpectSummaryOfTheLastStroke(const TTraining& saved) {
        const int n = StrokeCount(saved);
        ASSERT_GE(n, 1);
        const TVtgStrokeData last = saved.Strokes[static_cast<std::size_t>(n)];
        const TVtgWorkout w = saved.Workout;
        const float distance = last.Distance;  // packed fields: copied before use
        EXPECT_GT(distance, 0.0f);
        EXPECT_FLOAT_EQ(w.Distance, last.Distance);
        EXPECT_FLOAT_EQ(w.Time, last.Time);
        EXPECT_FLOAT_EQ(w.Energy, last.EnergySum);
        EXPECT_NEAR(w.AveragePower, last.EnergySum * 1000.0f / last.Time, 1e-2);
    }
    // A session that reached its distance limit stopped exactly there, between its last
    // two strokes.
    static void ExpectSummaryAtTheLimit(const TTraining& saved, float limitMetres) {
        const int n = StrokeCount(saved);
        ASSERT_GE(n, 2);
        const TVtgStrokeData last = saved.Strokes[static_cast<std::size_t>(n)];
        const TVtgStrokeData previous = saved.Strokes[static_cast<std::size_t>(n) - 1];
        const float f = (limitMetres - previous.Distance) / (last.Distance - previous.Distance);
        TVtgWorkout expected{};
        expected.Distance = limitMetres;
        expected.Time = previous.Time + (last.Time - previous.Time) * f;
        expected.Energy = previous.EnergySum + (last.EnergySum - previous.EnergySum) * f;
        expected.AveragePower = expected.Energy * 1000.0f / expected.Time;
        const TVtgWorkout w = saved.Workout;
        EXPECT_NEAR(w.Distance, expected.Distance, 1e-3);
        EXPECT_NEAR(w.Time, expected.Time, 1e-3);
        EXPECT_NEAR(w.Energy, expected.Energy, 1e-4);
        EXPECT_NEAR(w.AveragePower, expected.AveragePower, 1e-2);
    }

    std::unique_ptr<IHost> qtHost_;
};

}  // namespace pelm::test
