/*
 * Encodes commands for the monitor and decodes its frames. A frame is two FF bytes, a size byte
 * counting the type and the payload, the type, the payload, an XOR check byte and two FE bytes.
 * YRFrameReader collects received bytes and drops noise before a header. It validates each
 * complete frame against the FrameKinds table and the ExpectedTypes mask, and keeps the last valid
 * frame. The decoders check a frame's type and size again before they read fixed little-endian
 * offsets into workout settings, stroke data, force curves or workout totals.
 */
#include "devices/yrframes.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "core/qdUtils.h"

namespace pelm {

namespace {

constexpr std::uint8_t HeaderByte = 0xFF;
constexpr int HeaderWord = 0xFFFF;
constexpr int FooterWord = 0xFEFE;
// Offsets of the size and type bytes, right after the two header bytes.
constexpr std::size_t SizeAt = 2;
constexpr std::size_t TypeAt = 3;

struct FrameKind {
    std::uint8_t type;
    std::uint8_t size;
    const char* name;
};
// Each size counts the type byte plus the payload, so 71 for the alive frame's 70 identification
// bytes. A type missing here never validates.
constexpr FrameKind FrameKinds[] = {
    {YRM_ALIVE, 71, "YRM_ALIVE"},
    {YRM_STARTWORKOUT, 9, "YRM_STARTWORKOUT"},
    {YRM_STROKEFINISHED, 87, "YRM_STROKEFINISHED"},
    {YRM_WORKOUTFINISHED, 17, "YRM_WORKOUTFINISHED"},
    {YRM_WORKOUTCANCELED, 1, "YRM_WORKOUTCANCELED"},
};

// Linear search over the five kinds; nullptr for any other type.
const FrameKind* KindOf(std::uint8_t type) {
    for (const FrameKind& k : FrameKinds)
        if (k.type == type) return &k;
    return nullptr;
}

// Little-endian: bytes 34 12 at the offset give 0x1234.
std::uint16_t Word(std::span<const std::uint8_t> f, std::size_t at) {
    return static_cast<std::uint16_t>(f[at] | (f[at + 1] << 8));
}

// Little-endian 32-bit, lowest byte first.
std::uint32_t DWord(std::span<const std::uint8_t> f, std::size_t at) {
    return static_cast<std::uint32_t>(f[at]) | (static_cast<std::uint32_t>(f[at + 1]) << 8) |
           (static_cast<std::uint32_t>(f[at + 2]) << 16) | (static_cast<std::uint32_t>(f[at + 3]) << 24);
}

// Whether frame is a whole frame of that type (its checks were made when it was received).
bool IsFrameOf(std::span<const std::uint8_t> frame, std::uint8_t type) {
    // Size 0 means an unknown type, which is never a frame. Both the total length and the size
    // byte must match the table.
    const std::uint8_t size = YRFrameSize(type);
    return size != 0 && frame.size() == size + YRFrameOverhead && frame[TypeAt] == type &&
           frame[SizeAt] == size;
}

// Truncates output past 511 characters, like the interface's own helper.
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
// Indexed by the monitor's kind code: 0 strokes, 1 energy, 2 distance, 3 time, and for limits
// only, 4 intervals.
constexpr IniField LimitFields[] = {&TVtgIni::LimitStrokes, &TVtgIni::LimitEnergy, &TVtgIni::LimitDistance,
                                    &TVtgIni::LimitTime, &TVtgIni::LimitIntervals};
constexpr IniField WorkFields[] = {&TVtgIni::WorkStrokes, &TVtgIni::WorkEnergy, &TVtgIni::WorkDistance,
                                   &TVtgIni::WorkTime};
constexpr IniField RestFields[] = {&TVtgIni::RestStrokes, &TVtgIni::RestEnergy, &TVtgIni::RestDistance,
                                   &TVtgIni::RestTime};

// N comes from the array, so limit kinds 0 to 4 and work or rest kinds 0 to 3 are stored; kind 4
// sets LimitIntervals but no work or rest field.
template <std::size_t N>
void SetByKind(TVtgIni& ini, const IniField (&fields)[N], int kind, int value) {
    // A kind the monitor does not define has no field: the value is not stored.
    if (kind >= 0 && static_cast<std::size_t>(kind) < N) ini.*fields[kind] = value;
}

}  // namespace

// ---- Frames ----

std::uint8_t YRFrameSize(std::uint8_t type) {
    // Returns 0 for a type not in the table.
    const FrameKind* k = KindOf(type);
    return k ? k->size : 0;
}

std::string YRFrameName(std::uint8_t type) {
    const FrameKind* k = KindOf(type);
    // Returns an empty name for a type not in the table.
    return k ? k->name : "";
}

std::uint8_t XorChecksum(std::span<const std::uint8_t> bytes) {
    // XOR of every byte; an empty span gives 0.
    std::uint8_t x = 0;
    for (std::uint8_t b : bytes) x ^= b;
    return x;
}

std::uint8_t XorChecksumOf(std::span<const std::uint8_t> frame, std::size_t offset, std::size_t count) {
    // A range beyond the frame yields 0 instead of reading past it. Comparing count with size
    // minus offset keeps offset plus count from overflowing.
    if (offset > frame.size() || count > frame.size() - offset) return 0;
    return XorChecksum(frame.subspan(offset, count));
}

std::vector<std::uint8_t> EncodeYRCommand(std::uint8_t type, std::span<const std::uint8_t> payload) {
    // The payload is cut to 254 bytes so that size never exceeds 255. A 3-byte payload gives size
    // 4, with the footer at indices 8 and 9; an empty payload gives size 1.
    const std::size_t size = std::min<std::size_t>(payload.size(), 254) + 1;
    // Sized once and filled in place: header, size, type, payload, check, footer.
    std::vector<std::uint8_t> f(size + YRFrameOverhead);
    f[0] = HeaderByte;
    f[1] = HeaderByte;
    f[SizeAt] = static_cast<std::uint8_t>(size);
    f[TypeAt] = type;
    // Copies only the payload bytes that were kept; the size byte already counts the type.
    std::copy_n(payload.begin(), size - 1, f.begin() + TypeAt + 1);
    f[TypeAt + size] = XorChecksumOf(f, TypeAt, size);  // the Size byte is not covered
    f[TypeAt + size + 1] = 0xFE;
    f[TypeAt + size + 2] = 0xFE;
    return f;
}

bool IniFromStartFrame(std::span<const std::uint8_t> frame, TVtgIni& ini) {
    // Anything but a whole start frame is rejected and ini is left as it was.
    if (!IsFrameOf(frame, YRM_STARTWORKOUT)) return false;
    // Fields the frame does not carry are reset, then the same two fixed values are set for every
    // start frame.
    ini = TVtgIni{};
    ini.Weight = 85;
    ini.MachineModel = 2;
    // Byte 4 holds the limit kind and bytes 5 to 6 its value; byte 7 the interval kind, bytes 8 to
    // 9 the work value and bytes 10 to 11 the rest value.
    ini.LimitKind = frame[4];
    // With frame[4] = 3 and bytes 5 to 6 equal to 08 07, LimitTime becomes 0x0708 = 1800.
    SetByKind(ini, LimitFields, frame[4], Word(frame, 5));
    ini.IntervalBy = frame[7];
    ini.WorkValue = Word(frame, 8);
    // The work value and the rest value are both placed by the interval kind in byte 7.
    SetByKind(ini, WorkFields, frame[7], ini.WorkValue);
    ini.RestValueEntered = Word(frame, 10);
    SetByKind(ini, RestFields, frame[7], ini.RestValueEntered);
    return true;
}

bool StrokeFromFrame(std::span<const std::uint8_t> frame, float& energySum, TVtgStrokeData& stroke,
                     TVtgForceCurve& curve) {
    if (!IsFrameOf(frame, YRM_STROKEFINISHED)) return false;
    auto w = [&](std::size_t at) { return static_cast<float>(Word(frame, at)); };
    // The caller's running total grows before the fields are computed, so AveragePower includes
    // this stroke.
    energySum += w(16);
    stroke = TVtgStrokeData{};
    stroke.StrokeNumber = Word(frame, 4);
    stroke.Power = w(6) / 10;
    // Running energy over the elapsed time, whose word is in tenths: energySum 1500 with time word
    // 300 gives 1500 / 30 = 50.
    stroke.AveragePower = SafeDivide(energySum, w(10) / 10);
    stroke.StrokeRate = w(8);
    stroke.Time = w(10) / 10;
    stroke.StrokeLength = w(12);
    stroke.Distance = w(14);
    // Time per 500 units of the distance word: Time 120 over Distance 400 gives 0.3 × 500 = 150.
    stroke.Time500 = SafeDivide(stroke.Time, stroke.Distance) * 500;
    stroke.Energy = w(16);
    stroke.EnergySum = energySum / 1000;
    stroke.Pulse = w(18);
    // Drive over the word the monitor sends beside it, as the monitor's makers define
    // the ratio; it has not been checked against a monitor whether that is the recovery.
    stroke.DriveRecoveryRatio = SafeDivide(w(20), w(22));
    stroke.KValue = w(24);
    stroke.IntervalNumber = Word(frame, 26);
    // The word used as the ratio's numerator, divided by 100.
    stroke.DriveTime = w(20) / 100;
    stroke.DistancePerStroke = w(28);

    curve = TVtgForceCurve{};
    curve.StrokeNumber = stroke.StrokeNumber;
    curve.HasData = 1;
    // One byte per sample from offset 30, each scaled by 10, so byte 25 gives sample 250.
    for (int i = 0; i < YRForceSamples; ++i)
        curve.Samples[i] = static_cast<std::uint16_t>(frame[30 + static_cast<std::size_t>(i)] * 10);
    return true;
}

bool WorkoutFromFrame(std::span<const std::uint8_t> frame, TVtgWorkout& workout) {
    if (!IsFrameOf(frame, YRM_WORKOUTFINISHED)) return false;
    workout = TVtgWorkout{};
    // Little-endian 32-bit words at offsets 8, 12 and 16. Energy is divided by 1000; distance and
    // time are divided by 10.
    workout.Energy = static_cast<float>(DWord(frame, 8)) / 1000;
    workout.Distance = static_cast<float>(DWord(frame, 12)) / 10;
    // Seconds and watts, as every workout record holds them.
    workout.Time = static_cast<float>(DWord(frame, 16)) / 10;
    // Energy is taken back to its unscaled value before dividing by the time: a word of 60000 with
    // a time word of 6000 gives 60000 / 600 = 100.
    workout.AveragePower = SafeDivide(workout.Energy * 1000, workout.Time);
    return true;
}

void SmoothForceCurve(TVtgForceCurve& curve, int smoothing) {
    // Modes other than 1 and 2 leave the curve as it is.
    if (smoothing != 1 && smoothing != 2) return;
    // The copy makes every average read unsmoothed neighbours.
    const TVtgForceCurve c = curve;
    constexpr int last = CurveSampleCount - 1;
    // Mode 1 averages each sample with the next one, so 100 and 200 give 150, and it leaves only
    // the last sample unchanged. Mode 2 averages the three samples around i and keeps the first
    // and last samples.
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
    // ExpectedTypes is kept; only the buffered bytes and the last frame are forgotten.
    buffer_.clear();
    frameLength_ = 0;
    receivedType_ = 0;
}

std::size_t YRFrameReader::Append(std::span<const std::uint8_t> data) {
    // Takes only what fits below MaxBuffered: with 10 bytes free and 25 offered, 10 are taken. The
    // inner min stops the subtraction from wrapping if the buffer is already over the limit.
    const std::size_t n = std::min(data.size(), MaxBuffered - std::min(MaxBuffered, buffer_.size()));
    buffer_.insert(buffer_.end(), data.begin(), data.begin() + static_cast<std::ptrdiff_t>(n));
    return n;
}

YRCheck YRFrameReader::CheckForFrame() {
    YRCheck result;
    // Each check starts with no received type, so a failed check never reports the previous frame.
    receivedType_ = 0;
    std::size_t p = 0;
    // Finds the first FF FF that still leaves room for a minimal frame behind it.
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
        // Each dropped byte counts as one protocol error: three noise bytes make the interface
        // raise OnProtocolError three times.
        result.errors = p;
    }
    if (buffer_.size() >= YRMinFrameLength && buffer_[0] == HeaderByte && buffer_[1] == HeaderByte) {
        // The length comes from the size byte, so even a corrupt size makes the frame wait until
        // that many bytes are buffered.
        const std::size_t length = buffer_[SizeAt] + YRFrameOverhead;
        if (buffer_.size() >= length) {
            if (ValidFrame(length)) {
                receivedType_ = static_cast<std::uint8_t>(buffer_[TypeAt] - 0x80);
                std::copy_n(buffer_.begin(), length, frame_.begin());
                frameLength_ = length;
                result.type = receivedType_;
                Debug(Printf("CheckForFrame : FrameReceived %d ($%x)", buffer_[TypeAt], buffer_[TypeAt]));
            } else {
                // An invalid complete frame counts one error, and its whole claimed length is
                // dropped, not just its header.
                ++result.errors;
                Debug(Printf("CheckForFrame : No valid frame; received %d ($%x), expected %s. Clearing first %d "
                             "bytes from buffer",
                             buffer_[TypeAt], buffer_[TypeAt], ExpectedList().c_str(), static_cast<int>(length)));
            }
            buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(length));
            result.progress = true;
        }
    }
    // protocolErrors_ is the reader's running total over every check.
    protocolErrors_ += result.errors;
    return result;
}

