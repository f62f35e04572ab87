// The live row window on the offscreen platform: a session on the built-in demonstration
// data through the real demo interface and Qt timers, recorded into a training window and
// shown in the value areas; Esc and close during the waits (ASan checks the lifetimes);
// the end of a one-interval session and where its results request runs.
#include <gtest/gtest.h>

#include <QImage>

#include <QApplication>
#include <QKeyEvent>
#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/untCharts.h"
#include "core/untHost.h"
#include "devices/fake_seams.h"
#include "devices/qt/serialport.h"
#include "devices/untInterfaceDV.h"
#include "devices_qt/pty_support.h"
#include "support/qt_wait.h"
#include "support/value_options_driver.h"
#include "support/test_support.h"
#include "ui/untColors.h"
#include "ui/untIcons.h"
#include "ui/untMessage.h"
#include "windows/row/row_window_fixture.h"
#include "windows/row/untRow.h"
#include "windows/training/training_host.h"
#include "windows/training/training_logic.h"
#include "windows/training/untResults.h"
#include "windows/training/untTraining.h"
#include "windows/values/ValueArea.h"
#include "windows/values/value_cell_paint.h"
#include "windows/values/untValueOptions.h"

namespace pelm {
namespace {

using rowtest::FastTimer;
using rowtest::RowWindowTest;

using test::Pump;
using test::PumpUntil;

TEST_F(RowWindowTest, OpensWithTheConnectButtonAndTheDefaultValueItems) {
    Make();
    EXPECT_EQ(row->btnConnect->text(), "&Connect");
    EXPECT_TRUE(row->btnConnect->isEnabled());
    EXPECT_EQ(row->btnConnect->parentWidget(), row->StatusBar);
    // Bottom: power, stroke length, distance, rate / average power, pulse, 500 m time, time.
    EXPECT_EQ(row->BottomValues->Layout().ToText(), "0.1 0.6 0.7 0.3 1.2 1.12 1.9 1.5");
    // The right area comes when the layout shows it.
    EXPECT_EQ(row->RightValues, nullptr);
    row->LayoutState().RightValues = true;
    row->ApplyLayout(nullptr);
    ASSERT_NE(row->RightValues, nullptr);
    EXPECT_EQ(row->RightValues->Layout().ToText(), "0.0 1.5 2.7 3.11");
    for (int id : {1, 3, 5, 7, 9, 12}) EXPECT_TRUE(row->Values().HasItem(id)) << id;
    // A logo cell shows the program's logo, scaled with its proportions kept.
    EXPECT_EQ(row->Values().Logo().pixels, LogoFromImage(ProgramLogo()).pixels);
    EXPECT_EQ(row->Values().LogoPosition(), TLogoPosition::lpProportional);
    EXPECT_EQ(row->Values().LogoMode(), TLogoMode::lmFill);
}

TEST_F(RowWindowTest, ValueCellsOpenTheValueOptionsDialogByDoubleClickAndMenu) {
    Make();
    row->LayoutState().RightValues = true;
    row->ApplyLayout(nullptr);
    test::AnsweringColorDialog colors(Qt::magenta);
    const std::uint8_t before = row->Values().GetItem(1).Flags;
    const auto ran = test::WhenValueOptionsShow([](TfrmValueOptions& shown) {
        EXPECT_EQ(shown.Item.ID, 1);
        EXPECT_EQ(shown.Data(), shown.Preview->Data());
        shown.cbxFlags[0]->click();  // "&Bar"
        shown.btbOk->click();
    });
    TValueCell* power = row->BottomValues->Cell(0, 0);
    ASSERT_NE(power, nullptr);
    const QPointF inside(10, 10);
    QMouseEvent click(QEvent::MouseButtonDblClick, inside, power->mapToGlobal(inside), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(power, &click);
    EXPECT_TRUE(*ran);
    EXPECT_EQ(row->Values().GetItem(1).Flags, before ^ vfBar);

    // The right area's menu, on its first cell; Cancel keeps the colour chosen meanwhile.
    const TValueItem rate = row->Values().GetItem(row->RightValues->Layout().CellID(0, 0));
    test::WhenValueOptionsShow([](TfrmValueOptions& shown) {
        shown.cbxFlags[3]->click();  // "&History"
        shown.btnHistoryColors[0]->click();
        shown.btbCancel->click();
    });
    row->RightValues->PrepareMenu(row->RightValues->Row(0)->geometry().center());
    for (QAction* action : row->RightValues->PopupMenu()->actions())
        if (action->text() == QStringLiteral("&Options")) action->trigger();
    EXPECT_EQ(row->Values().GetItem(rate.ID), rate);
    EXPECT_EQ(row->Values().Color(ValueColor::HistoryGraph), QColorToColor(Qt::magenta));
}

TEST_F(RowWindowTest, ADemoSessionToFiveHundredMetresEndsFinishedAtExactlyTheTarget) {
    Record().Ini.LimitKind = 2;
    Record().Ini.LimitDistance = 500;
    Make();
    ConnectAndRun();
    EXPECT_EQ(row->btnConnect->text(), "&Pause");
    EXPECT_EQ(Record().Live, 1);
    EXPECT_EQ(Record().Header.ContentType, ContentRow);

    ASSERT_TRUE(PumpUntil([&] { return row->Logic().LastStroke() >= 2; }));
    EXPECT_EQ(row->StatusBar->Text(1), "DEMO");
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d:\\d\\d:\\d\\d$")).match(row->StatusBar->Text(5)).hasMatch())
        << row->StatusBar->Text(5).toStdString();
    EXPECT_EQ(row->Logic().ProgressTarget(), 500);

    ASSERT_TRUE(PumpUntil([&] { return !ends.empty(); }));
    EXPECT_TRUE(row->Logic().TargetReached());
    EXPECT_EQ(Record().State, 4);
    EXPECT_NEAR(float(Record().Workout.Distance), 500.0, 1e-3);
    const int strokes = row->Logic().LastStroke();
    ASSERT_GT(strokes, 10);
    EXPECT_EQ(static_cast<int>(Record().Strokes.size()), strokes + 1);
    EXPECT_GE(float(Record().Strokes[static_cast<std::size_t>(strokes)].Distance), 500.0f);
    EXPECT_LT(float(Record().Strokes[static_cast<std::size_t>(strokes - 1)].Distance), 500.0f);
    // The results request ran from the event loop, after the stroke that reached the target.
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_TRUE(ends[0].showResults);
    EXPECT_FALSE(endInsideStroke[0]);

    // The value display shows the last stroke; the limit's parameter what is left of it.
    const TVtgStrokeData& last = Record().Strokes[static_cast<std::size_t>(strokes)];
    EXPECT_NEAR(row->Values().GetItem(1).Value, float(last.Power), 1e-3);
    EXPECT_NEAR(row->Values().GetItem(3).Value, float(last.StrokeRate), 1e-3);
    EXPECT_GT(row->Values().GetItem(1).Value, 0.0);
    EXPECT_EQ(row->Values().GetItem(7).Value, 0.0);  // 500 m limit, nothing left
    EXPECT_EQ(row->btnConnect->text(), "&Connect");
    EXPECT_EQ(row->Flow().CurrentInterface()->State(), dvsClosed);
}

// Each stroke takes itself (and the rows the record grew by) into the training window's
// stroke table, never the whole record; the table still shows what a full fill shows.
// The rowing-time statistic grows by what each session rowed, however it ends: a
// disconnect from the button and the window's close while rowing. The About box shows it.
TEST_F(RowWindowTest, EverySessionsEndAddsTheTimeItRowedToTheStatistic) {
    std::vector<double> added;
    RowWindowSeams seams;
    seams.AddRowingTime = [&added](double days) { added.push_back(days); };
    Make(std::move(seams));
    ConnectAndRun();
    ASSERT_TRUE(PumpUntil([&] { return row->Logic().LastStroke() >= 2; }));
    // While connected the session's time so far is there to be shown (the About box adds
    // it to the statistic); once it went to the statistic it is not counted twice.
    EXPECT_GT(row->RowingSoFar(), 0);
    EXPECT_LT(row->RowingSoFar(), 1.0 / 24);
    row->btnConnectClick();  // pauses and asks; the host answers Yes: disconnect
    ASSERT_TRUE(PumpUntil([&] { return !added.empty(); }));
    EXPECT_EQ(added.size(), 1u);
    EXPECT_EQ(row->RowingSoFar(), 0);

    ConnectAndRun();
    ASSERT_TRUE(PumpUntil([&] { return row->Logic().LastStroke() >= 2; }));
    row->close();
    ASSERT_TRUE(PumpUntil([&] { return row.isNull(); }));
    Pump(20);
    ASSERT_EQ(added.size(), 2u);
    for (const double days : added) {
        EXPECT_GT(days, 0);
        EXPECT_LT(days, 1.0 / 24);
    }
}

// The ruler's progress mark is drawn in the session colour; the elapsed-time panel beside
// it keeps the window's ground.
TEST_F(RowWindowTest, TheElapsedTimePanelKeepsTheWindowGroundBesideTheRulersMark) {
    Record().Ini.LimitKind = 2;
    Record().Ini.LimitDistance = 2000;
    Record().Header.Color = 0x0000FF;  // red
    Make();
    ConnectAndRun();
    ASSERT_TRUE(PumpUntil([&] { return row->Logic().LastStroke() >= 2; }));
    row->StatusBar->repaint();
    const QImage bar = row->StatusBar->grab().toImage();
    const QRect time = row->StatusBar->PanelRect(5);
    const QColor ground = row->StatusBar->palette().color(QPalette::Window);
    EXPECT_EQ(bar.pixelColor(time.left() + 4, time.bottom() - 3), ground);
    EXPECT_EQ(bar.pixelColor(time.right() - 4, time.top() + 5), ground);
}

TEST_F(RowWindowTest, TheStrokeTableFollowsTheSessionWithoutCopyingTheRecordPerStroke) {
    Make();
    ConnectAndRun();
    const std::size_t atStart = training->StrokeTable().CopiedStrokes();
    ASSERT_TRUE(PumpUntil([&] { return row->Logic().LastStroke() >= 5; }));
    // No stroke arrives while the loop does not run: the tables are compared as they are.
    const std::size_t copied = training->StrokeTable().CopiedStrokes() - atStart;
    EXPECT_LE(copied, Record().Strokes.size() + static_cast<std::size_t>(row->Logic().LastStroke()));
    const TextGrid& shown = training->sgdStrokeData.grid();
    TextGrid fresh = shown;
    FillStrokeDataGrid(fresh, Record());
    ASSERT_EQ(shown.RowCount(), fresh.RowCount());
    for (int r = 0; r < fresh.RowCount(); ++r)
        for (int c = 0; c < fresh.ColCount(); ++c) ASSERT_EQ(shown.Cell(c, r), fresh.Cell(c, r)) << c << "," << r;
}

TEST_F(RowWindowTest, AOneIntervalSessionEndsAfterItsWorkPartWithTheFinalStrokeAsSummary) {
    TVtgIni& ini = Record().Ini;
    ini.LimitKind = 4;
    ini.LimitIntervals = 1;
    ini.IntervalBy = 3;
    ini.WorkTime = 20;
    ini.RestTime = 10;
    Make();
    ConnectAndRun();
    ASSERT_TRUE(PumpUntil([&] { return !ends.empty(); }));
    const int n = row->Logic().LastStroke();
    ASSERT_GT(n, 1);  // the first stroke of interval 1 does not end it
    const TVtgStrokeData& last = Record().Strokes[static_cast<std::size_t>(n)];
    const TVtgStrokeData& before = Record().Strokes[static_cast<std::size_t>(n - 1)];
    EXPECT_GE(float(last.Time), 20.0f);
    EXPECT_LT(float(before.Time), 20.0f);
    EXPECT_EQ(Record().State, 4);
    EXPECT_FLOAT_EQ(float(Record().Workout.Time), float(last.Time));
    EXPECT_FLOAT_EQ(float(Record().Workout.Distance), float(last.Distance));
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_FALSE(endInsideStroke[0]);
}

// ---- Esc and close during the waits ----

TEST_F(RowWindowTest, WarmingUpShowsNoTargetUntilThePressStartsTheSessionFromZero) {
    Record().Ini.LimitKind = 2;
    Record().Ini.LimitDistance = 500;
    startMode = StartWarmingUp;
    Make();
    ConnectAndRun();
    EXPECT_TRUE(row->WarmingUpShown());
    EXPECT_EQ(row->btnConnect->text(), "&Start");
    EXPECT_EQ(row->Logic().ProgressTarget(), 0);
    ASSERT_TRUE(PumpUntil([&] { return row->Logic().LastStroke() >= 3; }));

    row->btnConnectClick();
    EXPECT_FALSE(row->WarmingUpShown());
    EXPECT_EQ(row->btnConnect->text(), "&Pause");
    EXPECT_EQ(row->Logic().ProgressTarget(), 500);
    EXPECT_EQ(row->Logic().LastStroke(), 0);
    EXPECT_EQ(row->Flow().CurrentInterface()->State(), dvsOpened);
}

TEST_F(RowWindowTest, AutomaticCloseSaysSoAndClosesTheProgramAfterTheLastStrokeEvent) {
    Record().Ini.LimitKind = 0;
    Record().Ini.LimitStrokes = 3;
    RowWindowSeams seams;
    seams.Options.autoClose = 2;
    seams.Options.autoSave = true;
    seams.Options.appTitle = "pelm";
    trainingHost.autoSave = true;
    trainingHost.autoPath = folder.file("{title}.vtg");
    std::vector<bool> closes;  // shutdown flag of each close, and whether inside a stroke
    seams.CloseProgram = [&](bool shutdown) {
        closes.push_back(shutdown);
        closes.push_back(insideStroke);
    };
    Make(std::move(seams));
    ConnectAndRun();
    ASSERT_TRUE(PumpUntil([&] { return !closes.empty(); }));
    EXPECT_EQ(closes, (std::vector<bool>{true, false}));
    ASSERT_EQ(host.infos.size(), 1u);
    EXPECT_EQ(host.infos[0], "pelm will now close.\r\rThe training session will be saved automatically.");
    EXPECT_EQ(row->Logic().LastStroke(), 3);
    // The results of the finished session came first, outside the stroke event.
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(resultsInsideStroke, std::vector<bool>{false});
}

TEST_F(RowWindowTest, TheResultsDialogShowsTheFinishedSessionsRecord) {
    BuildTrainingParameters();
    BuildIntervalParameters();
    BuildSplitParameters();
    Record().Ini.LimitKind = 2;
    Record().Ini.LimitDistance = 500;
    RowWindowSeams seams;
    seams.CloseProgram = [](bool) { FAIL() << "no automatic close was asked for"; };
    std::vector<std::string> shown;  // the dialog's caption and its distance and strokes
    seams.ShowResults = [&](const TTraining& t) {
        TfrmResults& dialog = ResultsDialog();
        dialog.SetTraining(t);
        shown = {dialog.windowTitle().toStdString(), dialog.edtDistance->text().toStdString(),
                 dialog.edtStrokes->text().toStdString()};
        EXPECT_FALSE(insideStroke);
    };
    Make(std::move(seams));
    ConnectAndRun();
    ASSERT_TRUE(PumpUntil([&] { return !shown.empty(); }));
    EXPECT_EQ(Record().State, 4);
    EXPECT_EQ(shown, (std::vector<std::string>{"Results for Anyone", FormatTrainingParamWithUnit(Record(), 0),
                                               FormatTrainingParamWithUnit(Record(), 4)}));
    EXPECT_EQ(FormatTrainingParamWithUnit(Record(), 0).substr(0, 3), "500");
}

// The results dialog is modal: the row window may be closed while it is open (the
// program ends). The rest of the end of the session must not run on the freed window.
TEST_F(RowWindowTest, TheRowWindowFreedWhileTheResultsAreOpenEndsNothingMore) {
    Record().Ini.LimitKind = 0;
    Record().Ini.LimitStrokes = 3;
    RowWindowSeams seams;
    seams.Options.autoClose = 1;
    seams.Options.appTitle = "pelm";
    bool closed = false;
    seams.CloseProgram = [&](bool) { closed = true; };
    bool freed = false;
    seams.ShowResults = [&](const TTraining&) {
        delete row.data();
        freed = true;
    };
    Make(std::move(seams));
    ConnectAndRun();
    ASSERT_TRUE(PumpUntil([&] { return freed; }));
    Pump(20);
    EXPECT_TRUE(row.isNull());
    EXPECT_FALSE(closed);
    EXPECT_TRUE(host.infos.empty());
}

TEST(RowConnectSettingsFile, KeysAreReadWithPortNamesAsWritten) {
    test::TempFolder folder;
    const std::string ini = folder.file("pelm.ini");
    test::PutText(ini,
                    "[Connect]\r\nSource=/dev/ttyUSB0\r\nInterfaceType=2\r\nStrictProtocol=0\r\nRawHeartRate=1\r\n"
                    "[Options]\r\nConnectType=3\r\nAutoConnect=1\r\nSyncPath=/srv/sync\r\n"
                    "[Row]\r\nInertia=9000\r\nDemoFast=0\r\n");
    const RowConnectSettings s = ReadRowConnectSettings(ini);
    EXPECT_EQ(s.Source, "/dev/ttyUSB0");
    EXPECT_EQ(s.InterfaceType, 2);
    EXPECT_FALSE(s.StrictProtocol);
    EXPECT_TRUE(s.RawHeartRate);
    EXPECT_EQ(s.ConnectType, 3);
    EXPECT_TRUE(s.AutoConnect);
    EXPECT_EQ(s.SyncPath, "/srv/sync");
    EXPECT_EQ(s.Tuning.Inertia, 9000);
    EXPECT_FALSE(s.Tuning.DemoFast);
    EXPECT_EQ(s.Tuning.ThresHold, 5);
    EXPECT_EQ(s.AntLibraryName, "libANT_DLL.so");  // the default while the key is missing
    test::PutText(ini, "[Connect]\r\nAntLibrary=/opt/ant/libANT_DLL.so\r\n");
    EXPECT_EQ(ReadRowConnectSettings(ini).AntLibraryName, "/opt/ant/libANT_DLL.so");
}

// The catch tone sounds inside the stroke road, with the connect flow's frames on the
// stack: a close asked there is refused and carried out once they returned.
TEST_F(RowWindowTest, ClosingInsideTheStrokeRoadIsCarriedOutAfterItReturned) {
    struct ClosingHost : test::RecordingHost {
        std::function<void()> onTone;
        void tone(unsigned hz, int ms) override {
            RecordingHost::tone(hz, ms);
            if (auto f = std::exchange(onTone, nullptr)) f();
        }
    } toneHost;
    toneHost.confirmAnswer = true;
    RowWindowSeams seams;
    seams.Options.audibleCatch = true;
    Make(std::move(seams));
    ConnectAndRun();
    bool refused = false;
    QPointer<TfrmRow> target = row;
    toneHost.onTone = [&] { refused = !target->close(); };
    ASSERT_TRUE(PumpUntil([&] { return row.isNull(); }));
    EXPECT_TRUE(refused);
    Pump(20);
}

// The training window may go first (the main window closes it, the program ends): the
// row window stops writing into its record, disconnects and closes.
TEST_F(RowWindowTest, TheTrainingWindowGoingWhileRowingClosesTheRowWindow) {
    Make();
    ConnectAndRun();
    ASSERT_TRUE(PumpUntil([&] { return row->Logic().LastStroke() >= 2; }));
    delete training.data();
    EXPECT_EQ(row->Training(), nullptr);
    EXPECT_EQ(row->Flow().CurrentInterface(), nullptr);
    ASSERT_TRUE(PumpUntil([&] { return row.isNull(); }));
    Pump(20);
}

class RowWaitTest : public RowWindowTest {
protected:
    // A serial machine that opens but stays silent: the flow waits for the interface.
    void MakeSilentSerial() {
        settings.Source = "/dev/ttyFAKE0";
        settings.AutoConnect = true;
        RowWindowSeams seams;
        seams.Ports = ports;
        seams.MakeEnv = [this](std::uint8_t) {
            InterfaceEnv env = {};
            env.port = std::make_unique<test::FakePort>();
            env.enumerator = ports;
            // Never fires: the machine stays silent without a no-data error.
            env.timer = std::make_unique<test::FakeTimer>(clock);
            env.clock = clock;
            return env;
        };
        Make(std::move(seams));
        row->btnConnectClick();
        ASSERT_EQ(row->Flow().State(), RowFlowState::WaitingForInterface);
        ASSERT_FALSE(row->btnConnect->isEnabled());
    }
    std::shared_ptr<test::FakeClock> clock = std::make_shared<test::FakeClock>();
};

TEST_F(RowWaitTest, EscDuringTheInterfaceWaitEndsItAndFreesTheDevice) {
    struct Case {
        const char* where;
        bool onMessageWindow;
    };
    for (const Case& c : {Case{"row window", false}, Case{"message window", true}}) {
        SCOPED_TRACE(c.where);
        delete row.data();
        MakeSilentSerial();
        if (c.onMessageWindow) {
            ASSERT_NE(MessageWindow(), nullptr);
            SendEsc(MessageWindow());
        } else {
            SendEsc(row);
        }
        ASSERT_TRUE(PumpUntil([&] { return row->Flow().State() == RowFlowState::Idle; }));
        Pump(20);
        EXPECT_EQ(row->Flow().CurrentInterface(), nullptr);
        EXPECT_TRUE(row->btnConnect->isEnabled());
        EXPECT_EQ(row->btnConnect->text(), "&Connect");
        EXPECT_FALSE(IsMessageWindowVisible());
    }
}

// The synchronised start's wait for the server ends on Esc, pressed on the row window or
// on the message window that says it waits, and takes the waiting marker away so that no
// server counts this client any more.
TEST_F(RowWindowTest, EscDuringTheServerWaitEndsItAndTakesTheMarkerAway) {
    const std::filesystem::path sync = folder.path() / "sync";
    std::filesystem::create_directories(sync);
    settings.SyncPath = sync.string() + "/";
    startMode = StartSynchronised;
    const auto markers = [&sync] {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(sync)) names.push_back(entry.path().filename().string());
        return names;
    };
    for (bool onMessageWindow : {false, true}) {
        SCOPED_TRACE(onMessageWindow ? "message window" : "row window");
        delete row.data();
        Make();
        row->btnConnectClick();
        ASSERT_TRUE(PumpUntil([&] { return row->Flow().State() == RowFlowState::WaitingForServer; }));
        ASSERT_EQ(markers().size(), 1u);
        EXPECT_TRUE(markers().front().ends_with(".wt")) << markers().front();
        if (onMessageWindow) {
            ASSERT_NE(MessageWindow(), nullptr);
            SendEsc(MessageWindow());
        } else {
            SendEsc(row);
        }
        ASSERT_TRUE(PumpUntil([&] { return row->Flow().State() == RowFlowState::Idle; }));
        EXPECT_TRUE(markers().empty());
        EXPECT_EQ(row->Flow().CurrentInterface(), nullptr);
        EXPECT_TRUE(row->btnConnect->isEnabled());
    }
}

TEST_F(RowWaitTest, ClosingDuringTheInterfaceWaitClosesTheWindow) {
    MakeSilentSerial();
    EXPECT_TRUE(row->close());
    ASSERT_TRUE(PumpUntil([&] { return row.isNull(); }));
    Pump(20);
}

TEST_F(RowWindowTest, ClosingDuringTheCountdownEndsCleanlyAlsoFromInsideADeviceEvent) {
    for (bool fromEvent : {false, true}) {
        SCOPED_TRACE(fromEvent ? "inside a raw-data event" : "from the event loop");
        startMode = StartDelayed;
        if (!row) Make();
        row->btnConnectClick();
        ASSERT_TRUE(PumpUntil([&] { return row->Flow().State() == RowFlowState::CountingDown; }));
        int closesAsked = 0;
        if (fromEvent) {
            TDVInterface* dv = Device();
            ASSERT_NE(dv, nullptr);
            auto inner = dv->OnRawData;
            QPointer<TfrmRow> target = row;
            dv->OnRawData = [inner, target, &closesAsked](TInterface& s, double w, int h, int c) {
                inner(s, w, h, c);
                // The device's own frame is still on the stack: it is freed only later.
                if (target && closesAsked++ == 0) target->close();
            };
        } else {
            EXPECT_TRUE(row->close());
        }
        ASSERT_TRUE(PumpUntil([&] { return row.isNull(); }));
        if (fromEvent) {
            EXPECT_EQ(closesAsked, 1);
        }
        Pump(20);
        EXPECT_FALSE(IsMessageWindowVisible());
    }
}

// ---- A serial machine on a pseudo-terminal ----

class RowSerialTest : public RowWindowTest {
protected:
    // Connects to the source, lets the first frames show the machine is there, waits for
    // the session to run and sends the rest; returns the strokes recorded.
    std::vector<TVtgStrokeData> Row(const std::function<void(const test::Bytes&)>& send) {
        row->btnConnectClick();
        EXPECT_EQ(row->Flow().State(), RowFlowState::WaitingForInterface);
        const test::Bytes head(stream.begin(), stream.begin() + 8 * 4);
        const test::Bytes rest(stream.begin() + 8 * 4, stream.end());
        send(head);
        EXPECT_TRUE(PumpUntil([&] { return row->Flow().State() == RowFlowState::Running; }));
        send(rest);
        const std::size_t pulses = stream.size() / 4;
        EXPECT_TRUE(PumpUntil([&] { return row->Logic().RawIndex() >= static_cast<int>(pulses - 8); }));
        Pump(50);
        const int n = row->Logic().LastStroke();
        return {Record().Strokes.begin() + 1, Record().Strokes.begin() + 1 + std::max(n, 0)};
    }

