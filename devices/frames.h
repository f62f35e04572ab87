#pragma once
// The binary wheel-pulse frames (Dvw, DV3W, DOS at 9600 baud) and the slider monitor's
// text lines: recognition in one receive buffer, resynchronisation byte by byte,
// decoding to wheel interval and heart value, and the split of intervals that hide
// missed pulses. Plain C++: the interface hands in each received cluster and the
// current monotonic time; the decoded pulses go straight to the stroke calculator.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/untTypes.h"

namespace pelm {

class StrokeCalculator;

// What one 4-byte binary frame says.
struct DecodedFrame {
    int HeartPeriod = 0;     // heart period count g
    int HeartRaw = 30;       // beats per minute, 30..240
    int WheelCount = 0;      // h, 0..32767
    bool NoPulse = false;    // h = 32767
    double Interval = 0;     // s, 6 decimals; 1.0 for no pulse
};

// Frame tests over the first four bytes; false when fewer than four are given.
bool HasFrameSync(std::span<const std::uint8_t> b);
bool IsDvwFrame(std::span<const std::uint8_t> b);
bool IsDV3WFrame(std::span<const std::uint8_t> b);
bool IsDOSFrame(std::span<const std::uint8_t> b, bool strict);
// Decodes the first four bytes (which must be present).
DecodedFrame DecodeFrame(std::span<const std::uint8_t> b);

// The interval of a slider line (with its LF) beginning "!S," or "!R,": characters 4..7
// as a decimal integer times 8.64e-6 s; 0.0 when they are no number.
double SliderLineInterval(std::string_view line);
// Whether a slider text line (without its LF) is one the monitor sends. In dvsOpening
// only the monitor's name line counts. An empty greeting matches nothing.
bool IsSliderLine(std::string_view line, bool opening, std::string_view greeting);

// The missed-pulse split: how many pulses an interval stands for. Serial frames give
// 1..4 (1 for no pulse or a ratio outside that range); demonstration records the same,
// and 1 unless both intervals are measurable.
int SerialSplitCount(double interval, double prevInterval, bool noPulse);
int DemoSplitCount(double interval, double prevInterval);

// The receive buffer and loop of the binary family.
class FrameDecoder {
public:
    // Bytes kept while no line end arrives (slider text); older ones are dropped.
    static constexpr std::size_t MaxPendingLine = 256;
    // Bytes kept at most while the port is inactive and nothing is consumed.
    static constexpr std::size_t MaxBuffered = 4096;

    explicit FrameDecoder(StrokeCalculator& calc);

    TPelmProtocolSet ProtocolSet;   // accepted variants
    bool StrictProtocol = true;     // DOS frames must show the sync bits too
    bool TextMode = false;          // the slider monitor: loop on line ends, no protocol errors
    std::string Greeting;           // the slider monitor's greeting line (accepted as status)

    // The interface's state (unset means dvsOpened) and whether its port is still
    // active; the loop ends as soon as a handler closed the interface.
    std::function<TPelmState()> State;
    std::function<bool()> PortActive;

    std::function<void()> OnProtocolError;            // one per rejected byte position
    std::function<void(TPelmProtocol)> OnValidFrame;  // first match since Reset
    std::function<void(const std::string&)> OnDebug;  // diagnostic lines

    // A new open: empty buffer, no valid data yet, no protocol.
    void Reset();
    // One cluster as the port delivered it (steps: short-cluster drop before valid data
    // unless in text mode,
    // drop while closing or paused, append, match-decode-split-process loop).
    void Feed(std::span<const std::uint8_t> cluster, std::int64_t nowMs);

    bool ValidData() const { return validData_; }
    TPelmProtocol Protocol() const { return protocol_; }
    std::size_t Buffered() const { return buffer_.size() - head_; }
    std::uint64_t ProtocolErrors() const { return protocolErrors_; }

private:
    struct Match {
        TPelmProtocol protocol = dvpUnknown;
        std::size_t length = 0;
    };
    bool TryMatch(Match& m);
    bool FindLineEnd(std::size_t& pos);
    void Consume(std::size_t n);
    void Append(std::span<const std::uint8_t> cluster);
    void HandleFrame(const Match& m, std::int64_t nowMs);
    TPelmState CurrentState() const;
    bool Running() const;

    StrokeCalculator& calc_;
    std::vector<std::uint8_t> buffer_;
    std::size_t head_ = 0;          // first unconsumed byte
    std::size_t scanned_ = 0;       // bytes before this index hold no LF (from head_)
    bool validData_ = false;
    bool noPulse_ = false;
    TPelmProtocol protocol_ = dvpUnknown;
    std::uint64_t protocolErrors_ = 0;
    std::uint64_t generation_ = 0;  // bumped by Reset, so a re-entrant open is noticed
};

}  // namespace pelm
