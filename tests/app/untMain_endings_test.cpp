// However a live session ends, the training it leaves holds the summary of the strokes
// rowed: its limit, a disconnect, the row window, the training window or the program
// closed while rowing or paused. Each ending is driven through the program's windows on
// the demonstration data, with the real message boxes answered by their buttons, and the
// file it saves is read back from the disk. A save while the session is rowed or paused
// writes the summary of the strokes rowed so far, and the end that follows it is saved
// again.
#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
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
#include "support/window_input.h"
#include "ui/filenames.h"
#include "ui/untFileDialog.h"
#include "ui/untMessage.h"
#include "windows/row/untRow.h"
#include "windows/training/untResults.h"
#include "windows/training/untTraining.h"

// QTest declares qt_sendShortcutOverrideEvent, which delivers a key press to the shortcut map.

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

// The ways a user saves a training: File > Save, File > Save As, the toolbar's Save,
// Ctrl+S, and Ctrl+S after "... Close anyway?" was answered No to the training window's
// close or to File > Exit.
enum class Save { None, FileSave, FileSaveAs, Toolbar, CtrlS, CtrlSAfterCloseNo, CtrlSAfterExitNo };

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
    void ChooseFileItem(QAction* item) {
        main_->activateWindow();
        ASSERT_TRUE(test::PumpUntil([this] { return QApplication::activeWindow() == main_.get(); }, 5000));
        Key(Qt::Key_F, Qt::AltModifier);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_EQ(menu, main_->File1);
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
    // button, rowing.
    void StartSession(TfrmRow*& row, QPointer<TfrmTraining>& training, std::int32_t limitMetres = 0) {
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
        test::AnswerConnect();
        Click(row->btnConnect);
        ASSERT_TRUE(test::PumpUntil([&] { return row->Flow().State() == RowFlowState::Running; }));
    }
    // The button pressed and the disconnect question answered No.
    static void Pause(TfrmRow* row, BoxAnswers& answers) {
        answers.disconnect = false;
        Click(row->btnConnect);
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
                Click(save);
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
    // Each ending also follows a save during the session: what that save wrote is the
    // summary so far, and the end saves the training again. A session saved while paused
    // and ended while paused rows no stroke in between: only its end changes the record.
    struct EarlierSave {
        const char* what;
        Save way;
        bool paused;  // saved while paused; rowed on unless it ends while paused
    };
    const EarlierSave saves[] = {
        {"no save before", Save::None, false},
        {"saved by File > Save while paused", Save::FileSave, true},
        {"saved by the toolbar's Save while rowing", Save::Toolbar, false},
    };
    StoreConnectSettings();
    int number = 0;
    for (const EarlierSave& before : saves) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", " + before.what);
            NewMain();
            ShowMain();
            const std::string path = folder.file("ending" + std::to_string(++number) + ".vtg");
            main_->Settings.ConfirmExit = false;
            main_->Settings.AutoSave = c.autoSave;
            main_->Settings.AutoPath = path;
            main_->Settings.AutoIncrement = false;
            BoxAnswers answers;
            SaveAnswer saveAs(path);

            TfrmRow* row = nullptr;
            QPointer<TfrmTraining> training;
            StartSession(row, training, c.end == End::Limit ? static_cast<std::int32_t>(limitMetres) : 0);
            if (HasFatalFailure()) return;
            int rowed = 0;
            const bool rowOn = !(before.paused && c.paused);
            if (before.way != Save::None) {
                ASSERT_TRUE(test::PumpUntil([&] { return row->Logic().LastStroke() >= 2; }));
                if (before.paused) Pause(row, answers);
                if (HasFatalFailure()) return;
                SaveDuringSession(before.way, training);
                if (HasFatalFailure()) return;
                ASSERT_EQ(training->TrainingRecord().State, before.paused ? 3 : 2) << "the session did not go on";
                TTraining early;
                ASSERT_TRUE(ReadTrainingFile(path, early, false));
                ExpectSummaryOfTheLastStroke(early);
                rowed = StrokeCount(early);
                // What the end leaves must be written anew.
                fs::remove(path);
                if (before.paused && rowOn) {
                    Click(row->btnConnect);
                    ASSERT_TRUE(test::PumpUntil([&] { return training->TrainingRecord().State == 2; }));
                }
            }
            if (rowOn) {
                ASSERT_TRUE(test::PumpUntil([&] {
                    return row->Logic().LastStroke() >= std::max(5, rowed + 2) || row->Logic().TargetReached();
                }));
                if (c.paused) Pause(row, answers);
                if (HasFatalFailure()) return;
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
                ActivateTraining(training);
                Key(Qt::Key_S, Qt::ControlModifier);
            }
            ASSERT_TRUE(test::PumpUntil([&] { return fs::exists(path); }, 10000)) << "nothing saved";
            test::Pump(20);

            TTraining saved;
            ASSERT_TRUE(ReadTrainingFile(path, saved, false));
            const int n = StrokeCount(saved);
            ASSERT_GE(n, 2);
            if (c.end == End::Limit) {
                // Stopped exactly at the limit, between the last two strokes.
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
            } else {
                ExpectSummaryOfTheLastStroke(saved);
            }
            if (rowOn) {
                EXPECT_GT(n, rowed) << "the strokes rowed after the save are missing";
            }
            EXPECT_GE(n, rowed);
            // No raw samples of the room kept ahead while rowing.
            ASSERT_GE(saved.Raw.size(), 2u);
            const unsigned lastTicks = saved.Raw.back().Ticks;
            EXPECT_NE(lastTicks, 0u) << "raw samples past the last one rowed";
        }
    }
}

