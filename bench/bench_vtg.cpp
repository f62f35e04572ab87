// Training file speed: a long training written and read through the .vtg routines,
// against one plain read and one plain write of the same bytes; and the header reader
// over a folder of 1,000 files, as the file list and the calendar use it, against
// opening each file, reading its first 4 KB and closing it.
//
// Each of the three runs its plain operation in the same iteration and reports the
// counter "ratio" (time of the routine / time of the plain operation); with
// --benchmark_repetitions the library reports its median too. The goals: a whole read at
// most 2x, a header scan at most 1.5x, a write at most 1.8x.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/untCompute.h"
#include "core/untVtg.h"

namespace {

namespace fs = std::filesystem;

constexpr int StrokeCount = 10000;
constexpr int IntervalCount = 40;
constexpr std::size_t RawCount = 2000000;
constexpr int FolderFiles = 1000;

struct BenchFiles {
    fs::path folder;
    std::string longFile;
    std::string headerFolder;
    std::vector<std::string> headerFiles;
    std::int64_t longFileBytes = 0;
    std::vector<char> longFileContents;

    BenchFiles() {
        std::string pattern = (fs::temp_directory_path() / "pelm_bench_vtg_XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        folder = pattern;
        longFile = (folder / "long.vtg").string();
        headerFolder = (folder / "list").string();
        fs::create_directory(headerFolder);
    }
    ~BenchFiles() {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
};

pelm::TTraining EmptyTraining() {
    pelm::TTraining training;
    pelm::SetStrokeCount(training, 0);
    pelm::SetIntervalCount(training, 0);
    return training;
}

pelm::TTraining LongTrainingEvenLengths() {
    pelm::TTraining t = EmptyTraining();
    t.Header.Title.set("Long session");
    t.Ini.Sprocket = 1;
    pelm::SetStrokeCount(t, StrokeCount);
    for (int n = 1; n <= StrokeCount; ++n) {
        auto& s = t.Strokes[static_cast<std::size_t>(n)];
        s.Power = 150.0f + static_cast<float>(n % 50);
        s.Time = 2.5f * static_cast<float>(n);
        s.StrokeLength = 140.0f;
        s.Energy = 400.0f;
        auto& c = t.Curves[static_cast<std::size_t>(n)];
        c.HasData = 1;
        for (int k = 0; k < 60; ++k) c.Samples[k] = static_cast<std::uint16_t>(k < 30 ? 20 * k : 20 * (60 - k));
    }
    return t;
}

// Measured strokes differ in length, so every curve of the average is interpolated.
pelm::TTraining LongTrainingVaried() {
    pelm::TTraining t = LongTrainingEvenLengths();
    for (int n = 1; n <= StrokeCount; ++n) {
        t.Strokes[static_cast<std::size_t>(n)].StrokeLength =
            120.0f + static_cast<float>((n * 37) % 400) / 10.0f;
    }
    pelm::SetIntervalCount(t, IntervalCount);
    t.Raw.resize(RawCount + 1);
    for (std::size_t k = 1; k <= RawCount; ++k) {
        t.Raw[k] = {static_cast<std::uint16_t>(k * 7), static_cast<std::uint8_t>(k)};
    }
    return t;
}

BenchFiles& Files() {
    static BenchFiles files = [] {
        BenchFiles f;
        if (!pelm::WriteVtgFile(f.longFile, LongTrainingVaried(), false)) throw std::runtime_error("write failed");
        f.longFileBytes = static_cast<std::int64_t>(fs::file_size(f.longFile));
        f.longFileContents.resize(static_cast<std::size_t>(f.longFileBytes));
        FILE* in = std::fopen(f.longFile.c_str(), "rb");
        if (!in || std::fread(f.longFileContents.data(), 1, f.longFileContents.size(), in) !=
                       f.longFileContents.size()) {
            throw std::runtime_error("read back failed");
        }
        std::fclose(in);
        pelm::TTraining small = EmptyTraining();
        pelm::SetStrokeCount(small, 300);
        pelm::SetIntervalCount(small, 4);
        small.Raw.resize(1000);
        for (int k = 0; k < FolderFiles; ++k) {
            small.Header.Title.set("Session " + std::to_string(k));
            const std::string name = f.headerFolder + "/t" + std::to_string(k) + ".vtg";
            if (!pelm::WriteVtgFile(name, small, false)) throw std::runtime_error("write failed");
            f.headerFiles.push_back(name);
        }
        return f;
    }();
    return files;
}

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

// The routine's time is the benchmark's; the plain operation's goes into the counters.
void ReportRatio(benchmark::State& state, double routine, double plain) {
    state.counters["plain_ms"] = benchmark::Counter(1e3 * plain / static_cast<double>(state.iterations()));
    state.counters["ratio"] = benchmark::Counter(plain > 0.0 ? routine / plain : 0.0);
}

bool PlainRead(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) return false;
    struct stat st {};
    ::fstat(fd, &st);
    std::vector<char> buffer(static_cast<std::size_t>(st.st_size));
    const bool ok = ::read(fd, buffer.data(), buffer.size()) == st.st_size;
    ::close(fd);
    benchmark::DoNotOptimize(buffer.data());
    return ok;
}

// One write call of the same bytes, with fsync, as the atomic save does before it renames
// the temporary file over the target.
bool PlainWrite(const std::string& path, const std::vector<char>& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return false;
    const bool ok = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    ::fsync(fd);
    ::close(fd);
    return ok;
}

void BM_WriteVtgFile(benchmark::State& state) {
    const pelm::TTraining training = LongTrainingVaried();
    const std::string path = (Files().folder / "written.vtg").string();
    const std::string plainPath = (Files().folder / "plain.vtg").string();
    double routine = 0.0, plain = 0.0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        if (!PlainWrite(plainPath, Files().longFileContents)) state.SkipWithError("plain write failed");
        const auto t1 = Clock::now();
        if (!pelm::WriteVtgFile(path, training, false)) state.SkipWithError("write failed");
        const auto t2 = Clock::now();
        plain += Seconds(t0, t1);
        routine += Seconds(t1, t2);
        state.SetIterationTime(Seconds(t1, t2));
    }
    ReportRatio(state, routine, plain);
    state.SetBytesProcessed(state.iterations() * Files().longFileBytes);
}

void BM_ReadVtgFile(benchmark::State& state) {
    const std::string& path = Files().longFile;
    double routine = 0.0, plain = 0.0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        if (!PlainRead(path)) state.SkipWithError("plain read failed");
        const auto t1 = Clock::now();
        {
            pelm::TTraining training = EmptyTraining();
            if (!pelm::ReadVtgFile(path, training, false)) state.SkipWithError("read failed");
            benchmark::DoNotOptimize(training.Raw.data());
        }
        const auto t2 = Clock::now();
        plain += Seconds(t0, t1);
        routine += Seconds(t1, t2);
        state.SetIterationTime(Seconds(t1, t2));
    }
    ReportRatio(state, routine, plain);
    state.SetBytesProcessed(state.iterations() * Files().longFileBytes);
}

