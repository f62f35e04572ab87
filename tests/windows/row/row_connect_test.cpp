// The row window's connect flow over fake port, timer, clock and dialogs: every start mode,
// Esc and close in every wait (also from inside a device event, which ASan checks for use
// after free), pause and continue, the port names, the set-up table and a demo session.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "devices/untInterfaceDV.h"
#include "windows/row/row_connect_fixture.h"

namespace pelm {
namespace {

using namespace rowtest;
using test::FakeHost;

// ---- Start modes ----

TEST_F(RowConnectTest, EachStartModeShowsItsMessagesAndEndsRecording) {
    // Each row is one start mode, the messages expected once the first frame arrived, the time
    // from that frame until Running, and whether the flow must still report warming up.
    struct Row {
        int mode;
        std::vector<std::string> afterData;  // messages once the first frame arrived
        // The loop runs this time less 10 ms and then the last 10 ms, so the change to Running is
        // pinned to that millisecond. For the delayed row, 5090 ms after the frame the flow is not
        // yet Running, and at 5100 ms it is.
        int msToRunning;                     // time from the data to Running
        bool warmingUp;
    };
    // The delayed row counts down five seconds with one message per second and needs 5100 ms. The
    // direct, warming-up and unknown rows need only 100 ms. Mode 7 must behave exactly as direct.
    const std::vector<Row> rows = {
        {StartDirect, {kWaitAction}, 100, false},
        {StartDelayed, {"Start in 5 seconds", "Start in 4 seconds", "Start in 3 seconds",
                        "Start in 2 seconds", "Start in 1 second", kWaitAction}, 5100, false},
        {StartWarmingUp, {kWaitAction}, 100, true},
        {7, {kWaitAction}, 100, false},  // unknown modes act as direct
    };
    // Every row calls Make() again, so the changed ConnectType takes effect on a fresh flow each
    // time.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.mode);
        settings.ConnectType = r.mode;
        Make();
        // Messages are cleared before the press, so only the two connect messages are compared.
        messages.clear();
        flow->Press();
        // During the wait the button is disabled and the port has already been opened with kPort.
        EXPECT_EQ(messages, (std::vector<std::string>{"Connecting to DV Interface ...", kWaitIface}));
        EXPECT_FALSE(buttonEnabled);
        EXPECT_EQ(Port().settings().portName, kPort);
        // Cleared again so that afterData holds only what follows the first frame.
        messages.clear();
        Frame();
        Run(r.msToRunning - 10);
        EXPECT_NE(flow->State(), RowFlowState::Running);
        Run(10);
        EXPECT_EQ(flow->State(), RowFlowState::Running);
        EXPECT_EQ(messages, r.afterData);
        EXPECT_EQ(flow->WarmingUp(), r.warmingUp);
        // Reaching Running marks the training as live, of content type row and interface type 1,
        // and turns on DoCalculate in the device. The cast assumes the device created for type 1
        // is a TDVInterface.
        EXPECT_EQ(training.Live, 1);
        EXPECT_EQ(training.Header.ContentType, ContentRow);
        EXPECT_EQ(training.Header.InterfaceType, 1);
        EXPECT_TRUE(static_cast<TDVInterface*>(flow->CurrentInterface())->DoCalculate);
        // While warming up, the button offers Start to begin the real session. Otherwise it offers
        // Pause.
        EXPECT_EQ(flow->ButtonCaption(), r.warmingUp ? "&Start" : "&Pause");
        // The flow is destroyed and drained before the next row, so the next Make() does not meet
        // the previous row's device.
        flow.reset();
        Drain();
    }
    // There are four rows and four sessions, so every mode, including the unknown one, began a
    // recording session.
    EXPECT_EQ(sessions, 4);
}

// In warming-up mode, pressing the button ends the warm-up. The test expects exactly one reset,
// the same device object still opened, no confirmation question, and the caption Pause.
TEST_F(RowConnectTest, WarmingUpRestartsTheSessionOnThePressAndKeepsTheDevice) {
    settings.ConnectType = StartWarmingUp;
    Make();
    ConnectUntilData();
    TInterface* device = flow->CurrentInterface();
    // The count is taken after connecting, so only the reset caused by the press is measured.
    const int resetsBefore = resets;
    flow->Press();
    EXPECT_FALSE(flow->WarmingUp());
    EXPECT_EQ(resets, resetsBefore + 1);
    EXPECT_EQ(flow->CurrentInterface(), device);
    EXPECT_EQ(device->State(), dvsOpened);
    EXPECT_TRUE(host.questions.empty());
    EXPECT_EQ(flow->ButtonCaption(), "&Pause");
}

TEST_F(RowConnectTest, SynchronisedStartWaitsForTheServersGoThenCountsDownThree) {
    settings.ConnectType = StartSynchronised;
    Make();
    ConnectUntilData();
    EXPECT_EQ(flow->State(), RowFlowState::WaitingForServer);
    EXPECT_TRUE(std::filesystem::exists(Marker(".wt")));
    EXPECT_EQ(messages.back(), "Waiting for server ...");
    // A full minute in the wait does not end it.
    Run(60000);  // no time limit
    EXPECT_EQ(flow->State(), RowFlowState::WaitingForServer);
    std::filesystem::rename(Marker(".wt"), Marker(".go"));
    messages.clear();
    // 3100 ms is the three seconds of countdown plus the same 100 ms the direct and delayed rows
    // need after their data (5100 = 5000 + 100).
    Run(100 + 3000);
    EXPECT_EQ(flow->State(), RowFlowState::Running);
    EXPECT_EQ(messages, (std::vector<std::string>{"Start in 3 seconds", "Start in 2 seconds",
                                                  "Start in 1 second", kWaitAction}));
    // The .go marker is gone once the client has started.
    EXPECT_FALSE(std::filesystem::exists(Marker(".go")));
}

// Each row ends a synchronised start in a different way: a missing sync folder, or a .wt marker
// removed while waiting. Each must give exactly one error, end Idle with no device, and re-enable
// the button.
TEST_F(RowConnectTest, AFailedSynchronisedStartSaysWhyAndLeavesNoDevice) {
    struct Row {
        bool folderMissing;
        std::string error;
    };
    const std::vector<Row> rows = {
        {true, "Path \"" + folder.file("none") + "\" not found."},
        {false, "Please select \"Synchronised connect\" on the server FIRST and THEN start the client(s)."},
    };
    for (const Row& r : rows) {
        settings.ConnectType = StartSynchronised;
        // The missing-folder row points SyncPath at a name that was never created inside the test
        // folder.
        settings.SyncPath = r.folderMissing ? folder.file("none") : folder.path().string();
        Make();
        host.errors.clear();
        ConnectUntilData();
        if (!r.folderMissing) {
            std::filesystem::remove(Marker(".wt"));  // a server that opened after this client
            // 100 ms gives the waiting flow time to notice that its marker is gone.
            Run(100);
        }
        EXPECT_EQ(host.errors, std::vector<std::string>{r.error});
        EXPECT_EQ(flow->State(), RowFlowState::Idle);
        EXPECT_EQ(flow->CurrentInterface(), nullptr);
        EXPECT_TRUE(buttonEnabled);
    }
}

// A .go marker dated one minute before this connect must not start the client. The flow deletes
// it, writes its own .wt, and still waits after five seconds.
TEST_F(RowConnectTest, ALeftOverGoMarkerDoesNotStartTheClientWithoutAServer) {
    settings.ConnectType = StartSynchronised;
    { std::ofstream left(Marker(".go")); }
    // Back-dating the write time makes the marker clearly older than the client's own connect.
    std::filesystem::last_write_time(Marker(".go"),
                                     std::filesystem::file_time_type::clock::now() - std::chrono::minutes(1));
    Make();
    ConnectUntilData();
    EXPECT_EQ(flow->State(), RowFlowState::WaitingForServer);
    EXPECT_FALSE(std::filesystem::exists(Marker(".go")));
    EXPECT_TRUE(std::filesystem::exists(Marker(".wt")));
    Run(5000);
    EXPECT_EQ(flow->State(), RowFlowState::WaitingForServer);
}

// A client already waiting under the same name keeps its marker, and this flow waits beside it
// under a " (2)" name. The server's ConnectAll counts the two markers it released. After 100 ms
// the flow counts down, the first client sees Go, and the folder is empty.
TEST_F(RowConnectTest, ASecondClientOfTheSameNameWaitsBesideTheFirstAndBothStart) {
    settings.ConnectType = StartSynchronised;
    SyncClient first;
    ASSERT_EQ(first.Begin(folder.path().string(), "Team A Rower 1"), SyncClient::BeginResult::Started);
    Make();
    ConnectUntilData();
    EXPECT_EQ(flow->State(), RowFlowState::WaitingForServer);
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"Team A Rower 1 (2).wt", "Team A Rower 1.wt"}));
    EXPECT_EQ(SyncServer(folder.path().string()).ConnectAll(), 2);
    Run(100);
    EXPECT_EQ(flow->State(), RowFlowState::CountingDown);
    EXPECT_EQ(first.Check(), SyncClient::Status::Go);
    EXPECT_TRUE(folder.names().empty());
}

