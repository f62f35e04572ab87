// The file layer on POSIX systems; platform/binfile_win32.cpp is the one on Windows.
#ifndef _WIN32
#include "platform/binfile.h"
#include "platform/binfile_os.h"

#include <dirent.h>
#include <fcntl.h>
#include <locale.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>
#include <string_view>
#include <vector>

namespace pelm {

namespace {

static_assert(sizeof(off_t) >= 8, "64-bit file offsets are needed for files of 2 GiB and more");

// The untranslated system text: error texts must not change with the user's locale.
std::string EnglishErrorText(int err) {
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    if (cLocale != static_cast<locale_t>(nullptr)) return strerror_l(err, cLocale);
    return std::strerror(err);
}

std::string ParentFolder(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string BaseName(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool IsFolder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

FileError SharingViolationError() {
    return FileError{WinErrorSharingViolation,
                     "The process cannot access the file because it is being used by another process"};
}

}  // namespace

// ---- The system calls under the buffers ---------------------------------------------

namespace fileos {

FileError NotOpenError() { return FileError{WinErrorGeneric, "The file is not open"}; }

// Opens without waiting (a FIFO's open blocks until a writer comes) and refuses anything
// but a regular file.
Handle OpenRegularForReading(const std::string& path, FileError& error, std::uint64_t& size) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        error = FileErrorFromErrno(errno, path);
        return kNoHandle;
    }
    struct stat st {};
    // O_NONBLOCK stays set: it changes nothing for a regular file, and two fewer system
    // calls matter when a folder of thousands of files is scanned for headers.
    if (::fstat(fd, &st) != 0) {
        error = FileErrorFromErrno(errno, path);
    } else if (!S_ISREG(st.st_mode)) {
        error = NotRegularFileError(S_ISDIR(st.st_mode));
    } else {
        size = static_cast<std::uint64_t>(st.st_size);
        return fd;
    }
    ::close(fd);
    return kNoHandle;
}

void Close(Handle handle) { ::close(static_cast<int>(handle)); }

// Retries reads interrupted by signals.
bool ReadFully(Handle handle, char* dst, std::size_t n, std::size_t& got, FileError& error) {
    got = 0;
    while (got < n) {
        const ssize_t r = ::read(static_cast<int>(handle), dst + got, n - got);
        if (r < 0) {
            if (errno == EINTR) continue;
            error = FileErrorFromErrno(errno);
            return false;
        }
        if (r == 0) break;
        got += static_cast<std::size_t>(r);
    }
    return true;
}

bool Seek(Handle handle, std::uint64_t position, FileError& error) {
    if (::lseek(static_cast<int>(handle), static_cast<off_t>(position), SEEK_SET) < 0) {
        error = FileErrorFromErrno(errno);
        return false;
    }
    return true;
}

bool WriteFully(Handle handle, const char* src, std::size_t n, FileError& error) {
    while (n > 0) {
        const ssize_t w = ::write(static_cast<int>(handle), src, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            error = FileErrorFromErrno(errno);
            return false;
        }
        if (w == 0) {
            error = FileErrorFromErrno(ENOSPC);
            return false;
        }
        src += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

}  // namespace fileos

FileError NotRegularFileError(bool isFolder) {
    if (isFolder) return FileErrorFromErrno(EISDIR);
    return FileError{WinErrorAccessDenied, "Not a regular file (a pipe, socket or device)"};
}

PathInfo QueryPathInfo(const std::string& path) {
    namespace fs = std::filesystem;
    PathInfo info;
    if (path.empty()) return info;
    std::error_code ec;
    const fs::path name(path);
    const fs::file_status st = fs::status(name, ec);
    if (ec || !fs::exists(st)) return info;
    info.exists = true;
    info.isFolder = fs::is_directory(st);
    info.isRegularFile = fs::is_regular_file(st);
    if (info.isRegularFile) {
        const std::uintmax_t bytes = fs::file_size(name, ec);
        if (!ec) {
            info.size = static_cast<std::int64_t>(
                std::min<std::uintmax_t>(bytes, std::numeric_limits<std::int64_t>::max()));
        }
    }
    const fs::file_time_type written = fs::last_write_time(name, ec);
    if (!ec) {
        info.lastWrite = std::chrono::time_point_cast<std::chrono::system_clock::duration>(
            std::chrono::file_clock::to_sys(written));
    }
    return info;
}

std::FILE* OpenFileForReading(const std::string& path, FileError& error, std::uint64_t* size) {
    error = {};
    std::uint64_t bytes = 0;
    const fileos::Handle handle = fileos::OpenRegularForReading(path, error, bytes);
    if (handle == fileos::kNoHandle) return nullptr;
    const int fd = static_cast<int>(handle);
    std::FILE* file = ::fdopen(fd, "rb");
    if (file == nullptr) {
        error = FileErrorFromErrno(errno, path);
        ::close(fd);
        return nullptr;
    }
    if (size != nullptr) *size = bytes;
    return file;
}

FileError FileErrorFromErrno(int err) {
    if (err == 0) return {};
    return FileError{WinErrorFromErrno(err), EnglishErrorText(err)};
}

FileError FileErrorFromErrno(int err, const std::string& path) {
    FileError e = FileErrorFromErrno(err);
    // Windows says "path not found" when a folder on the way is missing.
    if (err == ENOENT && !IsFolder(ParentFolder(path))) e.code = WinErrorPathNotFound;
    return e;
}

// ---- AtomicFileWriter ---------------------------------------------------------------

bool AtomicFileWriter::Impl::createTemp(const std::string& folder, const std::string& base) {
    // One fixed name per target, hidden, in the target's folder (so the rename stays on
    // one file system): a save killed half-way leaves at most this file, and the next save
    // of the target replaces it. The lock, held until the rename, tells a live save from
    // the remains of a dead one.
    const std::string name = folder + "/" + SaveTemporaryName(base);
    for (int attempt = 0; attempt < 20; ++attempt) {
        bool fresh = true;
        int f = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (f < 0 && errno == EEXIST) {
            fresh = false;
            // Never through a link, and never waiting on a pipe someone put there.
            f = ::open(name.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
            if (f < 0 && (errno == ELOOP || errno == EACCES)) {
                ::unlink(name.c_str());
                continue;
            }
        }
        if (f < 0) {
            if (!fresh && errno == ENOENT) continue;  // removed in between: create it again
            error = FileErrorFromErrno(errno, name);
            return false;
        }
        if (::flock(f, LOCK_EX | LOCK_NB) != 0) {
            const int err = errno;
            ::close(f);
            error = err == EWOULDBLOCK ? SharingViolationError() : FileErrorFromErrno(err, name);
            return false;
        }
        // Locked: it must still be the file at the name (a save that just ended has
        // renamed its file away).
        struct stat held {};
        struct stat named {};
        const bool same = ::fstat(f, &held) == 0 && ::lstat(name.c_str(), &named) == 0 &&
                          held.st_dev == named.st_dev && held.st_ino == named.st_ino;
        if (same && !fresh) ::unlink(name.c_str());  // a dead save's: made anew below
        if (!same || !fresh) {
            ::close(f);
            continue;
        }
        handle = f;
        temp = name;
        return true;
    }
    error = SharingViolationError();
    return false;
}

void AtomicFileWriter::discard() {
    Impl& d = *impl_;
    // Removed while still locked, so that no other save takes it for a dead one's first.
    if (!d.temp.empty()) ::unlink(d.temp.c_str());
    d.temp.clear();
    if (d.handle != fileos::kNoHandle) fileos::Close(d.handle);
    d.handle = fileos::kNoHandle;
    cur_ = end_ = nullptr;
}

bool AtomicFileWriter::open(const std::string& targetPath) {
    abort();
    Impl& d = *impl_;
    d.error = {};
    if (targetPath.empty()) {
        d.error = FileErrorFromErrno(ENOENT);
        return false;
    }
    std::string target = targetPath;
    struct stat st {};
    bool exists = false;
    if (::lstat(target.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        // Replace the file the link points to and keep the link.
        if (char* real = ::realpath(target.c_str(), nullptr)) {
            target = real;
            std::free(real);
        }
    }
    if (::stat(target.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            d.error = FileErrorFromErrno(EISDIR);
            return false;
        }
        // The rename would replace a read-only file, which Windows refuses to write. A
        // file nobody may write counts as read-only even for root, whom access() lets.
        // access() says why it is not writable: a read-only file system (EROFS) is not a
        // matter of rights.
        if ((st.st_mode & 0222) == 0) {
            d.error = FileErrorFromErrno(EACCES);
            return false;
        }
        if (::access(target.c_str(), W_OK) != 0) {
            d.error = FileErrorFromErrno(errno, target);
            return false;
        }
        exists = true;
    } else if (errno != ENOENT) {
        d.error = FileErrorFromErrno(errno, target);
        return false;
    }
    if (!d.createTemp(ParentFolder(target), BaseName(target))) return false;
    if (exists) ::fchmod(static_cast<int>(d.handle), st.st_mode & 07777);
    if (!d.buffer) d.buffer = std::make_unique<char[]>(fileos::kBufferSize);
    d.target = target;
    cur_ = d.buffer.get();
    end_ = cur_ + fileos::kBufferSize;
    return true;
}

bool AtomicFileWriter::commit() {
    Impl& d = *impl_;
    if (d.handle == fileos::kNoHandle) {
        if (!d.error) d.error = fileos::NotOpenError();
        return false;
    }
    if (!flush()) return false;
    if (::fsync(static_cast<int>(d.handle)) != 0) {
        fail(FileErrorFromErrno(errno, d.target));
        return false;
    }
    // Renamed while still locked: closing first would let another save take the file.
    if (::rename(d.temp.c_str(), d.target.c_str()) != 0) {
        fail(FileErrorFromErrno(errno, d.target));
        return false;
    }
    d.temp.clear();
    // Every byte is on disk already (fsync); a late close error changes nothing.
    fileos::Close(d.handle);
    d.handle = fileos::kNoHandle;
    cur_ = end_ = nullptr;
    // Make the rename itself durable; a failure here cannot be undone, so it is not reported.
    const int dir = ::open(ParentFolder(d.target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

// ---- Leftovers of killed saves -------------------------------------------------------

namespace {

bool Before(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

// Removes folder/temp when it is a plain file written before each of the files it may
// belong to, all plain files, and no save holds it.
bool RemoveIfOvertaken(const std::string& folder, const std::string& temp, const std::vector<std::string>& names) {
    const std::string tempPath = folder + "/" + temp;
    struct stat left {};
    // By lstat: a link is never followed, and a device is never opened.
    if (::lstat(tempPath.c_str(), &left) != 0 || !S_ISREG(left.st_mode)) return false;
    struct timespec oldest {};
    for (std::size_t i = 0; i < names.size(); ++i) {
        struct stat file {};
        if (::lstat((folder + "/" + names[i]).c_str(), &file) != 0 || !S_ISREG(file.st_mode)) return false;
        if (i == 0 || Before(file.st_mtim, oldest)) oldest = file.st_mtim;
    }
    if (names.empty() || !Before(left.st_mtim, oldest)) return false;
    const int f = ::open(tempPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (f < 0) return false;
    bool removed = false;
    struct stat held {};
    // A live save holds its lock until the rename; the file must still be the one looked at.
    if (::flock(f, LOCK_EX | LOCK_NB) == 0 && ::fstat(f, &held) == 0 && held.st_dev == left.st_dev &&
        held.st_ino == left.st_ino && S_ISREG(held.st_mode) && Before(held.st_mtim, oldest)) {
        struct stat named {};
        // Removed while locked, so that no save takes it up in between.
        removed = ::lstat(tempPath.c_str(), &named) == 0 && named.st_dev == held.st_dev &&
                  named.st_ino == held.st_ino && ::unlink(tempPath.c_str()) == 0;
    }
    ::close(f);
    return removed;
}

}  // namespace

int RemoveSaveLeftovers(const std::string& folder) {
    if (folder.empty()) return 0;
    std::vector<std::string> entries;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(dir)) entries.emplace_back(entry->d_name);
        ::closedir(dir);
    }
    std::sort(entries.begin(), entries.end());
    // Each temporary file with the files whose saves write under its name: from the file
    // to the name, as the save goes, for a cut name belongs to any file it begins.
    std::map<std::string, std::vector<std::string>> owners;
    for (const std::string& name : entries) {
        if (name == "." || name == "..") continue;
        const std::string temp = SaveTemporaryName(name);
        if (temp != name && std::binary_search(entries.begin(), entries.end(), temp)) owners[temp].push_back(name);
    }
    int removed = 0;
    for (const auto& [temp, names] : owners) removed += RemoveIfOvertaken(folder, temp, names) ? 1 : 0;
    return removed;
}

}  // namespace pelm
#endif  // !_WIN32
