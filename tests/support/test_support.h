#pragma once
// Shared by the tests of every layer: a temporary folder of their own, a host that records
// what the core asks of the program around it, whole-file byte access, the output of an
// outside reference command and a scoped environment variable.
#include <fcntl.h>     // open of a pipe's write end
#include <stdlib.h>    // mkdtemp, setenv, unsetenv
#include <sys/stat.h>  // mkfifo
#include <unistd.h>    // close, symlink

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/untHost.h"

namespace pelm::test {

// The names directly inside a folder, sorted: a temporary file left behind shows up here.
inline std::vector<std::string> FolderNames(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Each entry directly inside a folder with the bytes of a file, sorted by name: shows a
// file created, deleted or changed there, where a folder's mode cannot stop root.
inline std::vector<std::string> FolderSnapshot(const std::filesystem::path& folder) {
    std::vector<std::string> entries;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::string text = entry.path().filename().string();
        if (entry.is_regular_file()) {
            std::ifstream in(entry.path(), std::ios::binary);
            text += ": " + std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        entries.push_back(std::move(text));
    }
    std::sort(entries.begin(), entries.end());
    return entries;
}

// A fresh folder (mkdtemp: unique even while test processes run side by side), removed
// with everything in it when the object goes.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "pelm-test-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed: " + pattern);
        path_ = pattern;
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    std::vector<std::string> names() const { return FolderNames(path_); }

private:
    std::filesystem::path path_;
};

// Installed for its lifetime (the host before it comes back afterwards); keeps every
// box, question, sound, clipboard text and started program. Questions get confirmAnswer,
// started programs executeAnswer; waits sleep as the silent host's do.
class RecordingHost : public SilentHost {
public:
    struct Tone {
        unsigned hz;
        int ms;
    };

    RecordingHost() : previous_(&Host()) { SetHost(this); }
    ~RecordingHost() override { SetHost(previous_); }
    RecordingHost(const RecordingHost&) = delete;
    RecordingHost& operator=(const RecordingHost&) = delete;

    void showError(const std::string& text) override { errors.push_back(text); }
    void showWarning(const std::string& text) override { warnings.push_back(text); }
    void showInfo(const std::string& text) override { infos.push_back(text); }
    bool confirm(const std::string& text) override {
        questions.push_back(text);
        return confirmAnswer;
    }
    // Recorded among the questions too; also listed here, as asked with No as the default.
    bool confirmDefaultNo(const std::string& text) override {
        defaultNo.push_back(text);
        return confirm(text);
    }
    void tone(unsigned frequencyHz, int durationMs) override { tones.push_back({frequencyHz, durationMs}); }
    void beep() override { ++beeps; }
    void setClipboardText(const std::string& text) override { clipboard.push_back(text); }
    bool executeFile(const std::string& fileName, const std::string&, const std::string&,
                     const std::string&, int) override {
        executed.push_back(fileName);
        return executeAnswer;
    }
    bool openDocument(const std::string& fileName) override {
        opened.push_back(fileName);
        return openAnswer;
    }

    // Everything the user would have seen or heard, or that left the program.
    int calls() const {
        return static_cast<int>(errors.size() + warnings.size() + infos.size() + questions.size() +
                                tones.size() + clipboard.size() + executed.size()) +
               beeps;
    }

    bool confirmAnswer = false;
    bool executeAnswer = false;
    bool openAnswer = false;
    std::vector<std::string> opened;
    std::vector<std::string> errors;
    std::vector<std::string> warnings;
    std::vector<std::string> infos;
    std::vector<std::string> questions;
    std::vector<std::string> defaultNo;
    std::vector<Tone> tones;
    int beeps = 0;
    std::vector<std::string> clipboard;
    std::vector<std::string> executed;  // file names

private:
    IHost* previous_;
};

// A whole file; empty when it cannot be read.
inline std::vector<std::uint8_t> FileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline std::string FileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Replaces the file's content with exactly these bytes.
inline void PutBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline void PutText(const std::filesystem::path& path, std::string_view text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

// A settings file of the test's own: Write puts exactly this text in it and gives its path.
class ScratchSettings {
protected:
    std::string Write(const std::string& text) {
        const std::string name = folder.file("pelm.ini");
        PutText(name, text);
        return name;
    }
    TempFolder folder;
};

// Packed records have no operator==; the stored bytes are what must match.
template <typename Record>
bool SameBytes(const Record& a, const Record& b) {
    return std::memcmp(&a, &b, sizeof(Record)) == 0;
}

// What a shell command (a Python reference script, say) writes to its standard output;
// status gets pclose's result, -1 when the command could not be started.
inline std::string CommandOutput(const std::string& command, int& status) {
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        status = -1;
        return {};
    }
    std::string output;
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    status = ::pclose(pipe);
    return output;
}

// Sets (or, with nullopt, removes) an environment variable for the object's lifetime.
class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

// Things at a path that are no regular file, for the readers to refuse at once.
enum class Irregular { Pipe, Device, Folder };

inline const char* IrregularName(Irregular kind) {
    switch (kind) {
        case Irregular::Pipe: return "a named pipe";
        case Irregular::Device: return "a link to a device";
        case Irregular::Folder: return "a folder";
    }
    return "";
}

// Makes one at path. The device is /dev/null: a reader that wrongly takes it sees an
// empty file rather than one without end, so the test fails instead of hanging.
inline bool MakeIrregular(Irregular kind, const std::string& path) {
    switch (kind) {
        case Irregular::Pipe: return ::mkfifo(path.c_str(), 0600) == 0;
        case Irregular::Device: return ::symlink("/dev/null", path.c_str()) == 0;
        case Irregular::Folder: return ::mkdir(path.c_str(), 0700) == 0;
    }
    return false;
}

// Runs body on a thread of its own; true when it ends within a few seconds. A body that
// waits on the pipe at fifo is let go afterwards (the pipe's write end is opened and
// closed until it ends), so that a regression fails the test instead of hanging it.
inline bool EndsWithoutWaiting(const std::string& fifo, const std::function<void()>& body) {
    auto done = std::async(std::launch::async, body);
    if (done.wait_for(std::chrono::seconds(5)) == std::future_status::ready) return true;
    while (done.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
        const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) ::close(fd);
    }
    return false;
}

}  // namespace pelm::test
