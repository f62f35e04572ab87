// The ANT interface over a stand-in library loaded by absolute path: the library plays
// responses and pages from a thread of its own, as the stick's library does, and the
// interface must turn them into the strokes of a direct feed on its own thread. Also
// what happens when the library is missing, lacks an entry point or is named by a
// relative path, and a close inside every wait of the connect.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "devices/fake_seams.h"
#include "devices/qt/qtposter.h"
#include "devices/qt/serialport.h"
#include "devices/strokecalc.h"
#include "devices/untInterfaceDW.h"
#include "support/fake_ant.h"
#include "support/qt_wait.h"

namespace pelm::test {
namespace {

// The connect's library calls in the order the fake records them. The failure cases take a prefix
// of this list by count, so reordering entries changes what they expect. The full list has ten
// entries, so the insert at index 10 in the session test appends after the last one.
const std::vector<std::string> kSetupCalls = {
    "ANT_Init 0 57600",         "ANT_ResetSystem",       "ANT_AssignChannel 0 0 0",
    "ANT_SetChannelId 0 0 1 1", "ANT_SetChannelPeriod 0 256", "ANT_SetChannelRFFreq 0 66",
    "ANT_SetTransmitPower 3",   "ANT_OpenChannel 0",     "ANT_AssignResponseFunction set",
    "ANT_AssignChannelEventFunction 0 set"};
// The undo after a complete connect: both callbacks are detached before the channel is unassigned
// and the library is reset and closed.
const std::vector<std::string> kTeardownCalls = {
    "ANT_AssignResponseFunction none", "ANT_AssignChannelEventFunction 0 none", "ANT_UnAssignChannel 0",
    "ANT_UnassignAllResponseFunctions", "ANT_ResetSystem", "ANT_Close"};

// Each test builds an interface with Make and scripts the fake library with responses and pages.
// The members record every status, error, state and wheel callback, and the tests check them
// afterwards.
class AntTest : public ::testing::Test {
protected:
    // The Qt application is made once for the whole suite, before any test builds an interface on
    // it.
    static void SetUpTestSuite() { EnsureApp(); }
    void SetUp() override {
        ASSERT_NE(fake_.handle, nullptr) << ::dlerror();
        // Calls and scripted messages left from an earlier test are dropped, so fake_.calls()
        // holds only this test's calls.
        fake_.reset();
    }
    void TearDown() override { fake_.reset(); }

    InterfacePtr<TDWInterface> Make(const std::string& library = PELM_FAKE_ANT) {
        auto dw = TInterface::Create<TDWInterface>(MakeQtInterfaceEnv(), std::make_shared<QtThreadPoster>());
        dw->AntLibraryName = library;
        dw->AntDelay = 1;
        dw->ProtocolSet = {dvpDV3WI};
        dw->OnStatusMessage = [this](TInterface&, const std::string& m) { status_.push_back(m); };
        dw->OnError = [this](TInterface&, const std::string& e) { errors_.push_back(e); };
        dw->OnStateChange = [this](TInterface&, TPelmState, TPelmState s) { states_.emplace_back(DeviceStateName(s)); };
        // Counts every wheel value, and separately those handled on a thread other than the one
        // that built the fixture. The session test expects none of the second kind.
        dw->OnWheelData = [this](TInterface&, std::uint16_t) {
            ++wheels_;
            if (std::this_thread::get_id() != mainThread_) ++foreignThread_;
        };
        return dw;
    }
    // Matches a whole status message exactly, not a part of one.
    bool Said(const std::string& text) const {
        return std::find(status_.begin(), status_.end(), text) != status_.end();
    }
    // The pages of a rowing minute: three wheel values each, sequence 16..255 and round.
    std::vector<int> QueueSession(double seconds) {
        // Each page carries three wheel values, so a trailing one or two ticks are dropped: 100
        // ticks become 99, sent as 33 pages.
        std::vector<int> ticks = RowingModel{}.TicksFor(seconds);
        while (ticks.size() % 3 != 0) ticks.pop_back();
        // Sequence numbers run 16..255 and then wrap back to 16, not to 0.
        int sequence = 16;
        for (std::size_t i = 0; i < ticks.size(); i += 3) {
            const std::uint16_t w[3] = {std::uint16_t(ticks[i]), std::uint16_t(ticks[i + 1]), std::uint16_t(ticks[i + 2])};
            fake_.add(1, 0, AntMsgBroadcastData, WheelPage(static_cast<std::uint8_t>(sequence), w));
            sequence = sequence == 255 ? 16 : sequence + 1;
        }
        // The trimmed ticks are returned so the direct feed is computed from exactly the values
        // that were queued.
        return ticks;
    }

