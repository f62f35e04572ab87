#pragma once
// What the window benchmarks share: the offscreen application, the clock, and for the
// chart windows a bare plot drawn into an image as the plain operation, with the window's
// time reported against it.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <chrono>
#include <qcustomplot.h>
#include <string>

namespace pelm::bench {

// The one application of a benchmark program, on the offscreen platform unless one is
// chosen. Never destroyed: its input devices and the windows' statics would otherwise go
// after the platform at exit.
inline QApplication& OffscreenApp(const char* name) {
    static int argc = 1;
    static std::string program = name;
    static char* argv[] = {program.data(), nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static auto* app = new QApplication(argc, argv);
    return *app;
}

inline double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

// An empty plot drawn into image, as a window's chart is.
inline void DrawBare(QCustomPlot& plot, QImage& image) {
    image.fill(Qt::white);
    QCPPainter painter(&image);
    plot.toPainter(&painter, image.width(), image.height());
    painter.end();
    benchmark::DoNotOptimize(image.constBits());
}

// The window's and the bare drawing's milliseconds a run and their ratio.
inline void ReportAgainstBare(benchmark::State& state, double windowSeconds, double bareSeconds, long long runs) {
    state.counters["window_ms"] = windowSeconds / static_cast<double>(runs) * 1e3;
    state.counters["bare_ms"] = bareSeconds / static_cast<double>(runs) * 1e3;
    state.counters["window_per_bare"] = windowSeconds / bareSeconds;
}

}  // namespace pelm::bench
