#pragma once
// Paths are kept as std::string: UTF-8 on Windows, the file system's own bytes elsewhere.
// These turn them into std::filesystem paths and back without a trip through the ANSI
// code page, which on Windows would lose every character outside it.
#include <filesystem>
#include <string>

namespace pelm {

inline std::filesystem::path FsPath(const std::string& name) {
#ifdef _WIN32
    return std::filesystem::path(std::u8string(name.begin(), name.end()));
#else
    return std::filesystem::path(name);
#endif
}

inline std::string FsName(const std::filesystem::path& path) {
#ifdef _WIN32
    const std::u8string name = path.u8string();
    return std::string(name.begin(), name.end());
#else
    return path.string();
#endif
}

}  // namespace pelm
