// The file layer on Windows, for the shell extensions built from the same readers. Paths
// are UTF-8 inside the program and opened as UTF-16, so no name is cut to a code page or
// to 260 characters. Errors carry the system's own codes and English texts.
#ifdef _WIN32
#include "platform/binfile.h"
#include "platform/binfile_os.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace pelm {

namespace {

// Converts in two passes: the first call only measures the UTF-16 length, the second fills a
// string of exactly that size. Empty text returns at once, so the conversion is never asked for
// zero bytes.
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
    // Slashes become backslashes before any prefix is added, because a name with the long-path
    // prefix reaches the file system without the usual separator handling.
    for (wchar_t& c : wide) {
        if (c == L'/') c = L'\\';
    }
    // Only drive-letter names such as C:\dir get the prefix, and only from MAX_PATH characters on;
    // relative and UNC names pass through with just their slashes turned.
    const bool absolute = wide.size() > 2 && wide[1] == L':' && wide[2] == L'\\';
    if (absolute && wide.size() >= MAX_PATH) return L"\\\\?\\" + wide;
    return wide;
}

// Code 0 means no error and gives the empty FileError. The text is asked for in US English first
// and, where that is not installed, in the system's default language; trailing line breaks and
// periods are cut, and with no text at all the message is "System error" and the number.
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

// Must run right after the failing call, before another system call can overwrite the thread's
// last error.
FileError LastError() { return FileErrorFromWin(GetLastError()); }

// A name without a slash lies in the current folder; a slash at index 0 keeps the root, so "/x"
// gives "/" and "C:\a\b.txt" gives "C:\a".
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

// ---- The system calls under the buffers ---------------------------------------------

namespace fileos {

FileError NotOpenError() { return FileError{WinErrorGeneric, "The file is not open"}; }

decltype(&GetFileAttributesExW) GetFileInformation = &GetFileAttributesExW;

// Folders, pipes and devices are refused; a file being written elsewhere may still be read.
Handle OpenRegularForReading(const std::string& path, FileError& error, std::uint64_t& size) {
    // The folder test runs before the open; if the information call itself fails, the open goes
    // ahead and reports its own error.
    const std::wstring name = SystemPath(path);
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (GetFileInformation(name.c_str(), GetFileExInfoStandard, &data) &&
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        error = NotRegularFileError(true);
        return kNoHandle;
    }
    // Sharing read, write and delete lets other programs keep writing, renaming or removing the
    // file while it is read.
    HANDLE h = CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        error = LastError();
        return kNoHandle;
    }
    LARGE_INTEGER bytes{};
    // Anything that is not a disk file, such as a pipe or console, is refused after opening; the
    // size is only taken for disk files.
    if (GetFileType(h) != FILE_TYPE_DISK) {
        error = NotRegularFileError(false);
    } else if (!GetFileSizeEx(h, &bytes)) {
        error = LastError();
    } else {
        size = static_cast<std::uint64_t>(bytes.QuadPart);
        return reinterpret_cast<Handle>(h);
    }
    // Every failure after a successful open reaches this close, so no handle is left behind.
    CloseHandle(h);
    return kNoHandle;
}

void Close(Handle handle) { CloseHandle(reinterpret_cast<HANDLE>(handle)); }

bool ReadFully(Handle handle, char* dst, std::size_t n, std::size_t& got, FileError& error) {
    got = 0;
    while (got < n) {
        const std::size_t left = n - got;
        // At most 1 GiB per call, since ReadFile counts in a DWORD: a 3 GiB request takes three
        // calls.
        const DWORD ask = left > 0x40000000u ? 0x40000000u : static_cast<DWORD>(left);
        DWORD r = 0;
        if (!ReadFile(reinterpret_cast<HANDLE>(handle), dst + got, ask, &r, nullptr)) {
            error = LastError();
            return false;
        }
        // A successful read of zero bytes is the end of the file, so the loop ends with got below
        // n and still returns true.
        if (r == 0) break;
        got += r;
    }
    return true;
}

bool Seek(Handle handle, std::uint64_t position, FileError& error) {
    LARGE_INTEGER to{};
    to.QuadPart = static_cast<LONGLONG>(position);
    if (!SetFilePointerEx(reinterpret_cast<HANDLE>(handle), to, nullptr, FILE_BEGIN)) {
        error = LastError();
        return false;
    }
    return true;
}

bool WriteFully(Handle handle, const char* src, std::size_t n, FileError& error) {
    while (n > 0) {
        const DWORD ask = n > 0x40000000u ? 0x40000000u : static_cast<DWORD>(n);
        DWORD w = 0;
        if (!WriteFile(reinterpret_cast<HANDLE>(handle), src, ask, &w, nullptr)) {
            error = LastError();
            return false;
        }
        // A call that succeeds yet writes nothing is reported as a full disk, which keeps the loop
        // from spinning forever.
        if (w == 0) {
            error = FileErrorFromWin(ERROR_DISK_FULL);
            return false;
        }
        src += w;
        n -= w;
    }
    return true;
}

}  // namespace fileos

