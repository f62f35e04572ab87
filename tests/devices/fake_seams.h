#pragma once
// Test doubles at the seams of the device interfaces (port, timer, clock, host), a
// frame encoder written from the frame layout (independent of the decoder) and a small
// flywheel model that produces wheel intervals of steady rowing.
#include <cmath>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "devices/untInterface.h"
#include "support/test_support.h"

namespace pelm::test {

class FakeClock : public IClock {
public:
    std::int64_t now = 1000000;
    double day = 0.5;
    std::int64_t tickMs() const override { return now; }
    double timeOfDay() const override { return day + static_cast<double>(now) / 86400000.0; }
};

// Fires only when the test (or the fake host's delay) advances the clock past its due time.
class FakeTimer : public ITimer {
public:
    // slot: where the fake host keeps this timer; cleared when the timer goes.
    explicit FakeTimer(std::shared_ptr<FakeClock> clock, FakeTimer** slot = nullptr)
        : clock_(std::move(clock)), slot_(slot) {}
    ~FakeTimer() override {
        if (slot_ && *slot_ == this) *slot_ = nullptr;
    }
    FakeTimer(const FakeTimer&) = delete;
    FakeTimer& operator=(const FakeTimer&) = delete;
    void setHandler(std::function<void()> handler) override { handler_ = std::move(handler); }
    void setInterval(unsigned ms) override {
        interval = ms;
        if (enabled) due_ = clock_->now + interval;
    }
    void setEnabled(bool on) override {
        enabled = on;
        if (on) due_ = clock_->now + interval;
    }
    bool isEnabled() const override { return enabled; }
    bool hasHandler() const { return static_cast<bool>(handler_); }
    // Runs the handler when due; true when it ran.
    bool poll() {
        if (!enabled || clock_->now < due_) return false;
        due_ = clock_->now + interval;
        ++fired;
        const auto h = handler_;  // the handler may clear or replace it
        if (h) h();
        return true;
    }

    unsigned interval = 0;
    bool enabled = false;
    int fired = 0;

private:
    std::shared_ptr<FakeClock> clock_;
    FakeTimer** slot_ = nullptr;
    std::function<void()> handler_;
    std::int64_t due_ = 0;
};

class FakePort : public ISerialPort {
public:
    SerialSettings& settings() override { return settings_; }
    bool open() override {
        ++opens;
        if (failOpen) {
            if (onError) onError(openError);
            return false;
        }
        active = true;
        return true;
    }
    void close() override {
        if (!refuseClose) active = false;
        ++closes;
    }
    bool isActive() const override { return active; }
    void clearRx() override { queue.clear(); }
    void clearTx() override {}
    void setRts(bool on) override { rts = on; }
    void setDtr(bool on) override { dtr = on; }
    std::size_t pendingClusters() const override { return queue.size(); }
    bool readCluster(Bytes& out) override {
        if (queue.empty()) return false;
        out = std::move(queue.front());
        queue.pop_front();
        return true;
    }
    bool peekCluster(Bytes& out) const override {
        if (queue.empty()) return false;
        out = queue.front();
        return true;
    }
    bool write(const Bytes& data) override {
        if (!active) return false;
        written.insert(written.end(), data.begin(), data.end());
        if (onWrite) onWrite(data);
        return true;
    }

    // Queues the bytes as clusters of the given size and raises one notification per
    // cluster, as the serial transport does.
    void deliver(const Bytes& data, std::size_t clusterSize = 4) {
        std::size_t n = 0;
        for (std::size_t i = 0; i < data.size(); i += clusterSize) {
            const std::size_t end = std::min(data.size(), i + clusterSize);
            queue.emplace_back(data.begin() + static_cast<std::ptrdiff_t>(i),
                               data.begin() + static_cast<std::ptrdiff_t>(end));
            ++n;
        }
        for (std::size_t i = 0; i < n && active; ++i) {
            if (onRxCluster) onRxCluster();
        }
    }
    // A cluster queued without a notification (arrived inside a handler's wait).
    void queueSilently(const Bytes& cluster) { queue.push_back(cluster); }
    void raiseError(const PortError& e) {
        if (onError) onError(e);
    }

