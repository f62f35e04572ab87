/*
 * Tests the reader and writer of the .ves session file. Fixtures packed by a Python script are
 * read and checked field by field. Single force-curve records are checked for byte scaling and
 * overflow handling. Sessions built in memory are written, measured against the expected layout
 * size and read back. ReadVes and Word give read access to parsed sessions and raw bytes.
 * ExpectedVesSize states the block sizes the writer must produce, and the write tests rely on
 * TempFolder, FileBytes, PutBytes and RecordingHost.
 */
#include "core/untVes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "core/qdUtils.h"
#include "core/untCompute.h"
#include "legacy_test_util.h"

namespace pelm::test {
namespace {

namespace fs = std::filesystem;

// Starts from EmptiedTraining so every field the reader leaves alone has a known value. EXPECT_EQ
// only records a failure, so the training is still returned and checked after a bad read.
TTraining ReadVes(const std::string& path, bool expectOk = true) {
    TTraining training = EmptiedTraining();
    // The path is streamed into the message so a failure names the file that caused it.
    EXPECT_EQ(ReadVesFile(path, training, false), expectOk) << path;
    return training;
}

// Copies two bytes at offset into a 16-bit value in host byte order. memcpy avoids an unaligned or
// type-punned read. The offset must leave two bytes inside the vector.
std::uint16_t Word(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
    std::uint16_t value;
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

// ---- Fixtures made by the Python packer ------------------------------------------------

TEST(ReadVesFile, ReadsTheSessionFixture) {
    const TTraining t = ReadVes(LegacyFixture("session.ves"));
    EXPECT_EQ(t.Header.Name.str(), "Ann");
    // Unary plus promotes narrow integer fields so gtest prints them as numbers rather than
    // characters.
    EXPECT_EQ(+t.Ini.Weight, 75);
    EXPECT_EQ(+t.Ini.Gender, 1);
    EXPECT_EQ(+t.Ini.BoatType, 3);
    EXPECT_EQ(+t.Ini.MachineModel, 0) << "models above 1 read as 0";
    EXPECT_EQ(+t.Ini.Sprocket, 0);
    EXPECT_EQ(+t.Ini.LimitKind, 2);
    EXPECT_EQ(+t.Ini.LimitDistance, 2000);
    EXPECT_EQ(+t.Ini.IntervalBy, 3);
    EXPECT_EQ(+t.Ini.WorkTime, 60);
    EXPECT_EQ(+t.Ini.RestTime, 30);
    EXPECT_EQ(+t.Ini.Display, 1);

    // Four elements are three strokes plus element 0, which holds the session average rather than
    // a stroke.
    ASSERT_EQ(t.Strokes.size(), 4u);
    const TVtgStrokeData& s2 = t.Strokes[2];
    EXPECT_EQ(+s2.StrokeNumber, 2);
    EXPECT_EQ(+s2.Power, 102.0f);
    EXPECT_EQ(+s2.Time, 6.0f);
    EXPECT_EQ(+s2.Distance, 20.0f);
    EXPECT_EQ(+s2.EnergySum, 4.0f) << "stroke words are read unscaled";
    EXPECT_EQ(+s2.IntervalCountdown, 10);
    EXPECT_EQ(+s2.DistancePerStroke, 1000.0f);
    // Curve 2 rises to 100 units at sample 20: 100 x 3.85 N.
    EXPECT_EQ(+t.Curves[2].Samples[20], 385);
    EXPECT_EQ(+t.Curves[2].StrokeNumber, 2);
    EXPECT_EQ(+t.Curves[2].HasData, 1);
    // 385 equals curve sample 20 checked above.
    EXPECT_EQ(+s2.PeakForce, 385.0f) << "peak force comes from the curve";
    EXPECT_EQ(+t.Strokes[0].Energy, 400.0f) << "element 0 is the session average";

    ASSERT_EQ(t.Intervals.size(), 2u);
    EXPECT_EQ(+t.Intervals[0].Number, 1);
    EXPECT_EQ(+t.Intervals[0].AveragePower, 150);
    EXPECT_EQ(+t.Intervals[0].AveragePulse, 130);
    EXPECT_EQ(+t.Intervals[1].Number, 2);
    EXPECT_EQ(+t.Intervals[1].AveragePower, 160);
    EXPECT_EQ(+t.Intervals[1].Distance, 270);

    // Whole-number floats compare exactly here. The energy below goes through a J-to-kJ division,
    // so it uses EXPECT_FLOAT_EQ.
    EXPECT_EQ(+t.Workout.Distance, 30.0f);
    EXPECT_EQ(+t.Workout.Time, 9.0f);
    EXPECT_FLOAT_EQ(t.Workout.Energy, 1.2f) << "the summary energy is stored in J";
    EXPECT_EQ(+t.Workout.AveragePower, 133.0f);
}

TEST(ReadVesFile, AZeroSummaryDistanceTakesTheSummaryFromTheLastStroke) {
    // The fixture's totals match the session fixture's, but here they come from the last stroke.
    // Its energy sum of 6 is taken as kJ with no division.
    const TTraining t = ReadVes(LegacyFixture("no_summary.ves"));
    EXPECT_TRUE(t.Intervals.empty());
    EXPECT_EQ(+t.Workout.Distance, 30.0f);
    EXPECT_EQ(+t.Workout.Time, 9.0f);
    EXPECT_EQ(+t.Workout.AveragePower, 100.0f);
    EXPECT_EQ(+t.Workout.Energy, 6.0f) << "the stroke words hold kJ, as the summary in memory";
}

TEST(ReadVesFile, SkipsAStrokeWhoseNumberIsNotItsPosition) {
    // The record in position 2 carries another stroke number. Its slot keeps the number 2 with
    // zero power and no curve, and stroke 3 is still read.
    const TTraining t = ReadVes(LegacyFixture("misnumbered.ves"));
    ASSERT_EQ(t.Strokes.size(), 4u);
    EXPECT_EQ(+t.Strokes[2].StrokeNumber, 2);
    EXPECT_EQ(+t.Strokes[2].Power, 0.0f);
    EXPECT_EQ(+t.Curves[2].HasData, 0);
    EXPECT_EQ(+t.Strokes[3].Power, 103.0f);
}

TEST(ReadVesFile, ATruncatedFileNeverSizesTheArraysBeyondItsRecords) {
    // The full file declares 20000 strokes and is then cut to 20001 bytes. The read must still
    // succeed, since expectOk defaults to true.
    TempFolder folder;
    TTraining big = EmptiedTraining();
    SetStrokeCount(big, 20000);
    const std::string full = folder.file("full.ves");
    ASSERT_TRUE(WriteVesFile(full, big, false));
    const std::string cut = folder.file("cut.ves");
    auto bytes = FileBytes(full);
    bytes.resize(20001);
    PutBytes(cut, bytes);
    const TTraining t = ReadVes(cut);
    // After the 106-byte header each stroke record takes 32 bytes. So (20001 - 106) / 32 = 621 is
    // the most strokes the cut file can hold, and the reader must not size its arrays from the
    // declared count.
    EXPECT_LE(t.Strokes.size(), (20001u - 106u) / 32u);
}

// ---- Records ----------------------------------------------------------------------------

TEST(LegacyCurve, AZeroAfterAHighValueIsTheSensorsOverflow) {
    TempFolder folder;
    const std::string path = folder.file("curve.bin");
    // Exactly one curve record, so the second read below finds nothing and fails.
    std::vector<std::uint8_t> bytes(LegacyCurveSize, 0);
    bytes[0] = 200;
    bytes[3] = 60;
    PutBytes(path, bytes);
    BinaryReader in;
    ASSERT_TRUE(in.open(path));
    TVtgForceCurve curve{};
    ASSERT_TRUE(ReadLegacyCurve(in, curve));
    // Each byte is in units of 3.85 N: 200 gives 770 N and 60 gives 231 N. The zeros at 1 and 2
    // follow 770 N and read as 780, while the zero at 4 follows 231 N and stays 0.
    EXPECT_EQ(+curve.Samples[0], 770);
    EXPECT_EQ(+curve.Samples[1], 780);
    EXPECT_EQ(+curve.Samples[2], 780);
    EXPECT_EQ(+curve.Samples[3], 231);
    EXPECT_EQ(+curve.Samples[4], 0) << "231 N is no overflow";
    EXPECT_EQ(+curve.HasData, 1);
    TVtgForceCurve shortCurve{};
    EXPECT_FALSE(ReadLegacyCurve(in, shortCurve)) << "nothing left";
}

TEST(LegacyCurve, SamplesBeyondTheByteAreClampedNotWrapped) {
    const struct {
        double newtons;
        int byte;
    } cases[] = {{0.0, 0},      {3.85, 1},     {981.75, 255}, {1000.0, 255}, {65535.0, 255},
                 {-5.0, 0},     {std::numeric_limits<double>::quiet_NaN(), 0},
                 {std::numeric_limits<double>::infinity(), 255}};
    for (const auto& c : cases) EXPECT_EQ(LegacyCurveByte(c.newtons), c.byte) << c.newtons;
}

// ---- Round trips -------------------------------------------------------------------------

TTraining SampleSession(int strokes, int intervals) {
    // Builds a session whose values vary per stroke and per interval, so a misplaced record shows
    // up in a round trip.
    TTraining t = EmptiedTraining();
    t.Header.Name.set("Bob");
    t.Ini.Weight = 82;
    t.Ini.Gender = 0;
    t.Ini.BoatType = 2;
    t.Ini.MachineModel = 1;
    t.Ini.Sprocket = 1;
    t.Ini.LimitKind = 4;
    t.Ini.LimitIntervals = intervals;
    t.Ini.WorkDistance = 500;
    t.Ini.RestTime = 90;
    t.Ini.Display = 1;
    // Sizes the arrays before indexing them. Index 0 is the session average, so the loop fills
    // strokes 1 to strokes.
    SetStrokeCount(t, strokes);
    for (int i = 1; i <= strokes; ++i) {
        TVtgStrokeData& s = t.Strokes[static_cast<std::size_t>(i)];
        s.Power = static_cast<float>(150 + i % 50);
        s.AveragePower = 160;
        s.StrokeRate = 24;
        s.Time = static_cast<float>(2 * i);
        s.StrokeLength = 145;
        s.Distance = static_cast<float>(9 * i);
        s.Time500 = 118;
        s.Energy = 500;
        // Integer division: stroke 150 gets 75, which the no-summary test relies on.
        s.EnergySum = static_cast<float>(i / 2);
        s.Pulse = 140;
        s.WorkPerPulse = 3;
        s.IntervalNumber = static_cast<std::uint16_t>(1 + i % 3);
        s.IntervalCountdown = static_cast<std::uint16_t>(i % 40);
        s.IntervalPower = 170;
        TVtgForceCurve& c = t.Curves[static_cast<std::size_t>(i)];
        c.HasData = 1;
        for (int k = 0; k < CurveSampleCount; ++k) {
            // Multiples of the curve unit survive the byte.
            const int units = (k < 40 ? k : 80 - k) * 3 + i % 5;
            c.Samples[k] = ClampToWord(units * LegacyCurveUnitN);
        }
    }
    SetIntervalCount(t, intervals);
    for (int k = 0; k < intervals; ++k) {
        TVtgInterval& v = t.Intervals[static_cast<std::size_t>(k)];
        v.AveragePower = static_cast<std::uint16_t>(200 + k);
        v.AverageRate = 26;
        v.Time = static_cast<std::uint16_t>(60 + k);
        v.Distance = static_cast<std::uint16_t>(300 + k);
        v.AveragePulse = 150;
    }
    // The aggregate relies on the member order distance, time, energy in kJ, average power.
    t.Workout = {static_cast<float>(9 * strokes), static_cast<float>(2 * strokes), 12.5f, 155.0f};
    return t;
}

std::uintmax_t ExpectedVesSize(std::uintmax_t strokes, std::uintmax_t intervals) {
    // Blocks in order are a 106-byte header and two 32-byte blocks. Then come 32 bytes per stroke,
    // an 80-byte block, 199 curve pairs of 112 bytes, 24 bytes for the first interval and 12 for
    // each further one, and a 26-byte tail. For 150 strokes and 3 intervals this is 27412 bytes.
    // The interval block keeps its 24 bytes even with no intervals.
    return 106 + 32 + 32 + 32 * strokes + 80 + 199 * 112 + 24 + 12 * (intervals > 0 ? intervals - 1 : 0) + 26;
}

TEST(WriteVesFile, WritesAFileThatReadsBackTheSame) {
    const struct {
        int strokes;
        int intervals;
    } cases[] = {{150, 3}, {150, 0}, {1, 1}, {0, 0}};
    TempFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.strokes) + " strokes, " + std::to_string(c.intervals) + " intervals");
        const TTraining original = SampleSession(c.strokes, c.intervals);
        // Each case overwrites the same path, so every write replaces an existing file except the
        // first.
        const std::string path = folder.file("round.ves");
        ASSERT_TRUE(WriteVesFile(path, original, false));
        EXPECT_EQ(fs::file_size(path), ExpectedVesSize(static_cast<std::uintmax_t>(c.strokes),
                                                       static_cast<std::uintmax_t>(c.intervals)));
        const TTraining back = ReadVes(path);
        EXPECT_EQ(back.Header.Name.str(), "Bob");
        // Compares the settings block byte for byte, padding included.
        EXPECT_TRUE(SameBytes(back.Ini, original.Ini));
        ASSERT_EQ(back.Strokes.size(), original.Strokes.size());
        // Starts at 1 because element 0 is the average, which SampleSession does not fill.
        for (std::size_t i = 1; i < back.Strokes.size(); ++i) {
            const TVtgStrokeData& a = original.Strokes[i];
            const TVtgStrokeData& b = back.Strokes[i];
            ASSERT_EQ(+b.StrokeNumber, i);
            ASSERT_EQ(+b.Power, +a.Power) << i;
            ASSERT_EQ(+b.Distance, +a.Distance) << i;
            ASSERT_EQ(+b.EnergySum, +a.EnergySum) << i;
            ASSERT_EQ(+b.IntervalCountdown, +a.IntervalCountdown) << i;
            ASSERT_EQ(std::memcmp(back.Curves[i].Samples, original.Curves[i].Samples,
                                  sizeof original.Curves[i].Samples), 0) << i;
        }
        ASSERT_EQ(back.Intervals.size(), original.Intervals.size());
        for (std::size_t k = 0; k < back.Intervals.size(); ++k) {
            EXPECT_EQ(+back.Intervals[k].Number, k + 1);
            EXPECT_EQ(+back.Intervals[k].AveragePower, +original.Intervals[k].AveragePower);
            EXPECT_EQ(+back.Intervals[k].Distance, +original.Intervals[k].Distance);
        }
        // With no strokes the summary distance is 0, which is the case where the reader takes
        // totals from the last stroke. So the summary is compared only when strokes exist.
        if (c.strokes > 0) {
            EXPECT_EQ(+back.Workout.Distance, +original.Workout.Distance);
            EXPECT_EQ(+back.Workout.Energy, 12.5f) << "kJ in memory, J on disk, kJ again";
        }
    }
}

