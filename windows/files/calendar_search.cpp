#include "windows/files/calendar_search.h"

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <thread>

namespace pelm {

namespace {

namespace fs = std::filesystem;

// Header reads run on up to this many threads: most of a read is waiting for the disk.
constexpr unsigned kMaxReaders = 4;
// Below this many files one thread reads them all.
constexpr std::size_t kFilesPerReader = 64;

// The files of folder and its subfolders in name order, each folder's entries before
// those of its subfolders are walked in turn, as the folder walk of the file windows
// orders them. The entry kinds come from the folder listing itself: a plain file or
// folder costs no stat. Names beginning with "." are skipped; pipes, sockets and devices
// are passed by; a link counts as what it points to, but a linked folder is never
// entered, so link loops end.
void CollectFiles(const std::string& folder, std::vector<std::string>& files, const std::atomic<bool>& cancel) {
    struct Item {
        std::string name;
        bool folder;
    };
    std::vector<Item> items;
    std::error_code ec;
    for (fs::directory_iterator it(fs::path(folder), ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (name.empty() || name[0] == '.') continue;
        std::error_code entryEc;
        if (it->is_symlink(entryEc)) {
            if (fs::is_regular_file(it->status(entryEc))) items.push_back({std::move(name), false});
        } else if (it->is_directory(entryEc)) {
            items.push_back({std::move(name), true});
        } else if (it->is_regular_file(entryEc)) {
            items.push_back({std::move(name), false});
        }
    }
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.name < b.name; });
    const std::string prefix = folder.empty() || folder.back() == '/' ? folder : folder + '/';
    for (const Item& item : items) {
        if (cancel.load(std::memory_order_relaxed)) return;
        if (item.folder) {
            CollectFiles(prefix + item.name, files, cancel);
        } else {
            files.push_back(prefix + item.name);
        }
    }
}

}  // namespace

std::vector<CalendarEntry> SearchCalendarFolder(const std::string& folder, const std::atomic<bool>& cancel,
                                                std::atomic<int>* found, unsigned readers) {
    std::vector<CalendarEntry> entries;
    if (folder.empty()) return entries;
    std::vector<std::string> files;
    CollectFiles(folder, files, cancel);
    if (readers == 0) readers = std::clamp(std::thread::hardware_concurrency(), 1u, kMaxReaders);
    readers = static_cast<unsigned>(std::clamp<std::size_t>(files.size() / kFilesPerReader, 1, readers));

    // Each reader takes one stretch of the files; the stretches join in order, so the
    // result keeps the walk's order whatever the threads' timing.
    std::vector<std::vector<CalendarEntry>> parts(readers);
    const auto read = [&](unsigned part) {
        const std::size_t begin = files.size() * part / readers;
        const std::size_t end = files.size() * (part + 1) / readers;
        CalendarEntry entry;
        for (std::size_t i = begin; i < end && !cancel.load(std::memory_order_relaxed); ++i) {
            if (!ReadCalendarEntry(files[i], entry)) continue;
            parts[part].push_back(std::move(entry));
            if (found != nullptr) found->fetch_add(1, std::memory_order_relaxed);
        }
    };
    std::vector<std::thread> threads;
    for (unsigned part = 1; part < readers; ++part) threads.emplace_back(read, part);
    read(0);
    for (std::thread& thread : threads) thread.join();
    std::size_t total = 0;
    for (const auto& part : parts) total += part.size();
    entries.reserve(total);
    for (auto& part : parts) std::move(part.begin(), part.end(), std::back_inserter(entries));
    return entries;
}

CalendarSearch::~CalendarSearch() { Cancel(); }

void CalendarSearch::Start(const std::string& folder) {
    Cancel();
    cancel_ = false;
    done_ = false;
    count_ = 0;
    thread_ = std::thread([this, folder] {
        std::vector<CalendarEntry> entries = SearchCalendarFolder(folder, cancel_, &count_);
        {
            std::lock_guard lock(mutex_);
            result_ = std::move(entries);
        }
        done_ = true;
    });
}

void CalendarSearch::Cancel() {
    cancel_ = true;
    if (thread_.joinable()) thread_.join();
    std::lock_guard lock(mutex_);
    result_.clear();
    done_ = false;
}

std::vector<CalendarEntry> CalendarSearch::Take() {
    if (!done_ || !thread_.joinable()) return {};
    thread_.join();
    std::lock_guard lock(mutex_);
    return std::move(result_);
}

}  // namespace pelm
