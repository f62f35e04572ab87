#include "ui/untPlacement.h"

#include <QMdiSubWindow>
#include <QWidget>
#include <algorithm>

namespace pelm {

namespace {

// A document window is placed through the sub-window that frames it.
QWidget* Frame(const QWidget* form) {
    QWidget* widget = const_cast<QWidget*>(form);
    if (auto* sub = qobject_cast<QMdiSubWindow*>(widget->parentWidget())) return sub;
    return widget;
}

}  // namespace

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
    case PlacementAction::SetBounds:
        if (frame->isMinimized() || frame->isMaximized()) frame->showNormal();
        frame->setGeometry(placement.Left, placement.Top, std::max(1, placement.Width),
                           std::max(1, placement.Height));
        break;
    }
}

}  // namespace pelm