TEST(WriteVesFile, ASessionWithoutSummaryReadsItsTotalsBackFromTheLastStrokeInKilojoules) {
    // 150 strokes give a last energy sum of 150 / 2 = 75, and clearing the summary forces the
    // last-stroke path.
    TTraining original = SampleSession(150, 0);
    original.Workout = {};
    const TVtgStrokeData& last = original.Strokes.back();
    ASSERT_EQ(+last.EnergySum, 75.0f);
    TempFolder folder;
    const std::string path = folder.file("nosummary.ves");
    ASSERT_TRUE(WriteVesFile(path, original, false));
    const TTraining back = ReadVes(path);
    EXPECT_EQ(+back.Workout.Distance, +last.Distance);
    EXPECT_EQ(+back.Workout.Time, +last.Time);
    EXPECT_EQ(+back.Workout.AveragePower, +last.AveragePower);
    EXPECT_EQ(+back.Workout.Energy, 75.0f) << "the energy sum is kJ, as the summary energy in memory";
}

TEST(WriteVesFile, KeepsEveryTwentiethStrokeThenTheLastOnesOneByOneInAtMost199Pairs) {
    const struct {
        int strokes;
        int lastPaired;  // a very long session runs out of pairs before its end
    } cases[] = {
        {1000, 1000},
        {5000, 1 + 20 * (VesCurvePairs - 1)},
        {218, 218},  // after 21: 197 strokes left and 197 pairs free, not fewer: still 20 on
    };
    TempFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.strokes) + " strokes");
        const std::string path = folder.file("long.ves");
        ASSERT_TRUE(WriteVesFile(path, SampleSession(c.strokes, 2), false));
        EXPECT_EQ(fs::file_size(path), ExpectedVesSize(static_cast<std::uintmax_t>(c.strokes), 2))
            << "exactly 199 pairs";
        const auto bytes = FileBytes(path);
        // Offset of the first curve pair: header, the two 32-byte blocks, the stroke records and
        // the 80-byte block.
        const std::size_t pairs = 106 + 64 + 32 * static_cast<std::size_t>(c.strokes) + 80;
        std::vector<int> numbers;
        for (int p = 0; p < VesCurvePairs; ++p)
            numbers.push_back(Word(bytes, pairs + 112 * static_cast<std::size_t>(p)));
        EXPECT_EQ(numbers[0], 1);
        EXPECT_EQ(numbers[1], 21);
        EXPECT_EQ(numbers[2], 41);
        std::size_t used = 0;
        while (used < numbers.size() && numbers[used] != 0) ++used;
        ASSERT_GT(used, 0u);
        EXPECT_EQ(numbers[used - 1], c.lastPaired);
        for (std::size_t i = 1; i < used; ++i) {
            ASSERT_GT(numbers[i], numbers[i - 1]);
            const int step = numbers[i] - numbers[i - 1];
            ASSERT_TRUE(step == 1 || step == 20) << i;
        }
        for (std::size_t i = used; i < numbers.size(); ++i) EXPECT_EQ(numbers[i], 0) << "zero padding";
        const TTraining back = ReadVes(path);
        EXPECT_EQ(back.Strokes.size(), static_cast<std::size_t>(c.strokes) + 1);
        // Stroke 21 is paired in every case, and stroke 22 never is, because the writer still
        // steps by 20 after 21.
        EXPECT_EQ(+back.Curves[21].HasData, 1);
        EXPECT_EQ(+back.Curves[22].HasData, 0) << "stroke 22 has no pair";
        ASSERT_EQ(back.Intervals.size(), 2u) << "the interval part follows the 199th pair";
        EXPECT_EQ(+back.Intervals[0].AveragePower, 200);
        EXPECT_EQ(+back.Intervals[1].AveragePower, 201);
        EXPECT_EQ(+back.Workout.Energy, 12.5f);
    }
}

