// A stand-in for the ANT stick's library: the same entry points, a stick that answers
// every configuration call, and a script of responses and channel events that a thread
// of its own plays once the channel event function is assigned, the way the real
// library calls back. The tests steer it through the FakeAnt_ functions.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "devices/antapi.h"

// C linkage and default visibility, so each entry point is found under its plain name even when
// the rest of the library is hidden.
#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// One scripted message: a response or a channel event, its channel and code, and the bytes copied
// into the assigned buffer before the call.
struct ScriptItem {
    bool response = false;
    unsigned char channel = 0;
    unsigned char code = 0;
    std::vector<unsigned char> bytes;
};

struct Fake {
    std::mutex state;            // everything below but the thread
    std::recursive_mutex deliver;  // held while a message is written and handed over
    std::vector<std::string> calls;
    std::vector<ScriptItem> script;
    // Log reports false just when its name argument equals this text.
    std::string failing;         // the entry point that answers false
    // ANT_Init succeeds only for device numbers below this count.
    int devices = 1;
    // Sleep before each scripted item.
    unsigned gapMicroseconds = 200;
    AntResponseFunc response = nullptr;
    unsigned char* responseBuffer = nullptr;
    AntChannelEventFunc event = nullptr;
    unsigned char* eventBuffer = nullptr;
    std::thread player;
    std::atomic<bool> stop{false};
    // Counts only items actually handed to a callback; skipped items are not counted.
    std::atomic<int> played{0};

    // The static instance's destructor stops and joins a still-running player at program exit.
    ~Fake() {
        stop = true;
        if (player.joinable()) player.join();
    }
};

// Built on first use and shared by every entry point.
Fake& F() {
    static Fake fake;
    return fake;
}

// Records the call text under the state lock and fails only the entry point named in failing.
bool Log(const std::string& call, const std::string& name) {
    std::lock_guard lock(F().state);
    F().calls.push_back(call);
    return F().failing != name;
}

// {3, 57600} gives " 3 57600", with a leading space before each value.
std::string Args(std::initializer_list<unsigned> values) {
    std::string text;
    for (unsigned v : values) text += " " + std::to_string(v);
    return text;
}

// Plays a copy of the script taken at thread start, so items added later wait for the next
// event-function assignment.
void Play() {
    Fake& f = F();
    std::vector<ScriptItem> script;
    {
        std::lock_guard lock(f.state);
        script = f.script;
    }
    for (const ScriptItem& item : script) {
        if (f.stop) return;
        // The sleep comes before the deliver lock is taken, so assigning functions never waits
        // through a gap.
        std::this_thread::sleep_for(std::chrono::microseconds(f.gapMicroseconds));
        // Held from choosing the buffer until the callback returns, so a new assignment waits for
        // the current hand-over; it is recursive, so a callback on this thread may assign
        // functions itself.
        std::lock_guard lock(f.deliver);
        unsigned char* buffer = item.response ? f.responseBuffer : f.eventBuffer;
        const bool assigned = item.response ? f.response != nullptr : f.event != nullptr;
        // stop is checked again after the sleep; an item with no buffer or no function is skipped.
        if (f.stop || !buffer || !assigned) continue;
        // Zero-fills 16 bytes, then copies at most 16: longer payloads are cut and shorter ones
        // are padded with zeros.
        std::memset(buffer, 0, 16);
        std::memcpy(buffer, item.bytes.data(), std::min<std::size_t>(item.bytes.size(), 16));
        if (item.response) {
            f.response(item.channel, item.code);
        } else {
            f.event(item.channel, item.code);
        }
        ++f.played;
    }
}

// Sets stop and joins, except on the player thread itself, such as from inside a callback, where a
// thread cannot join itself; stop stays set until the next event function is assigned.
void StopPlayer() {
    Fake& f = F();
    f.stop = true;
    if (f.player.joinable() && f.player.get_id() != std::this_thread::get_id()) f.player.join();
}

}  // namespace

// ---- Entry points ----

