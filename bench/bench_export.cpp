// Export speed: a 10,000-stroke training exported as workbooks and as text files,
// against one plain write (with fsync, as the atomic save does) of as many bytes as the
// export produced, measured in the same iteration. The counter "ratio" is the export's
// time over the plain write's; with --benchmark_repetitions the library reports its
// median. The goal: every export within 3x.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/untCharts.h"
#include "core/untExport.h"

namespace {

namespace fs = std::filesystem;

// Strokes 1 through StrokeCount carry data; the arrays get one more entry, so index 0 stays a
// default-built record.
constexpr int StrokeCount = 10000;

// A fresh folder under the system temp directory, made by mkdtemp and removed with all its
// contents on destruction; removal errors are ignored.
struct Folder {
    fs::path path;
    Folder() {
        // mkdtemp replaces the XXXXXX in the buffer it is given, so the string's own buffer is
        // passed and then read back as the folder's name.
        std::string pattern = (fs::temp_directory_path() / "pelm_bench_export_XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        path = pattern;
    }
    ~Folder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

// Made on first use and shared by every export case, so all runs write into one folder, which goes
// away at program exit.
Folder& Scratch() {
    static Folder folder;
    return folder;
}

// Varied values, every curve with data, so no export takes a short cut.
pelm::TTraining LongTraining() {
    pelm::TTraining t;
    t.Ini.Sprocket = 1;
    t.Strokes.resize(StrokeCount + 1);
    t.Curves.resize(StrokeCount + 1);
    for (int i = 1; i <= StrokeCount; ++i) {
        pelm::TVtgStrokeData& s = t.Strokes[static_cast<std::size_t>(i)];
        const float f = static_cast<float>(i);
        s.StrokeNumber = static_cast<std::uint16_t>(i);
        s.Power = 150.0f + static_cast<float>(i % 97) * 1.37f;
        s.AveragePower = 200.0f + f * 0.001f;
        s.StrokeRate = 20.0f + static_cast<float>(i % 13) * 0.3f;
        s.Time = f * 2.5f;
        s.StrokeLength = 110.0f + static_cast<float>(i % 29) * 0.7f;
        s.Distance = f * 9.7f;
        s.Time500 = 120.0f + static_cast<float>(i % 31) * 0.9f;
        s.Energy = 300.0f + static_cast<float>(i % 17);
        s.EnergySum = f * 0.3f;
        s.Pulse = 80.0f + static_cast<float>(i % 50);
        s.WorkPerPulse = 3.0f + static_cast<float>(i % 7) * 0.11f;
        s.PeakForce = 500.0f + static_cast<float>(i % 41);
        s.PeakForcePos = 30.0f + static_cast<float>(i % 11) * 0.5f;
        s.PeakForceRel = 25.0f + static_cast<float>(i % 9) * 0.25f;
        s.DriveTime = 0.8f;
        s.DistancePerStroke = 970.0f;
        // 250 strokes per interval: strokes 1 to 249 are interval 1, 250 to 499 are interval 2,
        // and stroke 10000 is interval 41.
        s.IntervalNumber = static_cast<std::uint16_t>(i / 250 + 1);
        pelm::TVtgForceCurve& c = t.Curves[static_cast<std::size_t>(i)];
        c.StrokeNumber = static_cast<std::uint16_t>(i);
        c.HasData = 1;
        // Samples vary with both stroke and position, for example i = 1 and k = 2 give (7 + 26) %
        // 900 = 33.
        for (int k = 0; k < pelm::CurveSampleCount; ++k)
            c.Samples[k] = static_cast<std::uint16_t>((i * 7 + k * 13) % 900);
    }
    return t;
}

// Built once on first use and then shared read-only; BuildStrokeParameters runs in the same
// one-time initializer, just before the training is made.
const pelm::TTraining& Training() {
    static const pelm::TTraining training = [] {
        pelm::BuildStrokeParameters();
        return LongTraining();
    }();
    return training;
}

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

// True only when a single write() puts down every byte; fsync and close still run, but their
// results are not checked.
bool PlainWrite(const std::string& path, const std::vector<char>& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return false;
    const bool ok = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    ::fsync(fd);
    ::close(fd);
    return ok;
}

// name serves as the case's label and as its output file name; run takes the file name, the
// training and a flag, which is always false here.
struct Export {
    const char* name;
    bool (*run)(const std::string&, const pelm::TTraining&, bool);
};

// Forwards to ExportStrokeDataText with the three-parameter type that Export's pointer needs.
bool StrokeDataText(const std::string& f, const pelm::TTraining& t, bool e) { return pelm::ExportStrokeDataText(f, t, e); }

// The order matters: DenseRange(0, 4) below passes these indices 0 to 4 as state.range(0).
const Export kExports[] = {
    {"strokes.xls", pelm::ExportStrokeDataXls}, {"curves.xls", pelm::ExportForceCurvesXls},
    {"strokes.txt", StrokeDataText},            {"curves.txt", pelm::ExportForceCurvesText},
    {"full.txt", pelm::ExportFullStrokeData},
};

void BM_Export(benchmark::State& state) {
    const Export& e = kExports[state.range(0)];
    state.SetLabel(e.name);
    const std::string path = (Scratch().path / e.name).string();
    const std::string plainPath = (Scratch().path / "plain.bin").string();
    // One export before timing: its file size fixes how many bytes the plain write puts down, so
    // both write the same amount.
    if (!e.run(path, Training(), false)) state.SkipWithError("export failed");
    const std::vector<char> bytes(static_cast<std::size_t>(fs::file_size(path)), 'x');
    double routine = 0.0, plain = 0.0;
    for (auto _ : state) {
        // The plain write goes first and the export follows at once, so both meet the same disk
        // conditions; only the export's lap becomes the iteration time.
        const auto t0 = Clock::now();
        if (!PlainWrite(plainPath, bytes)) state.SkipWithError("plain write failed");
        const auto t1 = Clock::now();
        if (!e.run(path, Training(), false)) state.SkipWithError("export failed");
        const auto t2 = Clock::now();
        plain += Seconds(t0, t1);
        routine += Seconds(t1, t2);
        state.SetIterationTime(Seconds(t1, t2));
    }
    state.counters["plain_ms"] = benchmark::Counter(1e3 * plain / static_cast<double>(state.iterations()));
    // Sums over all iterations, for example 300 ms of export against 100 ms of plain writes gives
    // 3.0, the goal's limit; 0 when no plain time was summed.
    state.counters["ratio"] = benchmark::Counter(plain > 0.0 ? routine / plain : 0.0);
    state.counters["MB"] = benchmark::Counter(static_cast<double>(bytes.size()) / 1e6);
}

}  // namespace

BENCHMARK(BM_Export)->DenseRange(0, 4)->UseManualTime()->Unit(benchmark::kMillisecond);
