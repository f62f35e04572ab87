// The device state machine, error reporting and the binary-frame receive wiring,
// driven through fake port, timer, clock and host: no event loop, no real waiting.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "devices/fake_seams.h"
#include "devices/untInterface.h"
#include "devices/untInterfaceDV.h"
#include "devices/untInterfaceMK.h"

namespace pelm::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A frame of 7000 ticks (0.011401 s) at heart 120, in the Dvw variant.
const Bytes kFrame = EncodeFrame(7000, 600);

// Make builds any interface type over a new FakePort and FakeTimer on the shared clock;
// enumerator_ is one object for all Makes, so a test can set its ports before creating the
// interface that lists them.
class InterfaceTest : public ::testing::Test {
protected:
    InterfaceTest() { host_.clock = clock_; }

    template <class T>
    InterfacePtr<T> Make() {
        InterfaceEnv env;
        auto port = std::make_unique<FakePort>();
        auto timer = std::make_unique<FakeTimer>(clock_, &host_.timer);
        // Raw pointers are kept before ownership moves into env; each Make replaces them, so port_
        // and timer_ belong to the latest interface.
        port_ = port.get();
        timer_ = timer.get();
        host_.timer = timer_;
        env.port = std::move(port);
        env.timer = std::move(timer);
        env.clock = clock_;
        env.enumerator = enumerator_;
        // No handlers are attached here, so events raised during Create itself are not seen.
        return TInterface::Create<T>(std::move(env));
    }

    // Records state changes and errors as one readable sequence.
    void Record(TInterface& i, bool withErrorHandler = true) {
        i.OnStateChange = [this](TInterface&, TPelmState, TPelmState s) {
            log_.emplace_back(DeviceStateName(s));
        };
        // Without OnError the error reaches the host instead, as host_.errors in the table tests
        // shows.
        if (withErrorHandler) {
            i.OnError = [this](TInterface&, const std::string& e) { log_.push_back("Error: " + e); };
        }
    }

    // DV accepts both DOS and Dvw frames; delivering kFrame brings it to Opened, as the table case
    // "the first valid frame opens" shows.
    InterfacePtr<TDVInterface> OpenDV() {
        auto dv = Make<TDVInterface>();
        dv->ProtocolSet = {dvpDOS, dvpDvw};
        Record(*dv);
        dv->Open(SourceSerial, "ttyS0");
        port_->deliver(kFrame);
        return dv;
    }

    std::shared_ptr<FakeClock> clock_ = std::make_shared<FakeClock>();
    std::shared_ptr<FakeEnumerator> enumerator_ = std::make_shared<FakeEnumerator>();
    FakeHost host_;
    FakePort* port_ = nullptr;
    FakeTimer* timer_ = nullptr;
    std::vector<std::string> log_;
};

// The test encoder is written from the frame layout; it must give the known frames.
TEST_F(InterfaceTest, TheTestFrameEncoderReproducesTheGoldenFrames) {
    struct Row {
        int ticks;
        int g;
        FrameKind kind;
        Bytes frame;
    };
    const Row rows[] = {
        {7000, 600, FrameKind::Dvw, {0x5A, 0xBD, 0x93, 0xE5}},
        {7000, 600, FrameKind::DV3W, {0x5A, 0x9D, 0x93, 0xE5}},
        {6296, 720, FrameKind::DV3W, {0x4A, 0x9F, 0x73, 0xE7}},
        {0, 0, FrameKind::Dvw, {0xFE, 0x9F, 0xFF, 0xFF}},
    };
    for (const Row& r : rows) EXPECT_EQ(EncodeFrame(r.ticks, r.g, r.kind), r.frame) << r.ticks;
}

// ---- State machine ----

