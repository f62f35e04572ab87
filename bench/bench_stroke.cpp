// ProcessPulse over the demonstration recording (159479 pulses, about 33 minutes of
// rowing), through the whole per-pulse pipeline. Reports pulses per second, the time
// of one pulse against one step of a plain pass over the same intervals (a division,
// a square root and an add per interval) timed in the same iterations, and the heap
// allocations per pulse once the first pass has set the calculator up.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <vector>

#include "devices/demodata.h"
#include "devices/strokecalc.h"

namespace {

std::atomic<long long> g_allocations{0};

std::vector<double> LoadIntervals() {
    const auto path = std::filesystem::path(__FILE__).parent_path().parent_path() / "resources/demo/demodata.dat";
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    pelm::RawPulseData data;
    std::string message;
    std::vector<double> intervals;
    if (!pelm::ParseRawPulses(bytes, data, message)) return intervals;
    for (const pelm::TVtgRawData& r : data.Records) intervals.push_back(r.Ticks / pelm::WheelTicksPerSecond);
    return intervals;
}

// The plain operation: one dependent division, square root and add per interval, so
// the compiler cannot fold or vectorise it away.
double PlainPass(const std::vector<double>& intervals) {
    double sum = 1.0;
    for (double interval : intervals) sum += std::sqrt(sum / interval);
    return sum;
}

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

void BM_ProcessPulse(benchmark::State& state) {
    const std::vector<double> intervals = LoadIntervals();
    if (intervals.empty()) {
        state.SkipWithError("demonstration recording not found");
        return;
    }
    pelm::StrokeCalculator calc;
    calc.Settings.DoCalculate = true;
    long long strokes = 0;
    double forceSum = 0;
    calc.OnStrokeData = [&](const pelm::TVtgStrokeData&) { ++strokes; };
    calc.OnForceData = [&](int, double, double force, double) { forceSum += force; };
    long long warmAllocations = -1;
    long long pulses = 0;
    double pulseSeconds = 0;
    double plainSeconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        calc.Prepare(0);
        std::int64_t now = 0;
        for (double interval : intervals) {
            calc.PrevInterval = calc.Interval;
            calc.Interval = interval;
            calc.HeartRaw = 150;
            now += 12;
            calc.ProcessPulses(1, now);
        }
        const auto middle = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(PlainPass(intervals));
        const auto end = std::chrono::steady_clock::now();
        pulseSeconds += Seconds(middle - start);
        plainSeconds += Seconds(end - middle);
        pulses += static_cast<long long>(intervals.size());
        // The first pass sets the calculator up; count what the later passes allocate.
        if (warmAllocations < 0) warmAllocations = g_allocations.load();
    }
    benchmark::DoNotOptimize(forceSum);
    state.SetItemsProcessed(pulses);
    const long long later = g_allocations.load() - warmAllocations;
    const long long laterPulses = pulses - static_cast<long long>(intervals.size());
    state.counters["strokes_per_pass"] = static_cast<double>(strokes) / static_cast<double>(state.iterations());
    state.counters["allocs_per_pulse"] = laterPulses > 0 ? static_cast<double>(later) / static_cast<double>(laterPulses) : 0;
    // Both passes go over the same number of intervals: the ratio is per pulse.
    state.counters["pulse_vs_plain"] = plainSeconds > 0 ? pulseSeconds / plainSeconds : 0;
}
BENCHMARK(BM_ProcessPulse)->Unit(benchmark::kMillisecond);

}  // namespace

// Counts heap allocations for the allocs_per_pulse figure. These are the replaceable
// global forms, so malloc and free pair up; GCC cannot see that.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