    test::Bytes stream = test::EncodeStream(test::RowingModel{}.TicksFor(40.0), 600, test::FrameKind::Dvw);
};

TEST_F(RowSerialTest, ASessionFedThroughAPseudoTerminalRecordsTheStrokesOfADirectFeed) {
    settings.InterfaceType = 1;
    settings.AutoConnect = true;

    // The reference: the same bytes handed straight to the interface's port.
    settings.Source = "/dev/ttyFAKE0";
    RowWindowSeams direct;
    direct.Ports = ports;
    test::FakePort* port = nullptr;
    direct.MakeEnv = [&](std::uint8_t) {
        InterfaceEnv env = MakeQtInterfaceEnv(ports);
        auto fake = std::make_unique<test::FakePort>();
        port = fake.get();
        env.port = std::move(fake);
        return env;
    };
    Make(std::move(direct));
    const std::vector<TVtgStrokeData> expected = Row([&](const test::Bytes& b) { port->deliver(b); });
    ASSERT_GE(expected.size(), 10u);
    delete row.data();
    Pump(20);

    test::PtyPeer pty;
    ASSERT_TRUE(pty.ok()) << "no pseudo-terminal available";
    auto enumerator = std::make_shared<QtPortEnumerator>();
    enumerator->addPort(pty.path());
    settings.Source = pty.path();
    RowWindowSeams serial;
    serial.Ports = enumerator;
    serial.MakeEnv = [enumerator](std::uint8_t) { return MakeQtInterfaceEnv(enumerator); };
    Make(std::move(serial));
    const std::vector<TVtgStrokeData> viaPty = Row([&](const test::Bytes& b) { pty.sendUneven(b, 16, 13, 3); });

    EXPECT_EQ(Record().Header.Protocol, dvpDvw);
    ASSERT_EQ(viaPty.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(0, std::memcmp(&expected[i], &viaPty[i], sizeof(TVtgStrokeData))) << "stroke " << i + 1;
}

}  // namespace
}  // namespace pelm
