#include "ui/untIcons.h"

#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QIconEngine>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QPixmapCache>
#include <QProxyStyle>
#include <QStyleOption>
#include <QSvgRenderer>

// The resource initialiser lives in a static library: reference it, or the linker drops it.
static void InitIconResources() { Q_INIT_RESOURCE(icons); }

namespace pelm {

namespace {

constexpr int kSizes[] = {16, 22, 24, 32, 48, 64};

// Draws the picture's shape in the ink of the palette at the moment it is painted, so the
// pictures follow a light or dark desktop and a palette changed while the program runs.
// Drawn here rather than left to an image plug-in: the pictures then never depend on
// what the desktop has installed.
class SymbolicIconEngine : public QIconEngine {
public:
    explicit SymbolicIconEngine(QString fileName) : fileName_(std::move(fileName)) {}

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        (void)state;
        if (size.isEmpty()) return {};
        const QColor ink = SymbolicIconInk(mode);
        const QString key = QStringLiteral("pelm-icon:%1:%2x%3:%4")
                                .arg(fileName_)
                                .arg(size.width())
                                .arg(size.height())
                                .arg(ink.rgba(), 8, 16, QLatin1Char('0'));
        QPixmap cached;
        if (QPixmapCache::find(key, &cached)) return cached;
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        QSvgRenderer renderer(fileName_);
        renderer.render(&painter, QRectF(0, 0, size.width(), size.height()));
        // Only the shape of the drawing is kept; its own colour gives way to the ink.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(image.rect(), ink);
        painter.end();
        cached = QPixmap::fromImage(image);
        QPixmapCache::insert(key, cached);
        return cached;
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        const qreal scale = painter->device() != nullptr ? painter->device()->devicePixelRatioF() : 1.0;
        QPixmap picture = pixmap(rect.size() * scale, mode, state);
        picture.setDevicePixelRatio(scale);
        painter->drawPixmap(rect, picture);
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
        const int side = std::min(size.width(), size.height());
        return {side, side};
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        QList<QSize> sizes;
        for (const int side : kSizes) sizes << QSize(side, side);
        return sizes;
    }

    QIconEngine* clone() const override { return new SymbolicIconEngine(fileName_); }
    QString key() const override { return QStringLiteral("pelm-symbolic"); }

private:
    QString fileName_;
};

}  // namespace

namespace {

// The palette of the control being drawn, while the style draws it.
thread_local const QPalette* controlPalette = nullptr;

class ControlPaletteScope {
public:
    explicit ControlPaletteScope(const QPalette& palette) : previous_(controlPalette) { controlPalette = &palette; }
    ~ControlPaletteScope() { controlPalette = previous_; }
    ControlPaletteScope(const ControlPaletteScope&) = delete;
    ControlPaletteScope& operator=(const ControlPaletteScope&) = delete;

private:
    const QPalette* previous_;
};

// Controls draw their pictures inside these two calls, with the option's palette.
class ControlPaletteStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        const ControlPaletteScope scope(option->palette);
        QProxyStyle::drawControl(element, option, painter, widget);
    }
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override {
        const ControlPaletteScope scope(option->palette);
        QProxyStyle::drawComplexControl(control, option, painter, widget);
    }
};

}  // namespace

void FollowControlPalettesInIcons() {
    if (dynamic_cast<ControlPaletteStyle*>(QApplication::style()) != nullptr) return;
    QApplication::setStyle(new ControlPaletteStyle(QApplication::style()->name()));
}

QColor SymbolicIconInk(QIcon::Mode mode) {
    const QPalette palette = controlPalette != nullptr ? *controlPalette : QGuiApplication::palette();
    switch (mode) {
        case QIcon::Disabled: return palette.color(QPalette::Disabled, QPalette::Text);
        case QIcon::Selected: return palette.color(QPalette::Active, QPalette::HighlightedText);
        default: return palette.color(QPalette::Active, QPalette::WindowText);
    }
}

QPixmap ReadPngPicture(const QString& fileName) {
    QImageReader reader(fileName, "png");
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImage(reader.read());
}

namespace {

void EnsureIconResources() {
    static const bool initialised = [] {
        InitIconResources();
        return true;
    }();
    (void)initialised;
}

}  // namespace

QImage ProgramLogo() {
    EnsureIconResources();
    return ReadPngPicture(QStringLiteral(":/pelm/pictures/logo.png")).toImage();
}

QIcon ActionIcon(const QString& name) {
    EnsureIconResources();
    const QString fileName = QStringLiteral(":/pelm/icons/%1.svg").arg(name);
    // The drawing is read when the picture is first painted, not here: the main window
    // makes all its actions before its first showing and paints only the toolbars' ones.
    if (!QFile::exists(fileName)) return {};
    return QIcon(new SymbolicIconEngine(fileName));
}

}  // namespace pelm
