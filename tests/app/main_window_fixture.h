#pragma once
// The main window as the program starts it (catalogues built, no modal splash), on a
// throwaway home folder, with the messages it shows recorded.
#include <QApplication>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/untMain.h"
#include "core/untCharts.h"
#include "support/test_support.h"
#include "windows/training/untTraining.h"

namespace pelm::test {

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        BuildAllParameters();
        NewMain();
    }
    void TearDown() override {
        main_.reset();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // A fresh main window in place of the one there was.
    void NewMain() {
        main_.reset();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        main_ = std::make_unique<TfrmMain>();
        main_->SetModalSplash(false);
    }
    // The training windows, front first.
    std::vector<TfrmTraining*> TrainingWindows() const {
        std::vector<TfrmTraining*> windows;
        for (int i = 0; i < main_->MDIChildCount(); ++i)
            if (auto* w = dynamic_cast<TfrmTraining*>(main_->MDIChildren(i))) windows.push_back(w);
        return windows;
    }

    TempFolder folder;
    ScopedEnv home{"HOME", folder.path().string()};
    ScopedEnv config{"XDG_CONFIG_HOME", folder.file("config")};
    RecordingHost messages;
    std::unique_ptr<TfrmMain> main_;
};

}  // namespace pelm::test
