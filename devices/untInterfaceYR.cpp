#include "devices/untInterfaceYR.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "core/qdUtils.h"

namespace pelm {

namespace {

constexpr std::uint8_t HeaderByte = 0xFF;
constexpr int HeaderWord = 0xFFFF;
constexpr int FooterWord = 0xFEFE;
constexpr std::size_t SizeAt = 2;
constexpr std::size_t TypeAt = 3;
constexpr std::size_t PayloadAt = 4;
constexpr std::size_t IdentificationLength = 70;
constexpr std::size_t DumpPiece = 250;

struct FrameKind {
    std::uint8_t type;
    std::uint8_t size;
    const char* name;
};
constexpr FrameKind FrameKinds[] = {
    {YRM_ALIVE, 71, "YRM_ALIVE"},
    {YRM_STARTWORKOUT, 9, "YRM_STARTWORKOUT"},
    {YRM_STROKEFINISHED, 87, "YRM_STROKEFINISHED"},
    {YRM_WORKOUTFINISHED, 17, "YRM_WORKOUTFINISHED"},
    {YRM_WORKOUTCANCELED, 1, "YRM_WORKOUTCANCELED"},
};

const FrameKind* KindOf(std::uint8_t type) {
    for (const FrameKind& k : FrameKinds)
        if (k.type == type) return &k;
    return nullptr;
}

std::uint16_t Word(std::span<const std::uint8_t> f, std::size_t at) {
    return static_cast<std::uint16_t>(f[at] | (f[at + 1] << 8));
}

std::uint32_t DWord(std::span<const std::uint8_t> f, std::size_t at) {
    return static_cast<std::uint32_t>(f[at]) | (static_cast<std::uint32_t>(f[at + 1]) << 8) |
           (static_cast<std::uint32_t>(f[at + 2]) << 16) | (static_cast<std::uint32_t>(f[at + 3]) << 24);
}

// Whether frame is a whole frame of that type (its checks were made when it was received).
bool IsFrameOf(std::span<const std::uint8_t> frame, std::uint8_t type) {
    const std::uint8_t size = YRFrameSize(type);
    return size != 0 && frame.size() == size + YRFrameOverhead && frame[TypeAt] == type &&
           frame[SizeAt] == size;
}

[[gnu::format(printf, 1, 2)]] std::string Printf(const char* format, ...) {
    char buffer[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}

// The record fields a limit, work or rest value goes to, by the monitor's kind code.
using IniField = std::int32_t TVtgIni::*;
constexpr IniField LimitFields[] = {&TVtgIni::LimitStrokes, &TVtgIni::LimitEnergy, &TVtgIni::LimitDistance,
                                    &TVtgIni::LimitTime, &TVtgIni::LimitIntervals};
constexpr IniField WorkFields[] = {&TVtgIni::WorkStrokes, &TVtgIni::WorkEnergy, &TVtgIni::WorkDistance,
                                   &TVtgIni::WorkTime};
constexpr IniField RestFields[] = {&TVtgIni::RestStrokes, &TVtgIni::RestEnergy, &TVtgIni::RestDistance,
                                   &TVtgIni::RestTime};

template <std::size_t N>
void SetByKind(TVtgIni& ini, const IniField (&fields)[N], int kind, int value) {
    // A kind the monitor does not define has no field: the value is not stored.
    if (kind >= 0 && static_cast<std::size_t>(kind) < N) ini.*fields[kind] = value;
}

}  // namespace

// ---- Frames ----

std::uint8_t YRFrameSize(std::uint8_t type) {
    const FrameKind* k = KindOf(type);
    return k ? k->size : 0;
}

std::string YRFrameName(std::uint8_t type) {
    const FrameKind* k = KindOf(type);
    return k ? k->name : "";
}

std::uint8_t XorChecksum(std::span<const std::uint8_t> bytes) {
    std::uint8_t x = 0;
    for (std::uint8_t b : bytes) x ^= b;
    return x;
}

std::uint8_t XorChecksumOf(std::span<const std::uint8_t> frame, std::size_t offset, std::size_t count) {
    if (offset > frame.size() || count > frame.size() - offset) return 0;
    return XorChecksum(frame.subspan(offset, count));
}

std::vector<std::uint8_t> EncodeYRCommand(std::uint8_t type, std::span<const std::uint8_t> payload) {
    const std::size_t size = std::min<std::size_t>(payload.size(), 254) + 1;
    std::vector<std::uint8_t> f = {HeaderByte, HeaderByte, static_cast<std::uint8_t>(size), type};
    f.insert(f.end(), payload.begin(), payload.begin() + static_cast<std::ptrdiff_t>(size - 1));
    f.push_back(XorChecksumOf(f, TypeAt, size));  // the Size byte is not covered
    f.push_back(0xFE);
    f.push_back(0xFE);
    return f;
}

bool IniFromStartFrame(std::span<const std::uint8_t> frame, TVtgIni& ini) {
    if (!IsFrameOf(frame, YRM_STARTWORKOUT)) return false;
    ini = TVtgIni{};
    ini.Weight = 85;
    ini.MachineModel = 2;
    ini.LimitKind = frame[4];
    SetByKind(ini, LimitFields, frame[4], Word(frame, 5));
    ini.IntervalBy = frame[7];
    ini.WorkValue = Word(frame, 8);
    SetByKind(ini, WorkFields, frame[7], ini.WorkValue);
    ini.RestValueEntered = Word(frame, 10);
    SetByKind(ini, RestFields, frame[7], ini.RestValueEntered);
    return true;
}

bool StrokeFromFrame(std::span<const std::uint8_t> frame, float& energySum, TVtgStrokeData& stroke,
                     TVtgForceCurve& curve) {
    if (!IsFrameOf(frame, YRM_STROKEFINISHED)) return false;
    auto w = [&](std::size_t at) { return static_cast<float>(Word(frame, at)); };
    energySum += w(16);
    stroke = TVtgStrokeData{};
    stroke.StrokeNumber = Word(frame, 4);
    stroke.Power = w(6) / 10;
    stroke.AveragePower = SafeDivide(energySum, w(10) / 10);
    stroke.StrokeRate = w(8);
    stroke.Time = w(10) / 10;
    stroke.StrokeLength = w(12);
    stroke.Distance = w(14);
    stroke.Time500 = SafeDivide(stroke.Time, stroke.Distance) * 500;
    stroke.Energy = w(16);
    stroke.EnergySum = energySum / 1000;
    stroke.Pulse = w(18);
    // Drive over the word the monitor sends beside it, as the monitor's makers define
    // the ratio; it has not been checked against a monitor whether that is the recovery.
    stroke.DriveRecoveryRatio = SafeDivide(w(20), w(22));
    stroke.KValue = w(24);
    stroke.IntervalNumber = Word(frame, 26);
    stroke.DriveTime = w(20) / 100;
    stroke.DistancePerStroke = w(28);

    curve = TVtgForceCurve{};
    curve.StrokeNumber = stroke.StrokeNumber;
    curve.HasData = 1;
    for (int i = 0; i < YRForceSamples; ++i)
        curve.Samples[i] = static_cast<std::uint16_t>(frame[30 + static_cast<std::size_t>(i)] * 10);
    return true;
}

bool WorkoutFromFrame(std::span<const std::uint8_t> frame, TVtgWorkout& workout) {
    if (!IsFrameOf(frame, YRM_WORKOUTFINISHED)) return false;
    workout = TVtgWorkout{};
    workout.Energy = static_cast<float>(DWord(frame, 8)) / 1000;
    workout.Distance = static_cast<float>(DWord(frame, 12)) / 10;
    // Seconds and watts, as every workout record holds them.
    workout.Time = static_cast<float>(DWord(frame, 16)) / 10;
    workout.AveragePower = SafeDivide(workout.Energy * 1000, workout.Time);
    return true;
}

void SmoothForceCurve(TVtgForceCurve& curve, int smoothing) {
    if (smoothing != 1 && smoothing != 2) return;
    const TVtgForceCurve c = curve;
    constexpr int last = CurveSampleCount - 1;
    for (int i = 0; i < last; ++i) {
        if (smoothing == 1) {
            curve.Samples[i] = static_cast<std::uint16_t>((c.Samples[i] + c.Samples[i + 1]) / 2);
        } else if (i > 0) {
            curve.Samples[i] =
                static_cast<std::uint16_t>((c.Samples[i - 1] + c.Samples[i] + c.Samples[i + 1]) / 3);
        }
    }
}

// ---- The receive buffer ----

void YRFrameReader::Reset() {
    buffer_.clear();
    frameLength_ = 0;
    receivedType_ = 0;
}

std::size_t YRFrameReader::Append(std::span<const std::uint8_t> data) {
    const std::size_t n = std::min(data.size(), MaxBuffered - std::min(MaxBuffered, buffer_.size()));
    buffer_.insert(buffer_.end(), data.begin(), data.begin() + static_cast<std::ptrdiff_t>(n));
    return n;
}

YRCheck YRFrameReader::CheckForFrame() {
    YRCheck result;
    receivedType_ = 0;
    std::size_t p = 0;
    while (p + YRMinFrameLength <= buffer_.size() && !(buffer_[p] == HeaderByte && buffer_[p + 1] == HeaderByte))
        ++p;
    if (p + YRMinFrameLength > buffer_.size()) {
        // No header where a whole frame could start: only the last six bytes may still
        // begin one.
        if (buffer_.size() >= YRMinFrameLength) p = buffer_.size() - (YRMinFrameLength - 1);
        else p = 0;
    }
    if (p > 0) {
        // Bytes before the first header can never belong to a frame: dropped at once, so
        // a partial frame never holds noise in the buffer.
        buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(p));
        result.progress = true;
        result.errors = p;
    }
    if (buffer_.size() >= YRMinFrameLength && buffer_[0] == HeaderByte && buffer_[1] == HeaderByte) {
        const std::size_t length = buffer_[SizeAt] + YRFrameOverhead;
        if (buffer_.size() >= length) {
            if (ValidFrame(length)) {
                receivedType_ = static_cast<std::uint8_t>(buffer_[TypeAt] - 0x80);
                std::copy_n(buffer_.begin(), length, frame_.begin());
                frameLength_ = length;
                result.type = receivedType_;
                Debug(Printf("CheckForFrame : FrameReceived %d ($%x)", buffer_[TypeAt], buffer_[TypeAt]));
            } else {
                ++result.errors;
                Debug(Printf("CheckForFrame : No valid frame; received %d ($%x), expected %s. Clearing first %d "
                             "bytes from buffer",
                             buffer_[TypeAt], buffer_[TypeAt], ExpectedList().c_str(), static_cast<int>(length)));
            }
            buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(length));
            result.progress = true;
        }
    }
    protocolErrors_ += result.errors;
    return result;
}