TEST(WriteVesFile, StoresTheUserBlockInTheOlderSoftwaresLayout) {
    TempFolder folder;
    TTraining t = SampleSession(2, 0);
    t.Ini.MachineModel = 3;
    // The name is longer than eight characters and holds a two-byte UTF-8 character.
    t.Header.Name.set("Zo\xC3\xAB Rowerson");  // UTF-8 in memory
    const std::string path = folder.file("user.ves");
    ASSERT_TRUE(WriteVesFile(path, t, false));
    const auto bytes = FileBytes(path);
    EXPECT_EQ(bytes[0], 8) << "a length byte and up to 8 characters";
    // The name is truncated to eight characters and written one byte per character, so ë becomes
    // the single byte 0xEB.
    EXPECT_EQ(std::string(bytes.begin() + 1, bytes.begin() + 9), "Zo\xEB Rowe");
    const std::vector<std::uint8_t> constants = {2, 3, 10, 11, 0, 9, 4, 6, 0, 0};
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 9, bytes.begin() + 19), constants);
    // Settings words sit at fixed offsets: weight at 22, machine model at 28, and settings from 46
    // to 86.
    EXPECT_EQ(Word(bytes, 22), 82);
    EXPECT_EQ(Word(bytes, 28), 0) << "machine model 3 is written as 0";
    EXPECT_EQ(Word(bytes, 46), 4) << "first settings word: session limit kind";
    EXPECT_EQ(Word(bytes, 86), 1) << "last settings word: display";
    EXPECT_EQ(Word(bytes, 90), 11);
    EXPECT_EQ(Word(bytes, 94), 15);
    // Reading converts the stored byte back to UTF-8 and keeps the truncation.
    EXPECT_EQ(ReadVes(path).Header.Name.str(), "Zo\xC3\xAB Rowe");
}

