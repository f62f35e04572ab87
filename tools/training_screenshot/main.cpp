// Draws a training window offscreen and saves it as a PNG, for the documentation
// (docs/training-window.png: the stroke table; docs/training-window-workout.png: the
// workout of a recorded training, which cannot be changed; "-dark" beside each with
// --dark): the shipped demonstration recording is played through the stroke calculation
// (as the demonstration interface plays it, without a port or a timer), its strokes and
// force curves become a training, and the window shows that training on one page in the
// default appearance the main window gives it.
//
// With "vtg" it writes that training to <out> as a training file instead (for pictures of
// the real program with a training open). Given a training file (.vtg) instead of a
// recording, it shows that training, such as a session rowed in the program and saved.
//
//   training_screenshot <out.png> [strokes|workout|curves|splits|general|vtg] [demodata.dat | training.vtg] [--dark]
#include <QApplication>
#include <QFont>
#include <QPixmap>
#include <QTabWidget>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/untCharts.h"
#include "core/untCompute.h"
#include "core/untFiles.h"
#include "core/untTypes.h"
#include "core/untVtg.h"
#include "devices/demodata.h"
#include "devices/strokecalc.h"
#include "tools/screenshot_palette.h"
#include "ui/untColors.h"
#include "windows/training/training_host.h"
#include "windows/training/untTraining.h"