// ---- Esc and close in every wait ----

enum class How { Esc, Close, EscInsideEvent, CloseInsideEvent };

// Four ways of ending (Esc, close, and each from inside a device event) times three waits make
// twelve rows. Each row must end Idle with no device and no marker, and nothing from the ended
// wait may fire later.
TEST_F(RowConnectTest, EscOrCloseInEveryWaitEndsItAndFreesTheDeviceSafely) {
    struct Row {
        int mode;
        RowFlowState wait;
        How how;
    };
    std::vector<Row> rows;
    for (How how : {How::Esc, How::Close, How::EscInsideEvent, How::CloseInsideEvent}) {
        rows.push_back({StartDirect, RowFlowState::WaitingForInterface, how});
        rows.push_back({StartSynchronised, RowFlowState::WaitingForServer, how});
        rows.push_back({StartDelayed, RowFlowState::CountingDown, how});
    }
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(RowFlowStateName(r.wait)) + " " + std::to_string(static_cast<int>(r.how)));
        settings.ConnectType = r.mode;
        Make();
        // The fixture persists across rows, so the close counter and the event hook are reset each
        // time.
        closeReady = 0;
        sink.hook = nullptr;
        flow->Press();
        // Direct mode is already waiting for the interface after the press. The other modes need a
        // frame and 1100 ms: synchronised never gets a go, and delayed is one second into its
        // five-second countdown.
        if (r.wait != RowFlowState::WaitingForInterface) {
            Frame();
            Run(1100);
        }
        ASSERT_EQ(flow->State(), r.wait);
        const int hidesBefore = hides;
        bool requestedInside = false, answer = true;
        if (r.how == How::Esc) flow->Cancel();
        if (r.how == How::Close) {
            // Outside a device event, a close request is granted at once.
            EXPECT_TRUE(flow->RequestClose());
        }
        if (r.how == How::EscInsideEvent || r.how == How::CloseInsideEvent) {
            // From the device's own event, with its frames still on the stack.
            sink.hook = [&](const std::string& name) {
                // The hook acts only on the first Raw event, so the request is made exactly once
                // while the device's handler runs.
                if (name != "Raw" || requestedInside) return;
                requestedInside = true;
                if (r.how == How::EscInsideEvent) flow->Cancel();
                else answer = flow->RequestClose();
            };
            Frame();
            EXPECT_TRUE(requestedInside);
            // Inside an event, RequestClose must answer false. For the Esc variant, answer keeps
            // its initial true, so the check holds only through the second operand.
            EXPECT_FALSE(answer && r.how == How::CloseInsideEvent);
        }
        EXPECT_EQ(flow->State(), RowFlowState::Idle);
        EXPECT_EQ(flow->CurrentInterface(), nullptr);
        // The hides counter must have grown during the ending.
        EXPECT_GT(hides, hidesBefore);
        // After Esc the window is ready for a new connect; after a close it goes.
        EXPECT_EQ(buttonEnabled, r.how == How::Esc || r.how == How::EscInsideEvent);
        // No .wt marker remains in any row, so a server would see no waiting client.
        EXPECT_FALSE(std::filesystem::exists(Marker(".wt")));
        Run(6000);  // nothing of the ended wait fires any more
        EXPECT_EQ(flow->State(), RowFlowState::Idle);
        // Only a close requested from inside the event reports readiness, and it does so once
        // after the event unwound. A direct close was already granted by its true answer.
        EXPECT_EQ(closeReady, r.how == How::CloseInsideEvent ? 1 : 0);
        flow.reset();
        // Dropping the flow and draining before the next row keeps each row's device apart.
        Drain();
    }
}

