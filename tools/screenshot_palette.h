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

#include "core/untTypes.h"

namespace pelm::tools {

// Takes the flag out of the arguments; true when it was there.
inline bool TakeFlag(int& argc, char** argv, const char* flag) {
    bool found = false;
    int kept = 0;
    for (int i = 0; i < argc; ++i) {
        if (i > 0 && std::strcmp(argv[i], flag) == 0) {
            found = true;
            continue;
        }
        argv[kept++] = argv[i];
    }
    argc = kept;
    return found;
}

// Takes "--dark" out of the arguments; true when it was there.
inline bool TakeDarkFlag(int& argc, char** argv) { return TakeFlag(argc, argv, "--dark"); }

// Takes "--user" out of the arguments: the picture shows the user's own dark appearance
// colours (UserDarkColors) instead of the defaults. True when it was there.
inline bool TakeUserColorsFlag(int& argc, char** argv) { return TakeFlag(argc, argv, "--user"); }

// The Options dialog's appearance as a user with a dark taste sets it: "Default" off, a
// dark slate dialog colour, white text and a darker window colour (0x00BBGGRR).
struct UserDarkColors {
    static constexpr TColor Dialog = 0x4A3A2B;
    static constexpr TColor Text = 0xFFFFFF;
    static constexpr TColor Window = 0x2D251E;
};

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
