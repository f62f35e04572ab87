// The buffering of the binary reader and the safe writer, the same on every system; the
// system calls under it are in binfile.cpp (POSIX) and binfile_win32.cpp (Windows).
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/binfile.h"
#include "platform/binfile_os.h"

namespace pelm {

using fileos::kBufferSize;
using fileos::kFirstFill;
using fileos::kNoHandle;

std::string SaveTemporaryName(const std::string& name) {
    // Room for the dot and ".tmp" within the 255 bytes most file systems allow a name,
    // with plenty to spare for the folder names of the path.
    constexpr std::size_t kKept = 200;
    std::size_t cut = std::min(name.size(), kKept);
    // Not inside a UTF-8 character: Windows opens the name as UTF-16.
    for (int back = 0; back < 3 && cut > 0 && cut < name.size() && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80;
         ++back)
        --cut;
    return "." + name.substr(0, cut) + ".tmp";
}

// The Windows error code closest to a C library error number.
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
#ifdef EDQUOT
        case EDQUOT:
#endif
        case EFBIG: return WinErrorDiskFull;
        case ENAMETOOLONG:
        case EINVAL: return WinErrorInvalidName;
        default: return WinErrorGeneric;
    }
}

// ---- BinaryReader -------------------------------------------------------------------

BinaryReader::BinaryReader() : impl_(std::make_unique<Impl>()) {}

BinaryReader::~BinaryReader() { close(); }

bool BinaryReader::open(const std::string& path) {
    close();
    Impl& d = *impl_;
    d.error = {};
    lastCount_ = 0;
    const fileos::Handle handle = fileos::OpenRegularForReading(path, d.error, d.size);
    if (handle == kNoHandle) return false;
    d.handle = handle;
    d.filePos = 0;
    cur_ = end_ = d.buffer;
    return true;
}

void BinaryReader::close() {
    Impl& d = *impl_;
    if (d.handle != kNoHandle) fileos::Close(d.handle);
    d.handle = kNoHandle;
    d.filePos = 0;
    d.size = 0;
    d.nextFill = kFirstFill;
    cur_ = end_ = nullptr;
}

bool BinaryReader::isOpen() const { return impl_->handle != kNoHandle; }

bool BinaryReader::readSlow(void* dstVoid, std::size_t n) {
    Impl& d = *impl_;
    lastCount_ = 0;
    if (d.handle == kNoHandle) {
        d.error = fileos::NotOpenError();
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
    FileError error;
    if (need >= kBufferSize) {
        // Large blocks go straight to the caller's memory.
        const bool ok = fileos::ReadFully(d.handle, dst + done, need, got, error);
        d.filePos += got;
        lastCount_ += got;
        if (!ok) {
            d.error = error;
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
    if (d.size > d.filePos)
        fill = std::max(need, static_cast<std::size_t>(std::min<std::uint64_t>(fill, d.size - d.filePos)));
    cur_ = end_ = d.bufferFor(fill);
    const bool ok = fileos::ReadFully(d.handle, d.buffer, fill, got, error);
    d.filePos += got;
    end_ = d.buffer + got;
    const std::size_t take = got < need ? got : need;
    if (take > 0) std::memcpy(dst + done, cur_, take);
    cur_ += take;
    lastCount_ += take;
    // An error after enough bytes came surfaces at the next read.
    if (!ok && take < need) d.error = error;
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
    if (d.handle == kNoHandle) {
        d.error = fileos::NotOpenError();
        return false;
    }
    if (target > d.size) return false;
    const std::uint64_t buffered = static_cast<std::uint64_t>(end_ - d.buffer);
    const std::uint64_t bufStart = d.filePos - buffered;
    if (target >= bufStart && target <= d.filePos) {
        cur_ = d.buffer + (target - bufStart);
        return true;
    }
    if (!fileos::Seek(d.handle, target, d.error)) return false;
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

AtomicFileWriter::AtomicFileWriter() : impl_(std::make_unique<Impl>()) {}

AtomicFileWriter::~AtomicFileWriter() { abort(); }

void AtomicFileWriter::abort() { discard(); }

const FileError& AtomicFileWriter::error() const { return impl_->error; }

// Records the error and removes the temporary file: a failed save leaves nothing behind.
void AtomicFileWriter::fail(const FileError& error) {
    impl_->error = error;
    discard();
}

bool AtomicFileWriter::flush() {
    char* const begin = impl_->buffer.get();
    FileError error;
    if (!fileos::WriteFully(impl_->handle, begin, static_cast<std::size_t>(cur_ - begin), error)) {
        fail(error);
        return false;
    }
    cur_ = begin;
    return true;
}

bool AtomicFileWriter::writeSlow(const void* src, std::size_t n) {
    Impl& d = *impl_;
    if (d.handle == kNoHandle) {
        if (!d.error) d.error = fileos::NotOpenError();
        return false;
    }
    if (n == 0) return true;
    if (!flush()) return false;
    if (n < kBufferSize) {
        std::memcpy(cur_, src, n);
        cur_ += n;
        return true;
    }
    FileError error;
    if (!fileos::WriteFully(d.handle, static_cast<const char*>(src), n, error)) {
        fail(error);
        return false;
    }
    return true;
}

}  // namespace pelm
