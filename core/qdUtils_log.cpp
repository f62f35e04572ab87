// The current date and time as texts, and the debug log line.
#include <atomic>
#include <cstdio>
#include <string>

#include "core/qdUtils.h"
#include "platform/format.h"

namespace pelm {

namespace {
std::atomic<bool> g_debugLogEnabled{false};
}  // namespace

std::string NowTimeStr() { return TimeToStr(Now(), CurrentFormatSettings()); }

std::string NowDateStr() { return DateToStr(Now(), CurrentFormatSettings()); }

std::string NowStr() {
    // One reading of the clock, so the date and the time belong together at midnight.
    const TDateTime now = Now();
    const FormatSettings& settings = CurrentFormatSettings();
    return DateToStr(now, settings) + " " + TimeToStr(now, settings);
}

void SetDebugLogEnabled(bool enabled) { g_debugLogEnabled = enabled; }

bool DebugLogEnabled() { return g_debugLogEnabled; }

void DebugLog(std::string_view message) {
    if (!g_debugLogEnabled) return;
    // One write per line, so lines of different threads do not interleave.
    const std::string line = NowTimeStr() + " " + std::string(message) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace pelm
