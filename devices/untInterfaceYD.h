#pragma once
// The slider machine's monitor: text lines at 115200 baud, decoded by the shared receive
// path in its text mode. The monitor stays silent until it receives CR LF.
#include <string>

#include "devices/untInterfaceDV.h"

namespace pelm {

class TYDInterface : public TDVInterface {
    friend class TInterface;

public:
    static constexpr int BaudRate = 115200;
    // The monitor's greeting line, accepted like its other status lines.
    static constexpr const char* DefaultGreeting = "'Row for fun' ";

protected:
    explicit TYDInterface(InterfaceEnv env);
    // The wake-up goes out before any wait for data: sent after the wait, a connect
    // test would never hear the monitor.
    void PortOpened() override;
};

}  // namespace pelm
