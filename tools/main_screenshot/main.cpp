// Draws the main window offscreen at its default size and saves it as a PNG, for the
// documentation (docs/main-window.png). The settings go to a private temporary home, so
// the picture shows the defaults and no real settings are touched.
//
//   main_screenshot <out.png>
#include <QApplication>
#include <QPixmap>

#include "app/untMain.h"
#include "tools/screenshot_main.h"

int main(int argc, char** argv) {
    using namespace pelm;
    if (!tools::HasPictureFile(argc, "main_screenshot <out.png>")) return 2;
    return tools::ShootInThrowawayHome(argc, argv, tools::ShotLook::Platform, argv[1], [argv](const char*) {
        TfrmMain window;
        window.SetModalSplash(false);
        window.show();
        QApplication::processEvents();
        return window.grab().save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
    });
}
