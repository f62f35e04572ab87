/*
 * Picks the D3 USB serial adapters out of the reported USB ports and links a port name to an
 * adapter's serial number. An adapter counts only when its USB ids match D3VendorId and
 * D3ProductId and its port name is not empty. TD3Interface builds on TDVInterface. When a USB
 * source is given, its port list is replaced by the D3 ports. DeviceText holds the serial of the
 * opened port, and closing clears it.
 */
#include "devices/untInterfaceD3.h"

#include "platform/asciicase.h"

namespace pelm {

bool IsD3Adapter(const UsbPortInfo& info) {
    return info.hasUsbIds && info.vendorId == D3VendorId && info.productId == D3ProductId &&
           !info.portName.empty();
}

void ListD3Ports(IUsbPortInfoSource& source, std::vector<std::string>& list) {
    list.clear();
    for (const UsbPortInfo& info : source.usbPorts()) {
        if (IsD3Adapter(info)) list.push_back(info.portName);
    }
}

std::string FindPortOfD3Serial(IUsbPortInfoSource& source, const std::string& serial) {
    std::string port = D3NotFound;
    if (serial.empty()) return port;  // an adapter without a serial number is no match
    for (const UsbPortInfo& info : source.usbPorts()) {
        // The loop keeps scanning, so when serials repeat the last matching port wins; with no
        // match the result stays D3NotFound.
        if (IsD3Adapter(info) && info.serialNumber == serial) port = info.portName;
    }
    return port;
}

std::string FindD3SerialOfPort(IUsbPortInfoSource& source, const std::string& portName) {
    std::string serial = D3NotFound;
    for (const UsbPortInfo& info : source.usbPorts()) {
        if (IsD3Adapter(info) && info.portName == portName) serial = info.serialNumber;
    }
    return serial;
}

bool IsD3Port(IUsbPortInfoSource& source, const std::string& name) {
    // "DEMO", in any letter case, counts as a D3 port.
    if (SameTextAscii(name, "DEMO")) return true;
    std::vector<std::string> ports;
    ListD3Ports(source, ports);
    for (const std::string& port : ports) {
        if (port == name) return true;
    }
    return false;
}

TD3Interface::TD3Interface(InterfaceEnv env, std::shared_ptr<IUsbPortInfoSource> usbPorts)
    : TDVInterface(std::move(env)), FUsbPorts(std::move(usbPorts)) {
    FInterfaceType = 2;
}

void TD3Interface::RefreshPortList() {
    TDVInterface::RefreshPortList();
    // Without a USB source, the base class's list stays as it is.
    if (FUsbPorts) ListD3Ports(*FUsbPorts, FPortList);
}

void TD3Interface::PortOpened() {
    // Recorded as soon as the port is open, so handlers of the first valid frame see it.
    DeviceText = FUsbPorts ? FindD3SerialOfPort(*FUsbPorts, FPortName) : std::string();
}

void TD3Interface::ComPortClose() {
    TDVInterface::ComPortClose();
    DeviceText.clear();
}

}  // namespace pelm
