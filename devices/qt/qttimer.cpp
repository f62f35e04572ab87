#include "devices/qt/qttimer.h"

#include "core/qdUtils.h"

namespace pelm {

QtTimer::QtTimer(QObject* parent) : QObject(parent) {
    timer_.setSingleShot(false);
    connect(&timer_, &QTimer::timeout, this, &QtTimer::onTimeout);
}

void QtTimer::setInterval(unsigned milliseconds) {
    timer_.setInterval(static_cast<int>(std::min<unsigned>(milliseconds, 0x7FFFFFFF)));
}

void QtTimer::setEnabled(bool enabled) {
    if (enabled) {
        timer_.start();
    } else {
        timer_.stop();
    }
}

void QtTimer::onTimeout() {
    // A copy: the handler may clear or replace the timer's handler while it runs.
    const auto handler = handler_;
    if (!handler) return;
    try {
        handler();
    } catch (const std::exception& e) {
        // The interface reports its own errors; nothing may cross the event loop.
        DebugLog(std::string("Timer handler : ") + e.what());
    } catch (...) {
        DebugLog("Timer handler : unknown error");
    }
}

}  // namespace pelm