bool YRFrameReader::ValidFrame(std::size_t length) {
    const std::uint8_t type = buffer_[TypeAt];
    const FrameKind* kind = KindOf(type);
    if (!kind) return false;
    const std::string name = std::string("oFrame") + kind->name;
    const std::size_t size = buffer_[SizeAt];
    const std::span<const std::uint8_t> f(buffer_.data(), length);
    if (type == YRM_ALIVE && !ValidMember(Word(f, 0), HeaderWord, name, "iHeader")) return false;
    if (!ValidMember(type, kind->type, name, "iType")) return false;
    if (!ValidMember(static_cast<int>(size), kind->size, name, "iSize")) return false;
    if (!ValidMember(f[size + 3], XorChecksumOf(f, SizeAt, size + 1), name, "iCRC")) return false;
    if (!ValidMember(Word(f, size + 4), FooterWord, name, "iFooter")) return false;
    return (ExpectedTypes & YRTypeBit(type)) != 0;
}

bool YRFrameReader::ValidMember(int received, int expected, const std::string& frameName, const char* member) const {
    if (received == expected) return true;
    Debug(Printf("ValidFrameMember : Invalid value for %s; received %d ($%x), expected %d ($%x)",
                 (frameName + "." + member).c_str(), received, received, expected, expected));
    return false;
}

