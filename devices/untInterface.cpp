/*
 * Implements the device interface base. The constructor fills empty environment slots with inert
 * objects and routes the port's callbacks through Guarded, so port and timer events run with
 * FEventDepth raised and any escaping error becomes the one-shot error report. Open resets the
 * error flag and the receive buffer, calls Prepare, enters dvsOpening and then dispatches on the
 * source to ComPortOpen or DemoOpen. SetState logs the change, raises OnStateChange and then the
 * state's own event through a member-pointer table. Host boxes requested inside a handler are
 * queued and shown once the outermost handler returns. InterfaceDeleter calls Destroy before
 * delete, and Destroy detaches every port callback before shutting the port.
 */
#include "devices/untInterface.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "core/qdUtils.h"
#include "core/untHost.h"
#include "platform/asciicase.h"
#include "platform/datetime.h"

namespace pelm {

namespace {

// Stand-ins for seams the creator left out.
class NullPort : public ISerialPort {
public:
    SerialSettings& settings() override { return settings_; }
    bool open() override {
        // Reports the failure through onError before returning false, as the port contract asks,
        // so a caller takes its usual error path with code 2 at place Open.
        if (onError) onError({PortPlace::Open, 2, "No port available", "The port does not exist"});
        return false;
    }
    void close() override {}
    bool isActive() const override { return false; }
    void clearRx() override {}
    void clearTx() override {}
    void setRts(bool) override {}
    void setDtr(bool) override {}
    // Nothing is ever queued or sent: the pending count stays zero, and reads, peeks and writes
    // all fail.
    std::size_t pendingClusters() const override { return 0; }
    bool readCluster(Bytes&) override { return false; }
    bool peekCluster(Bytes&) const override { return false; }
    bool write(const Bytes&) override { return false; }

private:
    SerialSettings settings_;
};

// Never fires, so it is never enabled either: waits on it end at once.
class NullTimer : public ITimer {
public:
    void setHandler(std::function<void()>) override {}
    void setInterval(unsigned) override {}
    void setEnabled(bool) override {}
    bool isEnabled() const override { return false; }
};

class NullEnumerator : public IPortEnumerator {
public:
    std::vector<std::string> availablePorts() override { return {}; }
};

// Orders strings as ASCII text while ignoring case; strings that differ only in case, such as
// "com3" and "COM3", compare as neither less.
bool LessIgnoringCase(const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return LowerAscii(x) < LowerAscii(y); });
}

}  // namespace

