// The synchronised start across processes: row clients run as processes of their own
// (pelm_synctest, over the row window's SyncClient) and the server is the real dialog,
// all through one folder.
#include <QApplication>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/test_support.h"
#include "windows/row/row_sync.h"
#include "windows/row/untSynchronise.h"

namespace pelm {
namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

class SyncProcess {
public:
    // Starts the helper at once, so the client is already running when the constructor returns;
    // the destructor kills a client that is still running, so a failed assertion does not leave a
    // process behind the test.
    SyncProcess(const test::TempFolder& folder, const std::string& base, int timeoutMs) {
        process_.setProgram(QStringLiteral(PELM_SYNCTEST));
        // The helper gets four arguments: the word client, the shared folder, the base name it
        // asks for and its wait limit in milliseconds.
        process_.setArguments({QStringLiteral("client"), QString::fromStdString(folder.path().string()),
                               QString::fromStdString(base), QString::number(timeoutMs)});
        process_.start();
    }
    ~SyncProcess() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }
    // The first line: "waiting <name>" once its marker is there.
    std::string FirstLine() {
        // Waits until one whole line is buffered, giving up when waitForReadyRead fails (20 s with
        // no output, or the process ended); readLine then returns whatever is there, possibly
        // nothing.
        while (!process_.canReadLine() && process_.waitForReadyRead(20000)) {
        }
        return process_.readLine().trimmed().toStdString();
    }
    bool Running() const { return process_.state() == QProcess::Running; }
    // Exit code and the last line.
    std::pair<int, std::string> Finish() {
        // A client still running after 30 s is reported as -1 with "still running", so the
        // comparison fails with a readable line; readAll takes all output after the first line,
        // which the tests treat as the last line.
        if (!process_.waitForFinished(30000)) return {-1, "still running"};
        return {process_.exitCode(), process_.readAll().trimmed().toStdString()};
    }

private:
    QProcess process_;
};

// Gives the number after a leading "go ", or -1 for any other line; rfind at position 0 only tests
// the prefix, so "go 1234" gives 1234 while "timeout" gives -1.
long long GoTime(const std::string& line) {
    return line.rfind("go ", 0) == 0 ? std::stoll(line.substr(3)) : -1;
}

TEST(SynchronisedStartProcesses, TwoClientsOfTheSameNameStartTogetherWhenTheServerConnects) {
    test::TempFolder folder;
    { std::ofstream left(folder.file("Team A Rower 1.go")); }  // markers of an earlier run
    { std::ofstream left(folder.file("Old.wt")); }
    // The test expects that opening the server on the folder removes the .go and .wt files of an
    // earlier run, checked just below.
    TfrmSynchronise server(folder.path().string());
    server.show();
    EXPECT_TRUE(folder.names().empty());

    // FirstLine returns only once the client reports its marker, so both markers are in the folder
    // before the search runs; the second client of the same base name is told to wait as "(2)".
    SyncProcess first(folder, "Team A Rower 1", 60000);
    EXPECT_EQ(first.FirstLine(), "waiting Team A Rower 1");
    SyncProcess second(folder, "Team A Rower 1", 60000);
    EXPECT_EQ(second.FirstLine(), "waiting Team A Rower 1 (2)");
    // Calls the search timer's slot directly instead of waiting for the timer to fire.
    server.tmrSearchTimer();
    ASSERT_EQ(server.lbxClients->count(), 2);
    EXPECT_EQ(server.lbxClients->item(0)->text(), QStringLiteral("Team A Rower 1"));
    EXPECT_EQ(server.lbxClients->item(1)->text(), QStringLiteral("Team A Rower 1 (2)"));
    EXPECT_TRUE(server.btbOk->isEnabled());
    // Neither starts before the server says so.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_TRUE(first.Running());
    EXPECT_TRUE(second.Running());

    // OK hides the server and releases both clients; Finish then collects each exit code and its
    // "go <time>" line.
    server.btbOk->click();
    EXPECT_FALSE(server.isVisible());
    const auto [firstCode, firstLine] = first.Finish();
    const auto [secondCode, secondLine] = second.Finish();
    EXPECT_EQ(firstCode, 0) << firstLine;
    EXPECT_EQ(secondCode, 0) << secondLine;
    ASSERT_GT(GoTime(firstLine), 0);
    ASSERT_GT(GoTime(secondLine), 0);
    // Each sees the rename within its own polling step; the bound allows a busy machine.
    EXPECT_LT(std::abs(GoTime(firstLine) - GoTime(secondLine)), 2000);
    // After the start no marker is left in the folder.
    EXPECT_TRUE(folder.names().empty());
}

TEST(SynchronisedStartProcesses, AStaleGoMarkerDoesNotStartAClientAlone) {
    test::TempFolder folder;
    { std::ofstream left(folder.file("Team A Rower 1.go")); }
    // Backdates the go marker by five minutes so the client must treat it as old; with a 1500 ms
    // limit it must end with code 3 and "timeout" rather than start alone.
    fs::last_write_time(folder.file("Team A Rower 1.go"), fs::file_time_type::clock::now() - std::chrono::minutes(5));
    SyncProcess client(folder, "Team A Rower 1", 1500);
    EXPECT_EQ(client.FirstLine(), "waiting Team A Rower 1");
    EXPECT_EQ(client.Finish(), (std::pair<int, std::string>{3, "timeout"}));
    EXPECT_TRUE(folder.names().empty());
}

TEST(SynchronisedStartProcesses, AClientThatWaitedBeforeTheServerOpenedIsToldSoAndCancelKeepsTheOthersWaiting) {
    test::TempFolder folder;
    SyncProcess early(folder, "Early", 30000);
    EXPECT_EQ(early.FirstLine(), "waiting Early");
    {
        TfrmSynchronise server(folder.path().string());
        server.show();
        // The early client's marker is removed when the server opens, and the test expects the
        // client to exit with code 2 and "vanished".
        EXPECT_EQ(early.Finish(), (std::pair<int, std::string>{2, "vanished"}));
        SyncProcess late(folder, "Late", 3000);
        EXPECT_EQ(late.FirstLine(), "waiting Late");
        server.tmrSearchTimer();
        EXPECT_EQ(server.lbxClients->count(), 1);
        server.btbCancel->click();
        // Cancelled: the client keeps waiting until its own time runs out.
        EXPECT_EQ(late.Finish(), (std::pair<int, std::string>{3, "timeout"}));
    }
    // Once the server has closed at the end of its scope and the late client timed out, the folder
    // must be empty.
    EXPECT_TRUE(folder.names().empty());
}

}  // namespace
}  // namespace pelm
