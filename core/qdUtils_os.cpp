// The two things the utilities need from the operating system itself: random bytes and
// the running program's file name.
#include <cstddef>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <system_error>

#include "core/qdUtils.h"

#if defined(__linux__)
#include <cerrno>
#include <sys/random.h>
#endif

namespace pelm {

bool FillRandomBytes(void* buffer, std::size_t size);

// getrandom may fill fewer bytes than asked or be interrupted by a signal, so the loop asks again
// for the rest and retries on EINTR. Any other error returns false with the buffer partly filled.
bool FillRandomBytes(void* buffer, std::size_t size) {
#if defined(__linux__)
    auto* p = static_cast<unsigned char*>(buffer);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = getrandom(p + done, size - done, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
#else
    try {
        std::random_device device;
        auto* p = static_cast<unsigned char*>(buffer);
        // Each draw gives an unsigned int, of which only the low byte is kept. If construction or
        // a draw throws, the function returns false.
        for (std::size_t i = 0; i < size; ++i) p[i] = static_cast<unsigned char>(device());
        return true;
    } catch (...) {
        return false;
    }
#endif
}

namespace {

std::string& AppFileNameOverride() {
    static std::string name;
    return name;
}

}  // namespace

std::string GetAppFileName() {
    // A name set through SetAppFileName takes precedence; an empty one counts as not set.
    if (!AppFileNameOverride().empty()) return AppFileNameOverride();
#if defined(__linux__)
    std::error_code ec;
    const auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) return ProgramPathFromLink(path.string());
#endif
    return {};
}

std::string ProgramPathFromLink(std::string link) {
    constexpr std::string_view kDeleted = " (deleted)";
    // Linux adds " (deleted)" to this link's target once the running file is removed. A link that
    // consists of only that suffix is kept as it is.
    if (link.size() > kDeleted.size() && link.ends_with(kDeleted)) link.resize(link.size() - kDeleted.size());
    return link;
}

void SetAppFileName(std::string fileName) { AppFileNameOverride() = std::move(fileName); }

}  // namespace pelm
