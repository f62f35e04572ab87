// The training monitor's interface over fake seams: the search for the monitor, the
// accept and the workout start, strokes and curves as the monitor sent them, the waits'
// time-outs, and a cancel, close or destruction during each wait.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "devices/fake_seams.h"
#include "devices/untInterfaceYR.h"
#include "devices/yrm_frames.h"

namespace pelm::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Hands back the preset list on every call, so the test alone decides which USB entries the
// interface sees.
class FakeUsbPorts : public IUsbPortInfoSource {
public:
    std::vector<UsbPortInfo> ports;
    std::vector<UsbPortInfo> usbPorts() override { return ports; }
};

// Every host delay runs Monitor(), so commands the interface writes are answered only while time
// passes, through Run or a wait of the interface's own.
class MonitorTest : public ::testing::Test {
protected:
    MonitorTest() {
        host_.clock = clock_;
        host_.duringDelay = [this] { Monitor(); };
    }

    InterfacePtr<TYRInterface> Make(std::vector<std::string> ports = {"ttyACM0"},
                                    std::shared_ptr<IUsbPortInfoSource> usb = nullptr) {
        InterfaceEnv env;
        auto port = std::make_unique<FakePort>();
        auto timer = std::make_unique<FakeTimer>(clock_, &host_.timer);
        port_ = port.get();
        // A new port's written stream starts empty, so the read offset restarts at zero; otherwise
        // Monitor would skip or misread the new port's first commands.
        heard_ = 0;
        host_.timer = timer.get();
        env.port = std::move(port);
        env.timer = std::move(timer);
        env.clock = clock_;
        auto enumerator = std::make_shared<FakeEnumerator>();
        enumerator->ports = std::move(ports);
        env.enumerator = enumerator;
        auto yr = TInterface::Create<TYRInterface>(std::move(env), std::move(usb));
        yr->OnStateChange = [this](TInterface&, TPelmState, TPelmState s) {
            states_.emplace_back(DeviceStateName(s));
            // Logs the port set up at each entry into the search, so the search tests see which
            // ports were tried, in what order and with what spelling.
            if (s == dvsSearching) opened_.push_back(port_->settings().portName);
        };
        yr->OnError = [this](TInterface&, const std::string& e) { errors_.push_back(e); };
        yr->OnProtocolError = [this](TInterface&) { ++protocolErrors_; };
        yr->OnStrokeData = [this](TInterface&, const TVtgStrokeData& d) { strokes_.push_back(d); };
        yr->OnForceCurve = [this](TInterface&, const TVtgForceCurve& c) { curves_.push_back(c); };
        yr->OnWorkoutFinished = [this](TInterface&, const TVtgWorkout& w) { workouts_.push_back(w); };
        return yr;
    }

    // The monitor at the far end: each 7-byte command is answered on the next round of the
    // event loop, the alive request with its identification, the accept with the start
    // it was given (none: the rower never starts).
    void Monitor() {
        if (!port_ || !port_->active) return;
        // Consumes the written stream seven bytes at a time, leaving a partial command for a later
        // round; byte 3 of each is logged as its command code.
        while (port_->written.size() - heard_ >= 7) {
            const Bytes cmd(port_->written.begin() + static_cast<std::ptrdiff_t>(heard_),
                            port_->written.begin() + static_cast<std::ptrdiff_t>(heard_ + 7));
            heard_ += 7;
            commands_.push_back(cmd[3]);
            // On a port other than answerOn_ the command is heard but never answered.
            if (!answerOn_.empty() && port_->settings().portName != answerOn_) continue;
            // Only exact matches of the alive request and the accept are answered; an emptied
            // alive_ or start_ answers with nothing, and any other command, the stop included,
            // gets no answer.
            const Bytes* answer = cmd == kAliveRequest ? &alive_ : cmd == kAccept ? &start_ : nullptr;
            if (answer) pending_.insert(pending_.end(), answer->begin(), answer->end());
        }
        if (pending_.empty()) return;
        // Swapping empties pending_ before the delivery, so answers queued while the interface
        // handles these bytes wait for a later round instead of going out twice.
        Bytes out;
        out.swap(pending_);
        port_->deliver(out, 7);
    }

