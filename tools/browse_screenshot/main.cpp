// Saves a picture of the browse window on a folder, with the file information and the
// preview shown, as a PNG: with --send-to its context menu open at "Send To", with
// --any-folder the "Send to any folder" dialog over it, with --path-combo the path combo
// dropped down as F4 drops it; --dark draws on a dark palette.
//   browse_screenshot <out.png> <folder> [--send-to | --any-folder | --path-combo] [--dark]
// Run it with QT_QPA_PLATFORM=offscreen.
#include <QApplication>
#include <QCheckBox>
#include <QAbstractItemView>
#include <QComboBox>
#include <QDialog>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/untCharts.h"
#include "tools/screenshot_main.h"
#include "tools/screenshot_palette.h"
#include "ui/filenames.h"
#include "windows/files/untBrowse.h"

namespace {

class ToolHost : public pelm::IBrowseHost {
public:
    bool OpenTrainingFile(const std::string&) override { return false; }
    void ReadProgress(double) override {}
    // The palette's window colour, as the desktop gives it.
    pelm::TColor DialogColor() const override {
        const QColor c = QApplication::palette().color(QPalette::Window);
        return static_cast<pelm::TColor>(c.red() | (c.green() << 8) | (c.blue() << 16));
    }
};

// A popup or dialog drawn onto the window's picture where it stands on the screen.
void DrawOver(QPixmap& picture, const QWidget& window, QWidget& top) {
    QPainter painter(&picture);
    painter.drawPixmap(top.mapToGlobal(QPoint(0, 0)) - window.mapToGlobal(QPoint(0, 0)), top.grab());
}

}  // namespace

int main(int argc, char** argv) {
    using namespace pelm;
    const bool dark = tools::TakeDarkFlag(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: browse_screenshot <out.png> <folder> [--send-to | --any-folder | --path-combo] [--dark]\n");
        return 2;
    }
    const std::string mode = argc > 3 ? argv[3] : "";
    QApplication app(argc, argv);
    tools::UsePalette(dark);
    tools::UseDocumentFont();
    BuildAllParameters();
    ToolHost host;
    TfrmBrowse window(nullptr, host);
    window.resize(802, 542);
    window.show();
    window.LoadSettings("", wsmDefault, WithTrailingSlash(argv[2]));
    window.btbFileInfoClick();
    window.cbxPreview->setChecked(true);
    QApplication::processEvents();
    for (const FileListRow& row : window.lvwFiles->Model()->Rows()) {
        if (!row.isFolder && window.lvwFiles->SelectPath(row.path)) {
            window.UpdateFileInfo(row.path);
            break;
        }
    }
    QApplication::processEvents();
    QPixmap picture = window.grab();
    if (mode == "--send-to") {
        QMenu* menu = window.lvwFiles->PopupMenu();
        menu->popup(window.mapToGlobal(QPoint(260, 120)));
        menu->setActiveAction(window.lvwFiles->SendToMenu()->menuAction());
        QMenu* sendTo = window.lvwFiles->SendToMenu();
        const QRect at = menu->actionGeometry(sendTo->menuAction());
        sendTo->popup(menu->mapToGlobal(at.topRight()));
        sendTo->setActiveAction(sendTo->actions().front());
        QApplication::processEvents();
        DrawOver(picture, window, *menu);
        DrawOver(picture, window, *sendTo);
    } else if (mode == "--any-folder") {
        QTimer::singleShot(0, [&] {
            QApplication::processEvents();
            if (QWidget* dialog = QApplication::activeModalWidget()) {
                dialog->move(window.mapToGlobal(QPoint(240, 160)));
                QApplication::processEvents();
                DrawOver(picture, window, *dialog);
                static_cast<QDialog*>(dialog)->reject();
            }
        });
        window.lvwFiles->SendToFolderExecute();
    } else if (mode == "--path-combo") {
        window.cmbPath->showPopup();
        QApplication::processEvents();
        picture = window.grab();
        DrawOver(picture, window, *window.cmbPath->view()->window());
        window.cmbPath->hidePopup();
    }
    if (!picture.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
