// Training file speed: a long training written and read through the .vtg routines,
// against one plain read and one plain write of the same bytes; and the header reader
// over a folder of 1,000 files, as the file list and the calendar use it.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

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

pelm::TTraining LongTraining() {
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
        if (!pelm::WriteVtgFile(f.longFile, LongTraining(), false)) throw std::runtime_error("write failed");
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

void BM_WriteVtgFile(benchmark::State& state) {
    const pelm::TTraining training = LongTraining();
    const std::string path = (Files().folder / "written.vtg").string();
    for (auto _ : state) {
        if (!pelm::WriteVtgFile(path, training, false)) state.SkipWithError("write failed");
    }
    state.SetBytesProcessed(state.iterations() * Files().longFileBytes);
}

void BM_ReadVtgFile(benchmark::State& state) {
    const std::string& path = Files().longFile;
    for (auto _ : state) {
        pelm::TTraining training = EmptyTraining();
        if (!pelm::ReadVtgFile(path, training, false)) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(training.Raw.data());
    }
    state.SetBytesProcessed(state.iterations() * Files().longFileBytes);
}

// The reference: the same bytes with one read call into a buffer sized from the file.
void BM_PlainRead(benchmark::State& state) {
    const std::string& path = Files().longFile;
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_RDONLY);
        struct stat st {};
        ::fstat(fd, &st);
        std::vector<char> buffer(static_cast<std::size_t>(st.st_size));
        if (::read(fd, buffer.data(), buffer.size()) != st.st_size) state.SkipWithError("short read");
        ::close(fd);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(state.iterations() * Files().longFileBytes);
}

// One write call of the same bytes; with range 1 also fsync, as the atomic save does
// before it renames the temporary file over the target.
void BM_PlainWrite(benchmark::State& state) {
    const std::vector<char>& bytes = Files().longFileContents;
    const std::string path = (Files().folder / "plain.vtg").string();
    const bool sync = state.range(0) != 0;
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
            state.SkipWithError("short write");
        }
        if (sync) ::fsync(fd);
        ::close(fd);
    }
    state.SetBytesProcessed(state.iterations() * Files().longFileBytes);
}

// The session average the reader recomputes into element 0: part of every whole read.
void BM_ComputeAverageStroke(benchmark::State& state) {
    const pelm::TTraining training = LongTraining();
    for (auto _ : state) {
        pelm::TVtgStrokeData stroke{};
        pelm::TVtgForceCurve curve{};
        pelm::ComputeAverageStroke(training.Strokes, training.Curves, true, stroke, curve);
        benchmark::DoNotOptimize(curve.Samples[0]);
    }
}

// The same with stroke lengths that differ from stroke to stroke, as measured ones do:
// every curve is then interpolated (above, every factor is exactly 1).
void BM_ComputeAverageStrokeVaried(benchmark::State& state) {
    pelm::TTraining training = LongTraining();
    for (int n = 1; n <= StrokeCount; ++n) {
        auto& s = training.Strokes[static_cast<std::size_t>(n)];
        s.StrokeLength = 120.0f + static_cast<float>((n * 37) % 400) / 10.0f;
        auto& c = training.Curves[static_cast<std::size_t>(n)];
        for (int k = 25; k < 32; ++k) c.Samples[k] = 560;  // a flat top
    }
    for (auto _ : state) {
        pelm::TVtgStrokeData stroke{};
        pelm::TVtgForceCurve curve{};
        pelm::ComputeAverageStroke(training.Strokes, training.Curves, true, stroke, curve);
        benchmark::DoNotOptimize(curve.Samples[0]);
    }
}

void BM_ReadVtgHeaderFolder(benchmark::State& state) {
    const auto& files = Files().headerFiles;
    for (auto _ : state) {
        for (const auto& name : files) {
            pelm::TVtgHeader header{};
            std::uint32_t version = 0;
            if (!pelm::ReadVtgHeader(name, header, version, false)) state.SkipWithError("header failed");
            benchmark::DoNotOptimize(header.Title.length);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(files.size()));
    state.counters["s_per_file"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * static_cast<double>(files.size()),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
}

}  // namespace

BENCHMARK(BM_WriteVtgFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainWrite)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadVtgFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ComputeAverageStroke)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ComputeAverageStrokeVaried)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadVtgHeaderFolder)->Unit(benchmark::kMillisecond);
