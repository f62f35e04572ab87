#pragma once
// The third-generation machine: its monitor hangs on an FTDI USB serial adapter (vendor
// 0403, product 6001). The interface offers only the ports of such adapters and records
// the adapter's serial number as the session's device text. Which port belongs to which
// adapter comes from a port-info source, filled by the platform (devices/qt) or a test.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "devices/untInterfaceDV.h"

namespace pelm {

// One serial port as the system describes it. Ports that are no USB device have no ids.
struct UsbPortInfo {
    std::string portName;
    bool hasUsbIds = false;
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    std::string serialNumber;
};

class IUsbPortInfoSource {
public:
    virtual ~IUsbPortInfoSource() = default;
    virtual std::vector<UsbPortInfo> usbPorts() = 0;
};

constexpr std::uint16_t D3VendorId = 0x0403;
constexpr std::uint16_t D3ProductId = 0x6001;
// The answer of the look-ups below when no adapter matches.
inline constexpr const char* D3NotFound = "?";

// Whether a port entry is an attached adapter of the monitor's kind.
bool IsD3Adapter(const UsbPortInfo& info);
// Clears list and adds the port of every attached adapter, in the source's order.
void ListD3Ports(IUsbPortInfoSource& source, std::vector<std::string>& list);
// The port of the adapter with that serial number (the last one when several match),
// spelled as the system spells it; "?" when none.
std::string FindPortOfD3Serial(IUsbPortInfoSource& source, const std::string& serial);
// The serial number of the adapter behind that port (names compared exactly: device
// names are case-sensitive); "?" when none.
std::string FindD3SerialOfPort(IUsbPortInfoSource& source, const std::string& portName);
// True for "DEMO" in any case without asking the source; otherwise whether the name is
// the port of an attached adapter.
bool IsD3Port(IUsbPortInfoSource& source, const std::string& name);

class TD3Interface : public TDVInterface {
    friend class TInterface;

public:
    void ComPortClose() override;
    void RefreshPortList() override;

protected:
    // Without a port-info source no adapter look-up is made: the port list is the plain
    // serial port list and the device text stays empty.
    TD3Interface(InterfaceEnv env, std::shared_ptr<IUsbPortInfoSource> usbPorts = nullptr);
    void PortOpened() override;

    std::shared_ptr<IUsbPortInfoSource> FUsbPorts;
};

}  // namespace pelm
