/*
 * Builds one UsbPortInfo per port that QSerialPortInfo lists, in its order, with the port name and
 * serial number. Vendor and product IDs are copied only when both are known, and hasUsbIds records
 * that.
 */
#include "devices/qt/usbportinfo.h"

#include <QSerialPortInfo>

namespace pelm {

std::vector<UsbPortInfo> QtUsbPortInfoSource::usbPorts() {
    std::vector<UsbPortInfo> ports;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        UsbPortInfo entry;
        entry.portName = info.portName().toStdString();
        entry.hasUsbIds = info.hasVendorIdentifier() && info.hasProductIdentifier();
        if (entry.hasUsbIds) {
            entry.vendorId = info.vendorIdentifier();
            entry.productId = info.productIdentifier();
        }
        entry.serialNumber = info.serialNumber().toStdString();
        ports.push_back(std::move(entry));
    }
    return ports;
}

}  // namespace pelm
