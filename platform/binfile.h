#pragma once
// Binary file access for the record formats. Every read and write is all-or-nothing:
// a transfer either moves every byte asked for or reports that it did not. Input and
// output errors carry a Windows error code, since the error texts give hints by it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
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
FileError FileErrorFromErrno(int err);

// Buffered reader over one file.
class BinaryReader {
public:
    BinaryReader();
    ~BinaryReader();
    BinaryReader(const BinaryReader&) = delete;
    BinaryReader& operator=(const BinaryReader&) = delete;

    bool open(const std::string& path);  // false with error() set; a folder is refused
    void close();
    bool isOpen() const;

    // All-or-nothing: true when all n bytes came. On a short read the bytes that did
    // come are in dst, lastCount() says how many, and the position is at the end.
    bool read(void* dst, std::size_t n);
    std::size_t lastCount() const;
    bool skip(std::uint64_t n);          // false when fewer than n bytes remain
    bool seek(std::uint64_t position);
    std::uint64_t position() const;
    std::uint64_t size() const;
    std::uint64_t remaining() const;
    bool eof() const;
    const FileError& error() const;      // set by input/output errors, not by short reads

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Writes to a temporary file in the target's folder; commit() flushes it to disk and
// renames it over the target. Until then the previous file stays as it was; a writer
// destroyed without commit removes its temporary file.
class AtomicFileWriter {
public:
    AtomicFileWriter();
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    bool open(const std::string& targetPath);
    bool write(const void* src, std::size_t n);  // all-or-nothing
    bool commit();
    void abort();
    const FileError& error() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace pelm
