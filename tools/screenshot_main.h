#pragma once
// What every screenshot tool's main does around its own picture: check that the picture's
// file is named, start the application offscreen (or in a throwaway home) in the
// documentation's font, and save the picture, saying when it cannot.
#include <QApplication>
#include <QFont>
#include <QPixmap>
#include <QString>
#include <QWidget>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "core/colornames.h"
#include "tools/screenshot_palette.h"
#include "tools/throwaway_home.h"
#include "ui/untIcons.h"

namespace pelm::tools {

// The font the documentation's pictures are drawn in, whatever the desktop's.
inline void UseDocumentFont() { QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9)); }

// True when the picture's file is named (argv[1]); otherwise the usage line on stderr.
inline bool HasPictureFile(int argc, const char* usage) {
    if (argc >= 2) return true;
    std::fprintf(stderr, "usage: %s\n", usage);
    return false;
}

// An application on the offscreen platform, in the documentation's font; with "--dark"
// among the arguments (taken out of them) on the tools' dark palette. The platform is
// chosen before the application starts it.
class OffscreenApplication : public QApplication {
public:
    OffscreenApplication(int& argc, char** argv) : QApplication(Offscreen(argc, argv), argv) {
        if (dark_) UsePalette(true);
        UseDocumentFont();
    }

private:
    static int& Offscreen(int& argc, char** argv) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        dark_ = TakeDarkFlag(argc, argv);
        return argc;
    }
    static inline bool dark_ = false;
};

// Saves what widget shows to file; the tool's exit code, with a message when it cannot.
inline int SavePicture(QWidget& widget, const char* file) {
    const bool saved = widget.grab().save(QString::fromLocal8Bit(file));
    if (!saved) std::fprintf(stderr, "cannot write %s\n", file);
    return saved ? 0 : 1;
}

// How a tool in a throwaway home draws: in the platform's own style, or in the Fusion
// style on the tools' light or dark palette.
enum class ShotLook { Platform, Light, Dark };

// Runs shoot(home) with an application in the documentation's font inside a fresh
// throwaway home, which is removed again afterwards. Returns shoot's exit code, 1 when no
// home could be made; when shoot fails, says that `picture` could not be written.
template <typename Shoot>
int ShootInThrowawayHome(int& argc, char** argv, ShotLook look, const char* picture, Shoot&& shoot) {
    const char* home = UseThrowawayHome();
    if (home == nullptr) return 1;
    int result = 1;
    {
        QApplication app(argc, argv);
        if (look != ShotLook::Platform) UsePalette(look == ShotLook::Dark);
        // The program's style layer, as its main window installs it: icons and check box
        // edges in the palette's readable colours.
        FollowControlPalettesInIcons();
        UseDocumentFont();
        result = shoot(home);
    }
    std::error_code error;
    std::filesystem::remove_all(home, error);
    if (result != 0) std::fprintf(stderr, "cannot write %s\n", picture);
    return result;
}

// A dialog as the program first shows it: the appearance of the default options (the
// system's colours), shown at its own size, grabbed, hidden again.
template <class Dialog>
QPixmap GrabAsFirstShown(Dialog& dialog) {
    dialog.UpdateAppearance(QApplication::font(), clWindowText, clBtnFace, clWindow);
    dialog.show();
    QApplication::processEvents();
    QPixmap picture = dialog.grab();
    dialog.hide();
    return picture;
}

}  // namespace pelm::tools
