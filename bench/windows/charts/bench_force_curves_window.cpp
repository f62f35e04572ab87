// The force curves window over a 10,000-stroke training with "All" on: one refresh
// (every curve, the four averages, the grid) builds the chart, which is then drawn into
// an image. Reported against drawing a bare plot of the same size into an image, timed
// in the same iterations.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <chrono>
#include <qcustomplot.h>

#include "chart_fixture.h"
#include "core/untCharts.h"
#include "support/chart_fake_host.h"
#include "ui/chartrenderer.h"
#include "window_fixture.h"
#include "windows/charts/untForceCurves.h"

namespace {

using pelm::bench::DrawBare;
using pelm::bench::LongTraining;
using pelm::bench::ReportAgainstBare;
using pelm::bench::Seconds;

// Every stroke its own curve: peaks from 300 to 700 N at varying positions over 120 to
// 160 cm, as a real session's curves spread.
pelm::TTraining CurvesTraining() {
    pelm::TTraining t = LongTraining();
    t.Header.Active = 1;
    t.ShowAllCurves = 1;
    t.Curves.resize(t.Strokes.size());
    std::uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<int>(seed >> 16);
    };
    for (std::size_t i = 1; i < t.Curves.size(); ++i) {
        const int length = 60 + next() % 21;  // samples
        const int top = 20 + next() % 20;
        const int peak = 300 + next() % 401;
        t.Curves[i].HasData = 1;
        for (int k = 0; k < length; ++k) {
            const int rise = k <= top ? peak * k / top : peak * (length - k) / (length - top);
            t.Curves[i].Samples[k] = static_cast<std::uint16_t>(rise);
        }
        t.Strokes[i].StrokeLength = 2.0f * static_cast<float>(length);
        t.Strokes[i].PeakForce = static_cast<float>(peak);
    }
    t.Header.CurrentStroke = 1;
    return t;
}

void BM_ForceCurvesWindowAllCurves(benchmark::State& state) {
    pelm::bench::OffscreenApp("bench_force_curves_window");
    pelm::BuildAllParameters();
    pelm::test::FakeRegistry host;
    host.trainings.push_back(CurvesTraining());
    pelm::TfrmForceCurves window(nullptr, host);
    window.resize(1000, 700);
    window.LoadSettings("", pelm::TWindowSizeMode{});
    window.FillTrainings(true);
    window.show();
    QApplication::processEvents();
    const QSize size = window.Chart->size();
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    QCustomPlot bare;
    bare.resize(size);
    QImage bareImage(size, QImage::Format_ARGB32_Premultiplied);
    double windowSeconds = 0;
    double bareSeconds = 0;
    long long runs = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        window.clbTrainingsClick();
        window.Renderer()->RenderInto(image);
        benchmark::DoNotOptimize(image.constBits());
        windowSeconds += Seconds(std::chrono::steady_clock::now() - start);

        const auto bareStart = std::chrono::steady_clock::now();
        DrawBare(bare, bareImage);
        bareSeconds += Seconds(std::chrono::steady_clock::now() - bareStart);
        ++runs;
    }
    ReportAgainstBare(state, windowSeconds, bareSeconds, runs);
    state.counters["chart_px"] = static_cast<double>(size.width());
}
BENCHMARK(BM_ForceCurvesWindowAllCurves)->Unit(benchmark::kMillisecond);

}  // namespace
