/*
 * Tests the readers and writers for the binary training file and the binary user file, using
 * shipped fixtures and write-then-read round trips. Each test starts from EmptiedTraining, fills
 * or reads a TTraining, and checks its Strokes, Curves, Header and Ini. The fixture tests pin the
 * stored layouts, and the write tests pin file sizes, refusals and the fate of an existing file.
 * OneStroke builds the shared input for the write tests.
 */
#include "core/untVtr.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "core/untVes.h"
#include "legacy_test_util.h"

namespace pelm::test {
namespace {

namespace fs = std::filesystem;

TEST(ReadVtrFile, ReadsTheStrokeFixtureIntoStrokeOneAndTheAverage) {
    TTraining t = EmptiedTraining();
    ASSERT_TRUE(ReadVtrFile(LegacyFixture("stroke.vtr"), t, false));
    ASSERT_EQ(t.Strokes.size(), 2u);
    const TVtgStrokeData& s = t.Strokes[1];
    EXPECT_EQ(+s.StrokeNumber, 1);
    EXPECT_EQ(+s.Power, 250.0f);
    EXPECT_EQ(+s.StrokeRate, 28.0f);
    EXPECT_EQ(+s.IntervalPower, 260);
    const TVtgForceCurve& c = t.Curves[1];
    EXPECT_EQ(+c.StrokeNumber, 1);
    EXPECT_EQ(+c.HasData, 1);
    EXPECT_EQ(+c.Samples[3], 770);
    EXPECT_EQ(+c.Samples[4], 780);
    EXPECT_EQ(+c.Samples[5], 780);
    // The peak force equals the largest of the curve samples checked above, 780.
    EXPECT_EQ(+s.PeakForce, 780.0f);
    // Slot 0 holds the average. With a single stroke in the fixture, it must match stroke one byte
    // for byte, and so must its curve.
    EXPECT_TRUE(SameBytes(t.Strokes[0], t.Strokes[1]));
    EXPECT_TRUE(SameBytes(t.Curves[0], t.Curves[1]));
    EXPECT_EQ(t.Header.Name.str(), "Ann");
    EXPECT_EQ(+t.Ini.LimitDistance, 2000);
}

TEST(ReadVtrFile, SetsTheDataFlagEvenForAnAllZeroCurve) {
    TempFolder folder;
    auto bytes = FileBytes(LegacyFixture("stroke.vtr"));
    // Zeroing this span of the fixture flattens the stroke's curve. The reader still marks the
    // curve as data, and the peak force drops to 0.
    std::fill(bytes.begin() + 32, bytes.begin() + 112, 0);
    const std::string path = folder.file("flat.vtr");
    PutBytes(path, bytes);
    TTraining t = EmptiedTraining();
    ASSERT_TRUE(ReadVtrFile(path, t, false));
    EXPECT_EQ(+t.Curves[1].HasData, 1);
    EXPECT_EQ(+t.Strokes[1].PeakForce, 0.0f);
}

TTraining OneStroke() {
    TTraining t = EmptiedTraining();
    t.Header.Name.set("Eve");
    t.Ini.Weight = 64;
    t.Ini.Sprocket = 1;
    t.Ini.WorkTime = 120;
    // Three strokes are declared, yet the read-back below finds only two slots, the average and
    // stroke one.
    SetStrokeCount(t, 3);
    TVtgStrokeData& s = t.Strokes[1];
    s.Power = 310;
    s.Time500 = 98;
    s.IntervalNumber = 2;
    TVtgForceCurve& c = t.Curves[1];
    c.HasData = 1;
    // Whole curve units (77 N = 20 units), kept below the sensor's overflow level.
    for (int k = 0; k < 20; ++k) c.Samples[k] = static_cast<std::uint16_t>(77 * (k < 10 ? k : 19 - k));
    return t;
}

TEST(WriteVtrFile, WritesStrokeOneThatReadsBackTheSame) {
    TempFolder folder;
    const TTraining original = OneStroke();
    const std::string path = folder.file("one.vtr");
    ASSERT_TRUE(WriteVtrFile(path, original, false));
    // A single stroke comes to exactly 218 bytes on disk.
    EXPECT_EQ(fs::file_size(path), 218u);
    TTraining back = EmptiedTraining();
    ASSERT_TRUE(ReadVtrFile(path, back, false));
    EXPECT_EQ(back.Strokes.size(), 2u);
    EXPECT_EQ(+back.Strokes[1].Power, 310.0f);
    EXPECT_EQ(+back.Strokes[1].Time500, 98.0f);
    EXPECT_EQ(+back.Strokes[1].IntervalNumber, 2);
    // The samples are a rise and fall in steps of 77, peaking at 693 for k = 9 and k = 10, and
    // they must come back unchanged.
    EXPECT_EQ(std::memcmp(back.Curves[1].Samples, original.Curves[1].Samples, sizeof original.Curves[1].Samples), 0);
    EXPECT_EQ(back.Header.Name.str(), "Eve");
    EXPECT_TRUE(SameBytes(back.Ini, original.Ini));
}

TEST(WriteVtrFile, RefusesATrainingWithoutStrokeOne) {
    TempFolder folder;
    const std::string path = folder.file("none.vtr");
    EXPECT_FALSE(WriteVtrFile(path, EmptiedTraining(), false));
    // A default TTraining has no stroke slots at all, and the emptied one lacks stroke one. Both
    // are refused without creating the file.
    EXPECT_FALSE(WriteVtrFile(path, TTraining{}, false));
    EXPECT_FALSE(fs::exists(path));
}

TEST(BinaryUserFile, TheBinaryUserFileReadsBackTheSame) {
    TempFolder folder;
    const TTraining original = OneStroke();
    const std::string path = folder.file("user.ini");
    ASSERT_TRUE(WriteIniFile(path, original, false));
    // The user file holds only header and settings, 106 bytes, so reading it leaves just the
    // single average slot in Strokes.
    EXPECT_EQ(fs::file_size(path), 106u);
    TTraining back = EmptiedTraining();
    ASSERT_TRUE(ReadIniFile(path, back, false));
    EXPECT_EQ(back.Header.Name.str(), "Eve");
    EXPECT_TRUE(SameBytes(back.Ini, original.Ini));
    EXPECT_EQ(back.Strokes.size(), 1u);
}

TEST(BinaryUserFile, ReadsTheUserFixture) {
    TTraining t = EmptiedTraining();
    ASSERT_TRUE(ReadIniFile(LegacyFixture("user.ini"), t, false));
    EXPECT_EQ(t.Header.Name.str(), "Ann");
    EXPECT_EQ(+t.Ini.Weight, 75);
    EXPECT_EQ(+t.Ini.RestTime, 30);
}

TEST(WriteIniFile, AFailedWriteKeepsThePreviousFile) {
    TempFolder folder;
    const std::string path = folder.file("user.ini");
    ASSERT_TRUE(WriteIniFile(path, OneStroke(), false));
    const auto before = FileBytes(path);
    TTraining bad = OneStroke();
    // 70000 cannot be stored in the gender field, so the write must fail and the earlier file's
    // bytes must stay as they were.
    bad.Ini.Gender = 70000;
    // The host counts calls made to it while it exists. It must see none here, even though this
    // write passes true as its last argument.
    RecordingHost host;
    EXPECT_FALSE(WriteIniFile(path, bad, true));
    EXPECT_EQ(FileBytes(path), before);
    EXPECT_EQ(host.calls(), 0) << "a value that does not fit is no input/output error";
}

}  // namespace
}  // namespace pelm::test
