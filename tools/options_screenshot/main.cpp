// Saves a picture of the Options dialog at its own size with the default options as a PNG:
//   options_screenshot <out.png> [page index 0..8] [--dark]
// Run it with QT_QPA_PLATFORM=offscreen and HOME pointing at an empty folder, so the
// paths shown are not the developer's own.
#include <QApplication>
#include <cstdio>
#include <cstdlib>

#include "app/untOptions.h"
#include "core/untCharts.h"
#include "platform/inifile.h"
#include "tools/screenshot_palette.h"

int main(int argc, char** argv) {
    using namespace pelm;
    const bool dark = tools::TakeDarkFlag(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: options_screenshot <out.png> [page 0..8] [--dark]\n");
        return 2;
    }
    QApplication app(argc, argv);
    tools::UsePalette(dark);
    BuildAllParameters();
    TProgramSettings settings;
    ReadProgramSettings(IniFile(), settings);
    TfrmOptions dialog;
    dialog.SetValues(settings);
    dialog.show();
    dialog.pgcOptions->setCurrentIndex(argc > 2 ? std::atoi(argv[2]) : 0);
    QApplication::processEvents();
    if (!dialog.grab().save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
