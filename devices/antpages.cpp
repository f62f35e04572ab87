/*
 * Turns copies of the ANT library's message buffers into status texts, page counts and set-up
 * steps; only the page decoder keeps state. Decode builds the event text first. It then either
 * returns that text as a status (events with no page) or reads the 8-byte page after the channel
 * byte. Pages whose first byte is 16 or more are wheel pages; the rest carry a sequence number at
 * page byte 2 and give the serial once per Reset. Port entries and the library-name check are
 * plain string helpers.
 */
#include "devices/antpages.h"

#include <cmath>
#include <cstdio>

namespace pelm {

namespace {

// Each byte becomes a space and two upper-case digits; count is also capped by the buffer size, so
// even 10 response bytes stay inside the 16-byte copy.
void AppendHexBytes(std::string& text, const AntMessage& buffer, std::size_t count) {
    static constexpr char digits[] = "0123456789ABCDEF";
    for (std::size_t i = 0; i < count && i < buffer.size(); ++i) {
        text += ' ';
        text += digits[buffer[i] >> 4];
        text += digits[buffer[i] & 0x0F];
    }
}

std::string Header(const char* name, std::uint8_t channel, std::uint8_t code) {
    char head[48];
    // Channel and code print as two hex digits each, so channel 0 with event 0x9A gives
    // "CHANNEL_EVENT_FUNC 00 9A :".
    std::snprintf(head, sizeof head, "%s %02X %02X :", name, channel, code);
    return head;
}

// Little-endian: bytes 0x34 then 0x12 give 0x1234; Decode reads at 3, 5 and 7, so at + 1 is at
// most 8.
std::uint16_t Word(const AntMessage& b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

}  // namespace

bool IsAntDataEvent(std::uint8_t event) {
    switch (event) {
        case AntMsgBroadcastData:
        case AntMsgAcknowledgedData:
        case AntMsgBurstData:
        case AntEventRxBroadcast:
        case AntEventRxAcknowledged:
        case AntEventRxBurstPacket:
            return true;
        default:
            return false;
    }
}

std::string AntChannelEventText(std::uint8_t channel, std::uint8_t event, const AntMessage& buffer) {
    std::string text = Header("CHANNEL_EVENT_FUNC", channel, event);
    AppendHexBytes(text, buffer, AntEventBytes);
    return text;
}

std::string AntResponseText(std::uint8_t channel, std::uint8_t messageId, const AntMessage& buffer) {
    std::string text = Header("RESPONSE_FUNC", channel, messageId);
    AppendHexBytes(text, buffer, AntResponseBytes);
    return text;
}

double AntWheelInterval(std::uint16_t value) {
    if (value == 32767) return 1.0;
    // The word is scaled to microseconds and rounded: 61400 gives 0.1, and 1 gives 1.63 µs, which
    // rounds to 0.000002.
    return std::nearbyint(value / 614000.0 * 1000000) / 1000000;
}

std::string AntSerialText(std::span<const std::uint8_t, 8> page) {
    // The page starts at buffer byte 1, so these are buffer bytes 5..8; bytes 12 34 56 78 give
    // "12345678".
    const std::uint32_t serial = (std::uint32_t{page[4]} << 24) | (std::uint32_t{page[5]} << 16) |
                                 (std::uint32_t{page[6]} << 8) | std::uint32_t{page[7]};
    char text[16];
    std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(serial));
    return text;
}

std::optional<AntSetupStep> AntNextSetupStep(std::uint8_t messageId, const AntMessage& buffer) {
    // Only a channel response whose code byte 2 is 0 advances set-up; byte 1 is the acknowledged
    // message, and each maps to the call after it, ending with opening the channel.
    if (messageId != AntMsgChannelResponse || buffer[2] != 0) return std::nullopt;
    switch (buffer[1]) {
        case 0x46: return AntSetupStep{AntSetupStep::AssignChannel, "MESG_NETWORK_KEY_ID"};
        case 0x42: return AntSetupStep{AntSetupStep::SetChannelId, "MESG_ASSIGN_CHANNEL_ID"};
        case 0x51: return AntSetupStep{AntSetupStep::SetChannelPeriod, "MESG_CHANNEL_ID_ID"};
        case 0x43: return AntSetupStep{AntSetupStep::SetChannelRFFreq, "MESG_CHANNEL_MESG_PERIOD_ID"};
        case 0x45: return AntSetupStep{AntSetupStep::OpenChannel, "MESG_CHANNEL_RADIO_FREQ_ID"};
        default: return std::nullopt;
    }
}

void AntPageDecoder::Reset() {
    // AllMessages is a setting, not connection state, so it survives the reassignment to a fresh
    // decoder.
    const bool all = AllMessages;
    *this = AntPageDecoder();
    AllMessages = all;
}

AntEventResult AntPageDecoder::Decode(std::uint8_t channel, std::uint8_t event, const AntMessage& buffer) {
    AntEventResult r;
    std::string text = AntChannelEventText(channel, event, buffer);
    if (!IsAntDataEvent(event)) {
        r.status.push_back(std::move(text));
        return r;
    }
    r.page = true;
    // Buffer byte 0 is the channel, so the page is bytes 1..8.
    const std::span<const std::uint8_t, 8> page(buffer.data() + 1, 8);
    r.wheel = page[0] >= 16;
    if (r.wheel) {
        // The three words are page bytes 2..7.
        r.wheels = {Word(buffer, 3), Word(buffer, 5), Word(buffer, 7)};
        CountWheel(page[0], r);
    } else {
        // Only the first identification page after a Reset yields the serial.
        if (!deviceTextSet_) {
            deviceTextSet_ = true;
            r.deviceText = AntSerialText(page);
        }
        CountNope(page[2], r);
    }
    // Non-data events have already returned their text as a status; identification pages give a
    // packet only with AllMessages.
    if (r.wheel || AllMessages) r.packet = std::move(text);
    return r;
}

void AntPageDecoder::CountWheel(std::uint8_t sequence, AntEventResult& r) {
    ++totalWheel_;
    // Wheel pages count 16..255 and start again at 16.
    const bool lost = sequence == 16 ? lastWheel_ != 255 : sequence != lastWheel_ + 1;
    if (lost) {
        ++lostWheel_;
        r.status.push_back("LostWheelPackets = " + std::to_string(lostWheel_));
    }
    lastWheel_ = sequence;
}

void AntPageDecoder::CountNope(std::uint8_t sequence, AntEventResult& r) {
    ++totalNope_;
    // These pages wrap from 255 to 0, so 0 is on time only after 255.
    const bool lost = sequence == 0 ? lastNope_ != 255 : sequence != lastNope_ + 1;
    if (lost) {
        ++lostNope_;
        r.status.push_back("LostNopePackets = " + std::to_string(lostNope_));
    }
    lastNope_ = sequence;
}

std::string AntCleanDescription(std::string_view description) {
    std::string clean;
    for (char c : description) {
        // The description then adds no separator of its own to the '-'-joined entry.
        if (c != ' ' && c != '-' && c != '_') clean += c;
    }
    return clean;
}

std::string AntPortEntry(std::string_view description, std::uint16_t pid, std::string_view serial) {
    char hex[8];
    // pid 0x1009 gives "1009", so "My Stick-2" with serial "123" becomes "MyStick2-1009-123".
    std::snprintf(hex, sizeof hex, "%04X", static_cast<unsigned>(pid));
    return AntCleanDescription(description) + "-" + hex + "-" + std::string(serial);
}

bool IsSafeAntLibraryName(std::string_view name) {
    // An embedded NUL is refused because the C-string loader would see only the part before it.
    if (name.empty() || name.find('\0') != std::string_view::npos) return false;
    if (name.front() == '/') return true;
    return name.find('/') == std::string_view::npos && name != "." && name != "..";
}

}  // namespace pelm
