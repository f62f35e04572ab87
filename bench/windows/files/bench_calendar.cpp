// The calendar's search over a data folder of 10,000 training files (ten subfolders of
// 1,000): the folder walk with the header read of every file, as the calendar window runs
// it. Reported against the bare scan of the same files in the same iteration: a stat of
// each path, then opening it, reading its first 4 KB and closing it.
//
// The counter "ratio" is the search's time over the bare scan's; with
// --benchmark_repetitions=3 the library reports the median too. The goal: at most 1.5x.
// Argument 0 runs the search as the window does (header reads on up to 4 threads);
// argument 1 reads on one thread, for comparison with the single-threaded bare scan.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/untCompute.h"
#include "core/untVtg.h"
#include "windows/files/calendar_search.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFolders = 10;
constexpr int kFilesPerFolder = 1000;

struct CalendarFolder {
    fs::path root;
    std::vector<std::string> files;
    ~CalendarFolder() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

const CalendarFolder& Folder() {
    static CalendarFolder folder = [] {
        CalendarFolder f;
        std::string pattern = (fs::temp_directory_path() / "pelm-bench-calendar-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        f.root = pattern;
        pelm::TTraining session;
        pelm::SetStrokeCount(session, 300);
        pelm::SetIntervalCount(session, 4);
        session.Header.ContentType = pelm::ContentTraining;
        session.Header.FileType = pelm::FileTypeVtg;
        for (int d = 0; d < kFolders; ++d) {
            const fs::path sub = f.root / ("20" + std::to_string(10 + d));
            fs::create_directories(sub);
            for (int k = 0; k < kFilesPerFolder; ++k) {
                session.Header.Title.set("Session " + std::to_string(k));
                session.Header.Date = 45000.0 + d * 365 + k * 0.3;
                const std::string name = (sub / ("s" + std::to_string(k) + ".vtg")).string();
                if (!pelm::WriteVtgFile(name, session, false)) throw std::runtime_error("write failed");
                f.files.push_back(name);
            }
        }
        return f;
    }();
    return folder;
}

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from, Clock::time_point to) { return std::chrono::duration<double>(to - from).count(); }

bool BareScan(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return false;
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) return false;
    char head[4096];
    const bool ok = ::read(fd, head, sizeof head) == static_cast<ssize_t>(sizeof head);
    ::close(fd);
    benchmark::DoNotOptimize(head[0]);
    return ok;
}

void BM_CalendarSearch(benchmark::State& state) {
    const CalendarFolder& folder = Folder();
    const std::string root = folder.root.string();
    double search = 0.0;
    double bare = 0.0;
    const std::atomic<bool> cancel{false};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        for (const std::string& name : folder.files) {
            if (!BareScan(name)) state.SkipWithError("bare read failed");
        }
        const auto t1 = Clock::now();
        const std::vector<pelm::CalendarEntry> found =
            pelm::SearchCalendarFolder(root, cancel, nullptr, static_cast<unsigned>(state.range(0)));
        const auto t2 = Clock::now();
        if (found.size() != folder.files.size()) state.SkipWithError("the search missed files");
        benchmark::DoNotOptimize(found.data());
        bare += Seconds(t0, t1);
        search += Seconds(t1, t2);
        state.SetIterationTime(Seconds(t1, t2));
    }
    state.counters["bare_ms"] = benchmark::Counter(1e3 * bare / static_cast<double>(state.iterations()));
    state.counters["ratio"] = benchmark::Counter(bare > 0.0 ? search / bare : 0.0);
}

}  // namespace

BENCHMARK(BM_CalendarSearch)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);