    // Lets the event loop run for that long.
    void Run(unsigned ms) { host_.delay(ms); }
    // Opens and runs until the workout started.
    void StartWorkout(TYRInterface& yr) {
        yr.Open(SourceSerial, "ttyACM0");
        // 100 ms is enough for the alive and accept exchange to reach WorkoutStarted; clearing
        // states_ then leaves a test only what follows the start.
        Run(100);
        ASSERT_EQ(yr.State(), dvsWorkoutStarted);
        states_.clear();
    }

    std::shared_ptr<FakeClock> clock_ = std::make_shared<FakeClock>();
    FakeHost host_;
    FakePort* port_ = nullptr;
    std::size_t heard_ = 0;
    std::string answerOn_;             // empty: every port has a monitor
    Bytes alive_ = AliveFrame();       // empty: no monitor there
    // The session test reads these back as limit kind and interval kind 3, limit time 1800, work
    // time 60 and rest time 30.
    Bytes start_ = StartFrame(3, 1800, 3, 60, 30);
    Bytes pending_;
    std::vector<int> commands_;
    std::vector<std::string> states_, opened_, errors_;
    std::vector<TVtgStrokeData> strokes_;
    std::vector<TVtgForceCurve> curves_;
    std::vector<TVtgWorkout> workouts_;
    int protocolErrors_ = 0;
};

TEST_F(MonitorTest, ThePortIsSetUpForTheMonitor) {
    auto yr = Make();
    EXPECT_EQ(yr->InterfaceType(), 3);
    EXPECT_EQ(yr->ProtocolSet, TPelmProtocolSet{dvpYRM});
    EXPECT_EQ(yr->Source(), SourceSerial);
    const SerialSettings& s = port_->settings();
    EXPECT_EQ(s.baudRate, 115200);
    EXPECT_EQ(s.dataBits, 8);
    EXPECT_EQ(s.parity, 0);
    EXPECT_EQ(s.stopBits, 0);
    // The cluster size equals the seven-byte commands that Monitor() parses.
    EXPECT_EQ(s.clusterSize, 7u);
}

