/*
 * Checks the QiLo text format in both directions. ReadQiLoFile reads three fixtures for stroke
 * data, intervals and force curves, and the three text builders must reproduce those fixtures byte
 * for byte. Full round trips go through the export functions, and the helpers underneath are
 * tested too: PadNumber, ReadTextField, ReadTextLine and the content probe GetQiLoContentKind.
 * Export tests pass FixtureMoment and default format settings so their heading lines match the
 * fixtures'. The last tests feed bad files and check that reading returns false without throwing
 * and shows only the boxes asked for.
 */
#include "core/untQiLo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/untCompute.h"
#include "legacy_test_util.h"

namespace pelm::test {
namespace {

// The moment the fixtures' heading lines show: "Date 1/2/2024", "Time: 3:04:05 PM".
TDateTime FixtureMoment() { return EncodeDate(2024, 1, 2) + EncodeTime(15, 4, 5, 0); }

// If the file is not read, the test fails, but the training is still returned.
TTraining ReadQiLo(const std::string& path) {
    TTraining t = EmptiedTraining();
    EXPECT_TRUE(ReadQiLoFile(path, t, false)) << path;
    return t;
}

// ---- Fixtures ---------------------------------------------------------------------------

TEST(ReadQiLoFile, ReadsStrokeData) {
    const TTraining t = ReadQiLo(LegacyFixture("strokes.qlo"));
    // Four elements: element 0 plus three strokes.
    ASSERT_EQ(t.Strokes.size(), 4u);
    const TVtgStrokeData& s = t.Strokes[2];
    EXPECT_EQ(+s.StrokeNumber, 2);
    EXPECT_EQ(+s.Power, 202.0f);
    EXPECT_EQ(+s.AveragePower, 190.0f);
    EXPECT_EQ(+s.StrokeRate, 25.0f);
    EXPECT_EQ(+s.Time, 6.0f);
    EXPECT_EQ(+s.Distance, 18.0f);
    EXPECT_EQ(+s.EnergySum, 2.0f);
    EXPECT_EQ(+s.WorkPerPulse, 4.0f);
    EXPECT_EQ(+s.IntervalNumber, 1);
    EXPECT_EQ(+s.IntervalCountdown, 28);
    EXPECT_EQ(+s.IntervalPower, 210);
    EXPECT_EQ(+s.DistancePerStroke, 900.0f);
    EXPECT_EQ(+t.Ini.Weight, 80) << "default settings";
    EXPECT_EQ(+t.Ini.Sprocket, 1);
    EXPECT_EQ(+t.Header.OrgContentType, QiLoStrokeData);
    EXPECT_EQ(t.Header.Name.str(), "strokes");
}

TEST(ReadQiLoFile, ReadsIntervals) {
    const TTraining t = ReadQiLo(LegacyFixture("intervals.qlo"));
    ASSERT_EQ(t.Intervals.size(), 2u);
    const TVtgInterval& v = t.Intervals[0];
    EXPECT_EQ(+v.Number, 1);
    EXPECT_EQ(+v.AveragePower, 210);
    EXPECT_EQ(+v.AverageRate, 24);
    EXPECT_EQ(+v.Time, 60);
    EXPECT_EQ(+v.Distance, 250);
    EXPECT_EQ(+v.AveragePulse, 130);
    EXPECT_EQ(+t.Intervals[1].Number, 2);
    EXPECT_EQ(+t.Intervals[1].AveragePulse, 128);
}

TEST(ReadQiLoFile, ReadsForceCurvesWithTheZeroSampleCode) {
    const TTraining t = ReadQiLo(LegacyFixture("curves.qlo"));
    ASSERT_EQ(t.Strokes.size(), 4u);
    const TVtgForceCurve& c = t.Curves[1];
    EXPECT_EQ(+c.StrokeNumber, 1);
    EXPECT_EQ(+c.HasData, 1);
    EXPECT_EQ(+c.Samples[0], 50);
    EXPECT_EQ(+c.Samples[1], 3) << "a stored 3 stays 3";
    EXPECT_EQ(+c.Samples[2], 0) << "a stored 4 is a zero sample";
    EXPECT_EQ(+c.Samples[4], 100);
    EXPECT_EQ(+c.Samples[79], 0);
    EXPECT_EQ(+t.Strokes[1].PeakForce, 139.0f);
    EXPECT_GT(+t.Strokes[1].StrokeLength, 0.0f);
    EXPECT_EQ(+t.Strokes[2].StrokeNumber, 2) << "a stroke without a row stays zeroed and numbered";
    EXPECT_EQ(+t.Curves[2].HasData, 0);
    EXPECT_EQ(+t.Curves[3].Samples[0], 60);
}

// Reading a fixture and exporting it again with the fixture's moment gives its bytes.
TEST(QiLoExport, WritesTheFixturesByteForByte) {
    const FormatSettings settings = FormatSettings::Default();
    const struct {
        const char* file;
        std::string (*text)(const TTraining&, TDateTime, const FormatSettings&);
    } cases[] = {{"strokes.qlo", QiLoStrokeDataText},
                 {"intervals.qlo", QiLoIntervalsText},
                 {"curves.qlo", QiLoForceCurvesText}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const TTraining t = ReadQiLo(LegacyFixture(c.file));
        // The moment and the default settings decide the heading lines, so every other byte must
        // come from the training as it was read.
        EXPECT_EQ(c.text(t, FixtureMoment(), settings), FileText(LegacyFixture(c.file)));
    }
}

TEST(QiLoExport, CutsSinglesToTheirWholePartRightAligned) {
    TTraining t = EmptiedTraining();
    SetStrokeCount(t, 1);
    t.Strokes[1].Power = 250.9f;
    t.Strokes[1].AveragePower = -3.7f;
    t.Strokes[1].Distance = 12345678.0f;
    const std::string text = QiLoStrokeDataText(t, FixtureMoment(), FormatSettings::Default());
    // The text ends with CR LF, so searching back from three characters before the end finds the
    // line end before the last row, and the row is what follows it.
    const std::string row = text.substr(text.rfind("\r\n", text.size() - 3) + 2);
    // Each field is seven characters wide plus a tab. 250.9 is cut to 250 and -3.7 to -3, both
    // toward zero.
    EXPECT_EQ(row.substr(0, 8 * 3), "      1\t    250\t     -3\t");
    // 12345678 has eight digits, one more than the field holds.
    EXPECT_NE(row.find("\t9999999\t"), std::string::npos) << "clamped to the width, not cut";
}

// ---- Round trips ----------------------------------------------------------------------------

TTraining SampleSession() {
    // Builds 30 strokes and 4 intervals with values at the edges of their fields: a negative
    // target, seven-digit work per pulse, countdowns from 60001 to 60030, and 65535 for interval
    // power and interval time.
    TTraining t = EmptiedTraining();
    InitTrainingSettings(t.Ini);
    SetStrokeCount(t, 30);
    for (std::size_t i = 1; i <= 30; ++i) {
        TVtgStrokeData& s = t.Strokes[i];
        s.Power = static_cast<float>(150 + i);
        s.AveragePower = 155;
        s.StrokeRate = 25;
        s.Target = -20;  // negative values survive
        s.Time = static_cast<float>(2 * i);
        s.StrokeLength = 148;
        s.Distance = static_cast<float>(9 * i);
        s.Time500 = 112;
        s.Energy = 512;
        s.EnergySum = static_cast<float>(i);
        s.Pulse = 141;
        s.WorkPerPulse = 1234567;  // fills the whole width
        s.IntervalNumber = 3;
        s.IntervalCountdown = static_cast<std::uint16_t>(60000 + i);
        s.IntervalPower = 65535;
        TVtgForceCurve& c = t.Curves[i];
        // Strokes 7, 14, 21 and 28 get no curve data.
        c.HasData = i % 7 != 0 ? 1 : 0;
        // Samples rise from 0 to 290 and fall from 300 to 10 over the first 60; the rest are 0.
        // The exception is sample 65, a 3, which the fixture test shows is kept as 3 rather than
        // taken as the zero-sample code.
        for (int k = 0; k < 60; ++k) c.Samples[k] = static_cast<std::uint16_t>(k < 30 ? 10 * k : 10 * (60 - k));
        c.Samples[65] = 3;
    }
    SetIntervalCount(t, 4);
    for (std::size_t k = 0; k < 4; ++k) {
        t.Intervals[k].AveragePower = static_cast<std::uint16_t>(200 + k);
        t.Intervals[k].AverageRate = 24;
        t.Intervals[k].Time = 65535;
        t.Intervals[k].Distance = static_cast<std::uint16_t>(k);
        t.Intervals[k].AveragePulse = 130;
    }
    return t;
}

TEST(QiLoExport, EachKindReadsBackTheSame) {
    TempFolder folder;
    const TTraining original = SampleSession();

    const std::string strokes = folder.file("strokes.qlo");
    ASSERT_TRUE(ExportStrokeDataQiLo(strokes, original, false));
    const TTraining s = ReadQiLo(strokes);
    ASSERT_EQ(s.Strokes.size(), original.Strokes.size());
    for (std::size_t i = 1; i < s.Strokes.size(); ++i) {
        const TVtgStrokeData& a = original.Strokes[i];
        const TVtgStrokeData& b = s.Strokes[i];
        EXPECT_EQ(+b.Power, +a.Power);
        EXPECT_EQ(+b.Target, +a.Target);
        EXPECT_EQ(+b.Distance, +a.Distance);
        EXPECT_EQ(+b.WorkPerPulse, +a.WorkPerPulse);
        EXPECT_EQ(+b.IntervalCountdown, +a.IntervalCountdown);
        EXPECT_EQ(+b.IntervalPower, +a.IntervalPower);
    }

    const std::string intervals = folder.file("intervals.qlo");
    ASSERT_TRUE(ExportIntervalsQiLo(intervals, original, false));
    const TTraining v = ReadQiLo(intervals);
    ASSERT_EQ(v.Intervals.size(), 4u);
    for (std::size_t k = 0; k < 4; ++k) {
        // SampleSession sets no interval numbers, yet they come back numbered 1 to 4 in file
        // order.
        EXPECT_EQ(+v.Intervals[k].Number, k + 1);
        EXPECT_EQ(+v.Intervals[k].AveragePower, +original.Intervals[k].AveragePower);
        EXPECT_EQ(+v.Intervals[k].Time, 65535);
        EXPECT_EQ(+v.Intervals[k].Distance, k);
    }

    const std::string curves = folder.file("curves.qlo");
    ASSERT_TRUE(ExportForceCurvesQiLo(curves, original, false));
    const TTraining c = ReadQiLo(curves);
    // Stroke 30 is not a multiple of 7 and has curve data, so the read gives 31 curve slots,
    // element 0 included.
    ASSERT_EQ(c.Curves.size(), 31u) << "stroke 30 has data";
    for (std::size_t i = 1; i < c.Curves.size(); ++i) {
        EXPECT_EQ(+c.Curves[i].HasData, +original.Curves[i].HasData) << i;
        if (original.Curves[i].HasData == 0) continue;
        EXPECT_EQ(std::memcmp(c.Curves[i].Samples, original.Curves[i].Samples,
                              sizeof original.Curves[i].Samples), 0) << "zero samples come back as 0: " << i;
    }
}

// ---- Field reading, padding and the probe ------------------------------------------------

TEST(PadNumber, ClampsToTheWidthInsteadOfCutting) {
    const struct {
        long long value;
        int width;
        const char* text;
    } cases[] = {{250, 7, "    250"},      {0, 6, "     0"},        {65535, 6, " 65535"},
                 {-3, 7, "     -3"},      {-1234567, 7, "-999999"},  {12345678, 7, "9999999"},
                 {1234567, 6, "999999"},  {9999999, 7, "9999999"}};
    for (const auto& c : cases) EXPECT_EQ(PadNumber(c.value, c.width), c.text) << c.value;
}

TEST(ReadTextField, SplitsRightAlignedNumbersIntoTwoReads) {
    const struct {
        const char* content;
        std::vector<std::string> fields;  // successive reads, the last one at the end
    } cases[] = {
        {"   12\tx", {"", "12", "x", ""}},
        {"ab cd", {"ab", "cd", ""}},
        {"ab\ncd\n", {"ab", "cd", ""}},
        {"\r\nab\r\n", {"", "ab", ""}},
        {"a\r\tb", {"a", "b", ""}},
        {"", {""}},
        {"   ", {""}},
    };
    TempFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        const std::string path = folder.file("field.txt");
        PutText(path, c.content);
        QiLoTextFile in;
        ASSERT_TRUE(in.open(path));
        for (const std::string& expected : c.fields) EXPECT_EQ(ReadTextField(in), expected);
    }
}

TEST(ReadTextLine, ConsumesAnOverlongLineWithoutKeepingItWhole) {
    TempFolder folder;
    const std::string path = folder.file("long.qlo");
    // 1 << 20 characters with no separator, once ended by CR LF and once by a tab.
    const std::string huge(1 << 20, '7');  // a file without line ends, read as a field or a line
    PutText(path, huge + "\r\nnext\r\n" + huge + "\tz");
    QiLoTextFile in;
    ASSERT_TRUE(in.open(path));
    // Line and field reads both return at most the first 4096 characters yet consume the whole
    // run, as the following reads of "next" and "z" show.
    EXPECT_EQ(ReadTextLine(in), huge.substr(0, 4096));
    EXPECT_EQ(ReadTextLine(in), "next");
    EXPECT_EQ(ReadTextField(in), huge.substr(0, 4096));
    EXPECT_EQ(ReadTextField(in), "z");
}

TEST(GetQiLoContentKind, ProbesTheThirdLine) {
    const struct {
        const char* third;
        int kind;
    } cases[] = {{"Number         \tPower /stroke  \t", 4}, {"Number 12\t 3\t", 1},
                 {"Power   Rate   Time", 3},                {"Hello", 7},
                 {"Numb", 0},                              {"abc", 0},
                 {"", 0}};
    TempFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.third);
        const std::string path = folder.file("probe.qlo");
        PutText(path, std::string("Date x\r\nTime: y\r\n") + c.third + "\r\nrest\r\n");
        QiLoTextFile in;
        ASSERT_TRUE(in.open(path));
        EXPECT_EQ(GetQiLoContentKind(in), c.kind);
        // The probe rewinds, so the next read sees the file's first byte.
        EXPECT_EQ(in.get(), 'D') << "back at the start";
    }
}