TEST_F(InterfaceTest, SetStateRaisesTheChangeEventThenTheStatesOwnEventForEveryState) {
    std::vector<std::string> seen;
    auto i = Make<TNullInterface>();
    i->OnStateChange = [&](TInterface&, TPelmState, TPelmState s) {
        seen.push_back("change " + std::string(DeviceStateName(s)));
    };
    // Indexed by state value: the two nullptr entries are StartingWorkout and WorkoutFinished,
    // whose events carry an argument and are set up separately below.
    TInterface::NotifyEvent TInterface::*events[] = {
        &TInterface::OnClosing, &TInterface::OnClosed, &TInterface::OnOpening, &TInterface::OnOpened,
        &TInterface::OnSearching, &TInterface::OnSearchFound, &TInterface::OnSearchNotFound,
        &TInterface::OnSearchCanceled, &TInterface::OnVerifying, &TInterface::OnVerified,
        &TInterface::OnAccepting, &TInterface::OnAccepted, nullptr, &TInterface::OnWorkoutStarted,
        &TInterface::OnCancelingWorkout, &TInterface::OnWorkoutCanceled,
        &TInterface::OnFinishingWorkout, nullptr, &TInterface::OnStartingStroke,
        &TInterface::OnStrokeFinished, &TInterface::OnStartingRecover,
        &TInterface::OnRecoverFinished, &TInterface::OnPausing, &TInterface::OnPaused,
        &TInterface::OnContinueing, &TInterface::OnContinued};
    for (int s = 0; s < PelmStateCount; ++s) {
        if (!events[s]) continue;
        (*i).*events[s] = [&seen, s](TInterface&) {
            seen.push_back("own " + std::string(DeviceStateName(s)));
        };
    }
    // These values show that StartingWorkout passes Ini and WorkoutFinished passes Workout: 77 and
    // 2000 appear in their lines.
    i->Ini.Weight = 77;
    i->Workout.Distance = 2000;
    i->OnStartingWorkout = [&](TInterface&, const TVtgIni& ini) {
        seen.push_back("own StartingWorkout " + std::to_string(ini.Weight));
    };
    i->OnWorkoutFinished = [&](TInterface&, const TVtgWorkout& w) {
        seen.push_back("own WorkoutFinished " + std::to_string(static_cast<int>(w.Distance)));
    };

    // From Closed through every other state, then back to Closing.
    std::vector<std::string> expected;
    // The interface starts in Closed, state 1 in the table above, so s runs from 2 (Opening) to
    // PelmStateCount, whose remainder 0 wraps to Closing; each step changes the state, so every
    // call raises both events.
    for (int s = 2; s <= PelmStateCount; ++s) {
        const auto state = static_cast<TPelmState>(s % PelmStateCount);
        i->SetState(state);
        std::string name(DeviceStateName(state));
        expected.push_back("change " + name);
        if (state == dvsStartingWorkout) name += " 77";
        if (state == dvsWorkoutFinished) name += " 2000";
        // Every state adds its change line first and its own event line second.
        expected.push_back("own " + name);
    }
    EXPECT_EQ(seen, expected);
}

TEST_F(InterfaceTest, SetStateToTheCurrentStateRaisesNothingAndWritesNoLine) {
    std::vector<std::string> lines;
    int events = 0;
    auto i = Make<TDVInterface>();
    i->OnDebugLine = [&](const std::string& l) { lines.push_back(l); };
    i->OnStateChange = [&](TInterface&, TPelmState, TPelmState) { ++events; };
    i->OnClosed = [&](TInterface&) { ++events; };
    // A fresh interface is already Closed, so this is no change.
    i->SetState(dvsClosed);
    EXPECT_EQ(events, 0);
    EXPECT_TRUE(lines.empty());

    i->Open(SourceSerial, "COM3");
    ASSERT_FALSE(lines.empty());
    // The line carries the port name, the old and new state and the interface's name.
    EXPECT_EQ(lines.front(), "State COM3 Closed -> Opening (DV Interface)");
}

struct OpenCase {
    const char* name;
    int kind;                                  // 0 DV, 1 MK, 2 Null
    bool errorHandler;
    std::function<void(FakePort&)> setUp;
    std::function<void(TInterface&, FakePort&)> act;
    std::vector<std::string> expected;         // state names and "Error: ..." in order
    TPelmState finalState;
    std::vector<std::string> hostErrors;       // message boxes shown by the host
};

// Appended, after a CR, to the permission-denied open error (error 5) but not to the missing-port
// error (error 2) in the table below.
const std::string kCableHint = "\rPlease check the port and interface cable.";

