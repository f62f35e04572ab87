// Saves a picture of the Options dialog at its own size with the default options as a PNG;
// with --user its Appearance page shows the user's own dark colours:
//   options_screenshot <out.png> [page index 0..8] [--dark] [--user]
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
    const bool user = tools::TakeUserColorsFlag(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: options_screenshot <out.png> [page 0..8] [--dark] [--user]\n");
        return 2;
    }
    QApplication app(argc, argv);
    tools::UsePalette(dark);
    BuildAllParameters();
    TProgramSettings settings;
    ReadProgramSettings(IniFile(), settings);
    if (user) {
        settings.DefaultAppearance = false;
        settings.DialogColor = tools::UserDarkColors::Dialog;
        settings.TextColor = tools::UserDarkColors::Text;
        settings.WindowColor = tools::UserDarkColors::Window;
    }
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
