// Draws the live row window's Text page offscreen during a session on the demonstration
// data and saves it as a PNG for the documentation (docs/row-text-page.png). The row
// window sits in the main window's MDI area at the place and size the main window gives
// it; a few parameters are checked, the lines are twice the normal size and the highlight
// has stepped once. The settings go to a private temporary home.
//
//   row_text_screenshot <out.png> [strokes] [--dutch]
#include <QApplication>
#include <QCheckBox>
#include <QPixmap>
#include <QScrollBar>
#include <QStackedWidget>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tools/demo_row_session.h"
#include "tools/screenshot_main.h"
#include "windows/row/row_textpage.h"
#include "windows/row/untRow.h"

namespace {

using namespace pelm;

int Shoot(const char* out, int strokes, bool dutch) {
    TfrmMain main;
    TfrmRow* row = tools::OpenDemoRowWindow(main);
    if (dutch) row->SetLanguage(1);
    RowTextPage* page = row->tshText;
    for (std::size_t i : {1u, 3u, 7u, 9u}) {
        if (i < page->cbxCheckParams.size()) page->cbxCheckParams[i]->click();
    }
    page->sbrScaleParams->setValue(2);
    row->pgcRow->setCurrentWidget(page);
    row->btnConnectClick();
    if (!tools::RowUntil(*row, strokes)) {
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
    const bool dark = tools::TakeDarkFlag(argc, argv);
    bool dutch = false;
    if (argc > 1 && std::strcmp(argv[argc - 1], "--dutch") == 0) {
        dutch = true;
        --argc;
    }
    if (!tools::HasPictureFile(argc, "row_text_screenshot <out.png> [strokes] [--dutch] [--dark]")) return 2;
    const int strokes = argc > 2 ? std::max(1, std::atoi(argv[2])) : 12;
    const tools::ShotLook look = dark ? tools::ShotLook::Dark : tools::ShotLook::Light;
    return tools::ShootInThrowawayHome(argc, argv, look, argv[1],
                                       [argv, strokes, dutch](const char*) { return Shoot(argv[1], strokes, dutch); });
}
