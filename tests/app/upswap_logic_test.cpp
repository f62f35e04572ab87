// The swap helper: its errors, the wait for the program's lock, the one atomic rename,
// and the real helper program replacing and starting a program of the test's own.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QProcess>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/upswap_logic.h"
#include "support/qt_wait.h"
#include "support/test_support.h"

namespace pelm {
namespace {

// Collects the reports and program starts that RunSwap passes to its seams, so nothing is shown or
// started for real.
struct Recorder {
    std::vector<std::string> reports;
    std::vector<std::string> started;
    TSwapSeams Seams() {
        TSwapSeams seams;
        seams.report = [this](const std::string& text) { reports.push_back(text); };
        // Records the path and reports a start that succeeded, without running the program.
        seams.start = [this](const std::string& program) {
            started.push_back(program);
            return true;
        };
        // The holder in the lock test frees the lock after 400 ms, well inside lockWaitMs.
        seams.minWaitMs = 0;
        seams.lockWaitMs = 5000;
        return seams;
    }
};

// Each case must exit with 1, give exactly its one report, start nothing and leave the old
// program's text as it was.
TEST(Upswap, ReportsMissingParametersAndFiles) {
    test::TempFolder folder;
    const std::string program = folder.file("pelm");
    const std::string swap = folder.file("pelm.$$$");
    struct Case {
        const char* what;
        std::vector<std::string> args;
        bool withProgram;
        bool withSwap;
        std::string report;
    };
    const std::vector<Case> cases = {
        {"no parameter", {}, true, true, "No parameter(s) specified"},
        {"no new copy", {program}, true, false, "File not found : \"" + swap + "\""},
        {"no program", {program}, false, true, "File not found : \"" + program + "\""},
    };
    for (const Case& c : cases) {
        // Both files are removed each round so a file left by the previous case cannot satisfy
        // this one.
        std::filesystem::remove(program);
        std::filesystem::remove(swap);
        if (c.withProgram) test::PutText(program, "old");
        if (c.withSwap) test::PutText(swap, "new");
        Recorder recorder;
        EXPECT_EQ(RunSwap(c.args, recorder.Seams()), 1) << c.what;
        EXPECT_EQ(recorder.reports, std::vector<std::string>{c.report}) << c.what;
        EXPECT_TRUE(recorder.started.empty()) << c.what;
        if (c.withProgram) {
            EXPECT_EQ(test::FileText(program), "old") << c.what;
        }
    }
}

TEST(Upswap, WaitsForTheProgramsLockThenReplacesItInOneStep) {
    test::TempFolder folder;
    const std::string program = folder.file("pelm");
    test::PutText(program, "old");
    test::PutText(folder.file("pelm.$$$"), "new");
    const std::string lock = folder.file("pelm.lock");
    // LOCK_NB makes flock fail at once, instead of blocking, if the file were already locked.
    const int fd = ::open(lock.c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    std::atomic<bool> released{false};
    // After 400 ms the thread checks the program is still old, sets released, then closes fd,
    // which frees the flock.
    std::thread holder([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        // The program is still there, old, while its lock is held.
        EXPECT_EQ(test::FileText(program), "old");
        released = true;
        ::close(fd);
    });
    Recorder recorder;
    // The lock path is the second argument; RunSwap returns only after the holder has closed the
    // descriptor.
    EXPECT_EQ(RunSwap({program, lock}, recorder.Seams()), 0);
    holder.join();
    EXPECT_TRUE(released) << "replaced before the lock was free";
    EXPECT_EQ(test::FileText(program), "new");
    // Only the program and the lock file remain: the ".$$$" copy was renamed onto the program, not
    // copied.
    EXPECT_EQ(test::FolderNames(folder.path()), (std::vector<std::string>{"pelm", "pelm.lock"}));
    EXPECT_EQ(recorder.started, std::vector<std::string>{program});
    EXPECT_TRUE(recorder.reports.empty());
}

TEST(Upswap, KeepsTheProgramWhenTheRenameFails) {
    test::TempFolder folder;
    const std::string program = folder.file("pelm");
    // A folder in the program's place cannot be replaced by a file.
    std::filesystem::create_directory(program);
    // The file inside the folder shows afterwards that the folder's contents survived the failed
    // rename.
    test::PutText(program + "/inside", "keep");
    test::PutText(folder.file("pelm.$$$"), "new");
    Recorder recorder;
    EXPECT_EQ(RunSwap({program}, recorder.Seams()), 1);
    ASSERT_EQ(recorder.reports.size(), 1u);
    // rfind(..., 0) == 0 checks that the report starts with this text; the reason appended after
    // it is not compared.
    EXPECT_EQ(recorder.reports[0].rfind("Error renaming \"" + folder.file("pelm.$$$") + "\" to \"" + program + "\"", 0),
              0u);
    EXPECT_EQ(test::FileText(program + "/inside"), "keep");
    EXPECT_EQ(test::FileText(folder.file("pelm.$$$")), "new");
    EXPECT_TRUE(recorder.started.empty());
}

TEST(Upswap, TheHelperProgramSwapsAndStartsTheNewVersion) {
    test::TempFolder folder;
    const std::string program = folder.file("pelm");
    const std::string marker = folder.file("marker");
    // Each script writes its own word to the marker, so the marker's text tells which version the
    // helper started.
    test::PutText(program, "#!/bin/sh\necho old > '" + marker + "'\n");
    test::PutText(folder.file("pelm.$$$"), "#!/bin/sh\necho new > '" + marker + "'\n");
    // Both get mode 0755; the renamed copy keeps its mode, so the helper can start it.
    std::filesystem::permissions(program, std::filesystem::perms(0755));
    std::filesystem::permissions(folder.file("pelm.$$$"), std::filesystem::perms(0755));
    QProcess helper;
    helper.setProcessChannelMode(QProcess::ForwardedChannels);
    const auto started = std::chrono::steady_clock::now();
    // Only the program path is passed, with no lock file.
    helper.start(QStringLiteral(PELM_BINARY_DIR "/app/upswap"), {QString::fromStdString(program)});
    ASSERT_TRUE(helper.waitForFinished(20000));
    EXPECT_EQ(helper.exitCode(), 0);
    // Even with no lock to wait for, the built helper takes more than 3 s.
    EXPECT_GT(std::chrono::steady_clock::now() - started, std::chrono::seconds(3)) << "waits more than 3 s";
    // The started script runs apart from the helper, so the marker is polled for up to 10 s after
    // the helper has exited.
    ASSERT_TRUE(test::PumpUntil([&] { return test::FileText(marker) == "new\n"; }, 10000));
    EXPECT_FALSE(std::filesystem::exists(folder.file("pelm.$$$")));
}

}  // namespace
}  // namespace pelm
