// The file layer on Windows, for the shell extensions built from the same readers. Paths
// are UTF-8 inside the program and opened as UTF-16, so no name is cut to a code page or
// to 260 characters. Errors carry the system's own codes and English texts.
#ifdef _WIN32
#include "platform/binfile.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace pelm {

namespace {

constexpr std::size_t kBufferSize = 64 * 1024;

std::wstring Widen(const std::string& text) {
    if (text.empty()) return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
    return wide;
}

// Names beyond MAX_PATH need the long-path prefix on systems without long-path support.
std::wstring SystemPath(const std::string& path) {
    std::wstring wide = Widen(path);
    for (wchar_t& c : wide) {
        if (c == L'/') c = L'\\';
    }
    const bool absolute = wide.size() > 2 && wide[1] == L':' && wide[2] == L'\\';
    if (absolute && wide.size() >= MAX_PATH) return L"\\\\?\\" + wide;
    return wide;
}

FileError FileErrorFromWin(DWORD code) {
    if (code == 0) return {};
    wchar_t* text = nullptr;
    const DWORD flags = FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
    DWORD n = FormatMessageW(flags, nullptr, code, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US),
                             reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    if (n == 0) {
        n = FormatMessageW(flags, nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    }
    std::string message;
    if (n > 0 && text != nullptr) {
        const int len = WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(n), nullptr, 0, nullptr, nullptr);
        message.resize(static_cast<std::size_t>(len));
        WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(n), message.data(), len, nullptr, nullptr);
        while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == '.')) {
            message.pop_back();
        }
    }
    if (text != nullptr) LocalFree(text);
    if (message.empty()) message = "System error " + std::to_string(code);
    return FileError{static_cast<int>(code), message};
}

FileError LastError() { return FileErrorFromWin(GetLastError()); }

FileError NotOpenError() { return FileError{WinErrorGeneric, "The file is not open"}; }

// A handle for reading, or INVALID_HANDLE_VALUE with error set: folders, pipes and
// devices are refused, and a file being written elsewhere may still be read.
HANDLE OpenRegularForReading(const std::string& path, FileError& error, std::uint64_t& size) {
    const DWORD attributes = GetFileAttributesW(SystemPath(path).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        error = NotRegularFileError(true);
        return INVALID_HANDLE_VALUE;
    }
    HANDLE h = CreateFileW(SystemPath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        error = LastError();
        return h;
    }
    LARGE_INTEGER bytes{};
    if (GetFileType(h) != FILE_TYPE_DISK) {
        error = NotRegularFileError(false);
    } else if (!GetFileSizeEx(h, &bytes)) {
        error = LastError();
    } else {
        size = static_cast<std::uint64_t>(bytes.QuadPart);
        return h;
    }
    CloseHandle(h);
    return INVALID_HANDLE_VALUE;
}

// Reads until n bytes came, the file ended or an error (false, with the bytes that came).
bool ReadFully(HANDLE h, char* dst, std::size_t n, std::size_t& got) {
    got = 0;
    while (got < n) {
        const std::size_t left = n - got;
        const DWORD ask = left > 0x40000000u ? 0x40000000u : static_cast<DWORD>(left);
        DWORD r = 0;
        if (!ReadFile(h, dst + got, ask, &r, nullptr)) return false;
        if (r == 0) break;
        got += r;
    }
    return true;
}

bool WriteFully(HANDLE h, const char* src, std::size_t n) {
    while (n > 0) {
        const DWORD ask = n > 0x40000000u ? 0x40000000u : static_cast<DWORD>(n);
        DWORD w = 0;
        if (!WriteFile(h, src, ask, &w, nullptr)) return false;
        if (w == 0) {
            SetLastError(ERROR_DISK_FULL);
            return false;
        }
        src += w;
        n -= w;
    }
    return true;
}

std::string ParentFolder(const std::string& path) {
    const auto slash = path.find_last_of("/\\");
    if (slash == std::string::npos) return ".";
    return path.substr(0, slash == 0 ? 1 : slash);
}