// A close requested while the disconnect question is open is answered false. After the press the
// device is gone, but readiness is only reported once Drain runs the queued work.
TEST_F(RowConnectTest, CloseDuringTheDisconnectQuestionWaitsUntilTheQuestionReturned) {
    Make();
    ConnectUntilData();
    ASSERT_EQ(flow->State(), RowFlowState::Running);
    bool answer = true;
    // This host calls `during` while its question is open and always answers yes, so the
    // disconnect proceeds after the nested request.
    struct AskingHost : FakeHost {
        std::function<void()> during;
        bool confirm(const std::string& text) override {
            questions.push_back(text);
            if (during) during();
            return true;
        }
    } asking;
    asking.during = [&] { answer = flow->RequestClose(); };
    flow->Press();
    EXPECT_FALSE(answer);
    EXPECT_EQ(asking.questions, std::vector<std::string>{"The system is paused. Do you want to disconnect?"});
    EXPECT_EQ(flow->CurrentInterface(), nullptr);
    EXPECT_EQ(closeReady, 0);
    Drain();
    EXPECT_EQ(closeReady, 1);
}

// A press while the device's own close is still running puts the flow in WaitingForClose. Once
// that close has ended and 100 ms pass, a new connect starts with a new device.
TEST_F(RowConnectTest, APressWhileTheDevicesOwnCloseRunsConnectsOnceThatCloseEnded) {
    Make();
    ConnectUntilData();
    TInterface* device = flow->CurrentInterface();
    bool pressed = false;
    // The serial close waits inside the device layer; the button is pressed meanwhile.
    host.duringDelay = [&] {
        // The guard makes the nested press happen once, and only while the device is actually
        // closing.
        if (pressed || device->State() != dvsClosing) return;
        pressed = true;
        flow->Press();
        EXPECT_EQ(flow->State(), RowFlowState::WaitingForClose);
    };
    device->Close();
    // Cleared so that later delays in the test do not press again.
    host.duringDelay = nullptr;
    EXPECT_TRUE(pressed);
    Run(100);
    EXPECT_EQ(flow->State(), RowFlowState::WaitingForInterface);
    EXPECT_NE(flow->CurrentInterface(), nullptr);
}

