#pragma once
// Mouse input as the window system delivers it: through the widget's top-level window, so
// Qt hands each event to whichever widget lies under the pointer and makes of a right
// press a context-menu request as well. Sending a QMouseEvent to the widget itself does
// neither.
#include <QApplication>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPoint>
#include <QStyle>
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

// A left click in the middle of a widget, sent to the widget as the mouse delivers it to
// the widget under it: enough for a button, whatever covers the window.
inline void ClickMiddle(QWidget* widget) {
    const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
    const QPointF global = widget->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

// A double click on a sub-window's title bar, as a user maximises it. The sub-window takes
// a double click for its title only after the pointer moved there, and Qt drops a move to
// where the pointer already is (an earlier test may have left it on the same spot): the
// pointer comes from the window's middle first.
inline void DoubleClickTitle(QMdiSubWindow* sub) {
    const int titleHeight = sub->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, sub);
    const QPoint title(sub->width() / 2, titleHeight / 2);
    QTest::mouseMove(sub, sub->rect().center());
    QTest::mouseMove(sub, title);
    QTest::mouseDClick(sub, Qt::LeftButton, {}, title);
    QApplication::processEvents();
}

}  // namespace pelm::test
