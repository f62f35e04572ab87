// The guard every test program with widgets runs: a modal window or popup that a test
// opens and nobody answers is closed after the patience, and the test fails for it, so
// a run ends instead of waiting for ever.
#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>

#include <chrono>
#include <functional>

#include "support/modal_guard.h"

namespace pelm {
namespace {

using namespace std::chrono_literals;

// What was left open: each runs its own event loop until the window goes.
struct Unanswered {
    const char* what;
    std::function<void()> open;
};

const Unanswered kUnanswered[] = {
    {"a message box",
     [] {
         QMessageBox box(QMessageBox::Question, QStringLiteral("Unexpected"), QStringLiteral("Go on?"),
                         QMessageBox::Yes | QMessageBox::No);
         box.exec();
     }},
    {"a popup menu",
     [] {
         QMenu menu;
         menu.addAction(QStringLiteral("Nothing"));
         menu.exec(QPoint(20, 20));
     }},
};

// Run without an earlier failure: the guard fails the test itself and closes the window.
// Should the guard not close it, a late timer does, so this test fails rather than hangs.
void OpenUnanswered(int which) {
    QTimer backstop;
    backstop.setSingleShot(true);
    QObject::connect(&backstop, &QTimer::timeout, [] {
        if (QWidget* popup = QApplication::activePopupWidget()) popup->hide();
        if (QWidget* modal = QApplication::activeModalWidget()) modal->hide();
    });
    backstop.start(20000);
    kUnanswered[which].open();
}

TEST(ModalGuard, AWindowLeftOpenWithoutAFailureIsClosedAndFailsTheTest) {
    const test::ScopedModalPatience patience(500ms);
    for (int which = 0; which < static_cast<int>(std::size(kUnanswered)); ++which) {
        SCOPED_TRACE(kUnanswered[which].what);
        static int current;
        current = which;
        QElapsedTimer clock;
        clock.start();
        EXPECT_NONFATAL_FAILURE(OpenUnanswered(current), "with nobody answering it");
        EXPECT_LT(clock.elapsed(), 10000);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    }
}

// A window answered within the patience is no failure.
TEST(ModalGuard, AWindowAnsweredInTimeIsLeftToTheTest) {
    const test::ScopedModalPatience patience(2000ms);
    QMessageBox box(QMessageBox::Question, QStringLiteral("Expected"), QStringLiteral("Go on?"),
                    QMessageBox::Yes | QMessageBox::No);
    QTimer::singleShot(300, &box, [&box] { box.done(QMessageBox::Yes); });
    EXPECT_EQ(box.exec(), QMessageBox::Yes);
}

}  // namespace
}  // namespace pelm