TEST_F(MonitorTest, ASessionIsFoundAcceptedStartedRecordedAndFinished) {
    auto yr = Make();
    std::vector<std::string> events;
    yr->OnSearching = [&](TInterface&) { events.emplace_back("searching"); };
    // This event still sees weight 0; only by OnWorkoutStarted has the start frame filled Ini with
    // weight 85 and limit time 1800.
    yr->OnStartingWorkout = [&](TInterface&, const TVtgIni& ini) {
        events.push_back("starting workout, weight " + std::to_string(ini.Weight));
    };
    yr->OnWorkoutStarted = [&](TInterface& s) {
        events.push_back("workout started, weight " + std::to_string(s.Ini.Weight) + ", time " +
                         std::to_string(s.Ini.LimitTime));
    };
    yr->Open(SourceSerial, "ttyACM0");
    // Open reaches Searching at once; nothing is answered until Run lets time pass.
    EXPECT_EQ(yr->State(), dvsSearching);
    Run(100);
    ASSERT_EQ(yr->State(), dvsWorkoutStarted);
    EXPECT_EQ(yr->Protocol, dvpYRM);
    EXPECT_EQ(yr->PortName(), "ttyACM0");
    const Bytes alive = AliveFrame();
    // The identification is the alive frame without its first four and last three bytes.
    EXPECT_EQ(yr->MonitorIdentification(), Bytes(alive.begin() + 4, alive.end() - 3));
    EXPECT_EQ(events, (std::vector<std::string>{"searching", "starting workout, weight 0",
                                                "workout started, weight 85, time 1800"}));
    const TVtgIni ini = yr->Ini;
    EXPECT_EQ(+ini.LimitKind, 3);
    EXPECT_EQ(+ini.IntervalBy, 3);
    EXPECT_EQ(+ini.WorkTime, 60);
    EXPECT_EQ(+ini.RestTime, 30);
    EXPECT_EQ(+ini.MachineModel, 2);

    Bytes session;
    for (unsigned n = 1; n <= 5; ++n) {
        const Bytes f = SteadyStroke(n).Frame();
        session.insert(session.end(), f.begin(), f.end());
    }
    const Bytes fin = FinishedFrame(250000, 20000, 18000);
    session.insert(session.end(), fin.begin(), fin.end());
    // Five strokes and the finished frame arrive in one stream of 7-byte clusters, with no Run
    // afterwards, so all of it is handled inside this delivery.
    port_->deliver(session, 7);

    ASSERT_EQ(strokes_.size(), 5u);
    ASSERT_EQ(curves_.size(), 5u);
    // Each stroke's energy sum is checked against the running float sum of the strokes so far.
    float energySum = 0;
    for (unsigned n = 1; n <= 5; ++n) {
        SCOPED_TRACE(n);
        energySum += static_cast<float>(SteadyStroke(n).energy);
        ExpectStroke(strokes_[n - 1], SteadyStroke(n), energySum);
        ExpectCurve(curves_[n - 1], SteadyStroke(n));
    }
    ASSERT_EQ(workouts_.size(), 1u);
    EXPECT_FLOAT_EQ(+workouts_[0].Time, 1800.0f);
    // Open passes through Closing and Closed twice before Searching, and the finished workout
    // closes the interface.
    EXPECT_EQ(states_, (std::vector<std::string>{"Opening", "Closing", "Closed", "Closing", "Closed", "Searching",
                                                 "SearchFound", "Verifying", "Verified", "Accepting",
                                                 "StartingWorkout", "WorkoutStarted", "WorkoutFinished", "Closing",
                                                 "Closed"}));
    EXPECT_EQ(commands_, (std::vector<int>{YRCmdAlive, YRCmdAccept, YRCmdStop})) << "stop heard before the close";
    EXPECT_FALSE(port_->active);
    EXPECT_EQ(protocolErrors_, 0);
    EXPECT_TRUE(errors_.empty());
    EXPECT_EQ(host_.calls(), 0);
}

// A stroke and the cancel frame in one cluster must both be handled in that delivery, with no
// further data or time to trigger them.
TEST_F(MonitorTest, TheLastFramesOfOneClusterAreHandledWithoutWaitingForMore) {
    auto yr = Make();
    StartWorkout(*yr);
    Bytes both = SteadyStroke(1).Frame();
    const Bytes canceled = CanceledFrame();
    both.insert(both.end(), canceled.begin(), canceled.end());
    port_->deliver(both, both.size());
    EXPECT_EQ(strokes_.size(), 1u);
    EXPECT_EQ(states_, (std::vector<std::string>{"WorkoutCanceled", "Closing", "Closed"}));
}

TEST_F(MonitorTest, SmoothingAppliesToTheCurveOnly) {
    auto yr = Make();
    yr->Smoothing = 1;
    StartWorkout(*yr);
    MonitorStroke s = SteadyStroke(2);
    s.force.fill(0);
    s.force[10] = 20;  // 200 N
    port_->deliver(s.Frame(), 7);
    ASSERT_EQ(curves_.size(), 1u);
    // With Smoothing 1 the single spike at force index 10 comes out as 100 at curve samples 9 and
    // 10, while sample 11 stays 0.
    EXPECT_EQ(+curves_[0].Samples[9], 100);
    EXPECT_EQ(+curves_[0].Samples[10], 100);
    EXPECT_EQ(+curves_[0].Samples[11], 0);
}

