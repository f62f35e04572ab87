#pragma once
// The synchronised start of several rowing PCs through marker files in one shared folder.
// A waiting client leaves "<base>.wt"; the server renames every waiting marker to
// "<base>.go" at once, which is the signal to start. Plain file operations only: the row
// window's connect flow polls SyncClient::Check every 100 ms, the server dialog polls
// SyncServer every second.
//
// The folder is usually a network share. Every probe opens and closes the file (or lists
// the folder) instead of asking for cached attributes: NFS and CIFS revalidate on open
// (close-to-open consistency), so a rename made on another PC is seen at the next probe.
// No change notification (inotify) is used; it does not cross the network.
#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/untTypes.h"

namespace pelm {

// Longest base name in bytes: the name with a " (n)" suffix and ".wt" stays below the
// 255 bytes a file name may have.
constexpr std::size_t kSyncBaseNameMax = 240;

// Text cleaned for a marker name: the characters file names may not hold on Windows
// (* . / : < > ? \ |), the double quote and control characters go; cut to
// kSyncBaseNameMax bytes without splitting a UTF-8 character.
std::string CleanSyncBaseName(std::string_view text);
// Session title + " " + rower name, cleaned.
std::string SyncMarkerBaseName(const TVtgHeader& header);

// True when the file can be opened or exists otherwise. Opening revalidates a network
// file system's cached entry where a plain stat may answer from its cache.
bool ProbeSyncFile(const std::filesystem::path& file);

// A waiting client touches its marker this often, so that another client with the same
// base name can tell a live marker from one left by a client that is gone.
constexpr std::chrono::milliseconds kSyncHeartbeat{1000};
// A marker (waiting or go) touched within this time belongs to a live client.
constexpr std::chrono::seconds kSyncLiveAge{10};

class SyncClient {
public:
    enum class Status { Waiting, Go, Vanished };
    enum class BeginResult { Started, FolderMissing, CreateFailed };

    // Leaves a new waiting marker. A stale go marker of the same name is removed first,
    // so that it cannot start this client without a server; a stale waiting marker is
    // replaced. A live marker of another client with the same base name is left alone:
    // this client takes the next free name "<base> (2)", "<base> (3)", ...
    // FolderMissing: no marker is written. CreateFailed: Error() says why.
    BeginResult Begin(const std::string& folder, const std::string& baseName);
    // Go: the server's go marker was there and is deleted now. Vanished: the waiting
    // marker went without a go marker (a server that started after this client).
    // Waiting: the marker's time is renewed once every kSyncHeartbeat.
    Status Check();
    // Leaves the wait: the waiting marker (and a go marker the server made meanwhile)
    // is removed, so that no server counts this client and nothing starts it later.
    // Does nothing when no wait runs.
    void Abandon();
    bool Active() const { return active_; }
    // The folder as a prefix, ending with a separator.
    const std::string& Folder() const { return folder_; }
    // The base name in use, with its suffix when one was needed.
    const std::string& BaseName() const { return base_; }
    const std::string& MarkerFile() const { return marker_; }
    const std::string& GoFile() const { return go_; }
    const std::string& Error() const { return error_; }

private:
    enum class Claim { Taken, Busy, Failed };
    Claim ClaimName(const std::string& base);
    void Touch();

    std::string folder_;
    std::string base_;
    std::string marker_;
    std::string go_;
    std::string error_;
    std::filesystem::file_time_type lastTouch_{};
    bool active_ = false;
};

// The server's side: the markers of the sync folder. Only regular files and symbolic
// links named *.wt or *.go (extension in any letter case) are touched; a link is removed
// or renamed itself, never what it points to.
class SyncServer {
public:
    explicit SyncServer(std::string folder);

    const std::string& Folder() const { return folder_; }
    // Deletes every waiting and go marker; those that cannot be deleted are skipped.
    void DeleteMarkerFiles() const;
    // Base names of the waiting markers, sorted.
    std::vector<std::string> WaitingClients() const;
    // A waiting marker that could not be renamed: its client keeps waiting.
    struct Failure {
        std::string client;  // the base name
        std::string error;   // the system's words
    };
    // Renames every waiting marker to its go marker; returns how many were renamed. The
    // markers that could not be renamed go to failures when given.
    int ConnectAll(std::vector<Failure>* failures = nullptr) const;

private:
    std::string folder_;
};

// The sync folder of the settings: the option, or the user data folder when it is empty.
std::string SyncFolderOrDefault(const std::string& option, const std::string& userDataFolder);

}  // namespace pelm
