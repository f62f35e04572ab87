/*
 * Builds a RowConnectFlow with every seam replaced: Make gives it a fake timer and clock, an
 * environment factory that hands each interface a fresh FakePort and timer, and lambdas that
 * record dialogs, messages, hides, button state and session counts in the fixture's fields. Sink
 * receives the device events, logs their names, counts strokes, curves and wait rounds, and lets a
 * test act from inside an event. Run advances the shared clock in 10 ms steps, polls both timers
 * and drains two queues: calls the flow posts directly and work QueuePoster collected from other
 * threads. Make must come before Port, Frame or Run.
 */
#pragma once
// The row window's side of the connect flow for tests: fake port, timer, clock and
// dialogs, a receiver of the device events that logs them, and an event loop that lets
// time pass in 10 ms steps.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "devices/antlibrary.h"
#include "devices/fake_seams.h"
#include "support/test_support.h"
#include "windows/row/row_connect.h"

namespace pelm::rowtest {

// Work handed over from any thread (the ANT library's) to the test's loop.
class QueuePoster : public IThreadPoster {
public:
    // Locked, since the ANT library's thread posts while the test thread takes.
    void post(std::function<void()> work) override {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(work));
    }
    // Swaps the whole queue out under the lock and returns it, so the work runs outside the lock
    // and anything posted meanwhile waits for the next take.
    std::deque<std::function<void()>> take() {
        std::lock_guard lock(mutex_);
        return std::exchange(queue_, {});
    }

private:
    std::mutex mutex_;
    std::deque<std::function<void()>> queue_;
};

using test::FakeClock;
using test::FakeEnumerator;
using test::FakeHost;
using test::FakePort;
using test::FakeTimer;

// kFrame is encoded once and sent by Frame; the two wait texts are compared with what the flow
// shows through messages.
const std::vector<std::uint8_t> kFrame = test::EncodeFrame(7000, 600);
const std::string kPort = "/dev/ttyFAKE0";
const std::string kWaitIface = "Waiting for interface ... (Press [Esc] to cancel)";
const std::string kWaitAction = "Waiting for action ... (Press [Esc] to cancel)";

// The row window's handlers as far as the flow's tests need them: the record's state byte
// follows the device, and a hook runs after each event (to cancel or close from inside).
struct Sink : IRowDeviceEvents {
    // Held by reference: the fixture declares training before sink, so the record outlives the
    // sink.
    TTraining& training;
    std::vector<std::string> log;
    int strokes = 0;
    int curves = 0;
    int waitingRounds = 0;
    bool cancelWaiting = false;  // what the row window answers the monitor's wait rounds
    std::function<void()> onWaiting;  // runs inside a wait round
    // Runs after each logged event with the event's name.
    std::function<void(const std::string&)> hook;
    explicit Sink(TTraining& t) : training(t) {}
    void Note(const std::string& name) {
        log.push_back(name);
        // hook is copied before the call, so a hook that replaces or clears sink.hook does not
        // destroy the function while it runs.
        if (auto h = hook) h(name);
    }
    void InterfaceOpened(TInterface&) override { training.State = 2; Note("Opened"); }
    void InterfacePaused(TInterface&) override { training.State = 3; Note("Paused"); }
    void InterfaceContinued(TInterface&) override { training.State = 2; Note("Continued"); }
    void InterfaceClosed(TInterface&) override { training.State = 4; Note("Closed"); }
    void InterfaceError(TInterface&, const std::string& e) override { Note("Error " + e); }
    void DVInterfaceRawData(TInterface&, double, int, int) override { Note("Raw"); }
    void InterfaceStrokeData(TInterface&, const TVtgStrokeData&) override {
        ++strokes;
        Note("Stroke");
    }
    void InterfaceForceCurve(TInterface&, const TVtgForceCurve&) override {
        ++curves;
        Note("Curve");
    }
    // Each round is counted; cancel is set only when cancelWaiting is true, and onWaiting runs
    // after that.
    void YRInterfaceWaiting(TInterface&, bool& cancel) override {
        ++waitingRounds;
        if (cancelWaiting) cancel = true;
        // Copied for the same reason: the close-in-round lambda sets onWaiting to null while it is
        // running.
        if (auto f = onWaiting) f();
    }
    void YRInterfaceNotFound(TInterface&) override { Note("NotFound"); }
    void YRInterfaceStartingWorkout(TInterface&, const TVtgIni&) override { Note("StartingWorkout"); }
    void YRInterfaceWorkoutStarted(TInterface&) override { Note("WorkoutStarted"); }
};

