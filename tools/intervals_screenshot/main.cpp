// Draws the intervals window offscreen over three made-up interval workouts and saves it
// as a PNG, for the documentation: docs/intervals-window.png (the window as it first
// opens, without stored settings: 3D bars of the average power by interval) and, with
// "2d", docs/intervals-window-2d.png (the same grouped by training on the flat chart,
// with marks). --dark draws on a dark palette, --user in the user's own dark colours
// (docs/intervals-window-user*.png).
//
//   intervals_screenshot <out.png> [2d] [--dark] [--user]
#include <QApplication>
#include <QCheckBox>
#include <QRadioButton>
#include <cstring>
#include <string>
#include <vector>

#include "core/untCharts.h"
#include "core/untFiles.h"
#include "support/chart_fake_host.h"
#include "tools/screenshot_main.h"
#include "windows/charts/untIntervals.h"

namespace {

using namespace pelm;

class ShotHost : public test::FakeRegistry {
public:
    ShotHost() { legend = DescribeDate | DescribeTitle; }
    void Add(const char* title, TColor color, double date, const std::vector<int>& powers) {
        TTraining t;
        t.Header.Title.set(title);
        t.Header.Active = 1;
        t.Header.CurrentStroke = 1;
        t.Header.Color = color;
        t.Header.PenWidth = 2;
        t.Header.Date = date;
        t.Strokes.resize(2);
        float seconds = 0.0f;
        float meters = 0.0f;
        for (std::size_t k = 0; k < powers.size(); ++k) {
            TVtgInterval interval{};
            interval.Number = static_cast<std::uint16_t>(k + 1);
            interval.AveragePower = static_cast<std::uint16_t>(powers[k]);
            interval.AverageRate = 26;
            interval.Time = 240;
            interval.Distance = static_cast<std::uint16_t>(900 + powers[k] / 2);
            seconds += interval.Time;
            meters += interval.Distance;
            t.Intervals.push_back(interval);
        }
        t.Workout.Time = seconds;
        t.Workout.Distance = meters;
        t.Workout.Energy = seconds * 0.22f;
        t.Workout.AveragePower = 220.0f;
        trainings.push_back(std::move(t));
    }
};

}  // namespace

int main(int argc, char** argv) {
    const bool user = tools::TakeUserColorsFlag(argc, argv);
    tools::OffscreenApplication app(argc, argv);
    if (!tools::HasPictureFile(argc, "intervals_screenshot <out.png> [2d] [--dark] [--user]")) return 2;
    const bool flat = argc > 2 && std::strcmp(argv[2], "2d") == 0;
    BuildAllParameters();
    ShotHost host;
    host.Add("4 x 4 min", 0x0000C0, 45353.75, {210, 224, 231, 238});
    host.Add("6 x 4 min", 0x00A000, 45356.75, {196, 205, 212, 220, 226, 241});
    host.Add("5 x 4 min", 0xC06000, 45360.75, {228, 236, 240, 247, 262});
    TfrmIntervals window(nullptr, &host);
    window.resize(900, 600);
    window.LoadSettings("", TWindowSizeMode{});
    if (user)
        window.UpdateAppearance(QApplication::font(), tools::UserDarkColors::Text, tools::UserDarkColors::Dialog,
                                tools::UserDarkColors::Window);
    else
        window.UpdateAppearance(QApplication::font(), clWindowText, clBtnFace, clWindow);
    window.FillTrainings(false);
    window.show();
    QApplication::processEvents();
    if (flat) {
        window.rbtTraining->setChecked(true);
        window.cbx3D->setChecked(false);
        window.cbxMarks->setChecked(true);
    }
    QApplication::processEvents();
    return tools::SavePicture(window, argv[1]);
}
