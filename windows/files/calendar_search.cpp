#include "windows/files/calendar_search.h"

#include "core/qdUtils.h"

namespace pelm {

std::vector<CalendarEntry> SearchCalendarFolder(const std::string& folder, const std::atomic<bool>& cancel,
                                                std::atomic<int>* found) {
    std::vector<CalendarEntry> entries;
    if (folder.empty()) return entries;
    bool abort = false;
    CalendarEntry entry;
    WalkFolder(
        folder, true, abort,
        [&](const std::string& parent, const WalkEntry& file, bool& stop) {
            if (cancel.load(std::memory_order_relaxed)) {
                stop = true;
                return;
            }
            // The walk reports pipes, sockets and devices nowhere; a link to a regular
            // file reads as that file.
            if (!ReadCalendarEntry(parent + file.name, entry)) return;
            entries.push_back(std::move(entry));
            entry = CalendarEntry{};
            if (found != nullptr) found->store(static_cast<int>(entries.size()), std::memory_order_relaxed);
        },
        {});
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
