#pragma once
// Steers the stand-in ANT library the wireless interface loads in the tests, through the
// same loaded copy the interface uses: what it reports, how fast, and what it was asked.
#include <dlfcn.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "devices/antpages.h"

namespace pelm::test {

struct FakeAnt {
    void* handle = ::dlopen(PELM_FAKE_ANT, RTLD_NOW | RTLD_LOCAL);
    FakeAnt() = default;
    ~FakeAnt() {
        if (handle) ::dlclose(handle);
    }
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
    void fail(const char* name) { get<void (*)(const char*)>("FakeAnt_Fail")(name); }
    // kind 0: a response to the next call; 1: a page played from the library's thread.
    void add(int kind, std::uint8_t channel, std::uint8_t code, const AntMessage& bytes) {
        get<void (*)(int, unsigned char, unsigned char, const unsigned char*, unsigned)>("FakeAnt_Add")(
            kind, channel, code, bytes.data(), static_cast<unsigned>(bytes.size()));
    }
    int played() { return get<int (*)()>("FakeAnt_Played")(); }
    std::vector<std::string> calls() {
        auto f = get<unsigned (*)(char*, unsigned)>("FakeAnt_Calls");
        std::string text(f(nullptr, 0) + 1, '\0');
        f(text.data(), static_cast<unsigned>(text.size()));
        std::vector<std::string> lines;
        std::size_t at = 0, nl;
        while ((nl = text.find('\n', at)) != std::string::npos) {
            lines.push_back(text.substr(at, nl - at));
            at = nl + 1;
        }
        return lines;
    }
};

// A wheel page: its sequence number and three wheel periods.
inline AntMessage WheelPage(std::uint8_t sequence, const std::uint16_t (&w)[3]) {
    AntMessage m{};
    m[1] = sequence;
    for (int i = 0; i < 3; ++i) {
        m[3 + 2 * i] = static_cast<std::uint8_t>(w[i] & 0xFF);
        m[4 + 2 * i] = static_cast<std::uint8_t>(w[i] >> 8);
    }
    return m;
}

}  // namespace pelm::test