// Each row lists states and reported errors in order; an error's trailing number follows the
// PortPlace, 1 for Open and 3 for Read in these rows.
const OpenCase kOpenCases[] = {
    {"an unknown source reports No device selected and closes", 0, true, nullptr,
     [](TInterface& i, FakePort&) { i.Open(3, "COM1"); },
     {"Opening", "Error: No device selected", "Closing", "Closed"}, dvsClosed, {}},
    {"without an error handler the host shows the box", 0, false, nullptr,
     [](TInterface& i, FakePort&) { i.Open(3, "COM1"); },
     {"Opening", "Closing", "Closed"}, dvsClosed, {"No device selected"}},
    {"an empty port name reports No source selected", 0, true, nullptr,
     [](TInterface& i, FakePort&) { i.Open(SourceSerial, ""); },
     {"Opening", "Error: No source selected", "Closing", "Closed"}, dvsClosed, {}},
    {"a serial open waits in Opening for the first frame", 0, true, nullptr,
     [](TInterface& i, FakePort&) { i.Open(SourceSerial, "ttyS0"); },
     {"Opening"}, dvsOpening, {}},
    {"Open while open does nothing", 0, true, nullptr,
     [](TInterface& i, FakePort&) {
         i.Open(SourceSerial, "ttyS0");
         // Both later Opens are ignored while the first is in Opening.
         i.Open(SourceSerial, "ttyS1");
         i.Open(3, "x");
     },
     {"Opening"}, dvsOpening, {}},
    {"the first valid frame opens", 0, true, nullptr,
     [](TInterface& i, FakePort& p) {
         i.Open(SourceSerial, "ttyS0");
         p.deliver(kFrame);
     },
     {"Opening", "Opened"}, dvsOpened, {}},
    {"a port in use adds the cable hint", 0, true,
     [](FakePort& p) {
         p.failOpen = true;
         p.openError = {PortPlace::Open, 5, "Permission denied", "Access is denied."};
     },
     [](TInterface& i, FakePort&) { i.Open(SourceSerial, "ttyS0"); },
     {"Opening", "Error: ComPort : Permission denied (Error 5 Access is denied. - 1)" + kCableHint,
      "Closing", "Closed"},
     dvsClosed, {}},
    {"a missing port has no cable hint", 0, true,
     [](FakePort& p) {
         p.failOpen = true;
         p.openError = {PortPlace::Open, 2, "No such file or directory",
                        "The system cannot find the file specified."};
     },
     [](TInterface& i, FakePort&) { i.Open(SourceSerial, "ttyS9"); },
     {"Opening",
      "Error: ComPort : No such file or directory (Error 2 The system cannot find the file specified. - 1)",
      "Closing", "Closed"},
     dvsClosed, {}},
    {"two port errors while open: one report, closed once", 0, true, nullptr,
     [](TInterface& i, FakePort& p) {
         i.Open(SourceSerial, "ttyS0");
         p.deliver(kFrame);
         p.raiseError({PortPlace::Read, 1167, "Device gone", "The device is not connected."});
         // The second error is neither reported nor followed by a second close.
         p.raiseError({PortPlace::Read, 1167, "Device gone", "The device is not connected."});
     },
     {"Opening", "Opened",
      "Error: ComPort : Device gone (Error 1167 The device is not connected. - 3)", "Closing",
      "Closed"},
     dvsClosed, {}},
    {"Pause before Opened does nothing", 0, true, nullptr,
     [](TInterface& i, FakePort&) {
         i.Open(SourceSerial, "ttyS0");
         i.Pause();
         i.Continue();
     },
     {"Opening"}, dvsOpening, {}},
    {"Pause and Continue walk back to Opened", 0, true, nullptr,
     [](TInterface& i, FakePort& p) {
         i.Open(SourceSerial, "ttyS0");
         p.deliver(kFrame);
         i.Pause();
         // The second Pause finds the interface already paused and is ignored; likewise the second
         // Continue finds it back in Opened.
         i.Pause();
         i.Continue();
         i.Continue();
     },
     {"Opening", "Opened", "Pausing", "Paused", "Continueing", "Continued", "Opened"}, dvsOpened, {}},
    {"Close from Paused ends in Closed", 0, true, nullptr,
     [](TInterface& i, FakePort& p) {
         i.Open(SourceSerial, "ttyS0");
         p.deliver(kFrame);
         i.Pause();
         i.Close();
         // A Close on a closed interface does nothing.
         i.Close();
     },
     {"Opening", "Opened", "Pausing", "Paused", "Closing", "Closed"}, dvsClosed, {}},
    {"a closed interface opens again", 0, true, nullptr,
     [](TInterface& i, FakePort& p) {
         i.Open(SourceSerial, "ttyS0");
         i.Close();
         i.Open(SourceSerial, "ttyS0");
         p.deliver(kFrame);
     },
     {"Opening", "Closing", "Closed", "Opening", "Opened"}, dvsOpened, {}},
    {"MkIV on a serial port closes at once without an error", 1, true, nullptr,
     [](TInterface& i, FakePort&) {
         i.Open(SourceSerial, "COM3");
         i.Close();
     },
     {"Opening", "Closing", "Closed"}, dvsClosed, {}},
    {"MkIV demo data is not supported and stays in Opening", 1, true, nullptr,
     [](TInterface& i, FakePort&) { i.Open(SourceDemo, "DEMO"); },
     {"Opening", "Error: Demo data not supported yet"}, dvsOpening, {}},
    {"MkIV demo without an error handler shows nothing", 1, false, nullptr,
     [](TInterface& i, FakePort&) { i.Open(SourceDemo, "DEMO"); },
     {"Opening"}, dvsOpening, {}},
    {"MkIV Close after the demo open walks to Closed", 1, true, nullptr,
     [](TInterface& i, FakePort&) {
         i.Open(SourceDemo, "DEMO");
         i.Close();
     },
     {"Opening", "Error: Demo data not supported yet", "Closing", "Closed"}, dvsClosed, {}},
    {"the port-list interface reports an unknown source but has nothing to close", 2, true, nullptr,
     [](TInterface& i, FakePort&) { i.Open(3, "x"); },
     {"Opening", "Error: No device selected"}, dvsOpening, {}},
};

// Each case gets a new interface and port, and both logs are cleared, so setUp acts on this case's
// port and the checks see only its events.
TEST_F(InterfaceTest, OpenCloseAndPauseFollowTheStateTable) {
    for (const OpenCase& c : kOpenCases) {
        SCOPED_TRACE(c.name);
        log_.clear();
        host_.errors.clear();
        InterfacePtr<TInterface> i;
        if (c.kind == 0) {
            auto dv = Make<TDVInterface>();
            dv->ProtocolSet = {dvpDOS, dvpDvw};
            i = InterfacePtr<TInterface>(dv.release());
        } else if (c.kind == 1) {
            i = InterfacePtr<TInterface>(Make<TMKInterface>().release());
        } else {
            i = InterfacePtr<TInterface>(Make<TNullInterface>().release());
        }
        Record(*i, c.errorHandler);
        if (c.setUp) c.setUp(*port_);
        c.act(*i, *port_);
        EXPECT_EQ(log_, c.expected);
        EXPECT_EQ(i->State(), c.finalState);
        EXPECT_EQ(host_.errors, c.hostErrors);
    }
}

