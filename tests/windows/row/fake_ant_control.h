#pragma once
// The stand-in ANT library as the row window tests use it: a steady rower's session.
#include <cstdint>
#include <cstring>
#include <vector>

#include "devices/antlibrary.h"
#include "devices/antpages.h"
#include "devices/fake_seams.h"
#include "support/fake_ant.h"

namespace pelm::rowtest {

// The stand-in's steering functions, with the session the row window tests play.
struct FakeAnt : test::FakeAnt {
    void add(std::uint8_t code, const AntMessage& bytes) { test::FakeAnt::add(1, 0, code, bytes); }
    // The stick's identity, then wheel pages of a steady rower for a minute; pages keep
    // coming 1 ms apart after the session started.
    void feedSteadyRower() {
        AntMessage id{};
        const std::uint8_t idPage[8] = {1, 0, 1, 0, 0x12, 0x34, 0xAB, 0xCD};
        std::memcpy(id.data() + 1, idPage, 8);
        add(AntMsgBroadcastData, id);
        const std::vector<int> ticks = test::RowingModel{}.TicksFor(60.0);
        int sequence = 16;
        for (std::size_t i = 0; i + 2 < ticks.size(); i += 3) {
            const std::uint16_t w[3] = {std::uint16_t(ticks[i]), std::uint16_t(ticks[i + 1]), std::uint16_t(ticks[i + 2])};
            add(AntMsgBroadcastData, test::WheelPage(static_cast<std::uint8_t>(sequence), w));
            sequence = sequence == 255 ? 16 : sequence + 1;
        }
        gap(1000);
    }
};

}  // namespace pelm::rowtest
