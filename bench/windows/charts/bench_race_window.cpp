// One frame of a race in the race window: eight lanes, each a 10,000-stroke session. A frame
// is what a tick of the race timer does: the boats' due steps, the data grid refilled, and
// both views (course and zoom) painted, here into images through the paint boxes' own paint
// events. Reported against painting two bare widgets of the same sizes (their background)
// into images, timed in the same iterations. The race is 100 km long: the course view has
// room for only some of its 400 split lines.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <chrono>

#include "chart_fixture.h"
#include "core/untCharts.h"
#include "support/chart_fake_host.h"
#include "window_fixture.h"
#include "windows/charts/untRace.h"

namespace {

using pelm::bench::kStrokes;
using pelm::bench::LongTraining;
using pelm::bench::Seconds;

constexpr int kLanes = 8;

class StepClock : public pelm::RaceClock {
public:
    std::int64_t NowMs() const override { return now; }
    std::int64_t now = 0;
};

void Render(QWidget& widget, QImage& image) {
    QPainter painter(&image);
    widget.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    painter.end();
    benchmark::DoNotOptimize(image.constBits());
}

void BM_RaceWindowOneFrame(benchmark::State& state) {
    pelm::bench::OffscreenApp("bench_race_window");
    pelm::BuildAllParameters();
    pelm::test::FakeRegistry host;
    for (int k = 0; k < kLanes; ++k) {
        pelm::TTraining t = LongTraining();
        t.Header.Active = 1;
        t.DocumentKey = 100 + k;
        t.Header.Color = 0x101010 * (k + 1);
        // Each lane a little slower than the one before.
        for (std::size_t i = 1; i < t.Strokes.size(); ++i) t.Strokes[i].Time *= 1.0f + 0.01f * static_cast<float>(k);
        t.Workout.Distance = t.Strokes.back().Distance;
        t.Workout.Time = t.Strokes.back().Time;
        host.trainings.push_back(std::move(t));
    }
    StepClock clock;
    pelm::TfrmRace window(nullptr, host, &clock);
    window.resize(1000, 700);
    window.LoadSettings("", pelm::TWindowSizeMode{});
    window.FillTrainings(true);
    window.show();
    QApplication::processEvents();
    window.btbStartClick();
    const QSize courseSize = window.pbxCourse->size();
    const QSize zoomSize = window.pbxZoom->size();
    QImage course(courseSize, QImage::Format_ARGB32_Premultiplied);
    QImage zoom(zoomSize, QImage::Format_ARGB32_Premultiplied);
    // Bare widgets that paint their background, as every widget of the window does.
    QWidget bareCourse, bareZoom;
    bareCourse.resize(courseSize);
    bareZoom.resize(zoomSize);
    bareCourse.setAutoFillBackground(true);
    bareZoom.setAutoFillBackground(true);
    QImage bareCourseImage(courseSize, QImage::Format_ARGB32_Premultiplied);
    QImage bareZoomImage(zoomSize, QImage::Format_ARGB32_Premultiplied);
    // 2.5 s a stroke: every frame one stroke further for every lane.
    const std::int64_t lastMs = static_cast<std::int64_t>(kStrokes) * 2500 - 10'000;
    double windowSeconds = 0;
    double bareSeconds = 0;
    double stepSeconds = 0;  // the steps and the grid, without the painting
    double courseSeconds = 0;
    long long runs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        clock.now += 2500;
        if (clock.now > lastMs || window.State() != pelm::RaceState::Running) {
            window.btbResetClick();
            clock.now = 0;
            window.btbStartClick();
            clock.now = 60'000;
            window.TimerRaceTimer();  // the boats out of the start, outside the timing
        }
        state.ResumeTiming();

        const auto start = std::chrono::steady_clock::now();
        window.TimerRaceTimer();
        const auto stepped = std::chrono::steady_clock::now();
        stepSeconds += Seconds(stepped - start);
        Render(*window.pbxCourse, course);
        const auto coursePainted = std::chrono::steady_clock::now();
        courseSeconds += Seconds(coursePainted - stepped);
        Render(*window.pbxZoom, zoom);
        windowSeconds += Seconds(std::chrono::steady_clock::now() - start);

        const auto bareStart = std::chrono::steady_clock::now();
        Render(bareCourse, bareCourseImage);
        Render(bareZoom, bareZoomImage);
        bareSeconds += Seconds(std::chrono::steady_clock::now() - bareStart);
        ++runs;
    }
    state.counters["window_ms"] = windowSeconds / static_cast<double>(runs) * 1e3;
    state.counters["step_ms"] = stepSeconds / static_cast<double>(runs) * 1e3;
    state.counters["course_ms"] = courseSeconds / static_cast<double>(runs) * 1e3;
    state.counters["bare_ms"] = bareSeconds / static_cast<double>(runs) * 1e3;
    state.counters["window_per_bare"] = windowSeconds / bareSeconds;
}
BENCHMARK(BM_RaceWindowOneFrame)->Unit(benchmark::kMillisecond);

}  // namespace
