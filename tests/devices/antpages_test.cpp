// The ANT side decoded without a library or a thread: page kinds, wheel words, the
// transmitter's serial number, sequence counting, texts, the set-up answers, library
// names that may be loaded and the stick list from the system's device folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "devices/antpages.h"
#include "devices/untInterfaceDW.h"
#include "support/test_support.h"

namespace pelm::test {
namespace {

// A channel event buffer: the channel, then the 8 page bytes.
AntMessage Page(std::initializer_list<std::uint8_t> page, std::uint8_t channel = 0) {
    // The buffer starts zeroed. Byte 0 is the channel and the page bytes follow from byte 1, so
    // unused trailing bytes stay 0.
    AntMessage m{};
    m[0] = channel;
    std::size_t i = 1;
    for (std::uint8_t b : page) m[i++] = b;
    return m;
}

// The sequence byte comes first, then a zero byte, then three 16-bit wheel words stored low byte
// first. For example, 8000 becomes 40 1F.
AntMessage WheelPage(std::uint8_t sequence, std::uint16_t a = 8000, std::uint16_t b = 8000, std::uint16_t c = 8000) {
    return Page({sequence, 0, std::uint8_t(a & 0xFF), std::uint8_t(a >> 8), std::uint8_t(b & 0xFF),
                 std::uint8_t(b >> 8), std::uint8_t(c & 0xFF), std::uint8_t(c >> 8)});
}

// The first byte is 1 and the sequence sits in the third byte. The serial is stored most
// significant byte first, so 0x1234ABCD becomes 12 34 AB CD.
AntMessage NopePage(std::uint8_t sequence, std::uint32_t serial = 0x1234ABCD) {
    return Page({1, 0, sequence, 0, std::uint8_t(serial >> 24), std::uint8_t(serial >> 16),
                 std::uint8_t(serial >> 8), std::uint8_t(serial)});
}

TEST(AntPages, WheelWordsArePulsesInOrderWithTheNoPulseValueAsOneSecond) {
    AntPageDecoder d;
    const AntEventResult r = d.Decode(0, AntMsgBroadcastData, WheelPage(16, 8000, 32767, 7990));
    ASSERT_TRUE(r.page && r.wheel);
    // The three wheel words come out in the order they were stored.
    ASSERT_EQ(r.wheels, (std::vector<std::uint16_t>{8000, 32767, 7990}));
    const struct {
        std::uint16_t value;
        double interval;
    } cases[] = {{8000, 0.013029}, {32767, 1.0}, {7990, 0.013013}, {0, 0.0}, {32766, 0.053365}, {65535, 0.106735}};
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(AntWheelInterval(c.value), c.interval) << c.value;
}

TEST(AntPages, SequenceGapsAreCountedPerPageKind) {
    struct Case {
        const char* name;
        bool wheel;
        std::vector<std::uint8_t> sequences;
        std::uint32_t lost;
    };
    // Every break in a sequence adds one loss, however many pages it skips, and a wheel page right
    // after an open always adds one. Wheel sequences wrap from 255 to 16. An identification run
    // starting at 1 costs nothing, while one starting at 0 costs one.
    const Case cases[] = {
        {"wheel wraps from 255 to 16", true, {254, 255, 16, 17}, 1},  // 1: the first page after an open
        {"wheel jumps from 254 to 16", true, {254, 16}, 2},
        {"wheel skips one", true, {20, 21, 23}, 2},
        {"wheel 17 right after the open", true, {17}, 1},
        {"wheel 16 right after the open", true, {16}, 1},
        {"identification starting at 1", false, {1, 2, 3}, 0},
        {"identification starting at 0", false, {0, 1}, 1},
        {"identification wraps from 255 to 0", false, {1, 2}, 0},
        {"identification 255 then 1", false, {1, 255, 1}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AntPageDecoder d;
        std::vector<std::string> texts;
        for (std::uint8_t s : c.sequences) {
            const auto r = d.Decode(0, AntMsgBroadcastData, c.wheel ? WheelPage(s) : NopePage(s));
            // Status texts from every decode are gathered, so their number can be checked against
            // the loss count.
            texts.insert(texts.end(), r.status.begin(), r.status.end());
        }
        EXPECT_EQ(c.wheel ? d.LostWheelPackets() : d.LostNopePackets(), c.lost);
        EXPECT_EQ(c.wheel ? d.TotalWheelPackets() : d.TotalNopePackets(), c.sequences.size());
        EXPECT_EQ(c.wheel ? d.LastWheelSequence() : d.LastNopeSequence(), c.sequences.back());
        // Each loss yields exactly one status text, and the last text carries the running total.
        ASSERT_EQ(texts.size(), c.lost);
        if (c.lost > 0) {
            EXPECT_EQ(texts.back(), std::string(c.wheel ? "LostWheelPackets = " : "LostNopePackets = ") +
                                        std::to_string(c.lost));
        }
    }
    // The identification counter wraps at 255 to 0 without a loss.
    AntPageDecoder d;
    // Counting 1 to 255 and then 0 must add no loss, unlike 255 followed by 1 in the cases above.
    for (int s = 1; s <= 255; ++s) d.Decode(0, AntMsgBroadcastData, NopePage(static_cast<std::uint8_t>(s)));
    d.Decode(0, AntMsgBroadcastData, NopePage(0));
    EXPECT_EQ(d.LostNopePackets(), 0u);
}

TEST(AntPages, TheSerialNumberComesFromTheFirstIdentificationPageOnly) {
    AntPageDecoder d;
    auto r = d.Decode(0, AntMsgBroadcastData, NopePage(1, 0x1234ABCD));
    ASSERT_TRUE(r.deviceText);
    // The serial is shown as eight uppercase hex digits.
    EXPECT_EQ(*r.deviceText, "1234ABCD");
    // A later identification page carries a different serial but yields no text, because only the
    // first page after an open or a reset is used.
    r = d.Decode(0, AntMsgBroadcastData, NopePage(2, 0x00000001));
    EXPECT_FALSE(r.deviceText);
    EXPECT_FALSE(d.Decode(0, AntMsgBroadcastData, WheelPage(16)).deviceText);
    d.Reset();
    // After Reset the next identification page sets the serial again, keeping its leading zeros.
    EXPECT_EQ(*d.Decode(0, AntMsgBroadcastData, NopePage(1, 0x0000BEEF)).deviceText, "0000BEEF");
}

TEST(AntPages, IdentificationPagesArePassedOnAsPacketsOnlyWithAllMessages) {
    for (bool all : {false, true}) {
        SCOPED_TRACE(all);
        AntPageDecoder d;
        d.AllMessages = all;
        const auto nope = d.Decode(1, AntMsgBroadcastData, NopePage(1));
        // Identification pages produce packet text only when AllMessages is set, and they never
        // yield wheel words.
        EXPECT_EQ(nope.packet.has_value(), all);
        EXPECT_TRUE(nope.wheels.empty());
        const auto wheel = d.Decode(1, AntMsgBroadcastData, WheelPage(16));
        ASSERT_TRUE(wheel.packet);
        // The 01 is the channel passed to Decode and 4E is the event. The nine bytes that follow
        // are the buffer: channel byte 00, sequence 10 (16), a zero byte, then 40 1F, which is
        // 8000 low byte first.
        EXPECT_EQ(*wheel.packet, "CHANNEL_EVENT_FUNC 01 4E : 00 10 00 40 1F 40 1F 40 1F");
        d.Reset();
        // Reset clears the counters but leaves AllMessages untouched.
        EXPECT_EQ(d.AllMessages, all) << "a new connection keeps the setting";
        EXPECT_EQ(d.TotalWheelPackets(), 0u);
    }
}

// An event that is no reception (search time-out, receive failure) holds a channel
// response, not a page: taken as one it would count pages and set the serial number
// from the response bytes.
TEST(AntPages, OnlyReceptionEventsAreDecodedAsPages) {
    // The first six codes are decoded as pages. Each of the others yields a single channel event
    // status text and changes no counters.
    const struct {
        std::uint8_t event;
        bool page;
    } cases[] = {{0x4E, true}, {0x4F, true}, {0x50, true}, {0x9A, true}, {0x9B, true}, {0x9C, true},
                 {0x01, false}, {0x02, false}, {0x07, false}, {0x40, false}, {0x4D, false}, {0x9D, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.event));
        AntPageDecoder d;
        d.AllMessages = true;
        // Shaped like an identification page, so a code taken as a page counts one packet and
        // yields a serial text.
        const AntMessage response = Page({0x01, 0x02, 0x00, 0x00, 0x12, 0x34, 0x56, 0x78});
        const auto r = d.Decode(0, c.event, response);
        EXPECT_EQ(r.page, c.page);
        EXPECT_EQ(d.TotalNopePackets(), c.page ? 1u : 0u);
        EXPECT_EQ(r.deviceText.has_value(), c.page);
        EXPECT_EQ(r.packet.has_value(), c.page);
        if (!c.page) {
            ASSERT_EQ(r.status.size(), 1u);
            EXPECT_EQ(r.status[0].rfind("CHANNEL_EVENT_FUNC 00 ", 0), 0u);
        }
    }
}

TEST(AntPages, TextsShowChannelCodeAndTheBufferBytes) {
    AntMessage m{};
    for (std::size_t i = 0; i < m.size(); ++i) m[i] = static_cast<std::uint8_t>(0xA0 + i);
    // A channel event text lists nine buffer bytes, and a response text lists ten.
    EXPECT_EQ(AntChannelEventText(0, 0x4E, m), "CHANNEL_EVENT_FUNC 00 4E : A0 A1 A2 A3 A4 A5 A6 A7 A8");
    EXPECT_EQ(AntResponseText(3, 0x40, m), "RESPONSE_FUNC 03 40 : A0 A1 A2 A3 A4 A5 A6 A7 A8 A9");
}

TEST(AntPages, AnAcknowledgedConfigurationIsAnsweredWithTheNextStep) {
    const struct {
        std::uint8_t acknowledged;
        std::optional<AntSetupStep::Call> call;
        const char* text;
    } cases[] = {{0x46, AntSetupStep::AssignChannel, "MESG_NETWORK_KEY_ID"},
                 {0x42, AntSetupStep::SetChannelId, "MESG_ASSIGN_CHANNEL_ID"},
                 {0x51, AntSetupStep::SetChannelPeriod, "MESG_CHANNEL_ID_ID"},
                 {0x43, AntSetupStep::SetChannelRFFreq, "MESG_CHANNEL_MESG_PERIOD_ID"},
                 {0x45, AntSetupStep::OpenChannel, "MESG_CHANNEL_RADIO_FREQ_ID"},
                 {0x4B, std::nullopt, ""},
                 {0x47, std::nullopt, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.acknowledged));
        // A response with code 0x40 whose second byte is 0 acknowledges the message named in its
        // first byte. The answer is the next set-up call, with a status text naming the
        // acknowledged message.
        const auto step = AntNextSetupStep(0x40, Page({c.acknowledged, 0}));
        ASSERT_EQ(step.has_value(), c.call.has_value());
        if (!step) continue;
        EXPECT_EQ(step->call, *c.call);
        EXPECT_STREQ(step->statusText, c.text);
        // A nonzero second byte means the message was refused, which ends the chain, as does an
        // event other than 0x40.
        EXPECT_FALSE(AntNextSetupStep(0x40, Page({c.acknowledged, 1}))) << "a refused message";
        EXPECT_FALSE(AntNextSetupStep(0x4E, Page({c.acknowledged, 0}))) << "not a channel response";
    }
}

// Absolute paths and bare file names are accepted. Empty names, "." and "..", and relative paths
// with a folder part are rejected.
TEST(AntLibraryNames, OnlyAbsolutePathsAndBareNamesMayBeLoaded) {
    const struct {
        const char* name;
        bool safe;
    } cases[] = {{"/usr/lib/x86_64-linux-gnu/libant.so", true}, {"ANT_DLL.dll", true}, {"libant.so.1", true},
                 {"", false}, {"./ANT_DLL.dll", false}, {"lib/ANT_DLL.dll", false}, {"../libant.so", false},
                 {".", false}, {"..", false}};
    for (const auto& c : cases) EXPECT_EQ(IsSafeAntLibraryName(c.name), c.safe) << c.name;
}

// Each stick is a subfolder holding the idVendor, idProduct, product and optional serial files,
// one value per line.
TEST(AntDevices, TheSystemDeviceFolderListsOnlyAntSticksAsPortEntries) {
    TempFolder root;
    auto device = [&](const std::string& name, const std::string& vendor, const std::string& product,
                      const std::string& pid, const std::string& serial) {
        const auto dir = root.path() / name;
        std::filesystem::create_directories(dir);
        std::ofstream(dir / "idVendor") << vendor << "\n";
        std::ofstream(dir / "idProduct") << pid << "\n";
        std::ofstream(dir / "product") << product << "\n";
        if (!serial.empty()) std::ofstream(dir / "serial") << serial << "\n";
    };
    device("1-1", "0fcf", "ANT USB-m Stick", "1009", "123");
    device("1-2", "0403", "FT232R USB UART", "6001", "A1B2C3D4");
    device("2-1", "0fcf", "Dynastream ANT_USB2 Stick", "1008", "");
    EXPECT_EQ(ListAntDevicesFromSysfs(root.path().string()),
              (std::vector<std::string>{"ANTUSBmStick-1009-123", "DynastreamANTUSB2Stick-1008-0"}));
    // A device folder that does not exist gives an empty list, not an error.
    EXPECT_TRUE(ListAntDevicesFromSysfs((root.path() / "missing").string()).empty());
    // Spaces, hyphens and underscores are dropped, and the number is written as four uppercase hex
    // digits, so 0x1A becomes 001A.
    EXPECT_EQ(AntPortEntry("A B-C_D", 0x1A, "9"), "ABCD-001A-9");
}

}  // namespace
}  // namespace pelm::test
