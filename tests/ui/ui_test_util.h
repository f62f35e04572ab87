#pragma once
// Shared pieces of the Qt layer's tests: a scratch folder, whole-file reads and writes,
// and a host that records what would have been shown.
#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/untHost.h"

namespace pelm::test {

inline std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline void WriteWholeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// A main window (TFormMain or TMDIMain) whose settings file is a scratch file.
template <typename Base>
class ScratchSettingsWindow : public Base {
public:
    explicit ScratchSettingsWindow(std::string settings) : settings_(std::move(settings)) {
        this->FormCreate();
    }
    std::string GetSettingsFileName() const override { return settings_; }

private:
    std::string settings_;
};

inline void ProcessEvents() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

class RecordingHost : public SilentHost {
public:
    void showError(const std::string& text) override { messages.push_back("error: " + text); }
    void showWarning(const std::string& text) override { messages.push_back("warning: " + text); }
    void showInfo(const std::string& text) override { messages.push_back("info: " + text); }
    void delay(unsigned) override {}
    bool isShiftDown() override { return shift; }
    bool shift = false;
    std::vector<std::string> messages;
};

// Installs a RecordingHost for the scope.
class ScopedRecordingHost {
public:
    ScopedRecordingHost() { SetHost(&host); }
    ~ScopedRecordingHost() { SetHost(nullptr); }
    ScopedRecordingHost(const ScopedRecordingHost&) = delete;
    ScopedRecordingHost& operator=(const ScopedRecordingHost&) = delete;
    RecordingHost host;
};

}  // namespace pelm::test
