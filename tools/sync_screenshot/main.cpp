// Draws the synchronised-connect dialog at the size it opens with, listing two waiting
// row clients (their markers made in a temporary sync folder after the dialog cleared
// it), and saves it as a PNG for the documentation (docs/synchronise-dialog.png).
//
//   sync_screenshot <out.png>
#include <QApplication>
#include <QFont>
#include <QPixmap>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "tools/screenshot_palette.h"
#include "tools/throwaway_home.h"
#include "ui/untColors.h"
#include "windows/row/untSynchronise.h"

int main(int argc, char** argv) {
    using namespace pelm;
    const bool dark = tools::TakeDarkFlag(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: sync_screenshot <out.png> [--dark]\n");
        return 2;
    }
    const char* home = tools::UseThrowawayHome();
    if (home == nullptr) return 1;
    bool saved = false;
    {
        QApplication app(argc, argv);
        tools::UsePalette(dark);
        QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
        const std::filesystem::path folder = std::filesystem::path(home) / "sync";
        std::filesystem::create_directories(folder);
        TfrmSynchronise dialog(folder.string());
        dialog.UpdateAppearance(QApplication::font(), clWindowText, clBtnFace, clWindow);
        dialog.show();
        for (const char* name : {"Team A Rower 1.wt", "Team A Rower 2.wt"}) std::ofstream(folder / name);
        dialog.tmrSearchTimer();
        QApplication::processEvents();
        saved = dialog.grab().save(QString::fromLocal8Bit(argv[1]));
        dialog.reject();
    }
    std::error_code error;
    std::filesystem::remove_all(home, error);
    if (!saved) std::fprintf(stderr, "cannot write %s\n", argv[1]);
    return saved ? 0 : 1;
}