// Every way of saving while the session is rowed or paused writes the summary of the
// strokes rowed so far, beside those strokes.
TEST_F(SessionEndings, EveryWayOfSavingDuringTheSessionWritesTheSummarySoFar) {
    struct Case {
        const char* what;
        Save way;
        bool paused;
    };
    const Case cases[] = {
        {"File > Save, paused", Save::FileSave, true},
        {"File > Save, rowing", Save::FileSave, false},
        {"File > Save As, paused", Save::FileSaveAs, true},
        {"the toolbar's Save, rowing", Save::Toolbar, false},
        {"Ctrl+S, rowing", Save::CtrlS, false},
        {"Ctrl+S after the training window's close answered No, paused", Save::CtrlSAfterCloseNo, true},
        {"Ctrl+S after File > Exit answered No, paused", Save::CtrlSAfterExitNo, true},
    };
    StoreConnectSettings();
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NewMain();
        ShowMain();
        const std::string path = folder.file("during" + std::to_string(++number) + ".vtg");
        main_->Settings.ConfirmExit = false;
        main_->Settings.AutoSave = false;
        BoxAnswers answers;
        SaveAnswer saveAs(path);
        TfrmRow* row = nullptr;
        QPointer<TfrmTraining> training;
        StartSession(row, training);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(test::PumpUntil([&] { return row->Logic().LastStroke() >= 3; }));
        if (c.paused) Pause(row, answers);
        if (HasFatalFailure()) return;
        SaveDuringSession(c.way, training);
        if (HasFatalFailure()) return;
        ASSERT_EQ(training->TrainingRecord().State, c.paused ? 3 : 2) << "the session did not go on";
        TTraining saved;
        ASSERT_TRUE(ReadTrainingFile(path, saved, false));
        EXPECT_GE(StrokeCount(saved), 3);
        ExpectSummaryOfTheLastStroke(saved);
    }
}