bool YRFrameReader::ValidFrame(std::size_t length) {
    // Checks run in order: known type, header, type, size against the table, check byte, footer,
    // and finally whether the current stage expects the type. A well-formed but unexpected frame
    // fails only at that last step, without a member message.
    const std::uint8_t type = buffer_[TypeAt];
    const FrameKind* kind = KindOf(type);
    if (!kind) return false;
    const std::string name = std::string("oFrame") + kind->name;
    const std::size_t size = buffer_[SizeAt];
    const std::span<const std::uint8_t> f(buffer_.data(), length);
    if (type == YRM_ALIVE && !ValidMember(Word(f, 0), HeaderWord, name, "iHeader")) return false;
    if (!ValidMember(type, kind->type, name, "iType")) return false;
    if (!ValidMember(static_cast<int>(size), kind->size, name, "iSize")) return false;
    // The check byte follows the payload at offset size + 3 and is compared with the XOR of the
    // size byte, the type and the payload.
    if (!ValidMember(f[size + 3], XorChecksumOf(f, SizeAt, size + 1), name, "iCRC")) return false;
    if (!ValidMember(Word(f, size + 4), FooterWord, name, "iFooter")) return false;
    return (ExpectedTypes & YRTypeBit(type)) != 0;
}

// A mismatch is logged with the frame and member name before returning false.
bool YRFrameReader::ValidMember(int received, int expected, const std::string& frameName, const char* member) const {
    if (received == expected) return true;
    Debug(Printf("ValidFrameMember : Invalid value for %s; received %d ($%x), expected %d ($%x)",
                 (frameName + "." + member).c_str(), received, received, expected, expected));
    return false;
}

