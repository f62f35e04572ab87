#pragma once
// The timer and clock seams of the device interfaces over Qt: one QTimer per interface,
// reused for every wait, and the monotonic QElapsedTimer.
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <functional>

#include "devices/untInterface.h"

namespace pelm {

class QtTimer : public QObject, public ITimer {
    Q_OBJECT

public:
    explicit QtTimer(QObject* parent = nullptr);

    void setHandler(std::function<void()> handler) override { handler_ = std::move(handler); }
    void setInterval(unsigned milliseconds) override;
    void setEnabled(bool enabled) override;
    bool isEnabled() const override { return timer_.isActive(); }

private:
    void onTimeout();

    QTimer timer_;
    std::function<void()> handler_;
};

class QtClock : public IClock {
public:
    QtClock();
    std::int64_t tickMs() const override;
    double timeOfDay() const override;

private:
    QElapsedTimer elapsed_;
    std::int64_t origin_ = 0;
};

}  // namespace pelm
