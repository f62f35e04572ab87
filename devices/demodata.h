#pragma once
// Demonstration-data playback and the raw pulse log. Both use one file format: the
// magic "MIL ", the writer's version word, then 3-byte records (TVtgRawData: wheel
// ticks of 1/614000 s and a heart byte). The player only schedules: the interface
// owns the timer, arms it with the interval the player returns and passes the
// monotonic time in ms to every call.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "core/untTypes.h"

namespace pelm {

class StrokeCalculator;

constexpr std::size_t RawHeaderSize = 8;
constexpr std::uint32_t DemoResourceVersion = 0x00090700;

// A whole raw pulse file in memory (the generator and tests use it).
struct RawPulseData {
    std::uint32_t Version = 0;
    std::vector<TVtgRawData> Records;
};
// False with a message ("Filesize", "Invalid file") for data that is no raw pulse file.
// A trailing partial record is ignored.
bool ParseRawPulses(std::span<const std::uint8_t> bytes, RawPulseData& out, std::string& message);
std::vector<std::uint8_t> SerializeRawPulses(const RawPulseData& data);

// The raw log writer (Openlog / Writelog / Closelog).
class RawLogWriter {
public:
    RawLogWriter() = default;
    ~RawLogWriter();
    RawLogWriter(const RawLogWriter&) = delete;
    RawLogWriter& operator=(const RawLogWriter&) = delete;

    // Replaces any file of that name and writes the header. An empty name gives false
    // with an empty message; a failure gives "Openlog : " + the reason.
    bool Open(const std::string& fileName, std::uint32_t version, std::string& message);
    // ticks := ClampToWord(interval * 614000); failure: "Writelog : " + the reason.
    bool Write(std::uint8_t heart, double interval, std::string& message);
    bool Close(std::string& message);
    bool IsOpen() const { return file_ != nullptr; }

private:
    std::FILE* file_ = nullptr;
};

// What the interface does with its timer after a player call.
struct DemoTimerRequest {
    enum Kind : std::uint8_t {
        Stop,      // leave the timer disabled
        Playback,  // arm it with IntervalMs and the playback handler
        Idle,      // arm it with IntervalMs and no handler (the first read failed)
    };
    Kind kind = Stop;
    int IntervalMs = 0;
};

class DemoPlayer {
public:
    explicit DemoPlayer(StrokeCalculator& calc);
    ~DemoPlayer();
    DemoPlayer(const DemoPlayer&) = delete;
    DemoPlayer& operator=(const DemoPlayer&) = delete;

    bool DemoFast = false;   // 1 ms between records

    std::function<TPelmState()> State;                // unset means dvsOpened
    std::function<void()> OnValidData;                // first record since the open
    std::function<void()> OnEndOfData;                // the interface closes itself
    std::function<void(const std::string&)> OnError;  // ShowError; the interface closes
    std::function<int()> Random;                      // 0..4 for resource heart values

    // DemoOpen: the data file when one exists at dataFile, else the resource bytes
    // (not copied; they must outlive the playback). Errors go to OnError as
    // "DemoOpen <1|0> : <reason>" and give Stop.
    DemoTimerRequest Open(const std::string& dataFile, std::span<const std::uint8_t> resource,
                          std::int64_t nowMs);
    // DemoRead: the next record into the calculator's Interval and HeartRaw.
    bool Read();
    // DemoProcess: the record read last, split, through the pulse pipeline.
    void Process(std::int64_t nowMs);
    // DemoTimer: call with the timer already disabled.
    DemoTimerRequest Timer(std::int64_t nowMs);
    // Continue after a pause: the schedule restarts 1 ms before now.
    void Restart(std::int64_t nowMs);
    // DemoClose.
    void Close();

    bool IsOpen() const { return dataSize_ >= 0; }
    bool FromFile() const { return fromFile_; }
    std::int64_t Schedule() const { return schedule_; }
    std::int64_t RecordsRead() const { return recordsRead_; }

    // The protocol a demo source reports: DOS, Dvw, DV3W by precedence, else current.
    static TPelmProtocol ChooseProtocol(TPelmProtocolSet set, TPelmProtocol current);

private:
    TPelmState CurrentState() const;
    bool ReadBytes(std::uint8_t* dst, std::size_t n);
    std::string Message(const char* operation, const char* reason) const;

    StrokeCalculator& calc_;
    std::FILE* file_ = nullptr;
    std::span<const std::uint8_t> resource_;
    bool fromFile_ = false;
    std::int64_t dataSize_ = -1;
    std::int64_t position_ = 0;
    std::int64_t schedule_ = 0;
    std::int64_t recordsRead_ = 0;
    bool validData_ = false;
    std::uint32_t randomState_ = 0x9E3779B9u;  // xorshift32, used while Random is unset
};

}  // namespace pelm
