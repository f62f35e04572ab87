// Files, folders and the desktop.
#if !defined(_WIN32)
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "core/qdUtils.h"
#include "core/untHost.h"
#include "platform/cp1252.h"
#include "platform/format.h"
#include "platform/binfile.h"
#include "platform/fspath.h"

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
    return fs::is_directory(FsPath(path), ec);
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
        fs::create_directory(FsPath(candidate), ec);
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

std::string KeepFileNameChars(std::string_view text) {
    std::string s;
    s.reserve(text.size());
    for (char c : text) {
        const bool keep = c == ' ' || c == '-' || c == '_' || (c >= '0' && c <= '9') ||
                          (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        if (keep) s += c;
    }
    return s;
}

namespace {

// Replaces every occurrence of placeholder (ASCII, matched ignoring case); the inserted
// text is not searched again.
void ReplaceIgnoringCase(std::string& text, std::string_view placeholder, std::string_view value) {
    const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
    std::string result;
    std::size_t i = 0;
    while (i < text.size()) {
        const bool match = text.size() - i >= placeholder.size() &&
                           std::equal(placeholder.begin(), placeholder.end(), text.begin() + static_cast<std::ptrdiff_t>(i),
                                      [&](char a, char b) { return lower(a) == lower(b); });
        if (match) {
            result += value;
            i += placeholder.size();
        } else {
            result += text[i++];
        }
    }
    text = std::move(result);
}

std::string FieldOrMark(const std::string& field, std::string_view mark) {
    std::string kept = KeepFileNameChars(field);
    return kept.empty() ? std::string(mark) : kept;
}

}  // namespace

std::string ExpandFileNameTemplate(const TTraining& training, std::string_view fileTemplate) {
    const TVtgHeader& h = training.Header;
    std::string text(fileTemplate);
    ReplaceIgnoringCase(text, "{date}", FormatDateTime("yyyymmdd", h.Date));
    ReplaceIgnoringCase(text, "{time}", FormatDateTime("hhnnss", h.Date));
    ReplaceIgnoringCase(text, "{title}", FieldOrMark(h.Title.str(), "(TITLE)"));
    ReplaceIgnoringCase(text, "{name}", FieldOrMark(h.Name.str(), "(NAME)"));
    ReplaceIgnoringCase(text, "{description}", FieldOrMark(h.Description.str(), "(DESCRIPTION)"));
    ReplaceIgnoringCase(text, "{event}", FieldOrMark(h.Event.str(), "(EVENT)"));
    ReplaceIgnoringCase(text, "{type}", FieldOrMark(h.Type.str(), "(TYPE)"));
    return text;
}

std::int64_t GetFileSizeByName(const std::string& fileName) {
    const PathInfo info = QueryPathInfo(fileName);
    if (!info.exists) return -1;
    return info.isRegularFile ? info.size : 0;
}

bool IsFileWritable(const std::string& fileName) {
    if (fileName.empty()) return false;
    std::error_code ec;
    const fs::file_status st = fs::status(FsPath(fileName), ec);
    // A dangling link counts as existing: opening it fails instead of creating its target.
    const bool exists =
        fs::exists(st) || fs::is_symlink(fs::symlink_status(FsPath(fileName), ec));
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

#if defined(_WIN32)
std::int64_t UnixSeconds(fs::file_time_type t) {
    const auto sys = std::chrono::file_clock::to_sys(t);
    return std::chrono::duration_cast<std::chrono::seconds>(sys.time_since_epoch()).count();
}

std::vector<WalkEntry> ListFolder(const std::string& folder) {
    std::vector<WalkEntry> entries;
    std::error_code ec;
    fs::directory_iterator it(FsPath(folder), ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        WalkEntry e;
        e.name = FsName(it->path().filename());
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
              [](const WalkEntry& x, const WalkEntry& y) { return x.name < y.name; });
    return entries;
}
#else
// The entries of one folder, with one stat each (two for a link): a file list of
// thousands of entries should cost little more than the stat a listing needs anyway. The
// kinds come from what the stat finds, following links; a dangling or looping link is a
// file of 0 bytes, as it lists.
std::vector<WalkEntry> ListFolder(const std::string& folder) {
    std::vector<WalkEntry> entries;
    DIR* stream = ::opendir(folder.c_str());
    if (stream == nullptr) return entries;
    const int fd = ::dirfd(stream);
    while (const dirent* item = ::readdir(stream)) {
        const char* name = item->d_name;
        if (name[0] == '\0' || name[0] == '.') continue;
        struct stat st {};
        bool isSymlink = item->d_type == DT_LNK;
        bool found = false;
        if (item->d_type == DT_UNKNOWN) {
            if (::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;  // gone meanwhile
            isSymlink = S_ISLNK(st.st_mode);
            found = !isSymlink;
        }
        if (!found && ::fstatat(fd, name, &st, 0) != 0) {
            if (!isSymlink) continue;  // gone meanwhile
            st = {};
            st.st_mode = S_IFREG;
        }
        if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode)) continue;  // pipe, socket or device
        WalkEntry e;
        e.name = name;
        e.isSymlink = isSymlink;
        e.isFolder = S_ISDIR(st.st_mode);
        if (!e.isFolder) e.size = static_cast<std::int64_t>(st.st_size);
        e.lastWriteUnix = static_cast<std::int64_t>(st.st_mtim.tv_sec);
        entries.push_back(std::move(e));
    }
    ::closedir(stream);
    std::sort(entries.begin(), entries.end(),
              [](const WalkEntry& a, const WalkEntry& b) { return a.name < b.name; });
    return entries;
}

#endif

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
