// Draws the session window offscreen over a made-up training and saves it as a PNG, for
// the documentation (docs/session-window.png; with --dark, docs/session-window-dark.png):
// at the size it opens with in the program's first main window, the force curve of stroke
// 40 on the square chart, the stroke chart with power and pulse and the marker at stroke
// 40, the stroke values with the distance left of a 2000 m target, and the session values
// with a row for the program's logo.
//
//   session_screenshot <out.png> [--dark]
#include <QApplication>
#include <cmath>

#include "core/untCharts.h"
#include "core/untCompute.h"
#include "core/untFiles.h"
#include "support/chart_fake_host.h"
#include "tools/chart_window_shot.h"
#include "tools/screenshot_main.h"
#include "windows/charts/untSession.h"
#include "windows/values/ValueArea.h"

namespace {

using namespace pelm;

// 120 strokes of a 2000 m test, power and pulse rising, curves with a rounded peak.
TTraining TwoThousandMetres() {
    TTraining t;
    EmptyTraining(t);
    t.Header.Title.set("2000 m test");
    t.Header.Active = 1;
    t.Header.Color = 0x0000C0;
    t.Header.PenWidth = 2;
    t.Ini.LimitKind = 2;
    t.Ini.LimitDistance = 2000;
    constexpr int strokes = 120;
    SetStrokeCount(t, strokes);
    for (int i = 1; i <= strokes; ++i) {
        const float f = static_cast<float>(i);
        TVtgStrokeData& s = t.Strokes[static_cast<std::size_t>(i)];
        s.StrokeNumber = static_cast<std::uint16_t>(i);
        s.Power = 230.0f + 25.0f * std::sin(f / 7.0f) + 0.3f * f;
        s.Pulse = 140.0f + 40.0f * (1.0f - std::exp(-f / 40.0f));
        s.StrokeRate = 31.0f;
        s.Time500 = 97.5f;
        s.DriveRecoveryRatio = 0.55f;
        s.Time = 1.95f * f;
        s.Distance = 10.0f * f;
        s.StrokeLength = 142.0f;
        s.PeakForce = 560.0f;
        s.Energy = 420.0f;
        s.EnergySum = 0.42f * f;
        TVtgForceCurve& c = t.Curves[static_cast<std::size_t>(i)];
        c.HasData = 1;
        tools::RoundedCurve(c, 560.0, 70);
    }
    tools::StoreAverageStroke(t);
    t.Workout.Distance = 1200.0f;
    t.Workout.Time = 234.0f;
    t.Workout.Energy = 50.4f;
    t.Workout.AveragePower = 245.0f;
    t.Header.CurrentStroke = 40;
    return t;
}

}  // namespace

int main(int argc, char** argv) {
    const bool dark = tools::TakeDarkFlag(argc, argv);
    if (!tools::HasPictureFile(argc, "session_screenshot <out.png> [--dark]")) return 2;
    tools::OffscreenApplication app(argc, argv);
    tools::UsePalette(dark);
    BuildAllParameters();
    test::FakeRegistry host;
    host.trainings.push_back(TwoThousandMetres());
    TfrmSession window(nullptr, host);
    window.SessionArea->AddRow();
    window.SessionArea->AddCellToRow(window.SessionArea->RowCount() - 1, kLogoCellID);
    tools::ShowAsOpened(window, tools::kFirstMainWindowChild);
    return tools::SavePicture(window, argv[1]);
}
