/*
 * Copies, moves, renames, creates, trashes and deletes entries given as byte paths. Each public
 * function returns a FileOperationResult: done lists the paths that were produced, and errors
 * lists messages ready for display. Work continues past a failing item, so one bad entry does not
 * stop the others. PasteFiles relies on RenameNoReplace for moves, and falls back to CopyEntry
 * followed by RemoveTree when the target lies on another file system. Symbolic links are never
 * followed when copying or removing.
 */
#include "windows/files/file_operations.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "ui/filenames.h"
#include "windows/files/file_list_logic.h"
#include "windows/files/trash.h"

namespace pelm {

namespace {

// Helpers return the errno value itself (0 for success) and leave the wording to the callers.
std::string ErrorText(int error) { return std::strerror(error); }

std::string Quoted(const std::string& path) {
    return "\"" + FileNameToQString(path).toStdString() + "\"";
}

bool Exists(const std::string& path) {
    struct stat st {};
    // lstat is used, so a dangling link still counts as existing and is not overwritten.
    return ::lstat(path.c_str(), &st) == 0;
}

// Renames without replacing: the kernel refuses an existing target; where the file
// system cannot (EINVAL), a look first does.
int RenameNoReplace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    // Any failure other than EINVAL is returned as it is. EINVAL means the flag is unsupported,
    // and only then is a check-then-rename used; that leaves a short window in which a target
    // created meanwhile could be replaced.
    if (errno != EINVAL) return errno;
    if (Exists(to)) return EEXIST;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int CopyRegular(const std::string& from, const std::string& to, const struct stat& st) {
    // O_NONBLOCK makes open return at once instead of waiting.
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (in < 0) return errno;
    // O_EXCL: an entry that appeared meanwhile is not overwritten.
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 07777);
    if (out < 0) {
        const int error = errno;
        ::close(in);
        return error;
    }
    int error = 0;
    std::array<char, 65536> buffer{};
    for (;;) {
        const ssize_t got = ::read(in, buffer.data(), buffer.size());
        if (got == 0) break;
        if (got < 0) {
            // An interrupted read is retried. Writes loop until the whole chunk is out, because
            // write may accept fewer bytes than asked.
            if (errno == EINTR) continue;
            error = errno;
            break;
        }
        for (ssize_t written = 0; written < got && error == 0;) {
            const ssize_t put = ::write(out, buffer.data() + written, static_cast<size_t>(got - written));
            if (put < 0 && errno != EINTR) error = errno;
            if (put > 0) written += put;
        }
        if (error != 0) break;
    }
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    // Access and modification times are copied only after all data was written successfully.
    if (error == 0) ::futimens(out, times);
    // A failing close also counts as an error, since buffered data may fail to reach the disk at
    // that point.
    if (::close(out) != 0 && error == 0) error = errno;
    ::close(in);
    // On any error the partial copy is removed, so a broken target is never left behind.
    if (error != 0) ::unlink(to.c_str());
    return error;
}

// Declared ahead of CopyEntry in this file, before its definition further down.
int RemoveTree(const std::string& path);

int CopyEntry(const std::string& from, const std::string& to, std::vector<std::string>& errors) {
    struct stat st {};
    if (::lstat(from.c_str(), &st) != 0) return errno;
    if (S_ISREG(st.st_mode)) return CopyRegular(from, to, st);
    if (S_ISLNK(st.st_mode)) {
        // Room for the link length plus one byte. A reported size of 0 gets 4096 bytes instead,
        // and the result is cut to what readlink returned.
        std::string target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 4096) + 1, '\0');
        const ssize_t n = ::readlink(from.c_str(), target.data(), target.size());
        if (n < 0) return errno;
        target.resize(static_cast<std::size_t>(n));
        // The link is recreated with the same target text, so a relative link may point elsewhere
        // from its new place.
        return ::symlink(target.c_str(), to.c_str()) == 0 ? 0 : errno;
    }
    if (S_ISDIR(st.st_mode)) {
        // S_IRWXU is added so that the owner can fill the new folder even when the source folder
        // is read-only.
        if (::mkdir(to.c_str(), (st.st_mode & 07777) | S_IRWXU) != 0) return errno;
        DIR* dir = ::opendir(from.c_str());
        if (dir == nullptr) return errno;
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name == "." || name == "..") continue;
            const int error = CopyEntry(from + "/" + name, to + "/" + name, errors);
            // A failure inside a folder is recorded and the loop goes on; the folder itself still
            // returns 0, and callers check the errors vector to tell.
            if (error != 0) errors.push_back("Cannot copy " + Quoted(from + "/" + name) + ": " + ErrorText(error));
        }
        ::closedir(dir);
        return 0;
    }
    errors.push_back(Quoted(from) + " is no file or folder and was left out");
    return 0;
}

