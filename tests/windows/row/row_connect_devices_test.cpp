// The connect flow with the USB adapters, the training monitor and the ANT interface: each
// type builds its own interface with its own settings; the monitor's search and workout
// waits end cleanly on Esc, a close or a silent monitor (ASan checks for use after free);
// the ANT interface connects over the stand-in library and delivers strokes, and a missing
// library says so and leaves the flow idle.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "devices/untInterfaceD3.h"
#include "devices/untInterfaceDV.h"
#include "devices/untInterfaceDW.h"
#include "devices/untInterfaceYR.h"
#include "devices/yrframes.h"
#include "devices/yrm_frames.h"
#include "windows/row/fake_ant_control.h"
#include "windows/row/row_connect_fixture.h"
#include "windows/row/untRow.h"

namespace pelm {
namespace {

using namespace rowtest;

// Returns a copy of the list the test sets, so the set-up code sees exactly these USB entries.
class FakeUsbPorts : public IUsbPortInfoSource {
public:
    std::vector<UsbPortInfo> ports;
    std::vector<UsbPortInfo> usbPorts() override { return ports; }
};

// True when item is an element of list; used here for event names in the sink's log.
bool Has(const std::vector<std::string>& list, const std::string& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

// ---- The set-up table ----

TEST(RowConnectSetupTypes, EachTypeBuildsItsInterfaceWithItsSettings) {
    test::FakeHost host;
    auto enumerator = std::make_shared<test::FakeEnumerator>();
    // Only ttyUSB0 carries the D3 ids and only ttyUSB1 the YR ids, while ttyS0 has no USB entry,
    // so the expected port lists show how each type filters.
    enumerator->ports = {"/dev/ttyS0", "/dev/ttyUSB0", "/dev/ttyUSB1"};
    auto usb = std::make_shared<FakeUsbPorts>();
    usb->ports = {{"/dev/ttyUSB0", true, D3VendorId, D3ProductId, "A1B2C3D4"},
                  {"/dev/ttyUSB1", true, YRVendorId, YRProductId, "0001"}};
    InterfaceDeps deps{usb, std::make_shared<QueuePoster>()};
    TVtgIni ini{};
    ini.Weight = 80;
    ini.Sprocket = 5;
    ini.MachineModel = 2;
    RowConnectSettings settings;
    // The default name is checked before the override, so the later check on dw->AntLibraryName
    // proves ConfigureInterface copies the name from the settings.
    EXPECT_EQ(settings.AntLibraryName, "libANT_DLL.so");
    settings.AntLibraryName = "/opt/ant/libant.so";
    settings.Tuning.Inertia = 9000;
    struct Row {
        std::uint8_t type;
        TPelmProtocol added;        // dvpUnknown: none added
        bool sessionValues;
        bool debug;
        std::vector<std::string> ports;  // empty: not checked
    };
    const Row rows[] = {
        {1, dvpDvw, true, true, {"/dev/ttyS0", "/dev/ttyUSB0", "/dev/ttyUSB1"}},
        {2, dvpDV3W, true, true, {"/dev/ttyUSB0"}},  // only the adapters of its kind
        {3, dvpUnknown, false, false, {"/dev/ttyUSB1"}},  // only attached monitors
        {4, dvpMkIV, false, false, {}},
        {5, dvpYRDebug, false, false, {}},
        {6, dvpDV3WI, true, false, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(static_cast<int>(r.type));
        const InterfaceSetup* setup = FindInterfaceSetup(r.type);
        ASSERT_NE(setup, nullptr);
        ASSERT_NE(setup->Make, nullptr);
        InterfaceEnv env;
        env.enumerator = enumerator;
        auto iface = setup->Make(std::move(env), deps);
        // Cog and protocol set are read before ConfigureInterface, so types that take no session
        // values can be shown to keep them unchanged.
        const int cog = iface->Cog;
        const auto ownProtocols = iface->ProtocolSet;
        ConfigureInterface(*iface, *setup, ini, settings);
        EXPECT_EQ(iface->InterfaceType(), r.type);
        if (r.added != dvpUnknown) {
            EXPECT_TRUE(iface->ProtocolSet.contains(r.added));
        } else {
            EXPECT_EQ(iface->ProtocolSet, ownProtocols);
        }
        EXPECT_EQ(iface->Cog, r.sessionValues ? 15 : cog);
        EXPECT_EQ(iface->Debug, r.debug);
        if (!r.ports.empty()) {
            EXPECT_EQ(iface->PortList(), r.ports);
        }
        if (r.sessionValues) {
            // The reference cast throws std::bad_cast unless the interface derives from
            // TDVInterface, so every row with sessionValues set needs such a type.
            auto& dv = dynamic_cast<TDVInterface&>(*iface);
            EXPECT_DOUBLE_EQ(dv.Inertia, 0.109);
            EXPECT_EQ(dv.Magnets, 4);
            EXPECT_DOUBLE_EQ(iface->Weight, 80);
        }
        // Each concrete class must appear for its own type only: TDWInterface for 6, TYRInterface
        // for 3, TD3Interface for 2.
        auto* dw = dynamic_cast<TDWInterface*>(iface.get());
        EXPECT_EQ(dw != nullptr, r.type == 6);
        if (dw) {
            EXPECT_EQ(dw->AntLibraryName, "/opt/ant/libant.so");
        }
        EXPECT_EQ(dynamic_cast<TYRInterface*>(iface.get()) != nullptr, r.type == 3);
        EXPECT_EQ(dynamic_cast<TD3Interface*>(iface.get()) != nullptr, r.type == 2);
    }
    EXPECT_FALSE(FindInterfaceSetup(3)->WaitsForData);
}

TEST(RowConnectSetupTypes, TheWirelessInterfaceNeedsAWayBackToItsThread) {
    // InterfaceDeps{} carries no poster, and type 6 refuses to be built without one by throwing
    // std::invalid_argument.
    EXPECT_THROW(FindInterfaceSetup(6)->Make(InterfaceEnv{}, InterfaceDeps{}), std::invalid_argument);
}

TEST(RowConnectTexts, TheMonitorsTextsInBothLanguages) {
    // The second argument chooses the language; the not-found text is the same in both.
    EXPECT_EQ(RowMessage(RowText::MonitorNotFound, 0), "No response from the YRM");
    EXPECT_EQ(RowMessage(RowText::MonitorNotFound, 1), "No response from the YRM");
    EXPECT_EQ(RowMessage(RowText::MonitorWaitingForWorkout, 0),
              "Waiting for data : Start rowing (or press [Esc] to cancel)");
    EXPECT_EQ(RowMessage(RowText::MonitorWaitingForWorkout, 1),
              "Wachten op data : Begin met roeien (of druk Escape om te annuleren)");
}

// ---- The training monitor ----

class RowConnectMonitor : public RowConnectTest {
protected:
    // Every test of this fixture uses type 3, the monitor.
    RowConnectMonitor() { settings.InterfaceType = 3; }
    // Unchecked cast: valid only while the flow holds an interface, which for type 3 is a
    // TYRInterface.
    TYRInterface& Monitor() { return static_cast<TYRInterface&>(*flow->CurrentInterface()); }
    // Every monitor frame is delivered with YRMinFrameLength as the second argument.
    void Send(const test::YrmBytes& frame) { Port().deliver(frame, YRMinFrameLength); }
    // Connects and brings the monitor to its search or, answering it, to its workout wait.
    void ConnectTo(TPelmState wait) {
        // Press opens the monitor, which starts searching and writes the alive request; a search
        // wait stops here, otherwise after 100 ms the alive answer moves it to StartingWorkout and
        // another 100 ms pass.
        flow->Press();
        ASSERT_EQ(flow->State(), RowFlowState::WaitingForInterface);
        ASSERT_EQ(Monitor().State(), dvsSearching);
        EXPECT_EQ(Port().written, test::kAliveRequest);
        if (wait == dvsSearching) return;
        Run(100);
        Send(test::AliveFrame());
        ASSERT_EQ(Monitor().State(), dvsStartingWorkout);
        Run(100);
    }
};

TEST_F(RowConnectMonitor, ConnectsThroughItsOwnWaitsAndDeliversStrokesAndCurves) {
    Make();
    // Messages shown while Make runs are dropped, so only those of the connect are counted.
    messages.clear();
    ConnectTo(dvsStartingWorkout);
    // The monitor's own handlers tell what it waits for; the flow shows no wait of its own.
    EXPECT_EQ(messages, std::vector<std::string>{"Connecting to YRM ..."});
    // Each port of the search is closed before it opens: the row window sees Closed there.
    EXPECT_EQ(std::count(sink.log.begin(), sink.log.end(), "StartingWorkout"), 1);
    // During the connect no event other than Closed and StartingWorkout reached the sink, and at
    // least one wait round ran.
    EXPECT_EQ(std::count_if(sink.log.begin(), sink.log.end(),
                            [](const std::string& e) { return e != "Closed" && e != "StartingWorkout"; }),
              0);
    EXPECT_GT(sink.waitingRounds, 0);
    EXPECT_EQ(flow->State(), RowFlowState::WaitingForInterface);
    // The start frame raises WorkoutStarted at once; the switch to Running needs the Run that
    // follows.
    Send(test::StartFrame(2, 2000, 0, 0, 0));
    EXPECT_EQ(sink.log.back(), "WorkoutStarted");
    Run(100);
    ASSERT_EQ(flow->State(), RowFlowState::Running);
    EXPECT_EQ(messages.back(), kWaitAction);
    EXPECT_EQ(training.Header.InterfaceType, 3);
    EXPECT_EQ(training.Header.Protocol, dvpYRM);
    // Each steady stroke frame gives one stroke and one force curve.
    for (unsigned n = 1; n <= 3; ++n) Send(test::SteadyStroke(n).Frame());
    EXPECT_EQ(sink.strokes, 3);
    EXPECT_EQ(sink.curves, 3);
    // A close while running answers true at once and drops the interface.
    EXPECT_TRUE(flow->RequestClose());
    EXPECT_EQ(flow->CurrentInterface(), nullptr);
}

// Ways a wait ends: Esc outside a round, inside a wait round or inside the StartingWorkout event,
// the row window answering cancel, a close outside or inside a round, silence, or a cancel frame
// from the monitor.
enum class End { Esc, EscInRound, EscInStartEvent, RowWindowCancels, Close, CloseInRound, Silent, MonitorCancels };

TEST_F(RowConnectMonitor, EveryEndOfItsWaitsLeavesTheFlowIdleWithoutTheDevice) {
    struct Row {
        TPelmState wait;
        End end;
        std::vector<std::string> infos;  // what the monitor said
        bool notFound;
    };
    // infos holds what the host was told and notFound whether NotFound was logged; only a silent
    // search logs NotFound, and the close rows expect no info.
    const std::string canceled = "Waiting for workout canceled";
    const std::vector<Row> rows = {
        {dvsSearching, End::Esc, {}, false},
        {dvsSearching, End::EscInRound, {}, false},
        {dvsSearching, End::RowWindowCancels, {}, false},
        {dvsSearching, End::Close, {}, false},
        {dvsSearching, End::CloseInRound, {}, false},
        {dvsSearching, End::Silent, {}, true},
        {dvsStartingWorkout, End::Esc, {canceled}, false},
        {dvsStartingWorkout, End::EscInRound, {canceled}, false},
        {dvsStartingWorkout, End::EscInStartEvent, {canceled}, false},
        {dvsStartingWorkout, End::RowWindowCancels, {canceled}, false},
        {dvsStartingWorkout, End::Close, {}, false},
        {dvsStartingWorkout, End::CloseInRound, {}, false},
        {dvsStartingWorkout, End::Silent, {canceled}, false},
        {dvsStartingWorkout, End::MonitorCancels, {"Workout canceled"}, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(DeviceStateName(r.wait)) + " " + std::to_string(static_cast<int>(r.end)));
        // The sink lives across rows, so its log and hooks are cleared before each new flow is
        // made.
        host.infos.clear();
        sink.log.clear();
        sink.hook = nullptr;
        sink.cancelWaiting = false;
        sink.onWaiting = nullptr;
        Make();
        if (r.end == End::EscInStartEvent) {
            // Cancels from inside the StartingWorkout event, while the interface is still
            // delivering it.
            sink.hook = [&](const std::string& name) {
                if (name == "StartingWorkout") flow->Cancel();
            };
        }
        const int hidesBefore = hides;
        ConnectTo(r.wait);
        // After a close the button stays disabled; every other end enables it again.
        const bool closing = r.end == End::Close || r.end == End::CloseInRound;
        bool answer = true;
        switch (r.end) {
            case End::Esc: flow->Cancel(); break;
            case End::EscInRound: sink.onWaiting = [&] { flow->Cancel(); }; break;
            case End::RowWindowCancels: sink.cancelWaiting = true; break;
            case End::Close: answer = flow->RequestClose(); break;
            case End::CloseInRound:
                // The hook clears itself before closing, so a later round does not ask to close a
                // second time.
                sink.onWaiting = [&] {
                    sink.onWaiting = nullptr;
                    answer = flow->RequestClose();
                };
                break;
            case End::MonitorCancels: Send(test::CanceledFrame()); break;
            default: break;
        }
        // A silent monitor gets 31 seconds to give up; every other end needs only 200 ms.
        Run(r.end == End::Silent ? 31000 : 200);
        EXPECT_EQ(flow->State(), RowFlowState::Idle);
        EXPECT_EQ(flow->CurrentInterface(), nullptr);
        EXPECT_GT(hides, hidesBefore);
        EXPECT_EQ(buttonEnabled, !closing);
        EXPECT_EQ(host.infos, r.infos);
        EXPECT_EQ(Has(sink.log, "NotFound"), r.notFound);
        // Only a close asked from inside a wait round answers false, yet the flow still ends idle.
        EXPECT_EQ(answer, r.end != End::CloseInRound);
        EXPECT_FALSE(Has(sink.log, "WorkoutStarted"));
        sink.onWaiting = nullptr;
        Run(12000);  // nothing of the ended waits fires any more
        EXPECT_EQ(flow->State(), RowFlowState::Idle);
        // The flow is destroyed before Drain, so calls it posted still run before the next row
        // builds a new one.
        flow.reset();
        Drain();
    }
}

// ---- The ANT interface over the stand-in library ----

class RowConnectWireless : public RowConnectTest {
protected:
    RowConnectWireless() {
        // AutoConnect off makes Press ask the connect dialog, which answers with the stick's
        // entry, StartDirect and type 6.
        settings.InterfaceType = 6;
        settings.AntLibraryName = PELM_FAKE_ANT;
        settings.AutoConnect = false;
        // The stick's entry is no serial port: the connect dialog chooses it.
        dialogAnswer = ConnectChoice{"ANTUSBmStick-1009-123450", StartDirect, 6};
    }
    void SetUp() override {
        // A null handle means the library at PELM_FAKE_ANT did not open, and dlerror tells why;
        // reset runs here and again in TearDown, after the flow is gone and its posted work is
        // drained.
        ASSERT_NE(ant.handle, nullptr) << ::dlerror();
        ant.reset();
    }
    void TearDown() override {
        flow.reset();
        Drain();
        ant.reset();
    }
    FakeAnt ant;
};

TEST_F(RowConnectWireless, ConnectsOverTheLibraryAndDeliversStrokes) {
    // The session is queued before Make and Press.
    ant.feedSteadyRower();
    Make();
    flow->Press();
    ASSERT_NE(flow->CurrentInterface(), nullptr) << (host.infos.empty() ? "" : host.infos[0]);
    EXPECT_EQ(flow->CurrentInterface()->State(), dvsOpened);
    EXPECT_EQ(static_cast<TDWInterface*>(flow->CurrentInterface())->AntLibraryName, PELM_FAKE_ANT);
    // Strokes come from the library's own thread through the poster, so the loop also sleeps in
    // real time, up to 30 seconds, until five strokes have arrived.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (sink.strokes < 5 && std::chrono::steady_clock::now() < until) {
        Run(10);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(flow->State(), RowFlowState::Running);
    EXPECT_GE(sink.strokes, 5);
    EXPECT_TRUE(Has(sink.log, "Raw"));
    EXPECT_EQ(training.Header.InterfaceType, 6);
    EXPECT_EQ(training.Header.Protocol, dvpDV3WI);
    EXPECT_EQ(training.Header.DeviceText.str(), "1234ABCD");
    EXPECT_TRUE(flow->RequestClose());
    // Closing is the last event the sink logs.
    EXPECT_EQ(sink.log.back(), "Closed");
}

// The library named in the settings file is the one loaded: here the stand-in, under a
// name no Windows library has.
TEST_F(RowConnectWireless, TheLibraryNamedInTheSettingsFileIsLoaded) {
    const std::string ini = folder.file("pelm.ini");
    // The file uses CRLF line ends and gives the library by its absolute path.
    test::PutText(ini, std::string("[Connect]\r\nInterfaceType=6\r\nAntLibrary=") + PELM_FAKE_ANT + "\r\n");
    settings = ReadRowConnectSettings(ini);
    ASSERT_EQ(settings.AntLibraryName, PELM_FAKE_ANT);
    ant.feedSteadyRower();
    Make();
    flow->Press();
    ASSERT_NE(flow->CurrentInterface(), nullptr) << (host.infos.empty() ? "" : host.infos[0]);
    EXPECT_EQ(flow->CurrentInterface()->State(), dvsOpened);
    // AntLoadedFlag shows the library was actually opened, not merely named.
    EXPECT_TRUE(static_cast<TDWInterface*>(flow->CurrentInterface())->AntLoadedFlag());
    EXPECT_TRUE(flow->RequestClose());
}

TEST_F(RowConnectWireless, AMissingLibrarySaysWhyAndLeavesTheFlowIdle) {
    // A file that does not exist fails with its name in the reason; a relative path with a
    // directory part is refused with its own message.
    const struct {
        std::string name;
        std::string reason;
    } cases[] = {
        {folder.file("absent.so"), "absent.so"},
        {"lib/libant.so", "Only an absolute path or a bare library name is loaded"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        settings.AntLibraryName = c.name;
        sink.log.clear();
        Make();
        flow->Press();
        Run(200);
        ASSERT_FALSE(sink.log.empty());
        // Sink::Note prefixes "Error ", hence the doubled word; rfind from position 0 returns 0
        // only when the entry starts with that text.
        EXPECT_EQ(sink.log[0].rfind("Error Error loading AntLib\r", 0), 0u) << sink.log[0];
        EXPECT_NE(sink.log[0].find(c.reason), std::string::npos) << sink.log[0];
        EXPECT_EQ(flow->State(), RowFlowState::Idle);
        EXPECT_EQ(flow->CurrentInterface(), nullptr);
        EXPECT_TRUE(buttonEnabled);
        // Destroyed and drained before the next case builds its own flow.
        flow.reset();
        Drain();
    }
}

}  // namespace
}  // namespace pelm
