/*
 * Reads and writes the raw pulse format and plays it back through the stroke calculator.
 * ParseRawPulses and SerializeRawPulses convert a whole file in memory, while RawLogWriter appends
 * records to an open file. DemoPlayer reads through ReadBytes from a file or a borrowed resource
 * span; position_ and dataSize_ serve both sources. Open checks the header and reads the first
 * record. Each Timer call then processes the last record, reads the next one and advances
 * schedule_ by its interval, processing late records at once. Read fills the calculator's Interval
 * and HeartRaw.
 */
#include "devices/demodata.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "core/qdUtils.h"
#include "devices/frames.h"
#include "devices/strokecalc.h"
#include "platform/floatconv.h"

namespace pelm {

namespace {

// Records are copied whole; ticks sit in bytes 0..1 and the heart byte in byte 2.
constexpr std::size_t RecordSize = sizeof(TVtgRawData);
// The recording's heart bytes are a placeholder; playback from the resource shows a
// plausible rate instead.
constexpr int PlaceholderHeartBelow = 50;
// Plus a draw of 0..4, so substituted rates are 150..154.
constexpr int SubstituteHeart = 150;

std::string ErrnoText(int err) {
    const char* text = std::strerror(err);
    // Falls back to "error " and the number if strerror gives null.
    return text ? std::string(text) : std::string("error ") + std::to_string(err);
}

}  // namespace

// ---- Raw pulse files ---------------------------------------------------------------

bool ParseRawPulses(std::span<const std::uint8_t> bytes, RawPulseData& out, std::string& message) {
    // Both outputs are reset first, so a failure leaves an empty result.
    out = RawPulseData{};
    message.clear();
    if (bytes.size() < RawHeaderSize) {
        message = "Filesize";
        return false;
    }
    if (std::memcmp(bytes.data(), VtgMagic, sizeof(VtgMagic)) != 0) {
        message = "Invalid file";
        return false;
    }
    // The version is copied in host byte order, as SerializeRawPulses and RawLogWriter::Open write
    // it.
    std::memcpy(&out.Version, bytes.data() + 4, sizeof(out.Version));
    // With 3-byte records, 8 + 7 bytes give 2 records and the last byte is dropped.
    const std::size_t count = (bytes.size() - RawHeaderSize) / RecordSize;
    out.Records.resize(count);
    // Skipped for zero records, since an empty vector's data() may be null.
    if (count > 0) std::memcpy(out.Records.data(), bytes.data() + RawHeaderSize, count * RecordSize);
    return true;
}

std::vector<std::uint8_t> SerializeRawPulses(const RawPulseData& data) {
    std::vector<std::uint8_t> bytes(RawHeaderSize + data.Records.size() * RecordSize);
    std::memcpy(bytes.data(), VtgMagic, sizeof(VtgMagic));
    std::memcpy(bytes.data() + 4, &data.Version, sizeof(data.Version));
    if (!data.Records.empty())
        std::memcpy(bytes.data() + RawHeaderSize, data.Records.data(), data.Records.size() * RecordSize);
    return bytes;
}

// ---- Raw log -------------------------------------------------------------------------

RawLogWriter::~RawLogWriter() {
    if (file_) std::fclose(file_);
}

bool RawLogWriter::Open(const std::string& fileName, std::uint32_t version, std::string& message) {
    message.clear();
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
    // Any log already open has been closed by now, even for an empty name.
    if (fileName.empty()) return false;
    std::error_code ec;
    // The error code absorbs every removal failure; only fopen decides success.
    std::filesystem::remove(fileName, ec);  // a missing file is no error
    file_ = std::fopen(fileName.c_str(), "wb");
    if (!file_) {
        message = "Openlog : " + ErrnoText(errno);
        return false;
    }
    std::uint8_t header[RawHeaderSize];
    std::memcpy(header, VtgMagic, sizeof(VtgMagic));
    std::memcpy(header + 4, &version, sizeof(version));
    // On a short header write the file is closed and left on disk as written.
    if (std::fwrite(header, 1, sizeof(header), file_) != sizeof(header)) {
        std::fclose(file_);
        file_ = nullptr;
        message = "Openlog : Write header";
        return false;
    }
    return true;
}

bool RawLogWriter::Write(std::uint8_t heart, double interval, std::string& message) {
    message.clear();
    if (!file_) {
        message = "Writelog : Write data";
        return false;
    }
    // An interval of 0.1 s gives 61400 ticks.
    const std::uint16_t ticks = ClampToWord(interval * WheelTicksPerSecond);
    std::uint8_t record[RecordSize];
    std::memcpy(record, &ticks, sizeof(ticks));
    record[2] = heart;
    // A failed record write keeps the file open, so later writes are still tried.
    if (std::fwrite(record, 1, sizeof(record), file_) != sizeof(record)) {
        message = "Writelog : Write data";
        return false;
    }
    return true;
}

bool RawLogWriter::Close(std::string& message) {
    message.clear();
    if (!file_) return true;
    // fclose is where buffered records are flushed, so its result is reported; file_ is cleared
    // either way.
    const int rc = std::fclose(file_);
    file_ = nullptr;
    if (rc != 0) {
        message = "Closelog : " + ErrnoText(errno);
        return false;
    }
    return true;
}

// ---- Playback ------------------------------------------------------------------------

DemoPlayer::DemoPlayer(StrokeCalculator& calc) : calc_(calc) {}

DemoPlayer::~DemoPlayer() { Close(); }

// With no State callback, Timer treats the player as opened and plays.
TPelmState DemoPlayer::CurrentState() const { return State ? State() : dvsOpened; }

TPelmProtocol DemoPlayer::ChooseProtocol(TPelmProtocolSet set, TPelmProtocol current) {
    if (set.contains(dvpDOS)) return dvpDOS;
    if (set.contains(dvpDvw)) return dvpDvw;
    if (set.contains(dvpDV3W)) return dvpDV3W;
    return current;
}

std::string DemoPlayer::Message(const char* operation, const char* reason) const {
    // "1" marks file playback and "0" the resource, e.g. "DemoOpen 1 : Filesize".
    return std::string(operation) + (fromFile_ ? " 1 : " : " 0 : ") + reason;
}

void DemoPlayer::Close() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
    resource_ = {};
    // -1 is the closed mark that IsOpen and Read test.
    dataSize_ = -1;
    position_ = 0;
}

