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
#include <QPixmap>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "tools/demo_row_session.h"
#include "tools/screenshot_main.h"
#include "windows/row/untRow.h"

namespace {

using namespace pelm;

int Shoot(const char* out, int strokes) {
    TfrmMain main;
    TfrmRow* row = tools::OpenDemoRowWindow(main);
    row->btnConnectClick();
    if (!tools::RowUntil(*row, strokes)) {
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
    const bool dark = tools::TakeDarkFlag(argc, argv);
    if (!tools::HasPictureFile(argc, "row_screenshot <out.png> [strokes] [--dark]")) return 2;
    const int strokes = argc > 2 ? std::max(1, std::atoi(argv[2])) : 12;
    const tools::ShotLook look = dark ? tools::ShotLook::Dark : tools::ShotLook::Light;
    return tools::ShootInThrowawayHome(argc, argv, look, argv[1],
                                       [argv, strokes](const char*) { return Shoot(argv[1], strokes); });
}
