// Draws the video view and its options dialog offscreen and saves them as PNGs, for the
// documentation (docs/video-view.png, docs/video-options-dialog.png): the view as the row
// window's right side shows it on a machine without a camera, after a connect.
//
//   video_screenshot <view.png> <dialog.png> [camera module]
#include <QApplication>
#include <QPixmap>
#include <QTimer>
#include <cstdio>

#include "core/colornames.h"
#include "tools/screenshot_main.h"
#include "windows/row/VideoCap.h"
#include "windows/row/VideoView.h"

namespace {

using namespace pelm;

int Shoot(const char* viewOut, const char* dialogOut, const char* module) {
    if (module != nullptr) SetVideoModulePath(QString::fromLocal8Bit(module));
    TVideoView view;
    view.resize(420, 320);
    view.SetBorderWidth(20);
    view.SetCaption(QString());
    view.UpdateAppearance(QApplication::font(), clWindowText, clBtnFace, clWindow);
    view.show();
    view.SetShowVideo(true);
    QApplication::processEvents();
    bool ok = view.grab().save(QString::fromLocal8Bit(viewOut));
    view.SetOptionsHook([&](TfrmVVOptions& dialog) {
        QTimer::singleShot(100, &dialog, [&] {
            ok = dialog.grab().save(QString::fromLocal8Bit(dialogOut)) && ok;
            dialog.accept();
        });
    });
    view.ShowOptions();
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: video_screenshot <view.png> <dialog.png> [camera module]\n");
        return 2;
    }
    const char* module = argc > 3 ? argv[3] : nullptr;
    return tools::ShootInThrowawayHome(argc, argv, tools::ShotLook::Platform, "the pictures",
                                       [argv, module](const char*) { return Shoot(argv[1], argv[2], module); });
}
