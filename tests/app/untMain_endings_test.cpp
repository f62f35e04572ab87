// However a live session ends, the training it leaves holds the summary of the strokes
// rowed: its limit, a disconnect, the row window, the training window or the program
// closed while rowing or paused. Each ending is driven through the program's windows on
// the demonstration data, with the real message boxes answered by their buttons, and the
// file it saves is read back from the disk.
#include <QApplication>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/save_answer.h"
#include "app/untMain.h"
#include "core/qdSettings.h"
#include "core/untCompute.h"
#include "core/untFiles.h"
#include "main_window_fixture.h"
#include "new_row_answer.h"
#include "qt_host.h"
#include "support/qt_wait.h"
#include "ui/filenames.h"
#include "ui/untFileDialog.h"
#include "ui/untMessage.h"
#include "windows/row/untRow.h"
#include "windows/training/untResults.h"
#include "windows/training/untTraining.h"

// What QTest uses to deliver a key press to the shortcut map (exported by QtGui).
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject* o, ulong timestamp, int k, Qt::KeyboardModifiers mods,
                                               const QString& text = QString(), bool autorep = false,
                                               ushort count = 1);

namespace pelm {
namespace {

namespace fs = std::filesystem;

// A left click in the middle of a widget, as the mouse delivers it.
void Click(QWidget* widget) {
    const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
    const QPointF global = widget->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

using test::SaveAnswer;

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
        Click(button);
    }
    QTimer timer_;
    QPointer<QWidget> answered_;
};

class SessionEndings : public test::MainWindowTest {
protected:
    void SetUp() override {
        test::MainWindowTest::SetUp();
        // The program's own message boxes, not the recording host.
        qtHost_ = test::NewQtHost();
        SetHost(qtHost_.get());
    }
    void TearDown() override {
        SetHost(&messages);
        test::MainWindowTest::TearDown();
        HideMessageWindow();
    }

    // The settings the connect flow reads: the demonstration data on the wheel-pulse
    // interface, played as fast as the timer goes.
    static void StoreConnectSettings() {
        fs::create_directories(fs::path(GetIniFileName(1)).parent_path());
        test::PutText(GetIniFileName(1), "[Connect]\r\nSource=DEMO\r\nInterfaceType=1\r\n[Row]\r\nDemoFast=1\r\n");
    }
    void ShowMain() {
        main_->show();
        main_->activateWindow();
        ASSERT_TRUE(test::PumpUntil([this] { return QApplication::activeWindow() == main_.get(); }, 5000));
    }
    // A key as the keyboard gives it: the shortcut map first, then the focus widget.
    void Key(int key, Qt::KeyboardModifiers mods) {
        QWidget* target = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : main_.get();
        if (qt_sendShortcutOverrideEvent(target, 0, key, mods)) return;
        QKeyEvent press(QEvent::KeyPress, key, mods);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, mods);
        QApplication::sendEvent(target, &release);
    }

    std::unique_ptr<IHost> qtHost_;
};

enum class End { Limit, Disconnect, CloseRow, CloseTraining, CloseProgram };

