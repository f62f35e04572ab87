// The row window builds every interface type with what it needs from around it: the USB
// look-ups of the adapter interfaces and the thread hand-over of the wireless one, for
// its connect flow and its connect dialog alike, without a test supplying them.
#include <gtest/gtest.h>

#include <QComboBox>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "devices/antpages.h"
#include "devices/untInterfaceDW.h"
#include "windows/row/fake_ant_control.h"
#include "windows/row/row_window_fixture.h"
#include "windows/row/untConnect.h"

namespace pelm {
namespace {

using rowtest::FakeAnt;
using rowtest::RowWindowTest;
using test::PumpUntil;

constexpr const char* kStick = "ANTUSBmStick-1009-123450";

// What each interface type was built with, by type.
struct BuiltWith {
    bool usbPorts = false;
    bool poster = false;
};

class RowWindowDevices : public RowWindowTest {
protected:
    // A maker that notes the dependencies it was handed and builds nothing: the flow then
    // says it found no source, which is all these checks need.
    RowConnectSeams::MakeInterface Recorder() {
        return [this](const InterfaceSetup& setup, InterfaceEnv, const InterfaceDeps& deps) {
            built[setup.Type] = BuiltWith{deps.UsbPorts != nullptr, deps.Poster != nullptr};
            return InterfacePtr<TInterface>();
        };
    }
    std::map<std::uint8_t, BuiltWith> built;
};

TEST_F(RowWindowDevices, TheFlowBuildsTheAdaptersWithUsbLookUpsAndTheWirelessWithAHandOver) {
    RowWindowSeams seams;
    seams.Create = Recorder();
    Make(std::move(seams));
    for (const std::uint8_t type : {2, 3, 6}) {
        SCOPED_TRACE(static_cast<int>(type));
        dialogChoice = ConnectChoice{"DEMO", StartDirect, type};
        built.clear();
        row->btnConnectClick();
        ASSERT_EQ(built.count(type), 1u);
        EXPECT_TRUE(built[type].usbPorts);
        EXPECT_TRUE(built[type].poster);
        EXPECT_EQ(row->Flow().State(), RowFlowState::Idle);
    }
}

TEST_F(RowWindowDevices, TheConnectDialogBuildsEveryListedTypeAndListsTheWirelessStick) {
    // One ANT stick in a device folder of the test's own.
    const std::filesystem::path stick = folder.path() / "usb" / "1-1";
    std::filesystem::create_directories(stick);
    std::ofstream(stick / "idVendor") << "0fcf\n";
    std::ofstream(stick / "idProduct") << "1009\n";
    std::ofstream(stick / "product") << "ANT USB-m Stick\n";
    std::ofstream(stick / "serial") << "123450\n";
    RowWindowSeams seams;
    seams.Create = [this, root = stick.parent_path().string()](const InterfaceSetup& setup, InterfaceEnv env,
                                                               const InterfaceDeps& deps) {
        built[setup.Type] = BuiltWith{deps.UsbPorts != nullptr, deps.Poster != nullptr};
        InterfacePtr<TInterface> made = setup.Make(std::move(env), deps);
        if (auto* wireless = dynamic_cast<TDWInterface*>(made.get())) {
            wireless->UsbDevicesRoot = root;
            wireless->RefreshPortList();
        }
        return made;
    };
    Make(std::move(seams));
    const std::string entry = AntPortEntry("ANT USB-m Stick", 0x1009, "123450");
    ASSERT_EQ(entry, kStick);

    TfrmConnect dialog(nullptr, row->DialogSeams(ConnectChoice{"DEMO", StartDirect, 1}));
    for (const std::uint8_t type : ListedInterfaceTypes) {
        SCOPED_TRACE(static_cast<int>(type));
        ASSERT_EQ(built.count(type), 1u);
        EXPECT_TRUE(built[type].usbPorts);
        EXPECT_TRUE(built[type].poster);
    }
    EXPECT_GE(dialog.cmbSource->findText(QString::fromStdString(entry)), 0);
}

class RowWindowWireless : public RowWindowTest {
protected:
    RowWindowWireless() {
        settings.InterfaceType = 6;
        settings.AntLibraryName = PELM_FAKE_ANT;
        dialogChoice = ConnectChoice{kStick, StartDirect, 6};
    }
    void SetUp() override {
        ASSERT_NE(ant.handle, nullptr) << ::dlerror();
        ant.reset();
    }
    void TearDown() override {
        delete row.data();
        PumpUntil([] { return true; });
        ant.reset();
    }
    FakeAnt ant;
};

// The window's own hand-over carries the library's callbacks to the window's thread.
TEST_F(RowWindowWireless, ASessionOverTheLibraryConnectsAndRecordsStrokes) {
    ant.feedSteadyRower();
    Make();
    row->btnConnectClick();
    // A flow that could not build the interface says so and goes back to idle.
    PumpUntil([&] { return row->Flow().State() == RowFlowState::Running || !host.infos.empty(); }, 30000);
    ASSERT_EQ(row->Flow().State(), RowFlowState::Running) << (host.infos.empty() ? "" : host.infos[0]);
    ASSERT_TRUE(PumpUntil([&] { return row->Logic().LastStroke() >= 5; }, 30000));
    EXPECT_EQ(Record().Header.InterfaceType, 6);
    EXPECT_EQ(Record().Header.Protocol, dvpDV3WI);
    EXPECT_EQ(Record().Header.DeviceText.str(), "1234ABCD");
    EXPECT_GE(static_cast<int>(Record().Strokes.size()), row->Logic().LastStroke() + 1);
}

}  // namespace
}  // namespace pelm
