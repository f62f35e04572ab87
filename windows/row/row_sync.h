#pragma once
// The client side of the synchronised start: a waiting marker file in the shared sync
// folder, renamed by the server to a go marker when every rower should start. Plain file
// operations only; the row window's connect flow polls Check every 100 ms.
#include <string>

#include "core/untTypes.h"

namespace pelm {

// Session title + " " + rower name, without the characters file names may not hold.
std::string SyncMarkerBaseName(const TVtgHeader& header);

class SyncClient {
public:
    enum class Status { Waiting, Go, Vanished };

    // False when the folder does not exist (no marker is written). Otherwise an old
    // marker of the same name is replaced by a new empty one.
    bool Begin(const std::string& folder, const std::string& baseName);
    // Go: the server's go marker was there and is deleted now. Vanished: the waiting
    // marker went without a go marker (a server that started after this client).
    Status Check();
    // Leaves the wait: the waiting marker is removed so that no server counts this
    // client any more. Does nothing when no wait runs.
    void Abandon();
    bool Active() const { return active_; }
    // The folder as a prefix, ending with a separator.
    const std::string& Folder() const { return folder_; }
    const std::string& MarkerFile() const { return marker_; }
    const std::string& GoFile() const { return go_; }

private:
    std::string folder_;
    std::string marker_;
    std::string go_;
    bool active_ = false;
};

}  // namespace pelm