// Removes depth first. The first error is kept but the rest is still attempted, and the folder is
// removed only when everything inside it went.
int RemoveTree(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return errno;
    // A link or a file is unlinked, never followed, so a link to a folder does not lose that
    // folder's contents.
    if (!S_ISDIR(st.st_mode)) return ::unlink(path.c_str()) == 0 ? 0 : errno;
    DIR* dir = ::opendir(path.c_str());
    if (dir == nullptr) return errno;
    int error = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        if (const int e = RemoveTree(path + "/" + name); e != 0 && error == 0) error = e;
    }
    ::closedir(dir);
    if (error != 0) return error;
    return ::rmdir(path.c_str()) == 0 ? 0 : errno;
}

std::string Trimmed(const std::string& path) {
    std::string result = path;
    while (result.size() > 1 && result.back() == '/') result.pop_back();
    return result;
}

std::string RealPathOf(const std::string& path) {
    char* real = ::realpath(path.c_str(), nullptr);
    // When the path cannot be resolved, for example because it does not exist, the trimmed text is
    // used as it is.
    if (real == nullptr) return Trimmed(path);
    std::string result = real;
    ::free(real);
    return result;
}

}  // namespace

std::string PathName(const std::string& path) {
    const std::string trimmed = Trimmed(path);
    const std::size_t slash = trimmed.rfind('/');
    // "/a/b/" gives "b", "b" gives "b", and "/" gives an empty name.
    return slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
}

bool IsSameOrInside(const std::string& folder, const std::string& path) {
    const std::string f = RealPathOf(folder);
    const std::string p = RealPathOf(path);
    if (f == p) return true;
    // True when folder is path itself or lies below it, after both are resolved. For example,
    // "/a/b/c" is inside "/a/b", but "/a/bc" is not, because the character after the prefix must
    // be a slash unless path is "/".
    return f.size() > p.size() && f.compare(0, p.size(), p) == 0 && (p == "/" || f[p.size()] == '/');
}

FileOperationResult PasteFiles(const std::vector<std::string>& sources, const std::string& targetFolder, bool move) {
    FileOperationResult result;
    const std::string folder = WithTrailingSlash(targetFolder);
    for (const std::string& source : sources) {
        const std::string from = Trimmed(source);
        const std::string to = folder + PathName(from);
        struct stat st {};
        if (::lstat(from.c_str(), &st) != 0) {
            result.errors.push_back("Cannot " + std::string(move ? "move " : "copy ") + Quoted(from) + ": " +
                                    ErrorText(errno));
            continue;
        }
        // A folder cannot be pasted into itself or into one of its own subfolders, or the copy
        // would never end.
        if (S_ISDIR(st.st_mode) && IsSameOrInside(folder, from)) {
            result.errors.push_back("Cannot " + std::string(move ? "move" : "copy") + " the folder " + Quoted(from) +
                                    " into itself");
            continue;
        }
        // An existing target is refused up front; the copy and rename calls below refuse it again
        // if one appears in between.
        if (Exists(to)) {
            result.errors.push_back("Cannot " + std::string(move ? "move " : "copy ") + Quoted(from) + ": " +
                                    Quoted(to) + " exists already");
            continue;
        }
        int error = 0;
        if (move) {
            error = RenameNoReplace(from, to);
            if (error == EXDEV) {
                // Another file system: a copy, and the original goes only once it is whole.
                std::vector<std::string> inner;
                error = CopyEntry(from, to, inner);
                // The original is removed only when the copy returned 0 and reported no inner
                // errors; otherwise it is kept and those errors are passed on.
                if (error == 0 && inner.empty()) {
                    error = RemoveTree(from);
                } else {
                    result.errors.insert(result.errors.end(), inner.begin(), inner.end());
                }
            }
        } else {
            error = CopyEntry(from, to, result.errors);
        }
        if (error != 0) {
            result.errors.push_back("Cannot " + std::string(move ? "move " : "copy ") + Quoted(from) + ": " +
                                    ErrorText(error));
        } else {
            result.done.push_back(to);
        }
    }
    return result;
}

