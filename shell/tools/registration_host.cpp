// Runs the file-type registration the program runs on Windows, for a program file given
// on the command line, and prints the error texts a user would be shown.
//   registration_host <all|none|vtg> <program path>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/filetype_registration.h"

int main(int argc, char** argv) {
    using namespace pelm;
    if (argc != 3) {
        std::fprintf(stderr, "usage: registration_host <all|none|vtg> <program path>\n");
        return 2;
    }
    TFileTypeFlags types{};
    if (std::strcmp(argv[1], "all") == 0) types.fill(true);
    else if (std::strcmp(argv[1], "vtg") == 0) types[3] = true;
    else if (std::strcmp(argv[1], "none") != 0) {
        std::fprintf(stderr, "unknown choice %s\n", argv[1]);
        return 2;
    }
    int failures = 0;
    for (const std::string& error : RegisterFileTypesWindows(types, "PELM", argv[2])) {
        std::printf("%s\n", error.c_str());
        ++failures;
    }
    return failures == 0 ? 0 : 1;
}
