// A test that fails while a modal window runs its own event loop would otherwise wait in
// that loop for ever: the code that should have answered the window returned at its failed
// assertion. Once a test has failed, every popup menu and modal window that stays open, or
// opens later in the same test and stays, is closed, so the test runs out and reports its
// failure.
// Linked into every test program with widgets.
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>

namespace {

class ModalCloser : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override {
        ++test_;
        running_ = true;
    }
    void OnTestEnd(const ::testing::TestInfo&) override {
        running_ = false;
        ++test_;  // a close asked for from another thread arrives too late for this test
        delete timer_;
        timer_ = nullptr;
        seen_ = nullptr;
    }
    void OnTestPartResult(const ::testing::TestPartResult& result) override {
        if (!result.failed() || !running_) return;
        QCoreApplication* app = QCoreApplication::instance();
        if (app == nullptr) return;
        if (QThread::currentThread() == app->thread()) {
            Start();
            return;
        }
        // Failed on a thread of the test's own: the timer belongs to the GUI thread.
        QMetaObject::invokeMethod(
            app, [this, test = test_.load()] {
                if (test == test_ && running_) Start();
            },
            Qt::QueuedConnection);
    }

private:
    void Start() {
        if (timer_ != nullptr || qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return;
        timer_ = new QTimer;
        QObject::connect(timer_, &QTimer::timeout, [this] { CloseOne(); });
        timer_->start(50);
    }

    // A window gets a second to be answered as the test meant to (its helpers poll every
    // few milliseconds); then it is rejected and, should it refuse (busy, asking first),
    // hidden, which ends its event loop too.
    void CloseOne() {
        QWidget* window = QApplication::activePopupWidget();
        if (window == nullptr) window = QApplication::activeModalWidget();
        if (window != seen_) {
            seen_ = window;
            rejected_ = false;
            since_.start();
            return;
        }
        if (window == nullptr || since_.elapsed() < 1000) return;
        std::fprintf(stderr, "Closing the window \"%s\" (%s, \"%s\") left open by the failed test\n",
                     qPrintable(window->objectName()), window->metaObject()->className(),
                     qPrintable(window->windowTitle()));
        auto* dialog = qobject_cast<QDialog*>(window);
        if (dialog != nullptr && !rejected_) {
            rejected_ = true;
            dialog->reject();
        } else {
            window->hide();
        }
        since_.start();
    }

    std::atomic<int> test_{0};
    std::atomic<bool> running_{false};
    QTimer* timer_ = nullptr;
    QPointer<QWidget> seen_;
    bool rejected_ = false;
    QElapsedTimer since_;
};

[[maybe_unused]] const bool g_modalCloserInstalled = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new ModalCloser);
    return true;
}();

}  // namespace
