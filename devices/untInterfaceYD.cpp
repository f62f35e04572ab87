/*
 * Sets the slider monitor's port to 115200 baud, 8 data bits, RTS and DTR low, and selects the
 * text-mode decoder with its greeting; once the port opens, CR LF goes out.
 */
#include "devices/untInterfaceYD.h"

namespace pelm {

TYDInterface::TYDInterface(InterfaceEnv env) : TDVInterface(std::move(env)) {
    FInterfaceType = 5;
    SerialSettings& s = FPort->settings();
    s.baudRate = BaudRate;
    s.dataBits = 8;
    s.parity = 0;
    s.stopBits = 0;
    RTS = false;
    DTR = false;
    ProtocolSet = {dvpYRDebug};
    decoder_.TextMode = true;
    decoder_.Greeting = DefaultGreeting;
}

void TYDInterface::PortOpened() {
    if (!FPort->write({'\r', '\n'})) DebugLine("TYDInterface : wake-up not sent on " + FPortName);
}

}  // namespace pelm
