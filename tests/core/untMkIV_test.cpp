/*
 * Checks the three MkIV dump readers against fixture files. The user dump (.mki) fills settings
 * and the note, the stroke dump (.mkr) gives one stroke with its force curve, and the session dump
 * (.mks) gives strokes, curves and intervals. Each read goes through ReadDump, which starts from
 * EmptiedTraining with messages off and no progress callback, and checks the return value. Other
 * tests patch fixture bytes or cut the file, then check that reading fails, how the arrays are
 * sized and which host calls a failure makes.
 */
#include "core/untMkIV.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "legacy_test_util.h"

namespace pelm::test {
namespace {

using DumpReader = bool (*)(const std::string&, TTraining&, bool, const ProgressCallback&);

// expectOk says whether the reader must succeed. The training is returned either way, so what a
// failed read left behind can still be checked.
TTraining ReadDump(DumpReader reader, const std::string& path, bool expectOk = true) {
    TTraining t = EmptiedTraining();
    EXPECT_EQ(reader(path, t, false, {}), expectOk) << path;
    return t;
}

TEST(ReadMkiFile, ReadsTheUserDump) {
    const TTraining t = ReadDump(ReadMkiFile, LegacyFixture("user.mki"));
    EXPECT_EQ(+t.Ini.BoatType, 2);
    EXPECT_EQ(+t.Ini.Sprocket, 0) << "10 teeth: the small sprocket";
    EXPECT_EQ(+t.Ini.Weight, 82);
    EXPECT_EQ(+t.Ini.LimitKind, 3);
    EXPECT_EQ(+t.Ini.LimitTime, 30 * 60 + 15);
    EXPECT_EQ(t.Header.Note.str(), "MkIV file. SW=3, HW=2, MR=1, BL=7");
    EXPECT_EQ(+t.Header.OrgFileType, 9);
    EXPECT_EQ(+t.Header.OrgContentType, 7);
}

TEST(ReadMkiFile, RefusesTheWrongKindAndSize) {
    ReadDump(ReadMkiFile, LegacyFixture("kind1.mki"), false);
    TempFolder folder;
    // A resized copy of the user dump, and a stroke dump under the .mki name, must both be
    // refused.
    ReadDump(ReadMkiFile, CopyFixture(folder, "user.mki", "long.mki", 77), false);
    ReadDump(ReadMkiFile, CopyFixture(folder, "stroke.mkr", "other.mki", 76), false);
}

TEST(ReadMkrFile, ReadsTheStrokeDump) {
    const TTraining t = ReadDump(ReadMkrFile, LegacyFixture("stroke.mkr"));
    EXPECT_EQ(+t.Ini.Sprocket, 1) << "11 teeth: the big sprocket";
    EXPECT_EQ(+t.Ini.Weight, 90);
    EXPECT_EQ(+t.Ini.LimitKind, 0);
    EXPECT_EQ(+t.Ini.LimitStrokes, 500);
    // Two elements: element 0 plus the dump's one stroke.
    ASSERT_EQ(t.Strokes.size(), 2u);
    const TVtgStrokeData& s = t.Strokes[1];
    EXPECT_FLOAT_EQ(s.Power, 231.5f);
    EXPECT_FLOAT_EQ(s.Time, 61.5f);
    EXPECT_FLOAT_EQ(s.KValue, 1.5f);
    EXPECT_FLOAT_EQ(s.DriveTime, 0.85f);
    EXPECT_FLOAT_EQ(s.Energy, 432.1f);
    EXPECT_FLOAT_EQ(s.DriveRecoveryRatio, 2.5f);
    EXPECT_FLOAT_EQ(s.Time500, 105.5f);
    EXPECT_FLOAT_EQ(s.WorkPerPulse, 3.1f);
    EXPECT_EQ(+s.StrokeLength, 140.0f);
    EXPECT_EQ(+s.StrokeRate, 27.0f);
    EXPECT_EQ(+s.Pulse, 151.0f);
    EXPECT_EQ(+s.IntervalNumber, 1);
    EXPECT_EQ(+s.StrokeNumber, 1);
    EXPECT_FLOAT_EQ(s.Distance, 9.5f);
    EXPECT_FLOAT_EQ(s.EnergySum, 1.2345f);
    EXPECT_FLOAT_EQ(s.AveragePower, 220.0f);
    EXPECT_FLOAT_EQ(s.DistancePerStroke, 950.0f);
    const TVtgForceCurve& c = t.Curves[1];
    EXPECT_EQ(+c.HasData, 1);
    EXPECT_EQ(+c.Samples[0], 57) << "10 x 5.75 N, whole part";
    EXPECT_EQ(+c.Samples[1], 115);
    EXPECT_EQ(+c.Samples[2], 230);
    EXPECT_EQ(+c.Samples[79], 0);
    EXPECT_EQ(+t.Strokes[0].Power, 0.0f) << "the dumps leave element 0 alone";
}

TEST(ReadMkrFile, CurveBytesUpTo74BecomeWholeNewtonsAndTheLastSamplesStayZero) {
    auto bytes = FileBytes(LegacyFixture("stroke.mkr"));
    // The curve takes the last MkIVCurveSize bytes of the dump.
    const std::size_t curve = MkrFileSize - MkIVCurveSize;
    bytes[curve + 72] = 2;    // 11.5 N: cut, not rounded
    bytes[curve + 73] = 1;
    bytes[curve + 74] = 255;
    bytes[curve + 75] = 255;  // not a sample
    TempFolder folder;
    const std::string path = folder.file("curve.mkr");
    PutBytes(path, bytes);
    const TTraining t = ReadDump(ReadMkrFile, path);
    ASSERT_EQ(t.Curves.size(), 2u);
    const struct {
        int sample;
        int newtons;
    } cases[] = {{72, 11}, {73, 5}, {74, 1466}, {75, 0}, {76, 0}, {79, 0}};
    for (const auto& c : cases) EXPECT_EQ(+t.Curves[1].Samples[c.sample], c.newtons) << "sample " << c.sample;
}

TEST(ReadMksFile, ReadsTheSessionDump) {
    const TTraining t = ReadDump(ReadMksFile, LegacyFixture("session.mks"));
    EXPECT_EQ(+t.Ini.LimitKind, 4);
    EXPECT_EQ(+t.Ini.IntervalBy, 3);
    EXPECT_EQ(+t.Ini.LimitIntervals, 3);
    EXPECT_EQ(+t.Ini.WorkTime, 150);
    EXPECT_EQ(+t.Ini.RestTime, 60);
    EXPECT_EQ(+t.Header.CurrentStroke, 0);
    ASSERT_EQ(t.Strokes.size(), 3u);
    EXPECT_FLOAT_EQ(t.Strokes[1].Power, 231.5f);
    EXPECT_FLOAT_EQ(t.Strokes[2].Time, 63.8f);
    EXPECT_EQ(+t.Strokes[1].IntervalCountdown, 60) << "by time: word 42 / 10";
    EXPECT_EQ(+t.Strokes[2].IntervalCountdown, 57);
    EXPECT_FLOAT_EQ(t.Strokes[2].DistancePerStroke, 850.0f);
    EXPECT_EQ(+t.Curves[2].Samples[2], 460);
    EXPECT_EQ(+t.Strokes[2].PeakForce, 460.0f);
    ASSERT_EQ(t.Intervals.size(), 3u);
    EXPECT_EQ(+t.Intervals[0].Number, 1);
    EXPECT_EQ(+t.Intervals[0].AveragePower, 0) << "index 0 keeps what the sizing gave it";
    EXPECT_EQ(+t.Intervals[1].Time, 150);
    EXPECT_EQ(+t.Intervals[1].AveragePower, 201);
    EXPECT_EQ(+t.Intervals[1].Distance, 520);
    EXPECT_EQ(+t.Intervals[2].Time, 149);
    EXPECT_EQ(+t.Intervals[2].Number, 2);
    EXPECT_FLOAT_EQ(t.Workout.Distance, 17.5f);
    EXPECT_FLOAT_EQ(t.Workout.Energy, 9.8765f);
    EXPECT_FLOAT_EQ(t.Workout.Time, 63.8f);
    EXPECT_FLOAT_EQ(t.Workout.AveragePower, 235.7f);
}

TEST(ReadMksFile, FailsCleanlyWhereverTheDumpIsCut) {
    const auto full = FileBytes(LegacyFixture("session.mks"));
    TempFolder folder;
    // Cuts the session dump at every 24th size from 292 up to just below its full length, so the
    // end of the file falls at many places.
    for (std::size_t size = 292; size < full.size(); size += 24) {
        SCOPED_TRACE(size);
        const std::string path = CopyFixture(folder, "session.mks", "cut.mks", static_cast<long long>(size));
        {
            RecordingHost host;
            ReadDump(ReadMksFile, path, false);
            // With messages off, a failed read makes no host call at all.
            EXPECT_EQ(host.calls(), 0);
        }
        RecordingHost host;
        TTraining t = EmptiedTraining();
        EXPECT_FALSE(ReadMksFile(path, t, true, {}));
        EXPECT_GE(host.beeps, 1) << "the record that did not come sounds";
        EXPECT_TRUE(host.errors.empty()) << "a short record is no input/output error";
    }
}

TEST(ReadMksFile, SizesTheArraysFromTheHeaderCountsAndFillsThemWithTheRecordsPresent) {
    auto bytes = FileBytes(LegacyFixture("session.mks"));
    bytes[12] = 0x40, bytes[13] = 0x9C;  // 40000 strokes announced, two present
    bytes[14] = 0x30, bytes[15] = 0x75;  // 30000 intervals announced, two present
    TempFolder folder;
    const std::string path = folder.file("short.mks");
    PutBytes(path, bytes);
    // The read fails, because the records run out before the announced counts, yet the arrays keep
    // the sizes from the header.
    const TTraining t = ReadDump(ReadMksFile, path, false);
    // The stroke array gets element 0 on top of the announced count; the interval array does not.
    ASSERT_EQ(t.Strokes.size(), 40001u);
    ASSERT_EQ(t.Intervals.size(), 30000u);
    EXPECT_FLOAT_EQ(t.Strokes[1].Power, 231.5f);
    EXPECT_FLOAT_EQ(t.Strokes[2].Time, 63.8f);
    EXPECT_EQ(+t.Curves[2].Samples[2], 460);
    EXPECT_EQ(+t.Curves[3].HasData, 0) << "only the announced curves are read";
}

TEST(ReadMksFile, RefusesStrokeRecordsBeyondTheAnnouncedStrokes) {
    auto bytes = FileBytes(LegacyFixture("session.mks"));
    bytes[10] = 3;  // three strokes with a curve, but only two strokes
    TempFolder folder;
    const std::string path = folder.file("over.mks");
    PutBytes(path, bytes);
    // More strokes with a curve than strokes must make the read fail.
    ReadDump(ReadMksFile, path, false);
}

}  // namespace
}  // namespace pelm::test
