#include "app/upswap_logic.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "app/update_logic.h"

namespace pelm {

namespace {

bool Exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

}  // namespace

bool WaitForLockFree(const std::string& lockFile, int timeoutMs) {
    if (lockFile.empty()) return true;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const int fd = ::open(lockFile.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) return errno == ENOENT;  // no guard ran, or it removed its file
        const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        ::close(fd);  // releases the lock again at once
        if (free) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

int RunSwap(const std::vector<std::string>& args, const TSwapSeams& seams) {
    const auto started = std::chrono::steady_clock::now();
    if (args.empty() || args[0].empty()) {
        seams.report("No parameter(s) specified");
        return 1;
    }
    const std::string program = args[0];
    const std::string swap = SwapFileName(program);
    for (const std::string& file : {swap, program}) {
        if (!Exists(file)) {
            seams.report("File not found : " + Quoted(file));
            return 1;
        }
    }
    std::this_thread::sleep_until(started + std::chrono::milliseconds(seams.minWaitMs));
    // A copy that has not ended after the cap is still replaced: it keeps running on its
    // old file, and the new one starts beside it.
    if (args.size() > 1) WaitForLockFree(args[1], seams.lockWaitMs);
    if (::rename(swap.c_str(), program.c_str()) != 0) {
        const int error = errno;
        // The program file cannot be replaced (its folder or the file is protected).
        if (error == EACCES || error == EPERM || error == EBUSY || error == ETXTBSY)
            seams.report("Error deleting : " + Quoted(program) + "\n" + std::strerror(error));
        else
            seams.report("Error renaming " + Quoted(swap) + " to " + Quoted(program) + "\n" + std::strerror(error));
        return 1;
    }
    if (!seams.start(program)) {
        seams.report("Error starting : " + Quoted(program));
        return 1;
    }
    return 0;
}

}  // namespace pelm
