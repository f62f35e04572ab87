#pragma once
// Waiting in Qt tests: a core application when none runs yet, the event loop run until a
// condition holds, for a while, or as the program's own Delay runs it. Shared by the
// serial, wireless and row-window tests.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>

#include <functional>

#include "support/test_support.h"

namespace pelm::test {

// Tests of layers without widgets bring their own application object.
inline void EnsureApp() {
    static int argc = 1;
    static char name[] = "pelm_test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    (void)app;
}

// One short run of the event loop, as the program's Delay does.
inline void RunEventLoopFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs the event loop until the condition holds; the limit only keeps a broken build
// from hanging, it is no timing requirement. Objects freed with deleteLater from the
// test's own frame go at every turn: no outer loop runs to delete them.
inline bool PumpUntil(const std::function<bool()>& done, int limitMs = 60000) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > limitMs) return false;
        RunEventLoopFor(2);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

// Runs the event loop for about ms milliseconds.
inline void Pump(int ms) {
    QElapsedTimer t;
    t.start();
    PumpUntil([&] { return t.elapsed() >= ms; });
}

// A recording host whose Delay runs the event loop; counts every wait and may act inside one.
class QtTestHost : public RecordingHost {
public:
    int delays = 0;
    std::function<void(int)> duringDelay;
    void delay(unsigned ms) override {
        ++delays;
        if (auto d = duringDelay) d(delays);
        RunEventLoopFor(static_cast<int>(ms));
    }
};

}  // namespace pelm::test
