#pragma once
// The screenshot tools run offscreen in a home folder of their own, so that neither the
// user's settings nor a running copy of the program change what they draw.
#include <cstdlib>
#include <string>

namespace pelm::tools {

// Makes a fresh home folder under /tmp and points HOME, the configuration and runtime
// folders and the Qt platform at it; nullptr when it cannot be made.
inline const char* UseThrowawayHome() {
    static char pattern[] = "/tmp/pelm-screenshot-XXXXXX";
    const char* home = mkdtemp(pattern);
    if (home == nullptr) return nullptr;
    setenv("HOME", home, 1);
    setenv("XDG_CONFIG_HOME", (std::string(home) + "/.config").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", home, 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    return home;
}

}  // namespace pelm::tools
