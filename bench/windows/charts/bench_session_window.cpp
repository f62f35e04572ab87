// One step in the session window over a 10,000-stroke training: the next curve is chosen
// (what the Next button does) and both charts, the force curve and the stroke chart with
// its marker, are drawn into images. Reported against drawing two bare plots of the same
// sizes into images, timed in the same iterations.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <chrono>
#include <qcustomplot.h>

#include "chart_fixture.h"
#include "core/untCharts.h"
#include "support/chart_fake_host.h"
#include "ui/chartrenderer.h"
#include "window_fixture.h"
#include "windows/charts/untSession.h"

namespace {

using pelm::bench::DrawBare;
using pelm::bench::kStrokes;
using pelm::bench::LongTraining;
using pelm::bench::ReportAgainstBare;
using pelm::bench::Seconds;

// The training, the fake host and the session window are all set up before the loop, so only the
// Next step and the two draws are timed.
void BM_SessionWindowOneStep(benchmark::State& state) {
    pelm::bench::OffscreenApp("bench_session_window");
    pelm::BuildAllParameters();
    pelm::test::FakeRegistry host;
    pelm::TTraining t = LongTraining();
    t.Header.Active = 1;
    // Every stroke gets a curve slot; curve 0 keeps no data. Each other curve is a triangle:
    // samples rise by 12 to 420 at k=35, then fall to 12 at k=69.
    t.Curves.resize(t.Strokes.size());
    for (std::size_t i = 1; i < t.Curves.size(); ++i) {
        t.Curves[i].HasData = 1;
        for (int k = 0; k < 70; ++k) t.Curves[i].Samples[k] = static_cast<std::uint16_t>(k < 35 ? 12 * k : 12 * (70 - k));
        t.Strokes[i].StrokeLength = 140.0f;
    }
    t.Header.CurrentStroke = 1;
    host.trainings.push_back(std::move(t));
    // The window sees the training only through the host, which owns it after the move.
    pelm::TfrmSession window(nullptr, host);
    window.resize(1000, 700);
    window.LoadSettings("", pelm::TWindowSizeMode{});
    window.FillTrainings(true);
    window.show();
    QApplication::processEvents();
    // The chart sizes are read after the window was shown and events processed, so the images
    // match the laid-out charts.
    const QSize curveSize = window.Chart->size();
    const QSize strokeSize = window.StrokeChart->size();
    QImage curveImage(curveSize, QImage::Format_ARGB32_Premultiplied);
    QImage strokeImage(strokeSize, QImage::Format_ARGB32_Premultiplied);
    QCustomPlot bareCurve, bareStroke;
    bareCurve.resize(curveSize);
    bareStroke.resize(strokeSize);
    QImage bareCurveImage(curveSize, QImage::Format_ARGB32_Premultiplied);
    QImage bareStrokeImage(strokeSize, QImage::Format_ARGB32_Premultiplied);
    double windowSeconds = 0;
    double bareSeconds = 0;
    long long runs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Once the current stroke reaches kStrokes it goes back to 1; timing is paused, so the
        // reset is not counted.
        if (host.trainings[0].Header.CurrentStroke >= kStrokes) host.trainings[0].Header.CurrentStroke = 1;
        state.ResumeTiming();

        // A manual clock times the window's part and the bare part separately within the same
        // iteration.
        const auto start = std::chrono::steady_clock::now();
        window.btbNextClick();
        window.Renderer()->RenderInto(curveImage);
        {
            // The stroke image is cleared to white each step, so every draw starts from the same
            // image.
            strokeImage.fill(Qt::white);
            // The painter lives in this block, so it is destroyed before the image's bits are read
            // below.
            QCPPainter painter(&strokeImage);
            window.StrokeChart->toPainter(&painter, strokeSize.width(), strokeSize.height());
        }
        benchmark::DoNotOptimize(curveImage.constBits());
        benchmark::DoNotOptimize(strokeImage.constBits());
        windowSeconds += Seconds(std::chrono::steady_clock::now() - start);

        const auto bareStart = std::chrono::steady_clock::now();
        DrawBare(bareCurve, bareCurveImage);
        DrawBare(bareStroke, bareStrokeImage);
        bareSeconds += Seconds(std::chrono::steady_clock::now() - bareStart);
        ++runs;
    }
    // The totals are reported together with the run count.
    ReportAgainstBare(state, windowSeconds, bareSeconds, runs);
}
BENCHMARK(BM_SessionWindowOneStep)->Unit(benchmark::kMillisecond);

}  // namespace
