#include "windows/row/row_sync.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <utility>

#include "core/qdUtils.h"
#include "platform/asciicase.h"

namespace pelm {

namespace fs = std::filesystem;

namespace {

constexpr int kMaxNameSuffix = 9;   // "<base> (2)" .. "<base> (9)"

bool IsUtf8Continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// How long ago the file was last written, by this PC's clock; a file that cannot be
// read counts as old.
fs::file_time_type::duration AgeOf(const fs::path& file) {
    std::error_code ec;
    const fs::file_time_type written = fs::last_write_time(file, ec);
    if (ec) return fs::file_time_type::duration::max();
    return fs::file_time_type::clock::now() - written;
}

bool IsLive(const fs::path& file) { return AgeOf(file) < kSyncLiveAge; }

// Creates an empty file only when no file of that name exists (O_EXCL), so that two
// clients never take one marker. errno is kept for the caller.
bool CreateExclusive(const std::string& file) {
    std::FILE* f = std::fopen(file.c_str(), "wbx");
    if (f == nullptr) return false;
    return std::fclose(f) == 0;
}

bool HasMarkerExtension(const fs::path& file, std::string_view extension) {
    return SameTextAscii(file.extension().string(), extension);
}

// Regular files and symbolic links (not followed) named *<extension> in folder.
std::vector<fs::path> MarkerFiles(const std::string& folder, std::string_view extension) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::file_status status = it->symlink_status(ec);
        if (ec) {
            ec.clear();
            continue;
        }
        if (!fs::is_regular_file(status) && !fs::is_symlink(status)) continue;
        if (HasMarkerExtension(it->path(), extension)) files.push_back(it->path());
    }
    return files;
}

}  // namespace

std::string CleanSyncBaseName(std::string_view text) {
    std::string clean;
    for (char c : RemoveInvalidFileChars(text)) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F || c == '"') continue;
        clean += c;
    }
    if (clean.size() > kSyncBaseNameMax) {
        std::size_t cut = kSyncBaseNameMax;
        while (cut > 0 && IsUtf8Continuation(clean[cut])) --cut;
        clean.resize(cut);
    }
    return clean;
}

std::string SyncMarkerBaseName(const TVtgHeader& header) {
    return CleanSyncBaseName(header.Title.str() + " " + header.Name.str());
}

bool ProbeSyncFile(const fs::path& file) {
    if (std::FILE* f = std::fopen(file.c_str(), "rb")) {
        std::fclose(f);
        return true;
    }
    if (errno == ENOENT || errno == ENOTDIR) return false;
    // There but not readable (rights, a dangling link): ask once more without opening.
    std::error_code ec;
    return fs::exists(fs::symlink_status(file, ec));
}

std::string SyncFolderOrDefault(const std::string& option, const std::string& userDataFolder) {
    return option.empty() ? userDataFolder : option;
}

// ---- Client ----------------------------------------------------------------------------

SyncClient::BeginResult SyncClient::Begin(const std::string& folder, const std::string& baseName) {
    Abandon();
    error_.clear();
    folder_ = folder;
    if (!folder_.empty() && folder_.back() != '/') folder_ += '/';
    if (folder.empty() || !DirectoryExists(folder)) return BeginResult::FolderMissing;
    const std::string base = CleanSyncBaseName(baseName);
    for (int n = 1; n <= kMaxNameSuffix; ++n) {
        const std::string candidate = n == 1 ? base : base + " (" + std::to_string(n) + ")";
        switch (ClaimName(candidate)) {
            case Claim::Taken:
                active_ = true;
                return BeginResult::Started;
            case Claim::Failed:
                return BeginResult::CreateFailed;
            case Claim::Busy:
                break;
        }
    }
    error_ = "Cannot create a marker for \"" + base + "\" in \"" + folder_ +
             "\": every name is taken by a waiting client.";
    return BeginResult::CreateFailed;
}

SyncClient::Claim SyncClient::ClaimName(const std::string& base) {
    const std::string marker = folder_ + base + ".wt";
    const std::string go = folder_ + base + ".go";
    std::error_code ec;
    if (ProbeSyncFile(go)) {
        // A fresh go marker is another client of this name just being started.
        if (IsLive(go)) return Claim::Busy;
        // Left from a wait that ended before the server's rename: it must not start us.
        fs::remove(go, ec);
    }
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (CreateExclusive(marker)) {
            base_ = base;
            marker_ = marker;
            go_ = go;
            lastTouch_ = fs::file_time_type::clock::now();
            return Claim::Taken;
        }
        const int why = errno;
        if (why != EEXIST) {
            error_ = "Cannot create \"" + marker + "\": " + std::strerror(why);
            return Claim::Failed;
        }
        // A live client waits under this name; a stale marker is replaced once. A second
        // failure means another client took the name in between.
        if (attempt > 0 || IsLive(marker)) return Claim::Busy;
        fs::remove(marker, ec);
    }
    return Claim::Busy;
}

void SyncClient::Touch() {
    const auto now = fs::file_time_type::clock::now();
    if (now - lastTouch_ < kSyncHeartbeat) return;
    lastTouch_ = now;
    std::error_code ec;
    fs::last_write_time(marker_, now, ec);  // gone meanwhile: the next check sees why
}

SyncClient::Status SyncClient::Check() {
    if (!active_) return Status::Vanished;
    std::error_code ec;
    if (ProbeSyncFile(go_)) {
        fs::remove(go_, ec);
        active_ = false;
        return Status::Go;
    }
    if (ProbeSyncFile(marker_)) {
        Touch();
        return Status::Waiting;
    }
    // The rename may have happened between the two probes.
    if (ProbeSyncFile(go_)) {
        fs::remove(go_, ec);
        active_ = false;
        return Status::Go;
    }
    active_ = false;
    return Status::Vanished;
}

void SyncClient::Abandon() {
    if (!active_) return;
    active_ = false;
    std::error_code ec;
    fs::remove(marker_, ec);
    // A go marker made just now is this client's too: left behind it would be stale.
    fs::remove(go_, ec);
}

// ---- Server ----------------------------------------------------------------------------

SyncServer::SyncServer(std::string folder) : folder_(std::move(folder)) {
    if (!folder_.empty() && folder_.back() != '/') folder_ += '/';
}

void SyncServer::DeleteMarkerFiles() const {
    std::error_code ec;
    for (std::string_view extension : {".wt", ".go"}) {
        for (const fs::path& file : MarkerFiles(folder_, extension)) fs::remove(file, ec);
    }
}

std::vector<std::string> SyncServer::WaitingClients() const {
    std::vector<std::string> names;
    for (const fs::path& file : MarkerFiles(folder_, ".wt")) names.push_back(file.stem().string());
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

int SyncServer::ConnectAll(std::vector<Failure>* failures) const {
    int renamed = 0;
    for (const fs::path& file : MarkerFiles(folder_, ".wt")) {
        fs::path go = file;
        go.replace_extension(".go");
        std::error_code ec;
        fs::rename(file, go, ec);
        if (!ec)
            ++renamed;
        else if (failures != nullptr)
            failures->push_back({file.stem().string(), ec.message()});
    }
    return renamed;
}

}  // namespace pelm
