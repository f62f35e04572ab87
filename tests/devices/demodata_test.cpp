// Demonstration data: the shipped recording, its generator, playback timing with the
// time passed in (no real waiting), the open and read errors, and the raw log.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "devices/demodata.h"
#include "devices/strokecalc.h"
#include "support/test_support.h"
#include "tools/flywheel_sim/flywheel_sim.h"

namespace pelm {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// The shipped demo resource, found through the source folder the build passes in.
const std::string kRecording = std::string(PELM_SOURCE_DIR) + "/resources/demo/demodata.dat";

// Builds a serialized recording with the resource version and one record per tick count, all
// sharing one heart value.
Bytes Recording(const std::vector<std::uint16_t>& ticks, std::uint8_t heart = 30) {
    RawPulseData d;
    d.Version = DemoResourceVersion;
    for (std::uint16_t t : ticks) d.Records.push_back({t, heart});
    return SerializeRawPulses(d);
}

// A player wired as the interface wires it: the state, the close at the end of the
// data, errors, and the raw pulses that reach the pipeline.
class Player : public ::testing::Test {
protected:
    // calc is declared before player, so it is already constructed when player(calc) runs.
    Player() : player(calc) {
        calc.State = [this] { return state; };
        // Each raw pulse that reaches the calculator is recorded as a wheel interval and a heart
        // value.
        calc.OnRawData = [this](double wheel, int heart, int) {
            wheels.push_back(wheel);
            hearts.push_back(heart);
        };
        calc.OnStrokeData = [this](const TVtgStrokeData& d) { lastStroke = d.StrokeNumber; };
        // Player and calculator read the same test state, so pausing or closing here affects both.
        player.State = calc.State;
        // The first valid record moves the state from opening to opened.
        player.OnValidData = [this] {
            if (state == dvsOpening) state = dvsOpened;
        };
        player.OnEndOfData = [this] {
            ++ends;
            state = dvsClosed;
            // Closing inside the callback ends playback, so later timer calls play nothing more.
            player.Close();
        };
        player.OnError = [this](const std::string& e) {
            errors.push_back(e);
            state = dvsClosed;
            player.Close();
        };
        // Prepare must run before the calculator receives data.
        calc.Prepare(0);
    }