namespace {

using namespace pelm;

std::vector<std::uint8_t> FileBytes(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The force points of one drive, by handle travel in cm, sampled at the curve spacing.
class CurveBuilder {
public:
    explicit CurveBuilder(double spacing) : spacing_(spacing) {}
    void Start() { points_.clear(); }
    void Add(double length, double force) { points_.push_back({length, force}); }
    TVtgForceCurve Curve(std::uint16_t strokeNumber) const {
        TVtgForceCurve curve{};
        curve.StrokeNumber = strokeNumber;
        for (int s = 0; s < CurveSampleCount; ++s) {
            const double at = (s + 1) * spacing_;
            const auto next = std::find_if(points_.begin(), points_.end(), [at](const Point& p) { return p.length >= at; });
            if (next == points_.end() || next == points_.begin()) continue;
            const Point& a = *(next - 1);
            const double t = (at - a.length) / std::max(next->length - a.length, 1e-9);
            const double force = a.force + t * (next->force - a.force);
            curve.Samples[s] = static_cast<std::uint16_t>(std::clamp(std::lround(force), 0L, 65535L));
            if (curve.Samples[s] > 0) curve.HasData = 1;
        }
        return curve;
    }

private:
    struct Point {
        double length;
        double force;
    };
    double spacing_;
    std::vector<Point> points_;
};

// Plays the recording at full speed and collects its strokes with their curves.
bool PlayRecording(const std::vector<std::uint8_t>& recording, TTraining& training) {
    StrokeCalculator calc;
    DemoPlayer player(calc);
    TPelmState state = dvsOpening;
    CurveBuilder builder(GetCurveSampleSpacing(training.Ini));
    calc.State = [&state] { return state; };
    calc.OnStartingStroke = [&builder] { builder.Start(); };
    calc.OnForceData = [&builder](int, double length, double force, double) { builder.Add(length, force); };
    calc.OnStrokeData = [&](const TVtgStrokeData& stroke) {
        training.Strokes.push_back(stroke);
        training.Curves.push_back(builder.Curve(stroke.StrokeNumber));
        builder.Start();
    };
    player.State = calc.State;
    player.OnValidData = [&state] {
        if (state == dvsOpening) state = dvsOpened;
    };
    bool failed = false;
    player.OnEndOfData = [&] {
        state = dvsClosed;
        player.Close();
    };
    player.OnError = [&](const std::string& message) {
        std::fprintf(stderr, "%s\n", message.c_str());
        failed = true;
        state = dvsClosed;
        player.Close();
    };
    calc.Settings.DoCalculate = true;
    calc.Prepare(0);
    player.DemoFast = true;
    std::int64_t now = 5000;
    DemoTimerRequest request = player.Open("", recording, now);
    while (request.kind == DemoTimerRequest::Playback) {
        now += request.IntervalMs;
        request = player.Timer(now);
    }
    return !failed && training.Strokes.size() > 1;
}

// A training of the played strokes, saved and read back as the program opens one.
bool MakeTraining(const std::vector<std::uint8_t>& recording, const std::string& file) {
    TTraining training;
    EmptyTraining(training);
    InitTrainingHeader(training.Header);
    InitTrainingSettings(training.Ini);
    training.Header.ContentType = ContentTraining;
    training.Header.Title.set("Demonstration session");
    training.Header.Name.set("Anyone");
    training.Header.Description.set("Steady row, recorded by the demonstration interface");
    training.Header.Type.set("Endurance");
    if (!PlayRecording(recording, training)) return false;
    const TVtgStrokeData& last = training.Strokes.back();
    // The session was rowed towards the next whole kilometre.
    training.Ini.LimitDistance = static_cast<std::int32_t>(std::ceil(last.Distance / 1000.0f) * 1000.0f);
    training.Workout.Distance = last.Distance;
    training.Workout.Time = last.Time;
    training.Workout.Energy = last.EnergySum;
    training.Workout.AveragePower = last.AveragePower;
    // A live session leaves its last stroke as the current one.
    training.Header.CurrentStroke = static_cast<decltype(training.Header.CurrentStroke)>(training.Strokes.size() - 1);
    return WriteVtgFile(file, training, false);
}

QWidget* Page(TfrmTraining& window, const std::string& name) {
    if (name == "workout") return window.tshWorkout;
    if (name == "curves") return window.tshForceCurves;
    if (name == "splits") return window.tshSplits;
    if (name == "general") return window.tshGeneral;
    return window.tshStrokeData;
}

}  // namespace

int main(int argc, char** argv) {
    const bool dark = pelm::tools::TakeDarkFlag(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <out.png> [strokes|workout|curves|splits|general|vtg] [demodata.dat | training.vtg] [--dark]\n",
                     argv[0]);
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    pelm::tools::UsePalette(dark);
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    const std::string page = argc > 2 ? argv[2] : "strokes";
    const std::string source = argc > 3 ? argv[3] : PELM_SOURCE_DIR "/resources/demo/demodata.dat";
    // A training file (a session rowed in the program and saved) is shown as it is.
    const bool trainingFile = page != "vtg" && source.ends_with(".vtg");
    BuildAllParameters();
    std::string file = source;
    if (!trainingFile) {
        const std::vector<std::uint8_t> recording = FileBytes(source);
        if (recording.empty()) {
            std::fprintf(stderr, "cannot read %s\n", source.c_str());
            return 1;
        }
        if (page == "vtg") return MakeTraining(recording, argv[1]) ? 0 : 1;
        file = (std::filesystem::temp_directory_path() / "pelm-screenshot-demo.vtg").string();
        if (!MakeTraining(recording, file)) {
            std::fprintf(stderr, "the recording gave no training\n");
            return 1;
        }
    }
    StandaloneTrainingHost host;
    TfrmTraining window(nullptr, &host);
    const bool read = ReadTrainingFile(file, window.TrainingRecord(), false);
    if (!trainingFile) std::filesystem::remove(file);
    if (!read) {
        std::fprintf(stderr, "cannot read the training back\n");
        return 1;
    }
    // The main window's default appearance: the system's text, dialog and window colours.
    window.UpdateAppearance(QApplication::font(), clWindowText, clBtnFace, clWindow);
    window.UpdateTraining();
    window.pclTraining->setCurrentWidget(Page(window, page));
    window.resize(1000, 700);
    window.show();
    QApplication::processEvents();
    if (!window.grab().save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
