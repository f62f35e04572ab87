// Draws the live row window offscreen during a session on the demonstration data and
// saves it as a PNG, for the documentation (docs/row-window.png, with --dark
// docs/row-window-dark.png). The row window sits in the main window's MDI area at the
// place and size the main window gives it by default, as a user first sees it; the
// session records into a training window and the picture is taken once some strokes show
// their values. The settings go to a private temporary home, so no real settings are
// touched.
//
//   row_screenshot <out.png> [strokes] [--dark]
#include <QApplication>
#include <QElapsedTimer>
#include <QFont>
#include <QMdiSubWindow>
#include <QPixmap>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/untMain.h"
#include "core/qdSettings.h"
#include "core/untCharts.h"
#include "core/untTypes.h"
#include "tools/screenshot_palette.h"
#include "tools/throwaway_home.h"
#include "windows/row/untRow.h"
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
    TfrmMain main;
    main.SetModalSplash(false);
    main.showNormal();
    main.resize(1000, 700);
    QApplication::processEvents();

    // The session's training window, minimised behind the row window as the main window
    // keeps it.
    auto* training = new TfrmTraining(&main, &main);
    TTraining& record = training->TrainingRecord();
    InitTraining(record);
    record.DocumentKey = main.NewTrainingId();
    record.Header.ContentType = ContentUser;
    record.Header.Title.set("Demo session");
    record.Ini.LimitKind = 2;
    record.Ini.LimitDistance = 2000;
    main.AddMDIChild(training);
    if (QMdiSubWindow* sub = TMDIMain::SubWindowOf(training)) sub->showMinimized();
    training->UpdateTraining();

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
    auto* row = new TfrmRow(&main, training, std::move(seams));
    main.AddMDIChild(row);
    const auto placement = static_cast<TWindowSizeMode>(main.Settings.WindowSize);
    row->LoadLayout(GetIniFileName(0), placement);
    row->UpdateAppearance(main.font(), main.Settings.TextColor, main.AppearanceFormColor(), main.Settings.WindowColor);
    row->SessionChanged();
    row->btnConnectClick();
    if (!RowUntil(*row, strokes)) {
        std::fprintf(stderr, "the demonstration session showed no %d strokes\n", strokes);
        return 1;
    }
    row->Values().UpdateAreas();
    QApplication::processEvents();
    const bool saved = main.grab().save(QString::fromLocal8Bit(out));
    return saved ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const bool dark = pelm::tools::TakeDarkFlag(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: row_screenshot <out.png> [strokes] [--dark]\n");
        return 2;
    }
    const int strokes = argc > 2 ? std::max(1, std::atoi(argv[2])) : 12;
    const char* home = pelm::tools::UseThrowawayHome();
    if (home == nullptr) return 1;
    int result = 1;
    {
        QApplication app(argc, argv);
        pelm::tools::UsePalette(dark);
        QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
        result = Shoot(argv[1], strokes);
    }
    std::error_code error;
    std::filesystem::remove_all(home, error);
    if (result != 0) std::fprintf(stderr, "cannot write %s\n", argv[1]);
    return result;
}
