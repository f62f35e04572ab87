// Saves a picture of the Options dialog with the default options as a PNG:
//   options_screenshot <out.png> [page index 0..8]
// Run it with QT_QPA_PLATFORM=offscreen and HOME pointing at an empty folder, so the
// paths shown are not the developer's own.
#include <QApplication>
#include <QTabWidget>
#include <cstdio>
#include <cstdlib>

#include "app/untOptions.h"
#include "core/untCharts.h"
#include "platform/inifile.h"

int main(int argc, char** argv) {
    using namespace pelm;
    if (argc < 2) {
        std::fprintf(stderr, "usage: options_screenshot <out.png> [page 0..8]\n");
        return 2;
    }
    QApplication app(argc, argv);
    BuildAllParameters();
    TProgramSettings settings;
    ReadProgramSettings(IniFile(), settings);
    TfrmOptions dialog;
    dialog.SetValues(settings);
    dialog.resize(420, 420);
    dialog.show();
    dialog.pgcOptions->setCurrentIndex(argc > 2 ? std::atoi(argv[2]) : 0);
    QApplication::processEvents();
    if (!dialog.grab().save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
