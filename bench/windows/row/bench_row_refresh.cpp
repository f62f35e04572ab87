// One stroke's refresh of the live row window late in a long session: the stroke stored
// into the training window's 5,000-stroke record with its averages, every value shown
// (the value areas repainted), the status bar and the training window's stroke table
// refreshed. RowStrokeRefresh has the charts off; goal under 2 ms. RowStrokeAllCharts
// shows both charts and both value areas and runs the whole stroke: the drive's 80
// force points on the force chart, its end (the force chart rebuilt with the reference
// curves, the force-curve table), the stroke, the stroke-data chart extended, and every
// queued chart redraw; goal under 5 ms. The plain operation is a synchronous repaint of
// a bare window of the row window's size, timed in the same run: the counter "ratio" is
// the routine's mean over the plain operation's median.
#include <QApplication>
#include <QWidget>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "core/untCharts.h"
#include "core/untCompute.h"
#include "core/untTypes.h"
#include "ui/chartrenderer.h"
#include "window_fixture.h"
#include "windows/row/untRow.h"
#include "windows/training/training_host.h"
#include "windows/training/untTraining.h"

namespace {

using namespace pelm;

constexpr int kSessionStrokes = 5000;

QApplication& App() { return pelm::bench::OffscreenApp("bench"); }

TVtgStrokeData Stroke(int n) {
    TVtgStrokeData s{};
    s.StrokeNumber = static_cast<std::uint16_t>(n);
    s.Power = 180.0f + static_cast<float>(n % 40);
    s.AveragePower = 195.0f;
    s.StrokeRate = 24.0f;
    s.Time = 2.5f * static_cast<float>(n);
    s.Distance = 10.0f * static_cast<float>(n);
    s.StrokeLength = 150.0f;
    s.Time500 = 118.0f;
    s.EnergySum = 0.05f * static_cast<float>(n);
    s.DriveTime = 0.8f;
    s.DriveRecoveryRatio = 0.5f;
    s.DistancePerStroke = 1000.0f;
    return s;
}

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

// The plain operation: a bare window of the same size repainted at once; the median of
// several after a warm-up.
double BareRepaintSeconds(QSize size) {
    constexpr int kWarmUp = 5;
    constexpr int kTimed = 51;
    QWidget window;
    window.resize(size);
    window.show();
    QApplication::processEvents();
    std::vector<double> times;
    for (int i = 0; i < kWarmUp + kTimed; ++i) {
        const auto t0 = Clock::now();
        window.repaint();
        if (i >= kWarmUp) times.push_back(Seconds(t0, Clock::now()));
    }
    std::nth_element(times.begin(), times.begin() + kTimed / 2, times.end());
    return times[kTimed / 2];
}

// A session's training window over kSessionStrokes strokes, with no target (the session
// never ends here), and its row window with no plug-in; the row window goes first.
struct RowSession {
    RowSession() {
        App();
        BuildStrokeParameters();
        BuildTrainingParameters();
        training = std::make_unique<TfrmTraining>(nullptr, &host);
        TTraining& record = training->TrainingRecord();
        InitTraining(record);
        record.DocumentKey = 1;
        record.Ini.LimitKind = 0;
        record.Ini.LimitStrokes = 0;
        SetStrokeCount(record, kSessionStrokes);
        for (int n = 1; n <= kSessionStrokes; ++n) record.Strokes[static_cast<std::size_t>(n)] = Stroke(n);
        training->UpdateTraining();
        RowWindowSeams seams;
        seams.PluginPath = "/nonexistent/plugin.so";
        row = std::make_unique<TfrmRow>(nullptr, training.get(), std::move(seams));
    }