    QtTestHost host_;
    FakeAnt fake_;
    std::vector<std::string> status_, errors_, states_;
    int wheels_ = 0;
    int foreignThread_ = 0;
    std::thread::id mainThread_ = std::this_thread::get_id();
};

TEST_F(AntTest, ASessionThroughTheLibraryGivesExactlyTheStrokesOfADirectFeed) {
    // The answer to a network key sets the next configuration step going.
    AntMessage ack{};
    // Byte 1 is the id being answered; the status check below expects it printed as 46 in the
    // RESPONSE_FUNC line.
    ack[1] = 0x46;
    fake_.add(0, 0, AntMsgChannelResponse, ack);
    AntMessage id{};
    // Bytes 4..7 of this page are expected to become DeviceText in hex: 12 34 AB CD gives
    // "1234ABCD".
    const std::uint8_t idPage[8] = {1, 0, 1, 0, 0x12, 0x34, 0xAB, 0xCD};
    std::memcpy(id.data() + 1, idPage, 8);
    fake_.add(1, 0, AntMsgBroadcastData, id);
    const std::vector<int> ticks = QueueSession(40.0);

    std::vector<TVtgStrokeData> direct;
    StrokeCalculator calc;
    calc.Settings.DoCalculate = true;
    calc.OnStrokeData = [&](const TVtgStrokeData& s) { direct.push_back(s); };
    // The reference feed runs the stroke calculator directly over the same ticks. Before each
    // value the previous interval is shifted into PrevInterval, then the pulse is processed.
    calc.Prepare(0);
    for (int t : ticks) {
        calc.PrevInterval = calc.Interval;
        calc.Interval = AntWheelInterval(static_cast<std::uint16_t>(t));
        calc.ProcessPulses(1, 0);
    }
    // At least 12 strokes, so the comparison covers a real session and cannot pass on two empty
    // lists.
    ASSERT_GE(direct.size(), 12u);

    auto dw = Make();
    std::vector<TVtgStrokeData> viaAnt;
    dw->DoCalculate = true;
    dw->OnStrokeData = [&](TInterface&, const TVtgStrokeData& s) { viaAnt.push_back(s); };
    // Loading the library also scans for sticks; the fake reports version 42 and one stick.
    dw->EnsureAntLib();
    ASSERT_TRUE(dw->AntLoadedFlag());
    EXPECT_TRUE(Said("AntLibVersion = 42 ($2a)"));
    EXPECT_EQ(dw->PortList(), (std::vector<std::string>{"ANTUSBmStick-1009-123450"}));
    fake_.reset();  // the scan's calls and script are not this test's
    fake_.add(0, 0, AntMsgChannelResponse, ack);
    fake_.add(1, 0, AntMsgBroadcastData, id);
    QueueSession(40.0);

    dw->OpenAndWait(SourceSerial, dw->PortList().front());
    EXPECT_EQ(dw->State(), dvsOpened);
    EXPECT_TRUE(dw->IsConnected());
    // PumpUntil runs the event loop and returns false if the condition never holds, so a missing
    // page fails here instead of hanging.
    ASSERT_TRUE(PumpUntil([&] { return wheels_ >= static_cast<int>(ticks.size()); }));
    EXPECT_EQ(foreignThread_, 0) << "every value is handled on the interface's thread";
    EXPECT_EQ(dw->DeviceText, "1234ABCD");
    EXPECT_EQ(dw->Protocol, dvpDV3WI);
    // Counts pages, not values: three ticks each.
    EXPECT_EQ(dw->TotalWheelpackets(), ticks.size() / 3);
    EXPECT_EQ(dw->LostWheelPackets(), 1u) << "only the first page after the open";
    EXPECT_TRUE(Said("MESG_NETWORK_KEY_ID"));
    EXPECT_TRUE(Said("RESPONSE_FUNC 00 40 : 00 46 00 00 00 00 00 00 00 00"));
    ASSERT_EQ(viaAnt.size(), direct.size());
    for (std::size_t i = 0; i < direct.size(); ++i) {
        EXPECT_EQ(+direct[i].StrokeNumber, +viaAnt[i].StrokeNumber) << i;
        EXPECT_EQ(+direct[i].Time, +viaAnt[i].Time) << i;
        EXPECT_EQ(+direct[i].Distance, +viaAnt[i].Distance) << i;
        EXPECT_EQ(+direct[i].Power, +viaAnt[i].Power) << i;
        // After the named fields, the whole record is compared byte for byte; the field checks
        // above show which field differs first.
        EXPECT_EQ(0, std::memcmp(&direct[i], &viaAnt[i], sizeof(TVtgStrokeData))) << "stroke " << i;
    }

    dw->Close();
    EXPECT_EQ(dw->State(), dvsClosed);
    EXPECT_FALSE(dw->IsConnected());
    std::vector<std::string> expected = kSetupCalls;
    expected.insert(expected.begin() + 10, "ANT_AssignChannel 0 0 0");  // the answer, from the library's thread
    expected.insert(expected.end(), kTeardownCalls.begin(), kTeardownCalls.end());
    EXPECT_EQ(fake_.calls(), expected);
    EXPECT_TRUE(Said("Done disconnecing from ANT device."));
    EXPECT_TRUE(errors_.empty());
}

TEST_F(AntTest, AFailedStepEndsTheConnectClosedAndUndoesWhatWasDone) {
    // Example: ANT_AssignChannel fails as the third call, after ANT_Init and ANT_ResetSystem. A
    // failing ANT_Init leaves nothing to undo. A failing ANT_OpenChannel also undoes the channel
    // assignment. No case detaches callbacks, since these are assigned only after ANT_OpenChannel.
    const struct {
        const char* failing;
        std::size_t callsBefore;  // set-up calls made, the failing one included
        std::vector<std::string> undo;
    } cases[] = {
        {"ANT_Init", 1, {}},
        {"ANT_AssignChannel", 3, {"ANT_UnassignAllResponseFunctions", "ANT_ResetSystem", "ANT_Close"}},
        {"ANT_OpenChannel", 8, {"ANT_UnAssignChannel 0", "ANT_UnassignAllResponseFunctions", "ANT_ResetSystem", "ANT_Close"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failing);
        fake_.reset();
        status_.clear();
        states_.clear();
        auto dw = Make();
        dw->EnsureAntLib();
        // The second reset drops the load's own calls, so the list holds only the connect's.
        fake_.reset();
        fake_.fail(c.failing);
        dw->OpenAndWait(SourceSerial, "ANT");
        EXPECT_EQ(dw->State(), dvsClosed);
        // Exactly two state changes: a failed step never reaches Opened.
        EXPECT_EQ(states_, (std::vector<std::string>{"Opening", "Closed"}));
        EXPECT_TRUE(Said(std::string("Error with ") + c.failing));
        EXPECT_TRUE(Said("Error connecting to ANT device."));
        // The failure is reported through status messages only; OnError is not raised.
        EXPECT_TRUE(errors_.empty()) << "no error event";
        std::vector<std::string> expected(kSetupCalls.begin(), kSetupCalls.begin() + static_cast<long>(c.callsBefore));
        expected.insert(expected.end(), c.undo.begin(), c.undo.end());
        EXPECT_EQ(fake_.calls(), expected);
    }
}

TEST_F(AntTest, ALibraryThatCannotBeUsedDisablesTheInterfaceWithAClearMessage) {
    TempFolder folder;
    std::filesystem::create_directories(folder.path() / "sub");
    // Copies sit both in a subfolder and in the working folder, so relative names could resolve if
    // they were searched.
    std::filesystem::copy_file(PELM_FAKE_ANT, folder.path() / "sub" / "libfakeant_here.so");
    std::filesystem::copy_file(PELM_FAKE_ANT, folder.path() / "libfakeant_here.so");
    const auto before = std::filesystem::current_path();
    std::filesystem::current_path(folder.path());  // the working folder holds the library
    const struct {
        std::string name;
        std::string reason;
    } cases[] = {
        {folder.file("absent.so"), "absent.so"},
        {PELM_FAKE_ANT_PARTIAL, "ANT_Nap"},
        {"sub/libfakeant_here.so", "Only an absolute path or a bare library name is loaded"},
        {"./libfakeant_here.so", "Only an absolute path or a bare library name is loaded"},
        {"libfakeant_here.so", "libfakeant_here.so"},  // the working folder is never searched
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        errors_.clear();
        status_.clear();
        std::vector<std::string> debug;
        auto dw = Make(c.name);
        dw->OnDebugLine = [&](const std::string& line) { debug.push_back(line); };
        // Open is enough here: loading fails inside it, so the state is already Closed when it
        // returns.
        dw->Open(SourceSerial, "ANT");
        EXPECT_EQ(dw->State(), dvsClosed);
        EXPECT_FALSE(dw->AntLoadedFlag());
        ASSERT_EQ(errors_.size(), 1u);
        // A prefix test: the message starts with this text, and the case's reason follows later in
        // it.
        EXPECT_EQ(errors_[0].rfind("Error loading AntLib\r", 0), 0u) << errors_[0];
        EXPECT_NE(errors_[0].find(c.reason), std::string::npos) << errors_[0];
        EXPECT_TRUE(Said("Error loading AntLib."));
        if (c.reason == "ANT_Nap") {
            EXPECT_NE(std::find(debug.begin(), debug.end(), "Error getting procaddress for ANT_Nap"), debug.end());
        }
    }
    std::filesystem::current_path(before);
    EXPECT_TRUE(fake_.calls().empty()) << "no copy of the library was ever called";
}

// Esc or a closing window closes the interface inside one of the connect's waits: the
// connect stops there, what it set up is undone, and nothing arrives afterwards.
TEST_F(AntTest, ACloseInsideEveryWaitOfTheConnectEndsItCleanly) {
    // The host's delays are numbered from 1. The first setupWaits of them belong to the set-up,
    // and the last three come after it, when no pages are queued.
    constexpr int setupWaits = 11;
    for (int at = 1; at <= setupWaits + 3; ++at) {
        SCOPED_TRACE(at);
        fake_.reset();
        auto dw = Make();
        dw->EnsureAntLib();
        fake_.reset();
        // Pages flow during the set-up's waits; the wait for data waits for none.
        if (at <= setupWaits) QueueSession(5.0);
        // The delay counter is zeroed so that n counts only this connect's waits.
        host_.delays = 0;
        bool closed = false;
        host_.duringDelay = [&](int n) {
            if (n != at) return;
            closed = true;
            // The close runs inside the host's delay, and OpenAndWait must still return.
            dw->Close();
        };
        dw->OpenAndWait(SourceSerial, "ANT");
        host_.duringDelay = nullptr;
        EXPECT_TRUE(closed);
        EXPECT_EQ(dw->State(), dvsClosed);
        EXPECT_FALSE(dw->IsConnected());
        const std::vector<std::string> calls = fake_.calls();
        ASSERT_FALSE(calls.empty());
        // Wherever the connect stopped, ANT_Close is the last call made.
        EXPECT_EQ(calls.back(), "ANT_Close");
        const int seen = wheels_;
        // The condition is never true, so this only runs the loop for a while, giving any late
        // page a chance to show up.
        PumpUntil([] { return false; }, 30);
        EXPECT_EQ(wheels_, seen) << "no value after the close";
    }
}

TEST_F(AntTest, ACloseFromAValueHandlerStopsTheValuesAndTheInterfaceCanBeDestroyedConnected) {
    QueueSession(20.0);
    auto dw = Make();
    dw->OnWheelData = [&](TInterface& sender, std::uint16_t) {
        // The tenth value closes the interface from inside its own handler; exactly ten values are
        // expected.
        if (++wheels_ == 10) sender.Close();
    };
    dw->Open(SourceSerial, "ANT");
    ASSERT_TRUE(PumpUntil([&] { return dw->State() == dvsClosed; }));
    PumpUntil([] { return false; }, 30);
    EXPECT_EQ(wheels_, 10);

    fake_.reset();
    QueueSession(20.0);
    auto again = Make();
    again->Open(SourceSerial, "ANT");
    // More than 20 values means pages are still arriving when the interface is destroyed.
    ASSERT_TRUE(PumpUntil([&] { return wheels_ > 20; }));
    again.reset();  // closes, undoes the set-up and unloads while pages still flow
    const std::vector<std::string> calls = fake_.calls();
    // The last nine calls are the six teardown calls, then three more: both callbacks detached
    // again and all response functions unassigned.
    const std::vector<std::string> tail(calls.end() - 9, calls.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"ANT_AssignResponseFunction none", "ANT_AssignChannelEventFunction 0 none",
                                               "ANT_UnAssignChannel 0", "ANT_UnassignAllResponseFunctions",
                                               "ANT_ResetSystem", "ANT_Close", "ANT_AssignResponseFunction none",
                                               "ANT_AssignChannelEventFunction 0 none",
                                               "ANT_UnassignAllResponseFunctions"}));
}

}  // namespace
}  // namespace pelm::test
