// The stroke calculation against the flywheel simulator: the simulator's magnet
// pulses for a known rower and machine must give back the simulated strokes, rate,
// drag, stroke length, energy, power, distance and peak handle force within stated
// tolerances.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "devices/strokecalc.h"
#include "tools/flywheel_sim/flywheel_sim.h"

namespace pelm {
namespace {

// Packed record fields cannot bind to the references the checks take.
template <class T>
T V(T value) {
    return value;
}

struct PhysicsCase {
    const char* name;
    double weightKg;
    TPelmBoatType boat;
    double inertia;     // kg m^2
    double dragK;       // N m s^2
    double rate;        // strokes per minute
    double peakForceN;
    double lengthM;
};

const PhysicsCase kCases[] = {
    {"85 kg at 24/min on the default machine", 85, dvb1x, 0.1088, 1.2e-4, 24, 700, 1.30},
    {"60 kg at 30/min on a heavier wheel", 60, dvb2x, 0.15, 1.5e-4, 30, 550, 1.20},
    {"100 kg at 20/min against high drag", 100, dvb8cd, 0.1088, 2.0e-4, 20, 800, 1.40},
};

// Tolerances. The first strokes are left out: the wheel starts rolling at 100 rad/s,
// not at its steady speed, and the drag factor is the reset value until a recovery
// of four turns was measured. A single stroke is timed in whole pulses, and its
// measured drive runs long: it is taken to start 4 cm early, and the turn average
// still rises for a few pulses after the finish.
constexpr int kWarmupStrokes = 5;
constexpr double kRateSpm = 0.3;            // mean over the steady strokes
constexpr double kRateOneStrokeSpm = 1.0;
constexpr double kDragRel = 0.03;
constexpr double kLengthPulses = 3;         // mean over the steady strokes
constexpr double kLengthOneStrokePulses = 4;
constexpr double kEnergyRel = 0.02;         // work on the chain, cord energy taken out
constexpr double kPowerRel = 0.03;
constexpr double kDistanceRel = 0.02;
constexpr double kPeakForceRel = 0.03;      // the force points carry a factor 0.6
constexpr double kPeakPositionCm = 8;       // 4 cm early start plus two pulses

const double kBoatFactors[] = {1.322, 1.253, 1.377, 1.435, 1.443, 1.520, 1.563, 1.625};

TEST(StrokePhysics, SimulatedRowingIsMeasuredWithinTolerance) {
    for (const PhysicsCase& c : kCases) {
        SCOPED_TRACE(c.name);
        flysim::Session session;
        session.machine.Inertia = c.inertia;
        session.machine.DragK = c.dragK;
        session.StartOmega = 100;
        session.DurationSeconds = 120;
        session.Seed = 11;
        session.Plan = [&c](int, double) { return flysim::StrokePlan{c.rate, c.peakForceN, c.lengthM}; };
        const flysim::Result sim = flysim::Simulate(session);

        StrokeCalculator calc;
        calc.Settings.DoCalculate = true;
        calc.Settings.Weight = c.weightKg;
        calc.Settings.BoatType = c.boat;
        calc.Settings.Inertia = c.inertia;
        calc.Prepare(0);
        std::vector<TVtgStrokeData> strokes;
        struct Peak {
            double force = 0;
            double position = 0;
        };
        Peak drivePeak;
        std::vector<Peak> peaks;
        calc.OnStartingStroke = [&] { drivePeak = {}; };
        calc.OnForceData = [&](int, double length, double force, double) {
            if (force > drivePeak.force) drivePeak = {force, length};
        };
        calc.OnStrokeData = [&](const TVtgStrokeData& d) {
            strokes.push_back(d);
            peaks.push_back(drivePeak);
        };
        for (std::size_t i = 0; i < sim.Ticks.size(); ++i) {
            // As the monitor reports it: 6-decimal seconds, "no pulse" beyond its counter.
            const std::uint32_t ticks = sim.Ticks[i];
            calc.PrevInterval = calc.Interval;
            calc.Interval = ticks >= 32767 ? 1.0 : std::nearbyint(ticks / 614000.0 * 1e6) / 1e6;
            calc.HeartRaw = 120;
            calc.ProcessPulses(1, static_cast<std::int64_t>(sim.PulseTimes[i + 1] * 1000));
        }

        ASSERT_EQ(strokes.size(), sim.DrivesCompleted);
        ASSERT_GT(sim.Strokes.size(), static_cast<std::size_t>(kWarmupStrokes + 10));

        const double travel = calc.Constants().PulseTravel;
        // The simulated handle force peaks where u^0.8 = 1/2.
        const double peakPositionCm = c.lengthM * 100 * std::pow(0.5, 1 / 0.8);
        const double speedFactor = kBoatFactors[c.boat] / std::pow(c.weightKg + 17.5, 1.0 / 6);
        double rateSum = 0;
        double lengthSum = 0;
        double calcDistance = 0;
        double simDistance = 0;
        int n = 0;
        // Calculated stroke i is simulated stroke i; its stroke time runs from the
        // previous drive's end, so it spans the previous simulated recovery.
        for (std::size_t i = kWarmupStrokes; i < sim.Strokes.size(); ++i) {
            const TVtgStrokeData& d = strokes[i];
            const flysim::StrokeTruth& t = sim.Strokes[i];
            const flysim::StrokeTruth& before = sim.Strokes[i - 1];
            SCOPED_TRACE(V(d.StrokeNumber));
            EXPECT_NEAR(V(d.StrokeRate), c.rate, kRateOneStrokeSpm);
            EXPECT_NEAR(V(d.KValue), c.dragK * 1e4, kDragRel * c.dragK * 1e4);
            EXPECT_NEAR(V(d.StrokeLength), c.lengthM * 100, kLengthOneStrokePulses * travel * 100);
            const double l = V(d.StrokeLength) / 100.0;
            const double elastic = (l * 10.7 / 2 + 21.0) * l;
            EXPECT_NEAR(V(d.Energy) - elastic, t.ChainWork, kEnergyRel * t.ChainWork);
            const double period = t.FinishTime - before.FinishTime;
            const double power = (t.ChainWork + t.ElasticWork) / period;
            EXPECT_NEAR(V(d.Power), power, kPowerRel * power);
            EXPECT_NEAR(peaks[i].force, 0.6 * c.peakForceN, kPeakForceRel * 0.6 * c.peakForceN);
            EXPECT_NEAR(peaks[i].position, peakPositionCm, kPeakPositionCm);
            const double speed = speedFactor * std::cbrt(power);
            simDistance += period * speed;
            calcDistance += V(d.DistancePerStroke) / 100.0;
            rateSum += V(d.StrokeRate);
            lengthSum += V(d.StrokeLength);
            ++n;
        }
        EXPECT_NEAR(rateSum / n, c.rate, kRateSpm);
        EXPECT_NEAR(lengthSum / n, c.lengthM * 100, kLengthPulses * travel * 100);
        EXPECT_NEAR(calcDistance, simDistance, kDistanceRel * simDistance);
        const double gained = V(strokes[sim.Strokes.size() - 1].Distance) - V(strokes[kWarmupStrokes - 1].Distance);
        EXPECT_NEAR(gained, simDistance, kDistanceRel * simDistance);
    }
}

}  // namespace
}  // namespace pelm
