/*
 * Placeholder MkIV interface that interprets nothing. Opening only closes the port again and stops
 * the timer. Received clusters are appended to a buffer that is capped in size. The demo source
 * reports an error. Closing runs the usual closing-to-closed state sequence.
 */
#include "devices/untInterfaceMK.h"

namespace pelm {

TMKInterface::TMKInterface(InterfaceEnv env) : TInterface(std::move(env)) {
    FInterfaceType = 4;
    ProtocolSet = {dvpMkIV};
}

void TMKInterface::ComPortOpen() {
    ComPortClose();
    FPortName.clear();
    StopTimer();
}

void TMKInterface::ComPortRxCluster() {
    TInterface::ComPortRxCluster();
    ISerialPort::Bytes cluster;
    if (!FPort->readCluster(cluster)) return;
    FRxBuffer.append(cluster.begin(), cluster.end());
    // The buffer is trimmed from the front, so the newest bytes stay: 65,600 buffered bytes
    // against the 65,536 cap lose their oldest 64.
    if (FRxBuffer.size() > MaxReceiveBuffer) FRxBuffer.erase(0, FRxBuffer.size() - MaxReceiveBuffer);
}

void TMKInterface::DemoOpen() {
    if (auto handler = OnError) handler(*this, "Demo data not supported yet");
}

void TMKInterface::Close() {
    if (FState == dvsClosing || FState == dvsClosed) return;
    try {
        SetState(dvsClosing);
        StopTimer();
        StopRawLog();
        if (FSource == SourceSerial) {
            ComPortClose();
        } else if (FSource == SourceDemo) {
            DemoClose();
        }
        FValidData = false;
        SetState(dvsClosed);
    } catch (const std::exception& e) {
        ShowError(e.what());
    }
}

}  // namespace pelm
