#include "ui/untIcons.h"

#include <QAbstractItemView>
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

#include "ui/untColors.h"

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

// The palette of the control being drawn, while the style draws it, and the role of the
// text its pictures stand with: the text of the ground they are drawn on.
thread_local const QPalette* controlPalette = nullptr;
thread_local QPalette::ColorRole controlInk = QPalette::WindowText;

class ControlPaletteScope {
public:
    ControlPaletteScope(const QPalette& palette, QPalette::ColorRole ink)
        : previous_(controlPalette), previousInk_(controlInk) {
        controlPalette = &palette;
        controlInk = ink;
    }
    ~ControlPaletteScope() {
        controlPalette = previous_;
        controlInk = previousInk_;
    }
    ControlPaletteScope(const ControlPaletteScope&) = delete;
    ControlPaletteScope& operator=(const ControlPaletteScope&) = delete;

private:
    const QPalette* previous_;
    QPalette::ColorRole previousInk_;
};

// A button's picture stands on its face, in the button text; a tool button without a face
// of its own (raised only under the mouse) shows the ground it stands on, in the window
// text; an item's picture stands on the list's ground, in the list's text.
QPalette::ColorRole InkOf(QStyle::ControlElement element, const QStyleOption* option) {
    switch (element) {
        case QStyle::CE_PushButton:
        case QStyle::CE_PushButtonBevel:
        case QStyle::CE_PushButtonLabel: return QPalette::ButtonText;
        case QStyle::CE_ToolButtonLabel:
            return option->state & (QStyle::State_Sunken | QStyle::State_On | QStyle::State_Raised)
                       ? QPalette::ButtonText
                       : QPalette::WindowText;
        case QStyle::CE_ItemViewItem: return QPalette::Text;
        case QStyle::CE_ComboBoxLabel: {
            const auto* combo = qstyleoption_cast<const QStyleOptionComboBox*>(option);
            return combo != nullptr && combo->editable ? QPalette::Text : QPalette::ButtonText;
        }
        default: return QPalette::WindowText;
    }
}

// Controls draw their pictures inside these two calls, with the option's palette.
class ControlPaletteStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        const ControlPaletteScope scope(option->palette, InkOf(element, option));
        QProxyStyle::drawControl(element, option, painter, widget);
    }
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override {
        const ControlPaletteScope scope(option->palette, control == CC_ToolButton ? QPalette::ButtonText : controlInk);
        QProxyStyle::drawComplexControl(control, option, painter, widget);
    }
    // An unticked box whose fill is near the ground it stands on shows only by its edge,
    // which the style draws faint (from the window colour, whatever the ground): the edge
    // is drawn again in an ink seen on that ground.
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        if (element != PE_IndicatorCheckBox && element != PE_IndicatorItemViewItemCheck) return;
        const QWidget* parent = widget != nullptr ? widget->parentWidget() : nullptr;
        const bool inList = element == PE_IndicatorItemViewItemCheck ||
                            qobject_cast<const QAbstractItemView*>(widget) != nullptr ||
                            qobject_cast<const QAbstractItemView*>(parent) != nullptr;
        const QColor ground = option->palette.color(inList ? QPalette::Base : QPalette::Window);
        if (ContrastRatio(option->palette.color(QPalette::Base), ground) >= kVisibleLineContrast) return;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, false);
        painter->setBrush(Qt::NoBrush);
        // A third of the way from the text to the ground: plainly seen, lighter than the
        // text, and still seen where the style shades the ground a little (a group box).
        const QColor text = option->palette.color(inList ? QPalette::Text : QPalette::WindowText);
        const auto third = [&](int t, int g) { return t + (g - t) / 3; };
        const QColor edge(third(text.red(), ground.red()), third(text.green(), ground.green()),
                          third(text.blue(), ground.blue()));
        painter->setPen(QPen(ReadableInk(edge, ground), 1));
        painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
        painter->restore();
    }
};

}  // namespace

void FollowControlPalettesInIcons() {
    if (dynamic_cast<ControlPaletteStyle*>(QApplication::style()) != nullptr) return;
    QApplication::setStyle(new ControlPaletteStyle(QApplication::style()->name()));
}

QColor SymbolicIconInk(QIcon::Mode mode) {
    // Drawn by a control, the picture takes the text of the ground it stands on.
    const QPalette palette = controlPalette != nullptr ? *controlPalette : QGuiApplication::palette();
    const QPalette::ColorRole enabled = controlPalette != nullptr ? controlInk : QPalette::WindowText;
    const QPalette::ColorRole disabled = controlPalette != nullptr ? controlInk : QPalette::Text;
    switch (mode) {
        case QIcon::Disabled: return palette.color(QPalette::Disabled, disabled);
        case QIcon::Selected: return palette.color(QPalette::Active, QPalette::HighlightedText);
        default: return palette.color(QPalette::Active, enabled);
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