    bool active = false;
    bool failOpen = false;
    bool refuseClose = false;
    PortError openError;
    bool rts = false, dtr = false;
    int opens = 0, closes = 0;
    std::deque<Bytes> queue;
    Bytes written;                              // everything sent, in order
    std::function<void(const Bytes&)> onWrite;  // the device's answer to what is sent

private:
    SerialSettings settings_;
};

class FakeEnumerator : public IPortEnumerator {
public:
    std::vector<std::string> ports;
    std::vector<std::string> availablePorts() override { return ports; }
};

// Installed for its lifetime and records what the interface asks of the program; a delay
// advances the fake clock in 10 ms steps and lets the fake timer fire, as the event loop
// would.
class FakeHost : public RecordingHost {
public:
    std::shared_ptr<FakeClock> clock;
    FakeTimer* timer = nullptr;
    std::function<void()> duringDelay;  // port traffic arriving inside a wait
    std::int64_t waitedMs = 0;

    void delay(unsigned ms) override {
        std::int64_t left = ms;
        do {
            const std::int64_t step = std::min<std::int64_t>(left, 10);
            if (clock) clock->now += step;
            waitedMs += step;
            left -= step;
            if (duringDelay) {
                auto d = duringDelay;
                d();
            }
            if (timer) timer->poll();
        } while (left > 0);
    }
};

inline std::uint8_t Reverse(std::uint8_t v) {
    std::uint8_t r = 0;
    for (int i = 0; i < 8; ++i) {
        if (v & (1u << i)) r = static_cast<std::uint8_t>(r | (0x80u >> i));
    }
    return r;
}

enum class FrameKind { Dvw, DV3W };

// One frame carrying a wheel interval of `ticks` (1/614000 s; 0 for "no pulse") and the
// heart period count g (0..2047, low nibble below 16 so the sync bit of b1 holds).
inline std::vector<std::uint8_t> EncodeFrame(int ticks, int g, FrameKind kind = FrameKind::Dvw) {
    const int h = ticks <= 0 ? 32767 : 32767 - ticks;
    const int a = (g / 16) & 0x7F;
    const int b = g % 16;
    const auto r0 = static_cast<std::uint8_t>(~a & 0x7F);                      // bit 7 = 0
    auto r1 = static_cast<std::uint8_t>(0x80 | ((~b & 0x0F) << 3) | ((h >> 14) & 1));
    const auto r2 = static_cast<std::uint8_t>(0x80 | ((h >> 7) & 0x7F));
    const auto r3 = static_cast<std::uint8_t>(0x80 | (h & 0x7F));
    const std::uint8_t b3 = Reverse(r3);
    auto bit = [b3](int n) { return (b3 >> n) & 1; };
    int p6 = 0, p5 = 0;  // bits 6 and 5 of b1 = bits 1 and 2 of r1
    if (kind == FrameKind::Dvw) {
        p6 = bit(7) ^ bit(5);
        p5 = bit(4) ^ bit(6);
    } else {
        p6 = bit(7) ^ bit(6);
        p5 = 1 - (bit(4) ^ bit(5));
    }
    r1 = static_cast<std::uint8_t>(r1 | (p6 << 1) | (p5 << 2));
    return {Reverse(r0), Reverse(r1), Reverse(r2), b3};
}

// A flywheel of inertia I with quadratic air drag, driven through the chain by a
// half-sine handle force during each drive; the wheel intervals between magnets.
struct RowingModel {
    double inertia = 0.1088;        // kg m^2
    double drag = 1.1e-4;           // N m s^2
    int magnets = 4;
    double chainRadius = 0.014;     // m: 11 teeth x 8 mm per turn / 2 pi
    double peakForce = 600.0;       // N
    double driveSeconds = 0.9;
    double strokeSeconds = 2.5;     // 24 strokes per minute
    double startOmega = 120.0;      // rad/s

    std::vector<int> TicksFor(double seconds) const {
        std::vector<int> ticks;
        const double step = 2e-5;
        const double pulseAngle = 2 * std::numbers::pi / magnets;
        double omega = startOmega, angle = 0, t = 0, last = 0;
        while (t < seconds) {
            const double phase = std::fmod(t, strokeSeconds);
            const double force = phase < driveSeconds ? peakForce * std::sin(std::numbers::pi * phase / driveSeconds) : 0.0;
            omega += (force * chainRadius - drag * omega * omega) / inertia * step;
            angle += omega * step;
            t += step;
            if (angle >= pulseAngle) {
                angle -= pulseAngle;
                ticks.push_back(static_cast<int>(std::lround((t - last) * 614000.0)));
                last = t;
            }
        }
        return ticks;
    }
};

inline std::vector<std::uint8_t> EncodeStream(const std::vector<int>& ticks, int g,
                                              FrameKind kind = FrameKind::Dvw) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(ticks.size() * 4);
    for (int t : ticks) {
        const auto f = EncodeFrame(t, g, kind);
        bytes.insert(bytes.end(), f.begin(), f.end());
    }
    return bytes;
}

}  // namespace pelm::test
