// The slider monitor's interface fed arbitrary bytes in arbitrary clusters: it sends
// its wake-up once, never counts a protocol error, keeps its line buffer bounded and
// hands on only finite intervals below the longest four-digit line.
//
// Input: byte 0 the cluster size (1..32), byte 1 flags (bit 0: the name line first,
// bit 1: strokes computed), the rest the bytes on the line.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <string>

#include "core/untHost.h"
#include "devices/untInterfaceYD.h"
#include "fuzz_support.h"
#include "memory_port.h"

using namespace pelm;
using pelm::fuzz::MemoryPort;
using pelm::fuzz::QuickHost;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    static QuickHost host;
    SetHost(&host);
    const std::size_t clusterSize = 1 + data[0] % 32;
    const std::uint8_t flags = data[1];
    std::span<const std::uint8_t> bytes(data + 2, size - 2);

    InterfaceEnv env;
    auto port = std::make_unique<MemoryPort>();
    MemoryPort& line = *port;
    env.port = std::move(port);
    auto yd = TInterface::Create<TYDInterface>(std::move(env));
    yd->DoCalculate = (flags & 0x02) != 0;
    int protocolErrors = 0;
    yd->OnProtocolError = [&](TInterface&) { ++protocolErrors; };
    yd->OnError = [](TInterface&, const std::string&) {};
    yd->OnRawData = [](TInterface&, double wheel, int, int) {
        Check(std::isfinite(wheel) && std::fabs(wheel) <= 9999 * 8.64e-6 + 1e-12);
    };
    yd->Open(SourceSerial, "ttyUSB0");
    Check(line.written == "\r\n");

    if (flags & 0x01) {
        static constexpr std::uint8_t name[] = "NALVOR Slider NSM\r\n";
        line.deliver(std::span<const std::uint8_t>(name, sizeof name - 1));
        Check(yd->State() == dvsOpened);
    }
    for (std::size_t pos = 0; pos < bytes.size(); pos += clusterSize) {
        line.deliver(bytes.subspan(pos, std::min(clusterSize, bytes.size() - pos)));
        Check(yd->Decoder().Buffered() <= FrameDecoder::MaxPendingLine);
        Check(yd->State() == dvsOpening || yd->State() == dvsOpened);
    }
    Check(protocolErrors == 0);
    yd.reset();
    SetHost(nullptr);
    return 0;
}
