// Any bytes as a training file: both readers must fail cleanly or succeed, never crash,
// never touch memory they do not own and never allocate beyond what the bytes can fill.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

#include "core/untCompute.h"
#include "core/untVtg.h"

namespace {

// One scratch file per fuzzing process, removed at exit.
const std::string& ScratchFile() {
    static const std::string path = [] {
        char pattern[] = "/tmp/fuzz_vtg_XXXXXX";
        const int fd = mkstemp(pattern);
        if (fd < 0) abort();
        close(fd);
        std::string name = pattern;
        static std::string removeAtExit;
        removeAtExit = name;
        atexit([] { unlink(removeAtExit.c_str()); });
        return name;
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& path = ScratchFile();
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) abort();
    if (size > 0 && std::fwrite(data, 1, size, f) != size) abort();
    std::fclose(f);

    pelm::TTraining training;
    pelm::SetStrokeCount(training, 0);
    pelm::SetIntervalCount(training, 0);
    if (pelm::ReadVtgFile(path, training, false)) {
        if (training.Strokes.empty() || training.Strokes.size() != training.Curves.size()) abort();
    }

    pelm::TVtgHeader header{};
    std::uint32_t version = 0;
    pelm::ReadVtgHeader(path, header, version, false);

    pelm::TVtgHeader oldHeader{};
    pelm::ReadOldVtgHeader(std::span(data, size), oldHeader);
    return 0;
}
