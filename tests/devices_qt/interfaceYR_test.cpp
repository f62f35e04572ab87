// The training monitor's interface over a real pseudo-terminal: the test plays the
// monitor on the master side (answers the alive request and the accept, rows a short
// session), the interface opens the slave by its path through QSerialPort and the Qt timer.
#include <gtest/gtest.h>

#include <QTimer>

#include <string>
#include <vector>

#include "devices/qt/serialport.h"
#include "devices/untInterfaceYR.h"
#include "devices/yrm_frames.h"
#include "devices_qt/pty_support.h"

namespace pelm::test {
namespace {

// The monitor's end of the line: reads the host's 7-byte commands and answers them.
class SimulatedMonitor {
public:
    // The simulated monitor polls the master every millisecond through a QTimer, so it answers
    // only while the Qt event loop runs. start is the frame it sends once the host accepts.
    SimulatedMonitor(PtyPeer& pty, Bytes start) : pty_(pty), start_(std::move(start)) {
        poll_.setInterval(1);
        QObject::connect(&poll_, &QTimer::timeout, [this] { Poll(); });
        poll_.start();
    }
    const std::vector<int>& commands() const { return commands_; }

private:
    void Poll() {
        // receive never blocks. Bytes are kept in heard_ because a command can arrive split across
        // polls.
        const std::string got = pty_.receive();
        heard_.insert(heard_.end(), got.begin(), got.end());
        // The stream is taken in fixed 7-byte pieces, so this relies on every host command being
        // exactly 7 bytes, as the constants are.
        while (heard_.size() >= 7) {
            const Bytes cmd(heard_.begin(), heard_.begin() + 7);
            heard_.erase(heard_.begin(), heard_.begin() + 7);
            // Byte 3 is the frame's Type field; the test compares these against the YRCmd
            // constants.
            commands_.push_back(cmd[3]);
            // Only the alive request and the accept get an answer; the stop is just recorded.
            if (cmd == kAliveRequest) pty_.send(AliveFrame());
            if (cmd == kAccept) pty_.send(start_);
        }
    }

    PtyPeer& pty_;
    Bytes start_;
    QTimer poll_;
    Bytes heard_;
    std::vector<int> commands_;
};

class MonitorPtyTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { EnsureApp(); }
    void SetUp() override {
        ASSERT_TRUE(pty_.ok()) << "no pseudo-terminal available";
        // The pseudo-terminal's slave path is registered, so the interface's port search can find
        // it.
        enumerator_->addPort(pty_.path());
    }