FAKE_EXPORT bool ANT_Init(unsigned char deviceNumber, unsigned int baudRate) {
    // The call is logged first, so even a failing init shows up in the call list.
    const bool ok = Log("ANT_Init" + Args({deviceNumber, baudRate}), "ANT_Init");
    std::lock_guard lock(F().state);
    // FakeAnt_SetDevices(0) makes every init fail.
    return ok && deviceNumber < F().devices;
}
FAKE_EXPORT void ANT_Close() {
    Log("ANT_Close", "");
    StopPlayer();
}
FAKE_EXPORT bool ANT_ResetSystem() { return Log("ANT_ResetSystem", "ANT_ResetSystem"); }
#ifndef FAKE_ANT_WITHOUT_NAP
FAKE_EXPORT void ANT_Nap(unsigned int milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}
#endif
FAKE_EXPORT bool ANT_SetNetworkKey(unsigned char network, unsigned char*) {
    return Log("ANT_SetNetworkKey" + Args({network}), "ANT_SetNetworkKey");
}
FAKE_EXPORT bool ANT_SetTransmitPower(unsigned char power) {
    return Log("ANT_SetTransmitPower" + Args({power}), "ANT_SetTransmitPower");
}
FAKE_EXPORT bool ANT_GetDeviceUSBInfo(unsigned char deviceNumber, unsigned char* description, unsigned char* serial) {
    if (!Log("ANT_GetDeviceUSBInfo" + Args({deviceNumber}), "ANT_GetDeviceUSBInfo")) return false;
    // Writes up to 256 bytes into each caller buffer; the serial is "12345" followed by the device
    // number, so device 2 gives "123452".
    std::snprintf(reinterpret_cast<char*>(description), 256, "ANT USB-m_Stick");
    std::snprintf(reinterpret_cast<char*>(serial), 256, "12345%u", static_cast<unsigned>(deviceNumber));
    return true;
}
FAKE_EXPORT bool ANT_GetDeviceUSBPID(unsigned short* pid) {
    if (!Log("ANT_GetDeviceUSBPID", "ANT_GetDeviceUSBPID")) return false;
    *pid = 0x1009;
    return true;
}
FAKE_EXPORT bool ANT_AssignChannel(unsigned char channel, unsigned char channelType, unsigned char network) {
    return Log("ANT_AssignChannel" + Args({channel, channelType, network}), "ANT_AssignChannel");
}
FAKE_EXPORT bool ANT_UnAssignChannel(unsigned char channel) {
    return Log("ANT_UnAssignChannel" + Args({channel}), "ANT_UnAssignChannel");
}
FAKE_EXPORT bool ANT_SetChannelId(unsigned char channel, unsigned short deviceNumber, unsigned char deviceType,
                                  unsigned char transmissionType) {
    return Log("ANT_SetChannelId" + Args({channel, deviceNumber, deviceType, transmissionType}), "ANT_SetChannelId");
}
FAKE_EXPORT bool ANT_SetChannelRFFreq(unsigned char channel, unsigned char frequency) {
    return Log("ANT_SetChannelRFFreq" + Args({channel, frequency}), "ANT_SetChannelRFFreq");
}
FAKE_EXPORT bool ANT_SetChannelPeriod(unsigned char channel, unsigned short period) {
    return Log("ANT_SetChannelPeriod" + Args({channel, period}), "ANT_SetChannelPeriod");
}
FAKE_EXPORT bool ANT_OpenChannel(unsigned char channel) {
    return Log("ANT_OpenChannel" + Args({channel}), "ANT_OpenChannel");
}
FAKE_EXPORT bool ANT_CloseChannel(unsigned char channel) {
    return Log("ANT_CloseChannel" + Args({channel}), "ANT_CloseChannel");
}
FAKE_EXPORT bool ANT_RequestMessage(unsigned char channel, unsigned char messageId) {
    return Log("ANT_RequestMessage" + Args({channel, messageId}), "ANT_RequestMessage");
}
FAKE_EXPORT void ANT_AssignResponseFunction(AntResponseFunc function, unsigned char* buffer) {
    Log(function ? "ANT_AssignResponseFunction set" : "ANT_AssignResponseFunction none", "");
    std::lock_guard lock(F().deliver);  // no hand-over runs with the old function after this
    F().response = function;
    F().responseBuffer = buffer;
}
FAKE_EXPORT void ANT_AssignChannelEventFunction(unsigned char channel, AntChannelEventFunc function,
                                                unsigned char* buffer) {
    Log(std::string("ANT_AssignChannelEventFunction") + Args({channel}) + (function ? " set" : " none"), "");
    // Clearing stops the player first, so no further item goes to the function being removed.
    if (!function) StopPlayer();
    {
        std::lock_guard lock(F().deliver);
        F().event = function;
        F().eventBuffer = buffer;
    }
    // Each assignment of a function replays the whole script from the start on a fresh thread,
    // with played back at 0.
    if (function) {
        StopPlayer();
        F().stop = false;
        F().played = 0;
        F().player = std::thread(Play);
    }
}
// Only the response function is cleared; the channel event function stays assigned.
FAKE_EXPORT void ANT_UnassignAllResponseFunctions() {
    Log("ANT_UnassignAllResponseFunctions", "");
    std::lock_guard lock(F().deliver);
    F().response = nullptr;
    F().responseBuffer = nullptr;
}
FAKE_EXPORT unsigned char ANT_LibVersion() { return 42; }

// ---- Steering for the tests ----

FAKE_EXPORT void FakeAnt_Reset() {
    // The player is stopped first; assigned functions and buffers are kept, and everything else
    // returns to its defaults.
    StopPlayer();
    Fake& f = F();
    std::lock_guard lock(f.state);
    f.calls.clear();
    f.script.clear();
    f.failing.clear();
    f.devices = 1;
    f.gapMicroseconds = 200;
    f.played = 0;
}
FAKE_EXPORT void FakeAnt_SetDevices(int count) {
    std::lock_guard lock(F().state);
    F().devices = count;
}
FAKE_EXPORT void FakeAnt_Fail(const char* name) {
    std::lock_guard lock(F().state);
    F().failing = name;
}
FAKE_EXPORT void FakeAnt_SetGap(unsigned microseconds) {
    std::lock_guard lock(F().state);
    F().gapMicroseconds = microseconds;
}
// kind: 0 a response (code = message id), 1 a channel event (code = event).
FAKE_EXPORT void FakeAnt_Add(int kind, unsigned char channel, unsigned char code, const unsigned char* bytes,
                             unsigned length) {
    std::lock_guard lock(F().state);
    // Any kind other than 0 is a channel event; the bytes are copied now, so the caller's array
    // need not live on.
    F().script.push_back({kind == 0, channel, code, std::vector<unsigned char>(bytes, bytes + length)});
}
FAKE_EXPORT int FakeAnt_Played() { return F().played; }
// The calls so far, one per line.
FAKE_EXPORT unsigned FakeAnt_Calls(char* out, unsigned size) {
    std::string all;
    {
        std::lock_guard lock(F().state);
        for (const auto& c : F().calls) all += c + "\n";
    }
    if (out && size > 0) {
        const std::size_t n = std::min<std::size_t>(all.size(), size - 1);
        std::memcpy(out, all.data(), n);
        out[n] = '\0';
    }
    return static_cast<unsigned>(all.size());
}
