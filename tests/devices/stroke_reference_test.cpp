// Every field of every stroke against an outside reference: tests/tools/
// stroke_reference.py, written apart from this code from the same rules, run by
// python3 over the simulator's pulses.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "devices/strokecalc.h"
#include "support/test_support.h"
#include "tools/flywheel_sim/flywheel_sim.h"

namespace pelm {
namespace {

struct ReferenceCase {
    const char* name;
    double weight;
    int boat;
    int cog;
    double link;
    int magnets;
    double inertia;
    double tension;
    double elast;
    int trigger;
    int threshold;
    double dragK;
    double rate;          // strokes per minute of the first stroke; the next four go up by one
    double jitterSeconds; // sensor timing noise
};

const ReferenceCase kCases[] = {
    {"defaults", 85, 0, 11, 0.008, 4, 0.1088, 21.0, 10.7, 0, 0, 1.2e-4, 22, 2e-6},
    {"three magnets, big sprocket, 4x, thresholds", 72, 6, 12, 0.008, 3, 0.12, 18.0, 9.0, 20, 15, 1.4e-4, 22, 2e-6},
    // Jitter this large makes false accelerations in the recovery: which of them start a
    // drive hangs on the minimum recovery of four turns.
    {"a noisy sensor, 50 us at about 42/min", 85, 0, 11, 0.008, 4, 0.1088, 21.0, 10.7, 0, 0, 1.2e-4, 40, 50e-6},
};

struct Pulse {
    double interval;
    std::int64_t nowMs;
    int heart;
};

std::vector<std::vector<double>> RunReference(const ReferenceCase& c, const std::vector<Pulse>& pulses) {
    const test::TempFolder folder;
    const std::string input = folder.file("pulses.txt");
    {
        std::ofstream out(input);
        out.precision(17);
        for (const Pulse& p : pulses) out << p.interval << ' ' << p.nowMs << ' ' << p.heart << '\n';
    }
    std::ostringstream cmd;
    cmd.precision(17);
    cmd << "python3 " << PELM_SOURCE_DIR << "/tests/tools/stroke_reference.py " << c.weight << ' ' << c.boat
        << ' ' << c.cog << ' ' << c.link << ' ' << c.magnets << ' ' << c.inertia << ' ' << c.tension << ' '
        << c.elast << ' ' << c.trigger << ' ' << c.threshold << " < " << input;
    std::vector<std::vector<double>> rows;
    if (FILE* p = popen(cmd.str().c_str(), "r")) {
        char line[4096];
        while (std::fgets(line, sizeof line, p)) {
            std::istringstream in(line);
            std::vector<double> row;
            for (double v; in >> v;) row.push_back(v);
            rows.push_back(row);
        }
        pclose(p);
    }
    return rows;
}

std::vector<double> Fields(const TVtgStrokeData& d) {
    return {static_cast<double>(d.StrokeNumber), d.Power, d.AveragePower, d.StrokeRate, d.Time,
            d.StrokeLength, d.Distance, d.Time500, d.Energy, d.EnergySum, d.Pulse, d.WorkPerPulse,
            d.DriveRecoveryRatio, d.KValue, d.DriveTime, d.DistancePerStroke};
}

constexpr std::size_t DistanceField = 6;

const char* const kFieldNames[] = {"number", "power", "average power", "rate", "time", "length",
                                   "distance", "500 m time", "energy", "energy sum", "pulse",
                                   "work per pulse", "ratio", "K value", "drive time", "distance per stroke"};

TEST(StrokeReference, EveryStrokeFieldMatchesTheOutsideReference) {
    for (const ReferenceCase& c : kCases) {
        SCOPED_TRACE(c.name);
        flysim::Session s;
        s.machine = {c.inertia, c.dragK, c.magnets, c.cog, c.link, c.tension, c.elast};
        s.StartOmega = 100;
        s.DurationSeconds = 40;
        s.Seed = 5;
        s.JitterSeconds = c.jitterSeconds;
        s.Plan = [&c](int stroke, double) {
            return flysim::StrokePlan{c.rate + stroke % 5, 650.0 + 10 * (stroke % 3), 1.25};
        };
        const flysim::Result sim = flysim::Simulate(s);
        std::vector<Pulse> pulses;
        for (std::size_t i = 0; i < sim.Ticks.size(); ++i) {
            const std::uint32_t t = sim.Ticks[i];
            pulses.push_back({t >= 32767 ? 1.0 : std::nearbyint(t / 614000.0 * 1e6) / 1e6,
                              static_cast<std::int64_t>(sim.PulseTimes[i + 1] * 1000),
                              static_cast<int>(110 + (i / 150) % 30)});
        }

        StrokeCalculator calc;
        calc.Settings.DoCalculate = true;
        calc.Settings.Weight = c.weight;
        calc.Settings.BoatType = static_cast<TPelmBoatType>(c.boat);
        calc.Settings.Cog = c.cog;
        calc.Settings.Link = c.link;
        calc.Settings.Magnets = c.magnets;
        calc.Settings.Inertia = c.inertia;
        calc.Settings.Tension = c.tension;
        calc.Settings.ElastConst = c.elast;
        calc.Settings.StrokeTrigger = c.trigger;
        calc.Settings.ThresHold = c.threshold;
        calc.Prepare(0);
        std::vector<std::vector<double>> ours;
        std::vector<double> distances;  // the running total before it is stored as a Single
        calc.OnStrokeData = [&](const TVtgStrokeData& d) {
            ours.push_back(Fields(d));
            distances.push_back(calc.Distance());
        };
        for (const Pulse& p : pulses) {
            calc.PrevInterval = calc.Interval;
            calc.Interval = p.interval;
            calc.HeartRaw = p.heart;
            calc.ProcessPulses(1, p.nowMs);
        }

        const auto reference = RunReference(c, pulses);
        ASSERT_GE(ours.size(), 10u);
        ASSERT_EQ(ours.size(), reference.size());
        for (std::size_t i = 0; i < ours.size(); ++i) {
            SCOPED_TRACE(i + 1);
            ASSERT_EQ(reference[i].size(), std::size(kFieldNames));
            for (std::size_t f = 0; f < std::size(kFieldNames); ++f) {
                SCOPED_TRACE(kFieldNames[f]);
                // Our record holds Singles; the reference keeps doubles.
                EXPECT_NEAR(ours[i][f], reference[i][f], 1e-5 * std::fabs(reference[i][f]) + 1e-4);
            }
            // Both keep the running distance in double and start it from the root of a
            // Single quotient: a quotient kept in double (1e-8 off) shows here from the
            // first stroke on.
            EXPECT_NEAR(distances[i], reference[i][DistanceField], 1e-12 * reference[i][DistanceField]);
        }
    }
}

}  // namespace
}  // namespace pelm
