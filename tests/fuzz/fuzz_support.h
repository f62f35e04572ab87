#pragma once
// What every fuzz target shares: a property check that names its line before stopping,
// and one scratch folder per fuzzing process, removed at exit.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fuzz_support {

inline void CheckAt(bool ok, const char* file, int line) {
    if (ok) return;
    std::fprintf(stderr, "property failed at %s:%d\n", file, line);
    __builtin_trap();
}

// prefix names the folder in /tmp; every call returns the folder of the first call.
inline const std::string& ScratchFolder(const char* prefix) {
    static const std::string path = [prefix] {
        std::string pattern = std::string("/tmp/") + prefix + "_XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) abort();
        static std::string removeAtExit;
        removeAtExit = pattern;
        atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(removeAtExit, ec);
        });
        return removeAtExit;
    }();
    return path;
}

}  // namespace fuzz_support

#define Check(ok) ::fuzz_support::CheckAt((ok), __FILE__, __LINE__)
