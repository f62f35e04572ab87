// Draws the synchronised-connect dialog at the size it opens with, listing two waiting
// row clients (their markers made in a temporary sync folder after the dialog cleared
// it), and saves it as a PNG for the documentation (docs/synchronise-dialog.png).
//
//   sync_screenshot <out.png>
#include <QApplication>
#include <QPixmap>
#include <filesystem>
#include <fstream>

#include "tools/screenshot_main.h"
#include "ui/untColors.h"
#include "windows/row/untSynchronise.h"

int main(int argc, char** argv) {
    using namespace pelm;
    const bool dark = tools::TakeDarkFlag(argc, argv);
    if (!tools::HasPictureFile(argc, "sync_screenshot <out.png> [--dark]")) return 2;
    const tools::ShotLook look = dark ? tools::ShotLook::Dark : tools::ShotLook::Light;
    return tools::ShootInThrowawayHome(argc, argv, look, argv[1], [argv](const char* home) {
        const std::filesystem::path folder = std::filesystem::path(home) / "sync";
        std::filesystem::create_directories(folder);
        TfrmSynchronise dialog(folder.string());
        dialog.UpdateAppearance(QApplication::font(), clWindowText, clBtnFace, clWindow);
        dialog.show();
        for (const char* name : {"Team A Rower 1.wt", "Team A Rower 2.wt"}) std::ofstream(folder / name);
        dialog.tmrSearchTimer();
        QApplication::processEvents();
        const bool saved = dialog.grab().save(QString::fromLocal8Bit(argv[1]));
        dialog.reject();
        return saved ? 0 : 1;
    });
}
