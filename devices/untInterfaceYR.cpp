/*
 * Drives the monitor as a timer-driven sequence of states. StartSearch picks candidate ports, and
 * SearchPort opens each one and sends the alive request. SearchRound polls until ComPortRxCluster,
 * DrainFrames and HandleFrame deliver an alive answer. SearchFound then accepts the monitor, and
 * WorkoutRound waits for the start frame; after it, stroke frames raise events until the workout
 * finishes or is canceled. FRun is the shared run counter: each step that raises an event or
 * closes the port checks it afterwards and stops if a handler changed it. FReader.ExpectedTypes
 * narrows at each stage to the frames that stage handles.
 */
#include "devices/untInterfaceYR.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "core/qdUtils.h"

namespace pelm {

namespace {

// The payload follows the two header bytes, the size byte and the type byte; the identification is
// the alive frame's 71-byte size minus its type byte.
constexpr std::size_t PayloadAt = 4;
constexpr std::size_t IdentificationLength = 70;
constexpr std::size_t DumpPiece = 250;

// vsnprintf truncates anything longer than the 512-byte buffer, so a result holds at most 511
// characters.
[[gnu::format(printf, 1, 2)]] std::string Printf(const char* format, ...) {
    char buffer[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}

}  // namespace

TYRInterface::TYRInterface(InterfaceEnv env, std::shared_ptr<IUsbPortInfoSource> usbPorts)
    : TInterface(std::move(env)), FUsbPorts(std::move(usbPorts)) {
    FInterfaceType = 3;
    SerialSettings& s = FPort->settings();
    s.baudRate = BaudRate;
    s.stopBits = 0;
    s.dataBits = 8;
    s.parity = 0;
    s.clusterSize = YRMinFrameLength;
    ProtocolSet = {dvpYRM};
    FSource = SourceSerial;
    // The reader's validation messages go to the interface's debug output.
    FReader.OnDebug = [this](const std::string& line) { DebugLine(line); };
}

void TYRInterface::RefreshPortList() {
    TInterface::RefreshPortList();
    // Keeps only listed ports that the USB source reports with the monitor's vendor and product
    // ids.
    if (FUsbPorts) FilterYRPorts(*FUsbPorts, FPortList);
}

void TYRInterface::DemoOpen() {
    // Stays in dvsOpening: the caller closes.
    if (auto handler = OnError) handler(*this, "Demo data not supported yet");
}

void TYRInterface::Close() {
    // Ends any search or wait, even one that is between its port's close and reopen.
    ++FRun;
    StopTimer();
    if (FState == dvsClosing || FState == dvsClosed) return;
    try {
        SetState(dvsClosing);
        if (FSource == SourceSerial) ComPortClose();
        FValidData = false;
        SetState(dvsClosed);
    } catch (const std::exception& e) {
        ShowError(e.what());
    }
}

void TYRInterface::Cancel() {
    // Only the two wait states react; in any other state Cancel changes nothing.
    Guarded([this] {
        if (FState == dvsSearching) {
            EndSearch(true);
        } else if (FState == dvsStartingWorkout) {
            EndWorkoutWait("Waiting for workout canceled");
        }
    });
}

void TYRInterface::ComPortClose() {
    // The stop command is written while the port is still open.
    if (IsConnected()) Send(YRCmdStop);
    if (FPort->isActive()) {
        TInterface::ComPortClose();
    } else {
        // Nothing to shut: the states only, without the port's closing waits.
        SetState(dvsClosing);
        SetState(dvsClosed);
    }
}

void TYRInterface::ComPortOpen() {
    if (IsConnected()) ComPortClose();
    DebugLine("ComPortOpen : Portlist and [used] " + PortListText() + " [" + FPortName + "]");
    StartSearch();
}

// ---- The search: one port after the other, each asked for its alive answer ----

void TYRInterface::StartSearch() {
    // Any step of an earlier search sees a changed FRun and stops. ComPortClose may raise state
    // events whose handlers begin or end another run, which the next line catches.
    const std::uint64_t run = ++FRun;
    ComPortClose();
    if (run != FRun) return;
    DebugLine("ComPortConnect : Portlist and [used] " + PortListText() + " [" + FPortName + "]");
    StopTimer();
    // A chosen port in the list is the only one tried; it is opened as the list spells it.
    const bool chosen = std::find(FPortList.begin(), FPortList.end(), FPortName) != FPortList.end();
    // With list {ttyUSB0, ttyUSB1} and FPortName ttyUSB1 only ttyUSB1 is tried; with an empty or
    // unlisted FPortName both are tried in list order.
    FCandidates = chosen ? std::vector<std::string>{FPortName} : FPortList;
    // With no port to try, the search ends as not found without opening anything.
    if (FCandidates.empty()) {
        EndSearch(false);
        return;
    }
    SearchPort(0);
}

void TYRInterface::SearchPort(std::size_t index) {
    // Not bumped: SearchPort continues the run that StartSearch or SearchRound is in.
    const std::uint64_t run = FRun;
    FCandidate = index;
    ComPortClose();
    if (run != FRun) return;
    FReader.Reset();
    // While searching, only the alive answer is accepted; any other well-formed frame is counted
    // as a protocol error by CheckForFrame.
    FReader.ExpectedTypes = YRTypeBit(YRM_ALIVE);
    FPort->settings().portName = FCandidates[index];
    // The reader and the receive side are reset before the open, so bytes left from the previous
    // candidate cannot pass as this port's answer.
    FPort->clearRx();
    if (!Enter(dvsSearching)) return;
    // A port that fails to open has reported it, and the report closed the interface.
    if (!FPort->open() || run != FRun) return;
    // Starts this port's own timeout, measured by Waited.
    FWaitStart = FClock->tickMs();
    FRound = 0;
    // The rounds run first: an answer handled at once replaces them with the next wait.
    StartTimer(SearchRoundMs, [this] { SearchRound(); });
    Send(YRCmdAlive);
}

void TYRInterface::SearchRound() {
    const std::uint64_t run = FRun;
    ++FRound;
    // With 50 ms rounds and a repeat every 40 rounds, the alive request is resent about every 2 s
    // within the 10 s per-port timeout.
    if (AliveRepeatRounds > 0 && FRound % AliveRepeatRounds == 0) Send(YRCmdAlive);
    // The cancel handler runs before the run check because it may close the interface. Its answer
    // counts only if the run and the state survived it.
    const bool cancel = AskCancel();
    if (run != FRun || FState != dvsSearching) return;
    if (cancel) {
        EndSearch(true);
    } else if (Waited() >= AliveTimeoutMs) {
        StopTimer();
        if (FCandidate + 1 < FCandidates.size()) {
            SearchPort(FCandidate + 1);
        } else {
            EndSearch(false);
        }
    }
}

void TYRInterface::EndSearch(bool canceled) {
    // The bump ends the run, so a timer round still pending returns on its FRun check.
    const std::uint64_t run = ++FRun;
    StopTimer();
    ComPortClose();
    if (run != FRun) return;
    // The final state is set only if no state handler inside ComPortClose began another run.
    SetState(canceled ? dvsSearchCanceled : dvsSearchNotFound);
}

void TYRInterface::SearchFound() {
    StopTimer();
    const auto frame = FReader.Frame();
    // SearchFound runs only for a frame that passed validation as an alive frame, so the 70 bytes
    // after its type byte are all present.
    FIdentification.assign(frame.begin() + PayloadAt, frame.begin() + PayloadAt + IdentificationLength);
    if (!Enter(dvsSearchFound)) return;
    // The answering port becomes FPortName; a later search tries it alone while it is still
    // listed.
    FPortName = FPort->settings().portName;
    // The verify and accept states are passed straight through; each Enter stops the sequence if a
    // handler closed or restarted.
    if (!Enter(dvsVerifying) || !Enter(dvsVerified) || !Enter(dvsAccepting)) return;
    // While waiting, only the workout start and the monitor's cancel are accepted.
    FReader.ExpectedTypes = YRTypeBit(YRM_STARTWORKOUT) | YRTypeBit(YRM_WORKOUTCANCELED);
    Send(YRCmdAccept);
    // Handlers of the workout's start see the settings as they stand: zero until the
    // monitor sends them.
    if (!Enter(dvsStartingWorkout)) return;
    FWaitStart = FClock->tickMs();
    FRound = 0;
    StartTimer(WorkoutRoundMs, [this] { WorkoutRound(); });
}

// ---- The wait for the rower to start the workout on the monitor ----

void TYRInterface::WorkoutRound() {
    const std::uint64_t run = FRun;
    const bool cancel = AskCancel();
    if (run != FRun || FState != dvsStartingWorkout) return;
    // A timeout ends the wait with the same message as a cancel.
    if (cancel || Waited() >= WorkoutStartTimeoutMs) EndWorkoutWait("Waiting for workout canceled");
}

void TYRInterface::EndWorkoutWait(const char* message) {
    const std::uint64_t run = ++FRun;
    StopTimer();
    ComPortClose();
    // No message is shown if a handler of the close began another run.
    if (run != FRun) return;
    // Inside a port or timer event the box waits until the event is over.
    ShowHostInfo(message);
}

void TYRInterface::WorkoutStarted() {
    StopTimer();
    IniFromStartFrame(FReader.Frame(), Ini);
    Protocol = dvpYRM;
    // Once the workout runs, only strokes, the workout's end and its cancel are accepted.
    FReader.ExpectedTypes =
        YRTypeBit(YRM_STROKEFINISHED) | YRTypeBit(YRM_WORKOUTFINISHED) | YRTypeBit(YRM_WORKOUTCANCELED);
    Enter(dvsWorkoutStarted);
}

// ---- Receiving ----

void TYRInterface::ComPortRxCluster() {
    TInterface::ComPortRxCluster();
    if (FReceiving) return;  // the running pass below reads this cluster too
    struct ReceiveGuard {
        bool& flag;
        explicit ReceiveGuard(bool& f) : flag(f) { flag = true; }
        ~ReceiveGuard() { flag = false; }
    } guard(FReceiving);
    ISerialPort::Bytes cluster;
    // Reads until the port has no cluster left or a handler closed it.
    while (FPort->isActive() && FPort->readCluster(cluster)) {
        std::span<const std::uint8_t> rest(cluster);
        while (!rest.empty() && FPort->isActive()) {
            const std::size_t taken = FReader.Append(rest);
            if (taken == 0) break;  // a handler left the buffer full: the rest is noise to it
            rest = rest.subspan(taken);
            // DumpBuffer shows the buffer before frames are taken from it, so a frame's bytes
            // appear in the log.
            DumpBuffer();
            DrainFrames();
        }
    }
}

void TYRInterface::DrainFrames() {
    // Every frame the buffer holds, not one per cluster: a frame must not wait for
    // bytes the monitor may never send.
    while (Receiving()) {
        const YRCheck check = FReader.CheckForFrame();
        // Each counted error raises OnProtocolError once; the loop stops as soon as a handler
        // closes the port or the interface.
        for (std::size_t i = 0; i < check.errors && Receiving(); ++i) {
            if (auto handler = OnProtocolError) handler(*this);
        }
        // The reader reports the type with 0x80 subtracted; adding it back gives the wire code
        // that HandleFrame compares.
        if (check.type != 0 && Receiving()) HandleFrame(static_cast<std::uint8_t>(0x80 + check.type));
        // Without progress the buffer holds only part of a frame and waits for more bytes.
        if (!check.progress) break;
    }
}

void TYRInterface::HandleFrame(std::uint8_t type) {
    // A frame is acted on only in the state that expects it; a frame arriving in any other state
    // is ignored.
    if (FState == dvsSearching && type == YRM_ALIVE) {
        SearchFound();
    } else if (FState == dvsStartingWorkout && type == YRM_STARTWORKOUT) {
        WorkoutStarted();
    } else if (FState == dvsStartingWorkout && type == YRM_WORKOUTCANCELED) {
        EndWorkoutWait("Workout canceled");
    } else if (FState == dvsWorkoutStarted && type == YRM_STROKEFINISHED) {
        StrokeFinished();
    } else if (FState == dvsWorkoutStarted && type == YRM_WORKOUTFINISHED) {
        WorkoutFinished();
    } else if (FState == dvsWorkoutStarted && type == YRM_WORKOUTCANCELED) {
        WorkoutCanceled();
    }
}

void TYRInterface::StrokeFinished() {
    // The OnStrokeData handler may close or end the workout; the force curve is then neither
    // smoothed nor sent.
    const std::uint64_t run = FRun;
    StrokeFromFrame(FReader.Frame(), FEnergySum, StrokeData, ForceCurve);
    DebugLine("TYRInterface.ComPortRxCluster - FOnStrokeData");
    if (auto handler = OnStrokeData) handler(*this, StrokeData);
    if (run != FRun || FState != dvsWorkoutStarted) return;
    DebugLine("TYRInterface.ComPortRxCluster - FOnForceCurve");
    // Smoothing comes after OnStrokeData, so that handler still sees the unsmoothed ForceCurve.
    SmoothForceCurve(ForceCurve, Smoothing);
    if (auto handler = OnForceCurve) handler(*this, ForceCurve);
}

void TYRInterface::WorkoutFinished() {
    WorkoutFromFrame(FReader.Frame(), Workout);
    // The port is closed only if the finished state survived its handlers.
    if (Enter(dvsWorkoutFinished)) ComPortClose();
}

void TYRInterface::WorkoutCanceled() {
    if (Enter(dvsWorkoutCanceled)) ComPortClose();
}

// ---- Helpers ----

bool TYRInterface::Enter(TPelmState state) {
    // True only when the state stuck: no SetState handler bumped FRun or moved the interface to
    // another state.
    const std::uint64_t run = FRun;
    SetState(state);
    return run == FRun && FState == state;
}

void TYRInterface::Send(std::uint8_t command) {
    if (!FPort->write(EncodeYRCommand(command))) {
        DebugLine(Printf("TYRInterface : command %d not sent on %s", command, FPort->settings().portName.c_str()));
    }
}

bool TYRInterface::AskCancel() {
    bool cancel = false;
    // cancel starts false and a handler sets it to end the wait; with no handler set, a wait ends
    // only by a frame or its timeout.
    if (auto handler = OnWaiting) handler(*this, cancel);
    return cancel;
}

// Milliseconds since FWaitStart on the injected clock.
std::int64_t TYRInterface::Waited() const { return FClock->tickMs() - FWaitStart; }

bool TYRInterface::Receiving() const {
    // False once the port is shut or the interface is closing or closed, so a handler's close
    // stops frame handling at once.
    return FPort->isActive() && FState != dvsClosing && FState != dvsClosed;
}

std::string TYRInterface::PortListText() const {
    std::string text;
    // Each port is followed by CR LF.
    for (const std::string& port : FPortList) text += port + "\r\n";
    return text;
}

void TYRInterface::DumpBuffer() const {
    // The dump is skipped when nothing would receive it.
    if (!OnDebugLine && !DebugLogEnabled()) return;
    const auto buffer = FReader.Buffer();
    // The buffer counts as binary if any byte is not tab, LF, CR or printable ASCII; the FF FF
    // header of any frame makes it binary.
    const bool binary = std::any_of(buffer.begin(), buffer.end(), [](std::uint8_t b) {
        return !(b == 9 || b == 10 || b == 13 || (b >= 32 && b <= 126));
    });
    std::string text = "ComPortRxCluster : Buffer = (" + std::to_string(buffer.size()) + ") ";
    if (binary) {
        // A zero byte is written as "0 ", every other byte as two hex digits, so {00, 0A} becomes
        // "0 0A ". The raw bytes follow the hex in either case.
        for (std::uint8_t b : buffer) text += b == 0 ? std::string("0 ") : Printf("%02X ", b);
    }
    text.append(buffer.begin(), buffer.end());
    // Long dumps are cut into 250-character lines; a 600-character text gives lines of 250, 250
    // and 100.
    for (std::size_t at = 0; at < text.size(); at += DumpPiece) DebugLine(text.substr(at, DumpPiece));
}

}  // namespace pelm
