// Any bytes as a file of every extension the program reads: both entry points, and the
// shell's tip text built from the header, must fail cleanly or succeed, never crash,
// throw, touch memory they do not own, show a box or beep.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "core/uPelmInfoTip_text.h"
#include "core/untFiles.h"
#include "core/untHost.h"

namespace {

constexpr const char* Extensions[] = {".vtg", ".VES", ".vtr", ".ini", ".mki", ".mks", ".mkr", ".qlo", ".ved"};

// A host that aborts on any box or beep: reading without messages must never make one.
class NoBoxHost : public pelm::SilentHost {
public:
    void beep() override { abort(); }
    void showError(const std::string&) override { abort(); }
    void showWarning(const std::string&) override { abort(); }
    void showInfo(const std::string&) override { abort(); }
};

const std::string& ScratchFolder() { return fuzz_support::ScratchFolder("fuzz_readers"); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static NoBoxHost host;
    pelm::SetHost(&host);
    for (const char* ext : Extensions) {
        const std::string path = ScratchFolder() + "/input" + ext;
        FILE* f = std::fopen(path.c_str(), "wb");
        if (!f) abort();
        if (size > 0 && std::fwrite(data, 1, size, f) != size) abort();
        std::fclose(f);

        pelm::TTraining training;
        const bool ok = pelm::ReadTrainingFile(path, training, false);
        if (training.Strokes.empty() || training.Strokes.size() != training.Curves.size()) abort();
        if (!ok && training.Strokes.size() != 1) abort();

        pelm::TVtgHeader header{};
        std::uint32_t version = 0;
        pelm::ReadFileHeader(path, header, version, false);
        pelm::FileInfoTipText(path);
    }
    return 0;
}
