#pragma once
// The training monitor's side of the line, written from the frame layout (independent of
// the interface's codec): the frames it sends, a stroke's values as it sends them, and
// the records the interface must make of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "core/untTypes.h"

namespace pelm::test {

using YrmBytes = std::vector<std::uint8_t>;

// FF FF | Size | Type | payload | check over Size..payload | FE FE.
inline YrmBytes MonitorFrame(std::uint8_t type, const YrmBytes& payload) {
    const auto size = static_cast<std::uint8_t>(payload.size() + 1);
    YrmBytes f = {0xFF, 0xFF, size, type};
    f.insert(f.end(), payload.begin(), payload.end());
    std::uint8_t check = size ^ type;
    for (std::uint8_t b : payload) check ^= b;
    f.push_back(check);
    f.push_back(0xFE);
    f.push_back(0xFE);
    return f;
}

inline void PutWord(YrmBytes& b, unsigned v) {
    b.push_back(static_cast<std::uint8_t>(v & 0xFF));
    b.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}

inline void PutDWord(YrmBytes& b, unsigned v) {
    PutWord(b, v & 0xFFFF);
    PutWord(b, v >> 16);
}

// A stroke as the monitor reports it, in its own units.
struct MonitorStroke {
    unsigned number = 1;
    unsigned power = 0;        // 0.1 W
    unsigned rate = 0;         // per minute
    unsigned time = 0;         // 0.1 s since the start
    unsigned length = 0;       // cm
    unsigned distance = 0;     // m
    unsigned energy = 0;       // J
    unsigned pulse = 0;
    unsigned drive = 0;        // 0.01 s
    unsigned other = 0;        // the other phase, 0.01 s
    unsigned k = 0;
    unsigned interval = 0;
    unsigned perStroke = 0;    // cm
    std::array<std::uint8_t, 60> force{};  // 10 N

    YrmBytes Frame() const {
        YrmBytes p;
        for (unsigned w : {number, power, rate, time, length, distance, energy, pulse, drive, other, k, interval,
                           perStroke})
            PutWord(p, w);
        p.insert(p.end(), force.begin(), force.end());
        return MonitorFrame(0x83, p);
    }
};

// Stroke n of a steady session: values that differ from stroke to stroke.
inline MonitorStroke SteadyStroke(unsigned n) {
    MonitorStroke s;
    s.number = n;
    s.power = 1800 + 7 * n;
    s.rate = 22 + n % 3;
    s.time = 27 * n;
    s.length = 140 + n % 5;
    s.distance = 9 * n;
    s.energy = 480 + 3 * n;
    s.pulse = 120 + n;
    s.drive = 85 + n % 4;
    s.other = 170 - n % 6;
    s.k = 300 + n;
    s.interval = 1 + n / 10;
    s.perStroke = 900 + n;
    for (unsigned i = 0; i < s.force.size(); ++i) {
        const unsigned up = i < 30 ? i : 59 - i;
        s.force[i] = static_cast<std::uint8_t>(std::min(255u, up * 2 + n));
    }
    return s;
}

inline YrmBytes AliveFrame() {
    YrmBytes id(70);
    for (std::size_t i = 0; i < id.size(); ++i) id[i] = static_cast<std::uint8_t>('A' + i % 26);
    return MonitorFrame(0x81, id);
}

// kind 0 strokes, 1 energy, 2 distance, 3 time, 4 intervals; by 0..3 alike.
inline YrmBytes StartFrame(unsigned kind, unsigned limit, unsigned by, unsigned work, unsigned rest) {
    YrmBytes p = {static_cast<std::uint8_t>(kind)};
    PutWord(p, limit);
    p.push_back(static_cast<std::uint8_t>(by));
    PutWord(p, work);
    PutWord(p, rest);
    return MonitorFrame(0x82, p);
}

inline YrmBytes FinishedFrame(unsigned energyJ, unsigned distanceDm, unsigned timeDs) {
    YrmBytes p;
    PutDWord(p, 0);
    PutDWord(p, energyJ);
    PutDWord(p, distanceDm);
    PutDWord(p, timeDs);
    return MonitorFrame(0x84, p);
}

inline YrmBytes CanceledFrame() { return MonitorFrame(0x85, {}); }

inline const YrmBytes kAliveRequest = {0xFF, 0xFF, 0x01, 0x01, 0x01, 0xFE, 0xFE};
inline const YrmBytes kAccept = {0xFF, 0xFF, 0x01, 0x02, 0x02, 0xFE, 0xFE};
inline const YrmBytes kStop = {0xFF, 0xFF, 0x01, 0x03, 0x03, 0xFE, 0xFE};

// The stroke record the interface must make of a monitor's stroke; energySum in J.
inline void ExpectStroke(const TVtgStrokeData& d, const MonitorStroke& s, float energySum) {
    const float time = static_cast<float>(s.time) / 10;
    EXPECT_EQ(+d.StrokeNumber, s.number);
    EXPECT_FLOAT_EQ(+d.Power, static_cast<float>(s.power) / 10);
    EXPECT_FLOAT_EQ(+d.AveragePower, energySum / time);
    EXPECT_FLOAT_EQ(+d.StrokeRate, static_cast<float>(s.rate));
    EXPECT_FLOAT_EQ(+d.Time, time);
    EXPECT_FLOAT_EQ(+d.StrokeLength, static_cast<float>(s.length));
    EXPECT_FLOAT_EQ(+d.Distance, static_cast<float>(s.distance));
    EXPECT_FLOAT_EQ(+d.Time500, time / static_cast<float>(s.distance) * 500);
    EXPECT_FLOAT_EQ(+d.Energy, static_cast<float>(s.energy));
    EXPECT_FLOAT_EQ(+d.EnergySum, energySum / 1000);
    EXPECT_FLOAT_EQ(+d.Pulse, static_cast<float>(s.pulse));
    EXPECT_FLOAT_EQ(+d.DriveRecoveryRatio, static_cast<float>(s.drive) / static_cast<float>(s.other));
    EXPECT_FLOAT_EQ(+d.KValue, static_cast<float>(s.k));
    EXPECT_EQ(+d.IntervalNumber, s.interval);
    EXPECT_FLOAT_EQ(+d.DriveTime, static_cast<float>(s.drive) / 100);
    EXPECT_FLOAT_EQ(+d.DistancePerStroke, static_cast<float>(s.perStroke));
}

inline void ExpectCurve(const TVtgForceCurve& c, const MonitorStroke& s) {
    EXPECT_EQ(+c.StrokeNumber, s.number);
    EXPECT_EQ(+c.HasData, 1);
    for (std::size_t i = 0; i < s.force.size(); ++i) ASSERT_EQ(+c.Samples[i], s.force[i] * 10) << i;
    for (int i = 60; i < CurveSampleCount; ++i) ASSERT_EQ(+c.Samples[i], 0) << i;
}

}  // namespace pelm::test
