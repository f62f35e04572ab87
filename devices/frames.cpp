#include "devices/frames.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "core/qdUtils.h"
#include "devices/strokecalc.h"
#include "platform/floatconv.h"
#include "platform/format.h"

namespace pelm {

namespace {

constexpr std::size_t FrameLength = 4;
constexpr std::uint8_t LineFeed = 0x0A;
constexpr std::string_view SliderName = "NALVOR Slider NSM";
constexpr std::array<std::string_view, 10> SliderStatusPrefixes = {
    "!S,", "!SS", "!SE", "!R,", "!RS", "!RE", "NALVOR Slider NSM", "POWER DOWN", "SPEED", "HRM Control"};
constexpr std::string_view SliderSleep = "Sleep";
constexpr double SliderTickSeconds = 8.64e-6;
// Heart values outside this range are receiver noise.
constexpr int MinHeart = 30;
constexpr int MaxHeart = 240;

bool Bit(std::uint8_t b, int n) { return ((b >> n) & 1) != 0; }

}  // namespace

// ---- Single frames --------------------------------------------------------------------

bool HasFrameSync(std::span<const std::uint8_t> b) {
    return b.size() >= FrameLength && !Bit(b[0], 0) && Bit(b[1], 0) && Bit(b[2], 0) && Bit(b[3], 0);
}

bool IsDvwFrame(std::span<const std::uint8_t> b) {
    return HasFrameSync(b) && Bit(b[1], 6) == (Bit(b[3], 7) != Bit(b[3], 5)) &&
           Bit(b[1], 5) == (Bit(b[3], 4) != Bit(b[3], 6));
}

bool IsDV3WFrame(std::span<const std::uint8_t> b) {
    return HasFrameSync(b) && Bit(b[1], 6) == (Bit(b[3], 7) != Bit(b[3], 6)) &&
           Bit(b[1], 5) == !(Bit(b[3], 4) != Bit(b[3], 5));
}

bool IsDOSFrame(std::span<const std::uint8_t> b, bool strict) {
    return b.size() >= FrameLength && (!strict || HasFrameSync(b));
}

DecodedFrame DecodeFrame(std::span<const std::uint8_t> b) {
    DecodedFrame f;
    if (b.size() < FrameLength) return f;
    const int r0 = ReverseBits(b[0]);
    const int r1 = ReverseBits(b[1]);
    const int r2 = ReverseBits(b[2]);
    const int r3 = ReverseBits(b[3]);
    // A sum, not a bitwise or: the low bits of both terms overlap.
    f.HeartPeriod = ((~r0) & 0x7F) * 16 + ((~r1) & 0xFF) / 8;
    const int heart = f.HeartPeriod == 0 ? 0 : 72000 / f.HeartPeriod;
    f.HeartRaw = std::clamp(heart, MinHeart, MaxHeart);
    f.WheelCount = (r1 & 1) * 16384 + (r2 & 0x7F) * 128 + (r3 & 0x7F);
    f.NoPulse = f.WheelCount == WheelNoPulseCount;
    if (f.NoPulse) {
        f.Interval = 1.0;
    } else {
        const double x = (WheelNoPulseCount - f.WheelCount) / WheelTicksPerSecond;
        f.Interval = std::nearbyint(x * 1000000) / 1000000;  // halves to even
    }
    return f;
}

double SliderLineInterval(std::string_view line) {
    const std::string_view digits = line.size() > 3 ? line.substr(3, 4) : std::string_view{};
    std::int64_t v = 0;
    if (!TryStrToInt64(digits, v)) return 0.0;
    return static_cast<double>(v) * SliderTickSeconds;
}

bool IsSliderLine(std::string_view line, bool opening, std::string_view greeting) {
    if (opening) return line.starts_with(SliderName);
    for (std::string_view p : SliderStatusPrefixes)
        if (line.starts_with(p)) return true;
    if (!greeting.empty() && line.starts_with(greeting)) return true;
    return line.starts_with(SliderSleep);
}

int SerialSplitCount(double interval, double prevInterval, bool noPulse) {
    if (noPulse) return 1;
    const auto k = RoundToInt<std::int64_t>(
        SafeDivide(SaturatedSingle(interval), SaturatedSingle(prevInterval)));
    return (k < 1 || k > 4) ? 1 : static_cast<int>(k);
}

int DemoSplitCount(double interval, double prevInterval) {
    if (!(interval < MaxWheelInterval && prevInterval < MaxWheelInterval)) return 1;
    // Bounded as from the port: a recording of 1 and 32766 ticks in turn would
    // otherwise make every other record tens of thousands of pulses.
    return SerialSplitCount(interval, prevInterval, false);
}

// ---- The receive loop ---------------------------------------------------------------

FrameDecoder::FrameDecoder(StrokeCalculator& calc) : calc_(calc) {}

TPelmState FrameDecoder::CurrentState() const { return State ? State() : dvsOpened; }

bool FrameDecoder::Running() const { return PortActive ? PortActive() : true; }

void FrameDecoder::Reset() {
    buffer_.clear();
    head_ = scanned_ = 0;
    validData_ = false;
    noPulse_ = false;
    protocol_ = dvpUnknown;
    ++generation_;
}

void FrameDecoder::Append(std::span<const std::uint8_t> cluster) {
    if (head_ > 0) {
        buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(head_));
        scanned_ -= std::min(scanned_, head_);
        head_ = 0;
    }
    buffer_.insert(buffer_.end(), cluster.begin(), cluster.end());
    if (buffer_.size() > MaxBuffered) Consume(buffer_.size() - MaxBuffered);
}