// A folder gets the system's own access-denied code and text; a pipe, socket or device gets
// WinErrorAccessDenied with a text that names it.
FileError NotRegularFileError(bool isFolder) {
    if (isFolder) return FileErrorFromWin(ERROR_ACCESS_DENIED);
    return FileError{WinErrorAccessDenied, "Not a regular file (a pipe, socket or device)"};
}

// An empty path or a failing information call returns the default PathInfo. Only entries that are
// neither folders nor devices count as regular files and get a size, capped at INT64_MAX for the
// signed field.
PathInfo QueryPathInfo(const std::string& path) {
    PathInfo info;
    if (path.empty()) return info;
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!fileos::GetFileInformation(SystemPath(path).c_str(), GetFileExInfoStandard, &data)) return info;
    info.exists = true;
    info.isFolder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    info.isRegularFile = !info.isFolder && (data.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) == 0;
    if (info.isRegularFile) {
        const std::uint64_t bytes = (std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
        info.size = static_cast<std::int64_t>(std::min<std::uint64_t>(bytes, INT64_MAX));
    }
    // FILETIME counts 100 ns from 1601-01-01 UTC; a time the system clock cannot hold
    // (its nanoseconds reach from 1677 to 2262) is left out rather than overflowed.
    const std::uint64_t ticks =
        (std::uint64_t{data.ftLastWriteTime.dwHighDateTime} << 32) | data.ftLastWriteTime.dwLowDateTime;
    // Ticks from the FILETIME start to 1970-01-01; reach is the span of int64 nanoseconds in 100
    // ns ticks.
    constexpr std::int64_t ticksTo1970 = 116444736000000000;
    constexpr std::int64_t reach = INT64_MAX / 100;
    // Zero ticks means no time. The upper bound is tested on the unsigned ticks before the
    // subtraction and the lower one after it, so neither step overflows.
    if (ticks != 0 && ticks <= static_cast<std::uint64_t>(ticksTo1970 + reach)) {
        using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10000000>>;
        const std::int64_t since1970 = static_cast<std::int64_t>(ticks) - ticksTo1970;
        if (since1970 >= -reach) {
            info.lastWrite = std::chrono::system_clock::time_point(
                std::chrono::duration_cast<std::chrono::system_clock::duration>(Ticks(since1970)));
        }
    }
    return info;
}

// Runs the same checks as the buffered reader, then hands the handle to the C runtime as a
// descriptor wrapped in a FILE*. size is only written on success and when not null.
std::FILE* OpenFileForReading(const std::string& path, FileError& error, std::uint64_t* size) {
    error = {};
    std::uint64_t bytes = 0;
    const fileos::Handle handle = fileos::OpenRegularForReading(path, error, bytes);
    if (handle == fileos::kNoHandle) return nullptr;
    const int fd = _open_osfhandle(handle, _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        error = FileErrorFromErrno(errno);
        fileos::Close(handle);
        return nullptr;
    }
    std::FILE* file = _fdopen(fd, "rb");
    if (file == nullptr) {
        error = FileErrorFromErrno(errno);
        // Once the descriptor exists it owns the handle, so closing the descriptor closes both and
        // the handle is not closed again.
        _close(fd);
        return nullptr;
    }
    if (size != nullptr) *size = bytes;
    return file;
}

// errno values become codes through WinErrorFromErrno; the text is the C library's.
FileError FileErrorFromErrno(int err) {
    if (err == 0) return {};
    return FileError{WinErrorFromErrno(err), std::strerror(err)};
}

FileError FileErrorFromErrno(int err, const std::string& /*path*/) { return FileErrorFromErrno(err); }

// ---- AtomicFileWriter ---------------------------------------------------------------

// Written to a hidden file beside the target, then moved over it: a failed save leaves
// the old file as it was. The temporary file is opened without sharing, so a second save
// of the same target at the same time fails instead of mixing the two.

void AtomicFileWriter::discard() {
    // Closes the temporary file before deleting it, since it was opened without sharing and the
    // delete would fail while it is open.
    Impl& d = *impl_;
    if (d.handle != fileos::kNoHandle) fileos::Close(d.handle);
    d.handle = fileos::kNoHandle;
    if (!d.temp.empty()) DeleteFileW(SystemPath(d.temp).c_str());
    d.temp.clear();
    cur_ = end_ = nullptr;
}

