// The USB adapter look-ups over a fake port-info list, and the third-generation
// interface's port list and device text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "devices/fake_seams.h"
#include "devices/untInterfaceD3.h"

namespace pelm::test {
namespace {

// Returns the configured list and counts the calls, so a test can show that no look-up took place.
class FakeUsbPorts : public IUsbPortInfoSource {
public:
    std::vector<UsbPortInfo> ports;
    int asked = 0;
    std::vector<UsbPortInfo> usbPorts() override {
        ++asked;
        return ports;
    }
};

// An attached USB entry with vendor 0x0403 and product 0x6001, the only pair the listing and the
// look-ups accept in these cases.
UsbPortInfo Adapter(const std::string& port, const std::string& serial) {
    return {port, true, 0x0403, 0x6001, serial};
}

struct ListCase {
    const char* name;
    std::vector<UsbPortInfo> ports;
    std::vector<std::string> listed;
};

TEST(D3Ports, OnlyAttachedAdaptersOfTheMonitorsKindAreListedInTheSourcesOrder) {
    const ListCase cases[] = {
        {"none", {}, {}},
        {"one adapter", {Adapter("ttyUSB0", "A1B2C3D4")}, {"ttyUSB0"}},
        {"other vendor", {{"ttyUSB0", true, 0x0404, 0x6001, "A1B2C3D4"}}, {}},
        {"other product", {{"ttyUSB0", true, 0x0403, 0x6015, "A1B2C3D4"}}, {}},
        {"no USB device", {{"ttyS0", false, 0x0403, 0x6001, ""}}, {}},
        {"two adapters among others",
         {Adapter("ttyUSB1", "SER00002"), {"ttyS0", false, 0, 0, ""}, {"ttyACM0", true, 0x2341, 0x0043, "X"},
          Adapter("ttyUSB0", "SER00001")},
         {"ttyUSB1", "ttyUSB0"}},
        {"an adapter without serial number", {Adapter("ttyUSB3", "")}, {"ttyUSB3"}},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.name);
        FakeUsbPorts source;
        source.ports = c.ports;
        // Starting from a leftover entry shows that ListD3Ports replaces the list rather than
        // appending to it. The expected lists keep the source's order, unsorted, and include an
        // adapter with no serial number.
        std::vector<std::string> list = {"left over"};
        ListD3Ports(source, list);
        EXPECT_EQ(list, c.listed);
    }
}

struct LookupCase {
    const char* name;
    std::string serial;      // asked for its port
    std::string port;        // expected
    std::string portAsked;   // asked for its serial
    std::string serialGot;   // expected
};

TEST(D3Ports, SerialAndPortLookUpsFindTheLastMatchingAdapterAndSpellPortsAsTheSystem) {
    FakeUsbPorts source;
    // Two adapters share SER00002, and ttyUSB7 carries the wrong vendor. The look-ups must return
    // the last match, or "?" when nothing matches, and they compare ports and serials
    // case-sensitively.
    source.ports = {Adapter("ttyUSB0", "SER00001"), {"ttyUSB7", true, 0x0404, 0x6001, "OTHERVEN"},
                    Adapter("ttyUSB1", "SER00002"), Adapter("ttyUSB2", "SER00002")};
    const LookupCase cases[] = {
        {"first adapter", "SER00001", "ttyUSB0", "ttyUSB0", "SER00001"},
        {"two with one serial: the last wins", "SER00002", "ttyUSB2", "ttyUSB1", "SER00002"},
        {"another vendor's adapter", "OTHERVEN", "?", "ttyUSB7", "?"},
        {"unknown", "NOSUCH00", "?", "ttyS0", "?"},
        {"device names are case-sensitive", "ser00001", "?", "TTYUSB0", "?"},
        {"empty", "", "?", "", "?"},
    };
    for (const LookupCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FindPortOfD3Serial(source, c.serial), c.port);
        EXPECT_EQ(FindD3SerialOfPort(source, c.portAsked), c.serialGot);
    }
}

// Any spelling of DEMO counts without calling the source, so asked stays 0. Other names need an
// exact-case adapter port, and "DEMO1" is not demo.
TEST(D3Ports, DemoInAnyCaseIsAD3PortWithoutALookUp) {
    FakeUsbPorts source;
    source.ports = {Adapter("ttyUSB0", "SER00001"), {"ttyS0", false, 0, 0, ""}};
    for (const char* demo : {"DEMO", "demo", "Demo", "dEmO"}) {
        SCOPED_TRACE(demo);
        EXPECT_TRUE(IsD3Port(source, demo));
    }
    EXPECT_EQ(source.asked, 0);
    EXPECT_TRUE(IsD3Port(source, "ttyUSB0"));
    EXPECT_FALSE(IsD3Port(source, "TTYUSB0"));
    EXPECT_FALSE(IsD3Port(source, "ttyS0"));
    EXPECT_FALSE(IsD3Port(source, "DEMO1"));
}

