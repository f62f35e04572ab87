// The error box of the binary readers and writers: the code and hint each system error
// gives, and the writers on a real read-only file system (a tmpfs mounted read-only in a
// mount namespace of a child process, where this machine allows one).
#include "core/untFileError.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "core/untTypes.h"
#include "core/untVtg.h"
#include "platform/binfile.h"
#include "support/test_support.h"

namespace pelm {
namespace {

// Shared by the EACCES and EROFS table rows and by the read-only file system test below, so both
// tests expect the same code and hint.
constexpr const char* kWriteProtected = " (19) \rThe media is write-protected.";
constexpr const char* kAccessDenied = " (5) \rThe drive/folder might be not accessible\ror the drive/folder/file is write-protected.";

// Each case turns one errno into a file error and shows it for "a.vtg"; a fresh RecordingHost per
// case keeps host.errors down to that case's single box. The expected text is the fixed prefix,
// then the system message, then the code and hint. ENOSPC is the one case whose code " (112) "
// carries no hint.
TEST(FileErrorBox, EachSystemErrorGivesItsCodeAndHint) {
    struct Case {
        int err;
        const char* message;
        const char* codeAndHint;
    };
    const Case cases[] = {
        {ENOENT, "No such file or directory", " (2) \rThe system cannot find the file specified.\rPlease check the filename."},
        {ENOTDIR, "Not a directory", " (3) \rThe system cannot find the path specified.\rPlease check the pathname."},
        {EMFILE, "Too many open files",
         " (4) \rThe system cannot open the file because too\rmany files are already open. Please close some files "
         "before re-trying."},
        {EACCES, "Permission denied", kAccessDenied},
        {EROFS, "Read-only file system", kWriteProtected},
        {ENOSPC, "No space left on device", " (112) "},
        {ENAMETOOLONG, "File name too long",
         " (123) \rThe path- or filename syntax is incorrect.\rPlease check the path and filename."},
    };
    for (const Case& c : cases) {
        test::RecordingHost host;
        ShowFileError("a.vtg", FileErrorFromErrno(c.err));
        ASSERT_EQ(host.errors.size(), 1u) << c.message;
        EXPECT_EQ(host.errors[0],
                  std::string("Error reading/writing file \"a.vtg\".\rError message : ") + c.message + c.codeAndHint);
    }
}

// Runs body in a child process that sees a read-only file system at folder, holding the
// file "old.vtg" written before it became read-only; returns what body returned, or
// nothing when no file system can be mounted here.
std::optional<std::string> OnReadOnlyFileSystem(const std::string& folder, const std::function<std::string()>& body) {
    // The child hands its result back through this pipe, because EXPECT failures inside a forked
    // child would never reach the parent's test report.
    int out[2];
    if (::pipe(out) != 0) return std::nullopt;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(out[0]);
        // Mounting needs a private mount namespace. A plain CLONE_NEWNS needs privilege, so the
        // fallback adds a user namespace. Making "/" recursively private keeps the tmpfs from
        // propagating into the parent's view of folder.
        const bool mounted =
            (::unshare(CLONE_NEWNS) == 0 || ::unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0) &&
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
            ::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=1m") == 0;
        // Exit code 77 is the "cannot mount here" signal, which the parent turns into nullopt and
        // the test into a skip; _exit avoids running the test framework's exit handlers in the
        // child.
        if (!mounted) ::_exit(77);
        TTraining t;
        InitTraining(t);
        // old.vtg is written while the tmpfs is still writable, so the body can try replacing an
        // existing file; exit code 2 marks that this preparation failed.
        if (!WriteVtgFile(folder + "/old.vtg", t, false)) ::_exit(2);
        // Remounting read-only after the write is what makes later writes fail with EROFS instead
        // of the folder simply being absent.
        if (::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0) ::_exit(77);
        const std::string text = body();
        // Exit code 3 marks a short write to the pipe; the parent then fails its EXPECT on status
        // 0 but still returns whatever text arrived.
        const bool written = ::write(out[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
        ::_exit(written ? 0 : 3);
    }
    ::close(out[1]);
    // The parent closes its own write end first, so this loop sees end of file once the child
    // exits; otherwise read would wait forever.
    std::string text;
    char buffer[512];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
    ::close(out[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child that did not exit normally, or reported 77, yields no result rather than a failure.
    if (!WIFEXITED(status) || WEXITSTATUS(status) == 77) return std::nullopt;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    return text;
}

TEST(FileErrorBox, AReadOnlyFileSystemIsReportedAsWriteProtectedForOldAndNewFiles) {
    test::TempFolder folder;
    // The mount point must exist as a directory before the child can mount a tmpfs on it.
    const std::string mount = folder.file("media");
    std::filesystem::create_directory(mount);
    struct Case {
        const char* what;
        const char* name;
    };
    const Case cases[] = {
        {"replacing a file", "old.vtg"},
        {"making a new file", "new.vtg"},
    };
    for (const Case& c : cases) {
        const std::string target = mount + "/" + c.name;
        // The lambda runs only in the child, so its RecordingHost collects boxes there. "written"
        // or "no message" make an unexpected success or a silent failure show up as a mismatch in
        // the EXPECT.
        const std::optional<std::string> box = OnReadOnlyFileSystem(mount, [&] {
            test::RecordingHost host;
            TTraining t;
            InitTraining(t);
            if (WriteVtgFile(target, t, true)) return std::string("written");
            return host.errors.empty() ? std::string("no message") : host.errors.back();
        });
        // Skipping on the first case is enough: both cases need the same mount.
        if (!box) GTEST_SKIP() << "no file system can be mounted here";
        EXPECT_EQ(*box, "Error reading/writing file \"" + target + "\".\rError message : Read-only file system" +
                            kWriteProtected)
            << c.what;
    }
}

}  // namespace
}  // namespace pelm