void FrameDecoder::Consume(std::size_t n) {
    head_ += std::min(n, buffer_.size() - head_);
    scanned_ = std::max(scanned_, head_);
    if (head_ == buffer_.size()) {
        buffer_.clear();
        head_ = scanned_ = 0;
    }
}

bool FrameDecoder::FindLineEnd(std::size_t& pos) {
    scanned_ = std::max(scanned_, head_);
    const auto begin = buffer_.begin() + static_cast<std::ptrdiff_t>(scanned_);
    const auto it = std::find(begin, buffer_.end(), LineFeed);
    if (it == buffer_.end()) {
        scanned_ = buffer_.size();
        return false;
    }
    scanned_ = static_cast<std::size_t>(it - buffer_.begin());  // the LF itself, not past it
    pos = scanned_;
    return true;
}

bool FrameDecoder::TryMatch(Match& m) {
    const std::span<const std::uint8_t> b(buffer_.data() + head_, buffer_.size() - head_);
    if (ProtocolSet.contains(dvpDvw) && IsDvwFrame(b)) {
        m = {dvpDvw, FrameLength};
        return true;
    }
    if (ProtocolSet.contains(dvpDV3W) && IsDV3WFrame(b)) {
        m = {dvpDV3W, FrameLength};
        return true;
    }
    if (ProtocolSet.contains(dvpDOS) && IsDOSFrame(b, StrictProtocol)) {
        m = {dvpDOS, FrameLength};
        return true;
    }
    std::size_t lf = 0;
    if (ProtocolSet.contains(dvpYRDebug) && FindLineEnd(lf)) {
        const std::string_view line(reinterpret_cast<const char*>(buffer_.data() + head_), lf - head_);
        const bool opening = CurrentState() == dvsOpening;
        if (IsSliderLine(line, opening, Greeting)) {
            m = {dvpYRDebug, lf - head_ + 1};
            return true;
        }
        // While opening, lines before the monitor's name line are expected, not odd.
        if (!opening && OnDebug) OnDebug("???? : " + std::string(line));
    }
    return false;
}

void FrameDecoder::HandleFrame(const Match& m, std::int64_t nowMs) {
    protocol_ = m.protocol;
    const std::uint64_t generation = generation_;
    if (!validData_) {
        validData_ = true;
        if (OnValidFrame) OnValidFrame(m.protocol);
        if (generation != generation_) return;
    }
    calc_.PrevInterval = calc_.Interval;
    if (m.length > 1) {
        const std::uint8_t* p = buffer_.data() + head_;
        if (m.protocol == dvpYRDebug) {
            // The line with its LF: a short number runs into the line end and is no number.
            const std::string_view line(reinterpret_cast<const char*>(p), m.length);
            if (line.starts_with("!S,") || line.starts_with("!R,")) calc_.Interval = SliderLineInterval(line);
        } else {
            std::array<std::uint8_t, FrameLength> frame{};
            std::memcpy(frame.data(), p, FrameLength);
            const DecodedFrame f = DecodeFrame(frame);
            calc_.Interval = f.Interval;
            calc_.HeartRaw = f.HeartRaw;
            noPulse_ = f.NoPulse;
        }
    }
    const int k = SerialSplitCount(calc_.Interval, calc_.PrevInterval, noPulse_);
    calc_.Interval /= k;
    calc_.ProcessPulses(k, nowMs);
}

void FrameDecoder::Feed(std::span<const std::uint8_t> cluster, std::int64_t nowMs) {
    // A short cluster before the first frame is a partial frame to skip; a text line
    // finds its own start again, and its last cluster often holds the line end.
    if (!validData_ && !TextMode && cluster.size() < FrameLength) {
        if (OnDebug) OnDebug("NOT FValidData");
        return;
    }
    const TPelmState state = CurrentState();
    if (state == dvsClosing || state == dvsPausing || state == dvsPaused) return;

    const std::uint64_t generation = generation_;
    // A huge cluster goes in pieces, each consumed before the next: the buffer stays
    // bounded and the frames come out as if the cluster had been held whole.
    while (!cluster.empty()) {
        // Only as much as fits beside what is still buffered: a partial frame or line
        // left from the last piece must never be pushed out by the next one.
        const std::size_t room = MaxBuffered > Buffered() ? MaxBuffered - Buffered() : 0;
        const std::size_t piece = std::min(cluster.size(), std::max<std::size_t>(room, 1));
        Append(cluster.first(piece));
        cluster = cluster.subspan(piece);
        while (Running()) {
            if (TextMode) {
                std::size_t lf = 0;
                if (!FindLineEnd(lf)) break;
            } else if (Buffered() < FrameLength) {
                break;
            }
            Match m;
            if (TryMatch(m)) {
                HandleFrame(m, nowMs);
                if (generation != generation_) return;  // reopened by a handler
                Consume(m.length);
            } else {
                if (!TextMode) {
                    ++protocolErrors_;
                    if (OnProtocolError) OnProtocolError();
                    if (generation != generation_) return;
                }
                Consume(1);
            }
        }
        // The slider monitor ends every line; a long run without one is noise.
        if (TextMode && Buffered() > MaxPendingLine) Consume(Buffered() - MaxPendingLine);
        if (!Running()) return;
    }
}

}  // namespace pelm
