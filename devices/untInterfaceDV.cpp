#include "devices/untInterfaceDV.h"

#include "devices/demoresource.h"

#include <algorithm>

#include "core/qdUtils.h"
#include "core/qdVersion.h"
#include "core/untHost.h"

namespace pelm {

namespace {

// "<program>.dat" beside the program.
std::string DefaultDemoDataFile() {
    std::string name = GetAppFileName();
    const std::size_t slash = name.find_last_of('/');
    const std::size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) name.erase(dot);
    return name.empty() ? std::string() : name + ".dat";
}

}  // namespace

TDVInterface::TDVInterface(InterfaceEnv env)
    : TInterface(std::move(env)),
      calc_(),
      decoder_(calc_),
      demo_(calc_),
      DoCalculate(calc_.Settings.DoCalculate),
      ElastConst(calc_.Settings.ElastConst),
      Inertia(calc_.Settings.Inertia),
      Link(calc_.Settings.Link),
      Magnets(calc_.Settings.Magnets),
      Tension(calc_.Settings.Tension),
      StrokeTrigger(calc_.Settings.StrokeTrigger),
      ThresHold(calc_.Settings.ThresHold),
      RawHeartRate(calc_.Settings.RawHeartRate),
      DemoFast(demo_.DemoFast),
      StrictProtocol(decoder_.StrictProtocol),
      DemoDataFile(DefaultDemoDataFile()),
      DemoResource(BuiltInDemoData()) {
    FInterfaceType = 1;
    Weight = calc_.Settings.Weight;
    Cog = calc_.Settings.Cog;
    BoatType = calc_.Settings.BoatType;

    // Every event the computing objects raise runs synchronously inside the receive
    // path or the playback timer; they ask for the state again after each one, so a
    // handler that closes the interface ends the work at once.
    calc_.State = [this] { return FState; };
    calc_.OnStartingStroke = [this] { RaiseStateEvent(dvsStartingStroke); };
    calc_.OnForceData = [this](int puls, double length, double force, double deltaTime) {
        if (auto handler = OnForceData) handler(*this, puls, length, force, deltaTime);
    };
    calc_.OnStrokeData = [this](const TVtgStrokeData& data) {
        StrokeData = data;
        if (auto handler = OnStrokeData) handler(*this, StrokeData);
    };
    calc_.OnStartingRecover = [this] { RaiseStateEvent(dvsStartingRecover); };
    calc_.OnRawData = [this](double wheel, int heartRaw, int heartCorrected) {
        if (auto handler = OnRawData) handler(*this, wheel, heartRaw, heartCorrected);
    };
    calc_.OnWriteRawLog = [this](double, int) { WriteRawLog(); };
    calc_.OnBeep = [] { Host().beep(); };

    decoder_.State = [this] { return FState; };
    decoder_.PortActive = [this] { return FPort->isActive(); };
    decoder_.OnProtocolError = [this] {
        if (auto handler = OnProtocolError) handler(*this);
    };
    decoder_.OnValidFrame = [this](TPelmProtocol protocol) {
        Protocol = protocol;
        FValidData = true;
        if (FState == dvsOpening) SetState(dvsOpened);
    };
    decoder_.OnDebug = [this](const std::string& line) { DebugLine(line); };

    demo_.State = [this] { return FState; };
    demo_.OnValidData = [this] {
        FDataSeen = true;
        FValidData = true;
        if (FState == dvsOpening) SetState(dvsOpened);
    };
    demo_.OnEndOfData = [this] { Close(); };
    demo_.OnError = [this](const std::string& message) { ShowError(message); };
}

void TDVInterface::Destroy() {
    DebugLine("TDVInterface.Destroy");
    TInterface::Destroy();
}

// ---- Raw log ----

void TDVInterface::StartRawLog() {
    if (FRawLogOpen) StopRawLog();
    if (FRawLogFileName.empty()) return;
    std::string message;
    if (!rawLog_.Open(FRawLogFileName, GetProgramVersion(), message)) throw PelmError(message);
    FRawLogOpen = true;
}

void TDVInterface::WriteRawLog() {
    if (!FRawLogOpen) return;
    std::string message;
    const auto heart = static_cast<std::uint8_t>(std::clamp(calc_.HeartRaw, 0, 255));
    if (!rawLog_.Write(heart, calc_.Interval, message)) ShowError(message);
}

void TDVInterface::StopRawLog() {
    if (!FRawLogOpen) return;
    FRawLogOpen = false;
    std::string message;
    if (!rawLog_.Close(message)) ShowError(message);
}

// ---- Serial source ----

void TDVInterface::ComPortOpen() {
    if (FPortName.empty()) throw PelmError("No source selected");
    FDataSeen = false;
    FValidData = false;
    decoder_.Reset();
    if (FPort->isActive()) ComPortClose();
    if (FWaitForData) {
        StopTimer();
        StartTimer(NoDataTimeoutMs, [this] { NoDataTimeout(); });
    }
    FPort->settings().portName = FPortName;
    FPort->clearRx();
    // A port that fails to open has reported it (and closed the interface) already.
    if (!FPort->open()) return;
    FPort->setRts(RTS);
    FPort->setDtr(DTR);
    PortOpened();
    if (!FPort->isActive()) return;  // PortOpened reported an error and closed
    if (FWaitForData) {
        // Port data, the time-out and user input all run inside this wait.
        while (TimerEnabled() && !FValidData) Host().delay(10);
        StopTimer();
    }
}