bool DemoPlayer::ReadBytes(std::uint8_t* dst, std::size_t n) {
    if (fromFile_) {
        if (!file_ || std::fread(dst, 1, n, file_) != n) return false;
    } else {
        const auto pos = static_cast<std::size_t>(position_);
        // The check is written as a subtraction so pos + n cannot overflow.
        if (pos > resource_.size() || resource_.size() - pos < n) return false;
        std::memcpy(dst, resource_.data() + pos, n);
    }
    position_ += static_cast<std::int64_t>(n);
    return true;
}

DemoTimerRequest DemoPlayer::Open(const std::string& dataFile, std::span<const std::uint8_t> resource,
                                  std::int64_t nowMs) {
    Close();
    validData_ = false;
    recordsRead_ = 0;
    std::error_code ec;
    // Empty names, missing paths and directories all fall back to the resource.
    fromFile_ = !dataFile.empty() && std::filesystem::is_regular_file(dataFile, ec);
    const char* failure = nullptr;
    std::string reason;
    if (fromFile_) {
        file_ = std::fopen(dataFile.c_str(), "rb");
        const auto size = std::filesystem::file_size(dataFile, ec);
        if (!file_ || ec) {
            // If fopen worked but file_size failed, errno may not describe it, so EIO's text is
            // used; reason keeps the text alive for failure.
            reason = ErrnoText(file_ ? EIO : errno);
            failure = reason.c_str();
        } else {
            dataSize_ = static_cast<std::int64_t>(size);
        }
    } else {
        resource_ = resource;
        dataSize_ = static_cast<std::int64_t>(resource.size());
    }
    std::uint8_t header[RawHeaderSize];
    // Data shorter than the 8-byte header fails before any read.
    if (!failure && dataSize_ < static_cast<std::int64_t>(RawHeaderSize)) failure = "Filesize";
    if (!failure && !ReadBytes(header, sizeof(header))) failure = "Read header";
    if (!failure && std::memcmp(header, VtgMagic, sizeof(VtgMagic)) != 0) failure = "Invalid file";
    // Any failure closes the source and reports, e.g., "DemoOpen 0 : Invalid file".
    if (failure) {
        const std::string text = Message("DemoOpen", failure);
        Close();
        if (OnError) OnError(text);
        return {DemoTimerRequest::Stop, 0};
    }
    // Timer adds each record's interval to this start.
    schedule_ = nowMs;
    // A header with no whole record ends here, after Read has already called OnEndOfData.
    if (!Read()) return {DemoTimerRequest::Idle, 1000};
    // A 0 ms first interval would never fire on some timers; 1 ms is the player's floor.
    const int ms = RoundToInt<int>(calc_.Interval * 1000);
    // An interval of 0.0004 s rounds to 0 ms and is raised to 1.
    return {DemoTimerRequest::Playback, std::max(ms, 1)};
}

