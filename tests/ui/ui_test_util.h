#pragma once
// Shared pieces of the Qt layer's tests, on top of the ones every layer shares: a main
// window on a scratch settings file, a few rounds of event processing and a recording
// host whose waits take no time and whose Shift key a test can press.
#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <utility>

#include "support/test_support.h"

namespace pelm::test {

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

class UiRecordingHost : public RecordingHost {
public:
    void delay(unsigned) override {}
    bool isShiftDown() override { return shift; }
    bool shift = false;
};

// A desktop of its own: private XDG data and configuration folders and a PATH holding
// only a folder of the test's, so what the machine has installed plays no part.
class PrivateDesktop {
public:
    PrivateDesktop() {
        for (const char* sub : {"data/applications", "config", "bin"})
            std::filesystem::create_directories(folder.path() / sub);
    }
    std::string path(const std::string& name) const { return folder.file(name); }
    void write(const std::string& name, const std::string& text, bool executable = false) const {
        QFile file(QString::fromStdString(path(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.data(), static_cast<qint64>(text.size()));
        file.close();
        if (executable) file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    }
    test::TempFolder folder;
    test::ScopedEnv dataHome{"XDG_DATA_HOME", path("data")};
    test::ScopedEnv dataDirs{"XDG_DATA_DIRS", path("data")};
    test::ScopedEnv configHome{"XDG_CONFIG_HOME", path("config")};
    test::ScopedEnv configDirs{"XDG_CONFIG_DIRS", path("config")};
    test::ScopedEnv browser{"BROWSER", std::nullopt};
    test::ScopedEnv pathVar{"PATH", path("bin")};
};

}  // namespace pelm::test
