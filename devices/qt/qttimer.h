#pragma once
// The timer seam of the device interfaces over Qt: one QTimer per interface, reused
// for every wait. The clock needs no Qt: SystemClock is already monotonic.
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

}  // namespace pelm