std::int64_t SystemClock::tickMs() const {
    using namespace std::chrono;
    // Milliseconds since the steady clock's epoch; only differences between readings mean
    // anything, and wall-clock changes never move the value backwards.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

double SystemClock::timeOfDay() const { return TimeOf(Now()); }

void InterfaceDeleter::operator()(TInterface* p) const noexcept {
    if (!p) return;
    // Destroy runs while the object is still whole, so the subclass's Close override is reached;
    // any exception is swallowed because this deleter is noexcept.
    try {
        p->Destroy();
    } catch (...) {
        // Destruction goes on; the port is closed by the destructor.
    }
    delete p;
}

TInterface::TInterface(InterfaceEnv env)
    : FPort(std::move(env.port)),
      FTimer(std::move(env.timer)),
      FClock(std::move(env.clock)),
      FEnumerator(std::move(env.enumerator)) {
    // Each empty slot of env gets an inert default, so later code uses FPort, FTimer, FClock and
    // FEnumerator without null checks.
    if (!FPort) FPort = std::make_unique<NullPort>();
    if (!FTimer) FTimer = std::make_unique<NullTimer>();
    if (!FClock) FClock = std::make_shared<SystemClock>();
    if (!FEnumerator) FEnumerator = std::make_shared<NullEnumerator>();

    // Every interface starts from the default line settings, whatever the supplied port held
    // before.
    FPort->settings() = SerialSettings{};
    // The callbacks only run once the object is complete, so the virtual receive
    // handler reaches the subclass's override.
    FPort->onRxCluster = [this] { Guarded([this] { ComPortRxCluster(); }); };
    // The error is captured by reference because Guarded runs the body synchronously, within this
    // call.
    FPort->onError = [this](const PortError& error) { Guarded([&] { PortProcessError(error); }); };
    FPort->onPortEvent = [this](const char* name, const ISerialPort::Bytes& data) {
        // Port events cost nothing unless Debug is set; only RxChar carries bytes worth dumping,
        // and a null name is logged as empty.
        if (!Debug) return;
        const std::string eventName = name ? name : "";
        DebugLog(eventName, eventName == "RxChar" ? HexDump(data) : std::string());
    };
}

TInterface::~TInterface() {
    // The timer and port callbacks are detached before the port closes, so no event can reach a
    // half-destroyed object.
    FTimer->setEnabled(false);
    FTimer->setHandler(nullptr);
    FPort->onRxCluster = nullptr;
    FPort->onError = nullptr;
    FPort->onPortEvent = nullptr;
    if (FPort->isActive()) FPort->close();
}

void TInterface::Init() { RefreshPortList(); }

void TInterface::Destroy() {
    try {
        // A std::exception from the subclass's Close is only logged, so the teardown below still
        // runs.
        Close();
    } catch (const std::exception& e) {
        DebugLine(std::string("Destroy : ") + e.what());
    }
    StopTimer();
    // Nothing may reach this object while the port is shut down below.
    FPort->onRxCluster = nullptr;
    FPort->onError = nullptr;
    FPort->onPortEvent = nullptr;
    if (FPort->isActive()) {
        FPort->close();
        Host().delay(100);
    }
}

void TInterface::Open(std::uint8_t source, const std::string& name) {
    // Only a closed or closing interface can be opened; a call in any other state is silently
    // ignored.
    if (FState != dvsClosing && FState != dvsClosed) return;
    // Rearms the one-shot error report, so the first failure of this attempt is shown.
    FErrorShown = false;
    try {
        FRxBuffer.clear();
        FSource = source;
        FPortName = name;
        Prepare();
        // The state goes to dvsOpening before the source-specific open, so OnOpening fires ahead
        // of anything those opens raise.
        SetState(dvsOpening);
        if (source == SourceSerial) {
            ComPortOpen();
        } else if (source == SourceDemo) {
            DemoOpen();
        } else {
            // Any other source, SourceNone included, ends here and is reported through ShowError,
            // which also calls Close.
            throw PelmError("No device selected");
        }
    } catch (const std::exception& e) {
        ShowError(e.what());
    }
}

void TInterface::OpenAndWait(std::uint8_t source, const std::string& name) {
    // FWaitForData is true for the whole Open call and is reset however Open returns.
    struct WaitFlag {
        bool& flag;
        explicit WaitFlag(bool& f) : flag(f) { flag = true; }
        ~WaitFlag() { flag = false; }
    } wait(FWaitForData);
    Open(source, name);
}

void TInterface::SetState(TPelmState newState) {
    // Re-entering the current state does nothing: it writes no log line and raises no events.
    if (newState == FState) return;
    const TPelmState oldState = FState;
    DebugLine("State " + FPortName + " " + std::string(DeviceStateName(oldState)) + " -> " +
              std::string(DeviceStateName(newState)) + " (" +
              std::string(InterfaceTypeName(FInterfaceType)) + ")");
    FState = newState;
    // Copies: a handler may reassign the event it runs from.
    if (auto handler = OnStateChange) handler(*this, oldState, newState);
    // OnStateChange fires before the state's own event, and both see FState already holding the
    // new value.
    RaiseStateEvent(newState);
}

void TInterface::RaiseStateEvent(TPelmState state) {
    // The two states whose events carry a record are handled separately: StartingWorkout passes
    // Ini and WorkoutFinished passes Workout.
    if (state == dvsStartingWorkout) {
        if (auto handler = OnStartingWorkout) handler(*this, Ini);
        return;
    }
    if (state == dvsWorkoutFinished) {
        if (auto handler = OnWorkoutFinished) handler(*this, Workout);
        return;
    }
    // Indexed by the TPelmState value, so the order of this table must follow the enum; a nullptr
    // slot raises nothing.
    static constexpr NotifyEvent TInterface::*events[PelmStateCount] = {
        &TInterface::OnClosing, &TInterface::OnClosed, &TInterface::OnOpening,
        &TInterface::OnOpened, &TInterface::OnSearching, &TInterface::OnSearchFound,
        &TInterface::OnSearchNotFound, &TInterface::OnSearchCanceled, &TInterface::OnVerifying,
        &TInterface::OnVerified, &TInterface::OnAccepting, &TInterface::OnAccepted,
        nullptr, &TInterface::OnWorkoutStarted, &TInterface::OnCancelingWorkout,
        &TInterface::OnWorkoutCanceled, &TInterface::OnFinishingWorkout, nullptr,
        &TInterface::OnStartingStroke, &TInterface::OnStrokeFinished,
        &TInterface::OnStartingRecover, &TInterface::OnRecoverFinished, &TInterface::OnPausing,
        &TInterface::OnPaused, &TInterface::OnContinueing, &TInterface::OnContinued};
    const auto index = static_cast<std::size_t>(state);
    // A state beyond the end of the table, or one with a nullptr slot, raises nothing.
    if (index >= std::size(events) || !events[index]) return;
    // The handler is copied out of the member, so reassigning that event from inside the handler
    // is harmless.
    if (auto handler = this->*events[index]) handler(*this);
}

void TInterface::ShowError(const std::string& message) {
    // Only the first error after an open is reported; every one closes.
    if (!FErrorShown) {
        FErrorShown = true;
        DebugLine("TInterface.ShowError - FOnError " + message);
        if (auto handler = OnError) {
            handler(*this, message);
        } else {
            ShowHostError(message);
        }
    }
    Close();
}

void TInterface::ShowHostError(const std::string& message) {
    // Outside any port or timer handler the box shows at once. Inside one it is queued, up to
    // MaxPendingBoxes (8), and any further messages are dropped.
    if (FEventDepth == 0) {
        Host().showError(message);
    } else if (FPendingBoxes.size() < MaxPendingBoxes) {
        FPendingBoxes.push_back({true, message});
    }
}

void TInterface::ShowHostInfo(const std::string& message) {
    if (FEventDepth == 0) {
        // Queued on the same terms as ShowHostError, but marked as information.
        Host().showInfo(message);
    } else if (FPendingBoxes.size() < MaxPendingBoxes) {
        FPendingBoxes.push_back({false, message});
    }
}

void TInterface::ShowPendingBoxes() noexcept {
    // Taken out first: a modal box runs the event loop, which may add new ones.
    std::vector<PendingBox> boxes;
    boxes.swap(FPendingBoxes);
    // Each box is shown inside its own try, so a failing host call neither stops the later boxes
    // nor escapes this noexcept function.
    for (const PendingBox& box : boxes) {
        try {
            if (box.error) {
                Host().showError(box.text);
            } else {
                Host().showInfo(box.text);
            }
        } catch (...) {
        }
    }
}

void TInterface::ReportEscaped(const std::string& message) noexcept {
    try {
        // ShowError can throw from a handler or from Close. Such a failure is logged where
        // possible and otherwise swallowed, since this runs inside Guarded's noexcept path.
        ShowError(message);
    } catch (const std::exception& e) {
        try {
            DebugLine(std::string("Error while reporting an error : ") + e.what());
        } catch (...) {
        }
    } catch (...) {
    }
}

std::string TInterface::GetSourceName() const {
    if (FSource == SourceSerial) return FPortName;
    if (FSource == SourceDemo) return "Demodata";
    // SourceNone and any unknown source have no name.
    return {};
}

void TInterface::StartTimer(unsigned intervalMs, std::function<void()> handler) {
    // The timer stays disabled while its handler and interval change, so no tick runs a
    // half-configured timer; the new handler also runs inside Guarded.
    FTimer->setEnabled(false);
    if (handler) {
        FTimer->setHandler([this, h = std::move(handler)] { Guarded(h); });
    } else {
        FTimer->setHandler(nullptr);
    }
    FTimer->setInterval(intervalMs);
    // FTimerExists marks a timer set up by StartTimer; while it is false, StopTimer and
    // TimerEnabled ignore the timer.
    FTimerExists = true;
    FTimer->setEnabled(true);
}

void TInterface::StopTimer() {
    if (!FTimerExists) return;
    FTimer->setEnabled(false);
    FTimer->setHandler(nullptr);
    FTimerExists = false;
}

bool TInterface::TimerEnabled() const { return FTimerExists && FTimer->isEnabled(); }

void TInterface::DebugLog(const std::string& name, const std::string& text) const {
    DebugLine(name + " : " + text);
}

void TInterface::DebugLine(const std::string& line) const {
    // The event receives the line first, then the program's debug log.
    if (OnDebugLine) OnDebugLine(line);
    pelm::DebugLog(line);
}

// A demo source never counts as connected, whatever the port reports.
bool TInterface::IsConnected() const { return FSource == SourceSerial && FPort->isActive(); }

void TInterface::ComPortClose() {
    SetState(dvsClosing);
    // A port that refuses to close is given up on after a while instead of hanging.
    for (int round = 0; round < MaxCloseRounds; ++round) {
        // Each round waits, discards both queues, closes the port if it is still active and waits
        // again. With MaxCloseRounds at 20, that is at most 40 delays of 100 each.
        Host().delay(100);
        FPort->clearTx();
        FPort->clearRx();
        if (FPort->isActive()) FPort->close();
        Host().delay(100);
        if (!FPort->isActive()) break;
    }
    // dvsClosed is entered even when the port is still active after the last round.
    SetState(dvsClosed);
}

void TInterface::RefreshPortList() {
    std::vector<std::string> ports = FEnumerator->availablePorts();
    // The sort ignores case, but unique removes only exact duplicates, so "COM3" and "com3" both
    // stay, next to each other.
    std::sort(ports.begin(), ports.end(), LessIgnoringCase);
    ports.erase(std::unique(ports.begin(), ports.end()), ports.end());
    FPortList = std::move(ports);
}

void TInterface::ComPortRxCluster() {
    if (!Debug) return;
    ISerialPort::Bytes cluster;
    // peekCluster leaves the cluster queued, so logging it takes nothing from the queue.
    if (FPort->peekCluster(cluster)) DebugLog("RxCluster", HexDump(cluster));
}

void TInterface::PortProcessError(const PortError& error) {
    char buffer[32];
    // Both numbers are printed with %d into a 32-byte buffer, ample for any int. For code 5 at
    // place Read (3) the text ends in "(Error 5 <system text> - 3)".
    std::snprintf(buffer, sizeof buffer, "%d", error.code);
    const std::string code = buffer;
    std::snprintf(buffer, sizeof buffer, "%d", static_cast<int>(error.place));
    std::string message = "ComPort : " + error.message + " (Error " + code + " " +
                          error.systemMessage + " - " + buffer + ")";
    // Code 5, which means the port is in use or access was denied, gets a hint about the port and
    // cable; the line break is a bare carriage return.
    if (error.code == 5) message += "\rPlease check the port and interface cable.";
    ShowError(message);
}

std::string TInterface::HexDump(const ISerialPort::Bytes& data) {
    // Each byte becomes two uppercase hex digits and a space, so {0x0A, 0xFF} gives "0A FF " with
    // a trailing space; the reserve matches that length of three characters per byte.
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(data.size() * 3);
    for (std::uint8_t b : data) {
        text += digits[b >> 4];
        text += digits[b & 0x0F];
        text += ' ';
    }
    return text;
}

}  // namespace pelm