// Bytes reach the MkIV only because the test keeps the port active; ReceiveBuffer keeps them raw,
// is capped at MaxReceiveBuffer, and the next Open empties it.
TEST_F(InterfaceTest, MkIVKeepsReceivedBytesUntilTheNextOpenAndBoundsThem) {
    auto mk = Make<TMKInterface>();
    EXPECT_EQ(mk->InterfaceType(), 4);
    EXPECT_TRUE(mk->ProtocolSet.contains(dvpMkIV));
    mk->Open(SourceSerial, "COM3");
    EXPECT_EQ(mk->PortName(), "");
    port_->active = true;  // a port left active by the device keeps delivering
    port_->deliver({1, 2, 3, 4, 5, 6});
    EXPECT_EQ(mk->ReceiveBuffer(), std::string("\x01\x02\x03\x04\x05\x06"));
    port_->deliver(Bytes(TMKInterface::MaxReceiveBuffer + 100, 0x55));
    // Worked: 6 bytes kept, then MaxReceiveBuffer + 100 more arrive, and the size ends at exactly
    // MaxReceiveBuffer.
    EXPECT_EQ(mk->ReceiveBuffer().size(), TMKInterface::MaxReceiveBuffer);
    mk->Open(SourceSerial, "COM3");
    EXPECT_TRUE(mk->ReceiveBuffer().empty());
}

// Counts Close calls, so that "every error closes" is visible even when already closed.
class CountingInterface : public TNullInterface {
    // Lets TInterface::Create reach the protected inherited constructor.
    friend class TInterface;

public:
    void Close() override {
        ++closes;
        // closeSink outlives the object, so a Close run during destruction can still be counted.
        if (closeSink) ++*closeSink;
    }
    // A distinct list lets a test tell that Create builds it through the subclass.
    void RefreshPortList() override { FPortList = {"own list"}; }
    int closes = 0;
    int* closeSink = nullptr;

protected:
    using TNullInterface::TNullInterface;
};

// Only the first ShowError reaches OnError, yet both call Close; this Close leaves the state
// unchanged, so the later Open starts from Closed and reports its own error again.
TEST_F(InterfaceTest, OnlyTheFirstOfTwoErrorsIsReportedButBothClose) {
    auto i = Make<CountingInterface>();
    Record(*i);
    i->ShowError("first");
    i->ShowError("second");
    EXPECT_EQ(log_, (std::vector<std::string>{"Error: first"}));
    EXPECT_EQ(i->closes, 2);
    // A new open reports again.
    i->Open(3, "x");
    EXPECT_EQ(log_.back(), "Error: No device selected");
}

TEST_F(InterfaceTest, CreationBuildsTheSubclassPortListAndDestructionRunsTheSubclassClose) {
    int closesAfterDelete = 0;
    {
        auto i = Make<CountingInterface>();
        EXPECT_EQ(i->PortList(), (std::vector<std::string>{"own list"}));
        // Set after creation, so only a Close run by destruction is counted; the test expects
        // exactly one.
        i->closeSink = &closesAfterDelete;
    }
    EXPECT_EQ(closesAfterDelete, 1);

    auto dv = OpenDV();
    ASSERT_EQ(dv->State(), dvsOpened);
    dv.reset();
    // Destroying an open DV runs Close through to Closed.
    EXPECT_EQ(log_.back(), "Closed");
}

// Sorted without regard to case and by characters, not numbers: COM1, COM10, com2 in that order.
TEST_F(InterfaceTest, PortListIsTheSystemListSortedIgnoringCase) {
    struct Row {
        std::vector<std::string> system;
        std::vector<std::string> listed;
    };
    const Row rows[] = {
        {{"ttyUSB1", "COM10", "com2", "COM1", "ttyS0"}, {"COM1", "COM10", "com2", "ttyS0", "ttyUSB1"}},
        {{"COM3", "com2"}, {"com2", "COM3"}},  // by character codes COM3 would come first
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.system.front());
        enumerator_->ports = r.system;
        auto i = Make<TNullInterface>();
        EXPECT_EQ(i->PortList(), r.listed);
    }
}

TEST_F(InterfaceTest, APortIsOpenedExactlyAsItsNameIsSpelled) {
    // Device names are case-sensitive: "/dev/ttyusb0" is not "/dev/ttyUSB0".
    for (const char* name : {"/dev/pts/7", "ttyUSB0", "/dev/serial/by-id/usb-FTDI_x-if00", "com3"}) {
        SCOPED_TRACE(name);
        auto dv = Make<TDVInterface>();
        dv->ProtocolSet = {dvpDvw};
        dv->Open(SourceSerial, name);
        // The name reaches the port settings, PortName and GetSourceName unchanged, including the
        // lower-case "com3" and full paths.
        EXPECT_EQ(port_->settings().portName, name);
        EXPECT_EQ(dv->PortName(), name);
        EXPECT_EQ(dv->GetSourceName(), name);
    }
}

