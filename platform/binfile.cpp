#include "platform/binfile.h"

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

namespace pelm {

namespace {

// Large enough that whole-file readers built on small record reads stay close to the
// speed of one plain read of the same bytes.
constexpr std::size_t kBufferSize = 64 * 1024;
// The first fill after opening or moving reads no more than this: a reader that wants a
// file's first record (a header for a file list) should not copy the rest of the file.
constexpr std::size_t kFirstFill = 4 * 1024;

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

FileError NotOpenError() {
    return FileError{WinErrorGeneric, "The file is not open"};
}

// Retries reads interrupted by signals; stops early only at the end of the file or on
// an error (then -1 with errno set, after any bytes that did come).
ssize_t ReadFully(int fd, char* dst, std::size_t n, std::size_t& got) {
    got = 0;
    while (got < n) {
        const ssize_t r = ::read(fd, dst + got, n - got);
        if (r < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (r == 0) break;
        got += static_cast<std::size_t>(r);
    }
    return static_cast<ssize_t>(got);
}

bool WriteFully(int fd, const char* src, std::size_t n) {
    while (n > 0) {
        const ssize_t w = ::write(fd, src, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (w == 0) {
            errno = ENOSPC;
            return false;
        }
        src += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

// Opens without waiting (a FIFO's open blocks until a writer comes), refuses anything but
// a regular file, then makes the descriptor blocking again for the reads. -1 with error
// set on failure.
int OpenRegularForReading(const std::string& path, FileError& error, std::uint64_t& size) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        error = FileErrorFromErrno(errno, path);
        return -1;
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
    return -1;
}

}  // namespace

FileError NotRegularFileError(bool isFolder) {
    if (isFolder) return FileErrorFromErrno(EISDIR);
    return FileError{WinErrorAccessDenied, "Not a regular file (a pipe, socket or device)"};
}

std::FILE* OpenFileForReading(const std::string& path, FileError& error, std::uint64_t* size) {
    error = {};
    std::uint64_t bytes = 0;
    const int fd = OpenRegularForReading(path, error, bytes);
    if (fd < 0) return nullptr;
    std::FILE* file = ::fdopen(fd, "rb");
    if (file == nullptr) {
        error = FileErrorFromErrno(errno, path);
        ::close(fd);
        return nullptr;
    }
    if (size != nullptr) *size = bytes;
    return file;
}

int WinErrorFromErrno(int err) {
    switch (err) {
        case 0: return WinErrorNone;
        case ENOENT: return WinErrorFileNotFound;
        case ENOTDIR: return WinErrorPathNotFound;
        case EMFILE:
        case ENFILE: return WinErrorTooManyOpenFiles;
        case EACCES:
        case EPERM:
        case EISDIR: return WinErrorAccessDenied;
        case EROFS: return WinErrorWriteProtect;
        case ENOSPC:
        case EDQUOT:
        case EFBIG: return WinErrorDiskFull;
        case ENAMETOOLONG:
        case EINVAL: return WinErrorInvalidName;
        default: return WinErrorGeneric;
    }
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

// ---- BinaryReader -------------------------------------------------------------------

// The buffered bytes run from buffer to end_; cur_ (in the class itself, for the inline
// fast path of read) is the next one to hand out.
// A reader that wants no more than a file's first record (a file list reading thousands of
// headers) makes do with the small buffer: the large one is allocated once reading goes on.
struct BinaryReader::Impl {
    int fd = -1;
    char* buffer = first;  // first or large, whichever is in use
    std::unique_ptr<char[]> large;
    std::uint64_t filePos = 0;  // file offset just past the buffered bytes
    std::uint64_t size = 0;
    std::size_t nextFill = kFirstFill;  // bytes the next buffer fill asks for at least
    FileError error;
    char first[kFirstFill];

    // The buffer for a fill of n bytes (the buffered bytes are spent by then).
    char* bufferFor(std::size_t n) {
        if (n > kFirstFill && buffer == first) {
            if (!large) large = std::make_unique_for_overwrite<char[]>(kBufferSize);
            buffer = large.get();
        }
        return buffer;
    }
};

BinaryReader::BinaryReader() : impl_(std::make_unique<Impl>()) {}

BinaryReader::~BinaryReader() { close(); }

bool BinaryReader::open(const std::string& path) {
    close();
    Impl& d = *impl_;
    d.error = {};
    lastCount_ = 0;
    const int fd = OpenRegularForReading(path, d.error, d.size);
    if (fd < 0) return false;
    d.fd = fd;
    d.filePos = 0;
    cur_ = end_ = d.buffer;
    return true;
}

void BinaryReader::close() {
    Impl& d = *impl_;
    if (d.fd >= 0) ::close(d.fd);
    d.fd = -1;
    d.filePos = 0;
    d.size = 0;
    d.nextFill = kFirstFill;
    cur_ = end_ = nullptr;
}

bool BinaryReader::isOpen() const { return impl_->fd >= 0; }

bool BinaryReader::readSlow(void* dstVoid, std::size_t n) {
    Impl& d = *impl_;
    lastCount_ = 0;
    if (d.fd < 0) {
        d.error = NotOpenError();
        return false;
    }
    if (n == 0) return true;
    char* dst = static_cast<char*>(dstVoid);
    const std::size_t done = static_cast<std::size_t>(end_ - cur_);
    if (done > 0) std::memcpy(dst, cur_, done);
    cur_ = end_ = d.buffer;
    lastCount_ = done;
    const std::size_t need = n - done;
    std::size_t got = 0;
    if (need >= kBufferSize) {
        // Large blocks go straight to the caller's memory.
        const ssize_t r = ReadFully(d.fd, dst + done, need, got);
        d.filePos += got;
        lastCount_ += got;
        if (r < 0) {
            d.error = FileErrorFromErrno(errno);
            return false;
        }
        return got == need;
    }
    // Small at first, the whole buffer once the reading goes on.
    std::size_t fill = need > d.nextFill ? kBufferSize : d.nextFill;
    d.nextFill = kBufferSize;
    // No more than the file holds, as far as it is known: a read that comes back short of
    // what it asked for takes a second, empty one to tell the end of the file. A file
    // grown since it was opened is still read to its new end.
    if (d.size > d.filePos) fill = std::max(need, static_cast<std::size_t>(std::min<std::uint64_t>(fill, d.size - d.filePos)));
    cur_ = end_ = d.bufferFor(fill);
    const ssize_t r = ReadFully(d.fd, d.buffer, fill, got);
    const int err = errno;
    d.filePos += got;
    end_ = d.buffer + got;
    const std::size_t take = got < need ? got : need;
    if (take > 0) std::memcpy(dst + done, cur_, take);
    cur_ += take;
    lastCount_ += take;
    // An error after enough bytes came surfaces at the next read.
    if (r < 0 && take < need) d.error = FileErrorFromErrno(err);
    return take == need;
}

bool BinaryReader::skip(std::uint64_t n) {
    if (n > remaining()) {
        if (size() > position()) seek(size());
        return false;
    }
    return seek(position() + n);
}

bool BinaryReader::seek(std::uint64_t target) {
    Impl& d = *impl_;
    if (d.fd < 0) {
        d.error = NotOpenError();
        return false;
    }
    if (target > d.size) return false;
    const std::uint64_t buffered = static_cast<std::uint64_t>(end_ - d.buffer);
    const std::uint64_t bufStart = d.filePos - buffered;
    if (target >= bufStart && target <= d.filePos) {
        cur_ = d.buffer + (target - bufStart);
        return true;
    }
    if (::lseek(d.fd, static_cast<off_t>(target), SEEK_SET) < 0) {
        d.error = FileErrorFromErrno(errno);
        return false;
    }
    d.filePos = target;
    d.nextFill = kFirstFill;
    cur_ = end_ = d.buffer;
    return true;
}

std::uint64_t BinaryReader::position() const {
    return impl_->filePos - static_cast<std::uint64_t>(end_ - cur_);
}

std::uint64_t BinaryReader::size() const { return impl_->size; }

std::uint64_t BinaryReader::remaining() const {
    const std::uint64_t pos = position();
    return impl_->size > pos ? impl_->size - pos : 0;
}

bool BinaryReader::eof() const { return remaining() == 0; }

const FileError& BinaryReader::error() const { return impl_->error; }

// ---- AtomicFileWriter ---------------------------------------------------------------

// The bytes from buffer to cur_ (in the class, for the inline fast path of write) are
// waiting to be written.
struct AtomicFileWriter::Impl {
    int fd = -1;
    std::string target;
    std::string temp;
    std::unique_ptr<char[]> buffer;
    FileError error;

    bool createTemp(const std::string& folder, const std::string& base);
};

bool AtomicFileWriter::Impl::createTemp(const std::string& folder, const std::string& base) {
    // One fixed name per target, hidden, in the target's folder (so the rename stays on
    // one file system): a save killed half-way leaves at most this file, and the next save
    // of the target replaces it. The lock, held until the rename, tells a live save from
    // the remains of a dead one.
    const std::string name = folder + "/." + base.substr(0, 200) + ".tmp";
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
        fd = f;
        temp = name;
        return true;
    }
    error = SharingViolationError();
    return false;
}

AtomicFileWriter::AtomicFileWriter() : impl_(std::make_unique<Impl>()) {}

AtomicFileWriter::~AtomicFileWriter() { abort(); }

void AtomicFileWriter::discard() {
    Impl& d = *impl_;
    // Removed while still locked, so that no other save takes it for a dead one's first.
    if (!d.temp.empty()) ::unlink(d.temp.c_str());
    d.temp.clear();
    if (d.fd >= 0) ::close(d.fd);
    d.fd = -1;
    cur_ = end_ = nullptr;
}

// Records the error and removes the temporary file: a failed save leaves nothing behind.
void AtomicFileWriter::fail(int err) {
    impl_->error = FileErrorFromErrno(err, impl_->target);
    discard();
}

bool AtomicFileWriter::flush() {
    char* const begin = impl_->buffer.get();
    if (!WriteFully(impl_->fd, begin, static_cast<std::size_t>(cur_ - begin))) {
        fail(errno);
        return false;
    }
    cur_ = begin;
    return true;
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
    if (exists) ::fchmod(d.fd, st.st_mode & 07777);
    if (!d.buffer) d.buffer = std::make_unique<char[]>(kBufferSize);
    d.target = target;
    cur_ = d.buffer.get();
    end_ = cur_ + kBufferSize;
    return true;
}

bool AtomicFileWriter::writeSlow(const void* src, std::size_t n) {
    Impl& d = *impl_;
    if (d.fd < 0) {
        if (!d.error) d.error = NotOpenError();
        return false;
    }
    if (n == 0) return true;
    if (!flush()) return false;
    if (n < kBufferSize) {
        std::memcpy(cur_, src, n);
        cur_ += n;
        return true;
    }
    if (!WriteFully(d.fd, static_cast<const char*>(src), n)) {
        fail(errno);
        return false;
    }
    return true;
}

bool AtomicFileWriter::commit() {
    Impl& d = *impl_;
    if (d.fd < 0) {
        if (!d.error) d.error = NotOpenError();
        return false;
    }
    if (!flush()) return false;
    if (::fsync(d.fd) != 0) {
        fail(errno);
        return false;
    }
    // Renamed while still locked: closing first would let another save take the file.
    if (::rename(d.temp.c_str(), d.target.c_str()) != 0) {
        fail(errno);
        return false;
    }
    d.temp.clear();
    // Every byte is on disk already (fsync); a late close error changes nothing.
    ::close(d.fd);
    d.fd = -1;
    cur_ = end_ = nullptr;
    // Make the rename itself durable; a failure here cannot be undone, so it is not reported.
    const int dir = ::open(ParentFolder(d.target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

void AtomicFileWriter::abort() { discard(); }

const FileError& AtomicFileWriter::error() const { return impl_->error; }

}  // namespace pelm
