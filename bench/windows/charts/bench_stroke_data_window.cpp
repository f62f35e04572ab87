// The stroke data window while a 10,000-stroke training is rowed: one more stroke is
// announced (what the main window's broadcast calls) and the chart is drawn into an
// image. extend: the window extends the training's series in place; rebuild: the window
// builds its whole chart again, as it did for every stroke before (forced here by
// handing it the same training at another address, which it cannot take for the one it
// built). Each is reported against drawing a bare plot of the chart's size into an
// image, timed in the same iterations.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <array>
#include <chrono>
#include <qcustomplot.h>

#include "chart_fixture.h"
#include "core/untCharts.h"
#include "ui/chartrenderer.h"
#include "window_fixture.h"
#include "windows/charts/chart_host.h"
#include "windows/charts/untStrokeData.h"

namespace {

using pelm::bench::DrawBare;
using pelm::bench::kStrokes;
using pelm::bench::LongTraining;
using pelm::bench::ReportAgainstBare;
using pelm::bench::Seconds;
using pelm::bench::Stroke;

QApplication& App() {
    static int argc = 1;
    static char name[] = "bench_stroke_data_window";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    return app;
}

// One open training, kept in two copies: the window is shown the one at `shown`.
class OneTrainingHost : public pelm::IChartHost {
public:
    int TrainingCount() const override { return 1; }
    pelm::TTraining* TrainingRef(int index) override { return index == 0 ? &copies[shown] : nullptr; }
    int MDIIndexOfTraining(int index) const override { return index == 0 ? 0 : -1; }
    void TrainingsChanged(pelm::TMDIChild*) override {}
    void TrainingModified(int) override {}
    void ShowTraining(int) override {}
    bool CanChangeOptions() const override { return true; }
    bool InverseColor() const override { return false; }
    std::uint8_t TrainingsLegend() const override { return 0; }
    std::string LastDir() const override { return {}; }
    void SetLastDir(const std::string&) override {}
    bool ExecuteChartOptions(pelm::TTraining&) override { return false; }
    QAction* LayoutDataAction() const override { return nullptr; }
    QAction* LayoutTrainingsAction() const override { return nullptr; }

    std::array<pelm::TTraining, 2> copies;
    std::size_t shown = 0;
};

void RefreshAfterOneStroke(benchmark::State& state, bool rebuild) {
    App();
    pelm::BuildStrokeParameters();
    pelm::BuildTrainingParameters();
    OneTrainingHost host;
    host.copies[0] = LongTraining();
    host.copies[0].Header.Active = 1;
    host.copies[1] = host.copies[0];
    pelm::TfrmStrokeData window(nullptr, host);
    window.resize(1000, 700);
    window.ApplyOptions({0, true, 1, true, false, true, 12, false, false});  // power with its average, pulse
    window.FillTrainings(true);
    const QSize size = window.Chart->size();
    QCustomPlot bare;
    bare.resize(size);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    QImage bareImage(size, QImage::Format_ARGB32_Premultiplied);
    double chartSeconds = 0;
    double bareSeconds = 0;
    long long runs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (pelm::TTraining& t : host.copies) t.Strokes.resize(kStrokes + 1);
        window.clbTrainingsClick();
        if (rebuild) host.shown = 1 - host.shown;
        for (pelm::TTraining& t : host.copies) t.Strokes.push_back(Stroke(kStrokes + 1));
        state.ResumeTiming();

        const auto start = std::chrono::steady_clock::now();
        window.clbTrainingsClick();
        window.Renderer()->RenderInto(image);
        benchmark::DoNotOptimize(image.constBits());
        chartSeconds += Seconds(std::chrono::steady_clock::now() - start);

        const auto bareStart = std::chrono::steady_clock::now();
        DrawBare(bare, bareImage);
        bareSeconds += Seconds(std::chrono::steady_clock::now() - bareStart);
        ++runs;
        if (window.LastChartExtended() == rebuild) state.SkipWithError("the window took the other path");
    }
    ReportAgainstBare(state, chartSeconds, bareSeconds, runs);
}

void BM_StrokeDataWindowExtendAfterOneStroke(benchmark::State& state) { RefreshAfterOneStroke(state, false); }
void BM_StrokeDataWindowRebuildAfterOneStroke(benchmark::State& state) { RefreshAfterOneStroke(state, true); }
BENCHMARK(BM_StrokeDataWindowExtendAfterOneStroke)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StrokeDataWindowRebuildAfterOneStroke)->Unit(benchmark::kMillisecond);

}  // namespace
