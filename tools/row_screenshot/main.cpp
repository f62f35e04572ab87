// Draws the live row window offscreen during a session on the demonstration data and
// saves it as a PNG, for the documentation (docs/row-window.png): the session records
// into a training window and the picture is taken once some strokes show their values.
// The settings go to a private temporary home, so no real settings are touched.
//
//   row_screenshot <out.png> [strokes]
#include <QApplication>
#include <QElapsedTimer>
#include <QFont>
#include <QPixmap>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "core/untCharts.h"
#include "core/untTypes.h"
#include "tools/throwaway_home.h"
#include "windows/row/untRow.h"
#include "windows/training/training_host.h"
#include "windows/training/untTraining.h"

namespace {

using namespace pelm;

// Runs the event loop until the row window has shown `strokes` strokes; false after a
// minute without them.
bool RowUntil(TfrmRow& row, int strokes) {
    QElapsedTimer t;
    t.start();
    while (row.Logic().LastStroke() < strokes) {
        if (t.elapsed() > 60000) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

int Shoot(const char* out, int strokes) {
    BuildStrokeParameters();
    BuildTrainingParameters();
    StandaloneTrainingHost host;
    auto training = std::make_unique<TfrmTraining>(nullptr, &host);
    TTraining& record = training->TrainingRecord();
    InitTraining(record);
    record.DocumentKey = 1;
    record.Header.Title.set("Demo session");
    record.Ini.LimitKind = 2;
    record.Ini.LimitDistance = 2000;

    RowWindowSeams seams;
    seams.ReadSettings = [] {
        RowConnectSettings settings;
        settings.Source = "DEMO";
        settings.InterfaceType = 1;
        settings.Tuning.DemoFast = true;
        return settings;
    };
    seams.ConnectDialog = [](const ConnectChoice& choice) {
        ConnectChoice answer = choice;
        answer.StartMode = StartDirect;
        answer.InterfaceType = 1;
        return std::optional<ConnectChoice>(answer);
    };
    seams.SessionEnd = [](const SessionEndRequest&) {};
    seams.PluginPath = "/nonexistent/plugin.so";
    auto row = std::make_unique<TfrmRow>(nullptr, training.get(), std::move(seams));
    row->resize(760, 480);
    row->show();
    row->SessionChanged();
    row->btnConnectClick();
    if (!RowUntil(*row, strokes)) {
        std::fprintf(stderr, "the demonstration session showed no %d strokes\n", strokes);
        return 1;
    }
    row->Values().UpdateAreas();
    QApplication::processEvents();
    const bool saved = row->grab().save(QString::fromLocal8Bit(out));
    row.reset();
    training.reset();
    return saved ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: row_screenshot <out.png> [strokes]\n");
        return 2;
    }
    const int strokes = argc > 2 ? std::max(1, std::atoi(argv[2])) : 12;
    const char* home = pelm::tools::UseThrowawayHome();
    if (home == nullptr) return 1;
    int result = 1;
    {
        QApplication app(argc, argv);
        QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
        result = Shoot(argv[1], strokes);
    }
    std::error_code error;
    std::filesystem::remove_all(home, error);
    if (result != 0) std::fprintf(stderr, "cannot write %s\n", argv[1]);
    return result;
}