    TPelmState state = dvsOpening;
    StrokeCalculator calc;
    DemoPlayer player;
    std::vector<double> wheels;
    std::vector<int> hearts;
    std::vector<std::string> errors;
    int ends = 0;
    int lastStroke = 0;
};

// ---- The shipped recording ----------------------------------------------------------

struct RecordingShape {
    std::uint32_t version;
    std::size_t records;
    std::uint16_t minTicks;
    std::uint16_t maxTicks;
    std::uint8_t heart;
    int strokes;  // what the calculation finds in it with the default settings
};

// The strokes field counts what the calculator finds with DoCalculate on, as the fast playback
// test below checks.
const RecordingShape kShipped{0x00090700, 159479, 6296, 9210, 30, 779};

TEST(DemoRecording, ShippedFileHasTheResourceShape) {
    RawPulseData d;
    std::string message;
    // The message is filled only on failure and is shown if parsing fails.
    ASSERT_TRUE(ParseRawPulses(test::FileBytes(kRecording), d, message)) << message;
    EXPECT_EQ(d.Version, kShipped.version);
    ASSERT_EQ(d.Records.size(), kShipped.records);
    std::uint16_t lo = 65535;
    std::uint16_t hi = 0;
    bool hearts = true;
    for (const TVtgRawData& r : d.Records) {
        const std::uint16_t t = r.Ticks;
        lo = std::min(lo, t);
        hi = std::max(hi, t);
        hearts = hearts && r.Heart == kShipped.heart;
    }
    EXPECT_EQ(lo, kShipped.minTicks);
    EXPECT_EQ(hi, kShipped.maxTicks);
    EXPECT_TRUE(hearts);
}

TEST(DemoRecording, SimulatorRebuildsTheShippedFileByteForByte) {
    // The simulator must reproduce the resource exactly, so a change to either one breaks this
    // test.
    EXPECT_TRUE(flysim::DemoRecording() == test::FileBytes(kRecording));
}

TEST_F(Player, FastPlaybackOfTheResourceReachesTheEndWithItsStrokes) {
    const Bytes resource = test::FileBytes(kRecording);
    calc.Settings.DoCalculate = true;
    player.DemoFast = true;
    std::int64_t now = 5000;
    DemoTimerRequest req = player.Open("", resource, now);
    EXPECT_EQ(state, dvsOpened);  // the first record opens
    int calls = 0;
    // The first request may use any interval. Every later request in fast mode must ask for 1 ms,
    // and the loop ends at the first request that is not Playback.
    while (req.kind == DemoTimerRequest::Playback) {
        ASSERT_TRUE(calls == 0 || req.IntervalMs == 1);
        now += req.IntervalMs;
        req = player.Timer(now);
        ++calls;
    }
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(state, dvsClosed);
    EXPECT_EQ(player.RecordsRead(), static_cast<std::int64_t>(kShipped.records));
    // The tick range 6296 to 9210 never reaches twice the smallest value, 12592, so no record is
    // split and each one yields exactly one pulse.
    EXPECT_EQ(wheels.size(), kShipped.records);  // the last record is played too
    EXPECT_EQ(lastStroke, kShipped.strokes);
    const auto [lo, hi] = std::minmax_element(hearts.begin(), hearts.end());
    EXPECT_GE(*lo, 150);  // the placeholder heart bytes are replaced
    EXPECT_LE(*hi, 154);
}

// ---- Timing ---------------------------------------------------------------------------

struct TimerStep {
    // atMs is when Timer is called, playedAfter is the total number of pulses delivered by then,
    // and next and nextMs are the request Timer must return.
    std::int64_t atMs;
    std::size_t playedAfter;
    DemoTimerRequest::Kind next;
    int nextMs;
};

struct TimingCase {
    const char* name;
    bool fast;
    std::vector<TimerStep> steps;
};

TEST_F(Player, RecordsPlayAtTheirPaceAndLatePlaybackCatchesUp) {
    // Five records of 10 ms each, opened at 1000 ms.
    const Bytes data = Recording({6140, 6140, 6140, 6140, 6140});
    // "30 ms late" plays records 2 to 5 in one call and stops. Late calls still ask for a plain 10
    // ms, not a shortened wait. In fast mode every later wait is 1 ms, while Open still asks for
    // the record's own 10 ms.
    const TimingCase cases[] = {
        {"on time", false,
         {{1010, 1, DemoTimerRequest::Playback, 10},
          {1020, 2, DemoTimerRequest::Playback, 10},
          {1030, 3, DemoTimerRequest::Playback, 10},
          {1040, 4, DemoTimerRequest::Playback, 10},
          {1050, 5, DemoTimerRequest::Stop, 0}}},
        {"30 ms late", false,
         {{1010, 1, DemoTimerRequest::Playback, 10}, {1050, 5, DemoTimerRequest::Stop, 0}}},
        // The schedule holds the due time of the record read last, so 5 ms late the
        // next record is already due and is played at once.
        {"5 ms late", false,
         {{1015, 2, DemoTimerRequest::Playback, 10}, {1025, 3, DemoTimerRequest::Playback, 10}}},
        {"fast", true,
         {{1010, 1, DemoTimerRequest::Playback, 1},
          {1011, 2, DemoTimerRequest::Playback, 1},
          {1012, 3, DemoTimerRequest::Playback, 1}}},
    };
    for (const TimingCase& c : cases) {
        SCOPED_TRACE(c.name);
        state = dvsOpening;
        wheels.clear();
        player.DemoFast = c.fast;
        // Opening plays nothing by itself. The first pulse is delivered by the first Timer call.
        const DemoTimerRequest first = player.Open("", data, 1000);
        EXPECT_EQ(first.kind, DemoTimerRequest::Playback);
        EXPECT_EQ(first.IntervalMs, 10);
        for (const TimerStep& s : c.steps) {
            SCOPED_TRACE(s.atMs);
            const DemoTimerRequest r = player.Timer(s.atMs);
            EXPECT_EQ(wheels.size(), s.playedAfter);
            EXPECT_EQ(r.kind, s.next);
            EXPECT_EQ(r.IntervalMs, s.nextMs);
        }
    }
}

TEST_F(Player, PausedPlaybackWaitsAndContinueRestartsTheSchedule) {
    const Bytes data = Recording({6140, 6140, 6140});
    player.Open("", data, 1000);
    state = dvsPaused;
    // While paused, Timer asks for no further calls and plays nothing.
    EXPECT_EQ(player.Timer(1010).kind, DemoTimerRequest::Stop);
    EXPECT_TRUE(wheels.empty());
    state = dvsOpened;
    player.Restart(5000);
    // Restart sets the schedule to one millisecond before the given time.
    EXPECT_EQ(player.Schedule(), 4999);
    const DemoTimerRequest r = player.Timer(5000);  // not late: 4999 + 10 lies ahead
    EXPECT_EQ(wheels.size(), 1u);
    EXPECT_EQ(r.IntervalMs, 10);
}

struct SplitCase {
    const char* name;
    std::vector<std::uint16_t> ticks;
    std::vector<double> wheels;
};

TEST_F(Player, LongRecordsAreSplitUnlessTheOneBeforeWasUnmeasurable) {
    // A hostile recording: every other record 32766 times the one before it.
    std::vector<std::uint16_t> hostileTicks;
    std::vector<double> hostileWheels;
    for (int i = 0; i < 40; ++i) {
        hostileTicks.push_back(i % 2 == 0 ? 1 : 32766);
        hostileWheels.push_back(hostileTicks.back() / 614000.0);
    }
    // A record 2 to 4 times as long as the previous one is played as that many pulses of the
    // previous length. For example, 24560 after 6140 is four pulses of 0.01 s. At five times, the
    // record is played unchanged.
    const SplitCase cases[] = {
        {"double interval: two pulses", {6140, 12280}, {0.01, 0.01, 0.01}},
        {"four times: four pulses", {6140, 24560}, {0.01, 0.01, 0.01, 0.01, 0.01}},
        {"five times: not split, as from the port", {6140, 30700}, {0.01, 0.05}},
        {"1 and 32766 ticks in turn: never split", hostileTicks, hostileWheels},
        {"after an unmeasurable interval: not split", {6140, 40000, 12280}, {0.01, 40000 / 614000.0, 0.02}},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.name);
        state = dvsOpening;
        wheels.clear();
        // Clears intervals left over from the previous case, so each case starts with no previous
        // interval.
        calc.Interval = calc.PrevInterval = 0;
        player.DemoFast = true;
        const Bytes data = Recording(c.ticks);
        DemoTimerRequest r = player.Open("", data, 0);
        // Fast mode asks for 1 ms each time, so the clock advances by one per call until playback
        // stops.
        for (std::int64_t now = 1; r.kind == DemoTimerRequest::Playback; ++now) r = player.Timer(now);
        ASSERT_EQ(wheels.size(), c.wheels.size());
        for (std::size_t i = 0; i < wheels.size(); ++i) EXPECT_NEAR(wheels[i], c.wheels[i], 1e-9);
    }
}