// ---- Pause, continue, disconnect ----

TEST_F(RowConnectTest, APressWhileRowingPausesAndAsksThenContinuesOrDisconnects) {
    // The first press pauses the device and asks; the answer no leaves it paused with the caption
    // Continue. The second press continues without a new question. The third press, answered yes,
    // disconnects, and "Closed" is the last event logged.
    Make();
    ConnectUntilData();
    host.confirmAnswer = false;
    flow->Press();
    EXPECT_EQ(flow->CurrentInterface()->State(), dvsPaused);
    EXPECT_EQ(flow->ButtonCaption(), "&Continue");
    flow->Press();
    EXPECT_EQ(flow->CurrentInterface()->State(), dvsOpened);
    EXPECT_EQ(host.questions.size(), 1u);
    host.confirmAnswer = true;
    flow->Press();
    EXPECT_EQ(flow->CurrentInterface(), nullptr);
    EXPECT_EQ(flow->State(), RowFlowState::Idle);
    EXPECT_EQ(sink.log.back(), "Closed");
}

// ---- Sources and the set-up table ----

TEST_F(RowConnectTest, PortNamesOpenAsListedAndOnlyDemoIgnoresLetterCase) {
    // Each row gives a saved source and auto-connect flag, whether the connect dialog must appear,
    // and what the dialog is first offered.
    struct Row {
        std::string source;
        bool autoConnect;
        bool dialog;
        std::string offered;  // what the dialog starts with
    };
    // Only the exact listed port with auto-connect skips the dialog. The same device in other
    // letter case is not recognised and is offered DEMO. Lowercase "demo" is recognised and
    // offered as "DEMO". Without auto-connect the saved port is offered.
    const std::vector<Row> rows = {
        {kPort, true, false, ""},
        {"/dev/TTYFAKE0", true, true, "DEMO"},  // not the listed device
        {"demo", true, true, "DEMO"},
        {kPort, false, true, kPort},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.source);
        settings.Source = r.source;
        settings.AutoConnect = r.autoConnect;
        dialogs.clear();
        // The dialog always answers kPort, direct start, type 1, so every row ends with a device
        // on kPort whether or not the dialog appeared.
        dialogAnswer = ConnectChoice{kPort, StartDirect, 1};
        Make();
        flow->Press();
        ASSERT_EQ(dialogs.size(), r.dialog ? 1u : 0u);
        if (r.dialog) {
            EXPECT_EQ(dialogs[0].Source, r.offered);
        }
        ASSERT_NE(flow->CurrentInterface(), nullptr);
        EXPECT_EQ(flow->CurrentInterface()->PortName(), kPort);
        EXPECT_EQ(Port().settings().portName, kPort);
        flow.reset();
        Drain();
    }
}