class D3InterfaceTest : public ::testing::Test {
protected:
    // Makes the host's delays advance the same clock the interface's timer reads. The host is
    // installed for the fixture's lifetime.
    D3InterfaceTest() { host_.clock = clock_; }

    // The fake port moves into the environment, which owns it, and port_ keeps a raw pointer for
    // driving it. OnOpened records DeviceText at the moment opening completes.
    InterfacePtr<TD3Interface> Make(std::shared_ptr<IUsbPortInfoSource> usb) {
        InterfaceEnv env;
        auto port = std::make_unique<FakePort>();
        port_ = port.get();
        env.port = std::move(port);
        env.timer = std::make_unique<FakeTimer>(clock_);
        env.clock = clock_;
        env.enumerator = enumerator_;
        auto d3 = TInterface::Create<TD3Interface>(std::move(env), std::move(usb));
        d3->ProtocolSet = {dvpDV3W};
        d3->OnOpened = [this](TInterface& i) { textWhenOpened_ = i.DeviceText; };
        return d3;
    }

    std::shared_ptr<FakeClock> clock_ = std::make_shared<FakeClock>();
    std::shared_ptr<FakeEnumerator> enumerator_ = std::make_shared<FakeEnumerator>();
    std::shared_ptr<FakeUsbPorts> usb_ = std::make_shared<FakeUsbPorts>();
    FakeHost host_;
    FakePort* port_ = nullptr;
    std::string textWhenOpened_ = "not opened";
};

// Of the three enumerated ports, only ttyUSB1 is a matching adapter, since ttyUSB0 belongs to
// another vendor. DeviceText holds the serial from Open on, is already set when the first valid
// DV3W frame opens the interface, and is cleared by Close; a port of no adapter shows "?".
TEST_F(D3InterfaceTest, OffersOnlyAdapterPortsAndRecordsTheSerialNumberWhileOpen) {
    enumerator_->ports = {"ttyS0", "ttyUSB1", "ttyUSB0"};
    usb_->ports = {Adapter("ttyUSB1", "FT5XQ2AB"), {"ttyUSB0", true, 0x067B, 0x2303, "PL"}};
    auto d3 = Make(usb_);
    EXPECT_EQ(d3->InterfaceType(), 2);
    EXPECT_EQ(d3->PortList(), (std::vector<std::string>{"ttyUSB1"}));

    d3->Open(SourceSerial, "ttyUSB1");
    EXPECT_EQ(port_->settings().portName, "ttyUSB1") << "opened as spelled";
    EXPECT_EQ(d3->DeviceText, "FT5XQ2AB");
    port_->deliver(EncodeStream({7000, 7000}, 600, FrameKind::DV3W));
    ASSERT_EQ(d3->State(), dvsOpened);
    EXPECT_EQ(textWhenOpened_, "FT5XQ2AB") << "known before the first frame's handlers run";
    d3->Close();
    EXPECT_EQ(d3->DeviceText, "");

    d3->Open(SourceSerial, "ttyUSB0");
    EXPECT_EQ(d3->DeviceText, "?") << "a port of no adapter";
    d3->Close();
    EXPECT_EQ(d3->DeviceText, "");
}

// With no source, the enumerator's ports are offered sorted whatever their order, and DeviceText
// stays empty.
TEST_F(D3InterfaceTest, WithoutAPortInfoSourceThePlainListIsOfferedAndNoSerialIsLookedUp) {
    enumerator_->ports = {"ttyUSB1", "ttyS0", "ttyUSB0"};
    auto d3 = Make(nullptr);
    EXPECT_EQ(d3->PortList(), (std::vector<std::string>{"ttyS0", "ttyUSB0", "ttyUSB1"}));
    d3->Open(SourceSerial, "ttyUSB0");
    EXPECT_EQ(d3->DeviceText, "");
}

// The error handler is set so the reported open failure has somewhere to go. The interface ends
// closed with no device text.
TEST_F(D3InterfaceTest, AFailedOpenLeavesNoDeviceText) {
    usb_->ports = {Adapter("ttyUSB0", "FT5XQ2AB")};
    auto d3 = Make(usb_);
    d3->OnError = [](TInterface&, const std::string&) {};
    port_->failOpen = true;
    port_->openError = {PortPlace::Open, 2, "gone", "The system cannot find the file specified."};
    d3->Open(SourceSerial, "ttyUSB0");
    EXPECT_EQ(d3->State(), dvsClosed);
    EXPECT_EQ(d3->DeviceText, "");
}

}  // namespace
}  // namespace pelm::test
