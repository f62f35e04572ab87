#include "ui/untIcons.h"

#include <QFile>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>
#include <algorithm>
#include <array>
#include <memory>

// The resource initialiser lives in a static library: reference it, or the linker drops it.
static void InitIconResources() { Q_INIT_RESOURCE(icons); }

namespace pelm {

namespace {

// The sizes a picture is drawn at; a request between them is served by the next larger one,
// as a plain icon holding all of them would serve it.
constexpr std::array<int, 6> kSizes = {16, 22, 24, 32, 48, 64};

// Drawn here rather than left to an image plug-in: the pictures then never depend on
// what the desktop has installed.
QPixmap Render(QSvgRenderer& renderer, int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(0, 0, size, size));
    painter.end();
    return pixmap;
}

// Draws each size of a picture the first time it is asked for. The program has some fifty
// pictures and the first window shows a few of them at one size: drawing all of them at
// every size made up much of the start's time and memory. What is drawn is what a plain
// icon holding every size would show, because each request is answered by such an icon
// holding the size it would have chosen.
class LazySvgIconEngine : public QIconEngine {
public:
    explicit LazySvgIconEngine(QString fileName) : drawn_(std::make_shared<Drawn>()) {
        drawn_->fileName = std::move(fileName);
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        const qreal ratio = painter->device() != nullptr ? painter->device()->devicePixelRatio() : 1.0;
        const QSize size = rect.size() * ratio;
        Draw(size);
        painter->drawPixmap(rect, drawn_->icon.pixmap(size, 1.0, mode, state));
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        Draw(size);
        return drawn_->icon.actualSize(size, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        Draw(size);
        return drawn_->icon.pixmap(size, 1.0, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        for (const int size : kSizes) Draw(QSize(size, size));
        // Smallest first, as they would have been drawn up front.
        QList<QSize> sizes = drawn_->icon.availableSizes(mode, state);
        std::sort(sizes.begin(), sizes.end(),
                  [](const QSize& a, const QSize& b) { return a.width() * a.height() < b.width() * b.height(); });
        return sizes;
    }
    QString key() const override { return QStringLiteral("pelm-lazy-svg"); }
    // The drawings are shared by the copies: they only ever grow by the same pictures.
    QIconEngine* clone() const override { return new LazySvgIconEngine(*this); }
    // The file was found when the icon was made; a picture that cannot be drawn stays empty.
    bool isNull() override { return false; }

private:
    struct Drawn {
        QString fileName;
        QIcon icon;
        std::array<bool, kSizes.size()> done{};
        bool broken = false;
    };

    // The size a plain icon holding every drawn size would choose for a request: the
    // smallest with at least the requested area, else the largest.
    static std::size_t Choice(const QSize& size) {
        const qint64 area = static_cast<qint64>(size.width()) * size.height();
        for (std::size_t i = 0; i < kSizes.size(); ++i) {
            if (static_cast<qint64>(kSizes[i]) * kSizes[i] >= area) return i;
        }
        return kSizes.size() - 1;
    }

    void Draw(const QSize& size) {
        Drawn& drawn = *drawn_;
        const std::size_t choice = Choice(size);
        if (drawn.done[choice] || drawn.broken) return;
        QSvgRenderer renderer(drawn.fileName);
        if (!renderer.isValid()) {
            drawn.broken = true;
            return;
        }
        drawn.icon.addPixmap(Render(renderer, kSizes[choice]));
        drawn.done[choice] = true;
    }

    std::shared_ptr<Drawn> drawn_;
};

}  // namespace

QIcon ActionIcon(const QString& name) {
    static const bool initialised = [] {
        InitIconResources();
        return true;
    }();
    (void)initialised;
    const QString fileName = QStringLiteral(":/pelm/icons/%1.svg").arg(name);
    return QFile::exists(fileName) ? QIcon(new LazySvgIconEngine(fileName)) : QIcon();
}

}  // namespace pelm