// A cancelled dialog gives no message. A choice whose third field is 9 or 0 gives the no-source
// message. In every row there is no device, the state is Idle, and the button is enabled again.
TEST_F(RowConnectTest, CancellingTheDialogOrAnUnknownTypeLeavesNoDevice) {
    struct Row {
        std::optional<ConnectChoice> answer;
        std::vector<std::string> infos;
    };
    const std::vector<Row> rows = {
        {std::nullopt, {}},
        {ConnectChoice{kPort, 0, 9},
         {"No source selected or veryfied.\rPlease use the [Test] button in the \"Connect\" dialogue."}},
        {ConnectChoice{kPort, 0, 0},
         {"No source selected or veryfied.\rPlease use the [Test] button in the \"Connect\" dialogue."}},
    };
    // Auto-connect is off so that every press goes through the dialog.
    settings.AutoConnect = false;
    for (const Row& r : rows) {
        dialogAnswer = r.answer;
        host.infos.clear();
        Make();
        flow->Press();
        EXPECT_EQ(host.infos, r.infos);
        EXPECT_EQ(flow->CurrentInterface(), nullptr);
        EXPECT_EQ(flow->State(), RowFlowState::Idle);
        EXPECT_TRUE(buttonEnabled);
    }
}

// The setup table has an entry with a factory for types 1, 2, 4 and 5. Configuring each adds its
// protocol. Only types 1 and 2 take the session values; the others keep their own Cog. Types 0 and
// 7 have no entry.
TEST(RowConnectSetup, TheTableConfiguresEachAvailableInterface) {
    FakeHost host;
    TVtgIni ini{};
    ini.Weight = 80;
    ini.Sprocket = 5;  // not a real sprocket: only to tell the pushed value apart
    ini.BoatType = 3;
    ini.MachineModel = 1;
    RowConnectSettings settings;
    settings.Tuning.Tension = 0;
    settings.Tuning.DemoFast = false;
    settings.StrictProtocol = false;
    struct Row {
        std::uint8_t type;
        TPelmProtocol added;
        bool sessionValues;
    };
    for (const Row& r : {Row{1, dvpDvw, true}, Row{2, dvpDV3W, true}, Row{4, dvpMkIV, false},
                         Row{5, dvpYRDebug, false}}) {
        SCOPED_TRACE(static_cast<int>(r.type));
        const InterfaceSetup* setup = FindInterfaceSetup(r.type);
        ASSERT_NE(setup, nullptr);
        ASSERT_NE(setup->Make, nullptr);
        auto iface = setup->Make(InterfaceEnv{}, InterfaceDeps{});
        auto* frames = dynamic_cast<TDVInterface*>(iface.get());
        // Tension and Cog are read before configuring, so the test can tell a kept value from a
        // pushed one.
        const double tension = frames ? frames->Tension : 0;
        const int cog = iface->Cog;
        ConfigureInterface(*iface, *setup, ini, settings);
        EXPECT_EQ(iface->InterfaceType(), r.type);
        EXPECT_TRUE(iface->ProtocolSet.contains(r.added));
        // Types 1 and 2 expect Cog 15 even though ini.Sprocket is 5. Types 4 and 5 must keep the
        // Cog the factory gave them.
        EXPECT_EQ(iface->Cog, r.sessionValues ? 15 : cog);
        if (r.sessionValues) {
            auto& dv = static_cast<TDVInterface&>(*iface);
            // Inertia 0.1088, Magnets 3 and ThresHold 5 are expected although nothing in ini or
            // settings sets them.
            EXPECT_DOUBLE_EQ(dv.Inertia, 0.1088);
            EXPECT_EQ(dv.Magnets, 3);
            EXPECT_EQ(dv.ThresHold, 5);
            EXPECT_EQ(dv.Tension, tension);  // 0 in the settings keeps the device's own
            EXPECT_FALSE(dv.DemoFast);
            EXPECT_FALSE(dv.StrictProtocol);
            EXPECT_DOUBLE_EQ(iface->Weight, 80);
            // ini.BoatType 3 is expected to arrive as dvb2x.
            EXPECT_EQ(iface->BoatType, dvb2x);
        }
    }
    EXPECT_EQ(FindInterfaceSetup(0), nullptr);
    EXPECT_EQ(FindInterfaceSetup(7), nullptr);
}