bool DemoPlayer::Read() {
    // A closed player returns false without any callback.
    if (dataSize_ < 0) return false;
    bool ok = false;
    // Fewer bytes left than a whole record count as end of data, so a partial record is ignored.
    if (dataSize_ - position_ < static_cast<std::int64_t>(RecordSize)) {
        if (OnEndOfData) OnEndOfData();  // the interface closes itself
    } else {
        std::uint8_t record[RecordSize];
        if (!ReadBytes(record, sizeof(record))) {
            if (OnError) OnError(Message("DemoRead", "Read data"));
        } else {
            std::uint16_t ticks = 0;
            std::memcpy(&ticks, record, sizeof(ticks));
            calc_.Interval = ticks / WheelTicksPerSecond;
            int heart = record[2];
            // Only resource playback replaces heart bytes below 50; file data keeps the recorded
            // value.
            if (!fromFile_ && heart < PlaceholderHeartBelow) {
                int r = 0;
                if (Random) {
                    // The callback's value is clamped so the rate stays within 150..154.
                    r = std::clamp(Random(), 0, 4);
                } else {
                    // xorshift32 keeps a nonzero state nonzero, so the fallback never sticks at
                    // zero.
                    randomState_ ^= randomState_ << 13;
                    randomState_ ^= randomState_ >> 17;
                    randomState_ ^= randomState_ << 5;
                    r = static_cast<int>(randomState_ % 5);
                }
                heart = SubstituteHeart + r;
            }
            calc_.HeartRaw = heart;
            ++recordsRead_;
            ok = true;
        }
    }
    // This also runs when no record was read, on the Interval left from before; it clears the
    // PrevInterval that Process passes to DemoSplitCount.
    if (calc_.Interval > MaxWheelInterval) calc_.PrevInterval = 0;
    // validData_ is reset only in Open, so OnValidData fires once per open, at the first good
    // record.
    if (ok && !validData_) {
        validData_ = true;
        if (OnValidData) OnValidData();
    }
    return ok;
}

void DemoPlayer::Process(std::int64_t nowMs) {
    const int k = DemoSplitCount(calc_.Interval, calc_.PrevInterval);
    // The record's interval is split into k equal pulses; with k = 2, 0.8 s becomes two of 0.4 s.
    calc_.Interval /= k;
    calc_.ProcessPulses(k, nowMs);
}

DemoTimerRequest DemoPlayer::Timer(std::int64_t nowMs) {
    const TPelmState state = CurrentState();
    // Closed, opening-pending and paused states stop the timer without processing the pending
    // record.
    if (state < dvsOpening || state == dvsPausing || state == dvsPaused) return {DemoTimerRequest::Stop, 0};
    Process(nowMs);
    int ms = 0;
    // With schedule_ at 1000, now at 1250 and 100 ms records: 1100 and 1200 are late and processed
    // at once, then 1300 breaks the loop and 100 ms is returned.
    for (;;) {
        if (!Read()) return {DemoTimerRequest::Stop, 0};
        ms = RoundToInt<int>(calc_.Interval * 1000);
        schedule_ += ms;
        if (schedule_ >= nowMs) break;
        Process(nowMs);  // late: catch up at once, in order
    }
    // A 0 ms record or DemoFast arms the timer for 1 ms.
    return {DemoTimerRequest::Playback, (ms == 0 || DemoFast) ? 1 : ms};
}

// With any record of 1 ms or more, the next scheduled time is at or after this now, so no catch-up
// burst follows the pause.
void DemoPlayer::Restart(std::int64_t nowMs) { schedule_ = nowMs - 1; }

}  // namespace pelm
