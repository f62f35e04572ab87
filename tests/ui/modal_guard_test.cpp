// The guard every test program with widgets runs: a modal window or popup that a test
// opens and nobody answers is closed after the patience, and the test fails for it, so
// a run ends instead of waiting for ever.
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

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

// The clock the guard reads, stepped by the test: a dialog opened, its wait started, the
// clock goes to each of the times after its opening in turn, each read by the guard
// before the next. The time at which the guard had closed the dialog, or -1 when it
// was still open at the last (then closed here).
class SteppedClock {
public:
    SteppedClock()
        : clock_([this] {
              if (open_ && open_->isVisible()) ++reads_;
              return now_;
          }) {}

    long long ClosedAt(const std::vector<long long>& times) {
        QDialog box;
        box.setWindowTitle(QStringLiteral("Unanswered"));
        open_ = &box;
        reads_ = 0;
        bool started = false;
        long long opened = 0;
        long long shown = -1;
        int readsAtStep = 0;
        std::size_t step = 0;
        QTimer script;
        QObject::connect(&script, &QTimer::timeout, [&] {
            if (!box.isVisible()) return;
            // The guard reads the clock once on finding the dialog, then on each look.
            if (!started) {
                if (reads_ < 2) return;
                started = true;
                opened = now_;
            } else if (reads_ < readsAtStep + 2) {
                return;
            }
            if (step == times.size()) {
                shown = -1;
                box.reject();
                return;
            }
            shown = times[step++];
            now_ = opened + shown;
            readsAtStep = reads_;
        });
        script.start(5);
        box.exec();
        open_ = nullptr;
        return shown;
    }

private:
    long long now_ = 0;
    int reads_ = 0;  // the guard's reads while the dialog is open
    QPointer<QDialog> open_;
    test::ScopedModalClock clock_;
};

// Which wait is which, on a clock the test steps: a dialog left open gets the patience
// before any failure, and a second after one, each to the millisecond.
TEST(ModalGuard, AWindowGetsThePatienceBeforeAFailureAndASecondAfterOne) {
    const test::ScopedModalPatience patience(2000ms);
    SteppedClock clock;
    struct Row {
        const char* what;
        bool failedBefore;
        long long closedAt;  // ms after the dialog opened
        const char* failure;  // the guard's own, if any
    };
    const Row rows[] = {
        {"no failure yet", false, 2000, "was left open for 2000 ms with nobody answering it"},
        {"after a failure", true, 1000, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        if (row.failedBefore) {
            // As the test program tells the guard of a failure; this test goes on passing.
            const ::testing::TestPartResult failure(::testing::TestPartResult::kNonFatalFailure, __FILE__, __LINE__,
                                                    "a failure before the dialog opened");
            test::ModalGuardListener().OnTestPartResult(failure);
        }
        ::testing::TestPartResultArray failures;
        long long closedAt = 0;
        {
            const ::testing::ScopedFakeTestPartResultReporter reporter(
                ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
            closedAt = clock.ClosedAt({999, 1000, 1999, 2000});
        }
        EXPECT_EQ(closedAt, row.closedAt);
        if (row.failure == nullptr) {
            EXPECT_EQ(failures.size(), 0);
        } else {
            ASSERT_EQ(failures.size(), 1);
            EXPECT_NE(std::string(failures.GetTestPartResult(0).message()).find(row.failure), std::string::npos)
                << failures.GetTestPartResult(0).message();
        }
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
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
