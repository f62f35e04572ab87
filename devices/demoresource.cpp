#include "devices/demoresource.h"

// The recording is linked in as it is on disk (resources/demo/demodata.dat), so the
// bytes the tests check are the bytes the program plays.
#define PELM_STR2(x) #x
#define PELM_STR(x) PELM_STR2(x)

asm(".pushsection .rodata\n"
    ".balign 16\n"
    ".global pelm_demo_data_begin\n"
    "pelm_demo_data_begin:\n"
    ".incbin \"" PELM_STR(PELM_DEMO_DATA_FILE) "\"\n"
    ".global pelm_demo_data_end\n"
    "pelm_demo_data_end:\n"
    ".popsection\n");

extern "C" const std::uint8_t pelm_demo_data_begin[];
extern "C" const std::uint8_t pelm_demo_data_end[];

namespace pelm {

std::span<const std::uint8_t> BuiltInDemoData() {
    return {pelm_demo_data_begin, static_cast<std::size_t>(pelm_demo_data_end - pelm_demo_data_begin)};
}

}  // namespace pelm
