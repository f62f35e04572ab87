#include "app/untStartWarmUp.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleFactory>
#include <dlfcn.h>

#include "ui/untIcons.h"

namespace pelm {

namespace {

// Asks the style for its picture when the picture is first wanted.
class DeferredStandardIconEngine : public QIconEngine {
public:
    DeferredStandardIconEngine(QStyle* style, QStyle::StandardPixmap which) : style_(style), which_(which) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        Icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return Icon().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
        return Icon().pixmap(size, scale, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return Icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return Icon().availableSizes(mode, state);
    }
    QIconEngine* clone() const override { return new DeferredStandardIconEngine(style_, which_); }
    QString key() const override { return QStringLiteral("pelm-deferred-standard"); }

private:
    const QIcon& Icon() {
        if (!loaded_ && !style_.isNull()) {
            icon_ = style_->standardIcon(which_);
            loaded_ = true;
        }
        return icon_;
    }

    QPointer<QStyle> style_;  // a style replaced later leaves the picture empty
    QStyle::StandardPixmap which_;
    QIcon icon_;
    bool loaded_ = false;
};

class DeferredArrowStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    QIcon standardIcon(StandardPixmap which, const QStyleOption* option, const QWidget* widget) const override {
        if (which == SP_ToolBarHorizontalExtensionButton || which == SP_ToolBarVerticalExtensionButton)
            return QIcon(new DeferredStandardIconEngine(baseStyle(), which));
        return QProxyStyle::standardIcon(which, option, widget);
    }
};

}  // namespace

FontConfigWarmUp::FontConfigWarmUp() {
    // The font library is the one the GUI library already loaded; where the platform
    // does not use it, there is nothing to warm.
    using InitFunction = int (*)();
    const auto init = reinterpret_cast<InitFunction>(dlsym(RTLD_DEFAULT, "FcInit"));
    if (init != nullptr) thread_ = std::thread([init] { init(); });
}

FontConfigWarmUp::~FontConfigWarmUp() { Wait(); }

void FontConfigWarmUp::Wait() {
    if (thread_.joinable()) thread_.join();
}

QIcon ProgramIcon() {
    // The window manager is handed every size; a 256-pixel one alone would cost a
    // quarter megabyte in every start.
    QIcon icon;
    for (const int size : {16, 32, 48, 64, 128}) {
        const QPixmap picture = ReadPngPicture(QStringLiteral(":/pelm/pelm-%1.png").arg(size));
        if (!picture.isNull()) icon.addPixmap(picture);
    }
    return icon;
}

void DeferToolbarArrows() {
    // The same style again, made by its name: the proxy owns the style it stands in front of.
    QStyle* base = QStyleFactory::create(QApplication::style()->name());
    if (base == nullptr) return;
    QApplication::setStyle(new DeferredArrowStyle(base));
}

}  // namespace pelm