TEST(WriteVesFile, AFailedWriteLeavesThePreviousFileAndReportsOnlyWhenAsked) {
    TempFolder folder;
    const std::string path = folder.file("keep.ves");
    ASSERT_TRUE(WriteVesFile(path, SampleSession(3, 1), false));
    // The valid file written first must survive the failing writes unchanged.
    const auto before = FileBytes(path);

    TTraining bad = SampleSession(5, 0);
    bad.Ini.Weight = 40000;  // beyond the signed 16-bit field
    EXPECT_FALSE(WriteVesFile(path, bad, false));
    bad.Ini.Weight = 80;
    bad.Ini.LimitTime = -1;  // beyond the word
    EXPECT_FALSE(WriteVesFile(path, bad, false));
    EXPECT_EQ(FileBytes(path), before);
    // The folder holding only the original file shows that failed writes left no extra file.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.file("")), fs::directory_iterator()), 1)
        << "no temporary file left behind";

    const std::string noFolder = folder.file("missing/x.ves");
    {
        // RecordingHost captures host callbacks while it is in scope. With the last argument
        // false, the write fails silently.
        RecordingHost host;
        EXPECT_FALSE(WriteVesFile(noFolder, bad, false));
        EXPECT_EQ(host.calls(), 0);
    }
    {
        RecordingHost host;
        // LimitTime is reset so that the missing folder is the only cause of failure. With the
        // flag true, exactly one error reaches the host.
        bad.Ini.LimitTime = 0;
        EXPECT_FALSE(WriteVesFile(noFolder, bad, true));
        EXPECT_EQ(host.errors.size(), 1u);
    }
    // A failed write into a missing folder creates neither the folder nor the file.
    EXPECT_FALSE(fs::exists(noFolder));
}

}  // namespace
}  // namespace pelm::test
