// The training monitor's frame codec with no port: the check byte of each direction
// against hand-computed frames, what the receive buffer keeps, drops and counts, and
// how the frames map to the training records.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "devices/yrframes.h"
#include "devices/yrm_frames.h"

namespace pelm::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Bits 3, 4 and 5 of ExpectedTypes admit types 0x83, 0x84 and 0x85, the stroke, finished and
// canceled frames. Bit n stands for type 0x80 + n, as the alive case shows: 1 << 1 gives 0x81.
constexpr std::uint8_t kWorkoutTypes = (1 << 3) | (1 << 4) | (1 << 5);

// A command frame is FF FF, a Size byte counting the type and the payload, the type, the payload,
// the check byte, then FE FE. With an empty payload the check byte equals the type, so the alive
// request carries 01 twice.
TEST(YRFrames, HostCommandsLeaveTheSizeByteOutOfTheirCheckByte) {
    struct Case {
        const char* name;
        std::uint8_t type;
        Bytes payload;
        Bytes frame;   // worked out by hand
    };
    const Case cases[] = {
        {"alive request", YRCmdAlive, {}, {0xFF, 0xFF, 0x01, 0x01, 0x01, 0xFE, 0xFE}},
        {"accept", YRCmdAccept, {}, {0xFF, 0xFF, 0x01, 0x02, 0x02, 0xFE, 0xFE}},
        {"stop", YRCmdStop, {}, {0xFF, 0xFF, 0x01, 0x03, 0x03, 0xFE, 0xFE}},
        // 05^10^20 = 35; with the Size byte it would be 36.
        {"with payload", 0x05, {0x10, 0x20}, {0xFF, 0xFF, 0x03, 0x05, 0x10, 0x20, 0x35, 0xFE, 0xFE}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(EncodeYRCommand(c.type, c.payload), c.frame);
    }
}

// Feeds the bytes in pieces and looks until nothing changes; the valid types in order.
struct Fed {
    std::vector<int> types;
    std::size_t errors = 0;
};
// Append may take fewer bytes than it is offered, so the position advances by what it returns and
// the rest is offered again after CheckForFrame has drained the buffer. One check can report a
// frame and also make progress, so the type is recorded before progress is tested.
Fed FeedAll(YRFrameReader& r, const Bytes& bytes, std::size_t piece = 7) {
    Fed fed;
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t n = std::min(piece, bytes.size() - at);
        at += r.Append(std::span<const std::uint8_t>(bytes).subspan(at, n));
        for (;;) {
            const YRCheck c = r.CheckForFrame();
            fed.errors += c.errors;
            // CheckForFrame gives the type without its high bit; adding 0x80 restores the code as
            // it appears on the wire.
            if (c.type) fed.types.push_back(0x80 + c.type);
            if (!c.progress) break;
        }
    }
    return fed;
}

Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Here the check byte XORs the Size byte as well: for the canceled frame 01 ^ 85 = 84. Multi-byte
// fields are little-endian, so 08 07 in the start frame is 1800 and 90 D0 03 00 in the finished
// frame is 250000.
TEST(YRFrames, ReceivedFramesIncludeTheSizeByteInTheirCheckByte) {
    // The frames written out by hand from the layout, check bytes worked out on paper.
    const Bytes canceled = {0xFF, 0xFF, 0x01, 0x85, 0x84, 0xFE, 0xFE};
    const Bytes start = {0xFF, 0xFF, 0x09, 0x82, 0x03, 0x08, 0x07, 0x03, 0x3C, 0x00, 0x1E, 0x00, 0xA6, 0xFE, 0xFE};
    const Bytes finished = {0xFF, 0xFF, 0x11, 0x84, 0x00, 0x00, 0x00, 0x00, 0x90, 0xD0, 0x03, 0x00,
                            0x20, 0x4E, 0x00, 0x00, 0x50, 0x46, 0x00, 0x00, 0xAE, 0xFE, 0xFE};
    auto sentStyle = [](Bytes f) {  // the check byte as a sent frame has it
        f[f.size() - 3] ^= f[2];
        return f;
    };
    struct Case {
        const char* name;
        Bytes frame;
        int type;   // 0: rejected
    };
    const Case cases[] = {
        {"workout canceled", canceled, 0x85},
        {"start: time 1800 s, by time 60/30", start, 0x82},
        {"finished: 250000 J, 2000.0 m, 1800.0 s", finished, 0x84},
        {"canceled, check without Size", sentStyle(canceled), 0},
        {"start, check without Size", sentStyle(start), 0},
        {"finished, check without Size", sentStyle(finished), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        YRFrameReader r;
        r.ExpectedTypes = kWorkoutTypes | (1 << 2);
        const Fed fed = FeedAll(r, c.frame);
        EXPECT_EQ(fed.types, c.type ? std::vector<int>{c.type} : std::vector<int>{});
        // A rejected frame costs exactly one error and leaves nothing buffered, so a bad check
        // byte drops the whole frame at once.
        EXPECT_EQ(fed.errors, c.type ? 0u : 1u);
        EXPECT_EQ(r.Buffered(), 0u);
        if (c.type) {
            // Frame() holds the bytes of the last accepted frame, from header to footer.
            EXPECT_EQ(Bytes(r.Frame().begin(), r.Frame().end()), c.frame);
        }
    }
    // Each frame is its Size byte plus six. The alive frame declares 71 and a stroke frame 87,
    // which the rejection message below confirms for the stroke.
    EXPECT_EQ(AliveFrame().size(), 77u);
    EXPECT_EQ(SteadyStroke(1).Frame().size(), 93u);
}

// Garbage before a header costs one error per dropped byte: three for 1 2 3, and four for FF 00 FF
// 01. A frame split anywhere must decode the same, so each case runs with pieces of one byte,
// seven bytes and the whole input.
TEST(YRFrames, GarbageTruncatedAndBrokenFramesAreDroppedAndCounted) {
    const Bytes canceled = CanceledFrame();
    Bytes wrongSize = SteadyStroke(3).Frame();
    wrongSize[2] = 86;  // dropped whole: 86 + 6 bytes, the last stroke byte stays as noise
    Bytes wrongFooter = canceled;
    wrongFooter.back() = 0xFD;
    struct Case {
        const char* name;
        Bytes bytes;
        std::uint8_t expected;
        std::vector<int> types;
        std::size_t errors;
        std::size_t left;
    };
    // Incomplete input is held without error: the canceled frame cut to six bytes and 50 bytes of
    // a stroke both stay buffered. Twenty noise bytes give fourteen errors and keep six, one short
    // of the seven-byte shortest frame.
    const Case cases[] = {
        {"garbage before the header", Join({{1, 2, 3}, canceled}), kWorkoutTypes, {0x85}, 3, 0},
        {"a lone FF is no header", Join({{0xFF, 0x00}, canceled}), kWorkoutTypes, {0x85}, 2, 0},
        {"FF then another byte, twice", Join({{0xFF, 0x00, 0xFF, 0x01}, canceled}), kWorkoutTypes, {0x85}, 4, 0},
        {"truncated frame waits", Bytes(canceled.begin(), canceled.end() - 1), kWorkoutTypes, {}, 0, 6},
        {"truncated stroke waits", Bytes(wrongSize.begin(), wrongSize.begin() + 50), kWorkoutTypes, {}, 0, 50},
        {"wrong Size dropped whole", Join({wrongSize, canceled}), kWorkoutTypes, {0x85}, 2, 0},
        {"wrong check byte", Join({{0xFF, 0xFF, 0x01, 0x85, 0x85, 0xFE, 0xFE}, canceled}), kWorkoutTypes, {0x85}, 1, 0},
        {"wrong footer", Join({wrongFooter, canceled}), kWorkoutTypes, {0x85}, 1, 0},
        {"unknown type", Join({MonitorFrame(0x86, {}), canceled}), kWorkoutTypes, {0x85}, 1, 0},
        {"alive during a workout", Join({AliveFrame(), canceled}), kWorkoutTypes, {0x85}, 1, 0},
        {"alive while searching", AliveFrame(), 1 << 1, {0x81}, 0, 0},
        {"noise only: six bytes kept", Bytes(20, 0x42), kWorkoutTypes, {}, 14, 6},
        {"two frames at once", Join({SteadyStroke(1).Frame(), FinishedFrame(1, 2, 3)}), kWorkoutTypes, {0x83, 0x84}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (std::size_t piece : {std::size_t{1}, std::size_t{7}, c.bytes.size()}) {
            SCOPED_TRACE(piece);
            YRFrameReader r;
            r.ExpectedTypes = c.expected;
            const Fed fed = FeedAll(r, c.bytes, piece);
            EXPECT_EQ(fed.types, c.types);
            EXPECT_EQ(fed.errors, c.errors);
            EXPECT_EQ(r.ProtocolErrors(), c.errors);
            EXPECT_EQ(r.Buffered(), c.left);
        }
    }
}

// Every piece size, from one byte to the whole 93-byte frame, must yield exactly one stroke and no
// error, so no split point may lose or repeat a frame.
TEST(YRFrames, AStrokeFrameInAnySizeOfPiecesIsDecodedExactlyOnce) {
    const Bytes frame = SteadyStroke(12).Frame();
    for (std::size_t piece = 1; piece <= frame.size(); ++piece) {
        YRFrameReader r;
        r.ExpectedTypes = kWorkoutTypes;
        const Fed fed = FeedAll(r, frame, piece);
        ASSERT_EQ(fed.types, std::vector<int>{0x83}) << piece;
        EXPECT_EQ(fed.errors, 0u) << piece;
    }
}

TEST(YRFrames, ARejectedFrameSaysWhatWasWrongAndWhatWasExpected) {
    Bytes frame = SteadyStroke(3).Frame();
    frame[2] = 86;
    // Cut to 92 bytes, the frame is exactly as long as the wrong Size of 86 claims, so the reader
    // judges it at once and clears all 92 bytes, as the second message says.
    frame.resize(92);
    YRFrameReader r;
    r.ExpectedTypes = kWorkoutTypes;
    std::vector<std::string> lines;
    r.OnDebug = [&](const std::string& l) { lines.push_back(l); };
    FeedAll(r, frame, frame.size());
    // The messages give each number in decimal and hex; 131 to 133 are 0x83 to 0x85, the three
    // types kWorkoutTypes admits.
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "ValidFrameMember : Invalid value for oFrameYRM_STROKEFINISHED.iSize; received 86 ($56), "
                         "expected 87 ($57)",
                         "CheckForFrame : No valid frame; received 131 ($83), expected 131 ($83) or 132 ($84) or "
                         "133 ($85). Clearing first 92 bytes from buffer"}));
    lines.clear();
    // After the rejection the same reader still accepts a good frame and reports it.
    FeedAll(r, CanceledFrame());
    EXPECT_EQ(lines, std::vector<std::string>{"CheckForFrame : FrameReceived 133 ($85)"});
}

