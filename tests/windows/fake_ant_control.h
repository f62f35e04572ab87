#pragma once
// Steers the stand-in ANT library the wireless interface loads in the tests: what it
// reports, and how fast.
#include <dlfcn.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "devices/antlibrary.h"
#include "devices/antpages.h"
#include "devices/fake_seams.h"

namespace pelm::rowtest {

// The stand-in's steering functions, from the same loaded copy the interface uses.
struct FakeAnt {
    void* handle = ::dlopen(PELM_FAKE_ANT, RTLD_NOW | RTLD_LOCAL);
    ~FakeAnt() {
        if (handle) ::dlclose(handle);
    }
    FakeAnt() = default;
    FakeAnt(const FakeAnt&) = delete;
    FakeAnt& operator=(const FakeAnt&) = delete;
    template <class F>
    F get(const char* name) {
        F f = nullptr;
        void* s = ::dlsym(handle, name);
        std::memcpy(&f, &s, sizeof f);
        return f;
    }
    void reset() { get<void (*)()>("FakeAnt_Reset")(); }
    void gap(unsigned us) { get<void (*)(unsigned)>("FakeAnt_SetGap")(us); }
    void add(std::uint8_t code, const AntMessage& bytes) {
        get<void (*)(int, unsigned char, unsigned char, const unsigned char*, unsigned)>("FakeAnt_Add")(
            1, 0, code, bytes.data(), static_cast<unsigned>(bytes.size()));
    }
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
            AntMessage m{};
            m[1] = static_cast<std::uint8_t>(sequence);
            for (int k = 0; k < 3; ++k) {
                const auto w = static_cast<std::uint16_t>(ticks[i + static_cast<std::size_t>(k)]);
                m[3 + 2 * k] = static_cast<std::uint8_t>(w & 0xFF);
                m[4 + 2 * k] = static_cast<std::uint8_t>(w >> 8);
            }
            add(AntMsgBroadcastData, m);
            sequence = sequence == 255 ? 16 : sequence + 1;
        }
        gap(1000);
    }
};

}  // namespace pelm::rowtest
