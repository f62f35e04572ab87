// The training-file list over a folder of 10,000 training files: the view's refill (every
// entry listed with its header columns, then sorted) and a re-sort by a header column.
// Reported against a bare scan of the same files timed in the same iterations: each file
// stat'ed, opened, its first 4 KB read, closed.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <array>
#include <chrono>
#include <filesystem>
#include <string>

#include "core/untSave.h"
#include "core/untTypes.h"
#include "support/test_support.h"
#include "window_fixture.h"
#include "windows/files/TKpFilelistView28.h"

namespace {

constexpr int kFiles = 10000;

using pelm::bench::Seconds;

QApplication& App() { return pelm::bench::OffscreenApp("bench_file_list"); }

// 10,000 trainings of different titles and dates, made once per run.
const std::string& Folder() {
    static pelm::test::TempFolder folder;
    static const std::string path = [] {
        pelm::TTraining t;
        pelm::InitTraining(t);
        t.Strokes.resize(20);
        for (int i = 0; i < kFiles; ++i) {
            t.Header.Title.set("Row " + std::to_string((i * 7919) % kFiles));
            t.Header.Date = 45000.0 + (i * 31) % 997;
            char name[32];
            std::snprintf(name, sizeof name, "t%05d.vtg", (i * 4099) % kFiles);
            pelm::SaveTrainingAs(folder.file(name), t, pelm::ContentTraining);
        }
        return folder.path().string() + "/";
    }();
    return path;
}

// What any listing must do at least: read the folder, stat every entry, read its header.
std::size_t BareScan(const std::string& folder) {
    std::size_t bytes = 0;
    std::array<char, 4096> buffer{};
    DIR* dir = ::opendir(folder.c_str());
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.') continue;
        const std::string path = folder + entry->d_name;
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0) continue;
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        const ssize_t got = ::read(fd, buffer.data(), buffer.size());
        if (got > 0) bytes += static_cast<std::size_t>(got) + static_cast<std::size_t>(st.st_size & 1);
        ::close(fd);
    }
    ::closedir(dir);
    return bytes;
}

void BM_FileListRefillAndSort(benchmark::State& state) {
    App();
    const std::string& folder = Folder();
    pelm::TKpFilelistView28 view;
    view.SetParentDirEnabled(false);
    view.resize(900, 600);
    view.SetMask(QStringLiteral("*.VTG"));
    view.SetDirectory(folder);
    BareScan(folder);  // both start from a warm cache
    double listSeconds = 0;
    double refillSeconds = 0;
    double bareSeconds = 0;
    long long runs = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        view.RefreshExecute();
        refillSeconds += Seconds(std::chrono::steady_clock::now() - start);
        view.ColumnClick(pelm::flcRecordingDateTime);
        benchmark::DoNotOptimize(view.Model()->rowCount());
        listSeconds += Seconds(std::chrono::steady_clock::now() - start);

        const auto bareStart = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(BareScan(folder));
        bareSeconds += Seconds(std::chrono::steady_clock::now() - bareStart);
        ++runs;
        if (view.Model()->rowCount() != kFiles) state.SkipWithError("not every file listed");
    }
    state.counters["list_ms"] = listSeconds / static_cast<double>(runs) * 1e3;
    state.counters["refill_ms"] = refillSeconds / static_cast<double>(runs) * 1e3;
    state.counters["bare_ms"] = bareSeconds / static_cast<double>(runs) * 1e3;
    state.counters["list_per_bare"] = listSeconds / bareSeconds;
}
BENCHMARK(BM_FileListRefillAndSort)->Unit(benchmark::kMillisecond)->Iterations(5);

// The listing alone, without the view: what the refill spends beside the model and view.
void BM_FileListFolderOnly(benchmark::State& state) {
    const std::string& folder = Folder();
    pelm::FileListOptions options;
    options.parentEnabled = false;
    std::vector<pelm::FileListRow> rows;
    BareScan(folder);
    double listSeconds = 0;
    double bareSeconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        pelm::ListFolder(folder, options, rows);
        pelm::SortFileList(rows, pelm::flcName, false, pelm::TFileSizeUnit::KB);
        listSeconds += Seconds(std::chrono::steady_clock::now() - start);
        const auto bareStart = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(BareScan(folder));
        bareSeconds += Seconds(std::chrono::steady_clock::now() - bareStart);
    }
    state.counters["list_per_bare"] = listSeconds / bareSeconds;
}
BENCHMARK(BM_FileListFolderOnly)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
