// Draws the force curves window offscreen over two made-up trainings and saves it as a
// PNG, for the documentation (docs/force-curves-window.png; with --dark,
// docs/force-curves-window-dark.png): at the size it opens with in the program's first
// main window, a 2000 m test at stroke 40 with every stroke's curve behind it ("All"), a
// steady row shown by its session average, averages 1 and 3 of both, and the grid of the
// four shown strokes, every row in sight.
//
//   force_curves_screenshot <out.png> [--dark]
#include <QApplication>
#include <cmath>

#include "core/untCharts.h"
#include "core/untCompute.h"
#include "core/untFiles.h"
#include "support/chart_fake_host.h"
#include "tools/chart_window_shot.h"
#include "tools/screenshot_main.h"
#include "windows/charts/untForceCurves.h"

namespace {

using namespace pelm;

// `strokes` strokes with rounded curves peaking near `peak` N over about `length` cm,
// each a little different.
TTraining Rowed(const char* title, TColor color, int strokes, double peak, double length) {
    TTraining t;
    EmptyTraining(t);
    t.Header.Title.set(title);
    t.Header.Active = 1;
    t.Header.Color = color;
    t.Header.PenWidth = 2;
    SetStrokeCount(t, strokes);
    for (int i = 1; i <= strokes; ++i) {
        const double f = static_cast<double>(i);
        const double top = peak * (1.0 + 0.08 * std::sin(f / 5.0));
        const double reach = length * (1.0 + 0.04 * std::cos(f / 3.0));
        const int samples = static_cast<int>(reach / 2.0);
        TVtgStrokeData& s = t.Strokes[static_cast<std::size_t>(i)];
        s.StrokeNumber = static_cast<std::uint16_t>(i);
        s.Power = static_cast<float>(0.42 * top);
        s.StrokeRate = 30.0f;
        s.Time = static_cast<float>(2.0 * f);
        s.Distance = static_cast<float>(10.0 * f);
        s.StrokeLength = static_cast<float>(reach);
        s.Energy = static_cast<float>(0.75 * top);
        TVtgForceCurve& c = t.Curves[static_cast<std::size_t>(i)];
        c.HasData = 1;
        tools::RoundedCurve(c, top, samples);
        ComputePeakForce(s, c, false);
    }
    tools::StoreAverageStroke(t);
    t.Header.CurrentStroke = 40;
    return t;
}

}  // namespace

int main(int argc, char** argv) {
    const bool dark = tools::TakeDarkFlag(argc, argv);
    if (!tools::HasPictureFile(argc, "force_curves_screenshot <out.png> [--dark]")) return 2;
    tools::OffscreenApplication app(argc, argv);
    tools::UsePalette(dark);
    BuildAllParameters();
    test::FakeRegistry host;
    host.trainings.push_back(Rowed("2000 m test", 0x0000C0, 120, 600.0, 142.0));
    host.trainings.push_back(Rowed("Steady row", 0x008000, 80, 430.0, 128.0));
    host.trainings[0].ShowAllCurves = 1;
    host.trainings[1].Header.DisplayMode = 1;
    TfrmForceCurves window(nullptr, host);
    tools::ShowAsOpened(window, tools::kFirstMainWindowChild);
    host.averages[0].Header.Active = 1;
    host.averages[2].Header.Active = 1;
    window.clbTrainingsClick();
    QApplication::processEvents();
    return tools::SavePicture(window, argv[1]);
}
