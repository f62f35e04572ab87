/*
 * Loads an optional shared library from a checked path, binds its seven entry points by name and
 * forwards the session's events to whichever of them it exports. Load rejects any path
 * RefusalReason refuses, opens the library, binds each entry and calls Plugin_OnLoad. Unload calls
 * Plugin_OnUnload, closes the library and nulls every pointer through Clear. Each On* call first
 * tests its own pointer, then hands the library a byte copy of the record; recover and close
 * events are rounded before they are copied. The static_asserts tie the plug-in's record layouts
 * to the program's own, so those byte copies are whole.
 */
#include "windows/row/plugin_host.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>

#include "core/qdSettings.h"
#include "core/qdUtils.h"
#include "core/untCompute.h"
#include "platform/cp1252.h"

namespace pelm {

// The records the plug-in sees are the program's own, byte for byte.
static_assert(sizeof(PelmVtgHeader) == sizeof(TVtgHeader) && sizeof(PelmVtgHeader) == 2380);
static_assert(sizeof(PelmVtgIni) == sizeof(TVtgIni) && sizeof(PelmVtgIni) == 104);
static_assert(sizeof(PelmVtgForceCurve) == sizeof(TVtgForceCurve) && sizeof(PelmVtgForceCurve) == 163);
// Equal sizes alone would still allow shifted fields, so the offsets of the sample array and of
// the stroke values are checked too; the plug-in then reads each of them where the program wrote
// it.
static_assert(offsetof(PelmVtgForceCurve, sample) == offsetof(TVtgForceCurve, Samples));
static_assert(sizeof(PelmVtgStrokeData) == sizeof(TVtgStrokeData) && sizeof(PelmVtgStrokeData) == 84);
static_assert(offsetof(PelmVtgStrokeData, k) == offsetof(TVtgStrokeData, KValue));
static_assert(offsetof(PelmVtgStrokeData, interval_power) == offsetof(TVtgStrokeData, IntervalPower));
static_assert(offsetof(PelmVtgStrokeData, distance_per_stroke) == offsetof(TVtgStrokeData, DistancePerStroke));
static_assert(sizeof(PelmVtgWorkout) == sizeof(TVtgWorkout) && sizeof(PelmVtgWorkout) == 16);

std::uint32_t PluginWindowValue(std::string_view platform, const std::function<std::uint64_t()>& nativeId) {
    // The platform is tested first, so nativeId is never called outside X11. An id above 32 bits,
    // such as 0x100000000, gives 0 rather than a truncated value.
    if (platform != "xcb" || !nativeId) return 0;
    const std::uint64_t id = nativeId();
    return id <= 0xFFFFFFFFu ? static_cast<std::uint32_t>(id) : 0;
}

namespace {

// Byte copy between two record types of identical layout, so no reinterpret_cast between unrelated
// types is needed.
template <class To, class From>
To CopyAs(const From& from) {
    static_assert(sizeof(To) == sizeof(From));
    To to;
    std::memcpy(&to, &from, sizeof(To));
    return to;
}

template <class F>
F Bind(void* handle, const char* name) {
    // dlsym returns an object pointer, and C++ only conditionally supports casting that to a
    // function pointer, so it is copied bytewise below. A missing symbol gives null, which every
    // caller treats as an entry the library does not export.
    void* symbol = dlsym(handle, name);
    if (!symbol) {
        DebugLog(std::string("Plug-in: no entry ") + name);
        return nullptr;
    }
    F entry;
    static_assert(sizeof(entry) == sizeof(symbol));
    std::memcpy(&entry, &symbol, sizeof(entry));
    return entry;
}

}  // namespace

PluginHost::~PluginHost() { Unload(); }

std::string PluginHost::DefaultPath() {
    const std::string folder = GetUserDataFolder();
    if (folder.empty()) return {};
    return IncludeTrailingPathDelimiter(folder) + "plugin.so";
}

std::string PluginHost::RefusalReason(const std::string& path) {
    // Never a search-path look-up: dlopen searches for names without a "/".
    if (path.empty() || path.front() != '/') return "not an absolute path";
    // stat follows a symbolic link, so the checks below apply to the file the link names.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return "no such file";
    if (!S_ISREG(st.st_mode)) return "not a regular file";
    // A root-owned file is accepted alongside the user's own.
    if (st.st_uid != ::getuid() && st.st_uid != 0) return "owned by another user";
    // Example: mode 0664 has S_IWGRP set and is refused; 0644 passes.
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) return "writable by group or others";
    return {};
}

