// Opening a long training into its window: reading a 10,000-stroke training file and
// filling every page; and refreshing the stroke and force-curve tables of that window
// after one more stroke, as live rowing does once per stroke. The plain operation is a bare
// Qt window created, shown and destroyed, timed in each repetition before the training
// window exists (with another window shown, showing one repaints the first on activation):
// the counter "ratio" is the routine's mean time over the plain one's median, and the five
// repetitions report their medians.
// Goals: opening under 100 ms, a refresh a small fraction of that.
#include <QApplication>
#include <QTabWidget>
#include <QWidget>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "core/untCharts.h"
#include "core/untFiles.h"
#include "core/untTypes.h"
#include "core/untVtg.h"
#include "windows/training/training_host.h"
#include "windows/training/untTraining.h"

namespace {

using namespace pelm;

QApplication& App() {
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    return app;
}

// A 10,000-stroke training with curves and 20 intervals, written once.
const std::string& TrainingFile() {
    static const std::string name = [] {
        BuildAllParameters();
        TTraining training;
        EmptyTraining(training);
        InitTrainingHeader(training.Header);
        InitTrainingSettings(training.Ini);
        training.Header.ContentType = ContentTraining;
        for (int i = 1; i <= 10000; ++i) {
            TVtgStrokeData stroke{};
            stroke.StrokeNumber = static_cast<std::uint16_t>(i);
            stroke.Power = 180.0f + static_cast<float>(i % 40);
            stroke.StrokeRate = 24.0f;
            stroke.Time = 2.5f * static_cast<float>(i);
            stroke.Distance = 10.0f * static_cast<float>(i);
            stroke.StrokeLength = 150.0f;
            stroke.DriveRecoveryRatio = 0.5f;
            training.Strokes.push_back(stroke);
            TVtgForceCurve curve{};
            curve.StrokeNumber = static_cast<std::uint16_t>(i);
            curve.HasData = 1;
            for (int s = 0; s < CurveSampleCount; ++s) curve.Samples[s] = static_cast<std::uint16_t>(s * 10);
            training.Curves.push_back(curve);
        }
        for (int k = 0; k < 20; ++k) {
            TVtgInterval interval{};
            interval.Number = static_cast<std::uint16_t>(k + 1);
            training.Intervals.push_back(interval);
        }
        training.Workout.Distance = 100000.0f;
        training.Workout.Time = 25000.0f;
        const std::string file = (std::filesystem::temp_directory_path() / "pelm-bench-training.vtg").string();
        WriteVtgFile(file, training, false);
        return file;
    }();
    return name;
}

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

// The plain operation: a bare window created, shown, painted and destroyed; the median
// of several after a warm-up.
double BareWindowSeconds() {
    constexpr int kWarmUp = 3;
    constexpr int kTimed = 21;
    std::vector<double> times;
    for (int i = 0; i < kWarmUp + kTimed; ++i) {
        const auto t0 = Clock::now();
        {
            auto window = std::make_unique<QWidget>();
            window->resize(640, 520);
            window->show();
            QApplication::processEvents();
        }
        if (i >= kWarmUp) times.push_back(Seconds(t0, Clock::now()));
    }
    std::nth_element(times.begin(), times.begin() + kTimed / 2, times.end());
    return times[kTimed / 2];
}

// The routine's time is the benchmark's; the plain operation's goes into the counters.
void ReportRatio(benchmark::State& state, double routine, double plain) {
    const double mean = routine / static_cast<double>(state.iterations());
    state.counters["plain_ms"] = benchmark::Counter(1e3 * plain);
    state.counters["ratio"] = benchmark::Counter(plain > 0.0 ? mean / plain : 0.0);
}

void OpenTrainingWindow(benchmark::State& state) {
    App();
    StandaloneTrainingHost host;
    const std::string& file = TrainingFile();
    const double plain = BareWindowSeconds();
    double routine = 0.0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        {
            auto window = std::make_unique<TfrmTraining>(nullptr, &host);
            ReadTrainingFile(file, window->TrainingRecord(), false);
            window->UpdateTraining();
            window->show();
            QApplication::processEvents();
            benchmark::DoNotOptimize(window->sgdStrokeData.grid().RowCount());
        }
        const double seconds = Seconds(t0, Clock::now());
        routine += seconds;
        state.SetIterationTime(seconds);
    }
    ReportRatio(state, routine, plain);
}
BENCHMARK(OpenTrainingWindow)->Unit(benchmark::kMillisecond)->UseManualTime()->Repetitions(5)->ReportAggregatesOnly();

// The window open on its Stroke data page; each iteration adds a stroke with its curve
// and refreshes both tables, as the row window does during a session.
void RefreshStrokeTables(benchmark::State& state) {
    App();
    StandaloneTrainingHost host;
    const double plain = BareWindowSeconds();
    auto window = std::make_unique<TfrmTraining>(nullptr, &host);
    ReadTrainingFile(TrainingFile(), window->TrainingRecord(), false);
    window->UpdateTraining();
    window->pclTraining->setCurrentWidget(window->tshStrokeData);
    window->show();
    QApplication::processEvents();
    TTraining& record = window->TrainingRecord();
    double routine = 0.0;
    for (auto _ : state) {
        TVtgStrokeData stroke = record.Strokes.back();
        stroke.StrokeNumber = static_cast<std::uint16_t>(stroke.StrokeNumber + 1);
        const auto t0 = Clock::now();
        record.Strokes.push_back(stroke);
        record.Curves.push_back(record.Curves.back());
        window->UpdateStrokeData();
        window->UpdateForceCurves();
        QApplication::processEvents();
        const double seconds = Seconds(t0, Clock::now());
        routine += seconds;
        state.SetIterationTime(seconds);
    }
    ReportRatio(state, routine, plain);
}
BENCHMARK(RefreshStrokeTables)->Unit(benchmark::kMillisecond)->UseManualTime()->Repetitions(5)->ReportAggregatesOnly();

}  // namespace