// Language 1 gives the Dutch captions "Pauze" and "Verbinden", with singular "seconde" only for 1.
// The first argument 2 with the warming-up flag gives Start even in Dutch, and 3 gives Continue.
// The no-source text is the same in both languages.
TEST(RowConnectTexts, CaptionsAndCountdownFollowStateAndLanguage) {
    EXPECT_EQ(ConnectButtonCaption(2, true, 1), "&Start");
    EXPECT_EQ(ConnectButtonCaption(2, false, 1), "&Pauze");
    EXPECT_EQ(ConnectButtonCaption(3, false, 0), "&Continue");
    EXPECT_EQ(ConnectButtonCaption(4, true, 1), "&Verbinden");
    EXPECT_EQ(CountdownMessage(1, 1), "Start over 1 seconde");
    EXPECT_EQ(CountdownMessage(2, 1), "Start over 2 seconden");
    EXPECT_EQ(RowMessage(RowText::NoSource, 1), RowMessage(RowText::NoSource, 0));
}

// ---- The real demonstration interface ----

TEST_F(RowConnectTest, TheDemoInterfaceConnectsThroughTheFlowAndDeliversStrokes) {
    // The real demo interface runs with DemoFast, so strokes come quickly. The dialog answer is
    // DEMO as well, in case the flow asks.
    settings.Source = "DEMO";
    settings.Tuning.DemoFast = true;
    dialogAnswer = ConnectChoice{"DEMO", StartDirect, 1};
    Make();
    flow->Press();
    ASSERT_EQ(flow->State(), RowFlowState::WaitingForInterface);
    // Simulated time advances in 10 ms steps until five strokes arrive, with a ceiling of 3000
    // steps, which is 30 s.
    for (int i = 0; i < 3000 && sink.strokes < 5; ++i) Run(10);
    EXPECT_EQ(flow->State(), RowFlowState::Running);
    EXPECT_GE(sink.strokes, 5);
    EXPECT_EQ(flow->CurrentInterface()->GetSourceName(), "Demodata");
    EXPECT_EQ(training.Header.InterfaceType, 1);
    // A running session has training State 2, as opposed to 4 once a limit ended it.
    EXPECT_EQ(training.State, 2);
    // A close requested outside a device event closes at once, so "Closed" is already logged.
    flow->RequestClose();
    EXPECT_EQ(sink.log.back(), "Closed");
}

}  // namespace
}  // namespace pelm
