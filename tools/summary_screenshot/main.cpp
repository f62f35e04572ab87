// Draws the summary window offscreen over three made-up trainings and saves it as a PNG,
// for the documentation (docs/summary-window.png; with --dark,
// docs/summary-window-dark.png): the window as it first opens, total time as bars in each
// training's colour, no Z axis and no marks.
//
//   summary_screenshot <out.png> [--dark]
#include <QApplication>
#include <QCheckBox>
#include <string>
#include <vector>

#include "core/untCharts.h"
#include "core/untFiles.h"
#include "support/chart_fake_host.h"
#include "tools/screenshot_main.h"
#include "windows/charts/untSummary.h"

namespace {

using namespace pelm;

// The registry of a main window holding three trainings (the tests' small registry).
class ShotHost : public test::FakeRegistry {
public:
    ShotHost() { legend = DescribeDate | DescribeTitle; }
    void Add(const char* title, TColor color, double date, float seconds, float meters, float kj, int strokes) {
        TTraining t;
        t.Header.Title.set(title);
        t.Header.Active = 1;
        t.Header.CurrentStroke = 1;
        t.Header.Color = color;
        t.Header.PenWidth = 2;
        t.Header.Date = date;
        t.Workout.Time = seconds;
        t.Workout.Distance = meters;
        t.Workout.Energy = kj;
        t.Workout.AveragePower = kj * 1000.0f / seconds;
        t.Strokes.resize(static_cast<std::size_t>(strokes) + 1);
        trainings.push_back(std::move(t));
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (!tools::HasPictureFile(argc, "summary_screenshot <out.png> [--dark]")) return 2;
    tools::OffscreenApplication app(argc, argv);
    BuildTrainingParameters();
    ShotHost host;
    host.Add("Steady state", 0x0000C0, 45353.75, 1800.0f, 7200.0f, 310.0f, 600);
    host.Add("Intervals", 0x00A000, 45356.75, 1320.0f, 5600.0f, 290.0f, 560);
    host.Add("2000 m test", 0xC06000, 45360.75, 452.0f, 2000.0f, 140.0f, 230);
    TfrmSummary window(nullptr, &host);
    window.resize(820, 520);
    window.UpdateAppearance(QApplication::font(), clWindowText, clBtnFace, clWindow);
    window.FillTrainings(false);
    window.show();
    QApplication::processEvents();
    return tools::SavePicture(window, argv[1]);
}
