/*
 * Converts between a widget's window state and the stored FormPlacement, always through the frame
 * that Frame returns: the MDI sub-window for a document window, the widget itself otherwise.
 * Reading copies the frame's flags and bounds into a WindowGeometry and lets PlacementOfWindow
 * encode them. Writing asks GetPlacementAction which case applies. For explicit bounds it returns
 * the frame to the normal state first, then clamps the rectangle into VisibleArea with FitBounds.
 */
#include "ui/untPlacement.h"

#include <QGuiApplication>
#include <QMdiSubWindow>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace pelm {

namespace {

// A document window is placed through the sub-window that frames it.
QWidget* Frame(const QWidget* form) {
    // The const is dropped only so that one helper can serve both reading and writing callers.
    QWidget* widget = const_cast<QWidget*>(form);
    if (auto* sub = qobject_cast<QMdiSubWindow*>(widget->parentWidget())) return sub;
    return widget;
}

}  // namespace

QRect FitBounds(const QRect& wanted, const QRect& area, const QSize& minimum) {
    // An empty area, such as a parent with no size yet, leaves the wanted rectangle unchanged.
    if (area.isEmpty()) return wanted;
    // Taking the smaller of the minimum and the area as the lower bound keeps clamp's low bound at
    // or below its high bound. For example, with an area 150 wide, a minimum of 200 and a wanted
    // width of 80, the width becomes 150.
    const int width = std::clamp(wanted.width(), std::min(minimum.width(), area.width()), area.width());
    const int height = std::clamp(wanted.height(), std::min(minimum.height(), area.height()), area.height());
    // The left edge is limited so the right edge stays inside. With an area starting at x 0 and
    // 1000 wide, width 400 and a wanted left of 800, the left becomes 600.
    const int left = std::clamp(wanted.left(), area.left(), area.left() + area.width() - width);
    const int top = std::clamp(wanted.top(), area.top(), area.top() + area.height() - height);
    return {left, top, width, height};
}

QRect VisibleArea(const QWidget* form, const QRect& wanted) {
    if (!form) return {};
    const QWidget* frame = Frame(form);
    // A frame inside another widget is fitted into its parent's own rectangle, the coordinates its
    // geometry is given in.
    if (!frame->isWindow()) return frame->parentWidget() ? frame->parentWidget()->rect() : QRect();
    // The screen under the wanted centre is used, so a window stored on a second screen returns
    // there.
    const QScreen* screen = QGuiApplication::screenAt(wanted.center());
    if (!screen) screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

QRect CentredBounds(const QRect& available, double fraction) {
    // Both sides are rounded. For example, an area of 1920 x 1040 at 0.75 gives 1440 x 780.
    const QSize size(static_cast<int>(std::lround(available.width() * fraction)),
                     static_cast<int>(std::lround(available.height() * fraction)));
    QRect bounds({0, 0}, size);
    bounds.moveCenter(available.center());
    return bounds;
}

FormPlacement GetFormPlacement(const QWidget* form) {
    if (!form) return {};
    const QWidget* frame = Frame(form);
    // A top-level window's restored bounds; a sub-window's geometry is its own.
    const QRect bounds = frame->isWindow() && frame->normalGeometry().isValid()
                             ? frame->normalGeometry()
                             : frame->geometry();
    WindowGeometry window;
    window.Minimized = frame->isMinimized();
    window.Maximized = frame->isMaximized();
    window.Left = bounds.x();
    window.Top = bounds.y();
    window.Width = bounds.width();
    window.Height = bounds.height();
    return PlacementOfWindow(window);
}

void SetFormPlacement(QWidget* form, const FormPlacement& placement) {
    if (!form) return;
    QWidget* frame = Frame(form);
    switch (GetPlacementAction(placement)) {
    case PlacementAction::Maximize:
        frame->showMaximized();
        break;
    case PlacementAction::Minimize:
        frame->showMinimized();
        break;
    case PlacementAction::SetBounds: {
        // The frame returns to the normal state first, so that the new bounds apply to the
        // restored window.
        if (frame->isMinimized() || frame->isMaximized()) frame->showNormal();
        const QRect wanted(placement.Left, placement.Top, placement.Width, placement.Height);
        // The minimum is the larger of the placement floor and the frame's own minimum size on
        // each side.
        const QSize minimum = kMinimumPlacedSize.expandedTo(frame->minimumSize());
        frame->setGeometry(FitBounds(wanted, VisibleArea(frame, wanted), minimum));
        break;
    }
    }
}

}  // namespace pelm