std::string YRFrameReader::ExpectedList() const {
    std::string list;
    for (int n = 0; n < 8; ++n) {
        if (!(ExpectedTypes & (1u << n))) continue;
        if (!list.empty()) list += " or ";
        list += Printf("%d ($%x)", 0x80 + n, 0x80 + n);
    }
    return list;
}

void YRFrameReader::Debug(const std::string& line) const {
    if (OnDebug) OnDebug(line);
}

void FilterYRPorts(IUsbPortInfoSource& source, std::vector<std::string>& list) {
    std::vector<std::string> kept;
    for (const UsbPortInfo& info : source.usbPorts()) {
        if (!info.hasUsbIds || info.vendorId != TYRInterface::VendorId || info.productId != TYRInterface::ProductId)
            continue;
        // Device names are case-sensitive: only the exact name is the same port.
        if (std::find(list.begin(), list.end(), info.portName) != list.end()) kept.push_back(info.portName);
    }
    list = std::move(kept);
}

// ---- The interface ----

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
    FReader.OnDebug = [this](const std::string& line) { DebugLine(line); };
}

void TYRInterface::RefreshPortList() {
    TInterface::RefreshPortList();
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
    Guarded([this] {
        if (FState == dvsSearching) {
            EndSearch(true);
        } else if (FState == dvsStartingWorkout) {
            EndWorkoutWait("Waiting for workout canceled");
        }
    });
}

