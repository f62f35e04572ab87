#pragma once
// Shared pieces of the Qt layer's tests, on top of the ones every layer shares: a main
// window on a scratch settings file, a few rounds of event processing and a recording
// host whose waits take no time and whose Shift key a test can press.
#include <QCoreApplication>
#include <QEventLoop>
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

}  // namespace pelm::test