    StandaloneTrainingHost host;
    std::unique_ptr<TfrmTraining> training;
    std::unique_ptr<TfrmRow> row;
};

// The plain repaint's milliseconds and the mean iteration's ratio to it.
void ReportAgainstPlain(benchmark::State& state, double routine, double plain) {
    const double mean = routine / static_cast<double>(state.iterations());
    state.counters["plain_ms"] = benchmark::Counter(1e3 * plain);
    state.counters["ratio"] = benchmark::Counter(plain > 0.0 ? mean / plain : 0.0);
}

void RowStrokeRefresh(benchmark::State& state) {
    RowSession session;
    TTraining& record = session.training->TrainingRecord();
    TfrmRow* row = session.row.get();
    row->LayoutState().LeftChart = false;
    row->LayoutState().RightChart = false;
    row->ApplyLayout(nullptr);
    row->show();
    QApplication::processEvents();
    const double plain = BareRepaintSeconds(row->size());

    // The same next stroke each time: the session stays at its length.
    const TVtgStrokeData next = Stroke(kSessionStrokes + 1);
    double routine = 0.0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        row->Logic().OnStrokeData(next);
        row->repaint();
        const double seconds = Seconds(t0, Clock::now());
        routine += seconds;
        state.SetIterationTime(seconds);
    }
    benchmark::DoNotOptimize(record.Strokes[0].Power);
    ReportAgainstPlain(state, routine, plain);
}
void RowStrokeAllCharts(benchmark::State& state) {
    RowSession session;
    TTraining& record = session.training->TrainingRecord();
    TfrmRow* row = session.row.get();
    row->resize(1024, 700);
    RowLayout& layout = row->LayoutState();
    layout.LeftChart = layout.RightChart = layout.RightValues = layout.BottomValues = true;
    layout.RightIndex = -2;
    layout.LeftIndex = 0;
    row->ApplyLayout(nullptr);
    row->show();
    row->Logic().OnStrokeData(Stroke(kSessionStrokes));
    QApplication::processEvents();
    const double plain = BareRepaintSeconds(row->size());

    const TVtgStrokeData next = Stroke(kSessionStrokes + 1);
    double routine = 0.0;
    // Where the time goes: the drive (force points and its end), the stroke, the queued
    // chart redraws, the window's repaint.
    std::array<double, 4> parts{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        RowLogic& logic = row->Logic();
        logic.OnStartingStroke();
        for (int p = 1; p <= RowLogic::PointCount; ++p)
            logic.OnForceData(p, 2.0 * p, 400.0 * std::sin(3.14159 * p / RowLogic::PointCount));
        logic.OnStartingRecover();
        const auto t1 = Clock::now();
        logic.OnStrokeData(next);
        const auto t2 = Clock::now();
        QApplication::processEvents();
        const auto t3 = Clock::now();
        row->repaint();
        const auto t4 = Clock::now();
        parts[0] += Seconds(t0, t1);
        parts[1] += Seconds(t1, t2);
        parts[2] += Seconds(t2, t3);
        parts[3] += Seconds(t3, t4);
        const double seconds = Seconds(t0, t4);
        routine += seconds;
        state.SetIterationTime(seconds);
    }
    benchmark::DoNotOptimize(record.Strokes[0].Power);
    ReportAgainstPlain(state, routine, plain);
    const double n = static_cast<double>(state.iterations());
    state.counters["drive_ms"] = benchmark::Counter(1e3 * parts[0] / n);
    state.counters["stroke_ms"] = benchmark::Counter(1e3 * parts[1] / n);
    state.counters["redraw_ms"] = benchmark::Counter(1e3 * parts[2] / n);
    state.counters["repaint_ms"] = benchmark::Counter(1e3 * parts[3] / n);
    state.counters["right_points"] =
        benchmark::Counter(row->RightRenderer() ? static_cast<double>(row->RightRenderer()->model().series.at(0).points.size()) : 0);
}
BENCHMARK(RowStrokeAllCharts)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(300)->Repetitions(3)->ReportAggregatesOnly();

BENCHMARK(RowStrokeRefresh)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(300)->Repetitions(5)->ReportAggregatesOnly();

}  // namespace