void TYRInterface::ComPortClose() {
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
    const std::uint64_t run = ++FRun;
    ComPortClose();
    if (run != FRun) return;
    DebugLine("ComPortConnect : Portlist and [used] " + PortListText() + " [" + FPortName + "]");
    StopTimer();
    // A chosen port in the list is the only one tried; it is opened as the list spells it.
    const bool chosen = std::find(FPortList.begin(), FPortList.end(), FPortName) != FPortList.end();
    FCandidates = chosen ? std::vector<std::string>{FPortName} : FPortList;
    if (FCandidates.empty()) {
        EndSearch(false);
        return;
    }
    SearchPort(0);
}

void TYRInterface::SearchPort(std::size_t index) {
    const std::uint64_t run = FRun;
    FCandidate = index;
    ComPortClose();
    if (run != FRun) return;
    FReader.Reset();
    FReader.ExpectedTypes = YRTypeBit(YRM_ALIVE);
    FPort->settings().portName = FCandidates[index];
    FPort->clearRx();
    if (!Enter(dvsSearching)) return;
    // A port that fails to open has reported it, and the report closed the interface.
    if (!FPort->open() || run != FRun) return;
    FWaitStart = FClock->tickMs();
    FRound = 0;
    // The rounds run first: an answer handled at once replaces them with the next wait.
    StartTimer(SearchRoundMs, [this] { SearchRound(); });
    Send(YRCmdAlive);
}

void TYRInterface::SearchRound() {
    const std::uint64_t run = FRun;
    ++FRound;
    if (AliveRepeatRounds > 0 && FRound % AliveRepeatRounds == 0) Send(YRCmdAlive);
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
    const std::uint64_t run = ++FRun;
    StopTimer();
    ComPortClose();
    if (run != FRun) return;
    SetState(canceled ? dvsSearchCanceled : dvsSearchNotFound);
}