bool PluginHost::Load(const std::string& path, std::uint32_t window, const std::string& description) {
    // Releasing first means a failed load leaves no library loaded. It also means the old library
    // gets its Plugin_OnUnload before the new one's Plugin_OnLoad.
    Unload();
    const std::string refusal = RefusalReason(path);
    if (!refusal.empty()) {
        DebugLog("Plug-in " + path + " not loaded: " + refusal);
        return false;
    }
    // RTLD_NOW resolves every undefined symbol now, so a library with unresolvable references
    // fails here rather than at a later call. RTLD_LOCAL keeps its symbols from serving libraries
    // loaded afterwards.
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        const char* error = dlerror();
        DebugLog("Plug-in " + path + " not loaded: " + (error ? error : "unknown error"));
        return false;
    }
    // Each entry binds on its own; a missing one stays null and its event is skipped, yet Load
    // still returns true.
    onLoad_ = Bind<PelmPluginOnLoad>(handle_, "Plugin_OnLoad");
    onConnect_ = Bind<PelmPluginOnConnect>(handle_, "Plugin_OnConnect");
    onPulse_ = Bind<PelmPluginOnPulse>(handle_, "Plugin_OnPulse");
    onStroke_ = Bind<PelmPluginOnStroke>(handle_, "Plugin_OnStroke");
    onRecover_ = Bind<PelmPluginOnRecover>(handle_, "Plugin_OnRecover");
    onClose_ = Bind<PelmPluginOnClose>(handle_, "Plugin_OnClose");
    onUnload_ = Bind<PelmPluginOnUnload>(handle_, "Plugin_OnUnload");
    if (onLoad_) {
        // The converted text lives in a local string so its pointer stays valid for the whole
        // call.
        const std::string text = Utf8ToCp1252(description);
        onLoad_(window, text.empty() ? nullptr : text.c_str());
    }
    return true;
}

void PluginHost::Unload() {
    if (!handle_) return;
    // Plugin_OnUnload runs while the library is still mapped; after dlclose its code may be gone.
    if (onUnload_) onUnload_();
    dlclose(handle_);
    // Nulling every pointer keeps the On* calls from jumping into the released library.
    Clear();
}

void PluginHost::Clear() {
    handle_ = nullptr;
    onLoad_ = nullptr;
    onConnect_ = nullptr;
    onPulse_ = nullptr;
    onStroke_ = nullptr;
    onRecover_ = nullptr;
    onClose_ = nullptr;
    onUnload_ = nullptr;
}

void PluginHost::OnConnect(const TVtgHeader& header, const TVtgIni& settings) {
    if (!onConnect_) return;
    // The library receives pointers to local copies that live only for the duration of the call.
    const auto h = CopyAs<PelmVtgHeader>(header);
    const auto s = CopyAs<PelmVtgIni>(settings);
    onConnect_(&h, &s);
}

void PluginHost::OnPulse(int heartRaw, float wheel) {
    if (onPulse_) onPulse_(heartRaw, wheel);
}

void PluginHost::OnStroke(const TVtgForceCurve& curve) {
    if (!onStroke_) return;
    const auto c = CopyAs<PelmVtgForceCurve>(curve);
    onStroke_(&c);
}

void PluginHost::OnRecover(const TVtgStrokeData& stroke) {
    if (!onRecover_) return;
    // Rounding writes into a local record, so the caller's stroke stays unchanged.
    TVtgStrokeData rounded;
    RoundStrokeData(stroke, rounded);
    const auto s = CopyAs<PelmVtgStrokeData>(rounded);
    onRecover_(&s);
}

void PluginHost::OnClose(const TVtgWorkout& workout) {
    if (!onClose_) return;
    TVtgWorkout rounded;
    RoundWorkoutSummary(workout, rounded);
    const auto w = CopyAs<PelmVtgWorkout>(rounded);
    onClose_(&w);
}

}  // namespace pelm
