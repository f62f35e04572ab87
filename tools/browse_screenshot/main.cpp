// Draws the browse window at its default size on a folder of its own with two sub-folders,
// after Ctrl+N in the list made a new folder that the opened folder tree shows, and saves
// it as a PNG (light, or dark with --dark).
//
//   browse_screenshot <out.png> [--dark]
#include <QApplication>
#include <QKeyEvent>
#include <QPixmap>
#include <QTreeWidget>
#include <filesystem>

#include "tools/screenshot_main.h"
#include "ui/untColors.h"
#include "windows/files/untBrowse.h"

namespace {

class ShotHost : public pelm::IBrowseHost {
public:
    bool OpenTrainingFile(const std::string&) override { return false; }
    void ReadProgress(double) override {}
    pelm::TColor DialogColor() const override { return pelm::clBtnFace; }
};

void Press(QWidget* widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(widget, &press);
    QApplication::sendEvent(widget, &release);
}

}  // namespace

int main(int argc, char** argv) {
    using namespace pelm;
    const bool dark = tools::TakeDarkFlag(argc, argv);
    if (!tools::HasPictureFile(argc, "browse_screenshot <out.png> [--dark]")) return 2;
    const tools::ShotLook look = dark ? tools::ShotLook::Dark : tools::ShotLook::Light;
    return tools::ShootInThrowawayHome(argc, argv, look, argv[1], [argv](const char* home) {
        const std::filesystem::path folder = std::filesystem::path(home) / "rowing";
        for (const char* sub : {"2025", "2026"}) std::filesystem::create_directories(folder / sub);
        ShotHost host;
        TfrmBrowse window(nullptr, host);
        window.show();
        window.LoadSettings("", wsmDefault, folder.string());
        window.UpdateAppearance(QApplication::font(), clWindowText, clBtnFace, clWindow);
        window.tvwFolders->currentItem()->setExpanded(true);
        QWidget* list = window.lvwFiles->Details();
        list->setFocus();
        Press(list, Qt::Key_N, Qt::ControlModifier);
        Press(QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : list, Qt::Key_Escape);
        QApplication::processEvents();
        return window.grab().save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
    });
}