    QtTestHost host_;
    PtyPeer pty_;
    std::shared_ptr<QtPortEnumerator> enumerator_ = std::make_shared<QtPortEnumerator>();
};

TEST_F(MonitorPtyTest, ASessionIsRecordedWithTheStrokesTheMonitorSent) {
    // Kind 2 is a distance session: limit 2000, work 500, rest 100. These values come back in Ini.
    SimulatedMonitor monitor(pty_, StartFrame(2, 2000, 2, 500, 100));
    auto yr = TInterface::Create<TYRInterface>(MakeQtInterfaceEnv(enumerator_));
    std::vector<std::string> states, errors;
    std::vector<TVtgStrokeData> strokes;
    std::vector<TVtgForceCurve> curves;
    std::vector<TVtgWorkout> workouts;
    int protocolErrors = 0;
    yr->OnStateChange = [&](TInterface&, TPelmState, TPelmState s) { states.emplace_back(DeviceStateName(s)); };
    yr->OnError = [&](TInterface&, const std::string& e) { errors.push_back(e); };
    yr->OnProtocolError = [&](TInterface&) { ++protocolErrors; };
    yr->OnStrokeData = [&](TInterface&, const TVtgStrokeData& d) { strokes.push_back(d); };
    yr->OnForceCurve = [&](TInterface&, const TVtgForceCurve& c) { curves.push_back(c); };
    yr->OnWorkoutFinished = [&](TInterface&, const TVtgWorkout& w) { workouts.push_back(w); };

    yr->Open(SourceSerial, pty_.path());
    ASSERT_TRUE(PumpUntil([&] { return yr->State() == dvsWorkoutStarted; }))
        << DeviceStateName(yr->State()) << (errors.empty() ? "" : " " + errors[0]);
    const TVtgIni ini = yr->Ini;
    EXPECT_EQ(+ini.LimitDistance, 2000);
    EXPECT_EQ(+ini.WorkDistance, 500);
    EXPECT_EQ(+ini.RestDistance, 100);
    EXPECT_EQ(yr->PortName(), pty_.path());

    constexpr unsigned kStrokes = 12;
    Bytes session;
    // Twelve stroke frames and the finished frame form one stream. It is written as a first chunk
    // of 40 bytes, then chunks of 1..29 bytes, so frames cross reads.
    for (unsigned n = 1; n <= kStrokes; ++n) {
        const Bytes f = SteadyStroke(n).Frame();
        session.insert(session.end(), f.begin(), f.end());
    }
    // Distance is given in 0.1 m and time in 0.1 s, so the workout must read 108 m and 324 s.
    const Bytes fin = FinishedFrame(6000, 1080, 3240);
    session.insert(session.end(), fin.begin(), fin.end());
    pty_.sendUneven(session, 40, 29, 3);
    ASSERT_TRUE(PumpUntil([&] { return yr->State() == dvsClosed; })) << DeviceStateName(yr->State());
    // The stop goes out while the port closes; the monitor reads it a moment later.
    ASSERT_TRUE(PumpUntil([&] { return monitor.commands().size() >= 3; }));

    ASSERT_EQ(strokes.size(), kStrokes);
    ASSERT_EQ(curves.size(), kStrokes);
    // A running energy total in J. Stroke 1 has 483, stroke 2 has 486, so the total is 969 after
    // stroke 2, which ExpectStroke checks as 0.969 in EnergySum.
    float energySum = 0;
    for (unsigned n = 1; n <= kStrokes; ++n) {
        SCOPED_TRACE(n);
        energySum += static_cast<float>(SteadyStroke(n).energy);
        ExpectStroke(strokes[n - 1], SteadyStroke(n), energySum);
        ExpectCurve(curves[n - 1], SteadyStroke(n));
    }
    ASSERT_EQ(workouts.size(), 1u);
    EXPECT_FLOAT_EQ(+workouts[0].Distance, 108.0f);
    EXPECT_FLOAT_EQ(+workouts[0].Time, 324.0f);
    EXPECT_EQ(monitor.commands(), (std::vector<int>{YRCmdAlive, YRCmdAccept, YRCmdStop}));
    // The full sequence of state changes, in order, from the open to the close after the finish.
    EXPECT_EQ(states, (std::vector<std::string>{"Opening", "Closing", "Closed", "Closing", "Closed", "Searching",
                                                "SearchFound", "Verifying", "Verified", "Accepting",
                                                "StartingWorkout", "WorkoutStarted", "WorkoutFinished", "Closing",
                                                "Closed"}));
    EXPECT_EQ(protocolErrors, 0);
    EXPECT_TRUE(errors.empty());
}

TEST_F(MonitorPtyTest, ASilentLineIsNotFoundAndACancelDuringTheWaitEndsIt) {
    PtyPeer silent;
    ASSERT_TRUE(silent.ok());
    enumerator_->addPort(silent.path());
    auto yr = TInterface::Create<TYRInterface>(MakeQtInterfaceEnv(enumerator_));
    // A short timeout, so the search over the silent line ends as not found.
    yr->AliveTimeoutMs = 300;
    yr->Open(SourceSerial, silent.path());
    ASSERT_TRUE(PumpUntil([&] { return yr->State() != dvsSearching; }));
    EXPECT_EQ(yr->State(), dvsSearchNotFound);
    EXPECT_FALSE(yr->IsConnected());

    yr->Close();
    // A long timeout, so only the cancel from OnWaiting can end the second search.
    yr->AliveTimeoutMs = 60000;
    int waits = 0;
    // OnWaiting is called on each wait; it asks to cancel on the third call.
    yr->OnWaiting = [&](TInterface&, bool& cancel) { cancel = ++waits == 3; };
    yr->Open(SourceSerial, silent.path());
    ASSERT_TRUE(PumpUntil([&] { return yr->State() != dvsSearching; }));
    EXPECT_EQ(yr->State(), dvsSearchCanceled);
    EXPECT_EQ(waits, 3);
    // After the cancel the interface's timer is left stopped.
    EXPECT_FALSE(yr->TimerEnabled());
}

}  // namespace
}  // namespace pelm::test