TEST_F(SessionEndings, EveryEndingSavesTheSummaryOfTheStrokesRowed) {
    struct Case {
        const char* what;
        End end;
        bool paused;    // the button pressed and the disconnect question answered No first
        bool autoSave;  // the close saves the training; otherwise it is kept and saved by Ctrl+S
    };
    constexpr float limitMetres = 60.0f;
    const Case cases[] = {
        {"its limit", End::Limit, false, false},
        {"the button, Yes to disconnect", End::Disconnect, false, false},
        {"the row window closed while rowing", End::CloseRow, false, false},
        {"the row window closed while paused", End::CloseRow, true, false},
        {"the row window closed while paused, saved automatically", End::CloseRow, true, true},
        {"the training window closed while rowing", End::CloseTraining, false, true},
        {"the training window closed while paused", End::CloseTraining, true, true},
        {"the program closed while rowing", End::CloseProgram, false, true},
        {"the program closed while paused", End::CloseProgram, true, true},
    };
    StoreConnectSettings();
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NewMain();
        ShowMain();
        const std::string path = folder.file("ending" + std::to_string(++number) + ".vtg");
        main_->Settings.ConfirmExit = false;
        main_->Settings.AutoSave = c.autoSave;
        main_->Settings.AutoPath = path;
        main_->Settings.AutoIncrement = false;
        BoxAnswers answers;
        SaveAnswer saveAs(path);

        test::AnswerNewRow(*main_);
        ASSERT_TRUE(main_->ShowRow());
        auto* row = dynamic_cast<TfrmRow*>(main_->RowWindow.data());
        ASSERT_NE(row, nullptr);
        QPointer<TfrmTraining> training = dynamic_cast<TfrmTraining*>(row->TrainingWindow());
        ASSERT_FALSE(training.isNull());
        if (c.end == End::Limit) {
            training->TrainingRecord().Ini.LimitKind = 2;
            training->TrainingRecord().Ini.LimitDistance = static_cast<std::int32_t>(limitMetres);
        }
        test::AnswerConnect();
        Click(row->btnConnect);
        ASSERT_TRUE(test::PumpUntil([&] { return row->Flow().State() == RowFlowState::Running; }));
        ASSERT_TRUE(test::PumpUntil([&] { return row->Logic().LastStroke() >= 5 || row->Logic().TargetReached(); }));
        if (c.paused) {
            answers.disconnect = false;
            Click(row->btnConnect);
            ASSERT_TRUE(test::PumpUntil([&] { return training->TrainingRecord().State == 3; }));
        }

        switch (c.end) {
            case End::Limit:
                ASSERT_TRUE(test::PumpUntil([&] { return training->TrainingRecord().State == 4; }));
                break;
            case End::Disconnect:
                answers.disconnect = true;
                Click(row->btnConnect);
                ASSERT_TRUE(test::PumpUntil([&] { return training->TrainingRecord().State == 4; }));
                break;
            case End::CloseRow:
                TMDIMain::SubWindowOf(row)->close();
                break;
            case End::CloseTraining:
                TMDIMain::SubWindowOf(training)->close();
                break;
            case End::CloseProgram:
                main_->close();
                break;
        }
        test::Pump(50);
        if (!c.autoSave) {
            ASSERT_FALSE(training.isNull()) << "the training was not kept";
            main_->MdiArea()->setActiveSubWindow(TMDIMain::SubWindowOf(training));
            main_->activateWindow();
            ASSERT_TRUE(test::PumpUntil([this] { return QApplication::activeWindow() == main_.get(); }, 5000));
            Key(Qt::Key_S, Qt::ControlModifier);
        }
        ASSERT_TRUE(test::PumpUntil([&] { return fs::exists(path); }, 10000)) << "nothing saved";
        test::Pump(20);

        TTraining saved;
        ASSERT_TRUE(ReadTrainingFile(path, saved, false));
        const int n = StrokeCount(saved);
        ASSERT_GE(n, 2);
        const TVtgStrokeData last = saved.Strokes[static_cast<std::size_t>(n)];
        // What the last stroke says: its distance, time and energy, the power over that time.
        TVtgWorkout expected{};
        expected.Distance = last.Distance;
        expected.Time = last.Time;
        expected.Energy = last.EnergySum;
        expected.AveragePower = last.EnergySum * 1000.0f / last.Time;
        if (c.end == End::Limit) {
            // Stopped exactly at the limit, between the last two strokes.
            const TVtgStrokeData before = saved.Strokes[static_cast<std::size_t>(n) - 1];
            const float f = (limitMetres - before.Distance) / (last.Distance - before.Distance);
            expected.Distance = limitMetres;
            expected.Time = before.Time + (last.Time - before.Time) * f;
            expected.Energy = before.EnergySum + (last.EnergySum - before.EnergySum) * f;
            expected.AveragePower = expected.Energy * 1000.0f / expected.Time;
        }
        const TVtgWorkout w = saved.Workout;
        const float expectedDistance = expected.Distance;  // packed fields: copied before use
        EXPECT_GT(expectedDistance, 0.0f);
        EXPECT_NEAR(w.Distance, expected.Distance, 1e-3);
        EXPECT_NEAR(w.Time, expected.Time, 1e-3);
        EXPECT_NEAR(w.Energy, expected.Energy, 1e-4);
        EXPECT_NEAR(w.AveragePower, expected.AveragePower, 1e-2);
        // No raw samples of the room kept ahead while rowing.
        ASSERT_GE(saved.Raw.size(), 2u);
        const unsigned lastTicks = saved.Raw.back().Ticks;
        EXPECT_NE(lastTicks, 0u) << "raw samples past the last one rowed";
    }
}

}  // namespace
}  // namespace pelm
