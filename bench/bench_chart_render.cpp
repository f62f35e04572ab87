// Drawing the stroke chart of a 10,000-stroke training (power with its moving average on
// the left, pulse on the right, the current-stroke marker): building its model and
// rendering it into an offscreen image, and the refresh after one more stroke (model
// extended, graphs refilled, drawn again; and, to compare, model rebuilt and rendered). Each is reported against rendering a bare plot
// of the same size into an image, timed in the same iterations; absolute times too.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <chrono>
#include <cmath>
#include <qcustomplot.h>

#include "core/chartmodel.h"
#include "core/qdUtils.h"
#include "core/untCharts.h"
#include "ui/chartrenderer.h"
#include "chart_fixture.h"

namespace {

using pelm::bench::kStrokes;
using pelm::bench::LongTraining;
using pelm::bench::Stroke;
constexpr int kWidth = 800;
constexpr int kHeight = 500;

QApplication& App() {
    static int argc = 1;
    static char name[] = "bench_chart_render";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    return app;
}

pelm::StrokeChartOptions Options() { return pelm::bench::Options(false); }

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The plain operation: a bare plot of the same size drawn into an image.
double BarePlotSeconds(QCustomPlot& bare, QImage& image) {
    const auto start = std::chrono::steady_clock::now();
    image.fill(Qt::white);
    QCPPainter painter(&image);
    bare.toPainter(&painter, kWidth, kHeight);
    painter.end();
    benchmark::DoNotOptimize(image.constBits());
    return Seconds(std::chrono::steady_clock::now() - start);
}

QImage Canvas() { return QImage(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied); }

void Report(benchmark::State& state, double chartSeconds, double bareSeconds, long long runs) {
    state.counters["chart_ms"] = chartSeconds / static_cast<double>(runs) * 1e3;
    state.counters["bare_ms"] = bareSeconds / static_cast<double>(runs) * 1e3;
    state.counters["chart_per_bare"] = chartSeconds / bareSeconds;
}

void BM_BuildAndRenderStrokeChart(benchmark::State& state) {
    App();
    pelm::BuildStrokeParameters();
    const pelm::TTraining training = LongTraining();
    const pelm::StrokeChartOptions options = Options();
    QCustomPlot plot;
    plot.resize(kWidth, kHeight);
    pelm::QtChartRenderer renderer(&plot);
    QCustomPlot bare;
    bare.resize(kWidth, kHeight);
    // Both draw into images kept across iterations, as a widget keeps its paint buffer.
    QImage image = Canvas();
    QImage bareImage = Canvas();
    double chartSeconds = 0;
    double bareSeconds = 0;
    long long runs = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        pelm::ChartModel chart;
        pelm::BuildStrokeChart(chart, training, options);
        renderer.Render(std::move(chart));
        renderer.RenderInto(image);
        benchmark::DoNotOptimize(image.constBits());
        chartSeconds += Seconds(std::chrono::steady_clock::now() - start);
        bareSeconds += BarePlotSeconds(bare, bareImage);
        ++runs;
    }
    Report(state, chartSeconds, bareSeconds, runs);
}
BENCHMARK(BM_BuildAndRenderStrokeChart)->Unit(benchmark::kMillisecond);

// The live case: the chart is on screen; one more stroke arrives. rebuild: the model is
// built anew and rendered (as before the live chart kept its model); otherwise the
// updater extends the model the renderer shows and the renderer refills its graphs.
// live: the newest DataRange strokes, Range axes.
void RefreshAfterOneStroke(benchmark::State& state, bool live, bool rebuild) {
    App();
    pelm::BuildStrokeParameters();
    pelm::TTraining training = LongTraining();
    pelm::StrokeChartOptions options = Options();
    options.live = live;
    QCustomPlot plot;
    plot.resize(kWidth, kHeight);
    pelm::QtChartRenderer renderer(&plot);
    pelm::StrokeChartUpdater updater(options);
    QCustomPlot bare;
    bare.resize(kWidth, kHeight);
    // Both draw into images kept across iterations, as a widget keeps its paint buffer.
    QImage image = Canvas();
    QImage bareImage = Canvas();
    double modelSeconds = 0;
    double chartSeconds = 0;
    double bareSeconds = 0;
    long long runs = 0;
    std::chrono::steady_clock::time_point built;
    const auto refresh = [&] {
        if (rebuild) {
            pelm::ChartModel chart;
            pelm::BuildStrokeChart(chart, training, options);
            built = std::chrono::steady_clock::now();
            renderer.Render(std::move(chart));
        } else {
            renderer.Update([&](pelm::ChartModel& chart) {
                updater.Update(chart, training);
                built = std::chrono::steady_clock::now();
            });
        }
        renderer.RenderInto(image);
        benchmark::DoNotOptimize(image.constBits());
    };
    for (auto _ : state) {
        state.PauseTiming();
        training.Strokes.resize(kStrokes + 1);
        training.Header.CurrentStroke = kStrokes;
        refresh();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        training.Strokes.push_back(Stroke(kStrokes + 1));
        training.Header.CurrentStroke = kStrokes + 1;
        refresh();
        const auto end = std::chrono::steady_clock::now();
        chartSeconds += Seconds(end - start);
        modelSeconds += Seconds(built - start);
        bareSeconds += BarePlotSeconds(bare, bareImage);
        ++runs;
    }
    Report(state, chartSeconds, bareSeconds, runs);
    // Of the refresh: the model's update, and the drawing (data replaced, plot drawn).
    state.counters["model_ms"] = modelSeconds / static_cast<double>(runs) * 1e3;
    state.counters["draw_ms"] = (chartSeconds - modelSeconds) / static_cast<double>(runs) * 1e3;
    state.counters["draw_per_bare"] = (chartSeconds - modelSeconds) / bareSeconds;
}

void BM_RefreshAfterOneStroke(benchmark::State& state) { RefreshAfterOneStroke(state, false, false); }
void BM_RefreshLiveWindowAfterOneStroke(benchmark::State& state) { RefreshAfterOneStroke(state, true, false); }
void BM_RebuildAfterOneStroke(benchmark::State& state) { RefreshAfterOneStroke(state, false, true); }
void BM_RebuildLiveWindowAfterOneStroke(benchmark::State& state) { RefreshAfterOneStroke(state, true, true); }
BENCHMARK(BM_RefreshAfterOneStroke)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefreshLiveWindowAfterOneStroke)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RebuildAfterOneStroke)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RebuildLiveWindowAfterOneStroke)->Unit(benchmark::kMillisecond);

}  // namespace
