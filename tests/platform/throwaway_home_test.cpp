// The throwaway home of a test program is gone once the program is, however it ended.
#include "support/throwaway_home.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr const char* kRoleVariable = "PELM_THROWAWAY_HOME_CHILD";

struct Ending {
    const char* name;
    const char* childRole;  // "end": the test returns; "wait": it waits to be stopped
    int signal;             // sent once the child has said where its home is; 0 for none
};

class ThrowawayHomeEnding : public ::testing::TestWithParam<Ending> {};

// Runs this very test in a child program of its own, in the role given, and returns its
// process and the home it reported on its first line.
pid_t StartChild(const char* role, std::string& home) {
    int out[2];
    if (::pipe(out) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    ::setenv(kRoleVariable, role, 1);
    std::string program = fs::read_symlink("/proc/self/exe").string();
    std::string filter = "--gtest_filter=Endings/ThrowawayHomeEnding.TheHomeIsRemovedWhenTheProgramEnds/normal_end";
    char* argv[] = {program.data(), filter.data(), nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ) != 0) pid = -1;
    ::unsetenv(kRoleVariable);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    // The test framework's own lines come first; the rest of the output is not needed.
    const std::string mark = "home=";
    std::string line;
    char c;
    while (::read(out[0], &c, 1) == 1) {
        if (c != '\n') {
            line += c;
            continue;
        }
        if (line.rfind(mark, 0) == 0) {
            home = line.substr(mark.size());
            break;
        }
        line.clear();
    }
    ::close(out[0]);
    return pid;
}

bool GoneWithin(const std::string& path, std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    std::error_code error;
    while (fs::exists(path, error)) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

TEST_P(ThrowawayHomeEnding, TheHomeIsRemovedWhenTheProgramEnds) {
    if (const char* role = std::getenv(kRoleVariable)) {
        // The child: says where its home is, then ends or waits to be stopped.
        std::printf("home=%s\n", pelm::test::ThrowawayHome().c_str());
        std::fflush(stdout);
        // The parent reads no further: the rest of the output goes nowhere, not into a
        // closed pipe.
        if (const int null = ::open("/dev/null", O_WRONLY); null >= 0) ::dup2(null, STDOUT_FILENO);
        if (std::strcmp(role, "wait") == 0)
            for (;;) ::pause();
        return;
    }
    const Ending ending = GetParam();
    std::string home;
    const pid_t child = StartChild(ending.childRole, home);
    ASSERT_GT(child, 0);
    // A child left waiting by a failed check below is stopped, not left behind.
    bool reaped = false;
    const std::unique_ptr<void, std::function<void(void*)>> stopper(&reaped, [child, &reaped](void*) {
        if (!reaped) {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
        }
    });
    ASSERT_FALSE(home.empty()) << "the child did not say where its home is";
    EXPECT_NE(home, pelm::test::ThrowawayHome());
    if (ending.signal != 0) ::kill(child, ending.signal);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    reaped = true;
    if (ending.signal != 0) {
        ASSERT_TRUE(WIFSIGNALED(status)) << ending.name;
        EXPECT_EQ(WTERMSIG(status), ending.signal) << ending.name;
    } else {
        ASSERT_TRUE(WIFEXITED(status)) << ending.name;
        // A program that ends normally removes its home itself, before it is gone.
        std::error_code error;
        EXPECT_FALSE(fs::exists(home, error)) << "left " << home;
    }
    // Removed at once on a normal end; after a signal by the program's sweeper, which
    // needs a moment to notice. The limit is generous for a loaded machine.
    EXPECT_TRUE(GoneWithin(home, std::chrono::seconds(30))) << ending.name << " left " << home;
}

// The first row is the one the child runs: its role comes from the environment.
INSTANTIATE_TEST_SUITE_P(Endings, ThrowawayHomeEnding,
                         ::testing::Values(Ending{"normal end", "end", 0}, Ending{"SIGTERM", "wait", SIGTERM},
                                           Ending{"SIGINT", "wait", SIGINT}, Ending{"SIGKILL", "wait", SIGKILL}),
                         [](const ::testing::TestParamInfo<Ending>& row) {
                             std::string name = row.param.name;
                             for (char& c : name)
                                 if (c == ' ') c = '_';
                             return name;
                         });

}  // namespace
