#pragma once
// Inside the file layer: what each system provides (binfile.cpp on POSIX, binfile_win32.cpp
// on Windows) under the buffering that binfile_buffer.cpp shares between them.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#ifdef _WIN32
#include <windows.h>
#endif

#include "platform/binfile.h"

namespace pelm::fileos {

// A descriptor on POSIX, a HANDLE on Windows; -1 is "none" on both.
using Handle = std::intptr_t;
constexpr Handle kNoHandle = -1;

// Large enough that whole-file readers built on small record reads stay close to the
// speed of one plain read of the same bytes.
constexpr std::size_t kBufferSize = 64 * 1024;
// The first fill after opening or moving reads no more than this: a reader that wants a
// file's first record (a header for a file list) should not copy the rest of the file.
constexpr std::size_t kFirstFill = 4 * 1024;

// Opens a regular file for reading without waiting on a pipe; folders, pipes and
// devices are refused. kNoHandle with error set on failure.
Handle OpenRegularForReading(const std::string& path, FileError& error, std::uint64_t& size);
void Close(Handle handle);
// Reads until n bytes came or the file ended (true), or fails (false, error set); got
// counts the bytes that came either way.
bool ReadFully(Handle handle, char* dst, std::size_t n, std::size_t& got, FileError& error);
bool Seek(Handle handle, std::uint64_t position, FileError& error);
bool WriteFully(Handle handle, const char* src, std::size_t n, FileError& error);

FileError NotOpenError();

#ifdef _WIN32
// The file-information call, always given the long-path form of a name (as the open is).
// Tests put a stand-in here to see the form each call gets.
extern decltype(&GetFileAttributesExW) GetFileInformation;
#endif

}  // namespace pelm::fileos

namespace pelm {

// The buffered bytes run from buffer to end_; cur_ (in the class itself, for the inline
// fast path of read) is the next one to hand out.
// A reader that wants no more than a file's first record (a file list reading thousands of
// headers) makes do with the small buffer: the large one is allocated once reading goes on.
struct BinaryReader::Impl {
    fileos::Handle handle = fileos::kNoHandle;
    char* buffer = first;  // first or large, whichever is in use
    std::unique_ptr<char[]> large;
    std::uint64_t filePos = 0;  // file offset just past the buffered bytes
    std::uint64_t size = 0;
    std::size_t nextFill = fileos::kFirstFill;  // bytes the next buffer fill asks for at least
    FileError error;
    char first[fileos::kFirstFill];

    // The buffer for a fill of n bytes (the buffered bytes are spent by then).
    char* bufferFor(std::size_t n) {
        if (n > fileos::kFirstFill && buffer == first) {
            if (!large) large = std::make_unique_for_overwrite<char[]>(fileos::kBufferSize);
            buffer = large.get();
        }
        return buffer;
    }
};

// The bytes from buffer to cur_ (in the class, for the inline fast path of write) are
// waiting to be written to the temporary file, which replaces target at commit.
struct AtomicFileWriter::Impl {
    fileos::Handle handle = fileos::kNoHandle;
    std::string target;
    std::string temp;
    std::unique_ptr<char[]> buffer;
    FileError error;

    bool createTemp(const std::string& folder, const std::string& base);
};

}  // namespace pelm
