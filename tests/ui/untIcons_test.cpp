#include "ui/untIcons.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPalette>
#include <QSet>
#include <QPixmap>

namespace pelm {
namespace {

// The share of a picture's pixels that are drawn (alpha above half).
double Coverage(const QIcon& icon, int size) {
    const QImage image = icon.pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32);
    if (image.size() != QSize(size, size)) return -1;
    int drawn = 0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) drawn += qAlpha(image.pixel(x, y)) > 128 ? 1 : 0;
    return static_cast<double>(drawn) / (size * size);
}

TEST(ActionIcon, DrawsShippedPicturesOfBothOriginsAtEverySizeWithoutATheme) {
    const QStringList searchPaths = QIcon::themeSearchPaths();
    QIcon::setThemeSearchPaths({});
    for (const char* name : {"document-open-symbolic", "web-browser-symbolic", "pelm-row", "pelm-force-curves"}) {
        const QIcon icon = ActionIcon(QString::fromLatin1(name));
        ASSERT_FALSE(icon.isNull()) << name;
        EXPECT_TRUE(icon.name().isEmpty()) << name;
        for (const int size : {16, 24, 32}) {
            // Line drawings: ink on some pixels, background on most.
            const double coverage = Coverage(icon, size);
            EXPECT_GT(coverage, 0.05) << name << " at " << size;
            EXPECT_LT(coverage, 0.8) << name << " at " << size;
        }
    }
    QIcon::setThemeSearchPaths(searchPaths);
}

// The colours of the opaque pixels of a picture; empty when none is opaque.
QSet<QRgb> InkOf(const QIcon& icon, QIcon::Mode mode) {
    const QImage image = icon.pixmap(QSize(32, 32), mode).toImage().convertToFormat(QImage::Format_ARGB32);
    QSet<QRgb> inks;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) == 255) inks.insert(image.pixel(x, y) | 0xFF000000u);
    return inks;
}

// On a dark desktop the enabled pictures must be light and the disabled ones dimmer;
// on a light one the other way round. Whatever the SVG files say.
TEST(ActionIcon, PicturesAreDrawnInThePalettesTextColoursOfTheMoment) {
    const QPalette saved = QGuiApplication::palette();
    struct Theme {
        const char* what;
        QColor windowText;
        QColor disabledText;
        QColor window;
    };
    const Theme themes[] = {
        {"light", QColor(0x10, 0x10, 0x10), QColor(0xa0, 0xa0, 0xa0), QColor(0xef, 0xef, 0xef)},
        {"dark", QColor(0xee, 0xee, 0xee), QColor(0x70, 0x70, 0x70), QColor(0x30, 0x30, 0x30)},
    };
    const QIcon icon = ActionIcon(QStringLiteral("document-open-symbolic"));
    for (const Theme& theme : themes) {
        SCOPED_TRACE(theme.what);
        QPalette palette = saved;
        palette.setColor(QPalette::Window, theme.window);
        palette.setColor(QPalette::Active, QPalette::WindowText, theme.windowText);
        palette.setColor(QPalette::Disabled, QPalette::Text, theme.disabledText);
        QGuiApplication::setPalette(palette);
        EXPECT_EQ(InkOf(icon, QIcon::Normal), QSet<QRgb>{theme.windowText.rgb()});
        EXPECT_EQ(InkOf(icon, QIcon::Disabled), QSet<QRgb>{theme.disabledText.rgb()});
        EXPECT_EQ(SymbolicIconInk(QIcon::Active), theme.windowText);
    }
    QGuiApplication::setPalette(saved);
}

TEST(ActionIcon, AnUnknownNameGivesNoPicture) {
    EXPECT_TRUE(ActionIcon(QStringLiteral("no-such-picture")).isNull());
    EXPECT_TRUE(ActionIcon(QString()).isNull());
}

}  // namespace
}  // namespace pelm