void TYRInterface::SearchFound() {
    StopTimer();
    const auto frame = FReader.Frame();
    FIdentification.assign(frame.begin() + PayloadAt, frame.begin() + PayloadAt + IdentificationLength);
    if (!Enter(dvsSearchFound)) return;
    FPortName = FPort->settings().portName;
    if (!Enter(dvsVerifying) || !Enter(dvsVerified) || !Enter(dvsAccepting)) return;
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
    if (cancel || Waited() >= WorkoutStartTimeoutMs) EndWorkoutWait("Waiting for workout canceled");
}

void TYRInterface::EndWorkoutWait(const char* message) {
    const std::uint64_t run = ++FRun;
    StopTimer();
    ComPortClose();
    if (run != FRun) return;
    // Inside a port or timer event the box waits until the event is over.
    ShowHostInfo(message);
}

void TYRInterface::WorkoutStarted() {
    StopTimer();
    IniFromStartFrame(FReader.Frame(), Ini);
    Protocol = dvpYRM;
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
    while (FPort->isActive() && FPort->readCluster(cluster)) {
        std::span<const std::uint8_t> rest(cluster);
        while (!rest.empty() && FPort->isActive()) {
            const std::size_t taken = FReader.Append(rest);
            if (taken == 0) break;  // a handler left the buffer full: the rest is noise to it
            rest = rest.subspan(taken);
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
        for (std::size_t i = 0; i < check.errors && Receiving(); ++i) {
            if (auto handler = OnProtocolError) handler(*this);
        }
        if (check.type != 0 && Receiving()) HandleFrame(static_cast<std::uint8_t>(0x80 + check.type));
        if (!check.progress) break;
    }
}

void TYRInterface::HandleFrame(std::uint8_t type) {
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
    const std::uint64_t run = FRun;
    StrokeFromFrame(FReader.Frame(), FEnergySum, StrokeData, ForceCurve);
    DebugLine("TYRInterface.ComPortRxCluster - FOnStrokeData");
    if (auto handler = OnStrokeData) handler(*this, StrokeData);
    if (run != FRun || FState != dvsWorkoutStarted) return;
    DebugLine("TYRInterface.ComPortRxCluster - FOnForceCurve");
    SmoothForceCurve(ForceCurve, Smoothing);
    if (auto handler = OnForceCurve) handler(*this, ForceCurve);
}

void TYRInterface::WorkoutFinished() {
    WorkoutFromFrame(FReader.Frame(), Workout);
    if (Enter(dvsWorkoutFinished)) ComPortClose();
}

void TYRInterface::WorkoutCanceled() {
    if (Enter(dvsWorkoutCanceled)) ComPortClose();
}

// ---- Helpers ----

bool TYRInterface::Enter(TPelmState state) {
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
    if (auto handler = OnWaiting) handler(*this, cancel);
    return cancel;
}

std::int64_t TYRInterface::Waited() const { return FClock->tickMs() - FWaitStart; }

bool TYRInterface::Receiving() const {
    return FPort->isActive() && FState != dvsClosing && FState != dvsClosed;
}

std::string TYRInterface::PortListText() const {
    std::string text;
    for (const std::string& port : FPortList) text += port + "\r\n";
    return text;
}

void TYRInterface::DumpBuffer() const {
    if (!OnDebugLine && !DebugLogEnabled()) return;
    const auto buffer = FReader.Buffer();
    const bool binary = std::any_of(buffer.begin(), buffer.end(), [](std::uint8_t b) {
        return !(b == 9 || b == 10 || b == 13 || (b >= 32 && b <= 126));
    });
    std::string text = "ComPortRxCluster : Buffer = (" + std::to_string(buffer.size()) + ") ";
    if (binary) {
        for (std::uint8_t b : buffer) text += b == 0 ? std::string("0 ") : Printf("%02X ", b);
    }
    text.append(buffer.begin(), buffer.end());
    for (std::size_t at = 0; at < text.size(); at += DumpPiece) DebugLine(text.substr(at, DumpPiece));
}

}  // namespace pelm
