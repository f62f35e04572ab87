#include "ui/untIcons.h"

#include <QFile>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

// The resource initialiser lives in a static library: reference it, or the linker drops it.
static void InitIconResources() { Q_INIT_RESOURCE(icons); }

namespace pelm {

namespace {

// Drawn here rather than left to an image plug-in: the pictures then never depend on
// what the desktop has installed.
QIcon Render(const QString& fileName) {
    QSvgRenderer renderer(fileName);
    if (!renderer.isValid()) return {};
    QIcon icon;
    for (const int size : {16, 22, 24, 32, 48, 64}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(0, 0, size, size));
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

}  // namespace

QIcon ActionIcon(const QString& name) {
    static const bool initialised = [] {
        InitIconResources();
        return true;
    }();
    (void)initialised;
    const QString fileName = QStringLiteral(":/pelm/icons/%1.svg").arg(name);
    return QFile::exists(fileName) ? Render(fileName) : QIcon();
}

}  // namespace pelm
