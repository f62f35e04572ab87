/*
 * Tests the recursive search for session files. SearchCalendarFolder walks a folder, returns
 * CalendarEntry results holding a path and a date, reports how many it found through an optional
 * atomic counter, and stops when its cancel flag is set. CalendarSearch runs the same search in
 * the background through Start, then Running, Done, Count and Take, or Cancel. A fixture mixes
 * three readable sessions with hidden entries, damaged and empty files, a pipe, a device and a
 * symlink loop, and the tests expect exactly those three sessions. A further test checks that four
 * reader threads return the same ordered list as one.
 */
#include "windows/files/calendar_search.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "support/calendar_sessions.h"
#include "support/test_support.h"

namespace pelm {
namespace {

namespace fs = std::filesystem;
using test::At;
using test::WriteSession;

// Keeps the entries' order, so a test can either compare the walk order directly or sort the paths
// first.
std::vector<std::string> Paths(const std::vector<CalendarEntry>& entries) {
    std::vector<std::string> paths;
    for (const CalendarEntry& e : entries) paths.push_back(e.path);
    return paths;
}

// Three sessions among everything a data folder may hold that is no session, or must
// not be looked into.
class CalendarSearchTree : public ::testing::Test {
protected:
    void SetUp() override {
        // "sub/deeper" puts a session two levels down, and ".hidden" is a folder whose session
        // must not be found.
        fs::create_directories(folder.path() / "sub" / "deeper");
        fs::create_directories(folder.path() / ".hidden");
        WriteSession(folder.file("a.vtg"), At(2025, 9, 17, 7, 0), "A");
        WriteSession(folder.file("sub/deeper/b.vtg"), At(2025, 9, 18, 8, 0), "B");
        // latin1 is a member, so it is already initialized when SetUp runs. Its name bytes are not
        // UTF-8, so the search has to carry the raw bytes through.
        WriteSession(latin1, At(2025, 9, 19, 9, 0), "Latin-1 name");
        // Both dot entries hold valid sessions, yet the test expects neither, so any name starting
        // with a dot is left out, whether it is a folder or a file.
        WriteSession(folder.file(".hidden/c.vtg"), At(2025, 9, 20), "hidden");
        WriteSession(folder.file(".dot.vtg"), At(2025, 9, 20), "dot file");
        // Has the .vtg extension but no session content, so the extension alone does not make a
        // session.
        test::PutText(folder.file("damaged.vtg"), "this is no training file at all");
        test::PutText(folder.file("empty.vtg"), "");
        test::PutText(folder.file("notes.txt"), "text");
        ASSERT_TRUE(test::MakeIrregular(test::Irregular::Pipe, fifo));
        ASSERT_TRUE(test::MakeIrregular(test::Irregular::Device, folder.file("device.vtg")));
        // sub/loop points back at the root, so a walk that followed it would revisit the whole
        // tree again and again.
        ASSERT_EQ(::symlink(folder.path().c_str(), folder.file("sub/loop").c_str()), 0);
    }
    test::TempFolder folder;
    // Members initialize in declaration order, so folder exists before file() is called here and
    // for fifo.
    const std::string latin1 = folder.file("sub/caf\xe9.vtg");  // not UTF-8
    const std::string fifo = folder.file("pipe.vtg");
};

TEST_F(CalendarSearchTree, FindsTheSessionsOnlyThroughLoopsPipesDevicesAndDamagedFiles) {
    std::vector<CalendarEntry> found;
    std::atomic<bool> cancel{false};
    std::atomic<int> count{0};
    // The search runs under EndsWithoutWaiting with the pipe's path, which checks that the search
    // does not block on the pipe.
    ASSERT_TRUE(test::EndsWithoutWaiting(fifo, [&] { found = SearchCalendarFolder(folder.path().string(), cancel, &count); }));
    std::vector<std::string> paths = Paths(found);
    // Sorting removes the walk order. Byte order puts "a.vtg" first, and "sub/caf" before
    // "sub/deeper" because 'c' < 'd'.
    std::sort(paths.begin(), paths.end());
    EXPECT_EQ(paths, (std::vector<std::string>{folder.file("a.vtg"), latin1, folder.file("sub/deeper/b.vtg")}));
    // Only accepted sessions are counted: three, not every file the walk looked at.
    EXPECT_EQ(count.load(), 3);
    for (const CalendarEntry& e : found) {
        EXPECT_TRUE(fs::exists(e.path)) << e.path;  // the name's own bytes
        // A non-zero date shows it was read from the session rather than left at its default.
        EXPECT_NE(e.date, 0.0);
    }
}

TEST_F(CalendarSearchTree, ARunningSearchEndsWithItsResultOrIsCancelledWithout) {
    CalendarSearch search;
    EXPECT_FALSE(search.Running());
    search.Start(folder.path().string());
    EXPECT_TRUE(search.Running());
    // Polls Done once a millisecond until the background search has finished.
    ASSERT_TRUE(test::EndsWithoutWaiting(fifo, [&] {
        while (!search.Done()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }));
    EXPECT_EQ(search.Count(), 3);
    // Take hands the result over once. The second Take below returns an empty list, and Running
    // reports false afterwards.
    EXPECT_EQ(search.Take().size(), 3u);
    EXPECT_FALSE(search.Running());
    EXPECT_TRUE(search.Take().empty());

    search.Start(folder.path().string());
    // Cancelling right after Start leaves Running and Done both false, so code polling Done has to
    // check Running as well or it would wait forever.
    search.Cancel();
    EXPECT_FALSE(search.Running());
    EXPECT_FALSE(search.Done());
    EXPECT_TRUE(search.Take().empty());

    std::atomic<bool> cancelled{true};
    // With the flag already set before the call, the search returns nothing.
    EXPECT_TRUE(SearchCalendarFolder(folder.path().string(), cancelled).empty());
}

// One session plus 300 copies spread over three folders. The last argument gives the number of
// readers, and four of them must reproduce the single reader's list exactly.
TEST(CalendarSearch, SeveralReadersGiveTheOneReadersResultInTheWalksOrder) {
    test::TempFolder folder;
    for (const char* sub : {"2024", "2025", "2025/old"}) fs::create_directories(folder.path() / sub);
    WriteSession(folder.file("2025/a.vtg"), At(2025, 1, 2), "first");
    for (int i = 0; i < 300; ++i) {
        // i % 3 sends i = 0, 3, …, 297 to "2024" (s1000 … s1297), i = 1, 4, …, 298 to "2025"
        // (s1001 … s1298), and the rest to "2025/old", which gives 100 files in each.
        const std::string sub = i % 3 == 0 ? "2024" : i % 3 == 1 ? "2025" : "2025/old";
        fs::copy_file(folder.file("2025/a.vtg"), folder.file(sub + "/s" + std::to_string(1000 + i) + ".vtg"));
    }
    std::atomic<bool> cancel{false};
    std::atomic<int> count{0};
    // nullptr counts nothing here, so the count checked below comes from the four-reader run
    // alone.
    const std::vector<std::string> one = Paths(SearchCalendarFolder(folder.path().string(), cancel, nullptr, 1));
    const std::vector<std::string> four = Paths(SearchCalendarFolder(folder.path().string(), cancel, &count, 4));
    ASSERT_EQ(one.size(), 301u);
    EXPECT_EQ(four, one);
    EXPECT_EQ(count.load(), 301);
    // Name order, a folder's files before its subfolders' when their names come first.
    EXPECT_EQ(one.front(), folder.file("2024/s1000.vtg"));
    // 2024's 100 files take indices 0 to 99, and "a.vtg" is first in 2025, so it lands at index
    // 100.
    EXPECT_EQ(one[100], folder.file("2025/a.vtg"));
    // "old" sorts between "a.vtg" and "s…", so 2025/old's files come before the s-files of 2025,
    // and s1298 ends the list.
    EXPECT_EQ(one.back(), folder.file("2025/s1298.vtg"));
}

TEST(CalendarSearch, AFolderThatIsNotThereFindsNothing) {
    std::atomic<bool> cancel{false};
    // A missing folder and an empty path both give an empty result rather than an error.
    EXPECT_TRUE(SearchCalendarFolder("/nonexistent/pelm/calendar", cancel).empty());
    EXPECT_TRUE(SearchCalendarFolder("", cancel).empty());
}

}  // namespace
}  // namespace pelm
