#pragma once
// The frames of the slider maker's USB training monitor, with no port: the check byte of
// each direction, the receive buffer that finds, validates and removes frames, and what
// the monitor's frames say in the training records.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "core/untTypes.h"
#include "devices/untInterfaceD3.h"

namespace pelm {

// ---- Frames ----
// FF FF | Size | Type | Size-1 payload bytes | check | FE FE, little-endian words.

enum : std::uint8_t {
    YRM_ALIVE = 0x81,
    YRM_STARTWORKOUT = 0x82,
    YRM_STROKEFINISHED = 0x83,
    YRM_WORKOUTFINISHED = 0x84,
    YRM_WORKOUTCANCELED = 0x85,
};

enum : std::uint8_t { YRCmdAlive = 1, YRCmdAccept = 2, YRCmdStop = 3 };

constexpr std::size_t YRFrameOverhead = 6;          // header, size, check, footer
constexpr std::size_t YRMinFrameLength = 7;
constexpr std::size_t YRMaxFrameLength = 255 + YRFrameOverhead;
constexpr std::size_t YRStrokeFrameLength = 93;
constexpr int YRForceSamples = 60;

// The Size byte each monitor frame must carry; 0 for a type the monitor never sends.
std::uint8_t YRFrameSize(std::uint8_t type);
// "YRM_ALIVE", ...; empty for an unknown type.
std::string YRFrameName(std::uint8_t type);
// The expected-types bit of a monitor frame type (bit n for type $80 + n).
constexpr std::uint8_t YRTypeBit(std::uint8_t type) {
    return type > 0x80 && type < 0x88 ? static_cast<std::uint8_t>(1u << (type - 0x80)) : 0;
}

// XOR of all bytes; a received frame's check byte covers Size through the last payload byte.
std::uint8_t XorChecksum(std::span<const std::uint8_t> bytes);
// XOR of count bytes from offset (0 when they are not all there); a sent frame's check
// byte covers Type through the last payload byte, without the Size byte.
std::uint8_t XorChecksumOf(std::span<const std::uint8_t> frame, std::size_t offset, std::size_t count);
// A host command frame (7 bytes for a command without payload).
std::vector<std::uint8_t> EncodeYRCommand(std::uint8_t type, std::span<const std::uint8_t> payload = {});

// What the monitor's frames carry, mapped to the training records. Each takes a whole
// valid frame of its type and returns false (leaving the outputs alone) for anything else.
bool IniFromStartFrame(std::span<const std::uint8_t> frame, TVtgIni& ini);
// energySum (J) is the interface's running sum: the stroke's energy is added to it.
bool StrokeFromFrame(std::span<const std::uint8_t> frame, float& energySum, TVtgStrokeData& stroke,
                     TVtgForceCurve& curve);
bool WorkoutFromFrame(std::span<const std::uint8_t> frame, TVtgWorkout& workout);
// 0 none, 1 mean of each sample and the next, 2 mean of the sample and both neighbours;
// the last sample keeps its value, any other smoothing changes nothing.
void SmoothForceCurve(TVtgForceCurve& curve, int smoothing);

// What one look at the receive buffer found.
struct YRCheck {
    bool progress = false;     // bytes were removed: look again
    std::uint8_t type = 0;     // a valid expected frame's type minus $80; 0 none
    std::size_t errors = 0;    // protocol errors: bytes before a header, a rejected frame
};

// The receive buffer: finds, validates and removes one frame per look. It never holds
// more than MaxBuffered bytes; Append takes only what fits, and a look always leaves room.
class YRFrameReader {
public:
    static constexpr std::size_t MaxBuffered = 1024;

    std::uint8_t ExpectedTypes = 0;                   // YRTypeBit mask
    std::function<void(const std::string&)> OnDebug;  // diagnostic lines

    void Reset();
    // Appends as many leading bytes as fit; returns how many were taken.
    std::size_t Append(std::span<const std::uint8_t> data);
    YRCheck CheckForFrame();

    std::uint8_t ReceivedType() const { return receivedType_; }
    // The last valid frame, whole.
    std::span<const std::uint8_t> Frame() const { return {frame_.data(), frameLength_}; }
    std::span<const std::uint8_t> Buffer() const { return buffer_; }
    std::size_t Buffered() const { return buffer_.size(); }
    std::uint64_t ProtocolErrors() const { return protocolErrors_; }

private:
    bool ValidFrame(std::size_t length);
    bool ValidMember(int received, int expected, const std::string& frameName, const char* member) const;
    void Debug(const std::string& line) const;
    std::string ExpectedList() const;

    std::vector<std::uint8_t> buffer_;
    std::array<std::uint8_t, YRMaxFrameLength> frame_{};
    std::size_t frameLength_ = 0;
    std::uint8_t receivedType_ = 0;
    std::uint64_t protocolErrors_ = 0;
};

constexpr std::uint16_t YRVendorId = 0x10C4;
constexpr std::uint16_t YRProductId = 0x82BA;

// Keeps the ports of attached monitors that are in list, in the source's order.
void FilterYRPorts(IUsbPortInfoSource& source, std::vector<std::string>& list);

}  // namespace pelm