// Strokes rowed after a save make the training unsaved again, and every control showing
// that follows them: the toolbar's Save and the marks of the training window's groups.
TEST_F(SessionEndings, StrokesRowedAfterASaveTurnTheToolbarsSaveBackOn) {
    StoreConnectSettings();
    ShowMain();
    main_->Settings.AutoSave = false;
    BoxAnswers answers;
    SaveAnswer saveAs(folder.file("rowing.vtg"));
    TfrmRow* row = nullptr;
    QPointer<TfrmTraining> training;
    StartSession(row, training);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(test::PumpUntil([&] { return row->Logic().LastStroke() >= 2; }));
    QToolButton* save = ToolbarSave();
    ASSERT_NE(save, nullptr);
    SaveDuringSession(Save::Toolbar, training);
    if (HasFatalFailure()) return;
    const int saved = row->Logic().LastStroke();
    ASSERT_EQ(training->TrainingRecord().Header.Modified, 0) << "not saved";
    EXPECT_FALSE(save->isEnabled());
    EXPECT_FALSE(training->gbxTotals->title().endsWith(QStringLiteral(" (*)")));

    ASSERT_TRUE(test::PumpUntil([&] { return row->Logic().LastStroke() >= saved + 2; }));
    EXPECT_TRUE(save->isEnabled());
    EXPECT_TRUE(main_->FileSave->isEnabled());
    EXPECT_TRUE(training->gbxTotals->title().endsWith(QStringLiteral(" (*)"))) << training->gbxTotals->title().toStdString();
    EXPECT_TRUE(training->gbxRecording->title().endsWith(QStringLiteral(" (*)")));
}

// The close button of a sub-window's title bar, clicked with the mouse.
void ClickCloseButton(QMdiSubWindow* sub) {
    QStyleOptionTitleBar option;
    option.initFrom(sub);
    option.subControls = QStyle::SC_All;
    option.titleBarFlags = sub->windowFlags();
    option.titleBarState = static_cast<int>(sub->windowState());
    option.rect = QRect(0, 0, sub->width(), sub->style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, sub));
    const QRect button =
        sub->style()->subControlRect(QStyle::CC_TitleBar, &option, QStyle::SC_TitleBarCloseButton, sub);
    ASSERT_FALSE(button.isEmpty());

    QWindow* window = test::WindowOf(sub);
    const QPoint at = test::InWindow(sub, button.center());
    // The button lights up under the pointer first, as the sub-window takes a click only then.
    QTest::mouseMove(window, test::InWindow(sub, sub->rect().center()));
    QTest::mouseMove(window, at);
    QTest::mouseClick(window, Qt::LeftButton, {}, at);
}

// Two trainings rowed one after the other, each kept when its row window was closed: the
// second, the one just kept, is the training in front, restored and active, so that the
// next Ctrl+S saves it.
TEST_F(SessionEndings, TheTrainingKeptAtItsRowWindowsCloseComesToTheFront) {
    StoreConnectSettings();
    ShowMain();
    main_->Settings.AutoSave = false;
    BoxAnswers answers;
    QPointer<TfrmTraining> trainings[2];
    for (QPointer<TfrmTraining>& training : trainings) {
        TfrmRow* row = nullptr;
        StartSession(row, training);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(test::PumpUntil([&] { return row->Logic().LastStroke() >= 3; }));
        const QPointer<QMdiSubWindow> rowSub = TMDIMain::SubWindowOf(row);
        main_->MdiArea()->setActiveSubWindow(rowSub);
        ClickCloseButton(rowSub);  // "... Close anyway?" No
        if (HasFatalFailure()) return;

        ASSERT_TRUE(test::PumpUntil([&] { return rowSub.isNull() || !rowSub->isVisible(); }, 10000))
            << "the row window stayed";
        test::Pump(50);
        ASSERT_FALSE(training.isNull()) << "the training was not kept";
    }
    QMdiSubWindow* kept = TMDIMain::SubWindowOf(trainings[1]);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(main_->MdiArea()->activeSubWindow(), kept);
    EXPECT_FALSE(kept->isMinimized());
    EXPECT_EQ(main_->ActiveMDIChild(), trainings[1].data());
    EXPECT_EQ(main_->MdiArea()->subWindowList(QMdiArea::StackingOrder).back(), kept);
}

}  // namespace
}  // namespace pelm
