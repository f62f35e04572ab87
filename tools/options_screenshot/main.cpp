// Saves a picture of the Options dialog at its own size with the default options as a PNG;
// with --user the user's own dark colours were picked and stored at an earlier run, so
// the dialog stands on the stored dialog colour and its Appearance page shows them:
//   options_screenshot <out.png> [page index 0..8] [--dark] [--user]
// The settings live in a throwaway home, so the paths shown are not the developer's own.
#include <QApplication>
#include <cstdio>
#include <cstdlib>

#include "app/untMainSettings.h"
#include "app/untOptions.h"
#include "core/qdSettings.h"
#include "core/untCharts.h"
#include "platform/inifile.h"
#include "tools/screenshot_main.h"

int main(int argc, char** argv) {
    using namespace pelm;
    const bool dark = tools::TakeDarkFlag(argc, argv);
    const bool user = tools::TakeUserColorsFlag(argc, argv);
    if (!tools::HasPictureFile(argc, "options_screenshot <out.png> [page 0..8] [--dark] [--user]")) return 2;
    const int page = argc > 2 ? std::atoi(argv[2]) : 0;
    const tools::ShotLook look = dark ? tools::ShotLook::Dark : tools::ShotLook::Light;
    return tools::ShootInThrowawayHome(argc, argv, look, argv[1], [argv, user, page](const char*) {
        BuildAllParameters();
        TProgramSettings settings;
        ReadProgramSettings(IniFile(), settings);
        if (user) {
            settings.DefaultAppearance = false;
            settings.DialogColor = tools::UserDarkColors::Dialog;
            settings.TextColor = tools::UserDarkColors::Text;
            settings.WindowColor = tools::UserDarkColors::Window;
            IniFile ini;
            ini.setFileName(GetIniFileName(1));
            WriteProgramSettings(ini, settings);
            if (!ini.updateFile()) return 1;
        }
        TfrmOptions dialog;
        dialog.SetValues(settings);
        dialog.show();
        dialog.pgcOptions->setCurrentIndex(page);
        QApplication::processEvents();
        return dialog.grab().save(QString::fromLocal8Bit(argv[1]), "PNG") ? 0 : 1;
    });
}
