// Draws the race window offscreen over three made-up 2000 m sessions and saves it as a PNG,
// for the documentation (docs/race-window.png): the race paused at 50.4 s with the boats
// close together on the course, the zoom view around the field, one boat just past the 250 m
// split line with its split time, and the data grid with each boat's stroke.
//
//   race_screenshot <out.png>
#include <QApplication>
#include <cmath>

#include "core/untCharts.h"
#include "core/untCompute.h"
#include "support/chart_fake_host.h"
#include "tools/chart_window_shot.h"
#include "tools/screenshot_main.h"
#include "windows/charts/untRace.h"

namespace {

using namespace pelm;

class HandClock : public RaceClock {
public:
    std::int64_t NowMs() const override { return now; }
    std::int64_t now = 0;
};

// 2000 m at an even pace: `seconds` per stroke of `metres`.
TTraining Session(const char* title, int id, TColor color, float seconds, float metres) {
    TTraining t;
    EmptyTraining(t);
    t.Header.Title.set(title);
    t.Header.Active = 1;
    t.Header.Color = color;
    t.Header.PenWidth = 2;
    t.DocumentKey = id;
    const int strokes = static_cast<int>(std::ceil(2000.0f / metres));
    SetStrokeCount(t, strokes);
    for (int i = 1; i <= strokes; ++i) {
        const float f = static_cast<float>(i);
        TVtgStrokeData& s = t.Strokes[static_cast<std::size_t>(i)];
        s.StrokeNumber = static_cast<std::uint16_t>(i);
        s.Time = seconds * f;
        s.Distance = std::min(2000.0f, metres * f);
        s.StrokeRate = 60.0f / seconds;
        s.Power = 2.8f * std::pow(metres / seconds, 3.0f);
        s.Time500 = 500.0f * seconds / metres;
        s.Pulse = 150.0f + 0.2f * f;
        s.StrokeLength = 140.0f;
    }
    t.Workout.Distance = 2000.0f;
    t.Workout.Time = seconds * static_cast<float>(strokes);
    return t;
}

}  // namespace

int main(int argc, char** argv) {
    if (!tools::HasPictureFile(argc, "race_screenshot <out.png>")) return 2;
    tools::OffscreenApplication app(argc, argv);
    BuildAllParameters();
    test::FakeRegistry host;
    host.trainings.push_back(Session("Monday 2000 m", 1, 0x0000C0, 2.0f, 10.2f));
    host.trainings.push_back(Session("Wednesday 2000 m", 2, 0x00A000, 2.1f, 10.4f));
    host.trainings.push_back(Session("Friday 2000 m", 3, 0xC06000, 1.9f, 9.2f));
    HandClock clock;
    TfrmRace window(nullptr, host, &clock);
    tools::ShowAsOpened(window);
    window.btbStartClick();
    clock.now = 50'400;  // Monday's 25th stroke takes it past 250 m
    window.TimerRaceTimer();
    window.btbStartClick();
    window.tmrClockTimer();
    QApplication::processEvents();
    return tools::SavePicture(window, argv[1]);
}
