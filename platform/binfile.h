#pragma once
// Binary file access for the record formats. Every read and write is all-or-nothing:
// a transfer either moves every byte asked for or reports that it did not. Input and
// output errors carry a Windows error code, since the error texts give hints by it.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

namespace pelm {

// Windows error codes the error texts hint on.
enum WinError : int {
    WinErrorNone = 0,
    WinErrorFileNotFound = 2,
    WinErrorPathNotFound = 3,
    WinErrorTooManyOpenFiles = 4,
    WinErrorAccessDenied = 5,
    WinErrorInvalidDrive = 15,
    WinErrorWriteProtect = 19,
    WinErrorSharingViolation = 32,
    WinErrorHandleEof = 38,
    WinErrorDiskFull = 112,
    WinErrorInvalidName = 123,
    WinErrorGeneric = 31,  // ERROR_GEN_FAILURE, for errno values without a closer match
};

struct FileError {
    int code = WinErrorNone;  // Windows error code
    std::string message;      // the system's text for it
    explicit operator bool() const { return code != WinErrorNone; }
};

int WinErrorFromErrno(int err);
// The message is the untranslated system text for err.
FileError FileErrorFromErrno(int err);
// For errors of an operation on path: a missing file whose folder is missing too gives
// "path not found" (3), as Windows does, instead of "file not found" (2).
FileError FileErrorFromErrno(int err, const std::string& path);

// The error of an open refused because the path is no regular file: a folder gives
// "access denied" as Windows refuses it; a pipe, socket or device says what it is.
FileError NotRegularFileError(bool isFolder);

// What the file system says of a path, links followed: the questions asked of a file
// before it is opened. On Windows they are asked with the same long-path form as the
// open, so a name of 260 characters or more is found by every call, not by the open only.
struct PathInfo {
    bool exists = false;
    bool isFolder = false;
    bool isRegularFile = false;
    std::int64_t size = -1;  // bytes of a regular file; -1 when it cannot be told
    std::optional<std::chrono::system_clock::time_point> lastWrite;
};
PathInfo QueryPathInfo(const std::string& path);

// The one open every reader goes through: a folder, pipe, socket or device is refused
// at once, since opening a pipe waits for a writer and a device's reads need not end.
// A binary stream at the start of the file, or nullptr with error set. size, when
// given, receives the file's size.
std::FILE* OpenFileForReading(const std::string& path, FileError& error,
                              std::uint64_t* size = nullptr);

// Buffered reader over one file.
class BinaryReader {
public:
    BinaryReader();
    ~BinaryReader();
    BinaryReader(const BinaryReader&) = delete;
    BinaryReader& operator=(const BinaryReader&) = delete;

    // false with error() set; refuses what OpenFileForReading refuses.
    bool open(const std::string& path);
    void close();
    bool isOpen() const;

    // All-or-nothing: true when all n bytes came. On a short read the bytes that did
    // come are in dst, lastCount() says how many, and the position is at the end.
    // Inline while the bytes are in the buffer: readers fetch millions of small records.
    bool read(void* dst, std::size_t n) {
        if (n - 1 < static_cast<std::size_t>(end_ - cur_)) {  // 1 <= n <= buffered
            std::memcpy(dst, cur_, n);
            cur_ += n;
            lastCount_ = n;
            return true;
        }
        return readSlow(dst, n);
    }
    std::size_t lastCount() const { return lastCount_; }
    bool skip(std::uint64_t n);          // false when fewer than n bytes remain
    bool seek(std::uint64_t position);
    std::uint64_t position() const;
    std::uint64_t size() const;
    std::uint64_t remaining() const;
    bool eof() const;
    const FileError& error() const;      // set by input/output errors, not by short reads

private:
    bool readSlow(void* dst, std::size_t n);

    struct Impl;
    std::unique_ptr<Impl> impl_;
    const char* cur_ = nullptr;  // next buffered byte
    const char* end_ = nullptr;  // end of the buffered bytes
    std::size_t lastCount_ = 0;
};

// The hidden name a save of the file called name writes under before it renames that
// file over name: ".<name>.tmp", the name cut to its first 200 bytes (at the start of a
// UTF-8 character) so that a long name still leaves room. The save and the removal of
// the leftovers of killed saves both take it from here.
std::string SaveTemporaryName(const std::string& name);

// Writes to a temporary file in the target's folder; commit() flushes it to disk and
// renames it over the target. Until then the previous file stays as it was; a writer
// destroyed without commit removes its temporary file. Each target has one temporary
// name (SaveTemporaryName), so a save killed half-way leaves at most that one file, which
// the next save of the target replaces; while one writer saves a target, a second one
// is refused ("sharing violation"). An existing target that may not be written
// (read-only) is refused with "access denied", as Windows refuses it.
class AtomicFileWriter {
public:
    AtomicFileWriter();
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    bool open(const std::string& targetPath);
    // All-or-nothing. Inline while the bytes fit the buffer.
    bool write(const void* src, std::size_t n) {
        if (n - 1 < static_cast<std::size_t>(end_ - cur_)) {  // 1 <= n <= room left
            std::memcpy(cur_, src, n);
            cur_ += n;
            return true;
        }
        return writeSlow(src, n);
    }
    bool commit();
    void abort();
    const FileError& error() const;

private:
    bool writeSlow(const void* src, std::size_t n);
    bool flush();
    void fail(const FileError& error);
    void discard();

    struct Impl;
    std::unique_ptr<Impl> impl_;
    char* cur_ = nullptr;  // next free byte of the buffer
    char* end_ = nullptr;  // end of the buffer
};

// Removes, in folder, the temporary files of saves that were killed half-way and have
// since been overtaken: each temporary file whose name SaveTemporaryName gives for files
// beside it, all of them plain files written after it. Only such files go. A temporary
// file written after its file stays: it may hold the only copy of a save killed just
// before its rename, and the next save of that file replaces it anyway. So do one whose
// file is missing, one a save holds now, links and anything else that is not a plain
// file. Returns how many were removed.
int RemoveSaveLeftovers(const std::string& folder);

}  // namespace pelm
