#pragma once
// Shared by the tests of the file readers: a host that records every call, a temporary
// folder and access to the fixtures the Python packer made.
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/untCompute.h"
#include "core/untHost.h"
#include "core/untTypes.h"

namespace pelm::test {

// Installed for its lifetime; counts every call a reader may make.
class RecordingHost : public SilentHost {
public:
    RecordingHost() { SetHost(this); }
    ~RecordingHost() override { SetHost(nullptr); }
    RecordingHost(const RecordingHost&) = delete;
    RecordingHost& operator=(const RecordingHost&) = delete;

    void showError(const std::string& text) override { errors.push_back(text); }
    void showWarning(const std::string& text) override { warnings.push_back(text); }
    void showInfo(const std::string& text) override { infos.push_back(text); }
    void tone(unsigned, int) override { ++tones; }
    void beep() override { ++beeps; }

    int calls() const {
        return static_cast<int>(errors.size() + warnings.size() + infos.size()) + tones + beeps;
    }

    std::vector<std::string> errors;
    std::vector<std::string> warnings;
    std::vector<std::string> infos;
    int tones = 0;
    int beeps = 0;
};

class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "pelm_legacy_XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

inline std::string LegacyFixture(const std::string& name) {
    return std::string(PELM_TEST_DATA) + "/legacy/" + name;
}

inline std::vector<std::uint8_t> ReadAllBytes(const std::string& fileName) {
    std::ifstream in(fileName, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline void WriteAllBytes(const std::string& fileName, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline void WriteAllText(const std::string& fileName, const std::string& text) {
    std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
    out << text;
}

// A fixture copied under another name, cut or padded with zeros to size (-1: as it is).
inline std::string CopyFixture(const TempFolder& folder, const std::string& fixture,
                               const std::string& name, long long size = -1) {
    std::vector<std::uint8_t> bytes = ReadAllBytes(LegacyFixture(fixture));
    if (size >= 0) bytes.resize(static_cast<std::size_t>(size), 0);
    const std::string path = folder.file(name);
    WriteAllBytes(path, bytes);
    return path;
}

// A training as ReadTrainingFile leaves it before a reader runs.
inline TTraining EmptiedTraining() {
    TTraining training;
    SetStrokeCount(training, 0);
    SetIntervalCount(training, 0);
    return training;
}

}  // namespace pelm::test
