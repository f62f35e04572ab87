#pragma once
// The calendar's search: every file under a folder and its subfolders whose header reads,
// in the folder walk's order. It runs on a thread of its own so that the window stays
// usable; the window polls the count for its progress text and takes the result when the
// search is done. The files are those the program's folder walk (WalkFolder) finds: names
// beginning with "." are skipped, pipes, sockets and devices are never opened and links to
// folders are never entered, so a link loop ends.
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "windows/files/calendar_logic.h"

namespace pelm {

// The search itself, from the calling thread: the folder walk, then the header reads on
// up to readers threads (0: as many as the machine has cores, at most 4). Stops early
// (with what it found so far) once cancel is set; found counts the sessions as they come.
std::vector<CalendarEntry> SearchCalendarFolder(const std::string& folder, const std::atomic<bool>& cancel,
                                                std::atomic<int>* found = nullptr, unsigned readers = 0);

class CalendarSearch {
public:
    CalendarSearch() = default;
    CalendarSearch(const CalendarSearch&) = delete;
    CalendarSearch& operator=(const CalendarSearch&) = delete;
    // Cancels a running search and waits for its thread.
    ~CalendarSearch();

    // Starts a search of folder; a running one is cancelled first.
    void Start(const std::string& folder);
    // Stops a running search and waits for its thread; its result is dropped.
    void Cancel();
    // Started and its result not taken yet.
    bool Running() const { return thread_.joinable(); }
    // The search has ended; Take gives its result.
    bool Done() const { return done_.load(); }
    // Sessions found so far.
    int Count() const { return count_.load(); }
    // The result of a search that is done (waits for its thread); empty otherwise.
    std::vector<CalendarEntry> Take();

private:
    std::thread thread_;
    std::atomic<bool> cancel_{false};
    std::atomic<bool> done_{false};
    std::atomic<int> count_{0};
    std::mutex mutex_;
    std::vector<CalendarEntry> result_;
};

}  // namespace pelm
