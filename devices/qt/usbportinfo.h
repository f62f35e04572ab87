#pragma once
// The USB identity of the system's serial ports, as QSerialPortInfo reads it (from
// sysfs/udev on Linux), for the adapter look-ups of the third-generation interface.
#include <string>
#include <vector>

#include "devices/untInterfaceD3.h"

namespace pelm {

class QtUsbPortInfoSource : public IUsbPortInfoSource {
public:
    // Port names as QtPortEnumerator lists them, so both lists name a port alike.
    std::vector<UsbPortInfo> usbPorts() override;
};

}  // namespace pelm