// A quarter of the noise bytes are FF, so stray headers with random Size bytes keep appearing.
// After each drain the buffer must be shorter than YRMaxFrameLength, and it may never exceed
// MaxBuffered, even when pieces of up to 2000 bytes arrive.
TEST(YRFrames, LineNoiseNeverGrowsTheBuffer) {
    std::mt19937 rng(11);
    YRFrameReader r;
    r.ExpectedTypes = kWorkoutTypes;
    Bytes noise(200000);
    // Many stray headers with large sizes among the noise.
    for (auto& b : noise) b = rng() % 4 == 0 ? 0xFF : static_cast<std::uint8_t>(rng());
    std::size_t most = 0;
    for (std::size_t at = 0; at < noise.size();) {
        const std::size_t n = std::min<std::size_t>(1 + rng() % 2000, noise.size() - at);
        at += r.Append(std::span<const std::uint8_t>(noise).subspan(at, n));
        most = std::max(most, r.Buffered());
        while (r.CheckForFrame().progress) {
        }
        ASSERT_LT(r.Buffered(), YRMaxFrameLength);
    }
    EXPECT_LE(most, YRFrameReader::MaxBuffered);
    EXPECT_GT(r.ProtocolErrors(), 0u);
    // After the noise a frame still comes through (once any stray header has been dropped).
    const Fed fed = FeedAll(r, Join({Bytes(300, 0), CanceledFrame()}));
    // A Size byte is at most 255, so a stray header claims at most 261 bytes; the 300 zeros before
    // the frame are enough for any frame the noise left open to be judged.
    EXPECT_EQ(fed.types, std::vector<int>{0x85});
}