TEST_F(MonitorTest, TheEnergySumGrowsAcrossWorkoutsOfOneInterface) {
    auto yr = Make();
    for (int workout = 0; workout < 2; ++workout) {
        StartWorkout(*yr);
        port_->deliver(SteadyStroke(1).Frame(), 7);
        // The finished frame closes the interface, which lets the next StartWorkout open it again.
        port_->deliver(FinishedFrame(1, 1, 1), 7);
        ASSERT_EQ(yr->State(), dvsClosed);
    }
    ASSERT_EQ(strokes_.size(), 2u);
    const float e = static_cast<float>(SteadyStroke(1).energy);
    // The stroke's EnergySum is the interface's total divided by 1000: after two strokes of energy
    // e, 2e/1000 against 2e.
    EXPECT_FLOAT_EQ(+strokes_[1].EnergySum, 2 * e / 1000);
    EXPECT_FLOAT_EQ(yr->EnergySum(), 2 * e);
}

TEST_F(MonitorTest, TheMonitorCancelingTheWorkoutClosesWithItsMessage) {
    struct Case {
        const char* name;
        bool started;
        std::vector<std::string> states;
        std::vector<std::string> infos;
    };
    const Case cases[] = {
        {"before the start", false, {"Closing", "Closed"}, {"Workout canceled"}},
        {"during the workout", true, {"WorkoutCanceled", "Closing", "Closed"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host_.infos.clear();
        // With no start frame the accept goes unanswered and the interface stays in
        // StartingWorkout.
        start_ = c.started ? StartFrame(0, 500, 0, 20, 10) : Bytes{};
        auto yr = Make();
        yr->Open(SourceSerial, "ttyACM0");
        Run(100);
        ASSERT_EQ(yr->State(), c.started ? dvsWorkoutStarted : dvsStartingWorkout);
        states_.clear();
        port_->deliver(CanceledFrame(), 7);
        EXPECT_EQ(states_, c.states);
        EXPECT_EQ(host_.infos, c.infos);
        // Both paths write the stop command last and leave the timer off.
        EXPECT_EQ(Bytes(port_->written.end() - 7, port_->written.end()), kStop);
        EXPECT_FALSE(yr->TimerEnabled());
    }
}

TEST_F(MonitorTest, UnexpectedFramesAndLineNoiseAreCountedAndNeverGrowTheBuffer) {
    auto yr = Make();
    StartWorkout(*yr);
    // A well-formed alive frame is still unexpected during a workout and counts one protocol
    // error.
    port_->deliver(AliveFrame(), 7);
    EXPECT_EQ(protocolErrors_, 1) << "alive during a workout";
    Bytes noise(50000);
    // A fixed pattern, so a failure repeats exactly from run to run.
    for (std::size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<std::uint8_t>((i * 37 + 11) % 255);
    for (int round = 0; round < 4; ++round) {
        port_->deliver(noise, 997);
        // The bound is checked after every round of 50000 bytes in 997-byte clusters, not only at
        // the end.
        ASSERT_LE(yr->Reader().Buffered(), YRFrameReader::MaxBuffered);
    }
    port_->deliver(SteadyStroke(4).Frame(), 7);
    // Worked: 1 for the alive frame plus 4 × 50000 noise bytes, 200001 in all; the stroke after
    // the noise still parses.
    EXPECT_EQ(protocolErrors_, 1 + 4 * 50000) << "every noise byte, once";
    ASSERT_EQ(strokes_.size(), 1u);
    ExpectStroke(strokes_[0], SteadyStroke(4), static_cast<float>(SteadyStroke(4).energy));
    EXPECT_EQ(yr->State(), dvsWorkoutStarted);
}

// ---- The search ----

TEST_F(MonitorTest, EveryListedPortIsAskedInTurnAndOpenedAsTheListSpellsIt) {
    // Only ttyUSB1 answers; the other listed ports stay silent.
    answerOn_ = "ttyUSB1";
    auto yr = Make({"ttyACM0", "ttyUSB1", "ttyUSB2"});
    yr->Open(SourceSerial, "TTYUSB1");  // not a listed name: every port is tried
    // The silent ttyACM0 has to be given up first (the next test sees a search end between 9950
    // and 10050 ms); the extra 100 ms lets ttyUSB1 answer and start.
    Run(10000 + 100);
    // ttyUSB2 is never opened because ttyUSB1 answered, and ttyUSB1 is opened in its listed
    // spelling, not as "TTYUSB1".
    EXPECT_EQ(opened_, (std::vector<std::string>{"ttyACM0", "ttyUSB1"}));
    EXPECT_EQ(yr->State(), dvsWorkoutStarted);
    EXPECT_EQ(yr->PortName(), "ttyUSB1");
}

TEST_F(MonitorTest, AChosenPortIsTheOnlyOneTriedAndItsSilenceEndsTheSearch) {
    alive_.clear();
    auto yr = Make({"ttyACM0", "ttyUSB1", "ttyUSB2"});
    bool notFound = false;
    yr->OnSearchNotFound = [&](TInterface&) { notFound = true; };
    yr->Open(SourceSerial, "ttyUSB1");
    // Five alive requests fall within 9950 ms: at 0, 2000, 4000, 6000 and 8000 ms.
    Run(9950);
    EXPECT_EQ(yr->State(), dvsSearching);
    // The alive request at once and every two seconds.
    EXPECT_EQ(commands_, (std::vector<int>(5, YRCmdAlive)));
    Run(100);
    EXPECT_TRUE(notFound);
    EXPECT_EQ(yr->State(), dvsSearchNotFound);
    // The chosen name is listed, so no other port is opened after its silence.
    EXPECT_EQ(opened_, std::vector<std::string>{"ttyUSB1"});
    EXPECT_FALSE(port_->active);
    EXPECT_FALSE(yr->TimerEnabled());
    EXPECT_EQ(host_.calls(), 0);
}

TEST_F(MonitorTest, TheListHoldsOnlyAttachedMonitorsUnderTheirOwnNames) {
    auto usb = std::make_shared<FakeUsbPorts>();
    usb->ports = {{"ttyUSB0", true, 0x0403, 0x6001, "A"},
                  {"ttyUSB1", true, 0x10C4, 0x82BA, "B"},
                  {"ttyS0", false, 0, 0, ""},
                  {"ttyACM3", true, 0x10C4, 0x82BA, "C"},
                  {"ttyACM9", true, 0x10C4, 0x82BA, "not in the port list"}};
    // Kept are the entries flagged true with the pair 0x10C4, 0x82BA whose names are also in the
    // system list; ttyUSB0 has another pair, ttyS0 is flagged false, and ttyACM9 is not in the
    // system list.
    auto yr = Make({"ttyACM3", "ttyS0", "ttyUSB0", "ttyUSB1"}, usb);
    // The order follows the USB source, ttyUSB1 before ttyACM3, not the sorted system list.
    EXPECT_EQ(yr->PortList(), (std::vector<std::string>{"ttyUSB1", "ttyACM3"}));
}

TEST_F(MonitorTest, DemoDataIsNotOffered) {
    auto yr = Make();
    yr->Open(SourceDemo, "DEMO");
    EXPECT_EQ(errors_, std::vector<std::string>{"Demo data not supported yet"});
    EXPECT_EQ(yr->State(), dvsOpening);
    EXPECT_EQ(port_->opens, 0);
}

TEST_F(MonitorTest, NoWorkoutStartWithinItsTimeClosesWithTheWaitMessage) {
    start_.clear();
    auto yr = Make();
    yr->Open(SourceSerial, "ttyACM0");
    Run(100);
    ASSERT_EQ(yr->State(), dvsStartingWorkout);
    // The interface reaches StartingWorkout within the first 100 ms, still waits at 29900 ms and
    // has closed by 30100 ms.
    Run(29800);
    EXPECT_EQ(yr->State(), dvsStartingWorkout);
    Run(200);
    EXPECT_EQ(yr->State(), dvsClosed);
    EXPECT_EQ(host_.infos, std::vector<std::string>{"Waiting for workout canceled"});
    // The time-out sends the stop after the alive request and the accept.
    EXPECT_EQ(commands_, (std::vector<int>{YRCmdAlive, YRCmdAccept, YRCmdStop}));
}

// ---- Cancel, close and destruction during each wait ----

enum class Wait { Search, WorkoutStart };
// How a wait is left: the Esc flag set in OnWaiting, Cancel(), Close(), Close() called inside
// OnWaiting, or destruction.
enum class How { WaitingEvent, CancelCall, CloseCall, CloseInsideWaiting, Destroy };

// Each case gets 500 ms to reach its wait, acts, and gets 100 ms to settle; a further 40000 ms,
// past both the ten-second search and the thirty-second start wait, must bring no more OnWaiting
// calls and no state change.
TEST_F(MonitorTest, EachWaitEndsCleanlyHoweverItIsLeft) {
    struct Case {
        const char* name;
        Wait wait;
        How how;
        TPelmState state;        // afterwards (not for Destroy)
        std::vector<std::string> infos;
    };
    const Case cases[] = {
        {"search, Esc", Wait::Search, How::WaitingEvent, dvsSearchCanceled, {}},
        {"search, cancel", Wait::Search, How::CancelCall, dvsSearchCanceled, {}},
        {"search, close", Wait::Search, How::CloseCall, dvsClosed, {}},
        {"search, close in the waiting event", Wait::Search, How::CloseInsideWaiting, dvsClosed, {}},
        {"search, destroyed", Wait::Search, How::Destroy, dvsClosed, {}},
        {"start, Esc", Wait::WorkoutStart, How::WaitingEvent, dvsClosed, {"Waiting for workout canceled"}},
        {"start, cancel", Wait::WorkoutStart, How::CancelCall, dvsClosed, {"Waiting for workout canceled"}},
        {"start, close", Wait::WorkoutStart, How::CloseCall, dvsClosed, {}},
        {"start, close in the waiting event", Wait::WorkoutStart, How::CloseInsideWaiting, dvsClosed, {}},
        {"start, destroyed", Wait::WorkoutStart, How::Destroy, dvsClosed, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host_.infos.clear();
        start_.clear();
        // An empty alive_ keeps the interface searching; otherwise the alive is answered and, with
        // start_ empty, it waits for the start.
        alive_ = c.wait == Wait::Search ? Bytes{} : AliveFrame();
        auto yr = Make();
        bool esc = false, closeNow = false;
        int waits = 0;
        // Raised while a wait runs; cancel is set from esc on each call, and once closeNow is set
        // the handler closes its own sender from inside the wait.
        yr->OnWaiting = [&](TInterface& sender, bool& cancel) {
            ++waits;
            cancel = esc;
            if (closeNow) sender.Close();
        };
        yr->Open(SourceSerial, "ttyACM0");
        Run(500);
        ASSERT_EQ(yr->State(), c.wait == Wait::Search ? dvsSearching : dvsStartingWorkout);
        EXPECT_GT(waits, 0);
        switch (c.how) {
        case How::WaitingEvent: esc = true; break;
        case How::CancelCall: yr->Cancel(); break;
        case How::CloseCall: yr->Close(); break;
        case How::CloseInsideWaiting: closeNow = true; break;
        case How::Destroy:
            // Destruction also destroys the port, so port_ is cleared and Monitor() returns at
            // once in later delays.
            yr.reset();
            port_ = nullptr;
            break;
        }
        Run(100);
        if (yr) {
            EXPECT_EQ(yr->State(), c.state);
            EXPECT_FALSE(yr->TimerEnabled());
        }
        const int waitsThen = waits;
        // Nothing more happens, however long the program runs on.
        Run(40000);
        EXPECT_EQ(waits, waitsThen);
        if (yr) {
            EXPECT_EQ(yr->State(), c.state);
            EXPECT_FALSE(port_->active);
        }
        // Only a cancel of the start wait, by Esc or Cancel(), shows the wait message; a close or
        // destruction shows none.
        EXPECT_EQ(host_.infos, c.infos);
    }
}

}  // namespace
}  // namespace pelm::test
