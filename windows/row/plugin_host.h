#pragma once
// The row window's plug-in: an optional library (pelm_plugin.h) that receives the live
// data of the session. Every call hands the library a copy, so the library cannot change
// the session. A library that is missing, unsafe, does not load or lacks entries is used
// as far as it goes; nothing is ever shown, only debug-log lines are written.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/untTypes.h"
#include "windows/row/pelm_plugin.h"

namespace pelm {

// The window value Plugin_OnLoad receives: on X11 (Qt platform "xcb") the native id
// nativeId gives when it fits 32 bits; 0 on every other platform (offscreen, Wayland),
// where nativeId is not called: asking Qt for an id makes a widget native.
std::uint32_t PluginWindowValue(std::string_view platform, const std::function<std::uint64_t()>& nativeId);

class PluginHost {
public:
    PluginHost() = default;
    ~PluginHost();  // unloads
    PluginHost(const PluginHost&) = delete;
    PluginHost& operator=(const PluginHost&) = delete;

    // The user data folder + "plugin.so".
    static std::string DefaultPath();
    // Why a file may not be loaded: empty when it may. The path must be absolute and name
    // a regular file owned by this user (or root) that group and others cannot write.
    static std::string RefusalReason(const std::string& path);

    // Loads the library (releasing one loaded before), binds the seven entries and calls
    // Plugin_OnLoad (description as Windows-1252 text; an empty one is passed as NULL).
    // False when no library was loaded.
    bool Load(const std::string& path, std::uint32_t window, const std::string& description);
    // Plugin_OnUnload, then the library is released. Nothing when none is loaded.
    void Unload();
    bool Loaded() const { return handle_ != nullptr; }

    void OnConnect(const TVtgHeader& header, const TVtgIni& settings);
    void OnPulse(int heartRaw, float wheel);
    void OnStroke(const TVtgForceCurve& curve);
    void OnRecover(const TVtgStrokeData& stroke);   // a RoundStrokeData copy
    void OnClose(const TVtgWorkout& workout);        // a RoundWorkoutSummary copy

private:
    void Clear();

    void* handle_ = nullptr;
    PelmPluginOnLoad onLoad_ = nullptr;
    PelmPluginOnConnect onConnect_ = nullptr;
    PelmPluginOnPulse onPulse_ = nullptr;
    PelmPluginOnStroke onStroke_ = nullptr;
    PelmPluginOnRecover onRecover_ = nullptr;
    PelmPluginOnClose onClose_ = nullptr;
    PelmPluginOnUnload onUnload_ = nullptr;
};

}  // namespace pelm
