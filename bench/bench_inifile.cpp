// Settings and desktop file speed: a 2 MB desktop file (about 16,000 windows) loaded and
// every key of it read through IniFile, and the desktop header counted from it, against
// one plain read of the same bytes. Look-ups must not grow with the file: the ratio to
// the plain read stays a small constant instead of growing with the square of the size.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/untFiles.h"
#include "platform/inifile.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t FileBytes = 2000000;

struct BenchFile {
    fs::path folder;
    std::string path;
    std::vector<std::pair<std::string, std::string>> keys;  // section, key: every entry
    std::size_t bytes = 0;

    BenchFile() {
        std::string pattern = (fs::temp_directory_path() / "pelm_bench_ini_XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        folder = pattern;
        path = (folder / "desktop.ved").string();
        const std::string text = DesktopText();
        bytes = text.size();
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (f == nullptr || std::fwrite(text.data(), 1, text.size(), f) != text.size())
            throw std::runtime_error("cannot write " + path);
        std::fclose(f);
    }
    ~BenchFile() {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }

    // Window sections as the desktop writer makes them, until the file holds FileBytes.
    std::string DesktopText() {
        std::string text = "[Desktop]\r\nVersion=1\r\n";
        for (int w = 1; text.size() < FileBytes; ++w) {
            const std::string section = "Window_" + std::to_string(w);
            text += "\r\n[" + section + "]\r\n";
            const std::pair<const char*, std::string> entries[] = {
                {"Type", std::to_string(w % 7)},
                {"Left", std::to_string(w % 900)},
                {"Top", std::to_string(w % 700)},
                {"Width", "640"},
                {"Height", "480"},
                {"FileName", "C:\\Rows\\Training " + std::to_string(w) + ".vtg"},
            };
            for (const auto& [key, value] : entries) {
                text += std::string(key) + "=" + value + "\r\n";
                keys.emplace_back(section, key);
            }
        }
        return text;
    }
};

const BenchFile& File() {
    static const BenchFile file;
    return file;
}

void BM_PlainRead(benchmark::State& state) {
    const BenchFile& file = File();
    std::string bytes(file.bytes, '\0');
    for (auto _ : state) {
        std::FILE* f = std::fopen(file.path.c_str(), "rb");
        const std::size_t n = f != nullptr ? std::fread(bytes.data(), 1, bytes.size(), f) : 0;
        if (f != nullptr) std::fclose(f);
        if (n != bytes.size()) state.SkipWithError("short read");
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(file.bytes));
}

void BM_IniLoadAndReadEveryKey(benchmark::State& state) {
    const BenchFile& file = File();
    for (auto _ : state) {
        pelm::IniFile ini;
        if (!ini.load(file.path)) state.SkipWithError("load failed");
        std::size_t found = 0;
        for (const auto& [section, key] : file.keys) found += ini.readString(section, key, "").size();
        benchmark::DoNotOptimize(found);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(file.bytes));
    state.counters["keys"] = static_cast<double>(file.keys.size());
}

void BM_DesktopHeader(benchmark::State& state) {
    const BenchFile& file = File();
    for (auto _ : state) {
        pelm::TVtgHeader header{};
        std::uint32_t version = 0;
        if (!pelm::ReadFileHeader(file.path, header, version, false)) state.SkipWithError("header failed");
        benchmark::DoNotOptimize(header);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(file.bytes));
}

BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IniLoadAndReadEveryKey)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DesktopHeader)->Unit(benchmark::kMillisecond);

}  // namespace
