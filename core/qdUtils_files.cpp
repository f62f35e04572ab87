// Files, folders and the desktop.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "core/qdUtils.h"
#include "core/untHost.h"
#include "platform/cp1252.h"

namespace pelm {

namespace fs = std::filesystem;

namespace {

bool IsPathDelimiter(char c) {
#if defined(_WIN32)
    return c == '\\' || c == '/';
#else
    return c == '/';
#endif
}

}  // namespace

bool DirectoryExists(const std::string& path) {
    if (path.empty()) return false;
    std::error_code ec;
    return fs::is_directory(fs::path(path), ec);
}

bool ForceFolders(const std::string& path) {
    if (path.empty() || DirectoryExists(path)) return true;
    if (std::none_of(path.begin(), path.end(), IsPathDelimiter)) return false;
    // Every prefix ending before a delimiter, and the whole path, is a folder level.
    for (std::size_t i = 0; i < path.size(); ++i) {
        std::string candidate;
        if (IsPathDelimiter(path[i]))
            candidate = path.substr(0, i);
        else if (i + 1 == path.size())
            candidate = path;
        if (candidate.empty() || DirectoryExists(candidate)) continue;
        std::error_code ec;
        fs::create_directory(fs::path(candidate), ec);
        if (!DirectoryExists(candidate)) return false;
    }
    return DirectoryExists(path);
}

std::string RemoveInvalidFileChars(std::string_view text) {
    constexpr std::string_view invalid = "*./:<>?\\|";
    std::string s;
    s.reserve(text.size());
    for (char c : text)
        if (invalid.find(c) == std::string_view::npos) s += c;
    return s;
}

std::int64_t GetFileSizeByName(const std::string& fileName) {
    if (fileName.empty()) return -1;
    std::error_code ec;
    const fs::file_status st = fs::status(fs::path(fileName), ec);
    if (ec || !fs::exists(st)) return -1;
    if (!fs::is_regular_file(st)) return 0;
    const std::uintmax_t size = fs::file_size(fs::path(fileName), ec);
    if (ec) return -1;
    return static_cast<std::int64_t>(size);
}

bool IsFileWritable(const std::string& fileName) {
    if (fileName.empty()) return false;
    std::error_code ec;
    const fs::file_status st = fs::status(fs::path(fileName), ec);
    // A dangling link counts as existing: opening it fails instead of creating its target.
    const bool exists =
        fs::exists(st) || fs::is_symlink(fs::symlink_status(fs::path(fileName), ec));
    // A file nobody may write counts as read-only even for a user (root) whom the system
    // would let write it.
    constexpr fs::perms anyWrite = fs::perms::owner_write | fs::perms::group_write |
                                   fs::perms::others_write;
    if (fs::is_regular_file(st) && (st.permissions() & anyWrite) == fs::perms::none) return false;
    // An existing file is opened without truncating it; a missing one is created.
    std::FILE* f = std::fopen(fileName.c_str(), exists ? "r+b" : "wb");
    if (!f) return false;
    return std::fclose(f) == 0;
}

bool OpenDocument(const std::string& fileName) { return Host().openDocument(fileName); }

bool ExecuteFile(const std::string& fileName, const std::string& operation,
                 const std::string& parameters, const std::string& folder, int showCmd) {
    for (const std::string* text : {&fileName, &operation, &parameters, &folder})
        if (Utf8CharCount(*text) > kExecuteTextLimit) return false;
    return Host().executeFile(fileName, operation, parameters, folder, showCmd);
}

namespace {

std::int64_t UnixSeconds(fs::file_time_type t) {
    const auto sys = std::chrono::file_clock::to_sys(t);
    return std::chrono::duration_cast<std::chrono::seconds>(sys.time_since_epoch()).count();
}

std::vector<WalkEntry> ListFolder(const std::string& folder) {
    std::vector<WalkEntry> entries;
    std::error_code ec;
    fs::directory_iterator it(fs::path(folder), ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        WalkEntry e;
        e.name = it->path().filename().string();
        if (e.name.empty() || e.name[0] == '.') continue;
        std::error_code entryEc;
        const fs::file_status st = it->status(entryEc);  // follows links
        if (!entryEc && fs::exists(st) && !fs::is_directory(st) && !fs::is_regular_file(st))
            continue;
        e.isSymlink = it->is_symlink(entryEc);
        e.isFolder = it->is_directory(entryEc);  // follows links: a link to a folder is one
        if (!e.isFolder && it->is_regular_file(entryEc)) {
            const std::uintmax_t size = it->file_size(entryEc);
            if (!entryEc) e.size = static_cast<std::int64_t>(size);
        }
        const fs::file_time_type t = it->last_write_time(entryEc);
        if (!entryEc) e.lastWriteUnix = UnixSeconds(t);
        entries.push_back(std::move(e));
    }
    std::sort(entries.begin(), entries.end(),
              [](const WalkEntry& a, const WalkEntry& b) { return a.name < b.name; });
    return entries;
}

}  // namespace

void WalkFolder(const std::string& folder, bool recurse, bool& abort, const WalkCallback& onFile,
                const WalkCallback& onFolder) {
    abort = false;
    const std::string p = IncludeTrailingPathDelimiter(folder);
    for (const WalkEntry& entry : ListFolder(p)) {
        if (abort) break;
        if (entry.isFolder) {
            if (onFolder) onFolder(p, entry, abort);
            // A linked folder is never entered: links can form loops.
            if (recurse && !abort && !entry.isSymlink)
                WalkFolder(p + entry.name, recurse, abort, onFile, onFolder);
        } else if (onFile) {
            onFile(p, entry, abort);
        }
    }
}

}  // namespace pelm
