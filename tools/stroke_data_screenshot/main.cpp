// Draws the stroke data window offscreen over two made-up trainings in different colours
// and saves it as a PNG, for the documentation (docs/stroke-data-window.png). The window
// shows its default settings: power against the stroke number, pulse on the right axis.
// With --dark on the tools' dark palette (docs/stroke-data-window-dark.png).
//
//   stroke_data_screenshot <out.png> [--dark]
#include <QApplication>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "core/colornames.h"
#include "core/untCharts.h"
#include "core/untFiles.h"
#include "core/untTypes.h"
#include "support/chart_fake_host.h"
#include "tools/screenshot_main.h"
#include "windows/charts/untStrokeData.h"

namespace {

using namespace pelm;

// Two open trainings and the main window's default options (the tests' small registry).
using TwoTrainings = test::FakeRegistry;

// A training of `strokes` strokes whose power and pulse follow the given curves of the
// stroke number; 10 m and 2.5 s a stroke.
template <typename Power, typename Pulse>
TTraining Made(const char* title, TColor color, int strokes, Power power, Pulse pulse) {
    TTraining t;
    EmptyTraining(t);
    t.Header.Title.set(title);
    t.Header.Active = 1;
    t.Header.Color = color;
    t.Header.PenWidth = 2;
    t.Header.CurrentStroke = 1;
    double work = 0.0;
    for (int n = 1; n <= strokes; ++n) {
        TVtgStrokeData s{};
        s.StrokeNumber = static_cast<std::uint16_t>(n);
        s.Power = static_cast<float>(power(n));
        s.Pulse = static_cast<float>(pulse(n));
        s.Distance = 10.0f * static_cast<float>(n);
        s.Time = 2.5f * static_cast<float>(n);
        t.Strokes.push_back(s);
        work += s.Power * 2.5;
    }
    // The summary the data grid shows.
    t.Workout.Distance = 10.0f * static_cast<float>(strokes);
    t.Workout.Time = 2.5f * static_cast<float>(strokes);
    t.Workout.Energy = static_cast<float>(work / 1000.0);
    t.Workout.AveragePower = static_cast<float>(work / t.Workout.Time);
    return t;
}

// A stroke's small irregularity, the same on every run: -1..1.
double Wobble(int n, int seed) {
    std::uint32_t x = static_cast<std::uint32_t>(n) * 2654435761u + static_cast<std::uint32_t>(seed) * 40503u;
    x ^= x >> 13;
    x *= 0x5bd1e995u;
    x ^= x >> 15;
    return static_cast<double>(x % 2001u) / 1000.0 - 1.0;
}

}  // namespace

int main(int argc, char** argv) {
    if (!tools::HasPictureFile(argc, "stroke_data_screenshot <out.png> [--dark]")) return 2;
    tools::OffscreenApplication app(argc, argv);
    BuildStrokeParameters();
    BuildTrainingParameters();

    TwoTrainings host;
    // A steady piece with a slow swing of power and a pulse that climbs and levels off.
    host.trainings.push_back(Made("Steady 2000 m", 0x0000C0, 200,
                                  [](int n) { return 185 + 10 * std::sin(n / 30.0) + 6 * Wobble(n, 1); },
                                  [](int n) { return 118 + 44 * (1 - std::exp(-n / 45.0)) + Wobble(n, 2); }));
    // Intervals: hard blocks of 25 strokes after easy ones, the pulse following them.
    host.trainings.push_back(Made("Intervals 8 x 25", 0xA05000, 200,
                                  [](int n) { return (((n - 1) / 25) % 2 == 1 ? 235 : 140) + 5 * Wobble(n, 3); },
                                  [](int n) { return 132 + 22 * std::sin((n - 20) * 3.14159 / 50.0) + n / 20.0 + Wobble(n, 4); }));

    TfrmChart::Appearance look;
    look.font = QApplication::font();
    TfrmStrokeData* window = TfrmStrokeData::Show(nullptr, host, std::string(), wsmDefault, look);
    window->resize(900, 600);
    window->SetSelectedIndex(-1);
    QApplication::processEvents();
    const int result = tools::SavePicture(*window, argv[1]);
    delete window;
    return result;
}