std::string BaseName(const std::string& path) {
    const auto slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

FileError NotRegularFileError(bool isFolder) {
    if (isFolder) return FileErrorFromWin(ERROR_ACCESS_DENIED);
    return FileError{WinErrorAccessDenied, "Not a regular file (a pipe, socket or device)"};
}

std::FILE* OpenFileForReading(const std::string& path, FileError& error, std::uint64_t* size) {
    error = {};
    std::uint64_t bytes = 0;
    HANDLE h = OpenRegularForReading(path, error, bytes);
    if (h == INVALID_HANDLE_VALUE) return nullptr;
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        error = FileErrorFromErrno(errno);
        CloseHandle(h);
        return nullptr;
    }
    std::FILE* file = _fdopen(fd, "rb");
    if (file == nullptr) {
        error = FileErrorFromErrno(errno);
        _close(fd);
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
        case EFBIG: return WinErrorDiskFull;
        case ENAMETOOLONG:
        case EINVAL: return WinErrorInvalidName;
        default: return WinErrorGeneric;
    }
}

FileError FileErrorFromErrno(int err) {
    if (err == 0) return {};
    return FileError{WinErrorFromErrno(err), std::strerror(err)};
}

FileError FileErrorFromErrno(int err, const std::string& /*path*/) { return FileErrorFromErrno(err); }

// ---- BinaryReader -------------------------------------------------------------------

struct BinaryReader::Impl {
    HANDLE handle = INVALID_HANDLE_VALUE;
    std::unique_ptr<char[]> buffer;
    std::uint64_t filePos = 0;  // file offset just past the buffered bytes
    std::uint64_t size = 0;
    FileError error;
};

BinaryReader::BinaryReader() : impl_(std::make_unique<Impl>()) {}

BinaryReader::~BinaryReader() { close(); }

bool BinaryReader::open(const std::string& path) {
    close();
    Impl& d = *impl_;
    d.error = {};
    lastCount_ = 0;
    HANDLE h = OpenRegularForReading(path, d.error, d.size);
    if (h == INVALID_HANDLE_VALUE) return false;
    if (!d.buffer) d.buffer = std::make_unique_for_overwrite<char[]>(kBufferSize);
    d.handle = h;
    d.filePos = 0;
    cur_ = end_ = d.buffer.get();
    return true;
}

void BinaryReader::close() {
    Impl& d = *impl_;
    if (d.handle != INVALID_HANDLE_VALUE) CloseHandle(d.handle);
    d.handle = INVALID_HANDLE_VALUE;
    d.filePos = 0;
    d.size = 0;
    cur_ = end_ = nullptr;
}

bool BinaryReader::isOpen() const { return impl_->handle != INVALID_HANDLE_VALUE; }

