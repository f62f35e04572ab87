#pragma once
// What the ANT stick's library hands over, decoded: the texts of its responses and
// channel events, the wheel and identification pages of the wireless monitor, their
// sequence counting, the transmitter's serial number and the set-up step that answers
// an acknowledged configuration message. Plain C++ with no library and no thread: the
// interface feeds copies of the library's buffers in and acts on what comes out.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pelm {

// Bytes of the library's message buffer the handlers read: the channel then the data.
constexpr std::size_t AntEventBytes = 9;      // channel events
constexpr std::size_t AntResponseBytes = 10;  // responses
// Bytes kept of every message; the library's buffer itself is larger.
constexpr std::size_t AntMessageCopy = 16;
using AntMessage = std::array<std::uint8_t, AntMessageCopy>;

// Message ids of the ANT serial protocol that carry a data page, and the codes the
// stick's library reports the same receptions with.
constexpr std::uint8_t AntMsgBroadcastData = 0x4E;
constexpr std::uint8_t AntMsgAcknowledgedData = 0x4F;
constexpr std::uint8_t AntMsgBurstData = 0x50;
constexpr std::uint8_t AntEventRxBroadcast = 0x9A;
constexpr std::uint8_t AntEventRxAcknowledged = 0x9B;
constexpr std::uint8_t AntEventRxBurstPacket = 0x9C;
constexpr std::uint8_t AntMsgChannelResponse = 0x40;

// Only these events hold a page; the others (search time-out, receive failure, channel
// closed) hold a channel response whose bytes mean something else.
bool IsAntDataEvent(std::uint8_t event);

// "CHANNEL_EVENT_FUNC cc ee : b0 .. b8" and "RESPONSE_FUNC cc ii : b0 .. b9".
std::string AntChannelEventText(std::uint8_t channel, std::uint8_t event, const AntMessage& buffer);
std::string AntResponseText(std::uint8_t channel, std::uint8_t messageId, const AntMessage& buffer);

// The wheel interval of one wheel word: 1.0 s for 32767 (no pulse), else the word in
// 1/614000 s, rounded to 6 decimals.
double AntWheelInterval(std::uint16_t value);

// Page bytes 4..7 read big-endian, as 8 upper-case hexadecimal digits.
std::string AntSerialText(std::span<const std::uint8_t, 8> page);

// The next configuration call that answers an acknowledged message ($40 with code 0).
struct AntSetupStep {
    enum Call : std::uint8_t { AssignChannel, SetChannelId, SetChannelPeriod, SetChannelRFFreq, OpenChannel };
    Call call;
    const char* statusText;  // the name of the acknowledged message
};
std::optional<AntSetupStep> AntNextSetupStep(std::uint8_t messageId, const AntMessage& buffer);

// What one channel event amounts to.
struct AntEventResult {
    bool page = false;                  // a data page (valid data)
    bool wheel = false;                 // a wheel page
    std::vector<std::uint16_t> wheels;  // its three words, in order
    std::vector<std::string> status;    // texts for the status messages
    std::optional<std::string> packet;  // text for the raw-packet event
    std::optional<std::string> deviceText;  // the serial number, first time only
};

// Counts the pages of one connection and decodes them.
class AntPageDecoder {
public:
    bool AllMessages = false;  // identification pages are passed on as packets too

    // A new connection: counters, sequence numbers and the device text start again.
    void Reset();
    AntEventResult Decode(std::uint8_t channel, std::uint8_t event, const AntMessage& buffer);

    std::uint32_t TotalNopePackets() const { return totalNope_; }
    std::uint32_t TotalWheelPackets() const { return totalWheel_; }
    std::uint32_t LostNopePackets() const { return lostNope_; }
    std::uint32_t LostWheelPackets() const { return lostWheel_; }
    std::uint8_t LastNopeSequence() const { return lastNope_; }
    std::uint8_t LastWheelSequence() const { return lastWheel_; }
    bool HasDeviceText() const { return deviceTextSet_; }

private:
    void CountWheel(std::uint8_t sequence, AntEventResult& r);
    void CountNope(std::uint8_t sequence, AntEventResult& r);

    std::uint32_t totalNope_ = 0, totalWheel_ = 0, lostNope_ = 0, lostWheel_ = 0;
    std::uint8_t lastNope_ = 0, lastWheel_ = 0;
    bool deviceTextSet_ = false;
};

// A port-list entry: description without blanks, '-' and '_', the PID as 4 hexadecimal
// digits and the serial number, joined by '-'.
std::string AntPortEntry(std::string_view description, std::uint16_t pid, std::string_view serial);
std::string AntCleanDescription(std::string_view description);

// Whether a library name may be loaded: an absolute path, or a bare file name that the
// system's library search resolves. A relative path would be taken from the working
// folder, so anything else with a '/' is refused, and so is an empty name.
bool IsSafeAntLibraryName(std::string_view name);

}  // namespace pelm
