// Prints what the header readers find in a data file, one "key: value" line each, in
// UTF-8. The tests run it under wine on files with long and non-ANSI names.
#include <windows.h>

#include <cstdio>
#include <string>

#include "core/untFiles.h"

namespace {

std::string Utf8(const wchar_t* wide) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 1) return {};
    std::string text(static_cast<std::size_t>(n - 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, text.data(), n, nullptr, nullptr);
    return text;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        std::fputs("usage: pelmhead FILE\n", stderr);
        return 2;
    }
    pelm::TVtgHeader header{};
    std::uint32_t version = 0;
    if (!pelm::ReadFileHeader(Utf8(argv[1]), header, version, false)) {
        std::puts("read: failed");
        return 1;
    }
    std::printf("read: ok\nkind: %s\ntitle: %s\nname: %s\nsize: %d\n",
                pelm::FormatFileKind(header.ContentType, header.FileType).c_str(), header.Title.str().c_str(),
                header.Name.str().c_str(), static_cast<int>(header.DataSize));
    return 0;
}
