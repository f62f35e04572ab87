// Draws the main window offscreen at its default size and saves it as a PNG, for the
// documentation (docs/main-window.png). The settings go to a private temporary home, so
// the picture shows the defaults and no real settings are touched.
//
//   main_screenshot <out.png>
#include <QApplication>
#include <QFont>
#include <QPixmap>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/untMain.h"
#include "tools/throwaway_home.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: main_screenshot <out.png>\n");
        return 2;
    }
    const char* home = pelm::tools::UseThrowawayHome();
    if (home == nullptr) return 1;
    int result = 1;
    {
        QApplication app(argc, argv);
        QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
        pelm::TfrmMain window;
        window.SetModalSplash(false);
        window.show();
        QApplication::processEvents();
        result = window.grab().save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
    }
    std::error_code error;
    std::filesystem::remove_all(home, error);
    if (result != 0) std::fprintf(stderr, "cannot write %s\n", argv[1]);
    return result;
}
