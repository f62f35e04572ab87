/*
 * Keeps the installed host behind a pointer that starts at, and falls back to, a process-wide
 * silent host that waits by sleeping.
 */
#include "core/untHost.h"

#include <chrono>
#include <thread>

namespace pelm {

namespace {
SilentHost g_silentHost;
IHost* g_host = &g_silentHost;
}  // namespace

void SilentHost::delay(unsigned milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

IHost& Host() { return *g_host; }

void SetHost(IHost* host) { g_host = host ? host : &g_silentHost; }

}  // namespace pelm
