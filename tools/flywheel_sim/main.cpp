// Writes the demonstration recording (raw pulse format: "MIL ", version word, 3-byte
// records) from the simulator, or with --tune finds the start speed and sprint force
// that make the intervals span exactly the recording's tick range.
//   flywheel_sim OUT.dat        write the recording with the tuned values
//   flywheel_sim --tune         print the tuned values for flywheel_sim.h
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/flywheel_sim/flywheel_sim.h"

using namespace pelm::flysim;

namespace {

struct Span {
    std::uint32_t min = ~0u;
    std::uint32_t max = 0;
};

Span TickSpan(const Result& r) {
    Span s;
    for (std::uint32_t t : r.Ticks) {
        s.min = std::min(s.min, t);
        s.max = std::max(s.max, t);
    }
    return s;
}

// Bisects x in [lo, hi] until f(x) hits the target; f must fall as x grows.
template <class F>
double Bisect(double lo, double hi, std::uint32_t target, F f) {
    for (int i = 0; i < 60; ++i) {
        const double mid = (lo + hi) / 2;
        const std::uint32_t v = f(mid);
        if (v == target) return mid;
        if (v > target) lo = mid;
        else hi = mid;
    }
    return (lo + hi) / 2;
}

int Tune() {
    DemoTuning t = DemoTuned;
    // The slowest interval is the first drive's: a faster start shortens it.
    t.StartOmega = Bisect(100.0, 110.0, DemoMaxTicks, [&](double w) {
        DemoTuning c = t;
        c.StartOmega = w;
        Session s = DemoSession(c);
        s.MaxIntervals = 50;
        return TickSpan(Simulate(s)).max;
    });
    // The fastest is the sprint's: more force, shorter intervals.
    t.SprintForceN = Bisect(600.0, 900.0, DemoMinTicks, [&](double f) {
        DemoTuning c = t;
        c.SprintForceN = f;
        return TickSpan(Simulate(DemoSession(c))).min;
    });
    const Result r = Simulate(DemoSession(t));
    const Span span = TickSpan(r);
    std::printf("StartOmega %.17g\nSprintForceN %.17g\nticks %u..%u, %zu intervals, %zu strokes, %.1f s\n",
                t.StartOmega, t.SprintForceN, span.min, span.max, r.Ticks.size(), r.Strokes.size(),
                r.PulseTimes.back());
    return span.min == DemoMinTicks && span.max == DemoMaxTicks ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--tune") == 0) return Tune();
    if (argc != 2) {
        std::fprintf(stderr, "usage: flywheel_sim OUT.dat | --tune\n");
        return 2;
    }
    const std::vector<std::uint8_t> bytes = DemoRecording();
    std::FILE* f = std::fopen(argv[1], "wb");
    if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    const Span span = TickSpan(Simulate(DemoSession()));
    std::printf("%s: %zu bytes, ticks %u..%u\n", argv[1], bytes.size(), span.min, span.max);
    return 0;
}
