#pragma once
// Mouse input as the window system delivers it: through the widget's top-level window, so
// Qt hands each event to whichever widget lies under the pointer and makes of a right
// press a context-menu request as well. Sending a QMouseEvent to the widget itself does
// neither.
#include <QPoint>
#include <QTest>
#include <QWidget>
#include <QWindow>

namespace pelm::test {

inline QWindow* WindowOf(QWidget* widget) {
    QWidget* top = widget->window();
    if (top->windowHandle() == nullptr) top->winId();
    return top->windowHandle();
}

inline QPoint InWindow(QWidget* widget, QPoint at) { return widget->mapTo(widget->window(), at); }

inline void WindowClick(QWidget* widget, Qt::MouseButton button, QPoint at) {
    QTest::mouseClick(WindowOf(widget), button, {}, InWindow(widget, at));
}

// Press at from, move to to in a few steps with the button held, release there.
inline void WindowDrag(QWidget* widget, Qt::MouseButton button, QPoint from, QPoint to) {
    QWindow* window = WindowOf(widget);
    QTest::mousePress(window, button, {}, InWindow(widget, from));
    for (int step = 1; step <= 4; ++step)
        QTest::mouseMove(window, InWindow(widget, from + (to - from) * step / 4));
    QTest::mouseRelease(window, button, {}, InWindow(widget, to));
}

}  // namespace pelm::test