// ---- The records ----

TEST(YRFrames, TheWorkoutStartFillsTheSettingsFieldOfEachKind) {
    using F = std::int32_t TVtgIni::*;
    struct Case {
        const char* name;
        unsigned kind, by;
        F limitField, workField, restField;   // nullptr: a kind with no field
    };
    // The kind selects the Limit field, and the interval basis selects the Work and Rest fields.
    // Intervals by strokes fills LimitIntervals together with the stroke work and rest fields.
    // Kinds 5 and 255, with bases 4 and 255, fill none of them, while the common fields are still
    // set.
    const Case cases[] = {
        {"strokes, by strokes", 0, 0, &TVtgIni::LimitStrokes, &TVtgIni::WorkStrokes, &TVtgIni::RestStrokes},
        {"energy, by energy", 1, 1, &TVtgIni::LimitEnergy, &TVtgIni::WorkEnergy, &TVtgIni::RestEnergy},
        {"distance, by distance", 2, 2, &TVtgIni::LimitDistance, &TVtgIni::WorkDistance, &TVtgIni::RestDistance},
        {"time, by time", 3, 3, &TVtgIni::LimitTime, &TVtgIni::WorkTime, &TVtgIni::RestTime},
        {"intervals, by strokes", 4, 0, &TVtgIni::LimitIntervals, &TVtgIni::WorkStrokes, &TVtgIni::RestStrokes},
        {"unknown kinds", 5, 4, nullptr, nullptr, nullptr},
        {"last byte values", 255, 255, nullptr, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TVtgIni expected{};
        expected.Weight = 85;
        expected.MachineModel = 2;
        expected.LimitKind = static_cast<std::int32_t>(c.kind);
        expected.IntervalBy = static_cast<std::int32_t>(c.by);
        expected.WorkValue = 60;
        expected.RestValueEntered = 65535;
        if (c.limitField) expected.*c.limitField = 1800;
        if (c.workField) expected.*c.workField = 60;
        if (c.restField) expected.*c.restField = 65535;
        TVtgIni ini;
        // With the record filled with 0x5A first, the byte comparison passes only if the decoder
        // writes every byte that the zero-initialised expected record holds, so no stale field can
        // survive.
        std::memset(&ini, 0x5A, sizeof ini);
        ASSERT_TRUE(IniFromStartFrame(StartFrame(c.kind, 1800, c.by, 60, 65535), ini));
        EXPECT_EQ(0, std::memcmp(&ini, &expected, sizeof ini));
        // Unary plus turns each field into a plain value for the macros, which take their
        // arguments by reference.
        EXPECT_EQ(+ini.LimitTime, +expected.LimitTime);
        EXPECT_EQ(+ini.WorkTime, +expected.WorkTime);
    }
    TVtgIni untouched{};
    // A frame of another type is refused, and the record is left as it was.
    EXPECT_FALSE(IniFromStartFrame(CanceledFrame(), untouched));
    EXPECT_EQ(+untouched.Weight, 0);
}

// Stroke fields arrive scaled. Power and time come in tenths (2345 is 234.5 W, 150 is 15.0 s) and
// drive time in hundredths (80 is 0.80 s). Force bytes are multiplied by ten, so 255 gives 2550.
TEST(YRFrames, AStrokeFrameGivesTheStrokeAndItsCurveFieldByField) {
    MonitorStroke s;
    s.number = 7;
    s.power = 2345;     // 234.5 W
    s.rate = 24;
    s.time = 150;       // 15.0 s
    s.length = 142;
    s.distance = 60;
    s.energy = 600;
    s.pulse = 131;
    s.drive = 80;       // 0.80 s
    s.other = 160;
    s.k = 321;
    s.interval = 2;
    s.perStroke = 950;
    for (std::size_t i = 0; i < 60; ++i) s.force[i] = static_cast<std::uint8_t>(i + 1);
    s.force[59] = 255;
    // The frame's energy is added to this running sum: 400 + 600 gives 1000 J. That is reported as
    // EnergySum 1.0, and divided by the 15 s it gives AveragePower.
    float energySum = 400;  // J before this stroke
    TVtgStrokeData d{};
    TVtgForceCurve c{};
    ASSERT_TRUE(StrokeFromFrame(s.Frame(), energySum, d, c));
    EXPECT_FLOAT_EQ(energySum, 1000.0f);
    EXPECT_EQ(+d.StrokeNumber, 7);
    EXPECT_FLOAT_EQ(+d.Power, 234.5f);
    EXPECT_FLOAT_EQ(+d.AveragePower, 1000.0f / 15.0f);
    EXPECT_FLOAT_EQ(+d.StrokeRate, 24.0f);
    EXPECT_FLOAT_EQ(+d.Time, 15.0f);
    EXPECT_FLOAT_EQ(+d.StrokeLength, 142.0f);
    EXPECT_FLOAT_EQ(+d.Distance, 60.0f);
    // Time500 scales the stroke's time to 500 m: 15 s × 500 / 60 m = 125 s.
    EXPECT_FLOAT_EQ(+d.Time500, 125.0f);
    EXPECT_FLOAT_EQ(+d.Energy, 600.0f);
    EXPECT_FLOAT_EQ(+d.EnergySum, 1.0f);
    EXPECT_FLOAT_EQ(+d.Pulse, 131.0f);
    // The ratio is the drive over the other phase, 80 / 160.
    EXPECT_FLOAT_EQ(+d.DriveRecoveryRatio, 0.5f);
    EXPECT_FLOAT_EQ(+d.KValue, 321.0f);
    EXPECT_EQ(+d.IntervalNumber, 2);
    EXPECT_FLOAT_EQ(+d.DriveTime, 0.8f);
    EXPECT_FLOAT_EQ(+d.DistancePerStroke, 950.0f);
    EXPECT_EQ(+d.Target, 0.0f);
    EXPECT_EQ(+d.PeakForce, 0.0f);
    EXPECT_EQ(+d.IntervalCountdown, 0);
    EXPECT_EQ(+c.StrokeNumber, 7);
    EXPECT_EQ(+c.HasData, 1);
    for (int i = 0; i < 59; ++i) EXPECT_EQ(+c.Samples[i], (i + 1) * 10) << i;
    EXPECT_EQ(+c.Samples[59], 2550);
    for (int i = 60; i < CurveSampleCount; ++i) EXPECT_EQ(+c.Samples[i], 0) << i;

    // Nothing moved: no time, no distance, no other phase.
    MonitorStroke first;
    // Each quotient whose divisor is zero is reported as 0.
    first.energy = 10;
    float sum = 0;
    ASSERT_TRUE(StrokeFromFrame(first.Frame(), sum, d, c));
    EXPECT_EQ(+d.AveragePower, 0.0f);
    EXPECT_EQ(+d.Time500, 0.0f);
    EXPECT_EQ(+d.DriveRecoveryRatio, 0.0f);
}

// Energy arrives in joules and is kept in kilojoules. Distance and time arrive in tenths and are
// kept as metres and seconds. Average power is joules over seconds, 250000 / 1800 ≈ 138.9 W.
TEST(YRFrames, AFinishedWorkoutIsKeptInSecondsAndWatts) {
    const Bytes golden = {0xFF, 0xFF, 0x11, 0x84, 0x00, 0x00, 0x00, 0x00, 0x90, 0xD0, 0x03, 0x00,
                          0x20, 0x4E, 0x00, 0x00, 0x50, 0x46, 0x00, 0x00, 0xAE, 0xFE, 0xFE};
    TVtgWorkout w{};
    ASSERT_TRUE(WorkoutFromFrame(golden, w));
    EXPECT_FLOAT_EQ(+w.Distance, 2000.0f);
    EXPECT_FLOAT_EQ(+w.Time, 1800.0f);
    EXPECT_FLOAT_EQ(+w.Energy, 250.0f);
    EXPECT_NEAR(+w.AveragePower, 250000.0 / 1800.0, 1e-3);
    ASSERT_TRUE(WorkoutFromFrame(FinishedFrame(5000, 10, 0), w));
    EXPECT_EQ(+w.AveragePower, 0.0f) << "no time: no average";
}

TEST(YRFrames, SmoothingAveragesNeighboursAndKeepsTheLastSample) {
    TVtgForceCurve curve{};
    for (int i = 0; i < 60; ++i) curve.Samples[i] = static_cast<std::uint16_t>(100 + 10 * (i % 7));
    curve.Samples[79] = 999;  // never from the monitor, but the last sample keeps any value
    // Smoothing 1 gives the truncated mean of a sample and the next one: sample 78 is (0 + 999) /
    // 2 = 499. Smoothing 2 gives the mean of a sample and both its neighbours: sample 59 is (120 +
    // 130 + 0) / 3 = 83, while sample 0 stays 100. The cases for 0, 3 and -1 expect the sample
    // unchanged.
    struct Case {
        int smoothing;
        int index;
        int value;
    };
    // Samples 57, 58 and 59 are 110, 120 and 130; zeros follow.
    const Case cases[] = {
        {0, 59, 130}, {3, 59, 130}, {-1, 0, 100},
        {1, 0, 105},  {1, 58, 125}, {1, 59, 65},  {1, 60, 0}, {1, 78, 499}, {1, 79, 999},
        {2, 0, 100},  {2, 1, 110},  {2, 58, 120}, {2, 59, 83}, {2, 60, 43}, {2, 61, 0}, {2, 78, 333}, {2, 79, 999},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "smoothing " << c.smoothing << " sample " << c.index);
        TVtgForceCurve s = curve;
        SmoothForceCurve(s, c.smoothing);
        EXPECT_EQ(+s.Samples[c.index], c.value);
    }
}

}  // namespace
}  // namespace pelm::test
