// The message window: one window reused by every showing, hidden by Esc until released.
#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <gtest/gtest.h>

#include "ui/untMessage.h"

namespace pelm {
namespace {

// Shows twice with a longer second text, then checks that the same window object came back, now
// carrying the new text and wider than before.
TEST(MessageWindow, ASecondShowOnlyChangesTextAndWidth) {
    ShowMessageWindow(QStringLiteral("Waiting"));
    TfrmMessage* window = MessageWindow();
    ASSERT_NE(window, nullptr);
    // Width and position are read before the second showing so the growth and the unchanged place
    // can be compared afterwards.
    const int width = window->width();
    const QPoint place = window->pos();
    ShowMessageWindow(QStringLiteral("Waiting for the other rowers to connect"));
    EXPECT_EQ(MessageWindow(), window);
    EXPECT_EQ(window->Text(), QStringLiteral("Waiting for the other rowers to connect"));
    EXPECT_GT(window->width(), width);
    EXPECT_EQ(window->pos(), place);  // not moved: the wider window grows to the right
    HideMessageWindow();
}

TEST(MessageWindow, EscHidesItButKeepsItUntilHideMessageWindow) {
    ShowMessageWindow(QStringLiteral("Press Esc to cancel"));
    ASSERT_TRUE(IsMessageWindowVisible());
    // A QPointer nulls itself when its object is destroyed, so the test can see the window go
    // away; a raw pointer would dangle.
    QPointer<TfrmMessage> window = MessageWindow();
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(window.data(), &esc);
    EXPECT_FALSE(IsMessageWindowVisible());
    EXPECT_EQ(MessageWindow(), window.data());
    HideMessageWindow();
    // Delivers pending deferred deletions, so a window released through deleteLater is really gone
    // before the two checks below.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(MessageWindow(), nullptr);
    EXPECT_TRUE(window.isNull());
    // Once released, a new showing has to build a new window.
    ShowMessageWindow(QStringLiteral("again"));
    EXPECT_TRUE(IsMessageWindowVisible());
    HideMessageWindow();
}

}  // namespace
}  // namespace pelm
