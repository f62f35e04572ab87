// Draws the new-session dialog at the size it opens with, once on a light and once on a
// dark palette side by side, and saves the picture as a PNG for the documentation
// (docs/new-session-dialog.png). The settings go to a private temporary home, so the
// dialog starts from the built-in defaults, not from the developer's user file.
//
//   new_row_screenshot <out.png>
#include <QApplication>
#include <QFont>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QStyle>
#include <QStyleFactory>
#include <cstdio>
#include <filesystem>

#include "tools/screenshot_main.h"
#include "tools/throwaway_home.h"
#include "ui/untColors.h"
#include "windows/row/untNewRow.h"

namespace {

using namespace pelm;

QPalette DarkPalette() {
    QPalette p;
    const QColor window(45, 45, 48), base(30, 30, 32), text(230, 230, 230), button(60, 60, 64);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, button);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::Highlight, QColor(42, 130, 218));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(120, 120, 120));
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(120, 120, 120));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(120, 120, 120));
    return p;
}

// The dialog as the program shows it: the appearance of the default options (the
// system's colours), then shown at its own size.
QPixmap Shoot(const QPalette& palette) {
    QApplication::setPalette(palette);
    TfrmNewRow dialog;
    return pelm::tools::GrabAsFirstShown(dialog);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: new_row_screenshot <out.png>\n");
        return 2;
    }
    const char* home = pelm::tools::UseThrowawayHome();
    if (home == nullptr) return 1;
    bool saved = false;
    {
        QApplication app(argc, argv);
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
        const QPixmap light = Shoot(QApplication::style()->standardPalette());
        const QPixmap dark = Shoot(DarkPalette());
        constexpr int kGap = 16;
        QPixmap both(light.width() + kGap + dark.width(), std::max(light.height(), dark.height()));
        both.fill(Qt::white);
        QPainter painter(&both);
        painter.drawPixmap(0, 0, light);
        painter.drawPixmap(light.width() + kGap, 0, dark);
        painter.end();
        saved = both.save(QString::fromLocal8Bit(argv[1]), "PNG");
    }
    std::error_code error;
    std::filesystem::remove_all(home, error);
    if (!saved) std::fprintf(stderr, "cannot write %s\n", argv[1]);
    return saved ? 0 : 1;
}
