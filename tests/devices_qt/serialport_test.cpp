// The serial transport and the binary-frame interface over a real pseudo-terminal: the
// test plays the rowing machine on the master side, the interface opens the slave by
// its path through QSerialPort.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include "devices/fake_seams.h"
#include "devices/frames.h"
#include "devices/qt/qttimer.h"
#include "devices/qt/serialport.h"
#include "devices/qt/usbportinfo.h"
#include "devices/strokecalc.h"
#include "devices/untInterfaceDV.h"
#include "devices/untInterfaceYD.h"
#include "devices_qt/pty_support.h"

namespace pelm::test {
namespace {


class PtyTest : public ::testing::Test {
protected:
    // Runs once before any test of the suite and before the first fixture's members are built, so
    // the application exists ahead of the Qt objects each test creates.
    static void SetUpTestSuite() { EnsureApp(); }
    void SetUp() override {
        // An assertion in SetUp ends the test before addPort, so no test body runs without a
        // pseudo-terminal.
        ASSERT_TRUE(pty_.ok()) << "no pseudo-terminal available";
        // The slave path is added to the shared enumerator by hand, so the interface finds it
        // among its ports like a real serial device.
        enumerator_->addPort(pty_.path());
    }

    // The OnError lambda captures this, so the returned interface must not outlive the fixture;
    // every OnError text lands in errors_ in arrival order.
    InterfacePtr<TDVInterface> MakeDV(TPelmProtocolSet protocols) {
        auto dv = TInterface::Create<TDVInterface>(MakeQtInterfaceEnv(enumerator_));
        dv->ProtocolSet = protocols;
        dv->OnError = [this](TInterface&, const std::string& e) { errors_.push_back(e); };
        return dv;
    }