TEST_F(InterfaceTest, SourceNameFollowsTheSource) {
    struct Row {
        std::uint8_t source;
        const char* name;
        const char* expected;
    };
    const Row rows[] = {{SourceNone, "", ""}, {SourceSerial, "COM7", "COM7"}, {SourceDemo, "DEMO", "Demodata"}};
    for (const Row& r : rows) {
        // A MkIV is made for every row, though the serial row uses a DV instead.
        auto mk = Make<TMKInterface>();
        if (r.source == SourceSerial) {
            // The MkIV clears its port name; the binary interface keeps it.
            auto dv = Make<TDVInterface>();
            dv->Open(r.source, r.name);
            EXPECT_EQ(dv->GetSourceName(), r.expected);
            continue;
        }
        // For SourceNone the MkIV is never opened and its source name stays empty; demo data is
        // named "Demodata".
        if (r.source != SourceNone) mk->Open(r.source, r.name);
        EXPECT_EQ(mk->GetSourceName(), r.expected) << int(r.source);
    }
}

// ---- Waiting for data ----

struct WaitCase {
    const char* name;
    Bytes arriving;                // delivered once during the wait
    std::vector<std::string> expected;
    TPelmState finalState;
};

// The wait ends at the first frame; a silent port gives "No data", 40 bytes of 0x42 give "No valid
// data", and both leave the port open in Opening after one beep and at least 3000 ms of clock
// time.
TEST_F(InterfaceTest, OpenAndWaitEndsAtTheFirstFrameOrReportsTheMissingData) {
    const WaitCase cases[] = {
        {"a silent port", {}, {"Opening", "Error: ComPort : No data"}, dvsOpening},
        {"only line noise", Bytes(40, 0x42), {"Opening", "Error: ComPort : No valid data"}, dvsOpening},
        {"a frame", kFrame, {"Opening", "Opened"}, dvsOpened},
    };
    for (const WaitCase& c : cases) {
        SCOPED_TRACE(c.name);
        log_.clear();
        host_.beeps = 0;
        auto dv = Make<TDVInterface>();
        dv->ProtocolSet = {dvpDvw};
        Record(*dv);
        bool sent = false;
        host_.duringDelay = [&] {
            // Delivered once, after 500 ms of waiting.
            if (!sent && !c.arriving.empty() && host_.waitedMs >= 500) {
                sent = true;
                port_->deliver(c.arriving);
            }
        };
        const std::int64_t start = clock_->now;
        dv->OpenAndWait(SourceSerial, "ttyS0");
        // The handler captures this iteration's case and flag by reference, so it is removed
        // before they go out of scope.
        host_.duringDelay = nullptr;
        EXPECT_EQ(log_, c.expected);
        EXPECT_EQ(dv->State(), c.finalState);
        EXPECT_FALSE(dv->TimerEnabled());
        EXPECT_TRUE(port_->active) << "the port stays open";
        if (c.finalState == dvsOpening) {
            EXPECT_EQ(host_.beeps, 1);
            EXPECT_GE(clock_->now - start, 3000);
        }
    }
}

TEST_F(InterfaceTest, NoDataWithoutAnErrorHandlerGoesToTheHostBoxNotAnException) {
    auto dv = Make<TDVInterface>();
    // A shorter wait keeps the test quick; without OnError the message reaches host_.errors
    // instead of being thrown.
    dv->NoDataTimeoutMs = 200;
    EXPECT_NO_THROW(dv->OpenAndWait(SourceSerial, "ttyS0"));
    EXPECT_EQ(host_.errors, (std::vector<std::string>{"ComPort : No data"}));
    EXPECT_EQ(dv->State(), dvsOpening);
}

// ---- Receive path ----

TEST_F(InterfaceTest, LineNoiseCountsOneProtocolErrorPerByteAndNeverCrashes) {
    int errors = 0, pulses = 0;
    auto dv = OpenDV();
    dv->OnProtocolError = [&](TInterface&) { ++errors; };
    dv->OnRawData = [&](TInterface&, double, int, int) { ++pulses; };
    // Even bytes never show the sync bit of b1..b3, so each one is rejected on its own.
    Bytes stream = EncodeStream({7000, 7100}, 600);
    const Bytes noise = {0x00, 0x42, 0xFE, 0x10, 0x88, 0x2A, 0x64};
    stream.insert(stream.end(), noise.begin(), noise.end());
    const Bytes more = EncodeStream({7200, 7300, 7400}, 600);
    stream.insert(stream.end(), more.begin(), more.end());
    port_->deliver(stream, 3);
    EXPECT_EQ(errors, static_cast<int>(noise.size()));
    EXPECT_EQ(pulses, 5);

    // Arbitrary bytes in arbitrary cluster sizes: counted, survived.
    std::mt19937 rng(7);
    for (int round = 0; round < 200; ++round) {
        Bytes junk(1 + rng() % 40);
        for (auto& b : junk) b = static_cast<std::uint8_t>(rng());
        port_->deliver(junk, 1 + rng() % 7);
    }
    // The exact count is not asserted for random junk, only that it adds errors while the
    // interface stays Opened.
    EXPECT_GT(errors, static_cast<int>(noise.size()));
    EXPECT_EQ(dv->State(), dvsOpened);
}