bool BinaryReader::readSlow(void* dstVoid, std::size_t n) {
    Impl& d = *impl_;
    lastCount_ = 0;
    if (d.handle == INVALID_HANDLE_VALUE) {
        d.error = NotOpenError();
        return false;
    }
    if (n == 0) return true;
    char* dst = static_cast<char*>(dstVoid);
    const std::size_t done = static_cast<std::size_t>(end_ - cur_);
    if (done > 0) std::memcpy(dst, cur_, done);
    cur_ = end_ = d.buffer.get();
    lastCount_ = done;
    const std::size_t need = n - done;
    const bool direct = need >= kBufferSize;
    std::size_t got = 0;
    const bool ok = ReadFully(d.handle, direct ? dst + done : d.buffer.get(), direct ? need : kBufferSize, got);
    if (!ok) d.error = LastError();
    d.filePos += got;
    if (direct) {
        lastCount_ += got;
        return ok && got == need;
    }
    end_ = d.buffer.get() + got;
    const std::size_t take = got < need ? got : need;
    if (take > 0) std::memcpy(dst + done, cur_, take);
    cur_ += take;
    lastCount_ += take;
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
    if (d.handle == INVALID_HANDLE_VALUE) {
        d.error = NotOpenError();
        return false;
    }
    if (target > d.size) return false;
    const std::uint64_t buffered = static_cast<std::uint64_t>(end_ - d.buffer.get());
    const std::uint64_t bufStart = d.filePos - buffered;
    if (target >= bufStart && target <= d.filePos) {
        cur_ = d.buffer.get() + (target - bufStart);
        return true;
    }
    LARGE_INTEGER to{};
    to.QuadPart = static_cast<LONGLONG>(target);
    if (!SetFilePointerEx(d.handle, to, nullptr, FILE_BEGIN)) {
        d.error = LastError();
        return false;
    }
    d.filePos = target;
    cur_ = end_ = d.buffer.get();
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

// Written to a hidden file beside the target, then moved over it: a failed save leaves
// the old file as it was. The temporary file is opened without sharing, so a second save
// of the same target at the same time fails instead of mixing the two.
struct AtomicFileWriter::Impl {
    HANDLE handle = INVALID_HANDLE_VALUE;
    std::string target;
    std::string temp;
    std::unique_ptr<char[]> buffer;
    FileError error;
};

AtomicFileWriter::AtomicFileWriter() : impl_(std::make_unique<Impl>()) {}

AtomicFileWriter::~AtomicFileWriter() { abort(); }

void AtomicFileWriter::discard() {
    Impl& d = *impl_;
    if (d.handle != INVALID_HANDLE_VALUE) CloseHandle(d.handle);
    d.handle = INVALID_HANDLE_VALUE;
    if (!d.temp.empty()) DeleteFileW(SystemPath(d.temp).c_str());
    d.temp.clear();
    cur_ = end_ = nullptr;
}

void AtomicFileWriter::fail(int err) {
    impl_->error = err != 0 ? FileErrorFromErrno(err) : LastError();
    discard();
}

bool AtomicFileWriter::flush() {
    char* const begin = impl_->buffer.get();
    if (!WriteFully(impl_->handle, begin, static_cast<std::size_t>(cur_ - begin))) {
        fail(0);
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
        d.error = FileErrorFromWin(ERROR_FILE_NOT_FOUND);
        return false;
    }
    const DWORD attributes = GetFileAttributesW(SystemPath(targetPath).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0) {
            d.error = FileErrorFromWin(ERROR_ACCESS_DENIED);
            return false;
        }
    } else if (GetLastError() != ERROR_FILE_NOT_FOUND) {
        d.error = LastError();
        return false;
    }
    const std::string temp = ParentFolder(targetPath) + "\\." + BaseName(targetPath).substr(0, 200) + ".tmp";
    // A dead save's remains are replaced; a live save holds its file open and keeps it.
    HANDLE h = CreateFileW(SystemPath(temp).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_HIDDEN, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        d.error = LastError();
        return false;
    }
    if (!d.buffer) d.buffer = std::make_unique<char[]>(kBufferSize);
    d.handle = h;
    d.temp = temp;
    d.target = targetPath;
    cur_ = d.buffer.get();
    end_ = cur_ + kBufferSize;
    return true;
}

bool AtomicFileWriter::writeSlow(const void* src, std::size_t n) {
    Impl& d = *impl_;
    if (d.handle == INVALID_HANDLE_VALUE) {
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
    if (!WriteFully(d.handle, static_cast<const char*>(src), n)) {
        fail(0);
        return false;
    }
    return true;
}

bool AtomicFileWriter::commit() {
    Impl& d = *impl_;
    if (d.handle == INVALID_HANDLE_VALUE) {
        if (!d.error) d.error = NotOpenError();
        return false;
    }
    if (!flush()) return false;
    if (!FlushFileBuffers(d.handle)) {
        fail(0);
        return false;
    }
    CloseHandle(d.handle);
    d.handle = INVALID_HANDLE_VALUE;
    SetFileAttributesW(SystemPath(d.temp).c_str(), FILE_ATTRIBUTE_NORMAL);
    if (!MoveFileExW(SystemPath(d.temp).c_str(), SystemPath(d.target).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        fail(0);
        return false;
    }
    d.temp.clear();
    cur_ = end_ = nullptr;
    return true;
}

void AtomicFileWriter::abort() { discard(); }

const FileError& AtomicFileWriter::error() const { return impl_->error; }

}  // namespace pelm
#endif  // _WIN32
