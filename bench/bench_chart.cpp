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

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

void Report(benchmark::State& state, double chartSeconds, double copySeconds, long long runs) {
    state.counters["chart_ms"] = chartSeconds / static_cast<double>(runs) * 1e3;
    state.counters["copy_ms"] = copySeconds / static_cast<double>(runs) * 1e3;
    state.counters["chart_per_copy"] = chartSeconds / copySeconds;
}

void BM_BuildStrokeChart(benchmark::State& state) {
    pelm::BuildStrokeParameters();
    const pelm::TTraining training = LongTraining();
    const pelm::StrokeChartOptions options = Options();
    double chartSeconds = 0;
    double copySeconds = 0;
    long long runs = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        pelm::ChartModel chart;
        pelm::BuildStrokeChart(chart, training, options);
        benchmark::DoNotOptimize(chart.series.data());
        const auto middle = std::chrono::steady_clock::now();
        std::vector<pelm::TVtgStrokeData> copy = training.Strokes;
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
        const auto end = std::chrono::steady_clock::now();
        chartSeconds += Seconds(middle - start);
        copySeconds += Seconds(end - middle);
        ++runs;
    }
    Report(state, chartSeconds, copySeconds, runs);
}
BENCHMARK(BM_BuildStrokeChart)->Unit(benchmark::kMillisecond);

// The live case: a stroke arrives, the window clears its chart and builds it again.
void BM_RebuildAfterOneMoreStroke(benchmark::State& state) {
    pelm::BuildStrokeParameters();
    pelm::TTraining training = LongTraining();
    const pelm::StrokeChartOptions options = Options();
    pelm::ChartModel chart;
    pelm::BuildStrokeChart(chart, training, options);
    double chartSeconds = 0;
    double copySeconds = 0;
    long long runs = 0;
    for (auto _ : state) {
        training.Strokes.push_back(Stroke(kStrokes + 1));
        training.Header.CurrentStroke = kStrokes + 1;
        const auto start = std::chrono::steady_clock::now();
        chart.ClearSeries();
        pelm::BuildStrokeChart(chart, training, options);
        benchmark::DoNotOptimize(chart.series.data());
        const auto middle = std::chrono::steady_clock::now();
        std::vector<pelm::TVtgStrokeData> copy = training.Strokes;
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
        const auto end = std::chrono::steady_clock::now();
        chartSeconds += Seconds(middle - start);
        copySeconds += Seconds(end - middle);
        ++runs;
        training.Strokes.pop_back();
    }
    Report(state, chartSeconds, copySeconds, runs);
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
    double chartSeconds = 0;
    double copySeconds = 0;
    long long runs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        training.Strokes.resize(kStrokes);
        training.Header.CurrentStroke = kStrokes;
        updater.Update(chart, training);  // back to the chart before the stroke
        state.ResumeTiming();
        training.Strokes.push_back(Stroke(kStrokes + 1));
        training.Header.CurrentStroke = kStrokes + 1;
        const auto start = std::chrono::steady_clock::now();
        updater.Update(chart, training);
        benchmark::DoNotOptimize(chart.series.data());
        const auto middle = std::chrono::steady_clock::now();
        std::vector<pelm::TVtgStrokeData> copy = training.Strokes;
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
        const auto end = std::chrono::steady_clock::now();
        chartSeconds += Seconds(middle - start);
        copySeconds += Seconds(end - middle);
        ++runs;
    }
    Report(state, chartSeconds, copySeconds, runs);
}
BENCHMARK(BM_UpdateAfterOneMoreStroke)->Unit(benchmark::kMillisecond);

}  // namespace