bool AtomicFileWriter::open(const std::string& targetPath) {
    abort();
    Impl& d = *impl_;
    d.error = {};
    if (targetPath.empty()) {
        d.error = FileErrorFromWin(ERROR_FILE_NOT_FOUND);
        return false;
    }
    // An existing target that is a folder or read-only is refused before any temporary file is
    // made; a target that does not exist yet is allowed, and any other attribute failure is
    // reported.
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
    // The temporary file sits in the target's own folder, so the final move stays on one volume.
    const std::string temp = ParentFolder(targetPath) + "\\" + SaveTemporaryName(BaseName(targetPath));
    // A dead save's remains are replaced; a live save holds its file open and keeps it.
    HANDLE h = CreateFileW(SystemPath(temp).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_HIDDEN, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        d.error = LastError();
        return false;
    }
    // Allocated on the first open and kept for later saves with the same writer; the whole buffer
    // is free for writing.
    if (!d.buffer) d.buffer = std::make_unique<char[]>(fileos::kBufferSize);
    d.handle = reinterpret_cast<fileos::Handle>(h);
    d.temp = temp;
    d.target = targetPath;
    cur_ = d.buffer.get();
    end_ = cur_ + fileos::kBufferSize;
    return true;
}

bool AtomicFileWriter::commit() {
    Impl& d = *impl_;
    // A writer that is not open keeps any error it already has and otherwise gets NotOpenError.
    if (d.handle == fileos::kNoHandle) {
        if (!d.error) d.error = fileos::NotOpenError();
        return false;
    }
    if (!flush()) return false;
    // Forces the file's bytes to disk before the rename, so the target does not end up naming
    // bytes still held only in the system's cache.
    if (!FlushFileBuffers(reinterpret_cast<HANDLE>(d.handle))) {
        fail(LastError());
        return false;
    }
    // Closed before the move, since a handle opened without sharing would block the rename; the
    // hidden attribute is dropped so the target does not become hidden.
    fileos::Close(d.handle);
    d.handle = fileos::kNoHandle;
    SetFileAttributesW(SystemPath(d.temp).c_str(), FILE_ATTRIBUTE_NORMAL);
    if (!MoveFileExW(SystemPath(d.temp).c_str(), SystemPath(d.target).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        fail(LastError());
        return false;
    }
    // With temp cleared, a later discard cannot delete this name, which is now the target's.
    d.temp.clear();
    cur_ = end_ = nullptr;
    return true;
}

// ---- Leftovers of killed saves -------------------------------------------------------

namespace {

// The reverse of Widen, in the same two passes.
std::string Narrow(const std::wstring& wide) {
    if (wide.empty()) return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr,
                                      nullptr);
    std::string text(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), n, nullptr, nullptr);
    return text;
}

struct FolderEntry {
    std::wstring name;
    DWORD attributes;
    FILETIME written;
};

}  // namespace

// Lists the folder, sorts it by name and, for each entry, finds by binary search the temporary
// name its save would use. A temporary file is deleted only when each entry mapping to it is a
// plain file, not a folder or reparse point, written after it. An empty folder name or failing
// listing gives 0; the result counts only deletes that succeeded.
int RemoveSaveLeftovers(const std::string& folder) {
    if (folder.empty()) return 0;
    const std::wstring base = SystemPath(folder) + L"\\";
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((base + L"*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return 0;
    std::vector<FolderEntry> entries;
    do {
        entries.push_back({found.cFileName, found.dwFileAttributes, found.ftLastWriteTime});
    } while (FindNextFileW(search, &found));
    FindClose(search);
    const auto byName = [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; };
    std::sort(entries.begin(), entries.end(), byName);
    const DWORD notPlain = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;
    // Per temporary file (by its index): whether every file whose save writes under its
    // name is a plain file written after it.
    std::vector<int> state(entries.size(), 0);  // 0 no owner, 1 overtaken so far, -1 keep
    for (const FolderEntry& entry : entries) {
        if (entry.name == L"." || entry.name == L"..") continue;
        // Names pass through UTF-8 because SaveTemporaryName works on UTF-8 text.
        const FolderEntry key{Widen(SaveTemporaryName(Narrow(entry.name))), 0, {}};
        const auto temp = std::lower_bound(entries.begin(), entries.end(), key, byName);
        // Skips entries whose temporary file is absent, and a name that maps to itself.
        if (temp == entries.end() || temp->name != key.name || temp->name == entry.name) continue;
        int& s = state[static_cast<std::size_t>(temp - entries.begin())];
        const bool overtaken = (temp->attributes & notPlain) == 0 && (entry.attributes & notPlain) == 0 &&
                               CompareFileTime(&temp->written, &entry.written) < 0;
        // One entry that is not overtaken sets -1 for good. A temporary file written at 10:00
        // beside a target written at 10:05 becomes 1 and is removed; written at 10:10 it is kept.
        s = (s >= 0 && overtaken) ? 1 : -1;
    }
    int removed = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // A live save holds its file open without sharing, so the delete fails for it.
        if (state[i] == 1 && DeleteFileW((base + entries[i].name).c_str())) ++removed;
    }
    return removed;
}

}  // namespace pelm
#endif  // _WIN32
