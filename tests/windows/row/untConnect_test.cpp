// The connect dialog on the offscreen platform: what OK hands to the connect flow and
// what every close keeps in [Connect], Cancel and Esc, damaged stored values, a test of
// the demonstration data, and the row window connecting through the real dialog.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/qdSettings.h"
#include "core/untCharts.h"
#include "devices/fake_seams.h"
#include "devices/qt/qtposter.h"
#include "devices/untInterfaceDW.h"
#include "devices/untInterfaceDV.h"
#include "platform/inifile.h"
#include "support/test_support.h"
#include "ui/untMessage.h"
#include "windows/row/untConnect.h"
#include "windows/row/untRow.h"
#include "windows/training/training_host.h"
#include "windows/training/untTraining.h"

namespace pelm {
namespace {

// Runs the event loop in 2 ms slices while done returns false, delivering deferred deletions after
// each slice so deleteLater'd objects really go; returns false once more than limitMs has passed
// without done.
bool PumpUntil(const std::function<bool()>& done, int limitMs = 20000) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > limitMs) return false;
        QEventLoop loop;
        QTimer::singleShot(2, &loop, &QEventLoop::quit);
        loop.exec();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

// qobject_cast gives null when there is no modal widget or it is another kind of dialog.
TfrmConnect* OpenDialog() { return qobject_cast<TfrmConnect*>(QApplication::activeModalWidget()); }

// Runs `act` on the connect dialog once it is modal.
void WhenOpen(std::function<void(TfrmConnect&)> act) {
    // The connect dialog runs its own modal loop inside the call under test, so the action has to
    // be queued before it; the poll re-arms itself every 5 ms until the dialog is modal, and the
    // shared_ptr lets the lambda reach itself for rescheduling.
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [act, poll] {
        if (TfrmConnect* d = OpenDialog()) {
            act(*d);
            *poll = nullptr;  // breaks the cycle
            return;
        }
        // singleShot takes a copy of the function, so the poll keeps running from the copy.
        QTimer::singleShot(5, *poll);
    };
    QTimer::singleShot(0, *poll);
}

// Picks the source by its shown text and the start mode by its id in the button group; the mode
// must be an id the group has.
void Choose(TfrmConnect& d, const QString& source, int mode) {
    d.cmbSource->setCurrentIndex(d.cmbSource->findText(source));
    d.rgpButtons->button(mode)->click();
}

// A left click as the mouse gives it: press and release at the button's centre.
void Click(QWidget* w) {
    // Press and release at the centre, as a real mouse gives them, so the button sees a whole
    // click instead of a programmatic one.
    const QPointF at = QPointF(w->rect().center());
    const QPointF global = QPointF(w->mapToGlobal(w->rect().center()));
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

// Enter where the keyboard is: the focused control, else the dialog.
void PressEnter(QWidget& dialog) {
    // Sends to the focused control, as the keyboard would, so the default button decides what
    // Enter does.
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &dialog;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
}

class ConnectDialog : public ::testing::Test {
protected:
    // Two fake ports and an empty settings file for every test.
    ConnectDialog() {
        ports->ports = {"/dev/ttyS1", "/dev/ttyUSB0"};
        test::PutBytes(ini, {});
    }
    // An ASSERT here only ends this helper; the calling test goes on.
    void Store(const std::string& text) {
        IniFile file;
        file.loadFromString(text);
        file.setFileName(ini);
        ASSERT_TRUE(file.save());
    }
    // The dialog reads and writes the same settings file; connectType is the start mode handed in
    // from the main window's options.
    ConnectDialogSeams Seams(int connectType = 0) {
        ConnectDialogSeams s;
        s.Ports = ports;
        s.IniRead = ini;
        s.IniWrite = ini;
        s.ConnectType = connectType;
        return s;
    }
    // Reads the file from disk anew on each call, so it shows what the dialog last wrote.
    IniFile Stored() const { return IniFile(ini); }

    test::TempFolder folder;
    std::string ini = folder.file("pelm.ini");
    test::RecordingHost host;
    std::shared_ptr<test::FakeEnumerator> ports = std::make_shared<test::FakeEnumerator>();
};

TEST_F(ConnectDialog, OpensWithTheSavedSourceTheOptionsModeAndTheSortedList) {
    // The stored source and interface type are read back, while the start mode comes from the seam
    // value 1, not from the file.
    Store("[Connect]\r\nSource=/dev/ttyUSB0\r\nInterfaceType=2\r\n");
    TfrmConnect d(nullptr, Seams(1));
    d.show();
    QStringList items;
    for (int i = 0; i < d.cmbSource->count(); ++i) items << d.cmbSource->itemText(i);
    // The fake ports come first, sorted, with DEMO last.
    EXPECT_EQ(items, (QStringList{"/dev/ttyS1", "/dev/ttyUSB0", "DEMO"}));
    EXPECT_EQ(d.cmbSource->currentText(), "/dev/ttyUSB0");
    EXPECT_EQ(d.rgpButtons->checkedId(), 1);
    EXPECT_EQ(d.windowTitle(), "Connect");
    EXPECT_EQ(d.rgpConnect->title(), "Connect t&ype");
    EXPECT_FALSE(d.pnlMagnets->isVisible());
    EXPECT_EQ(d.InterfaceType(), 2);
    d.reject();
}

// An accessibility tool toggles a start mode without clicking it: OK returns that mode.
TEST_F(ConnectDialog, AStartModeToggledByAnAccessibilityToolIsTheOneReturned) {
    Store("[Connect]\r\nSource=DEMO\r\nInterfaceType=3\r\n");
    WhenOpen([](TfrmConnect& d) {
        d.cmbSource->setCurrentIndex(d.cmbSource->findText("/dev/ttyS1"));
        // Mode 2 is reached only through the accessible toggle; without an action interface
        // nothing toggles and the check below fails.
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(d.rgpButtons->button(2));
        if (face != nullptr && face->actionInterface() != nullptr)
            face->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        d.btbOk->click();
    });
    // Blocks in the modal loop until the queued action closes the dialog; an empty optional means
    // no choice was made.
    const std::optional<ConnectChoice> choice = RunConnectDialog(nullptr, Seams());
    ASSERT_TRUE(choice.has_value());
    EXPECT_EQ(choice->StartMode, 2);
}

TEST_F(ConnectDialog, OkReturnsExactlyTheChoiceAndKeepsItUnderTheConnectKeys) {
    // StrictProtocol and Beeps are stored here, yet the saved section is expected to hold only
    // Source, InterfaceType and Quick, in that order.
    Store("[Connect]\r\nSource=DEMO\r\nInterfaceType=3\r\nStrictProtocol=0\r\nBeeps=0\r\nQuick=1\r\n");
    WhenOpen([](TfrmConnect& d) {
        Choose(d, "/dev/ttyS1", 2);
        d.btbOk->click();
    });
    const std::optional<ConnectChoice> choice = RunConnectDialog(nullptr, Seams());
    ASSERT_TRUE(choice.has_value());
    EXPECT_EQ(choice->Source, "/dev/ttyS1");
    EXPECT_EQ(choice->StartMode, 2);
    EXPECT_EQ(choice->InterfaceType, 3);  // the training monitor's type survives the dialog
    const IniFile saved = Stored();
    EXPECT_EQ(saved.readSection("Connect"), (std::vector<std::string>{"Source", "InterfaceType", "Quick"}));
    EXPECT_EQ(saved.readString("Connect", "Source", ""), "/dev/ttyS1");
    EXPECT_EQ(saved.readInteger("Connect", "InterfaceType", -1), 3);
    // The start mode belongs to the main window's options, not to this section.
    EXPECT_FALSE(saved.valueExists("Options", "ConnectType"));
}

// The dialog's own wireless test interface loads the library the settings file names,
// and the dialog's close keeps that setting.
TEST_F(ConnectDialog, TheWirelessTestTakesTheAntLibraryOfTheSettingsAndKeepsIt) {
    Store("[Connect]\r\nSource=DEMO\r\nAntLibrary=/opt/ant/libANT_DLL.so\r\n");
    ConnectDialogSeams seams = Seams();
    // The wireless test interface is given a Qt thread poster for its dependencies.
    seams.Deps.Poster = std::make_shared<QtThreadPoster>();
    std::vector<TDWInterface*> wireless;
    // Builds each interface through its own Make as usual, keeping a pointer to each wireless one
    // so its library name can be read; a setup with no Make yields a null interface.
    seams.Create = [&wireless](const InterfaceSetup& setup, InterfaceEnv env, const InterfaceDeps& deps) {
        if (!setup.Make) return InterfacePtr<TInterface>();
        InterfacePtr<TInterface> made = setup.Make(std::move(env), deps);
        if (auto* dw = dynamic_cast<TDWInterface*>(made.get())) wireless.push_back(dw);
        return made;
    };
    TfrmConnect d(nullptr, std::move(seams));
    d.show();
    // Creates the dialog's test interface without starting a test.
    d.InterfaceCreate();
    ASSERT_FALSE(wireless.empty());
    EXPECT_EQ(wireless.back()->AntLibraryName, "/opt/ant/libANT_DLL.so");
    d.reject();
    // Even a rejected dialog keeps AntLibrary in [Connect].
    EXPECT_EQ(Stored().readString("Connect", "AntLibrary", ""), "/opt/ant/libANT_DLL.so");
}

TEST_F(ConnectDialog, CancelAndEscGiveNothingButStillKeepTheSelection) {
    // Each of the three ways out must give no choice while the newly chosen source is still
    // written; InterfaceType stays at the stored 1.
    struct Row {
        const char* name;
        std::function<void(TfrmConnect&)> close;
    };
    const std::vector<Row> rows = {
        {"Cancel", [](TfrmConnect& d) { d.btbCancel->click(); }},
        {"Esc",
         [](TfrmConnect& d) {
             // QDialog treats an Escape key press as reject.
             QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QApplication::sendEvent(&d, &esc);
         }},
        {"window close", [](TfrmConnect& d) { d.close(); }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Store("[Connect]\r\nSource=DEMO\r\nInterfaceType=1\r\n");
        // r is captured by reference; it outlives the call because RunConnectDialog has returned
        // before the loop moves on.
        WhenOpen([&r](TfrmConnect& d) {
            Choose(d, "/dev/ttyUSB0", 3);
            r.close(d);
        });
        EXPECT_FALSE(RunConnectDialog(nullptr, Seams()).has_value());
        EXPECT_EQ(Stored().readString("Connect", "Source", ""), "/dev/ttyUSB0");
        EXPECT_EQ(Stored().readInteger("Connect", "InterfaceType", -1), 1);
    }
}

TEST_F(ConnectDialog, DamagedStoredValuesOpenWithTheDefaults) {
    // The stored source differs only in case from /dev/ttyUSB0 and must not match it, so DEMO is
    // selected; type 42 and start mode 9 are out of range and open as 0.
    Store("[Connect]\r\nSource=/dev/ttyusb0\r\nInterfaceType=42\r\nStrictProtocol=maybe\r\n");
    WhenOpen([](TfrmConnect& d) {
        EXPECT_EQ(d.cmbSource->currentText(), "DEMO");  // device names keep their case
        EXPECT_EQ(d.rgpButtons->checkedId(), 0);
        d.btbOk->click();
    });
    const std::optional<ConnectChoice> choice = RunConnectDialog(nullptr, Seams(9));
    ASSERT_TRUE(choice.has_value());
    EXPECT_EQ(choice->Source, "DEMO");
    EXPECT_EQ(choice->StartMode, 0);
    EXPECT_EQ(choice->InterfaceType, 0);
}

TEST_F(ConnectDialog, AReadOnlySettingsFileIsLeftAlone) {
    Store("[Connect]\r\nSource=DEMO\r\n");
    const std::string before = test::FileText(ini);
    // With only read permission the dialog cannot write; OK must still give a choice and the
    // file's bytes must stay as they were.
    std::filesystem::permissions(ini, std::filesystem::perms::owner_read);
    WhenOpen([](TfrmConnect& d) {
        Choose(d, "/dev/ttyS1", 0);
        d.btbOk->click();
    });
    EXPECT_TRUE(RunConnectDialog(nullptr, Seams()).has_value());
    // Full permissions again so the temporary folder can be removed.
    std::filesystem::permissions(ini, std::filesystem::perms::owner_all);
    EXPECT_EQ(test::FileText(ini), before);
}

TEST_F(ConnectDialog, TestingTheDemoDataRunsUntilStopAndLocksTheOtherControls) {
    TfrmConnect d(nullptr, Seams());
    d.show();
    Choose(d, "DEMO", 0);
    // Calls the Test button's slot directly; the second call below stops the test.
    d.btbTestClick();
    ASSERT_TRUE(d.Testing());
    EXPECT_EQ(d.btbTest->text(), "S&top");
    EXPECT_TRUE(d.pnlMagnets->isVisible());
    // During a demo test the first magnet panel shows "x".
    EXPECT_EQ(d.pnlMagnet[0]->text(), "x");
    for (QWidget* w : std::initializer_list<QWidget*>{d.btbSearch, d.btbOk, d.btbCancel, d.cmbSource})
        EXPECT_FALSE(w->isEnabled());
    EXPECT_FALSE(d.rgpConnect->isVisible());
    EXPECT_EQ(d.lblTest->text(), "Testing DEMO ...");

    d.btbTestClick();
    EXPECT_FALSE(d.Testing());
    EXPECT_EQ(d.btbTest->text(), "&Test");
    EXPECT_TRUE(d.lblTest->text().isEmpty());
    EXPECT_TRUE(d.btbOk->isEnabled());
    EXPECT_TRUE(d.rgpConnect->isVisible());
    EXPECT_FALSE(d.pnlMagnets->isVisible());
    d.reject();
    // Checks right away and returns at once.
    PumpUntil([] { return true; });
}

// What shows during a test (the magnet panels, the feedback lines) gives its room back
// once the test is stopped: OK and Cancel sit where they sat before it, with no blank
// band above them.
TEST_F(ConnectDialog, AfterTestAndStopTheButtonsSitWhereTheySatBefore) {
    // stopped is set only at the end of the action, so an early ASSERT return inside the lambda
    // shows up as a failure after the dialog closes.
    bool stopped = false;
    WhenOpen([&stopped](TfrmConnect& d) {
        // Whatever happens below, the modal loop ends.
        QTimer::singleShot(15000, &d, [&d] { d.reject(); });
        Choose(d, "DEMO", 0);
        PumpUntil([] { return true; });
        // Gives, in dialog coordinates, the top of OK and the bottom edge of the connect-type
        // group.
        const auto place = [&d] {
            return std::pair{d.btbOk->mapTo(&d, QPoint(0, 0)).y(),
                             d.rgpConnect->mapTo(&d, QPoint(0, d.rgpConnect->height())).y()};
        };
        const auto before = place();
        const QSize sizeBefore = d.size();
        Click(d.btbTest);
        ASSERT_TRUE(d.Testing());
        // The demonstration's data comes in.
        ASSERT_TRUE(PumpUntil([&d] { return d.InterfaceType() != 0; }, 4000));
        PumpUntil([] { return true; });
        Click(d.btbTest);
        ASSERT_FALSE(d.Testing());
        PumpUntil([] { return true; });
        const auto after = place();
        EXPECT_EQ(after.first, before.first) << "OK moved down";
        EXPECT_EQ(d.size(), sizeBefore);
        // Between the connect type and the buttons no more room than there was.
        EXPECT_EQ(after.first - after.second, before.first - before.second);
        stopped = true;
        d.reject();
    });
    RunConnectDialog(nullptr, Seams());
    EXPECT_TRUE(stopped);
    PumpUntil([] { return true; });
}

// A new rower: nothing verified yet. Test, Stop, then Enter takes OK with the source the
// test verified; the line under the source says each next step.
TEST_F(ConnectDialog, AfterASuccessfulTestAndStopEnterTakesOk) {
    // The stored source is another one, so DEMO starts unverified and Test is the default button.
    Store("[Connect]\r\nSource=/dev/ttyS1\r\n");
    bool stepsSeen = false;
    WhenOpen([&stepsSeen](TfrmConnect& d) {
        // Whatever happens below, the modal loop ends.
        QTimer::singleShot(15000, &d, [&d] { d.reject(); });
        Choose(d, "DEMO", 0);
        EXPECT_TRUE(d.btbTest->isDefault());
        EXPECT_FALSE(d.btbOk->isDefault());
        EXPECT_EQ(d.lblNext->text(), "Press [Test] to verify the source before OK.");
        Click(d.btbTest);
        ASSERT_TRUE(d.Testing());
        // While the test runs, waiting or with data, Stop stays the default button (Enter
        // stops the test), never the disabled OK.
        EXPECT_TRUE(d.btbTest->isDefault());
        EXPECT_FALSE(d.btbOk->isDefault());
        // Waits up to 10 s for the demo data.
        ASSERT_TRUE(PumpUntil([&d] { return d.InterfaceType() != 0; }, 10000));
        EXPECT_EQ(d.lblNext->text(), "Data received: press [Stop], then OK to connect.");
        EXPECT_FALSE(d.btbOk->isEnabled());
        EXPECT_TRUE(d.btbTest->isDefault());
        EXPECT_FALSE(d.btbOk->isDefault());
        Click(d.btbTest);
        ASSERT_FALSE(d.Testing());
        EXPECT_TRUE(d.btbOk->isDefault());
        EXPECT_FALSE(d.btbTest->isDefault());
        EXPECT_EQ(d.lblNext->text(), "Source verified: press OK to connect.");
        // Another source is not verified by the demonstration's test.
        Choose(d, "/dev/ttyS1", 0);
        EXPECT_TRUE(d.btbTest->isDefault());
        Choose(d, "DEMO", 0);
        stepsSeen = true;
        // Enter goes to the focused control; with OK the default it accepts, with DEMO verified
        // again.
        PressEnter(d);
    });
    const std::optional<ConnectChoice> choice = RunConnectDialog(nullptr, Seams());
    EXPECT_TRUE(stepsSeen);
    ASSERT_TRUE(choice.has_value());
    EXPECT_EQ(choice->Source, "DEMO");
    // The interface type the test found is handed on with the choice.
    EXPECT_NE(choice->InterfaceType, 0);
    EXPECT_EQ(Stored().readString("Connect", "Source", ""), "DEMO");
    PumpUntil([] { return true; });
}

TEST_F(ConnectDialog, EscWhileATestOrASearchWaitsForDataClosesOnceTheWaitReturned) {
    // The same flow is run once through Test and once through Search.
    for (const bool search : {false, true}) {
        SCOPED_TRACE(search ? "search" : "test");
        test::FakeHost fake;
        fake.clock = std::make_shared<test::FakeClock>();
        ConnectDialogSeams seams = Seams();
        // Only the serial frame interface exists, over a port that opens and stays silent.
        seams.Create = [&fake](const InterfaceSetup& setup, InterfaceEnv env,
                               const InterfaceDeps&) -> InterfacePtr<TInterface> {
            // Every type but 1 gets no interface; type 1 becomes a frame interface over a port
            // that opens and never answers, with a fake timer and clock, and fake.timer points at
            // that timer.
            if (setup.Type != 1) return {};
            auto timer = std::make_unique<test::FakeTimer>(fake.clock, &fake.timer);
            fake.timer = timer.get();
            env.timer = std::move(timer);
            env.port = std::make_unique<test::FakePort>();
            env.clock = fake.clock;
            return InterfacePtr<TInterface>(TInterface::Create<TDVInterface>(std::move(env)).release());
        };
        auto d = std::make_unique<TfrmConnect>(nullptr, std::move(seams));
        d->show();
        Choose(*d, "/dev/ttyS1", 0);
        int escs = 0;
        // duringDelay fires inside the device's wait; only its first call sends Escape, later ones
        // return at once.
        fake.duringDelay = [&] {
            if (escs++ > 0) return;
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(d.get(), &esc);
            // Still open: the wait of the device is on the stack.
            EXPECT_TRUE(d->isVisible());
        };
        // The click returns only after the device's wait has ended.
        search ? d->btbSearchClick() : d->btbTestClick();
        EXPECT_GE(escs, 1);
        EXPECT_FALSE(d->Testing());
        EXPECT_FALSE(d->Searching());
        // The dialog closes only afterwards, once events are pumped, and the result must be
        // Rejected.
        ASSERT_TRUE(PumpUntil([&] { return !d->isVisible(); }));
        EXPECT_EQ(d->result(), QDialog::Rejected);
        // The test saves the chosen source on closing; the search is expected to leave Source
        // unwritten.
        EXPECT_EQ(Stored().readString("Connect", "Source", ""), search ? "" : "/dev/ttyS1");
        // The dialog goes first, while fake, which its seams and the hook refer to, is still
        // alive; the hook is cleared since it captures d.
        d.reset();
        PumpUntil([] { return true; });
        fake.duringDelay = nullptr;
    }
}

// ---- The row window with the real dialog behind its seam ----

TEST(ConnectDialogInRow, TheRowWindowConnectsWithWhatTheDialogChose) {
    // The stroke parameters are built before a row window is made.
    BuildStrokeParameters();
    test::TempFolder folder;
    // HOME and the config folder point into the temporary folder for this test, so the settings
    // written below do not land in the real user's files.
    test::ScopedEnv home{"HOME", folder.path().string()};
    test::ScopedEnv config{"XDG_CONFIG_HOME", folder.file("config")};
    test::RecordingHost host;
    host.confirmAnswer = true;
    const std::string iniName = GetIniFileName(1);
    ASSERT_FALSE(iniName.empty());
    {
        // The stored source is DEMO with type 1, the setup the dialog opens with.
        IniFile ini(iniName);
        ini.writeString("Connect", "Source", "DEMO");
        ini.writeInteger("Connect", "InterfaceType", 1);
        ASSERT_TRUE(ini.updateFile());
    }
    StandaloneTrainingHost trainingHost;
    // QPointer turns null if the window is deleted elsewhere, so the later delete never touches a
    // freed object.
    QPointer<TfrmTraining> training = new TfrmTraining(nullptr, &trainingHost);
    InitTraining(training->TrainingRecord());
    training->TrainingRecord().DocumentKey = 7;
    RowWindowSeams seams;
    // A plugin path that does not exist.
    seams.PluginPath = "/nonexistent/plugin.so";
    seams.Ports = std::make_shared<test::FakeEnumerator>();
    // The settings say StartDelayed; the checks below expect the start mode picked in the dialog,
    // StartDirect.
    seams.ReadSettings = [] {
        RowConnectSettings s;
        s.ConnectType = StartDelayed;  // the dialog's choice wins
        return s;
    };
    QPointer<TfrmRow> row = new TfrmRow(nullptr, training, seams);
    row->show();

    // Cancel: the flow stays idle with no device.
    WhenOpen([](TfrmConnect& d) { d.btbCancel->click(); });
    // btnConnectClick opens the dialog modally; the queued action cancels it.
    row->btnConnectClick();
    EXPECT_EQ(row->Flow().State(), RowFlowState::Idle);
    EXPECT_EQ(row->Flow().CurrentInterface(), nullptr);
    EXPECT_EQ(row->btnConnect->text(), "&Connect");

    // OK with direct start: connected to the demonstration data as type 1.
    WhenOpen([](TfrmConnect& d) {
        Choose(d, "DEMO", StartDirect);
        d.btbOk->click();
    });
    row->btnConnectClick();
    // The flow reaches Running through events, so it is pumped for up to 20 s.
    ASSERT_TRUE(PumpUntil([&] { return row->Flow().State() == RowFlowState::Running; }));
    EXPECT_EQ(row->Flow().StartModeInUse(), StartDirect);
    ASSERT_NE(row->Flow().CurrentInterface(), nullptr);
    EXPECT_EQ(row->Flow().CurrentInterface()->InterfaceType(), 1);
    EXPECT_EQ(training->TrainingRecord().Header.InterfaceType, 1);

    // The row window is deleted before the training window it was given.
    delete row.data();
    delete training.data();
    PumpUntil([] { return true; });
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    HideMessageWindow();
}

}  // namespace
}  // namespace pelm