std::string YRFrameReader::ExpectedList() const {
    std::string list;
    // Bits 0 to 7 stand for wire codes 0x80 to 0x87; bits 1 and 4 give "129 ($81) or 132 ($84)".
    for (int n = 0; n < 8; ++n) {
        if (!(ExpectedTypes & (1u << n))) continue;
        if (!list.empty()) list += " or ";
        list += Printf("%d ($%x)", 0x80 + n, 0x80 + n);
    }
    return list;
}

void YRFrameReader::Debug(const std::string& line) const {
    // Without a handler, messages are dropped.
    if (OnDebug) OnDebug(line);
}

void FilterYRPorts(IUsbPortInfoSource& source, std::vector<std::string>& list) {
    // Ports are kept in the USB source's order, not the list's. A listed port that is not reported
    // with the monitor's ids is removed, and a reported port missing from the list is not added.
    std::vector<std::string> kept;
    for (const UsbPortInfo& info : source.usbPorts()) {
        if (!info.hasUsbIds || info.vendorId != YRVendorId || info.productId != YRProductId)
            continue;
        // Device names are case-sensitive: only the exact name is the same port.
        if (std::find(list.begin(), list.end(), info.portName) != list.end()) kept.push_back(info.portName);
    }
    list = std::move(kept);
}

}  // namespace pelm
