// A row client of the synchronised start as a process of its own, for the tests that
// start several clients and a server through one folder. It uses the row window's own
// SyncClient and polls as the row window does, every 100 ms.
//
//   pelm_synctest client FOLDER BASENAME TIMEOUT_MS
//
// Prints "waiting <name in use>" once its marker is there, then one of
//   "go <milliseconds since the epoch>"   exit 0: the server's go was seen
//   "vanished"                             exit 2: the marker went without a go
//   "timeout"                              exit 3: no go in time; the marker is removed
//   "missing"                              exit 4: no such folder, nothing written
//   "error <why>"                          exit 5: the marker could not be made
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "windows/row/row_sync.h"

int main(int argc, char** argv) {
    using namespace std::chrono;
    if (argc != 5 || std::string(argv[1]) != "client") {
        std::fprintf(stderr, "usage: %s client FOLDER BASENAME TIMEOUT_MS\n", argv[0]);
        return 64;
    }
    pelm::SyncClient client;
    switch (client.Begin(argv[2], argv[3])) {
        case pelm::SyncClient::BeginResult::FolderMissing:
            std::printf("missing\n");
            return 4;
        case pelm::SyncClient::BeginResult::CreateFailed:
            std::printf("error %s\n", client.Error().c_str());
            return 5;
        case pelm::SyncClient::BeginResult::Started:
            break;
    }
    std::printf("waiting %s\n", client.BaseName().c_str());
    std::fflush(stdout);
    const auto deadline = steady_clock::now() + milliseconds(std::atol(argv[4]));
    while (steady_clock::now() < deadline) {
        switch (client.Check()) {
            case pelm::SyncClient::Status::Go: {
                const auto now = duration_cast<milliseconds>(system_clock::now().time_since_epoch());
                std::printf("go %lld\n", static_cast<long long>(now.count()));
                return 0;
            }
            case pelm::SyncClient::Status::Vanished:
                std::printf("vanished\n");
                return 2;
            case pelm::SyncClient::Status::Waiting:
                break;
        }
        std::this_thread::sleep_for(milliseconds(100));
    }
    client.Abandon();
    std::printf("timeout\n");
    return 3;
}