// The session average the reader recomputes into element 0: part of every whole read.
// Range 0: every stroke of the same length (every factor exactly 1); 1: lengths that
// differ from stroke to stroke, as measured ones do, with flat tops.
void BM_ComputeAverageStroke(benchmark::State& state) {
    pelm::TTraining training = state.range(0) != 0 ? LongTrainingVaried() : LongTrainingEvenLengths();
    if (state.range(0) != 0) {
        for (int n = 1; n <= StrokeCount; ++n) {
            auto& c = training.Curves[static_cast<std::size_t>(n)];
            for (int k = 25; k < 32; ++k) c.Samples[k] = 560;
        }
    }
    for (auto _ : state) {
        pelm::TVtgStrokeData stroke{};
        pelm::TVtgForceCurve curve{};
        pelm::ComputeAverageStroke(training.Strokes, training.Curves, true, stroke, curve);
        benchmark::DoNotOptimize(curve.Samples[0]);
    }
}

bool PlainHead(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) return false;
    char head[4096];
    const bool ok = ::read(fd, head, sizeof head) == static_cast<ssize_t>(sizeof head);
    ::close(fd);
    benchmark::DoNotOptimize(head[0]);
    return ok;
}

void BM_ReadVtgHeaderFolder(benchmark::State& state) {
    const auto& files = Files().headerFiles;
    double routine = 0.0, plain = 0.0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        for (const auto& name : files) {
            if (!PlainHead(name)) state.SkipWithError("plain read failed");
        }
        const auto t1 = Clock::now();
        for (const auto& name : files) {
            pelm::TVtgHeader header{};
            std::uint32_t version = 0;
            if (!pelm::ReadVtgHeader(name, header, version, false)) state.SkipWithError("header failed");
            benchmark::DoNotOptimize(header.Title.length);
        }
        const auto t2 = Clock::now();
        plain += Seconds(t0, t1);
        routine += Seconds(t1, t2);
        state.SetIterationTime(Seconds(t1, t2));
    }
    ReportRatio(state, routine, plain);
    state.counters["us_per_file"] = benchmark::Counter(
        1e6 * routine / (static_cast<double>(state.iterations()) * static_cast<double>(files.size())));
}

}  // namespace

BENCHMARK(BM_ReadVtgFile)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadVtgHeaderFolder)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteVtgFile)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ComputeAverageStroke)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
