/*
 * Finds session files under a folder and passes them to the window from a background thread.
 * SearchCalendarFolder first collects every path from the walk, checking cancel at each file and
 * folder, then reads the headers in stretches on several threads. CalendarSearch runs it on its
 * own thread: Start resets the shared flags and counter, and the thread stores the result under
 * the mutex before it sets done_. Take joins the thread and hands the result over once. Cancel,
 * which the destructor also calls, joins the thread before the object goes.
 */
#include "windows/files/calendar_search.h"

#include <iterator>

#include "core/qdUtils.h"
#include "windows/files/ordered_stretches.h"

namespace pelm {

std::vector<CalendarEntry> SearchCalendarFolder(const std::string& folder, const std::atomic<bool>& cancel,
                                                std::atomic<int>* found, unsigned readers) {
    std::vector<CalendarEntry> entries;
    if (folder.empty()) return entries;
    std::vector<std::string> files;
    bool abort = false;
    WalkFolder(
        folder, true, abort,
        [&](const std::string& in, const WalkEntry& entry, bool& stop) {
            files.push_back(in + entry.name);
            stop = cancel.load(std::memory_order_relaxed);
        },
        [&](const std::string&, const WalkEntry&, bool& stop) { stop = cancel.load(std::memory_order_relaxed); });

    // Each reader takes one stretch of the files; the stretches join in order, so the
    // result keeps the walk's order whatever the threads' timing.
    const unsigned parts = StretchCount(files.size(), readers);
    std::vector<std::vector<CalendarEntry>> read(parts);
    RunStretches(files.size(), parts, [&](unsigned part, std::size_t begin, std::size_t end) {
        CalendarEntry entry;
        for (std::size_t i = begin; i < end && !cancel.load(std::memory_order_relaxed); ++i) {
            // The walk found a regular file: it is not looked at again before the read.
            if (!ReadCalendarEntry(files[i], entry, true)) continue;
            read[part].push_back(std::move(entry));
            if (found != nullptr) found->fetch_add(1, std::memory_order_relaxed);
        }
    });
    std::size_t total = 0;
    for (const auto& part : read) total += part.size();
    entries.reserve(total);
    for (auto& part : read) std::move(part.begin(), part.end(), std::back_inserter(entries));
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
        // done_ is set only after the result is stored, so once Done() is true, Take finds the
        // result.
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
    // After one Take the thread has been joined, so a second Take returns an empty result.
    if (!done_ || !thread_.joinable()) return {};
    thread_.join();
    std::lock_guard lock(mutex_);
    return std::move(result_);
}

}  // namespace pelm
