// The slider monitor's interface over fake seams: its port set-up, the wake-up it sends,
// the text lines it turns into pulses and what line noise may cost.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "devices/fake_seams.h"
#include "devices/untInterfaceYD.h"

namespace pelm::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Copies each character as one byte, with no terminator, so a delivered greeting is exactly its
// visible bytes and its CR LF.
Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// 17 + 2 bytes: in clusters of four the line end comes in a short last cluster.
const std::string kGreeting = "NALVOR Slider NSM\r\n";

// Each test builds one TYDInterface through Make and reads the outcome from the recorded state
// names, errors, protocol-error count and wheel values, while port, timer and host all run on the
// one FakeClock.
class SliderTest : public ::testing::Test {
protected:
    // The host's delays then advance the same clock that the timer and the interface read.
    SliderTest() { host_.clock = clock_; }

    InterfacePtr<TYDInterface> Make() {
        InterfaceEnv env;
        auto port = std::make_unique<FakePort>();
        auto timer = std::make_unique<FakeTimer>(clock_, &host_.timer);
        // The raw pointer is taken before the move, since the unique_ptr is empty afterwards; each
        // Make replaces port_, so a test always works on its latest interface's port.
        port_ = port.get();
        host_.timer = timer.get();
        env.port = std::move(port);
        env.timer = std::move(timer);
        env.clock = clock_;
        env.enumerator = std::make_shared<FakeEnumerator>();
        auto yd = TInterface::Create<TYDInterface>(std::move(env));
        // Handlers are set after Create returns, so nothing raised during creation is recorded.
        yd->OnStateChange = [this](TInterface&, TPelmState, TPelmState s) { log_.emplace_back(DeviceStateName(s)); };
        yd->OnError = [this](TInterface&, const std::string& e) { log_.push_back("Error: " + e); };
        yd->OnProtocolError = [this](TInterface&) { ++protocolErrors_; };
        yd->OnRawData = [this](TInterface&, double wheel, int, int) { wheels_.push_back(wheel); };
        return yd;
    }

    // The monitor: silent until it has received CR LF, then it greets (during a wait).
    void AnswerAfterWakeUp(const std::string& answer) {
        // Recomputed after every write from the whole written stream: woken_ holds only while its
        // last two bytes are CR LF, so a later write ending otherwise clears it.
        port_->onWrite = [this](const Bytes&) {
            const Bytes& w = port_->written;
            woken_ = w.size() >= 2 && w[w.size() - 2] == '\r' && w.back() == '\n';
        };
        // The greeting is delivered once, in the first host delay after the wake-up; a wait begun
        // before CR LF is written would hear nothing.
        host_.duringDelay = [this, answer] {
            if (!woken_ || answered_) return;
            answered_ = true;
            port_->deliver(Text(answer));
        };
    }

    std::shared_ptr<FakeClock> clock_ = std::make_shared<FakeClock>();
    FakeHost host_;
    FakePort* port_ = nullptr;
    std::vector<std::string> log_;
    std::vector<double> wheels_;
    int protocolErrors_ = 0;
    bool woken_ = false;
    bool answered_ = false;
};

TEST_F(SliderTest, ThePortIsSetUpForTheMonitor) {
    auto yd = Make();
    EXPECT_EQ(yd->InterfaceType(), 5);
    EXPECT_EQ(yd->ProtocolSet, TPelmProtocolSet{dvpYRDebug});
    const SerialSettings& s = port_->settings();
    EXPECT_EQ(s.baudRate, 115200);
    EXPECT_EQ(s.dataBits, 8);
    EXPECT_EQ(s.parity, 0);
    EXPECT_EQ(s.stopBits, 0);
    // Both lines are raised first, so finding them false afterwards shows that Open lowered them.
    port_->rts = port_->dtr = true;
    yd->Open(SourceSerial, "ttyUSB0");
    EXPECT_FALSE(port_->rts);
    EXPECT_FALSE(port_->dtr);
    EXPECT_EQ(port_->settings().portName, "ttyUSB0");
    EXPECT_EQ(port_->written, Text("\r\n"));
}

