// The training monitor's frame decoder fed arbitrary bytes in arbitrary pieces: its
// buffer stays bounded, every frame it accepts is whole, of an expected type and carries
// the check byte and footer of a received frame, and the records made of it are finite.
// With bit 0 of the flags the bytes go through the interface instead, from its search on:
// whatever frames arrive in whatever order, its states stay those of the protocol.
//
// Input: byte 0 the piece size (1..64), byte 1 the expected-types mask, byte 2 flags
// (bit 0: through the interface, bits 1-2: smoothing), the rest the bytes on the line.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <string>

#include "core/untHost.h"
#include "devices/untInterfaceYR.h"
#include "fuzz_support.h"
#include "memory_port.h"

using namespace pelm;
using pelm::fuzz::MemoryPort;
using pelm::fuzz::QuickHost;

namespace {

class OnePort : public IPortEnumerator {
public:
    std::vector<std::string> availablePorts() override { return {"ttyACM0"}; }
};

bool Finite(const TVtgStrokeData& d) {
    const float values[] = {d.Power, d.AveragePower, d.StrokeRate, d.Time, d.StrokeLength, d.Distance,
                            d.Time500, d.Energy, d.EnergySum, d.Pulse, d.DriveRecoveryRatio, d.KValue,
                            d.DriveTime, d.DistancePerStroke};
    for (float v : values)
        if (!std::isfinite(v)) return false;
    return true;
}

void CheckFrame(std::span<const std::uint8_t> f, std::uint8_t expected, float& energySum) {
    Check(f.size() >= 7 && f[0] == 0xFF && f[1] == 0xFF);
    Check(f.size() == f[2] + 6u && f[2] == YRFrameSize(f[3]));
    Check((expected & YRTypeBit(f[3])) != 0);
    std::uint8_t x = 0;
    for (std::size_t i = 2; i < f.size() - 3; ++i) x ^= f[i];
    Check(f[f.size() - 3] == x);
    Check(f[f.size() - 2] == 0xFE && f[f.size() - 1] == 0xFE);
    TVtgIni ini{};
    TVtgStrokeData stroke{};
    TVtgForceCurve curve{};
    TVtgWorkout workout{};
    switch (f[3]) {
    case YRM_STARTWORKOUT: Check(IniFromStartFrame(f, ini) && ini.Weight == 85); break;
    case YRM_STROKEFINISHED:
        Check(StrokeFromFrame(f, energySum, stroke, curve) && Finite(stroke) && curve.HasData == 1);
        for (int s = 0; s < 3; ++s) SmoothForceCurve(curve, s);
        break;
    case YRM_WORKOUTFINISHED:
        Check(WorkoutFromFrame(f, workout) && std::isfinite(workout.AveragePower));
        break;
    default: break;
    }
}

void FuzzReader(std::span<const std::uint8_t> bytes, std::size_t piece, std::uint8_t expected) {
    YRFrameReader reader;
    reader.ExpectedTypes = expected;
    float energySum = 0;
    std::uint64_t errors = 0;
    for (std::size_t at = 0; at < bytes.size();) {
        at += reader.Append(bytes.subspan(at, std::min(piece, bytes.size() - at)));
        Check(reader.Buffered() <= YRFrameReader::MaxBuffered);
        for (;;) {
            const YRCheck c = reader.CheckForFrame();
            errors += c.errors;
            if (c.type) CheckFrame(reader.Frame(), expected, energySum);
            if (!c.progress) break;
        }
        Check(reader.Buffered() < YRMaxFrameLength);
        Check(reader.ProtocolErrors() == errors);
    }
}

void FuzzInterface(std::span<const std::uint8_t> bytes, std::size_t piece, int smoothing) {
    InterfaceEnv env;
    auto port = std::make_unique<MemoryPort>();
    MemoryPort& line = *port;
    env.port = std::move(port);
    env.enumerator = std::make_shared<OnePort>();
    auto yr = TInterface::Create<TYRInterface>(std::move(env));
    yr->Smoothing = smoothing;
    yr->OnError = [](TInterface&, const std::string&) {};
    yr->OnStrokeData = [](TInterface&, const TVtgStrokeData& d) { Check(Finite(d)); };
    yr->Open(SourceSerial, "ttyACM0");
    for (std::size_t at = 0; at < bytes.size() && line.isActive(); at += piece) {
        line.deliver(bytes.subspan(at, std::min(piece, bytes.size() - at)));
        Check(yr->Reader().Buffered() < YRMaxFrameLength);
        const TPelmState s = yr->State();
        Check(s == dvsClosed || s == dvsSearching || s == dvsStartingWorkout || s == dvsWorkoutStarted);
    }
    yr->Cancel();
    yr.reset();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    static QuickHost host;
    SetHost(&host);
    const std::size_t piece = 1 + data[0] % 64;
    const std::uint8_t expected = data[1];
    const std::uint8_t flags = data[2];
    const std::span<const std::uint8_t> bytes(data + 3, size - 3);
    if (flags & 0x01) {
        FuzzInterface(bytes, piece, (flags >> 1) & 0x03);
    } else {
        FuzzReader(bytes, piece, expected);
    }
    SetHost(nullptr);
    return 0;
}
