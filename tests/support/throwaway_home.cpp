#include "support/throwaway_home.h"

#include <errno.h>     // program_invocation_short_name
#include <fcntl.h>     // open, O_CLOEXEC
#include <stdlib.h>    // mkdtemp, setenv, unsetenv
#include <sys/stat.h>  // mkdir
#include <sys/wait.h>  // waitpid
#include <unistd.h>    // getpid, fork, pipe2, close_range

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace pelm::test {

namespace {

namespace fs = std::filesystem;

// A program stopped by a signal never runs its destructors, and a time limit's SIGKILL
// cannot be caught: a small process of its own removes the folder once the program is
// gone. It learns that from a pipe whose only writer is the program (and the children it
// forks without exec): the read ends when the last of them ends, however it ended. It is
// detached (a second fork, a session of its own), so that a runner which kills the test's
// whole tree at its time limit leaves it to do its work.
void StartSweeper(const std::string& path) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return;
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(ends[0]);
        ::close(ends[1]);
        return;
    }
    if (child == 0) {
        ::setsid();
        if (::fork() != 0) ::_exit(0);
        ::close(ends[1]);
        // Holds none of the program's files open: a runner waiting for the end of the
        // test's output must not wait for this process.
        const int null = ::open("/dev/null", O_RDWR);
        for (int fd = 0; fd <= 2; ++fd) ::dup2(null, fd);
        ::dup2(ends[0], 3);
        ::close_range(4, ~0U, 0);
        char byte;
        for (;;) {
            const ssize_t got = ::read(3, &byte, 1);
            if (got == 0 || (got < 0 && errno != EINTR)) break;
        }
        std::error_code error;
        fs::remove_all(path, error);
        ::_exit(0);  // no destructors, no leak report: they belong to the program
    }
    ::close(ends[0]);
    ::waitpid(child, nullptr, 0);
    // The write end stays open, unused, for the program's life.
}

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
        StartSweeper(path_);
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
