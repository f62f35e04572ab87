/*
 * Tests the file layer: errno-to-Windows-code mapping, the buffered BinaryReader, the
 * AtomicFileWriter that writes a hidden "." + name + ".tmp" file and puts it in place on commit,
 * and RemoveSaveLeftovers, which clears such files left by killed saves. Each TEST_F gets a fresh
 * temporary folder from FileTest. Contents come from a fixed pseudo-random pattern, so a reader
 * that drops or reorders bytes shows up as a mismatch. Writer tests check the target and the exact
 * folder listing after each step, so any stray temporary file fails them.
 */
#include "platform/binfile.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/inifile.h"
#include "support/test_support.h"

namespace fs = std::filesystem;

namespace pelm {
namespace {

using test::FileText;
using test::FolderNames;
using test::PutText;

// Fixture: each test owns one temporary folder, and path() turns a bare name into a path inside
// it.
class FileTest : public ::testing::Test {
public:
    std::string path(const std::string& name) const { return folder.file(name); }

    test::TempFolder folder;
};

// Fills n bytes from a 32-bit linear congruential generator seeded with 12345 and keeps the top
// byte of each state, so a given n always yields the same bytes. Example: the first state is
// 3554416254, so the first byte is 211.
std::string PatternBytes(std::size_t n) {
    std::string s(n, '\0');
    std::uint32_t x = 12345;
    for (char& c : s) {
        // Unsigned arithmetic wraps modulo 2^32, which the generator relies on.
        x = x * 1103515245u + 12345u;
        c = static_cast<char>(x >> 24);
    }
    return s;
}

// Each errno the table names must map to its Windows code, and an errno not named, such as EIO,
// falls to WinErrorGeneric.
TEST(WinErrorFromErrno, MapsTheErrnoValuesTheErrorTextsHintOn) {
    const struct {
        int err;
        int code;
    } cases[] = {
        {0, WinErrorNone},           {ENOENT, WinErrorFileNotFound},
        {ENOTDIR, WinErrorPathNotFound}, {EMFILE, WinErrorTooManyOpenFiles},
        {ENFILE, WinErrorTooManyOpenFiles}, {EACCES, WinErrorAccessDenied},
        {EPERM, WinErrorAccessDenied}, {EISDIR, WinErrorAccessDenied},
        {EROFS, WinErrorWriteProtect}, {ENOSPC, WinErrorDiskFull},
        {EFBIG, WinErrorDiskFull},     {ENAMETOOLONG, WinErrorInvalidName},
        {EINVAL, WinErrorInvalidName}, {EIO, WinErrorGeneric},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WinErrorFromErrno(c.err), c.code) << "errno " << c.err;
    }
    // The message of a FileError is the system's text for the errno.
    EXPECT_EQ(FileErrorFromErrno(ENOENT).message, "No such file or directory");
    // An error built from errno 0 tests false, so FileError converts to bool as "an error
    // occurred".
    EXPECT_FALSE(FileErrorFromErrno(0));
}

TEST_F(FileTest, ReaderHandsOutEveryByteAcrossBufferBoundaries) {
    // Record sizes of the training file mixed with blocks larger than the buffer.
    const std::string data = PatternBytes(300000);
    PutText(path("data.bin"), data);
    BinaryReader r;
    ASSERT_TRUE(r.open(path("data.bin")));
    EXPECT_EQ(r.size(), data.size());
    const std::size_t sizes[] = {4, 3, 84, 163, 259, 70000, 1, 2380, 131072};
    std::string got;
    // The bound keeps every read in this loop whole, so each must succeed and lastCount must equal
    // its size.
    for (std::size_t i = 0; got.size() + sizes[i % 9] <= data.size(); ++i) {
        std::string chunk(sizes[i % 9], '\0');
        ASSERT_TRUE(r.read(chunk.data(), chunk.size())) << "at " << got.size();
        EXPECT_EQ(r.lastCount(), chunk.size());
        got += chunk;
        EXPECT_EQ(r.position(), got.size());
    }
    // remaining() must be exactly what position() has not reached, or this last read would fail or
    // leave bytes behind.
    std::string rest(r.remaining(), '\0');
    ASSERT_TRUE(r.read(rest.data(), rest.size()));
    got += rest;
    EXPECT_TRUE(got == data);
    EXPECT_TRUE(r.eof());
}

// A read asking for more than is left returns false but still fills the bytes that exist, counts
// them in lastCount and sets eof, not error().
TEST_F(FileTest, ShortReadKeepsTheBytesThatCameAndReportsNoError) {
    const struct {
        const char* what;
        std::size_t fileSize;
        std::size_t first;  // bytes read before the short read
        std::size_t asked;  // the short read
    } cases[] = {
        {"within the buffer", 10, 4, 10},
        {"a block of 64 KiB from one byte less", 65535, 0, 65536},
        {"a large block from a file of more than the buffer", 70000, 0, 100000},
        {"a large block after buffered bytes", 70000, 4, 100000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string data = PatternBytes(c.fileSize);
        PutText(path("short.bin"), data);
        BinaryReader r;
        ASSERT_TRUE(r.open(path("short.bin")));
        // The short read writes from buf's start again, over the first read. So the comparison
        // below checks buf[0..came) against data from offset first. Example: 70000 bytes with 4
        // read first gives came = 69996.
        std::string buf(c.asked, '\0');
        if (c.first > 0) {
            ASSERT_TRUE(r.read(buf.data(), c.first));
        }
        EXPECT_FALSE(r.read(buf.data(), c.asked));
        const std::size_t came = c.fileSize - c.first;
        EXPECT_EQ(r.lastCount(), came);
        EXPECT_TRUE(buf.compare(0, came, data, c.first, came) == 0);
        EXPECT_EQ(r.position(), c.fileSize);
        EXPECT_TRUE(r.eof());
        EXPECT_FALSE(r.error());
        // Once at the end, even a one-byte read fails and counts nothing.
        EXPECT_FALSE(r.read(buf.data(), 1));
        EXPECT_EQ(r.lastCount(), 0u);
    }
}

// The read calls this process has made so far, by the kernel's count (one read of its own).
long ReadCallsSoFar() {
    // Reads /proc/self/io and returns its syscr counter, or -1 when the file, its contents or the
    // field are missing.
    char text[4096];
    const int fd = ::open("/proc/self/io", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    const ssize_t n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (n <= 0) return -1;
    text[n] = '\0';
    // The number starts right after the six characters of "syscr:", and strtol skips the space
    // before it.
    const char* at = std::strstr(text, "syscr:");
    return at == nullptr ? -1 : std::strtol(at + 6, nullptr, 10);
}

// Sizes from 1 to 4096 bytes must each take one read call with no extra call to see the end.
TEST_F(FileTest, AFileSmallerThanTheFirstFillIsReadByOneCall) {
    // A file list reads the headers of thousands of small files: no second, empty read
    // to find their end.
    for (const std::size_t size : {std::size_t{1}, std::size_t{2100}, std::size_t{4095}, std::size_t{4096}}) {
        SCOPED_TRACE(size);
        const std::string data = PatternBytes(size);
        PutText(path("small.bin"), data);
        BinaryReader r;
        ASSERT_TRUE(r.open(path("small.bin")));
        const long before = ReadCallsSoFar();
        ASSERT_GE(before, 0) << "no read count in /proc/self/io";
        std::string got(size, '\0');
        ASSERT_TRUE(r.read(got.data(), got.size()));
        // The 1 taken off is the read that the second ReadCallsSoFar makes of /proc/self/io.
        const long calls = ReadCallsSoFar() - before - 1;
        EXPECT_EQ(calls, 1);
        EXPECT_TRUE(got == data);
        EXPECT_TRUE(r.eof());
    }
}

// The file holds 10 bytes at open and 20 by the first read. All three cases must then read all 20,
// so the reader must not cap its reads at the size seen at open.
TEST_F(FileTest, AFileGrownAfterOpeningIsReadToItsNewEnd) {
    const std::string data = PatternBytes(20);
    const struct {
        const char* what;
        std::size_t first;  // bytes read before the rest
    } cases[] = {{"all at once", 0}, {"within the first size", 5}, {"exactly the first size", 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PutText(path("grow.bin"), data.substr(0, 10));
        BinaryReader r;
        ASSERT_TRUE(r.open(path("grow.bin")));
        // PutText rewrites the same file, per the comment on this line, so the reader's open
        // descriptor sees the longer file.
        PutText(path("grow.bin"), data);  // rewritten in place: the open file grows
        std::string got(20, '\0');
        if (c.first > 0) {
            ASSERT_TRUE(r.read(got.data(), c.first));
        }
        EXPECT_TRUE(r.read(got.data() + c.first, 20 - c.first));
        EXPECT_TRUE(got == data);
    }
}

// skip and seek refuse to leave the file. A failed skip stops at the end, while a failed seek
// keeps the old position.
TEST_F(FileTest, SkipAndSeekStayInsideTheFile) {
    PutText(path("s.bin"), "abcdefghij");
    BinaryReader r;
    ASSERT_TRUE(r.open(path("s.bin")));
    char c = 0;
    EXPECT_TRUE(r.skip(3));
    ASSERT_TRUE(r.read(&c, 1));
    EXPECT_EQ(c, 'd');
    // From position 4, skipping 100 would pass the 10-byte end, so it fails and leaves the
    // position at 10.
    EXPECT_FALSE(r.skip(100));  // past the end: false, left at the end
    EXPECT_EQ(r.position(), 10u);
    // A skip of UINT64_MAX would overflow if added to the position, and it must still fail.
    EXPECT_FALSE(r.skip(UINT64_MAX));
    EXPECT_TRUE(r.seek(1));
    ASSERT_TRUE(r.read(&c, 1));
    EXPECT_EQ(c, 'b');
    // After reading 'b' the position is 2. Seeking to 11 is past the end, so it fails and the
    // position stays 2, while seeking to 10, the end itself, is allowed.
    EXPECT_FALSE(r.seek(11));
    EXPECT_EQ(r.position(), 2u);
    EXPECT_TRUE(r.seek(10));
    EXPECT_TRUE(r.eof());
}

// The size is 5 GiB plus 7 bytes. If the size were held in 32 bits it would come out as 1 GiB + 7,
// and seeking near the end would miss.
TEST_F(FileTest, SizeAndPositionAreSixtyFourBit) {
    // A sparse file past 4 GiB takes no disk space.
    const std::uint64_t size = 5ull * 1024 * 1024 * 1024 + 7;
    {
        std::ofstream(path("big.bin")).put('x');
    }
    // truncate extends the one-byte file to the full size without writing data, so the last three
    // bytes read as zeros.
    ASSERT_EQ(::truncate(path("big.bin").c_str(), static_cast<off_t>(size)), 0);
    BinaryReader r;
    ASSERT_TRUE(r.open(path("big.bin")));
    EXPECT_EQ(r.size(), size);
    ASSERT_TRUE(r.seek(size - 3));
    char buf[3] = {1, 1, 1};
    ASSERT_TRUE(r.read(buf, 3));
    // Bytes past the written 'x' are a hole and read as zero, which replaces the 1s the buffer
    // started with.
    EXPECT_EQ(buf[0] | buf[1] | buf[2], 0);
    EXPECT_EQ(r.position(), size);
}

// A failed open leaves the reader closed and sets an error() with the expected code and a message.
TEST_F(FileTest, OpenFailuresCarryTheWindowsCodes) {
    PutText(path("plain"), "x");
    fs::create_directory(path("folder"));
    const struct {
        const char* what;
        std::string file;
        int code;
    } cases[] = {
        {"missing file", path("missing.vtg"), WinErrorFileNotFound},
        {"missing folder", path("nofolder/x.vtg"), WinErrorPathNotFound},
        {"a folder", path("folder"), WinErrorAccessDenied},
        {"a file used as a folder", path("plain/x.vtg"), WinErrorPathNotFound},
    };
    for (const auto& c : cases) {
        BinaryReader r;
        EXPECT_FALSE(r.open(c.file)) << c.what;
        EXPECT_FALSE(r.isOpen()) << c.what;
        EXPECT_EQ(r.error().code, c.code) << c.what;
        EXPECT_FALSE(r.error().message.empty()) << c.what;
    }
}

// BinaryReader, OpenFileForReading and IniFile::load are each given a pipe, a device and a folder
// under the same name. Each must refuse with AccessDenied and the message of NotRegularFileError.
TEST_F(FileTest, EveryOpenForReadingRefusesPipesDevicesAndFoldersAtOnce) {
    const struct {
        const char* what;
        std::function<FileError(const std::string&)> open;  // the error of the refused open
    } readers[] = {
        {"BinaryReader",
         [](const std::string& f) {
             BinaryReader r;
             return r.open(f) ? FileError{} : r.error();
         }},
        {"OpenFileForReading",
         [](const std::string& f) {
             FileError error;
             if (std::FILE* file = OpenFileForReading(f, error)) std::fclose(file);
             return error;
         }},
        {"IniFile",
         [](const std::string& f) {
             IniFile ini;
             return ini.load(f) ? FileError{} : ini.error();
         }},
    };
    const test::Irregular kinds[] = {test::Irregular::Pipe, test::Irregular::Device,
                                     test::Irregular::Folder};
    for (const test::Irregular kind : kinds) {
        for (const auto& reader : readers) {
            SCOPED_TRACE(std::string(reader.what) + " of " + test::IrregularName(kind));
            fs::remove_all(path("x.ini"));
            ASSERT_TRUE(test::MakeIrregular(kind, path("x.ini")));
            FileError error;
            // Each open runs inside test::EndsWithoutWaiting, and that check must be true for
            // every reader and kind.
            EXPECT_TRUE(test::EndsWithoutWaiting(path("x.ini"), [&] { error = reader.open(path("x.ini")); }));
            // NotRegularFileError(true) is used only for a folder. Pipes and devices get the false
            // variant, whose text is checked after the loop.
            const FileError expected = NotRegularFileError(kind == test::Irregular::Folder);
            EXPECT_EQ(error.code, WinErrorAccessDenied);
            EXPECT_EQ(error.message, expected.message);
        }
    }
    EXPECT_EQ(NotRegularFileError(false).message, "Not a regular file (a pipe, socket or device)");
}

// The writer replaces out.vtg only on commit. The new file keeps the old one's 0640 mode, and no
// temporary file is left beside it.
TEST_F(FileTest, CommitReplacesTheFileAndKeepsItsPermissions) {
    const std::string target = path("out.vtg");
    PutText(target, "old contents");
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    const std::string data = PatternBytes(200000);
    AtomicFileWriter w;
    ASSERT_TRUE(w.open(target));
    // Before the commit the previous file is untouched.
    ASSERT_TRUE(w.write(data.data(), 10));
    // The data goes in as writes of 10, 100000 and 99990 bytes, small and large, so buffered and
    // direct writes both reach the file in order.
    ASSERT_TRUE(w.write(data.data() + 10, 100000));
    ASSERT_TRUE(w.write(data.data() + 100010, data.size() - 100010));
    EXPECT_EQ(FileText(target), "old contents");
    ASSERT_TRUE(w.commit()) << w.error().message;
    EXPECT_TRUE(FileText(target) == data);
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    // The exact listing shows the temporary file was put in place or removed, not left behind.
    EXPECT_EQ(folder.names(), std::vector<std::string>{"out.vtg"});
}

// A commit through a symbolic link writes the link's target and leaves the link itself in place.
TEST_F(FileTest, CommitThroughASymbolicLinkKeepsTheLink) {
    PutText(path("real.ini"), "old");
    fs::create_symlink(path("real.ini"), path("link.ini"));
    AtomicFileWriter w;
    ASSERT_TRUE(w.open(path("link.ini")));
    ASSERT_TRUE(w.write("new", 3));
    ASSERT_TRUE(w.commit());
    EXPECT_TRUE(fs::is_symlink(path("link.ini")));
    EXPECT_EQ(FileText(path("real.ini")), "new");
}

// abort() drops the save, and a commit after it returns false. A writer destroyed without a commit
// also leaves the previous file and no temporary file.
TEST_F(FileTest, AbortAndDestructionLeaveThePreviousFile) {
    const std::string target = path("keep.vtg");
    PutText(target, "previous");
    {
        AtomicFileWriter w;
        ASSERT_TRUE(w.open(target));
        ASSERT_TRUE(w.write("replacement", 11));
        w.abort();
        EXPECT_FALSE(w.commit());
    }
    {
        AtomicFileWriter w;
        ASSERT_TRUE(w.open(target));
        ASSERT_TRUE(w.write("replacement", 11));
    }
    EXPECT_EQ(FileText(target), "previous");
    EXPECT_EQ(folder.names(), std::vector<std::string>{"keep.vtg"});
}

// A file already at the temporary name, even a read-only one or a link, must not stop the next
// save. A link must be replaced, not written through, so "other" keeps its text.
TEST_F(FileTest, ATemporaryFileLeftByAnInterruptedSaveIsReplacedByTheNextSave) {
    const struct {
        const char* what;
        std::function<void(FileTest&)> leave;  // what the interrupted save left
    } cases[] = {
        {"a half-written file", [](FileTest& t) { PutText(t.path(".out.vtg.tmp"), "half"); }},
        {"a read-only one",
         [](FileTest& t) {
             PutText(t.path(".out.vtg.tmp"), "half");
             ::chmod(t.path(".out.vtg.tmp").c_str(), 0444);
         }},
        {"a link to another file, which must stay as it is",
         [](FileTest& t) { fs::create_symlink(t.path("other"), t.path(".out.vtg.tmp")); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from an empty folder, so leftovers from the previous case cannot affect
        // it.
        fs::remove_all(folder.path());
        fs::create_directory(folder.path());
        PutText(path("other"), "other");
        PutText(path("out.vtg"), "previous");
        c.leave(*this);
        AtomicFileWriter w;
        ASSERT_TRUE(w.open(path("out.vtg"))) << w.error().message;
        ASSERT_TRUE(w.write("new", 3));
        ASSERT_TRUE(w.commit()) << w.error().message;
        EXPECT_EQ(FileText(path("out.vtg")), "new");
        EXPECT_EQ(FileText(path("other")), "other");
        EXPECT_EQ(folder.names(), (std::vector<std::string>{"other", "out.vtg"}));
    }
}

// Twenty forked children each open a save of pelm.ini, write half of it and are killed with
// SIGKILL. Every attempt must reuse the single temporary name, so one .pelm.ini.tmp remains, and
// the next full save removes it.
TEST_F(FileTest, SavesKilledHalfWayLeaveAtMostOneTemporaryFile) {
    const std::string target = path("pelm.ini");
    PutText(target, "previous");
    const std::string data = PatternBytes(300000);
    for (int kill = 0; kill < 20; ++kill) {
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child signals through the pipe after its half save and then pauses until killed, so
        // it never returns into the test framework.
        if (child == 0) {
            // Half a save, then wait to be killed.
            AtomicFileWriter w;
            const bool ok = w.open(target) && w.write(data.data(), data.size() / 2);
            const char flag = ok ? '1' : '0';
            (void)!::write(ready[1], &flag, 1);
            for (;;) ::pause();
        }
        char flag = 0;
        // The parent waits for the child's flag before killing it, so each kill comes after the
        // temporary file has been written.
        EXPECT_EQ(::read(ready[0], &flag, 1), 1);
        EXPECT_EQ(flag, '1') << "save " << kill;
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        ::close(ready[0]);
        ::close(ready[1]);
    }
    EXPECT_EQ(FileText(target), "previous");
    EXPECT_EQ(folder.names(), (std::vector<std::string>{".pelm.ini.tmp", "pelm.ini"}));
    AtomicFileWriter w;
    ASSERT_TRUE(w.open(target) && w.write("new", 3) && w.commit()) << w.error().message;
    EXPECT_EQ(folder.names(), std::vector<std::string>{"pelm.ini"});
}

// Runs the body with the file size limit set, the way a full disk stops a write.
void WithFileSizeLimit(rlim_t limit, const std::function<void()>& body) {
    // Saves the current file size limit so it can be put back after the body runs.
    rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    small.rlim_cur = limit;
    // With SIGXFSZ ignored, going past the limit makes write fail with EFBIG instead of ending the
    // process. The first test maps EFBIG to WinErrorDiskFull.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    body();
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
}

// Each case must fail with its Windows code, leave any regular target unchanged and leave "sub"
// holding only target.ini, so a failed save leaves no temporary file.
TEST_F(FileTest, FailedSavesKeepThePreviousFileAndLeaveNoTemporaryFile) {
    struct Case {
        const char* what;
        std::function<bool(FileTest&, AtomicFileWriter&)> save;  // false when the save failed
        int code;
    };
    const std::string data = PatternBytes(300000);
    const Case cases[] = {
        {"the disk fills up while writing",
         [&](FileTest& t, AtomicFileWriter& w) {
             bool ok = true;
             // With a 100000-byte limit, writing 300000 bytes fails partway. The writer must
             // report that as a full disk and remove its partial file.
             WithFileSizeLimit(100000, [&] {
                 ok = w.open(t.path("sub/target.ini")) && w.write(data.data(), data.size()) &&
                      w.commit();
             });
             return ok;
         },
         WinErrorDiskFull},
        {"the target's folder is a file",
         [](FileTest& t, AtomicFileWriter& w) {
             return w.open(t.path("sub/target.ini/inner.ini"));
         },
         WinErrorPathNotFound},
        {"the target is a folder",
         [](FileTest& t, AtomicFileWriter& w) {
             fs::remove(t.path("sub/target.ini"));
             fs::create_directories(t.path("sub/target.ini/x"));
             return w.open(t.path("sub/target.ini"));
         },
         WinErrorAccessDenied},
        {"the target becomes a folder before the commit",
         [](FileTest& t, AtomicFileWriter& w) {
             // A failure this early returns true, which fails the expectation, because the case
             // only counts when the commit itself fails.
             if (!w.open(t.path("sub/target.ini")) || !w.write("new", 3)) return true;
             fs::remove(t.path("sub/target.ini"));
             fs::create_directories(t.path("sub/target.ini/x"));
             return w.commit();
         },
         WinErrorAccessDenied},
        {"the target is read-only",
         [](FileTest& t, AtomicFileWriter& w) {
             ::chmod(t.path("sub/target.ini").c_str(), 0444);
             return w.open(t.path("sub/target.ini")) && w.write("new", 3) && w.commit();
         },
         WinErrorAccessDenied},
        {"another save of the target is under way",
         [](FileTest& t, AtomicFileWriter& w) {
             AtomicFileWriter first;
             // If the first open fails, this returns true and fails the case. Otherwise the second
             // writer must fail with SharingViolation while the first is still open.
             return !first.open(t.path("sub/target.ini")) || w.open(t.path("sub/target.ini"));
         },
         WinErrorSharingViolation},
        {"the target's folder is missing",
         [](FileTest& t, AtomicFileWriter& w) { return w.open(t.path("none/target.ini")); },
         WinErrorPathNotFound},
    };
    for (const Case& c : cases) {
        fs::remove_all(path("sub"));
        fs::create_directory(path("sub"));
        PutText(path("sub/target.ini"), "previous");
        AtomicFileWriter w;
        EXPECT_FALSE(c.save(*this, w)) << c.what;
        EXPECT_EQ(w.error().code, c.code) << c.what << ": " << w.error().message;
        // Some cases turn target.ini into a folder, so its contents are compared only while it is
        // still a regular file.
        if (fs::is_regular_file(path("sub/target.ini"))) {
            EXPECT_EQ(FileText(path("sub/target.ini")), "previous") << c.what;
        }
        std::vector<std::string> names = FolderNames(path("sub"));
        EXPECT_EQ(names, std::vector<std::string>{"target.ini"}) << c.what;
    }
}

// ---- Leftovers of killed saves -------------------------------------------------------

// Sets when a file (or a link itself) was last written: seconds after a fixed time,
// and nanoseconds.
void SetWritten(const std::string& path, long seconds, long nanoseconds = 0) {
    // Times are seconds after the fixed base 1700000000 plus a nanosecond part.
    // AT_SYMLINK_NOFOLLOW sets the time of a link itself, not of its target.
    const timespec at{1700000000 + seconds, nanoseconds};
    const timespec times[2] = {at, at};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// A temporary file counts as a leftover only if it is a hidden regular file and is strictly older
// than a regular file of its name. A tie or one nanosecond newer keeps it, and so does a link,
// folder, pipe or missing file on either side.
TEST_F(FileTest, OnlyATemporaryFileOlderThanItsFileIsRemovedAsALeftover) {
    // The file run.vtg is written at 100 s unless a case says otherwise; its temporary
    // file is .run.vtg.tmp.
    const struct {
        const char* what;
        std::function<void(FileTest&)> make;
        bool removed;
    } cases[] = {
        {"a minute older", [](FileTest& t) { SetWritten(t.path(".run.vtg.tmp"), 40); }, true},
        {"a nanosecond older", [](FileTest& t) { SetWritten(t.path(".run.vtg.tmp"), 99, 999999999); }, true},
        {"written at the same time", [](FileTest& t) { SetWritten(t.path(".run.vtg.tmp"), 100); }, false},
        {"a nanosecond newer", [](FileTest& t) { SetWritten(t.path(".run.vtg.tmp"), 100, 1); }, false},
        {"without its file",
         [](FileTest& t) {
             fs::remove(t.path("run.vtg"));
             SetWritten(t.path(".run.vtg.tmp"), 40);
         },
         false},
        {"beside a folder of the file's name",
         [](FileTest& t) {
             fs::remove(t.path("run.vtg"));
             fs::create_directory(t.path("run.vtg"));
             SetWritten(t.path("run.vtg"), 100);
             SetWritten(t.path(".run.vtg.tmp"), 40);
         },
         false},
        {"beside a link of the file's name",
         [](FileTest& t) {
             fs::remove(t.path("run.vtg"));
             fs::create_symlink(t.path("other"), t.path("run.vtg"));
             SetWritten(t.path("run.vtg"), 100);
             SetWritten(t.path(".run.vtg.tmp"), 40);
         },
         false},
        {"a link to an older file",
         [](FileTest& t) {
             fs::remove(t.path(".run.vtg.tmp"));
             fs::create_symlink(t.path("other"), t.path(".run.vtg.tmp"));
             SetWritten(t.path(".run.vtg.tmp"), 40);
         },
         false},
        {"a folder",
         [](FileTest& t) {
             fs::remove(t.path(".run.vtg.tmp"));
             fs::create_directory(t.path(".run.vtg.tmp"));
             SetWritten(t.path(".run.vtg.tmp"), 40);
         },
         false},
        {"a named pipe",
         [](FileTest& t) {
             fs::remove(t.path(".run.vtg.tmp"));
             ASSERT_EQ(::mkfifo(t.path(".run.vtg.tmp").c_str(), 0600), 0);
             SetWritten(t.path(".run.vtg.tmp"), 40);
         },
         false},
        {"not hidden",
         [](FileTest& t) {
             fs::rename(t.path(".run.vtg.tmp"), t.path("run.vtg.tmp"));
             SetWritten(t.path("run.vtg.tmp"), 40);
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(folder.path());
        fs::create_directory(folder.path());
        PutText(path("other"), "other");
        SetWritten(path("other"), 10);
        PutText(path("run.vtg"), "saved");
        SetWritten(path("run.vtg"), 100);
        PutText(path(".run.vtg.tmp"), "half");
        c.make(*this);
        // The folder listing before the clean-up is the expected result, minus .run.vtg.tmp when
        // that case expects it removed.
        const std::vector<std::string> before = folder.names();
        // The return value is the number of leftovers removed, so it is 1 or 0 here.
        EXPECT_EQ(RemoveSaveLeftovers(folder.path().string()), c.removed ? 1 : 0);
        std::vector<std::string> expected = before;
        if (c.removed) std::erase(expected, ".run.vtg.tmp");
        EXPECT_EQ(folder.names(), expected);
        EXPECT_EQ(FileText(path("other")), "other");
    }
}

// The temporary file of an open writer is kept even when it is older than its file. The commit
// then still succeeds and leaves only run.vtg.
TEST_F(FileTest, ATemporaryFileASaveIsWritingIsNoLeftover) {
    PutText(path("run.vtg"), "saved");
    AtomicFileWriter w;
    ASSERT_TRUE(w.open(path("run.vtg")) && w.write("new", 3)) << w.error().message;
    ASSERT_TRUE(fs::exists(path(".run.vtg.tmp")));
    SetWritten(path(".run.vtg.tmp"), 40);
    SetWritten(path("run.vtg"), 100);
    EXPECT_EQ(RemoveSaveLeftovers(folder.path().string()), 0);
    ASSERT_TRUE(w.commit()) << w.error().message;
    EXPECT_EQ(FileText(path("run.vtg")), "new");
    EXPECT_EQ(folder.names(), std::vector<std::string>{"run.vtg"});
}

// A name longer than the part of it the temporary name keeps: the save writes under the
// cut name, and the clean-up finds the leftover there. The cut lies at 200 bytes, moved
// back to the start of a UTF-8 character it would split.
TEST_F(FileTest, TheLeftoverOfALongNamesKilledSaveIsFoundUnderTheNameTheSaveWrites) {
    // The name is "a" followed by 110 two-byte letters, 221 bytes in all. The letters start at odd
    // offsets, so bytes 199 and 200 form one letter. A cut at 200 would split it, so the kept part
    // ends at 199.
    std::string cyrillic = "a";
    for (int i = 0; i < 110; ++i) cyrillic += "\xd0\xb6";  // 221 bytes; byte 200 is inside a letter
    const struct {
        const char* what;
        std::string name;
        // Keeping 200 bytes makes the temporary name at most 205 bytes. A 255-byte name kept whole
        // would need 260.
        std::size_t kept;  // bytes of the name the temporary name keeps
    } cases[] = {
        {"200 bytes, kept whole", std::string(196, 'r') + ".vtg", 200},
        {"201 bytes, the first cut", std::string(197, 'r') + ".vtg", 200},
        {"220 bytes", std::string(216, 'r') + ".vtg", 200},
        {"255 bytes, the longest name", std::string(251, 'r') + ".vtg", 200},
        {"Cyrillic, cut before the letter", cyrillic + ".vtg", 199},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(folder.path());
        fs::create_directory(folder.path());
        // The temporary name is built the same way the writer builds it, with the cut name between
        // "." and ".tmp".
        const std::string temp = "." + c.name.substr(0, c.kept) + ".tmp";
        PutText(path(c.name), "saved");
        {
            AtomicFileWriter w;
            ASSERT_TRUE(w.open(path(c.name)) && w.write("new", 3)) << w.error().message;
            EXPECT_EQ(folder.names(), (std::vector<std::string>{temp, c.name}));
            w.abort();
        }
        // After the abort the temporary file is written again by hand to play the part of a killed
        // save's leftover.
        PutText(path(temp), "half");
        SetWritten(path(temp), 40);
        SetWritten(path(c.name), 100);
        EXPECT_EQ(RemoveSaveLeftovers(folder.path().string()), 1);
        EXPECT_EQ(folder.names(), std::vector<std::string>{c.name});
    }
}

// Two names that begin with the same 200 bytes share a temporary name: its leftover may
// be either one's only copy of a save, so it goes once both files were written after it.
TEST_F(FileTest, ALeftoverTwoLongNamesShareGoesOnlyOnceBothWereWrittenAfterIt) {
    // Both 206-byte names share their first 200 bytes, so both map to the same temporary name.
    const std::string start(200, 'r');
    const std::string temp = "." + start + ".tmp";
    PutText(path(start + "-a.vtg"), "a");
    PutText(path(start + "-b.vtg"), "b");
    PutText(path(temp), "half");
    SetWritten(path(temp), 40);
    SetWritten(path(start + "-a.vtg"), 100);
    // The -b file is written at 30, before the leftover at 40, so the leftover may hold its only
    // save and stays.
    SetWritten(path(start + "-b.vtg"), 30);
    EXPECT_EQ(RemoveSaveLeftovers(folder.path().string()), 0);
    EXPECT_TRUE(fs::exists(path(temp)));
    // Once -b is written at 100, both files are newer than the leftover, so the next clean-up
    // removes it.
    SetWritten(path(start + "-b.vtg"), 100);
    EXPECT_EQ(RemoveSaveLeftovers(folder.path().string()), 1);
    EXPECT_EQ(folder.names(), (std::vector<std::string>{start + "-a.vtg", start + "-b.vtg"}));
}

}  // namespace
}  // namespace pelm