void TDVInterface::NoDataTimeout() {
    FTimer->setEnabled(false);
    Host().beep();
    if (!FWaitForData || FValidData) return;
    const std::string message = FDataSeen ? "ComPort : No valid data" : "ComPort : No data";
    // Not closed: the port stays open in dvsOpening. The message goes to the host when
    // no handler is set; it never leaves the timer as an exception.
    if (auto handler = OnError) {
        handler(*this, message);
    } else {
        ShowHostError(message);
    }
}

void TDVInterface::ComPortRxCluster() {
    TInterface::ComPortRxCluster();
    if (FReceiving) return;  // the running pass below drains this cluster too
    struct ReceiveGuard {
        bool& flag;
        explicit ReceiveGuard(bool& f) : flag(f) { flag = true; }
        ~ReceiveGuard() { flag = false; }
    } guard(FReceiving);
    FDataSeen = true;
    // Clusters that arrived while a handler ran (inside a Delay) are queued in the
    // port; they are all read here, in order, so the receive path never falls behind.
    ISerialPort::Bytes cluster;
    // FValidData is set by the first match (OnValidFrame) and cleared by Close, which a
    // handler may have run meanwhile; it is not copied back from the decoder here.
    while (FPort->isActive() && FPort->readCluster(cluster)) {
        decoder_.Feed(cluster, FClock->tickMs());
        // Only a match changes Protocol: a cluster of noise keeps the last recognised one.
        if (decoder_.ValidData()) Protocol = decoder_.Protocol();
    }
}

// ---- Demonstration source ----

void TDVInterface::DemoOpen() {
    FDataSeen = false;
    FValidData = false;
    const TPelmProtocol chosen = DemoPlayer::ChooseProtocol(ProtocolSet, Protocol);
    const TPelmProtocol before = Protocol;
    Protocol = chosen;  // visible to the handlers of the first record's dvsOpened
    const DemoTimerRequest request = demo_.Open(DemoDataFile, DemoResource, FClock->tickMs());
    if (request.kind == DemoTimerRequest::Stop) {
        // The data could not be opened: reported and closed, nothing further changes.
        Protocol = before;
        return;
    }
    if (request.kind == DemoTimerRequest::Playback) {
        FPortName = "DEMO";
        StartTimer(static_cast<unsigned>(std::max(request.IntervalMs, 0)), [this] { DemoTimer(); });
    } else {
        StartTimer(static_cast<unsigned>(std::max(request.IntervalMs, 0)), nullptr);
    }
}

void TDVInterface::DemoClose() { demo_.Close(); }

bool TDVInterface::DemoRead() { return demo_.Read(); }

void TDVInterface::DemoProcess() { demo_.Process(FClock->tickMs()); }

void TDVInterface::DemoTimer() {
    FTimer->setEnabled(false);
    if (!Running() || FState == dvsPausing || FState == dvsPaused) return;
    ApplyDemoRequest(demo_.Timer(FClock->tickMs()));
}

void TDVInterface::ApplyDemoRequest(const DemoTimerRequest& request) {
    // A handler may have closed or paused the interface meanwhile: then the timer
    // stays as Close or Pause left it.
    if (request.kind != DemoTimerRequest::Playback || !FTimerExists) return;
    if (!Running() || FState == dvsPausing || FState == dvsPaused) return;
    FTimer->setInterval(static_cast<unsigned>(std::max(request.IntervalMs, 1)));
    FTimer->setEnabled(true);
}

// ---- Life cycle ----

void TDVInterface::Prepare() {
    StartRawLog();
    calc_.Settings.Weight = Weight;
    calc_.Settings.Cog = Cog;
    calc_.Settings.BoatType = BoatType;
    decoder_.ProtocolSet = ProtocolSet;
    decoder_.Reset();
    calc_.Prepare(FClock->tickMs());
}

void TDVInterface::Pause() {
    if (FState < dvsOpened || FState == dvsPausing || FState == dvsPaused) return;
    FErrorShown = false;
    try {
        SetState(dvsPausing);
        if (!Running()) return;  // a handler closed the interface
        if (FSource == SourceDemo && FTimerExists) FTimer->setEnabled(false);
        SetState(dvsPaused);
    } catch (const std::exception& e) {
        ShowError(e.what());
    }
}

void TDVInterface::Continue() {
    if (FState != dvsPaused) return;
    try {
        SetState(dvsContinueing);
        if (!Running()) return;
        if (FSource == SourceDemo) {
            demo_.Restart(FClock->tickMs());
            if (FTimerExists) FTimer->setEnabled(true);
        }
        SetState(dvsContinued);
        if (!Running()) return;
        SetState(dvsOpened);
    } catch (const std::exception& e) {
        ShowError(e.what());
    }
}

void TDVInterface::Reset() {
    DebugLine("TDVInterface.Reset");
    if (FState == dvsOpened) calc_.ResetCalculation(FClock->tickMs());
}

void TDVInterface::Close() {
    DebugLine("TDVInterface.Close");
    if (FState == dvsClosing || FState == dvsClosed) return;
    // Called from a handler of the calculation, the current pulse is not processed
    // again: the calculation sees the closed state after the event and stops itself.
    try {
        StopTimer();
        SetState(dvsClosing);
        StopRawLog();
        if (FSource == SourceSerial) {
            ComPortClose();
        } else if (FSource == SourceDemo) {
            DemoClose();
        }
        calc_.Stop();
        FValidData = false;
        FDataSeen = false;
        SetState(dvsClosed);
    } catch (const std::exception& e) {
        ShowError(e.what());
    }
}

}  // namespace pelm
