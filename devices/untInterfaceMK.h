#pragma once
// The MkIV monitor interface: a placeholder that can be created, listed and chosen, but
// closes its port again at once and interprets nothing. Its dumps are read from files.
#include "devices/untInterface.h"

namespace pelm {

class TMKInterface : public TInterface {
    friend class TInterface;

public:
    // Received bytes are only kept; beyond this many the oldest are dropped.
    static constexpr std::size_t MaxReceiveBuffer = 64 * 1024;

    void StartRawLog() override {}
    void WriteRawLog() override {}
    void StopRawLog() override {}
    void ComPortOpen() override;
    void ComPortRxCluster() override;
    void DemoOpen() override;
    void DemoClose() override {}
    bool DemoRead() override { return false; }
    void DemoProcess() override {}
    void DemoTimer() override {}
    void Close() override;

protected:
    explicit TMKInterface(InterfaceEnv env);
};

}  // namespace pelm
