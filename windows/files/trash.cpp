#include "windows/files/trash.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/percent.h"

namespace pelm {

namespace {

// ".trashinfo" must still fit into the longest name most file systems take.
constexpr std::size_t kLongestEntryName = NAME_MAX - std::char_traits<char>::length(".trashinfo");

bool KeptAsIs(unsigned char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    return std::strchr("-_.!~*'()/", c) != nullptr && c != '\0';
}

// The start of the byte sequence at cut: a shortened name never ends inside a UTF-8
// character (a name that is not UTF-8 loses at most three more bytes).
std::size_t CharacterStart(std::string_view text, std::size_t cut) {
    for (int back = 0; back < 3 && cut > 0 && cut < text.size() &&
                       (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80;
         ++back)
        --cut;
    return cut;
}

std::string Trimmed(const std::string& path) {
    std::string result = path;
    while (result.size() > 1 && result.back() == '/') result.pop_back();
    return result;
}

std::string Absolute(const std::string& path) {
    if (!path.empty() && path.front() == '/') return path;
    char* cwd = ::getcwd(nullptr, 0);
    if (cwd == nullptr) return path;
    std::string result = cwd;
    std::free(cwd);
    return (result == "/" ? std::string() : result) + "/" + path;
}

std::string Parent(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string ErrorText(int error) { return std::strerror(error); }

// Makes folder and every missing folder above it, each for the user alone.
bool MakeFolders(const std::string& folder) {
    for (std::size_t at = folder.find('/', 1);; at = folder.find('/', at + 1)) {
        ::mkdir(folder.substr(0, at).c_str(), 0700);  // an existing one stays as it is
        if (at == std::string::npos) break;
    }
    struct stat st {};
    return ::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Renames without replacing an entry of that name (an info file's orphan in files/).
int RenameNoReplace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL) return errno;
    struct stat st {};
    if (::lstat(to.c_str(), &st) == 0) return EEXIST;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

// Creates the info file only when no other has the name (O_EXCL): that reserves the name
// in files/ as well. 0 or the error; EEXIST asks for the next name.
int WriteInfoFile(const std::string& info, const std::string& text) {
    const int f = ::open(info.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (f < 0) return errno;
    int error = 0;
    for (std::size_t written = 0; written < text.size() && error == 0;) {
        const ssize_t put = ::write(f, text.data() + written, text.size() - written);
        if (put < 0 && errno != EINTR) error = errno;
        if (put > 0) written += static_cast<std::size_t>(put);
    }
    if (::close(f) != 0 && error == 0) error = errno;
    if (error != 0) ::unlink(info.c_str());
    return error;
}

// The device of path, or of the nearest folder above it that exists.
bool DeviceOf(std::string path, dev_t& device) {
    struct stat st {};
    while (::stat(path.c_str(), &st) != 0) {
        if (path == "/" || path.empty()) return false;
        path = Parent(path);
    }
    device = st.st_dev;
    return true;
}

// The top folder of the file system that holds folder: the last one on the way up that
// lies on the same device.
std::string TopFolderOf(std::string folder, dev_t device) {
    while (folder != "/") {
        const std::string up = Parent(folder);
        struct stat st {};
        if (::stat(up.c_str(), &st) != 0 || st.st_dev != device) break;
        folder = up;
    }
    return folder;
}

}  // namespace

std::string TrashEscapedPath(std::string_view path) { return PercentEscaped(path, KeptAsIs); }

std::string TrashInfoText(std::string_view path, const std::tm& deleted) {
    char date[64] = {};
    std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &deleted);
    return "[Trash Info]\nPath=" + TrashEscapedPath(path) + "\nDeletionDate=" + date + "\n";
}

std::string TrashEntryName(std::string_view name, int attempt) {
    // The extension stays last, so that the trashed entry still shows what it is; a
    // leading dot (a hidden name) is no extension.
    std::size_t dot = name.rfind('.');
    if (dot == 0 || dot == std::string_view::npos || name.size() - dot > kLongestEntryName / 2) dot = name.size();
    const std::string_view extension = name.substr(dot);
    const std::string number = attempt > 1 ? "." + std::to_string(attempt) : std::string();
    std::string_view stem = name.substr(0, dot);
    const std::size_t room = kLongestEntryName - extension.size() - number.size();
    if (stem.size() > room) stem = stem.substr(0, CharacterStart(stem, room));
    return std::string(stem) + number + std::string(extension);
}

std::string TopFolderTrash(const std::string& top) {
    const std::string base = top == "/" ? std::string() : top;
    const std::string uid = std::to_string(::getuid());
    // An administrator's shared .Trash counts only as a real folder with the sticky bit.
    struct stat shared {};
    if (::lstat((base + "/.Trash").c_str(), &shared) == 0 && S_ISDIR(shared.st_mode) &&
        (shared.st_mode & S_ISVTX) != 0) {
        const std::string own = base + "/.Trash/" + uid;
        ::mkdir(own.c_str(), 0700);
        struct stat st {};
        if (::lstat(own.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid()) return own;
    }
    const std::string own = base + "/.Trash-" + uid;
    ::mkdir(own.c_str(), 0700);
    struct stat st {};
    if (::lstat(own.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid()) return own;
    return {};
}

std::string HomeTrashFolder() {
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome != nullptr && dataHome[0] == '/') return Trimmed(dataHome) + "/Trash";
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') return (std::string(home) == "/" ? "" : Trimmed(home)) + "/.local/share/Trash";
    return {};
}

TrashMove MoveIntoTrash(const std::string& path, const std::string& trash) {
    TrashMove result;
    const std::string from = Absolute(Trimmed(path));
    struct stat st {};
    if (::lstat(from.c_str(), &st) != 0) {
        result.error = ErrorText(errno);
        return result;
    }
    if (!MakeFolders(trash + "/files") || !MakeFolders(trash + "/info")) {
        result.error = "the trash folder \"" + trash + "\" cannot be made";
        return result;
    }
    const std::string name = from.substr(from.rfind('/') + 1);
    std::tm now{};
    const std::time_t seconds = std::time(nullptr);
    ::localtime_r(&seconds, &now);
    const std::string text = TrashInfoText(from, now);
    for (int attempt = 1; attempt <= 10000; ++attempt) {
        const std::string entry = TrashEntryName(name, attempt);
        const std::string info = trash + "/info/" + entry + ".trashinfo";
        const int written = WriteInfoFile(info, text);
        if (written == EEXIST) continue;
        if (written != 0) {
            result.error = "its information file cannot be written (" + ErrorText(written) + ")";
            return result;
        }
        const std::string to = trash + "/files/" + entry;
        const int moved = RenameNoReplace(from, to);
        if (moved == 0) {
            result.trashed = to;
            return result;
        }
        ::unlink(info.c_str());
        if (moved == EEXIST || moved == ENOTEMPTY) continue;  // an entry without its info file
        result.error = moved == EXDEV ? "it lies on another file system than the trash \"" + trash + "\""
                                      : ErrorText(moved);
        return result;
    }
    result.error = "the trash holds too many entries of that name";
    return result;
}

TrashMove MoveToDesktopTrash(const std::string& path) {
    const std::string from = Absolute(Trimmed(path));
    struct stat st {};
    if (::lstat(from.c_str(), &st) != 0) return {{}, ErrorText(errno)};
    const std::string home = HomeTrashFolder();
    dev_t homeDevice{};
    if (!home.empty() && DeviceOf(home, homeDevice) && homeDevice == st.st_dev) return MoveIntoTrash(from, home);
    const std::string top = TopFolderTrash(TopFolderOf(Parent(from), st.st_dev));
    if (top.empty()) return {{}, "there is no trash on its file system"};
    return MoveIntoTrash(from, top);
}

}  // namespace pelm
