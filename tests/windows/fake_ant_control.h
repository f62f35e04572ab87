#pragma once
// Steers the stand-in ANT library the wireless interface loads in the tests: what it
// reports, and how fast.
#include <dlfcn.h>

#include <cstdint>
#include <cstring>

#include "devices/antlibrary.h"
#include "devices/antpages.h"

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
};

}  // namespace pelm::rowtest
