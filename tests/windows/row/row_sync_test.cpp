/*
 * These tests cover a handshake through a shared folder. A client's Begin writes a "<name>.wt"
 * marker there. If a live marker already holds the name, it takes "name (2)", "name (3)" and so
 * on, and it replaces stale markers. The server lists the waiting markers, and either renames them
 * to ".go" or deletes them. The client's Check then reports Waiting, Go or Vanished. Once the
 * client finishes, it leaves no marker behind. A waiting client also keeps its marker's write time
 * fresh.
 */
#include "windows/row/row_sync.h"

#include <gtest/gtest.h>
#include <unistd.h>  // symlink

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/test_support.h"

namespace pelm {
namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

// An empty marker last written age ago.
void Leave(const test::TempFolder& folder, const std::string& name, std::chrono::seconds age) {
    { std::ofstream file(folder.file(name)); }
    // Backdating the write time is how a marker is made live or stale against kSyncLiveAge.
    fs::last_write_time(folder.file(name), fs::file_time_type::clock::now() - age);
}

TEST(SyncMarkerName, KeepsOnlyWhatAFileNameOnEveryShareMayHold) {
    struct Row {
        std::string text;
        std::string name;
    };
    // The cut counts bytes. The last row holds kSyncBaseNameMax + 1 bytes, and the two-byte
    // character is dropped whole rather than split.
    const std::string longest(kSyncBaseNameMax, 'a');
    // The rows show what is removed: * ? : " < > |, dots, both slashes, control characters and
    // DEL. Spaces, "+" and UTF-8 letters stay. So "../../etc/passwd" cannot leave the folder.
    const std::vector<Row> rows = {
        {"Team A Rower 1", "Team A Rower 1"},
        {"Te*am? A: \"8+\" <x>|y", "Team A 8+ xy"},
        {"a.b/c\\d", "abcd"},
        {"../../etc/passwd", "etcpasswd"},
        {std::string("tab\there\nnew\x7f" "line\x01"), "tabherenewline"},
        {"Roeier \xC3\xA9\xC3\xA9n", "Roeier \xC3\xA9\xC3\xA9n"},
        {longest, longest},
        {longest + "b", longest},
        // A two-byte character across the cut goes whole.
        {std::string(kSyncBaseNameMax - 1, 'a') + "\xC3\xA9", std::string(kSyncBaseNameMax - 1, 'a')},
    };
    for (const Row& r : rows) EXPECT_EQ(CleanSyncBaseName(r.text), r.name) << r.text;
    TVtgHeader header;
    header.Title.set("Team A");
    header.Name.set("Rower 1");
    // The marker name joins the header's Title and Name with one space.
    EXPECT_EQ(SyncMarkerBaseName(header), "Team A Rower 1");
}

TEST(SyncClientBegin, ReplacesStaleMarkersAndLeavesLiveOnesOfTheSameNameAlone) {
    using namespace std::chrono_literals;
    // Live is one second under kSyncLiveAge. Stale is exactly kSyncLiveAge, so that boundary
    // counts as stale.
    const auto live = kSyncLiveAge - 1s, stale = kSyncLiveAge;
    struct Row {
        const char* what;
        std::vector<std::pair<std::string, std::chrono::seconds>> before;
        std::string base;   // the name the client waits under
        Names after;        // the folder once it waits
    };
    // Markers of either kind, ".wt" or ".go", hold a name while live. In the last row, "R (2).go"
    // is stale, so its name is taken again and the ".go" file is replaced.
    const std::vector<Row> rows = {
        {"empty folder", {}, "R", {"R.wt"}},
        {"stale waiting marker", {{"R.wt", stale}}, "R", {"R.wt"}},
        {"live waiting marker", {{"R.wt", live}}, "R (2)", {"R (2).wt", "R.wt"}},
        {"stale go marker", {{"R.go", stale}}, "R", {"R.wt"}},
        {"live go marker", {{"R.go", live}}, "R (2)", {"R (2).wt", "R.go"}},
        {"two live clients", {{"R.wt", live}, {"R (2).wt", 0s}}, "R (3)", {"R (2).wt", "R (3).wt", "R.wt"}},
        {"stale suffixed marker", {{"R.wt", live}, {"R (2).go", stale}}, "R (2)", {"R (2).wt", "R.wt"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        test::TempFolder folder;
        for (const auto& [name, age] : r.before) Leave(folder, name, age);
        SyncClient client;
        ASSERT_EQ(client.Begin(folder.path().string(), "R"), SyncClient::BeginResult::Started);
        EXPECT_EQ(client.BaseName(), r.base);
        // The marker path is the folder, "/", the base name and ".wt".
        EXPECT_EQ(client.MarkerFile(), folder.path().string() + "/" + r.base + ".wt");
        EXPECT_EQ(folder.names(), r.after);
        EXPECT_EQ(client.Check(), SyncClient::Status::Waiting);
    }
}

// Both a missing path and an empty folder string give FolderMissing, leave the client inactive and
// write nothing.
TEST(SyncClientBegin, AMissingFolderWritesNothing) {
    test::TempFolder folder;
    SyncClient client;
    EXPECT_EQ(client.Begin(folder.file("none"), "R"), SyncClient::BeginResult::FolderMissing);
    EXPECT_EQ(client.Begin("", "R"), SyncClient::BeginResult::FolderMissing);
    EXPECT_FALSE(client.Active());
    EXPECT_TRUE(folder.names().empty());
}

TEST(SyncClientCheck, FollowsTheServersMarkersAndLeavesNothingBehind) {
    enum class Server { Nothing, Rename, Delete, RenameThenClientLeaves, ClientLeaves };
    struct Row {
        Server server;
        SyncClient::Status status;
    };
    const std::vector<Row> rows = {
        {Server::Nothing, SyncClient::Status::Waiting},
        {Server::Rename, SyncClient::Status::Go},
        {Server::Delete, SyncClient::Status::Vanished},
        {Server::RenameThenClientLeaves, SyncClient::Status::Vanished},
        {Server::ClientLeaves, SyncClient::Status::Vanished},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(static_cast<int>(r.server));
        test::TempFolder folder;
        SyncClient client;
        ASSERT_EQ(client.Begin(folder.path().string() + "/", "Team A Rower 1"), SyncClient::BeginResult::Started);
        // Folder returns the folder exactly as it was passed, trailing slash included.
        EXPECT_EQ(client.Folder(), folder.path().string() + "/");
        const SyncServer server(folder.path().string());
        if (r.server == Server::Rename || r.server == Server::RenameThenClientLeaves) {
            // ConnectAll returns how many markers it renamed. Here that is the one client.
            EXPECT_EQ(server.ConnectAll(), 1);
        }
        if (r.server == Server::Delete) server.DeleteMarkerFiles();
        if (r.server == Server::RenameThenClientLeaves || r.server == Server::ClientLeaves) client.Abandon();
        EXPECT_EQ(client.Check(), r.status);
        if (r.status == SyncClient::Status::Waiting) {
            client.Abandon();
            EXPECT_FALSE(client.Active());
        }
        // Every row ends with an empty folder. Check removes the marker after Go or Vanished, and
        // Abandon removes it while waiting.
        EXPECT_TRUE(folder.names().empty());
    }
}

TEST(SyncClientCheck, AWaitingClientKeepsItsMarkerFresh) {
    test::TempFolder folder;
    SyncClient client;
    ASSERT_EQ(client.Begin(folder.path().string(), "R"), SyncClient::BeginResult::Started);
    // The marker is aged to five minutes, past kSyncLiveAge.
    fs::last_write_time(client.MarkerFile(), fs::file_time_type::clock::now() - std::chrono::minutes(5));
    // The wait runs 50 ms past kSyncHeartbeat before Check is called.
    std::this_thread::sleep_for(kSyncHeartbeat + std::chrono::milliseconds(50));
    EXPECT_EQ(client.Check(), SyncClient::Status::Waiting);
    EXPECT_LT(fs::file_time_type::clock::now() - fs::last_write_time(client.MarkerFile()), kSyncLiveAge);
    // So a second client of the same name sees it as live.
    SyncClient second;
    ASSERT_EQ(second.Begin(folder.path().string(), "R"), SyncClient::BeginResult::Started);
    EXPECT_EQ(second.BaseName(), "R (2)");
}

// A waiting client is any ".wt" entry, in either case, that is a file or a symlink. A folder named
// "dir.wt", a bare "wt" and "keep.wt.txt" don't count. Names come back without the extension, in
// byte order, so "A" sorts before "b". DeleteMarkerFiles removes ".go" files too, including the
// "c.go" that was already there.
TEST(SyncServerMarkers, ListsRenamesAndDeletesOnlyMarkerFiles) {
    test::TempFolder folder;
    for (const char* name : {"b.wt", "A.WT", "c.go", "notes.txt", "wt", "keep.wt.txt"}) Leave(folder, name, {});
    fs::create_directory(folder.file("dir.wt"));
    Leave(folder, "target.txt", {});
    ASSERT_EQ(::symlink(folder.file("target.txt").c_str(), folder.file("link.wt").c_str()), 0);
    const SyncServer server(folder.path().string());
    EXPECT_EQ(server.WaitingClients(), (Names{"A", "b", "link"}));
    EXPECT_EQ(server.ConnectAll(), 3);
    EXPECT_EQ(folder.names(), (Names{"A.go", "b.go", "c.go", "dir.wt", "keep.wt.txt", "link.go", "notes.txt",
                                     "target.txt", "wt"}));
    server.DeleteMarkerFiles();
    EXPECT_EQ(folder.names(), (Names{"dir.wt", "keep.wt.txt", "notes.txt", "target.txt", "wt"}));
    EXPECT_TRUE(server.WaitingClients().empty());
}

// An empty option falls back to the user data folder. A non-empty one comes back unchanged.
TEST(SyncFolder, TheOptionOrTheUserDataFolder) {
    EXPECT_EQ(SyncFolderOrDefault("", "/home/u/pelm/"), "/home/u/pelm/");
    EXPECT_EQ(SyncFolderOrDefault("/srv/sync/", "/home/u/pelm/"), "/srv/sync/");
}

}  // namespace
}  // namespace pelm
