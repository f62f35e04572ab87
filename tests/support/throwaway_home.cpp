#include "support/throwaway_home.h"

#include <errno.h>     // program_invocation_short_name
#include <stdlib.h>    // mkdtemp, setenv, unsetenv
#include <sys/stat.h>  // mkdir
#include <unistd.h>    // getpid

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace pelm::test {

namespace {

namespace fs = std::filesystem;

class Home {
public:
    Home() : owner_(::getpid()) {
        std::error_code error;
        fs::path base = fs::temp_directory_path(error);
        if (error) base = "/tmp";
        // Named after the program, so that a folder left by a crash says whose it is.
        std::string pattern = (base / (std::string("pelm-home-") + program_invocation_short_name + "-XXXXXX")).string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::perror(("no home folder for the tests: " + pattern).c_str());
            std::abort();
        }
        path_ = pattern;
        ::setenv("HOME", path_.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (path_ + "/.config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (path_ + "/.local/share").c_str(), 1);
        ::setenv("XDG_STATE_HOME", (path_ + "/.local/state").c_str(), 1);
        ::setenv("XDG_CACHE_HOME", (path_ + "/.cache").c_str(), 1);
        // The runtime folder must be the user's alone, or Qt refuses it.
        const std::string runtime = path_ + "/.run";
        if (::mkdir(runtime.c_str(), 0700) == 0) ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        // The user's folders come from the configuration folder (user-dirs.dirs), which is
        // empty: the documents are $HOME/Documents, as on an account never used.
        for (const char* name : {"XDG_DOCUMENTS_DIR", "XDG_DESKTOP_DIR", "XDG_DOWNLOAD_DIR"}) ::unsetenv(name);
        // The user's session bus would reach the user's desktop (file managers, trash).
        ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    }
    ~Home() {
        // A child made by fork that ends through exit() leaves its parent's folder alone.
        if (::getpid() != owner_) return;
        std::error_code error;
        fs::remove_all(path_, error);
    }
    Home(const Home&) = delete;
    Home& operator=(const Home&) = delete;

    const std::string& path() const { return path_; }

private:
    pid_t owner_;
    std::string path_;
};

Home& TheHome() {
    static Home home;
    return home;
}

// Made while the program starts, before main.
[[maybe_unused]] const Home& g_home = TheHome();

}  // namespace

const std::string& ThrowawayHome() { return TheHome().path(); }

}  // namespace pelm::test
