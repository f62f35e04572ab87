// Opening a long training into its window: reading a 10,000-stroke training file and
// filling every page, against creating and showing a bare Qt window in the same run.
// Goal: under 100 ms for the training window.
#include <QApplication>
#include <QWidget>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "core/untCharts.h"
#include "core/untFiles.h"
#include "core/untTypes.h"
#include "core/untVtg.h"
#include "windows/untTraining.h"
#include "windows/untTrainingHost.h"

namespace {

using namespace pelm;

// Host with auto-save, colour inversion and recent-file bookkeeping turned off and every callback
// empty, so a window's timing holds only its own reading and filling.
class BenchHost : public ITrainingHost {
public:
    bool AutoSave() const override { return false; }
    std::string AutoPath() const override { return {}; }
    bool AutoIncrement() const override { return false; }
    bool InverseColor() const override { return false; }
    std::string LastDir() const override { return {}; }
    void SetLastDir(const std::string&) override {}
    bool CanOpenUserFiles() const override { return true; }
    bool CanChangeOptions() const override { return true; }
    void AddRecentFile(const std::string&) override {}
    void FileSaved() override {}
    void TrainingsChanged(TMDIChild*) override {}
    void CloseTraining(int) override {}
};

// One application shared by both benchmarks; the offscreen platform is set only when none is
// chosen and before the application is built, and argc and argv are static because QApplication
// keeps references to them.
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
    // The lambda runs on the first call only, so every iteration reads the same file from the
    // temporary directory.
    static const std::string name = [] {
        BuildStrokeParameters();
        BuildIntervalParameters();
        BuildTrainingParameters();
        BuildSplitParameters();
        TTraining training;
        EmptyTraining(training);
        InitTrainingHeader(training.Header);
        InitTrainingSettings(training.Ini);
        training.Header.ContentType = ContentTraining;
        for (int i = 1; i <= 10000; ++i) {
            TVtgStrokeData stroke{};
            stroke.StrokeNumber = static_cast<std::uint16_t>(i);
            // Power cycles through 40 values, 180 to 219 W: stroke 41 gives 180 + 1 = 181.
            stroke.Power = 180.0f + static_cast<float>(i % 40);
            stroke.StrokeRate = 24.0f;
            // 2.5 s and 10 m a stroke give 25,000 s and 100,000 m at stroke 10,000, the workout
            // totals set below.
            stroke.Time = 2.5f * static_cast<float>(i);
            stroke.Distance = 10.0f * static_cast<float>(i);
            stroke.StrokeLength = 150.0f;
            stroke.DriveRecoveryRatio = 0.5f;
            training.Strokes.push_back(stroke);
            TVtgForceCurve curve{};
            curve.StrokeNumber = static_cast<std::uint16_t>(i);
            curve.HasData = 1;
            // A rising ramp of ten per sample, so sample 5 is 50.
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

// The widget is shown at the same 640x520 size as the training window, and it is destroyed when
// each iteration ends, so destruction counts in the time too.
void BareWindow(benchmark::State& state) {
    App();
    for (auto _ : state) {
        auto window = std::make_unique<QWidget>();
        window->resize(640, 520);
        window->show();
        QApplication::processEvents();
    }
}
BENCHMARK(BareWindow)->Unit(benchmark::kMillisecond);

void OpenTrainingWindow(benchmark::State& state) {
    App();
    BenchHost host;
    const std::string& file = TrainingFile();
    for (auto _ : state) {
        auto window = std::make_unique<TfrmTraining>(nullptr, &host);
        // The file is read into the window's own record before UpdateTraining fills the pages from
        // it.
        ReadTrainingFile(file, window->TrainingRecord(), false);
        window->UpdateTraining();
        window->show();
        QApplication::processEvents();
        // Using the grid's row count keeps the filling from being optimised away.
        benchmark::DoNotOptimize(window->sgdStrokeData.grid().RowCount());
    }
}
BENCHMARK(OpenTrainingWindow)->Unit(benchmark::kMillisecond);

}  // namespace
