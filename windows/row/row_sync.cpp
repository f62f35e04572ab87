#include "windows/row/row_sync.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "core/qdUtils.h"

namespace pelm {

namespace fs = std::filesystem;

std::string SyncMarkerBaseName(const TVtgHeader& header) {
    return RemoveInvalidFileChars(header.Title.str() + " " + header.Name.str());
}

bool SyncClient::Begin(const std::string& folder, const std::string& baseName) {
    Abandon();
    folder_ = folder;
    if (!folder_.empty() && folder_.back() != '/') folder_ += '/';
    if (folder.empty() || !DirectoryExists(folder)) return false;
    marker_ = folder_ + baseName + ".wt";
    go_ = folder_ + baseName + ".go";
    std::error_code ec;
    fs::remove(marker_, ec);
    // A marker that cannot be written shows up as one that vanished at the first check.
    { std::ofstream create(marker_, std::ios::binary | std::ios::trunc); }
    active_ = true;
    return true;
}

SyncClient::Status SyncClient::Check() {
    if (!active_) return Status::Vanished;
    std::error_code ec;
    if (fs::exists(go_, ec)) {
        fs::remove(go_, ec);
        active_ = false;
        return Status::Go;
    }
    if (fs::exists(marker_, ec)) return Status::Waiting;
    active_ = false;
    return Status::Vanished;
}

void SyncClient::Abandon() {
    if (!active_) return;
    active_ = false;
    std::error_code ec;
    fs::remove(marker_, ec);
}

}  // namespace pelm
