// Draws the live row window's Text page offscreen during a session on the demonstration
// data and saves it as a PNG for the documentation (docs/row-text-page.png). The row
// window sits in the main window's MDI area at the place and size the main window gives
// it; a few parameters are checked, the lines are twice the normal size and the highlight
// has stepped once. The settings go to a private temporary home.
//
//   row_text_screenshot <out.png> [strokes] [--dutch]
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFont>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QStackedWidget>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>

#include "app/untMain.h"
#include "core/qdSettings.h"
#include "core/untTypes.h"
#include "tools/screenshot_palette.h"
#include "tools/throwaway_home.h"
#include "windows/row/row_textpage.h"
#include "windows/row/untRow.h"
#include "windows/training/untTraining.h"

namespace {

using namespace pelm;

bool RowUntil(TfrmRow& row, int strokes) {
    QElapsedTimer t;
    t.start();
    while (row.Logic().LastStroke() < strokes) {
        if (t.elapsed() > 60000) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

int Shoot(const char* out, int strokes, bool dutch) {
    TfrmMain main;
    main.SetModalSplash(false);
    main.showNormal();
    main.resize(1000, 700);
    QApplication::processEvents();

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
    row->LoadLayout(GetIniFileName(0), static_cast<TWindowSizeMode>(main.Settings.WindowSize));
    row->UpdateAppearance(main.font(), main.Settings.TextColor, main.AppearanceFormColor(), main.Settings.WindowColor);
    row->SessionChanged();
    if (dutch) row->SetLanguage(1);
    RowTextPage* page = row->tshText;
    for (std::size_t i : {1u, 3u, 7u, 9u}) {
        if (i < page->cbxCheckParams.size()) page->cbxCheckParams[i]->click();
    }
    page->sbrScaleParams->setValue(2);
    row->pgcRow->setCurrentWidget(page);
    row->btnConnectClick();
    if (!RowUntil(*row, strokes)) {
        std::fprintf(stderr, "the demonstration session showed no %d strokes\n", strokes);
        return 1;
    }
    page->tmrParamsTimer();
    page->tmrParamsTimer();
    QApplication::processEvents();
    return main.grab().save(QString::fromLocal8Bit(out)) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const bool dark = pelm::tools::TakeDarkFlag(argc, argv);
    bool dutch = false;
    if (argc > 1 && std::strcmp(argv[argc - 1], "--dutch") == 0) {
        dutch = true;
        --argc;
    }
    if (argc < 2) {
        std::fprintf(stderr, "usage: row_text_screenshot <out.png> [strokes] [--dutch] [--dark]\n");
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
        result = Shoot(argv[1], strokes, dutch);
    }
    std::error_code error;
    std::filesystem::remove_all(home, error);
    if (result != 0) std::fprintf(stderr, "cannot write %s\n", argv[1]);
    return result;
}
