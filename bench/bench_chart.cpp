// Building the stroke chart model of a 10,000-stroke training (power with its moving
// average on the left, pulse on the right, the current-stroke marker), and rebuilding it
// after one more stroke as the live row window does. Each is reported against copying the
// same stroke array, timed in the same iterations.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "core/chartmodel.h"
#include "core/qdUtils.h"
#include "core/untCharts.h"
#include "chart_fixture.h"

namespace {

using pelm::bench::kStrokes;
using pelm::bench::LongTraining;
using pelm::bench::Stroke;

pelm::StrokeChartOptions Options() { return pelm::bench::Options(true); }

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The chart routine's time in each iteration and that of copying the stroke array right
// after it.
struct Laps {
    double chartSeconds = 0;
    double copySeconds = 0;
    long long runs = 0;

    // Ends the routine that started at start, then times the copy.
    void add(Clock::time_point start, const pelm::ChartModel& chart, const std::vector<pelm::TVtgStrokeData>& strokes) {
        benchmark::DoNotOptimize(chart.series.data());
        const auto middle = Clock::now();
        std::vector<pelm::TVtgStrokeData> copy = strokes;
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
        const auto end = Clock::now();
        chartSeconds += Seconds(middle - start);
        copySeconds += Seconds(end - middle);
        ++runs;
    }

    void report(benchmark::State& state) const {
        state.counters["chart_ms"] = chartSeconds / static_cast<double>(runs) * 1e3;
        state.counters["copy_ms"] = copySeconds / static_cast<double>(runs) * 1e3;
        state.counters["chart_per_copy"] = chartSeconds / copySeconds;
    }
};

void BM_BuildStrokeChart(benchmark::State& state) {
    pelm::BuildStrokeParameters();
    const pelm::TTraining training = LongTraining();
    const pelm::StrokeChartOptions options = Options();
    Laps laps;
    for (auto _ : state) {
        const auto start = Clock::now();
        pelm::ChartModel chart;
        pelm::BuildStrokeChart(chart, training, options);
        laps.add(start, chart, training.Strokes);
    }
    laps.report(state);
}
BENCHMARK(BM_BuildStrokeChart)->Unit(benchmark::kMillisecond);

// The live case: a stroke arrives, the window clears its chart and builds it again.
void BM_RebuildAfterOneMoreStroke(benchmark::State& state) {
    pelm::BuildStrokeParameters();
    pelm::TTraining training = LongTraining();
    const pelm::StrokeChartOptions options = Options();
    pelm::ChartModel chart;
    pelm::BuildStrokeChart(chart, training, options);
    Laps laps;
    for (auto _ : state) {
        training.Strokes.push_back(Stroke(kStrokes + 1));
        training.Header.CurrentStroke = kStrokes + 1;
        const auto start = Clock::now();
        chart.ClearSeries();
        pelm::BuildStrokeChart(chart, training, options);
        laps.add(start, chart, training.Strokes);
        training.Strokes.pop_back();
    }
    laps.report(state);
}
BENCHMARK(BM_RebuildAfterOneMoreStroke)->Unit(benchmark::kMillisecond);

// The same with the live chart's updater: the model is extended by the new stroke.
void BM_UpdateAfterOneMoreStroke(benchmark::State& state) {
    pelm::BuildStrokeParameters();
    pelm::TTraining training = LongTraining();
    const pelm::StrokeChartOptions options = Options();
    pelm::StrokeChartUpdater updater(options);
    pelm::ChartModel chart;
    updater.Build(chart, training);
    Laps laps;
    for (auto _ : state) {
        state.PauseTiming();
        training.Strokes.resize(kStrokes);
        training.Header.CurrentStroke = kStrokes;
        updater.Update(chart, training);  // back to the chart before the stroke
        state.ResumeTiming();
        training.Strokes.push_back(Stroke(kStrokes + 1));
        training.Header.CurrentStroke = kStrokes + 1;
        const auto start = Clock::now();
        updater.Update(chart, training);
        laps.add(start, chart, training.Strokes);
    }
    laps.report(state);
}
BENCHMARK(BM_UpdateAfterOneMoreStroke)->Unit(benchmark::kMillisecond);

}  // namespace
