// The live row window and the rower: what a failing device says and where, the training
// monitor's prompts, the reconnect question, the window's activation, and resets of the
// session from its training window, each through the real row and training windows over
// a simulated machine (pseudo-terminal, stand-in serial port, demonstration data).
#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QPushButton>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/untCharts.h"
#include "core/untCompute.h"
#include "core/untHost.h"
#include "devices/fake_seams.h"
#include "devices/qt/serialport.h"
#include "devices/untInterfaceDV.h"
#include "devices/untInterfaceYR.h"
#include "devices/yrframes.h"
#include "devices/yrm_frames.h"
#include "devices_qt/pty_support.h"
#include "support/qt_wait.h"
#include "support/test_support.h"
#include "ui/untMessage.h"
#include "windows/row/row_window_fixture.h"
#include "windows/row/untRow.h"
#include "windows/training/untTraining.h"
#include "windows/values/ValueArea.h"

namespace pelm {
namespace {

using rowtest::RowWindowTest;
using test::Pump;
using test::PumpUntil;

// True when text finishes with tail. The size check comes first so that compare never starts
// before the text's beginning: "abc" with tail "bc" compares the two characters from position 1
// and matches, while tail "abcd" gives false at once.
bool EndsWith(const std::string& text, std::string_view tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// ---- Device errors ----

enum class Failure { PortMissing, PermissionRefused, MachineHangsUp };

// Fixture for device failures. Its settings choose interface type 1 with AutoConnect set, and
// RowOverPty makes the real serial layer row an encoded stream through a pseudo-terminal.
class RowWindowErrors : public RowWindowTest {
protected:
    RowWindowErrors() {
        settings.InterfaceType = 1;
        settings.AutoConnect = true;
    }
    // Connects to a pseudo-terminal and rows until strokes are recorded.
    void RowOverPty(test::PtyPeer& pty) {
        // One enumerator lists only the pseudo-terminal's path. Both the window's port list and
        // every device environment MakeEnv builds share it, so the device opens that path.
        auto enumerator = std::make_shared<QtPortEnumerator>();
        enumerator->addPort(pty.path());
        settings.Source = pty.path();
        RowWindowSeams seams;
        seams.Ports = enumerator;
        seams.MakeEnv = [enumerator](std::uint8_t) { return MakeQtInterfaceEnv(enumerator); };
        Make(std::move(seams));
        const test::Bytes stream =
            test::EncodeStream(test::RowingModel{}.TicksFor(40.0), 600, test::FrameKind::Dvw);
        row->btnConnectClick();
        // The first 8 * 4 = 32 bytes go out before the flow reports Running, and the rest only
        // after. The strokes therefore arrive in a running session.
        pty.send(test::Bytes(stream.begin(), stream.begin() + 8 * 4));
        ASSERT_TRUE(PumpUntil([&] { return row->Flow().State() == RowFlowState::Running; }));
        pty.send(test::Bytes(stream.begin() + 8 * 4, stream.end()));
        // Waiting for three recorded strokes means a hang-up that follows happens in the middle of
        // rowing, not during the connect.
        ASSERT_TRUE(PumpUntil([&] { return row->Logic().LastStroke() >= 3; }));
    }
};

// Each case builds a new window, makes it fail in one way, and expects exactly one error box
// holding the device layer's text. The box ends with "\r" and the group hint only when groupHint
// is set.
TEST_F(RowWindowErrors, EveryDeviceErrorReachesTheRowerInAnErrorBox) {
    struct Case {
        const char* name;
        Failure failure;
        const char* says;  // a part of the device layer's text
        bool groupHint;
    };
    const Case cases[] = {
        {"a port that does not open", Failure::PortMissing, "ComPort : ", false},
        {"a port that refuses its user", Failure::PermissionRefused, "Permission denied", true},
        {"a machine that goes away while rowing", Failure::MachineHangsUp, "ComPort : ", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case's window is deleted and events are pumped before the errors are
        // cleared. This way the new case counts only errors that arrive after the old window is
        // gone.
        delete row.data();
        Pump(20);
        host.errors.clear();
        // A pseudo-terminal is opened for every case, but only MachineHangsUp rows over it.
        test::PtyPeer pty;
        ASSERT_TRUE(pty.ok());
        switch (c.failure) {
            case Failure::PortMissing: {
                // The real serial layer, on a device name that is listed but not there.
                const std::string gone = folder.file("ttyGONE");
                auto enumerator = std::make_shared<QtPortEnumerator>();
                enumerator->addPort(gone);
                settings.Source = gone;
                RowWindowSeams seams;
                seams.Ports = enumerator;
                seams.MakeEnv = [enumerator](std::uint8_t) { return MakeQtInterfaceEnv(enumerator); };
                Make(std::move(seams));
                row->btnConnectClick();
                break;
            }
            case Failure::PermissionRefused: {
                // Root opens any device node: the refusal comes from a stand-in port.
                settings.Source = "/dev/ttyFAKE0";
                RowWindowSeams seams;
                seams.Ports = ports;
                seams.MakeEnv = [this](std::uint8_t) {
                    auto port = std::make_unique<test::FakePort>();
                    port->failOpen = true;
                    port->openError = MakePortError(QSerialPort::PermissionError, PortPlace::Open, "Permission denied");
                    InterfaceEnv env = {};
                    env.port = std::move(port);
                    env.enumerator = ports;
                    return env;
                };
                Make(std::move(seams));
                row->btnConnectClick();
                break;
            }
            case Failure::MachineHangsUp:
                RowOverPty(pty);
                // The peer hangs up after strokes are recorded, so the failure reaches a window
                // that is already running.
                pty.hangUp();
                break;
        }
        ASSERT_TRUE(PumpUntil([&] { return !host.errors.empty(); })) << "no error box";
        // The extra pumping after the first box gives a second box time to appear, so the size
        // check also catches a duplicate report.
        Pump(50);
        ASSERT_EQ(host.errors.size(), 1u);
        const std::string& box = host.errors[0];
        EXPECT_NE(box.find(c.says), std::string::npos) << box;
        EXPECT_EQ(EndsWith(box, "\r" + std::string(SerialGroupHint)), c.groupHint) << box;
        // The log keeps it too; the window is ready for the next connect.
        EXPECT_TRUE(row->memLog->toPlainText().contains(QStringLiteral("* Error - ")));
        EXPECT_FALSE(IsMessageWindowVisible());
        EXPECT_TRUE(row->btnConnect->isEnabled());
        EXPECT_EQ(row->btnConnect->text(), "&Connect");
        // After the failure the flow may hold no interface or a closed one. Either leaves the
        // connect button usable.
        const TInterface* iface = row->Flow().CurrentInterface();
        EXPECT_TRUE(iface == nullptr || iface->State() == dvsClosed);
    }
}

// DeviceErrorText adds "\r" and SerialGroupHint only for a refused permission. A text that
// mentions the 'dialout' group also gets the hint. "Access is denied" alone does not, as the
// already-open case shows.
TEST(RowDeviceErrorText, OnlyARefusedPermissionGetsTheGroupHint) {
    struct Case {
        const char* error;
        bool hint;
    };
    for (const Case& c : {Case{"ComPort : Permission denied (Error 5 Access is denied. - 1)", true},
                          Case{"ComPort : x - the user may need to be in the 'dialout' group", true},
                          Case{"ComPort : No such file or directory (Error 2)", false},
                          Case{"ComPort : Device is already open (Error 5 Access is denied. - 1)", false}}) {
        SCOPED_TRACE(c.error);
        const std::string text = DeviceErrorText(c.error);
        EXPECT_EQ(text, c.hint ? std::string(c.error) + "\r" + std::string(SerialGroupHint) : std::string(c.error));
    }
}

// ---- The training monitor's prompts ----

class RowWindowMonitor : public RowWindowTest {
protected:
    // Returns whatever ports holds. The list is empty by default, so no USB port matches the
    // monitor.
    class FakeUsbPorts : public IUsbPortInfoSource {
    public:
        std::vector<UsbPortInfo> ports;
        std::vector<UsbPortInfo> usbPorts() override { return ports; }
    };

    RowWindowMonitor() {
        settings.InterfaceType = 3;
        settings.Source = "/dev/ttyFAKE0";
        settings.AutoConnect = true;
    }
    // attached: the monitor is on the port (its USB ids are listed); otherwise no port
    // is one, and the search ends at once.
    void MakeMonitor(bool attached) {
        // Listing the configured port with YRVendorId and YRProductId makes it the port the
        // monitor search finds.
        if (attached) usb->ports = {{"/dev/ttyFAKE0", true, YRVendorId, YRProductId, "0001"}};
        RowWindowSeams seams;
        seams.Ports = ports;
        seams.Deps.UsbPorts = usb;
        // Each environment gets a new FakePort, kept in port so the test can deliver frames. It
        // also gets a FakeTimer on the shared clock, so time moves only when the test moves it.
        seams.MakeEnv = [this](std::uint8_t) {
            InterfaceEnv env = {};
            auto fake = std::make_unique<test::FakePort>();
            port = fake.get();
            env.port = std::move(fake);
            env.timer = std::make_unique<test::FakeTimer>(clock);
            env.clock = clock;
            env.enumerator = ports;
            return env;
        };
        Make(std::move(seams));
    }
    std::shared_ptr<FakeUsbPorts> usb = std::make_shared<FakeUsbPorts>();
    std::shared_ptr<test::FakeClock> clock = std::make_shared<test::FakeClock>();
    test::FakePort* port = nullptr;
};

TEST_F(RowWindowMonitor, TheSearchAndTheWorkoutWaitSayWhatTheyWaitFor) {
    MakeMonitor(true);
    row->btnConnectClick();
    ASSERT_NE(MessageWindow(), nullptr);
    EXPECT_EQ(MessageWindow()->Text(), "Searching for YRM on /dev/ttyFAKE0 (press [Esc] to cancel) ...");
    // One alive frame of YRMinFrameLength bytes moves the interface to dvsStartingWorkout. The
    // prompt then switches from the search to the workout wait.
    port->deliver(test::AliveFrame(), YRMinFrameLength);
    ASSERT_EQ(row->Flow().CurrentInterface()->State(), dvsStartingWorkout);
    ASSERT_TRUE(IsMessageWindowVisible());
    EXPECT_EQ(MessageWindow()->Text(), "Waiting for data : Start rowing (or press [Esc] to cancel)");
    EXPECT_TRUE(host.errors.empty());
}

// With no matching port, the search gives up with exactly one error box. The window is back in
// Idle with no interface and an enabled connect button.
TEST_F(RowWindowMonitor, AMonitorThatDoesNotAnswerSaysSo) {
    MakeMonitor(false);
    row->btnConnectClick();
    ASSERT_TRUE(PumpUntil([&] { return !host.errors.empty(); }));
    EXPECT_EQ(host.errors, std::vector<std::string>{"No response from the YRM"});
    EXPECT_FALSE(IsMessageWindowVisible());
    EXPECT_EQ(row->Flow().State(), RowFlowState::Idle);
    EXPECT_EQ(row->Flow().CurrentInterface(), nullptr);
    EXPECT_TRUE(row->btnConnect->isEnabled());
    EXPECT_EQ(row->btnConnect->text(), "&Connect");
}

// ---- Connecting again ----

TEST_F(RowWindowTest, ConnectingAgainAsksOnlyWhenTheRecordHoldsSomething) {
    struct Case {
        const char* name;
        int strokes;
        bool asked;
    };
    // An empty record connects without a question. A record with three strokes gets the reset
    // question, and host.confirmAnswer = false answers it no.
    for (const Case& c : {Case{"empty record", 0, false}, Case{"recorded strokes", 3, true}}) {
        SCOPED_TRACE(c.name);
        delete row.data();
        Pump(20);
        ResetTraining(Record());
        Record().Header.ContentType = ContentRow;  // no user file: the question may come
        if (c.strokes > 0) SetStrokeCount(Record(), c.strokes);
        host.questions.clear();
        host.confirmAnswer = false;
        Make();
        row->btnConnectClick();
        if (c.asked) {
            EXPECT_EQ(host.questions, std::vector<std::string>{"Connecting again will reset the current training "
                                                               "session.\rDo you wish to continue?"});
            // No: nothing connects and the strokes stay.
            EXPECT_EQ(row->Flow().State(), RowFlowState::Idle);
            EXPECT_EQ(row->Flow().CurrentInterface(), nullptr);
            // Strokes keeps one entry before stroke 1, so three strokes give a size of four.
            EXPECT_EQ(static_cast<int>(Record().Strokes.size()), c.strokes + 1);
        } else {
            EXPECT_TRUE(host.questions.empty());
            EXPECT_TRUE(PumpUntil([&] { return row->Flow().State() == RowFlowState::Running; }));
        }
    }
}

// ---- Activation ----

TEST_F(RowWindowTest, ActivatingTheWindowClearsALeftMessageAndFocusesTheConnectButton) {
    // FormActivate hides the leftover message window and moves focus from BottomValues to the
    // connect button.
    Make();
    ShowMessageWindow(QStringLiteral("Waiting for action ... (Press [Esc] to cancel)"));
    row->BottomValues->setFocus();
    row->FormActivate();
    EXPECT_FALSE(IsMessageWindowVisible());
    EXPECT_EQ(row->focusWidget(), row->btnConnect);
}

TEST_F(RowWindowTest, ActivationDuringAWaitOfTheConnectKeepsItsMessage) {
    // StartDelayed holds the connect in CountingDown. Activation during that wait must keep the
    // countdown's message and leave the state unchanged.
    startMode = StartDelayed;
    Make();
    row->btnConnectClick();
    ASSERT_TRUE(PumpUntil([&] { return row->Flow().State() == RowFlowState::CountingDown; }));
    row->FormActivate();
    EXPECT_TRUE(IsMessageWindowVisible());
    EXPECT_EQ(row->Flow().State(), RowFlowState::CountingDown);
}

// ---- Resets from the training window ----

TEST_F(RowWindowTest, AResetInTheTrainingWindowStartsTheRowedSessionAgainFromStrokeOne) {
    // Three ways to reset from the training window. Each asks exactly one question, which is
    // answered yes, and leaves LastStroke at 0, a single entry in Strokes and a ContentUser
    // header.
    enum class How { ResetButton, WorkoutEdit, ResetWhilePaused };
    struct Case {
        const char* name;
        How how;
    };
    for (const Case& c : {Case{"Reset button", How::ResetButton}, Case{"workout edit", How::WorkoutEdit},
                          Case{"Reset button while paused", How::ResetWhilePaused}}) {
        SCOPED_TRACE(c.name);
        delete row.data();
        Pump(20);
        host.confirmAnswer = true;
        Make();
        ConnectAndRun();
        ASSERT_TRUE(PumpUntil([&] { return row->Logic().LastStroke() >= 4; }));
        if (c.how == How::ResetWhilePaused) {
            host.confirmAnswer = false;  // pause, and do not disconnect
            row->btnConnectClick();
            ASSERT_EQ(Record().State, 3);
            host.confirmAnswer = true;
        }
        host.questions.clear();
        if (c.how == How::WorkoutEdit) {
            EXPECT_TRUE(training->WorkoutControlEnter());
        } else {
            training->btnResetClick();
        }
        ASSERT_EQ(host.questions.size(), 1u);
        EXPECT_EQ(row->Logic().LastStroke(), 0);
        EXPECT_EQ(Record().Strokes.size(), 1u);
        EXPECT_EQ(Record().Header.ContentType, ContentUser);
        // While paused, clicking connect again continues the session so that new strokes can be
        // rowed.
        if (c.how == How::ResetWhilePaused) row->btnConnectClick();  // continue
        ASSERT_TRUE(PumpUntil([&] { return row->Logic().LastStroke() >= 2; }));
        // The strokes rowed after the reset are numbered from 1: none is an empty one.
        const TVtgStrokeData& first = Record().Strokes[1];
        EXPECT_EQ(+first.StrokeNumber, 1);
        EXPECT_GT(+first.Time, 0.0f);
        EXPECT_GT(+first.Distance, 0.0f);
        EXPECT_LT(+first.Distance, +Record().Strokes[2].Distance);
    }
}

// A first session limited to five strokes ends by itself. A second one is then started by
// connecting again or through the Reset button, and only its own strokes and curves may remain.
TEST_F(RowWindowTest, ASecondSessionInTheSameWindowKeepsOnlyItsOwnStrokes) {
    enum class Reset { ByConnecting, ByTheTrainingWindow };
    for (const Reset reset : {Reset::ByConnecting, Reset::ByTheTrainingWindow}) {
        SCOPED_TRACE(reset == Reset::ByConnecting ? "reset by connecting again" : "Reset in the training window");
        delete row.data();
        Pump(20);
        ends.clear();
        host.confirmAnswer = true;
        ResetTraining(Record());
        Record().Ini.LimitKind = 0;
        Record().Ini.LimitStrokes = 5;
        Make();
        ConnectAndRun();
        ASSERT_TRUE(PumpUntil([&] { return !ends.empty(); }));
        // Five strokes plus the entry before stroke 1 give six.
        ASSERT_EQ(Record().Strokes.size(), 6u);

        // Without this Reset, the reset comes from ConnectAndRun's connect, whose reconnect
        // question host.confirmAnswer answers yes.
        if (reset == Reset::ByTheTrainingWindow) training->btnResetClick();
        Record().Ini.LimitStrokes = 0;  // no target: the rower stops after two strokes
        ConnectAndRun();
        ASSERT_TRUE(PumpUntil([&] { return row->Logic().LastStroke() >= 2; }));
        row->btnConnectClick();  // pause; yes, disconnect
        // rowed is read only once the record reaches State 4, after the disconnect, so no further
        // stroke can change the counts below.
        ASSERT_TRUE(PumpUntil([&] { return Record().State == 4; }));
        const int rowed = row->Logic().LastStroke();
        // Fewer than five strokes shows that the second session counts from 1 again instead of
        // carrying on from the first session's five.
        EXPECT_LT(rowed, 5);
        EXPECT_EQ(static_cast<int>(Record().Strokes.size()), rowed + 1);
        EXPECT_EQ(static_cast<int>(Record().Curves.size()), rowed + 1);
    }
}

}  // namespace
}  // namespace pelm