// ---- Opening ------------------------------------------------------------------------

struct OpenCase {
    const char* name;
    Bytes content;
    bool asFile;
    // An empty error string means the case must report no error.
    const char* error;  // empty: no error
    DemoTimerRequest::Kind timer;
    int ends;
};

TEST_F(Player, BrokenDataIsReportedAndAnEmptyRecordingClosesAtOnce) {
    const OpenCase cases[] = {
        {"file shorter than its header", Bytes{'M', 'I', 'L'}, true, "DemoOpen 1 : Filesize", DemoTimerRequest::Stop, 0},
        {"resource shorter than its header", Bytes{'M', 'I', 'L', ' ', 0}, false, "DemoOpen 0 : Filesize", DemoTimerRequest::Stop, 0},
        {"file without the magic", Bytes{'V', 'T', 'G', ' ', 0, 7, 9, 0, 1, 2, 3}, true, "DemoOpen 1 : Invalid file", DemoTimerRequest::Stop, 0},
        {"header only", Recording({}), true, "", DemoTimerRequest::Idle, 1},
        {"header and a partial record", [] { Bytes b = Recording({}); b.push_back(1); return b; }(), false, "", DemoTimerRequest::Idle, 1},
    };
    test::TempFolder dir;
    for (const OpenCase& c : cases) {
        SCOPED_TRACE(c.name);
        state = dvsOpening;
        errors.clear();
        ends = 0;
        const fs::path file = dir.path() / "pelm.dat";
        if (c.asFile) test::PutBytes(file, c.content);
        const DemoTimerRequest r =
            c.asFile ? player.Open(file.string(), {}, 0) : player.Open((dir.path() / "none.dat").string(), c.content, 0);
        EXPECT_EQ(r.kind, c.timer);
        if (c.timer == DemoTimerRequest::Idle) {
            EXPECT_EQ(r.IntervalMs, 1000);
        }
        if (*c.error) {
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_EQ(errors[0], c.error);
        } else {
            EXPECT_TRUE(errors.empty());
        }
        EXPECT_EQ(ends, c.ends);
        EXPECT_FALSE(player.IsOpen());
        // The file is removed so that the next resource case finds no file.
        fs::remove(file);
    }
}

