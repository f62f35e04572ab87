// Draws the live row window offscreen during a session on the demonstration data and
// saves it as a PNG, for the documentation (docs/row-window.png, with --dark
// docs/row-window-dark.png). The row window sits in the main window's MDI area at the
// place and size the main window gives it by default, as a user first sees it; the
// session records into a training window and the picture is taken once some strokes show
// their values. The settings go to a private temporary home, so no real settings are
// touched. With --menu left or --menu right the chart's menu is opened as a right click on
// that chart opens it, and drawn over the window where it opens. --page Heart (Data, Wheel,
// Text) shows that page instead of the Action page.
//
//   row_screenshot <out.png> [strokes] [--dark] [--menu left|right] [--page NAME]
#include <QApplication>
#include <QContextMenuEvent>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <algorithm>
#include <qcustomplot.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/demo_row_session.h"
#include "tools/screenshot_main.h"
#include "windows/row/untRow.h"

namespace {

using namespace pelm;

// Takes "NAME VALUE" out of the arguments; the value, empty when there was none.
std::string TakeOption(int& argc, char** argv, const char* name) {
    std::string side;
    int kept = 0;
    for (int i = 0; i < argc; ++i) {
        if (i > 0 && std::strcmp(argv[i], name) == 0 && i + 1 < argc) {
            side = argv[++i];
            continue;
        }
        argv[kept++] = argv[i];
    }
    argc = kept;
    return side;
}

// The side's menu opened at the middle of its chart, as a right click there asks for it.
QMenu* OpenChartMenu(TfrmRow& row, const std::string& side) {
    QWidget* chart = side == "left" ? static_cast<QWidget*>(row.chtLeft) : static_cast<QWidget*>(row.chtRight);
    QMenu* menu = side == "left" ? row.popLeft : row.popRight;
    if (chart == nullptr) return nullptr;
    const QPoint at = chart->rect().center();
    QContextMenuEvent ask(QContextMenuEvent::Mouse, at, chart->mapToGlobal(at));
    QApplication::sendEvent(chart, &ask);
    QApplication::processEvents();
    return menu->isVisible() ? menu : nullptr;
}

int Shoot(const char* out, int strokes, const std::string& side, const std::string& page) {
    TfrmMain main;
    TfrmRow* row = tools::OpenDemoRowWindow(main);
    row->btnConnectClick();
    if (!tools::RowUntil(*row, strokes)) {
        std::fprintf(stderr, "the demonstration session showed no %d strokes\n", strokes);
        return 1;
    }
    row->Values().UpdateAreas();
    if (!page.empty()) {
        auto* shown = row->findChild<QWidget*>(QString::fromStdString("tsh" + page));
        if (shown == nullptr) {
            std::fprintf(stderr, "no page %s\n", page.c_str());
            return 2;
        }
        row->pgcRow->setCurrentWidget(shown);
    }
    QApplication::processEvents();
    QImage shot = main.grab().toImage();
    if (!side.empty()) {
        QMenu* menu = OpenChartMenu(*row, side);
        if (menu == nullptr) {
            std::fprintf(stderr, "no menu opened over the %s chart\n", side.c_str());
            return 1;
        }
        QPainter painter(&shot);
        painter.drawPixmap(menu->pos() - main.mapToGlobal(QPoint(0, 0)), menu->grab());
    }
    return shot.save(QString::fromLocal8Bit(out)) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const bool dark = tools::TakeDarkFlag(argc, argv);
    const std::string side = TakeOption(argc, argv, "--menu");
    const std::string page = TakeOption(argc, argv, "--page");
    if (!tools::HasPictureFile(argc, "row_screenshot <out.png> [strokes] [--dark] [--menu left|right] [--page NAME]")) return 2;
    if (!side.empty() && side != "left" && side != "right") {
        std::fprintf(stderr, "--menu takes left or right\n");
        return 2;
    }
    const int strokes = argc > 2 ? std::max(1, std::atoi(argv[2])) : 12;
    const tools::ShotLook look = dark ? tools::ShotLook::Dark : tools::ShotLook::Light;
    return tools::ShootInThrowawayHome(argc, argv, look, argv[1], [argv, strokes, side, page](const char*) {
        return Shoot(argv[1], strokes, side, page);
    });
}