FileOperationResult RenameFile(const std::string& path, const std::string& newName) {
    FileOperationResult result;
    const std::string from = Trimmed(path);
    const std::string oldName = PathName(from);
    // An empty name, "." or "..", or anything containing a slash is refused before the file system
    // is touched.
    if (newName.empty() || newName == "." || newName == ".." || newName.find('/') != std::string::npos) {
        result.errors.push_back("\"" + FileNameToQString(newName).toStdString() + "\" is no valid name");
        return result;
    }
    // A new name that differs only in letter case (by QString's rules) counts as unchanged, and
    // the result is returned with neither done nor errors filled.
    if (FileNameToQString(newName).compare(FileNameToQString(oldName), Qt::CaseInsensitive) == 0) return result;
    // The new name replaces only the last path component, in the same folder.
    const std::string to = from.substr(0, from.size() - oldName.size()) + newName;
    if (const int error = RenameNoReplace(from, to); error != 0) {
        result.errors.push_back("Cannot rename " + Quoted(from) + " to " + Quoted(to) + ": " +
                                (error == EEXIST ? std::string("it exists already") : ErrorText(error)));
    } else {
        result.done.push_back(to);
    }
    return result;
}

std::string NewFolderName(const std::string& folder) {
    const std::string dir = WithTrailingSlash(folder);
    std::string name = "New Folder";
    // "New Folder" is tried first, then "New Folder(2)", "New Folder(3)" and so on, until a name
    // is found that does not exist.
    for (int n = 2; Exists(dir + name); ++n) name = "New Folder(" + std::to_string(n) + ")";
    return name;
}

FileOperationResult CreateNewFolder(const std::string& folder) {
    FileOperationResult result;
    const std::string dir = WithTrailingSlash(folder);
    // mkdir refuses an existing name, so a folder made meanwhile just takes the next one.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string path = dir + NewFolderName(dir);
        // Mode 0777 is reduced by the process umask.
        if (::mkdir(path.c_str(), 0777) == 0) {
            result.done.push_back(path);
            return result;
        }
        if (errno != EEXIST) {
            result.errors.push_back("Cannot create folder " + Quoted(path) + ": " + ErrorText(errno));
            return result;
        }
    }
    // Reached only after 100 attempts in a row hit EEXIST.
    result.errors.push_back("Cannot create a new folder in " + Quoted(dir));
    return result;
}

FileOperationResult MoveToTrash(const std::vector<std::string>& paths) {
    FileOperationResult result;
    for (const std::string& path : paths) {
        const TrashMove moved = MoveToDesktopTrash(path);
        if (moved.ok()) {
            // done receives the path the entry got in the trash, not the original path.
            result.done.push_back(moved.trashed);
        } else {
            result.errors.push_back("Cannot move " + Quoted(path) + " to the trash: " + moved.error);
        }
    }
    return result;
}

FileOperationResult DeleteFilesNow(const std::vector<std::string>& paths) {
    FileOperationResult result;
    for (const std::string& path : paths) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) break;
        // unlink removes files and links only; the entry is gone for good and does not go to the
        // trash.
        if (::unlink(path.c_str()) != 0) {
            result.errors.push_back("Cannot delete " + Quoted(path) + ": " + ErrorText(errno));
        } else {
            result.done.push_back(path);
        }
    }
    return result;
}

}  // namespace pelm
