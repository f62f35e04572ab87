// The ANT page decoding fed arbitrary library messages: every event and response gives
// bounded texts, only reception events count as pages, counters never run backwards,
// the serial number is set at most once and is eight hexadecimal digits, and every
// wheel value becomes a finite interval of at most 1.0 s or one of 16-bit ticks.
//
// Input: records of 12 bytes: byte 0 bit 0 a response (else a channel event), bit 1
// AllMessages; byte 1 the channel; byte 2 the id or event; bytes 3.. the buffer.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "devices/antpages.h"
#include "fuzz_support.h"

using namespace pelm;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    constexpr std::size_t record = 12;
    AntPageDecoder d;
    int serials = 0;
    for (std::size_t at = 0; at + 3 <= size; at += record) {
        const std::uint8_t flags = data[at];
        AntMessage buffer{};
        std::memcpy(buffer.data(), data + at + 3, std::min(record - 3, size - at - 3));
        if (flags & 0x01) {
            const std::string text = AntResponseText(data[at + 1], data[at + 2], buffer);
            Check(text.size() == std::string("RESPONSE_FUNC 00 00 :").size() + 3 * AntResponseBytes);
            (void)AntNextSetupStep(data[at + 2], buffer);
            continue;
        }
        d.AllMessages = (flags & 0x02) != 0;
        const auto before = d.TotalNopePackets() + d.TotalWheelPackets();
        const AntEventResult r = d.Decode(data[at + 1], data[at + 2], buffer);
        const auto after = d.TotalNopePackets() + d.TotalWheelPackets();
        Check(r.page == IsAntDataEvent(data[at + 2]));
        Check(after == before + (r.page ? 1u : 0u));
        Check(r.wheels.size() == (r.wheel ? 3u : 0u));
        Check(r.status.size() <= 2);
        for (std::uint16_t w : r.wheels) {
            const double interval = AntWheelInterval(w);
            Check(w == 32767 ? interval == 1.0 : interval >= 0 && interval <= 65535 / 614000.0 + 1e-6);
        }
        if (r.deviceText) {
            ++serials;
            Check(r.deviceText->size() == 8);
            Check(r.deviceText->find_first_not_of("0123456789ABCDEF") == std::string::npos);
        }
        if (r.packet) Check(r.wheel || d.AllMessages);
        Check(d.LostNopePackets() <= d.TotalNopePackets() && d.LostWheelPackets() <= d.TotalWheelPackets());
    }
    Check(serials <= 1);
    return 0;
}