TEST_F(Player, DataFileBesideTheProgramWinsAndKeepsItsHeartValues) {
    test::TempFolder dir;
    const fs::path file = dir.path() / "pelm.dat";
    test::PutBytes(file, Recording({6140, 6140}, 30));
    const Bytes resource = Recording({9000}, 30);
    // A readable file is used even though resource bytes are also given.
    DemoTimerRequest r = player.Open(file.string(), resource, 0);
    EXPECT_TRUE(player.FromFile());
    for (std::int64_t now = 10; r.kind == DemoTimerRequest::Playback; now += 10) r = player.Timer(now);
    // Heart values from a file reach the pipeline unchanged, while the resource's values are
    // replaced in the 150 to 154 range checked earlier.
    EXPECT_EQ(hearts, (std::vector<int>{30, 30}));
    EXPECT_EQ(ends, 1);
}

TEST(DemoProtocol, DemoSourceReportsDosThenDvwThenDv3w) {
    // Among the offered protocols, DOS is preferred, then Dvw, then DV3W.
    EXPECT_EQ(DemoPlayer::ChooseProtocol({dvpDV3W, dvpDvw, dvpDOS}, dvpUnknown), dvpDOS);
    EXPECT_EQ(DemoPlayer::ChooseProtocol({dvpDV3W, dvpDvw}, dvpUnknown), dvpDvw);
    EXPECT_EQ(DemoPlayer::ChooseProtocol({dvpDV3W}, dvpUnknown), dvpDV3W);
    EXPECT_EQ(DemoPlayer::ChooseProtocol({dvpYRDebug}, dvpYRDebug), dvpYRDebug);
}

// ---- Raw log ----------------------------------------------------------------------------

TEST(RawLog, WritesTheDemoFormatWithClampedTicks) {
    test::TempFolder dir;
    const fs::path file = dir.path() / "raw.dat";
    test::PutBytes(file, Bytes(100, 0xAA));  // an old file is replaced, not appended to
    RawLogWriter log;
    std::string message;
    ASSERT_TRUE(log.Open(file.string(), 0x01010301, message)) << message;
    struct Row {
        double interval;
        std::uint8_t heart;
        std::uint16_t ticks;
    };
    // Ticks are the interval times 614000, rounded down and kept within 0 to 65535. 0.011401 s
    // gives 7000.214, stored as 7000. One second would be 614000, which is above the limit, so
    // 65535 is stored. A negative interval gives 0.
    const Row rows[] = {
        {7000 / 614000.0, 120, 7000},
        {0.011401, 99, 7000},            // 7000.214 rounds down
        {1.0, 30, 65535},                // no pulse: beyond the word
        {-0.001, 30, 0},
    };
    for (const Row& r : rows) ASSERT_TRUE(log.Write(r.heart, r.interval, message)) << message;
    ASSERT_TRUE(log.Close(message));
    RawPulseData d;
    ASSERT_TRUE(ParseRawPulses(test::FileBytes(file.string()), d, message)) << message;
    // The version passed to Open is written into the header as given.
    EXPECT_EQ(d.Version, 0x01010301u);
    ASSERT_EQ(d.Records.size(), std::size(rows));
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(static_cast<int>(d.Records[i].Ticks), rows[i].ticks);
        EXPECT_EQ(d.Records[i].Heart, rows[i].heart);
    }
}

TEST(RawLog, NoFileNameMeansNoLogAndABadPathIsReported) {
    RawLogWriter log;
    std::string message = "x";
    // An empty name opens no log and clears the message, so it is not treated as an error.
    EXPECT_FALSE(log.Open("", 0, message));
    EXPECT_EQ(message, "");
    EXPECT_FALSE(log.Open("/nonexistent-folder/raw.dat", 0, message));
    // A failed open leaves a message starting with "Openlog : ".
    EXPECT_EQ(message.rfind("Openlog : ", 0), 0u);
    // Writing to a log that never opened fails with its own message.
    EXPECT_FALSE(log.Write(0, 0.01, message));
    EXPECT_EQ(message, "Writelog : Write data");
}

}  // namespace
}  // namespace pelm
