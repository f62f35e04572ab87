// Draws the connect dialog as a new rower meets it ("DEMO" not yet tested: Test is the next
// step) and once a test found the interface (OK is the next step), each on a light and on a
// dark palette, and saves the four side by side as a PNG. Runs in a throwaway home, so no
// port of the machine and no setting of the developer's shows.
//
//   connect_screenshot <out.png>
#include <QApplication>
#include <QFont>
#include <QPainter>
#include <QPixmap>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "platform/inifile.h"
#include "tools/screenshot_palette.h"
#include "tools/screenshot_main.h"
#include "tools/throwaway_home.h"
#include "ui/untColors.h"
#include "windows/row/untConnect.h"

namespace {

using namespace pelm;

QPixmap Shoot(const std::string& ini, int interfaceType) {
    IniFile file;
    file.loadFromString("[Connect]\r\nSource=DEMO\r\nInterfaceType=" + std::to_string(interfaceType) + "\r\n");
    file.setFileName(ini);
    file.save();
    ConnectDialogSeams seams;
    seams.IniRead = ini;
    TfrmConnect dialog(nullptr, seams);
    return pelm::tools::GrabAsFirstShown(dialog);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: connect_screenshot <out.png>\n");
        return 2;
    }
    const char* home = pelm::tools::UseThrowawayHome();
    if (home == nullptr) return 1;
    bool saved = false;
    {
        QApplication app(argc, argv);
        QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
        const std::string ini = std::string(home) + "/connect.ini";
        std::vector<QPixmap> shots;
        for (const bool dark : {false, true}) {
            pelm::tools::UsePalette(dark);
            for (const int type : {0, 1}) shots.push_back(Shoot(ini, type));
        }
        constexpr int kGap = 16;
        int width = 0;
        int height = 0;
        for (const QPixmap& p : shots) {
            width += p.width() + kGap;
            height = std::max(height, p.height());
        }
        QPixmap all(width - kGap, height);
        all.fill(Qt::white);
        QPainter painter(&all);
        int x = 0;
        for (const QPixmap& p : shots) {
            painter.drawPixmap(x, 0, p);
            x += p.width() + kGap;
        }
        painter.end();
        saved = all.save(QString::fromLocal8Bit(argv[1]), "PNG");
    }
    std::error_code error;
    std::filesystem::remove_all(home, error);
    if (!saved) std::fprintf(stderr, "cannot write %s\n", argv[1]);
    return saved ? 0 : 1;
}
