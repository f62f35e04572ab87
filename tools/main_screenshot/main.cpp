// Draws the main window offscreen at its default size and saves it as a PNG, for the
// documentation (docs/main-window.png). The settings go to a private temporary home, so
// the picture shows the defaults and no real settings are touched. With --dark it draws
// on the tools' dark palette, with --user in the user's own dark appearance colours
// (docs/main-window-user.png, docs/main-window-user-dark.png). "calendar" shows the
// calendar window in it, "about" saves the About box instead and "splash" the splash, both
// in the colours stored at the run before (with --user the user's own).
//
//   main_screenshot <out.png> [calendar|about|splash] [--dark] [--user]
#include <QApplication>
#include <QPixmap>
#include <cstring>
#include <memory>

#include "app/untAbout.h"
#include "app/untMain.h"
#include "app/untStartWarmUp.h"
#include "tools/screenshot_main.h"

int main(int argc, char** argv) {
    using namespace pelm;
    const bool dark = tools::TakeDarkFlag(argc, argv);
    const bool user = tools::TakeUserColorsFlag(argc, argv);
    if (!tools::HasPictureFile(argc, "main_screenshot <out.png> [calendar|about|splash] [--dark] [--user]")) return 2;
    const char* shown = argc > 2 ? argv[2] : "";
    const tools::ShotLook look = dark ? tools::ShotLook::Dark : (user ? tools::ShotLook::Light : tools::ShotLook::Platform);
    return tools::ShootInThrowawayHome(argc, argv, look, argv[1], [argv, user, shown](const char*) {
        // The program's own icon in the title bars, as the program sets it at its start.
        QApplication::setWindowIcon(ProgramIcon());
        TfrmMain window;
        window.SetModalSplash(false);
        window.show();
        QApplication::processEvents();
        if (user) {
            TProgramSettings values = window.Settings;
            values.DefaultAppearance = false;
            values.DialogColor = tools::UserDarkColors::Dialog;
            values.TextColor = tools::UserDarkColors::Text;
            values.WindowColor = tools::UserDarkColors::Window;
            window.TakeOptions(values);
            // Stored, as at the end of the run that picked them: the windows made on
            // their own (About box, splash) take the stored dialog colour.
            window.SaveSettings();
            QApplication::processEvents();
        }
        if (std::strcmp(shown, "calendar") == 0) {
            window.ShowCalendar(std::string());
            QApplication::processEvents();
        }
        if (std::strcmp(shown, "about") == 0) {
            const std::unique_ptr<TfrmAbout> box(window.CreateAboutBox());
            box->show();
            QApplication::processEvents();
            return box->grab().save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
        }
        if (std::strcmp(shown, "splash") == 0) {
            window.CreateSplash(window.font(), 3);
            window.SplashStatus(QStringLiteral("Opening 4 x 4 min.vtg"));
            window.Splash()->show();
            QApplication::processEvents();
            const bool saved = window.Splash()->grab().save(QString::fromLocal8Bit(argv[1]));
            window.FreeSplash();
            return saved ? 0 : 1;
        }
        return window.grab().save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
    });
}