// ---- Refusals ---------------------------------------------------------------------------------

TEST(ReadQiLoFile, RefusesBadFilesWithoutThrowingAndShowsOnlyWhatIsAsked) {
    const struct {
        const char* file;
        int infos;  // information boxes with messages on
    } cases[] = {{"bad_number.qlo", 0}, {"headings_only.qlo", 0}, {"short.qlo", 0}, {"user.qlo", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        {
            RecordingHost host;
            TTraining t = EmptiedTraining();
            // With messages off, the refusal is silent as well as free of exceptions.
            EXPECT_NO_THROW(EXPECT_FALSE(ReadQiLoFile(LegacyFixture(c.file), t, false)));
            EXPECT_EQ(host.calls(), 0);
        }
        RecordingHost host;
        TTraining t = EmptiedTraining();
        EXPECT_FALSE(ReadQiLoFile(LegacyFixture(c.file), t, true));
        EXPECT_EQ(static_cast<int>(host.infos.size()), c.infos);
        if (c.infos > 0) {
            EXPECT_EQ(host.infos[0], "Reading user settings file not supported (yet)");
        }
        EXPECT_TRUE(host.errors.empty()) << "the caller's entry point reports the failure";
    }
}

TEST(ReadQiLoFile, RefusesNumbersOutsideTheirFields) {
    const char* rows[] = {
        "      0\t",                                  // stroke 0 would overwrite the average
        "  70000\t",                                  // beyond a stroke number
        "      1\t    250\t 99999999999999999999\t",  // beyond any number
        "      1\t    2.5\t",                         // not a whole number
        "      1\t    -\t",
    };
    TempFolder folder;
    // A stroke-data heading, so each row below is parsed as stroke fields.
    const std::string heading = "Date x\r\nTime: y\r\nNumber         \tPower /stroke  \t\r\n";
    for (const char* row : rows) {
        SCOPED_TRACE(row);
        const std::string path = folder.file("bad.qlo");
        PutText(path, heading + row + "\r\n");
        TTraining t = EmptiedTraining();
        EXPECT_FALSE(ReadQiLoFile(path, t, false));
    }
}

}  // namespace
}  // namespace pelm::test
