#pragma once
// The screenshot tools draw in the Fusion style on its light palette, or, with --dark
// among their arguments, on a dark palette such as a dark desktop theme gives, so the
// documentation shows that every window reads on both.
#include <QApplication>
#include <QColor>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <cstring>

namespace pelm::tools {

// Takes "--dark" out of the arguments; true when it was there.
inline bool TakeDarkFlag(int& argc, char** argv) {
    bool dark = false;
    int kept = 0;
    for (int i = 0; i < argc; ++i) {
        if (i > 0 && std::strcmp(argv[i], "--dark") == 0) {
            dark = true;
            continue;
        }
        argv[kept++] = argv[i];
    }
    argc = kept;
    return dark;
}

inline void UsePalette(bool dark) {
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QPalette palette = QApplication::style()->standardPalette();
    if (dark) {
        const QColor window(0x35, 0x35, 0x35);
        const QColor base(0x24, 0x24, 0x24);
        const QColor text(0xe8, 0xe8, 0xe8);
        const QColor dim(0x80, 0x80, 0x80);
        const QColor highlight(0x2a, 0x82, 0xda);
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            const bool off = group == QPalette::Disabled;
            palette.setColor(group, QPalette::Window, window);
            palette.setColor(group, QPalette::WindowText, off ? dim : text);
            palette.setColor(group, QPalette::Base, off ? window : base);
            palette.setColor(group, QPalette::AlternateBase, window);
            palette.setColor(group, QPalette::Text, off ? dim : text);
            palette.setColor(group, QPalette::Button, window);
            palette.setColor(group, QPalette::ButtonText, off ? dim : text);
            palette.setColor(group, QPalette::ToolTipBase, base);
            palette.setColor(group, QPalette::ToolTipText, text);
            palette.setColor(group, QPalette::Highlight, off ? dim : highlight);
            palette.setColor(group, QPalette::HighlightedText, Qt::white);
            palette.setColor(group, QPalette::Link, highlight);
            palette.setColor(group, QPalette::Light, window.lighter(150));
            palette.setColor(group, QPalette::Midlight, window.lighter(125));
            palette.setColor(group, QPalette::Mid, window.darker(120));
            palette.setColor(group, QPalette::Dark, window.darker(150));
            palette.setColor(group, QPalette::Shadow, Qt::black);
            palette.setColor(group, QPalette::PlaceholderText, dim);
        }
    }
    QApplication::setPalette(palette);
}

}  // namespace pelm::tools
