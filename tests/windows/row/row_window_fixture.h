#pragma once
// The live row window for tests: a training window to write into, the settings the flow
// reads, an answered connect dialog and results dialog, and a fast device timer for the
// demonstration data.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/untCharts.h"
#include "core/untHost.h"
#include "devices/fake_seams.h"
#include "devices/untInterfaceDV.h"
#include "support/qt_wait.h"
#include "support/test_support.h"
#include "ui/untMessage.h"
#include "windows/row/untRow.h"
#include "windows/training/training_host.h"
#include "windows/training/untTraining.h"

namespace pelm::rowtest {

using test::Pump;
using test::PumpUntil;

// The device timer of the demonstration interface, with its 1 ms playback step run as
// soon as the event loop is idle: a demo session in a fraction of its playing time.
class FastTimer : public ITimer {
public:
    FastTimer() {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (auto h = handler_) h();
        });
    }
    void setHandler(std::function<void()> handler) override { handler_ = std::move(handler); }
    void setInterval(unsigned ms) override { timer_.setInterval(ms <= 1 ? 0 : static_cast<int>(ms)); }
    void setEnabled(bool on) override {
        if (on) {
            timer_.start();
        } else {
            timer_.stop();
        }
    }
    bool isEnabled() const override { return timer_.isActive(); }

private:
    QTimer timer_;
    std::function<void()> handler_;
};

// The training window's host with the automatic save the test sets: off unless told.
class AutoSaveTrainingHost : public StandaloneTrainingHost {
public:
    bool AutoSave() const override { return autoSave; }
    std::string AutoPath() const override { return autoPath; }
    bool autoSave = false;
    std::string autoPath;
};

class RowWindowTest : public ::testing::Test {
protected:
    RowWindowTest() {
        BuildStrokeParameters();
        host.confirmAnswer = true;
        training = new TfrmTraining(nullptr, &trainingHost);
        TTraining& t = training->TrainingRecord();
        InitTraining(t);
        t.DocumentKey = 101;
        t.Header.Title.set("Anyone");
        settings.Source = "DEMO";
        settings.InterfaceType = 1;
        settings.Tuning.DemoFast = true;
        ports->ports = {"/dev/ttyFAKE0"};
    }
    ~RowWindowTest() override {
        delete row.data();
        delete training.data();
        PumpUntil([] { return true; });
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Pump(20);
        HideMessageWindow();
    }

    void Make(RowWindowSeams seams = {}) {
        if (!seams.MakeEnv) {
            seams.MakeEnv = [](std::uint8_t) {
                InterfaceEnv env;
                env.timer = std::make_unique<FastTimer>();
                return env;
            };
        }
        seams.ReadSettings = [this] { return settings; };
        seams.ConnectDialog = [this](const ConnectChoice& c) {
            if (dialogChoice) return dialogChoice;
            ConnectChoice answer = c;
            answer.StartMode = startMode;
            answer.InterfaceType = 1;
            return std::optional<ConnectChoice>(answer);
        };
        if (!seams.CloseProgram) {
            seams.SessionEnd = [this](const SessionEndRequest& r) {
                ends.push_back(r);
                endInsideStroke.push_back(insideStroke);
            };
        }
        // The results dialog is modal: the tests answer it and keep what it was shown.
        if (!seams.ShowResults) {
            seams.ShowResults = [this](const TTraining& t) {
                results.push_back(t.Workout);
                resultsInsideStroke.push_back(insideStroke);
            };
        }
        seams.PluginPath = "/nonexistent/plugin.so";
        row = new TfrmRow(nullptr, training, std::move(seams));
        row->show();
    }

    TTraining& Record() { return training->TrainingRecord(); }
    TDVInterface* Device() { return dynamic_cast<TDVInterface*>(row->Flow().CurrentInterface()); }

    // Marks every stroke event, so the test sees whether the end of the session is run
    // from inside one.
    void WatchStrokes() {
        TDVInterface* dv = Device();
        ASSERT_NE(dv, nullptr);
        auto inner = dv->OnStrokeData;
        dv->OnStrokeData = [this, inner](TInterface& sender, const TVtgStrokeData& data) {
            insideStroke = true;
            inner(sender, data);
            insideStroke = false;
        };
    }

    void ConnectAndRun() {
        row->btnConnectClick();
        ASSERT_TRUE(PumpUntil([&] { return row->Flow().State() == RowFlowState::Running; }));
        WatchStrokes();
    }

    void SendEsc(QWidget* target) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
    }

    // The settings file the window reads and writes lives in a folder of the test's own.
    test::TempFolder folder;
    test::ScopedEnv home{"HOME", folder.path().string()};
    test::ScopedEnv config{"XDG_CONFIG_HOME", folder.file("config")};
    test::RecordingHost host;
    AutoSaveTrainingHost trainingHost;
    QPointer<TfrmTraining> training;
    QPointer<TfrmRow> row;
    RowConnectSettings settings;
    int startMode = StartDirect;
    std::optional<ConnectChoice> dialogChoice;  // the connect dialog's whole answer
    std::shared_ptr<test::FakeEnumerator> ports = std::make_shared<test::FakeEnumerator>();
    std::vector<SessionEndRequest> ends;
    std::vector<bool> endInsideStroke;
    std::vector<TVtgWorkout> results;
    std::vector<bool> resultsInsideStroke;
    bool insideStroke = false;
};

}  // namespace pelm::rowtest