    // Declared first, so it is built before and destroyed after every other member.
    QtTestHost host_;  // installed for the fixture's lifetime
    PtyPeer pty_;
    std::shared_ptr<QtPortEnumerator> enumerator_ = std::make_shared<QtPortEnumerator>();
    std::vector<std::string> errors_;
};

// One minute of rowing-model ticks is encoded once, then fed both straight into a decoder and
// through the pseudo-terminal; the two sets of strokes must match byte for byte.
TEST_F(PtyTest, FramesWrittenInUnevenChunksGiveExactlyTheStrokesOfADirectFeed) {
    const std::vector<int> ticks = RowingModel{}.TicksFor(60.0);
    const Bytes stream = EncodeStream(ticks, 600, FrameKind::DV3W);

    // The reference: the whole stream straight into the decoder and calculator.
    std::vector<TVtgStrokeData> direct;
    StrokeCalculator calc;
    FrameDecoder decoder(calc);
    decoder.ProtocolSet = {dvpDV3W};
    calc.Settings.DoCalculate = true;
    calc.OnStrokeData = [&](const TVtgStrokeData& s) { direct.push_back(s); };
    // Prepare(0), Reset and Feed at time 0 give the reference the same starting point the
    // interface has after Open.
    calc.Prepare(0);
    decoder.Reset();
    decoder.Feed(stream, 0);
    ASSERT_GE(direct.size(), 20u) << "a minute at about 24 strokes a minute";

    std::vector<TVtgStrokeData> viaPty;
    std::size_t pulses = 0;
    int protocolErrors = 0;
    auto dv = MakeDV({dvpDV3W});
    dv->DoCalculate = true;
    dv->OnStrokeData = [&](TInterface&, const TVtgStrokeData& s) { viaPty.push_back(s); };
    // One call per decoded pulse, so pulses reaching ticks.size() means every encoded tick has
    // come through.
    dv->OnRawData = [&](TInterface&, double, int, int) { ++pulses; };
    dv->OnProtocolError = [&](TInterface&) { ++protocolErrors; };
    const auto& ports = dv->PortList();
    EXPECT_NE(std::find(ports.begin(), ports.end(), pty_.path()), ports.end());

    dv->Open(SourceSerial, pty_.path());
    // Open returns in dvsOpening; the state becomes dvsOpened only once data has arrived, which is
    // checked after pumping.
    ASSERT_EQ(dv->State(), dvsOpening);
    EXPECT_TRUE(errors_.empty()) << "modem lines on a pty are only a warning";
    // Writes the stream in pieces of varying size, so frames are split across reads and the
    // decoder must join them again.
    pty_.sendUneven(stream, 64, 13, 5);
    // PumpUntil runs the event loop until the condition holds; a false result means it gave up,
    // and the assertion stops the test there.
    ASSERT_TRUE(PumpUntil([&] { return pulses >= ticks.size(); }));

    EXPECT_EQ(dv->State(), dvsOpened);
    EXPECT_EQ(dv->Protocol, dvpDV3W);
    EXPECT_EQ(protocolErrors, 0);
    EXPECT_EQ(pulses, ticks.size());
    ASSERT_EQ(viaPty.size(), direct.size());
    for (std::size_t i = 0; i < direct.size(); ++i) {
        // memcmp compares every byte of each stroke record, so any difference between the direct
        // and the serial path fails that stroke.
        EXPECT_EQ(0, std::memcmp(&direct[i], &viaPty[i], sizeof(TVtgStrokeData))) << "stroke " << i;
    }
    // Close reaches dvsClosed without any further event processing.
    dv->Close();
    EXPECT_EQ(dv->State(), dvsClosed);
    EXPECT_TRUE(errors_.empty());
}

TEST_F(PtyTest, ASilentLineGivesTheNoDataErrorAndStaysOpening) {
    auto dv = MakeDV({dvpDvw});
    // The no-data error is expected once 300 ms pass with no byte on the line.
    dv->NoDataTimeoutMs = 300;
    dv->OpenAndWait(SourceSerial, pty_.path());
    EXPECT_EQ(errors_, (std::vector<std::string>{"ComPort : No data"}));
    EXPECT_EQ(dv->State(), dvsOpening);
    EXPECT_EQ(host_.beeps, 1);
    EXPECT_TRUE(dv->IsConnected());
}

TEST_F(PtyTest, OpenAndWaitReturnsOnceTheFirstFrameArrived) {
    auto dv = MakeDV({dvpDvw});
    // The machine starts talking while the interface waits inside its own Delay.
    QTimer::singleShot(50, [this] { pty_.send(EncodeStream({7000, 7000}, 600)); });
    dv->OpenAndWait(SourceSerial, pty_.path());
    EXPECT_EQ(dv->State(), dvsOpened);
    // The wait's timer is off once the first frame came, so no later no-data error or beep can
    // follow.
    EXPECT_FALSE(dv->TimerEnabled());
    EXPECT_TRUE(errors_.empty());
    EXPECT_EQ(host_.beeps, 0);
}

TEST_F(PtyTest, LineNoiseIsCountedAsProtocolErrorsNeverACrash) {
    int protocolErrors = 0;
    std::size_t pulses = 0;
    auto dv = MakeDV({dvpDvw});
    dv->OnProtocolError = [&](TInterface&) { ++protocolErrors; };
    dv->OnRawData = [&](TInterface&, double, int, int) { ++pulses; };
    dv->Open(SourceSerial, pty_.path());

    // Even bytes never carry the sync bit of b1..b3: each costs exactly one error.
    const Bytes noise = {0x00, 0x42, 0xFE, 0x10, 0x88, 0x2A, 0x64, 0x0C, 0x50};
    // Three frames before the noise and four after make the seven pulses the wait below asks for.
    Bytes stream = EncodeStream({7000, 7050, 7100}, 600);
    stream.insert(stream.end(), noise.begin(), noise.end());
    const Bytes after = EncodeStream({7150, 7200, 7250, 7300}, 600);
    stream.insert(stream.end(), after.begin(), after.end());
    pty_.sendUneven(stream, 12, 5, 9);
    ASSERT_TRUE(PumpUntil([&] { return pulses >= 7; }));
    // Nine noise bytes give nine errors; the frames on either side add none.
    EXPECT_EQ(protocolErrors, static_cast<int>(noise.size()));

    // Arbitrary bytes: errors, perhaps a chance frame, no crash.
    std::mt19937 rng(3);
    Bytes junk(3000);
    for (auto& b : junk) b = static_cast<std::uint8_t>(rng());
    // Eight good frames after the junk: 7 + 8 = 15 pulses, so the wait below also proves the
    // decoder finds frames again after 3000 random bytes.
    const Bytes tail = EncodeStream(std::vector<int>(8, 7000), 600);
    junk.insert(junk.end(), tail.begin(), tail.end());
    const int before = protocolErrors;
    pty_.sendUneven(junk, 1, 17, 4);
    ASSERT_TRUE(PumpUntil([&] { return protocolErrors > before + 1000 && pulses >= 15; }));
    EXPECT_EQ(dv->State(), dvsOpened);
    EXPECT_TRUE(errors_.empty());
}

TEST_F(PtyTest, TheTransportHandsOutWholeClustersAtOnceAndTheRestAfterAQuietGap) {
    QtSerialPort port;
    port.settings().portName = pty_.path();
    port.settings().clusterSize = 4;
    std::vector<Bytes> clusters;
    // Drains every ready cluster in a loop, because one notification may stand for more than one
    // cluster.
    port.onRxCluster = [&] {
        Bytes c;
        while (port.readCluster(c)) clusters.push_back(c);
    };
    ASSERT_TRUE(port.open());
    port.setRts(true);  // fails on a pty: logged, the port stays usable
    port.setDtr(true);
    ASSERT_TRUE(port.isActive());

    // Single bytes make up one cluster.
    for (std::uint8_t b : {1, 2, 3, 4}) {
        pty_.send(&b, 1);
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(PumpUntil([&] { return !clusters.empty(); }));
    EXPECT_EQ(clusters.front(), (Bytes{1, 2, 3, 4}));

    // Ten bytes: two clusters, then the two left over once the line is quiet.
    clusters.clear();
    // With clusterSize 4, ten bytes are 4 + 4 + 2: two full clusters at once, and the last two
    // only after the line has been quiet.
    pty_.send(Bytes{10, 11, 12, 13, 14, 15, 16, 17, 18, 19});
    ASSERT_TRUE(PumpUntil([&] { return clusters.size() >= 3; }));
    EXPECT_EQ(clusters, (std::vector<Bytes>{{10, 11, 12, 13}, {14, 15, 16, 17}, {18, 19}}));
    port.close();
    EXPECT_FALSE(port.isActive());
}

TEST_F(PtyTest, AMissingPortIsReportedWithItsCodeAndClosesTheInterface) {
    auto dv = MakeDV({dvpDvw});
    std::vector<std::string> states;
    // Only the new state is recorded, as its display name.
    dv->OnStateChange = [&](TInterface&, TPelmState, TPelmState s) { states.emplace_back(DeviceStateName(s)); };
    dv->Open(SourceSerial, "/dev/pelm-no-such-port");
    ASSERT_EQ(errors_.size(), 1u);
    // rfind with position 0 tests for a prefix: the message must begin with the port label.
    EXPECT_EQ(errors_[0].rfind("ComPort : ", 0), 0u) << errors_[0];
    EXPECT_NE(errors_[0].find("(Error 2 The system cannot find the file specified. - 1)"), std::string::npos)
        << errors_[0];
    // A failed open still passes through Closing on its way to Closed.
    EXPECT_EQ(states, (std::vector<std::string>{"Opening", "Closing", "Closed"}));
}

TEST_F(PtyTest, ATimerHandlerMayStopItsOwnTimerAndItsErrorsStayInside) {
    QtTimer timer;
    int runs = 0;
    timer.setInterval(1);
    timer.setHandler([&] {
        ++runs;
        // The handler disables its timer and clears itself, then throws; the test passes only if
        // the exception stays inside the timer.
        timer.setEnabled(false);
        timer.setHandler(nullptr);  // frees the handler that is running: a copy runs
        throw std::runtime_error("inside the handler");
    });
    timer.setEnabled(true);
    ASSERT_TRUE(PumpUntil([&] { return runs > 0; }));
    // The condition is never true, so this pumps the full 20 to give a second run every chance to
    // happen.
    PumpUntil([] { return false; }, 20);
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(timer.isEnabled());
}

// ---- The slider monitor ----

// The slider monitor's end of the line: silent until it receives CR LF, then some status
// lines, its name line, and the stroke lines the test hands it.
class SliderMonitor {
public:
    explicit SliderMonitor(PtyPeer& pty) : pty_(pty) {
        poll_.setInterval(1);
        QObject::connect(&poll_, &QTimer::timeout, [this] {
            heard_ += pty_.receive();
            // The greeting is sent only once, at the first CR LF heard; later input is just
            // collected.
            if (!greeted_ && heard_.find("\r\n") != std::string::npos) {
                greeted_ = true;
                pty_.send(std::string("SPEED 0\r\nHRM Control\r\nNALVOR Slider NSM 2.1\r\n"));
            }
        });
        poll_.start();
    }
    bool greeted() const { return greeted_; }
    const std::string& heard() const { return heard_; }

    // One "!S," line per wheel interval, in monitor ticks of 8.64 us.
    static std::string StrokeLines(const std::vector<int>& ticks) {
        std::string text;
        char line[16];
        for (int t : ticks) {
            // A tick of 123 gives "!S,0123\r\n"; five-digit values would change the line format,
            // which the test rules out with its check below 10000.
            std::snprintf(line, sizeof line, "!S,%04d\r\n", t);
            text += line;
        }
        return text;
    }

private:
    PtyPeer& pty_;
    QTimer poll_;
    std::string heard_;
    bool greeted_ = false;
};

// The rowing model's wheel intervals in the monitor's ticks.
std::vector<int> SliderTicks(double seconds) {
    std::vector<int> ticks;
    // Computes t / 614000.0 / 8.64e-6 and rounds it: t = 30700 gives 0.05, then 5787.04, so 5787.
    for (int t : RowingModel{}.TicksFor(seconds)) ticks.push_back(static_cast<int>(std::lround(t / 614000.0 / 8.64e-6)));
    return ticks;
}

TEST_F(PtyTest, TheSliderMonitorIsWokenConnectedAndItsStrokesRecordedAsSent) {
    const std::vector<int> ticks = SliderTicks(30.0);
    const std::string lines = SliderMonitor::StrokeLines(ticks);
    ASSERT_LT(*std::max_element(ticks.begin(), ticks.end()), 10000) << "four digits";

    // The reference: the name line and the stroke lines straight into decoder and calculator.
    std::vector<TVtgStrokeData> direct;
    StrokeCalculator calc;
    FrameDecoder decoder(calc);
    decoder.ProtocolSet = {dvpYRDebug};
    // TextMode makes the reference decoder read CR LF lines instead of binary frames.
    decoder.TextMode = true;
    calc.Settings.DoCalculate = true;
    calc.OnStrokeData = [&](const TVtgStrokeData& s) { direct.push_back(s); };
    calc.Prepare(0);
    decoder.Reset();
    // The SPEED and HRM lines the monitor sends before its name are left out here; the checks
    // below expect them to add no pulse and no protocol error.
    const std::string all = "NALVOR Slider NSM 2.1\r\n" + lines;
    decoder.Feed(Bytes(all.begin(), all.end()), 0);
    ASSERT_GE(direct.size(), 8u) << "half a minute at about 24 strokes a minute";

    // The monitor must be polling before OpenAndWait, so the wake-up is answered during the wait.
    SliderMonitor monitor(pty_);
    auto yd = TInterface::Create<TYDInterface>(MakeQtInterfaceEnv(enumerator_));
    yd->DoCalculate = true;
    yd->OnError = [this](TInterface&, const std::string& e) { errors_.push_back(e); };
    std::vector<TVtgStrokeData> viaPty;
    std::vector<double> wheels;
    int protocolErrors = 0;
    yd->OnStrokeData = [&](TInterface&, const TVtgStrokeData& s) { viaPty.push_back(s); };
    yd->OnRawData = [&](TInterface&, double wheel, int, int) { wheels.push_back(wheel); };
    yd->OnProtocolError = [&](TInterface&) { ++protocolErrors; };

    // The connect dialog's test: the wake-up must go out before the wait for data.
    yd->OpenAndWait(SourceSerial, pty_.path());
    ASSERT_EQ(yd->State(), dvsOpened) << (errors_.empty() ? "" : errors_[0]);
    // Exactly CR LF: the interface sent nothing but the wake-up, either before its wait or after
    // it.
    EXPECT_EQ(monitor.heard(), "\r\n");
    EXPECT_EQ(yd->Protocol, dvpYRDebug);

    pty_.sendUneven(Bytes(lines.begin(), lines.end()), 64, 23, 7);
    // One more than the stroke lines, for the pulse the name line gives.
    ASSERT_TRUE(PumpUntil([&] { return wheels.size() >= ticks.size() + 1; }));

    // The name line is a pulse of its own; then one pulse per line, as sent.
    ASSERT_EQ(wheels.size(), ticks.size() + 1);
    for (std::size_t i = 0; i < ticks.size(); ++i) {
        // Each wheel value is the line's tick count times 8.64e-6 s; for example, 5787 gives about
        // 0.0500 s.
        ASSERT_DOUBLE_EQ(wheels[i + 1], ticks[i] * 8.64e-6) << "line " << i;
    }
    ASSERT_EQ(viaPty.size(), direct.size());
    for (std::size_t i = 0; i < direct.size(); ++i) {
        EXPECT_EQ(0, std::memcmp(&direct[i], &viaPty[i], sizeof(TVtgStrokeData))) << "stroke " << i;
    }
    EXPECT_EQ(protocolErrors, 0);
    EXPECT_TRUE(errors_.empty());
    yd->Close();
    EXPECT_EQ(yd->State(), dvsClosed);
}

// ---- Ports the user may not open, USB identities ----

TEST(PortErrors, ARefusedOpenSaysWhichGroupGivesAccess) {
    struct Case {
        QSerialPort::SerialPortError error;
        PortPlace place;
        // True when the message must name the group that grants access.
        bool hint;
    };
    const Case cases[] = {
        {QSerialPort::PermissionError, PortPlace::Open, true},
        {QSerialPort::DeviceNotFoundError, PortPlace::Open, false},
        {QSerialPort::OpenError, PortPlace::Open, false},  // already open: no group helps
        {QSerialPort::PermissionError, PortPlace::Other, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.error));
        const PortError e = MakePortError(c.error, c.place, "Permission denied");
        EXPECT_EQ(e.message.rfind("Permission denied", 0), 0u);
        // The group hint appears exactly where the case expects it, which in this table is only a
        // permission error while opening.
        EXPECT_EQ(e.message.find("'dialout' group") != std::string::npos, c.hint) << e.message;
    }
    // A refused open carries code 5, whatever the message text.
    EXPECT_EQ(MakePortError(QSerialPort::PermissionError, PortPlace::Open, "x").code, 5);
}

TEST(UsbPortInfo, EveryPortTheSystemListsIsDescribedUnderTheSameName) {
    QtPortEnumerator plain;
    std::vector<std::string> names;
    for (const UsbPortInfo& info : QtUsbPortInfoSource{}.usbPorts()) {
        names.push_back(info.portName);
        // A port without USB ids must report vendor 0, not a stale or random value.
        if (!info.hasUsbIds) {
            EXPECT_EQ(info.vendorId, 0) << info.portName;
        }
    }
    // The comparison depends on order: the USB listing must name the same ports, in the same
    // order, as the plain enumerator.
    EXPECT_EQ(names, plain.availablePorts());
}

}  // namespace
}  // namespace pelm::test
