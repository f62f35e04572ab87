// However a live session ends, the training it leaves holds the summary of the strokes
// rowed: its limit, a disconnect, the row window, the training window or the program
// closed while rowing or paused. Each ending is driven through the program's windows on
// the demonstration data, with the real message boxes answered by their buttons, and the
// file it saves is read back from the disk. A save while the session is rowed or paused
// writes the summary of the strokes rowed so far, and the end that follows it is saved
// again.
#include <QGroupBox>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/untFiles.h"
#include "session_endings.h"
#include "support/window_input.h"

namespace pelm {
namespace {

namespace fs = std::filesystem;
using test::BoxAnswers;
using test::ClickMiddle;
using test::Save;
using test::SaveAnswer;
using test::SessionEndings;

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
                    ClickMiddle(row->btnConnect);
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
                    ClickMiddle(row->btnConnect);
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
                ExpectSummaryAtTheLimit(saved, limitMetres);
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
