// A test that leaves a modal window or popup menu open would wait in its event loop for
// ever: after a failed assertion, the code that should have answered the window has
// returned; without a failure, the test opened a window nobody answers (a message box
// it did not expect). Either way the window is closed, so the test runs out, and a test
// that had not failed yet fails for it. A window gets a second after a failure, and
// ModalPatience() (five seconds) before one: a test's own helpers answer in milliseconds,
// and no test keeps a window open for a second even with the sanitisers on a busy machine.
// Linked into every test program with widgets.
#include "support/modal_guard.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <utility>

namespace pelm::test {
namespace {

std::atomic<long long> g_patienceMs{5000};
std::function<long long()> g_clock;  // empty: the steady clock

long long NowMs() {
    if (g_clock) return g_clock();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

class ModalCloser : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override {
        failed_ = false;
        failures_ = 0;
        failuresSeen_ = 0;
        seen_ = nullptr;
        running_ = true;
        // Only a program with widgets has modal windows; the timer lives in the GUI thread.
        auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
        if (app == nullptr || QThread::currentThread() != app->thread()) return;
        timer_ = new QTimer;
        QObject::connect(timer_, &QTimer::timeout, [this] { Watch(); });
        timer_->start(50);
    }
    void OnTestEnd(const ::testing::TestInfo&) override {
        running_ = false;
        delete timer_;
        timer_ = nullptr;
        seen_ = nullptr;
    }
    // Also for a failure on a thread of the test's own: the flag is all it touches.
    void OnTestPartResult(const ::testing::TestPartResult& result) override {
        if (!result.failed() || !running_) return;
        failed_ = true;
        ++failures_;
    }

private:
    void Watch() {
        QWidget* window = QApplication::activePopupWidget();
        if (window == nullptr) window = QApplication::activeModalWidget();
        if (window != seen_ || failures_ != failuresSeen_) {
            seen_ = window;
            failuresSeen_ = failures_;
            rejected_ = false;
            since_ = NowMs();
            return;
        }
        if (window == nullptr) return;
        const long long waited = NowMs() - since_;
        if (waited < (failed_ ? 1000 : g_patienceMs.load())) return;
        const QByteArray what = QStringLiteral("\"%1\" (%2, \"%3\")")
                                    .arg(window->objectName(), QString::fromLatin1(window->metaObject()->className()),
                                         window->windowTitle())
                                    .toLocal8Bit();
        if (!failed_) {
            ADD_FAILURE() << "The window " << what.constData() << " was left open for " << waited
                          << " ms with nobody answering it: closed so that the test ends";
            failuresSeen_ = failures_;
        } else {
            std::fprintf(stderr, "Closing the window %s left open by the failed test\n", what.constData());
        }
        auto* dialog = qobject_cast<QDialog*>(window);
        if (dialog != nullptr && !rejected_) {
            rejected_ = true;
            dialog->reject();
        } else {
            // A dialog that refuses (busy, asking first), or a popup: hiding it ends its
            // event loop too.
            window->hide();
        }
        since_ = NowMs();
    }

    std::atomic<bool> running_{false};
    std::atomic<bool> failed_{false};
    std::atomic<int> failures_{0};
    int failuresSeen_ = 0;
    QTimer* timer_ = nullptr;
    QPointer<QWidget> seen_;
    bool rejected_ = false;
    long long since_ = 0;
};

ModalCloser* const g_modalCloser = [] {
    auto* closer = new ModalCloser;
    ::testing::UnitTest::GetInstance()->listeners().Append(closer);
    return closer;
}();

}  // namespace

std::chrono::milliseconds ModalPatience() { return std::chrono::milliseconds(g_patienceMs.load()); }

ScopedModalPatience::ScopedModalPatience(std::chrono::milliseconds patience) : saved_(ModalPatience()) {
    g_patienceMs = patience.count();
}

ScopedModalPatience::~ScopedModalPatience() { g_patienceMs = saved_.count(); }

ScopedModalClock::ScopedModalClock(std::function<long long()> nowMs) : saved_(std::move(g_clock)) {
    g_clock = std::move(nowMs);
}

ScopedModalClock::~ScopedModalClock() { g_clock = std::move(saved_); }

::testing::TestEventListener& ModalGuardListener() { return *g_modalCloser; }

}  // namespace pelm::test