TEST_F(SliderTest, AConnectTestHearsTheMonitorBecauseTheWakeUpGoesOutBeforeTheWait) {
    auto yd = Make();
    AnswerAfterWakeUp(kGreeting);
    yd->OpenAndWait(SourceSerial, "ttyUSB0");
    EXPECT_EQ(log_, (std::vector<std::string>{"Opening", "Opened"}));
    EXPECT_EQ(yd->Protocol, dvpYRDebug);
    EXPECT_EQ(port_->written, Text("\r\n")) << "sent once";
    EXPECT_EQ(host_.beeps, 0);
}

TEST_F(SliderTest, StatusLinesBeforeTheNameLineAreSkippedThenIntervalsFollow) {
    auto yd = Make();
    yd->Open(SourceSerial, "ttyUSB0");
    // Clusters as the transport hands them out: whole ones of four, a short rest.
    port_->deliver(Text("!S,0500\r\nSPEED 3\r\n" + kGreeting));
    // Two status lines precede the greeting, yet only one pulse is counted, so lines before the
    // name line give none.
    ASSERT_EQ(yd->State(), dvsOpened);
    EXPECT_EQ(wheels_.size(), 1u) << "the name line itself is a pulse";
    wheels_.clear();
    // A status line is a pulse that repeats the last interval.
    port_->deliver(Text("!S,0500\r\nHRM Control\r\n!R,0520\r\n'Row for fun' \r\n!S,0480\r\n"));
    // Traced: "!S,0500" gives 500 times the factor, "HRM Control" repeats 500, "!R,0520" gives
    // 520, the quoted text repeats 520 and "!S,0480" gives 480.
    const std::vector<double> expected = {500 * 8.64e-6, 500 * 8.64e-6, 520 * 8.64e-6, 520 * 8.64e-6,
                                          480 * 8.64e-6};
    ASSERT_EQ(wheels_.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_DOUBLE_EQ(wheels_[i], expected[i]) << i;
    EXPECT_EQ(protocolErrors_, 0);
}

TEST_F(SliderTest, ANameLineEndingInAShortClusterStillOpens) {
    struct Case {
        const char* name;
        std::size_t cluster;
    };
    // The 19-byte greeting splits as 4+4+4+4+3, as nineteen single bytes, and as 6+6+6+1 with its
    // LF alone in the last cluster.
    const Case cases[] = {{"three left over", 4}, {"one byte at a time", 1}, {"one left over", 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto yd = Make();
        yd->Open(SourceSerial, "ttyUSB0");
        port_->deliver(Text(kGreeting), c.cluster);
        EXPECT_EQ(yd->State(), dvsOpened);
    }
}

// Four rounds of 50000 'x' bytes, none a line end, arrive in 997-byte clusters; the pending line
// must stay within MaxPendingLine after each round, and the final CR LF ends that overlong line
// without a pulse, since only one wheel value follows.
TEST_F(SliderTest, LineNoiseStaysBoundedRaisesNoErrorsAndTheNextLineCounts) {
    auto yd = Make();
    yd->Open(SourceSerial, "ttyUSB0");
    port_->deliver(Text(kGreeting));
    ASSERT_EQ(yd->State(), dvsOpened);
    const Bytes noise(50000, 'x');
    for (int i = 0; i < 4; ++i) {
        port_->deliver(noise, 997);
        ASSERT_LE(yd->Decoder().Buffered(), FrameDecoder::MaxPendingLine);
    }
    wheels_.clear();
    port_->deliver(Text("\r\n!S,0250\r\n"));
    ASSERT_EQ(wheels_.size(), 1u);
    EXPECT_DOUBLE_EQ(wheels_[0], 250 * 8.64e-6);
    EXPECT_EQ(protocolErrors_, 0);
    EXPECT_EQ(yd->State(), dvsOpened);
}

}  // namespace
}  // namespace pelm::test
