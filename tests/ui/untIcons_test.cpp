/*
 * Checks ActionIcon with the theme search paths emptied, so only pictures the program itself
 * carries can supply an icon. Each picture must draw a thin line drawing in one grey at 16, 24 and
 * 32 pixels. Rendering on demand must show exactly what an icon of pre-rendered pixmaps shows.
 * Unknown or empty names must give a null icon.
 */
#include "ui/untIcons.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace pelm {
namespace {

// The share of a picture's pixels that are drawn (alpha above half).
double Coverage(const QIcon& icon, int size) {
    // Converted to ARGB32 so qAlpha reads real alpha whatever format the pixmap came in.
    const QImage image = icon.pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32);
    // -1 flags a pixmap of another size and fails the lower coverage bound.
    if (image.size() != QSize(size, size)) return -1;
    int drawn = 0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) drawn += qAlpha(image.pixel(x, y)) > 128 ? 1 : 0;
    return static_cast<double>(drawn) / (size * size);
}

TEST(ActionIcon, DrawsShippedPicturesOfBothOriginsAtEverySizeWithoutATheme) {
    const QStringList searchPaths = QIcon::themeSearchPaths();
    // Emptied so no installed theme can supply these names; the saved paths are restored at the
    // end.
    QIcon::setThemeSearchPaths({});
    for (const char* name : {"document-open-symbolic", "web-browser-symbolic", "pelm-row", "pelm-force-curves"}) {
        const QIcon icon = ActionIcon(QString::fromLatin1(name));
        ASSERT_FALSE(icon.isNull()) << name;
        // An empty name shows the icon was not taken from a theme lookup.
        EXPECT_TRUE(icon.name().isEmpty()) << name;
        for (const int size : {16, 24, 32}) {
            // Line drawings: ink on some pixels, background on most.
            const double coverage = Coverage(icon, size);
            EXPECT_GT(coverage, 0.05) << name << " at " << size;
            EXPECT_LT(coverage, 0.8) << name << " at " << size;
        }
        // One colour for all: the symbolic grey.
        const QImage image = icon.pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32);
        bool found = false;
        for (int y = 0; y < 32 && !found; ++y)
            for (int x = 0; x < 32 && !found; ++x)
                if (qAlpha(image.pixel(x, y)) == 255) {
                    // Only fully opaque pixels are checked, since antialiased edges blend the
                    // colour with transparency.
                    EXPECT_EQ(QColor(image.pixel(x, y)), QColor(0x2e, 0x34, 0x36)) << name;
                    found = true;
                }
        EXPECT_TRUE(found) << name;
    }
    QIcon::setThemeSearchPaths(searchPaths);
}

// A picture drawn only at the sizes asked for shows exactly what an icon holding every
// size drawn up front shows, at those sizes, between them, beyond them and disabled.
TEST(ActionIcon, DrawingOnDemandShowsWhatAllSizesDrawnUpFrontShow) {
    const QString name = QStringLiteral("pelm-force-curves");
    QSvgRenderer renderer(QStringLiteral(":/pelm/icons/%1.svg").arg(name));
    QIcon upFront;
    // Antialiased renders on a transparent fill at these sizes form the reference that ActionIcon
    // must match pixel for pixel.
    for (const int size : {16, 22, 24, 32, 48, 64}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(0, 0, size, size));
        painter.end();
        upFront.addPixmap(pixmap);
    }
    const QIcon onDemand = ActionIcon(name);
    ASSERT_TRUE(renderer.isValid());
    for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled}) {
        // Held sizes, sizes between them (20, 33), beyond them (100) and a non-square one (16x40)
        // cover how QIcon picks and scales a pixmap.
        for (const QSize size : {QSize(16, 16), QSize(20, 20), QSize(24, 24), QSize(33, 33), QSize(64, 64),
                                 QSize(100, 100), QSize(16, 40)}) {
            EXPECT_EQ(onDemand.actualSize(size, mode), upFront.actualSize(size, mode)) << size.width();
            EXPECT_EQ(onDemand.pixmap(size, mode).toImage().convertToFormat(QImage::Format_ARGB32),
                      upFront.pixmap(size, mode).toImage().convertToFormat(QImage::Format_ARGB32))
                << size.width() << "x" << size.height() << " mode " << mode;
        }
    }
    EXPECT_EQ(onDemand.availableSizes(), upFront.availableSizes());
}

TEST(ActionIcon, AnUnknownNameGivesNoPicture) {
    EXPECT_TRUE(ActionIcon(QStringLiteral("no-such-picture")).isNull());
    EXPECT_TRUE(ActionIcon(QString()).isNull());
}

}  // namespace
}  // namespace pelm