TEST_F(InterfaceTest, ProtocolChangesOnlyWhenAFrameMatches) {
    auto dv = OpenDV();
    EXPECT_EQ(dv->Protocol, dvpDvw);
    // The reopen starts in Opening with Protocol still dvpDvw from the earlier frame.
    dv->Close();
    dv->Open(SourceSerial, "ttyS0");
    port_->deliver({0x5A, 0xBD, 0x93});            // short, before any valid frame: dropped
    EXPECT_EQ(dv->Protocol, dvpDvw) << "the last recognised protocol stays";
    port_->deliver({0x00, 0x42, 0xFE, 0x10, 0x88});  // noise: rejected byte by byte
    EXPECT_EQ(dv->Protocol, dvpDvw);
    EXPECT_EQ(dv->State(), dvsOpening);
    // These are the same bytes as the golden DV3W row for 6296 ticks at 720.
    port_->deliver({0x4A, 0x9F, 0x73, 0xE7});      // fails Dvw, passes DOS
    EXPECT_EQ(dv->Protocol, dvpDOS);
    EXPECT_EQ(dv->State(), dvsOpened);
}

// The close happens while the first of two frames is handled; the second frame must not reopen it,
// and ValidData ends false.
TEST_F(InterfaceTest, ACloseFromAHandlerOfTheReceivePathLeavesNoValidData) {
    struct Row {
        const char* name;
        std::function<void(TDVInterface&)> closeFrom;
    };
    const Row rows[] = {
        {"the opened event", [](TDVInterface& dv) { dv.OnOpened = [](TInterface& i) { i.Close(); }; }},
        {"a raw pulse",
         [](TDVInterface& dv) { dv.OnRawData = [](TInterface& i, double, int, int) { i.Close(); }; }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        auto dv = Make<TDVInterface>();
        dv->ProtocolSet = {dvpDvw};
        r.closeFrom(*dv);
        dv->Open(SourceSerial, "ttyS0");
        port_->deliver(EncodeStream({7000, 7000}, 600));
        EXPECT_EQ(dv->State(), dvsClosed);
        EXPECT_FALSE(dv->ValidData());
    }
}

// While paused, frames and a noise byte give neither pulses nor protocol errors; after Continue
// the next frame counts again.
TEST_F(InterfaceTest, DataArrivingWhilePausedIsDroppedSilently) {
    int errors = 0, pulses = 0;
    auto dv = OpenDV();
    dv->OnProtocolError = [&](TInterface&) { ++errors; };
    dv->OnRawData = [&](TInterface&, double, int, int) { ++pulses; };
    dv->Pause();
    Bytes stream = EncodeStream({7000, 7000, 7000}, 600);
    stream.push_back(0x42);
    port_->deliver(stream);
    EXPECT_EQ(errors, 0);
    EXPECT_EQ(pulses, 0);
    dv->Continue();
    port_->deliver(EncodeStream({7000}, 600));
    EXPECT_EQ(pulses, 1);
}

// The first pulse's handler queues three frames and notifies for each; those nested notifications
// return at once, and the outer receive then drains all three, giving four wheel values in order
// and no cluster left.
TEST_F(InterfaceTest, ClustersQueuedWhileTheReceiveGuardIsSetAreAllDrainedAfterwards) {
    std::vector<double> wheels;
    auto dv = OpenDV();
    dv->OnRawData = [&](TInterface&, double wheel, int, int) {
        wheels.push_back(wheel);
        if (wheels.size() == 1) {
            // A handler that waits lets the port deliver more; the nested notifications
            // find the guard set and return at once.
            for (int ticks : {6400, 6500, 6600}) {
                port_->queueSilently(EncodeFrame(ticks, 600));
                port_->onRxCluster();
            }
        }
    };
    port_->deliver(EncodeFrame(6300, 600));
    ASSERT_EQ(wheels.size(), 4u);
    // Wheel values here are ticks divided by 614000.0: 6300 first and 6600 last.
    EXPECT_NEAR(wheels[0], 6300 / 614000.0, 1e-6);
    EXPECT_NEAR(wheels[3], 6600 / 614000.0, 1e-6);
    EXPECT_EQ(port_->pendingClusters(), 0u);
}

struct StrokeLog {
    std::vector<TVtgStrokeData> strokes;
    void Attach(TInterface& i) {
        i.OnStrokeData = [this](TInterface&, const TVtgStrokeData& s) { strokes.push_back(s); };
    }
};

TEST_F(InterfaceTest, UnevenClustersGiveTheSameStrokesAsWholeFrames) {
    // The same stream arrives once as whole 4-byte frames and once as an 8-byte cluster followed
    // by random clusters of 1 to 6 bytes; the strokes must match byte for byte.
    const std::vector<int> ticks = RowingModel{}.TicksFor(30.0);
    const Bytes stream = EncodeStream(ticks, 600);

    auto run = [&](std::size_t firstCluster, std::function<std::size_t()> nextSize) {
        StrokeLog log;
        auto dv = Make<TDVInterface>();
        dv->ProtocolSet = {dvpDvw};
        dv->DoCalculate = true;
        log.Attach(*dv);
        dv->Open(SourceSerial, "ttyS0");
        std::size_t at = 0, size = firstCluster;
        while (at < stream.size()) {
            const std::size_t end = std::min(stream.size(), at + size);
            port_->deliver(Bytes(stream.begin() + static_cast<std::ptrdiff_t>(at),
                                 stream.begin() + static_cast<std::ptrdiff_t>(end)),
                           end - at);
            at = end;
            size = nextSize();
        }
        return log.strokes;
    };
    const auto whole = run(4, [] { return std::size_t{4}; });
    std::mt19937 rng(11);
    const auto uneven = run(8, [&] { return std::size_t{1 + rng() % 6}; });
    ASSERT_GE(whole.size(), 10u) << "the model rows about 24 strokes a minute";
    ASSERT_EQ(uneven.size(), whole.size());
    for (std::size_t s = 0; s < whole.size(); ++s) {
        EXPECT_TRUE(SameBytes(whole[s], uneven[s])) << "stroke " << s;
    }
}

// Closing from the second stroke event must end the calculation: no stroke, recover or force event
// after the close, and TotalPulses unchanged from that moment, so the current pulse is not
// processed again.
TEST_F(InterfaceTest, CloseFromTheStrokeEventEndsTheCalculationWithoutReprocessingThePulse) {
    int strokes = 0, afterClose = 0;
    std::int64_t pulsesAtClose = -1;
    auto dv = Make<TDVInterface>();
    dv->ProtocolSet = {dvpDvw};
    dv->DoCalculate = true;
    Record(*dv);
    dv->OnStrokeData = [&](TInterface& i, const TVtgStrokeData&) {
        // State() < dvsOpening holds only in Closing and Closed, the two states ordered before
        // Opening.
        if (i.State() < dvsOpening) ++afterClose;
        if (++strokes == 2) {
            i.Close();
            pulsesAtClose = dv->Calculator().TotalPulses();
        }
    };
    dv->OnStartingRecover = [&](TInterface& i) {
        if (i.State() < dvsOpening) ++afterClose;
    };
    dv->OnForceData = [&](TInterface& i, int, double, double, double) {
        if (i.State() < dvsOpening) ++afterClose;
    };
    dv->Open(SourceSerial, "ttyS0");
    port_->deliver(EncodeStream(RowingModel{}.TicksFor(20.0), 600));
    EXPECT_EQ(strokes, 2);
    EXPECT_EQ(afterClose, 0);
    EXPECT_EQ(dv->Calculator().TotalPulses(), pulsesAtClose);
    EXPECT_EQ(dv->State(), dvsClosed);
    EXPECT_EQ(log_.back(), "Closed");
}

// The thrown exception is caught inside the delivery, reported through OnError and followed by a
// close.
TEST_F(InterfaceTest, AnExceptionFromAnEventHandlerIsReportedAndClosesNeverEscapes) {
    auto dv = Make<TDVInterface>();
    dv->ProtocolSet = {dvpDvw};
    Record(*dv);
    dv->OnOpened = [](TInterface&) { throw std::runtime_error("handler failed"); };
    dv->Open(SourceSerial, "ttyS0");
    EXPECT_NO_THROW(port_->deliver(kFrame));
    EXPECT_EQ(log_, (std::vector<std::string>{"Opening", "Opened", "Error: handler failed", "Closing",
                                              "Closed"}));
}

// Without OnError, the box for a read error raised during the port event appears only after it:
// none is shown while OnClosed runs, one afterwards.
TEST_F(InterfaceTest, AHostBoxForAnErrorInsideAPortEventIsShownAfterTheEvent) {
    std::size_t boxesWhileClosing = 99;
    auto dv = Make<TDVInterface>();
    dv->ProtocolSet = {dvpDvw};
    dv->OnClosed = [&](TInterface&) { boxesWhileClosing = host_.errors.size(); };
    dv->Open(SourceSerial, "ttyS0");
    port_->deliver(kFrame);
    port_->raiseError({PortPlace::Read, 1167, "Device gone", "The device is not connected."});
    EXPECT_EQ(boxesWhileClosing, 0u);
    EXPECT_EQ(host_.errors,
              (std::vector<std::string>{"ComPort : Device gone (Error 1167 The device is not connected. - 3)"}));
}

TEST_F(InterfaceTest, WithDebugSetEachClusterIsDumpedAsHexBeforeItIsDecoded) {
    std::vector<std::string> dumps;
    auto dv = Make<TDVInterface>();
    dv->ProtocolSet = {dvpDvw};
    dv->OnDebugLine = [&](const std::string& l) {
        if (l.rfind("RxCluster", 0) == 0) dumps.push_back(l);
    };
    dv->Open(SourceSerial, "ttyS0");
    port_->deliver(kFrame);
    EXPECT_TRUE(dumps.empty()) << "off by default";
    dv->Debug = true;
    port_->deliver(kFrame);
    // Each byte of the cluster is two upper-case hex digits followed by a space.
    EXPECT_EQ(dumps, (std::vector<std::string>{"RxCluster : 5A BD 93 E5 "}));
    EXPECT_EQ(dv->State(), dvsOpened);
}

// With refuseClose the port never closes; Close gives up after 20 attempts and still ends in
// Closed.
TEST_F(InterfaceTest, APortThatNeverClosesIsGivenUpOnInsteadOfHanging) {
    auto dv = OpenDV();
    port_->refuseClose = true;
    dv->Close();
    EXPECT_EQ(dv->State(), dvsClosed);
    EXPECT_EQ(port_->closes, 20);
    // Reset before the interface is destroyed, so the Close run by destruction is not refused.
    port_->refuseClose = false;
}

// ---- Demonstration source ----

class DemoFile {
public:
    // Writes a fixed 8-byte header, then 3 bytes per pulse: the tick count's low byte, its high
    // byte, and 130, which playback reports as the heart value; 7000, for example, becomes 0x58,
    // 0x1B, 130.
    explicit DemoFile(const std::vector<int>& ticks) {
        std::vector<std::uint8_t> bytes = {'M', 'I', 'L', ' ', 0, 7, 9, 0};
        for (int t : ticks) {
            bytes.push_back(static_cast<std::uint8_t>(t & 0xFF));
            bytes.push_back(static_cast<std::uint8_t>(t >> 8));
            bytes.push_back(130);
        }
        PutBytes(path_, bytes);
    }
    const std::string& path() const { return path_; }

private:
    // folder_ is declared before path_, so it exists when path_'s initializer asks it for the
    // file.
    TempFolder folder_;
    std::string path_ = folder_.file("demo.dat");
};

// Playback opens at once to Opened under the name "DEMO"; Pause stops the timer and the pulses,
// Continue restarts them with the schedule 1 ms before now, and the data plays to its end and
// closes, one pulse per tick.
TEST_F(InterfaceTest, DemoPlaybackRunsToTheEndOfTheDataAndCloses) {
    const std::vector<int> ticks = RowingModel{}.TicksFor(20.0);
    DemoFile file(ticks);
    StrokeLog strokes;
    int pulses = 0;
    auto dv = Make<TDVInterface>();
    dv->ProtocolSet = {dvpDvw};
    dv->DemoDataFile = file.path();
    dv->DemoFast = true;
    dv->DoCalculate = true;
    Record(*dv);
    strokes.Attach(*dv);
    dv->OnRawData = [&](TInterface&, double, int heart, int) {
        ++pulses;
        EXPECT_EQ(heart, 130);
    };
    dv->Open(SourceDemo, "DEMO");
    EXPECT_EQ(dv->State(), dvsOpened);
    EXPECT_EQ(dv->PortName(), "DEMO");
    EXPECT_EQ(dv->GetSourceName(), "Demodata");
    EXPECT_EQ(dv->Protocol, dvpDvw);

    // Pause holds the playback; Continue resumes it.
    host_.delay(30);
    dv->Pause();
    const int atPause = pulses;
    host_.delay(100);
    EXPECT_EQ(pulses, atPause);
    EXPECT_FALSE(timer_->enabled);
    dv->Continue();
    EXPECT_TRUE(timer_->enabled);
    EXPECT_EQ(dv->Player().Schedule(), clock_->now - 1) << "the schedule restarts 1 ms before now";

    // At most 100000 delays of 10 ms, so a playback that never closes fails instead of hanging.
    for (int guard = 0; dv->State() != dvsClosed && guard < 100000; ++guard) host_.delay(10);
    EXPECT_EQ(dv->State(), dvsClosed);
    EXPECT_EQ(pulses, static_cast<int>(ticks.size()));
    EXPECT_GE(strokes.strokes.size(), 5u);
    EXPECT_EQ(log_.back(), "Closed");
}

TEST_F(InterfaceTest, DemoDataThatCannotBeOpenedIsReportedAndCloses) {
    auto dv = Make<TDVInterface>();
    dv->DemoDataFile = (std::filesystem::temp_directory_path() / "pelm_no_such_demo.dat").string();
    dv->DemoResource = {};  // no built-in recording either
    Record(*dv);
    dv->Open(SourceDemo, "DEMO");
    EXPECT_EQ(log_, (std::vector<std::string>{"Opening", "Error: DemoOpen 0 : Filesize", "Closing",
                                              "Closed"}));
}

// A header-only file closes during Open itself, yet leaves the timer enabled at 1000 ms with no
// handler attached.
TEST_F(InterfaceTest, DemoDataWithOnlyItsHeaderClosesAtOnceAndLeavesAnIdleTimer) {
    DemoFile file({});
    auto dv = Make<TDVInterface>();
    dv->DemoDataFile = file.path();
    Record(*dv);
    dv->Open(SourceDemo, "DEMO");
    EXPECT_EQ(log_, (std::vector<std::string>{"Opening", "Closing", "Closed"}));
    EXPECT_TRUE(dv->TimerEnabled());
    EXPECT_EQ(timer_->interval, 1000u);
    EXPECT_FALSE(timer_->hasHandler());
}

TEST_F(InterfaceTest, DemoDataFallsBackToTheBuiltInRecording) {
    auto dv = Make<TDVInterface>();
    // DemoResource holds the built-in recording, as large as the resource file in the source tree;
    // with DemoDataFile missing, Open uses it and reaches Opened.
    ASSERT_EQ(dv->DemoResource.size(),
              std::filesystem::file_size(PELM_SOURCE_DIR "/resources/demo/demodata.dat"));
    dv->DemoDataFile = (std::filesystem::temp_directory_path() / "pelm_no_such_demo.dat").string();
    Record(*dv);
    dv->Open(SourceDemo, "DEMO");
    EXPECT_EQ(dv->State(), dvsOpened);
    dv->Close();
}

}  // namespace
}  // namespace pelm::test