class RowConnectTest : public ::testing::Test {
protected:
    // By default: type 1 with auto-connect on kPort, one of two enumerated ports; title and name
    // also give the marker file names.
    RowConnectTest() {
        host.clock = clock;
        ports->ports = {kPort, "/dev/ttyS0"};
        settings.Source = kPort;
        settings.InterfaceType = 1;
        settings.AutoConnect = true;
        settings.SyncPath = folder.path().string();
        training.Header.Title.set("Team A");
        training.Header.Name.set("Rower 1");
    }
    ~RowConnectTest() override {
        // The flow goes first; posted calls are then discarded without running.
        flow.reset();
        posted.clear();
    }

    void Make() {
        RowConnectSeams s;
        // Calls the flow posts for itself go straight into posted, while Deps.Poster is the locked
        // queue that Drain moves into posted.
        s.Post = [this](std::function<void()> f) { posted.push_back(std::move(f)); };
        auto timer = std::make_unique<FakeTimer>(clock);
        flowTimer = timer.get();
        s.Timer = std::move(timer);
        // Each interface gets a new FakePort and timer; ifaceTimer points to the newest timer,
        // whose constructor is given the address of ifaceTimer.
        s.MakeEnv = [this](std::uint8_t) {
            InterfaceEnv env;
            env.port = std::make_unique<FakePort>();
            auto deviceTimer = std::make_unique<FakeTimer>(clock, &ifaceTimer);
            ifaceTimer = deviceTimer.get();
            env.timer = std::move(deviceTimer);
            env.clock = clock;
            env.enumerator = ports;
            return env;
        };
        s.Ports = ports;
        s.Deps.Poster = poster;
        // Returns a copy of settings each time it is called, so a test may change settings before
        // Make or Press.
        s.ReadSettings = [this] { return settings; };
        // Records each choice offered and answers with dialogAnswer, which is empty unless the
        // test sets it.
        s.ConnectDialog = [this](const ConnectChoice& c) {
            dialogs.push_back(c);
            return dialogAnswer;
        };
        s.ConfirmTrainingReset = [this](int) { return true; };
        s.ResetSession = [this] { ++resets; };
        s.ShowMessage = [this](const std::string& t) { messages.push_back(t); };
        s.HideMessage = [this] { ++hides; };
        s.SetButtonEnabled = [this](bool on) { buttonEnabled = on; };
        s.AddRowingSession = [this] { ++sessions; };
        s.CloseReady = [this] { ++closeReady; };
        flow = std::make_unique<RowConnectFlow>(training, sink, std::move(s));
    }

    // The event loop: time passes in 10 ms steps, timers fire, posted calls run.
    void Run(int ms) {
        // Each step adds 10 to the clock, polls the flow's timer, then the interface's, then
        // drains; Run(25) takes steps at 0, 10 and 20, so 30 ms pass.
        for (int t = 0; t < ms; t += 10) {
            clock->now += 10;
            flowTimer->poll();
            if (ifaceTimer) ifaceTimer->poll();
            Drain();
        }
    }
    void Drain() {
        // Runs front first, one call at a time, and loops until both queues are empty, so work
        // posted by a running call also runs.
        for (;;) {
            for (auto& work : poster->take()) posted.push_back(std::move(work));
            if (posted.empty()) return;
            auto f = std::move(posted.front());
            posted.pop_front();
            f();
        }
    }
    // Valid only while the flow holds an interface whose port MakeEnv built.
    FakePort& Port() { return static_cast<FakePort&>(flow->CurrentInterface()->Port()); }
    void Frame() { Port().deliver(kFrame); }
    // Connect to the fake serial machine and let its first frame arrive.
    void ConnectUntilData() {
        flow->Press();
        ASSERT_EQ(flow->State(), RowFlowState::WaitingForInterface);
        Frame();
        Run(100);
    }
    // Title and name set in the constructor give the name Team A Rower 1 plus ext inside the sync
    // folder.
    std::string Marker(const char* ext) const { return folder.file(std::string("Team A Rower 1") + ext); }

    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    std::shared_ptr<FakeEnumerator> ports = std::make_shared<FakeEnumerator>();
    std::shared_ptr<QueuePoster> poster = std::make_shared<QueuePoster>();
    FakeHost host;
    test::TempFolder folder;
    TTraining training;
    Sink sink{training};
    RowConnectSettings settings;
    std::deque<std::function<void()>> posted;
    FakeTimer* flowTimer = nullptr;
    FakeTimer* ifaceTimer = nullptr;
    std::optional<ConnectChoice> dialogAnswer;
    std::vector<ConnectChoice> dialogs;
    std::vector<std::string> messages;
    int hides = 0, resets = 0, sessions = 0, closeReady = 0;
    bool buttonEnabled = true;
    // Declared last, so it is destroyed before the sink, training and queues it uses.
    std::unique_ptr<RowConnectFlow> flow;
};

}  // namespace pelm::rowtest
