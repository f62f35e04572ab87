/*
 * Exercises the force-curve browser on in-memory trainings: stepping the current stroke among
 * curves that have data, the control flags BrowseState derives, deleting a curve and recomputing
 * the session average, the normalisation panel's info line and stored settings, and building,
 * saving and rereading a one-stroke export. The training cases build their TTraining through
 * MakeTraining, where entry 0 of Strokes holds the session average and real strokes run from 1.
 * Header.CurrentStroke is the state these calls share: the CurveBrowser steps move it in place,
 * BrowseState reads it, and DeleteCurve and ExportSource start from it.
 */
#include "windows/charts/curve_browser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <vector>

#include "core/qdUtils.h"
#include "core/untCompute.h"
#include "core/untSave.h"
#include "core/untVes.h"
#include "core/untVtr.h"
#include "platform/inifile.h"
#include "support/test_support.h"

namespace pelm {
namespace {

// A training of `hasData.size()` strokes; stroke i has energy 100 i and length 140 cm,
// curve i the has-data byte given.
TTraining MakeTraining(const std::vector<int>& hasData, int current) {
    // Value-initialised, so fields not set below, such as Modified, PeakForce and Power, start at
    // zero.
    TTraining t{};
    // The loop starts at 1 and reads hasData[i - 1], so SetStrokeCount is expected to leave one
    // more entry than strokes, with entry 0 for the average.
    SetStrokeCount(t, static_cast<int>(hasData.size()));
    for (std::size_t i = 1; i < t.Strokes.size(); ++i) {
        t.Strokes[i].Energy = 100.0f * static_cast<float>(i);
        t.Strokes[i].StrokeLength = 140;
        t.Curves[i].HasData = static_cast<std::uint8_t>(hasData[i - 1]);
        // Every curve is the same ramp 0, 10, 20, … so only HasData tells curves apart.
        for (int k = 0; k < CurveSampleCount; ++k) t.Curves[i].Samples[k] = static_cast<std::uint16_t>(10 * k);
    }
    t.Header.CurrentStroke = current;
    // Active is set so the control flags are enabled; the "not active" case clears it.
    t.Header.Active = 1;
    return t;
}

// ---- Stepping ------------------------------------------------------------------------

TEST(CurveBrowser, SteppingSkipsCurvesWithoutDataAndStopsAtTheEnds) {
    // Curves 1..8; 1, 3, 4 and 8 have no data.
    const std::vector<int> data = {0, 1, 0, 0, 1, 1, 1, 0};
    enum Step { First, Previous, Next, Last };
    const struct {
        Step step;
        int from;
        int to;
    } cases[] = {
        {First, 6, 1},    {First, 1, 1},    {First, 0, 0},      // 0: no stroke current
        {Previous, 5, 2}, {Previous, 2, 1}, {Previous, 1, 1},  // stops at 1 without data
        {Previous, 20, 7},                                     // an index past the strokes
        {Next, 2, 5},     {Next, 7, 8},     {Next, 8, 8},      // stops at Last without data
        {Next, 0, 2},     {Last, 3, 8},     {Last, 8, 8},
    };
    // Each case starts from a fresh training, so no step depends on an earlier one. For example,
    // Previous from 5 skips 4 and 3, which have no data, and lands on 2.
    for (const auto& c : cases) {
        TTraining t = MakeTraining(data, c.from);
        switch (c.step) {
            case First: CurveBrowser::FirstCurve(t); break;
            case Previous: CurveBrowser::PreviousCurve(t); break;
            case Next: CurveBrowser::NextCurve(t); break;
            case Last: CurveBrowser::LastCurve(t); break;
        }
        EXPECT_EQ(int(t.Header.CurrentStroke), c.to) << "step " << c.step << " from " << c.from;
    }
}

// SetCurve trims spaces and takes only whole numbers from 1 to the stroke count (10 here); "0",
// "11", empty, letters and "-3" all return false and leave the current stroke at 4.
TEST(CurveBrowser, CurveNumbersOutsideOneToLastAndNoNumbersChangeNothing) {
    const struct {
        const char* text;
        bool taken;
        int current;
    } cases[] = {
        {"1", true, 1},   {"10", true, 10}, {" 7 ", true, 7}, {"0", false, 4},
        {"11", false, 4}, {"", false, 4},   {"abc", false, 4}, {"-3", false, 4},
    };
    for (const auto& c : cases) {
        TTraining t = MakeTraining(std::vector<int>(10, 1), 4);
        EXPECT_EQ(CurveBrowser::SetCurve(t, std::string_view(c.text)), c.taken) << c.text;
        EXPECT_EQ(int(t.Header.CurrentStroke), c.current) << c.text;
    }
}

TEST(CurveBrowser, PlaybackStepsToLastThenStops) {
    // Play from 1 moves to 2, skips 3 because it has no data, stops at 4, and then reports false
    // without moving.
    TTraining t = MakeTraining({1, 1, 0, 1}, 1);
    EXPECT_TRUE(CurveBrowser::PlayStep(t));
    EXPECT_EQ(int(t.Header.CurrentStroke), 2);
    EXPECT_TRUE(CurveBrowser::PlayStep(t));
    EXPECT_EQ(int(t.Header.CurrentStroke), 4);
    EXPECT_FALSE(CurveBrowser::PlayStep(t));
    EXPECT_EQ(int(t.Header.CurrentStroke), 4);
    // 120 maps to 500 ms, which is 60000 / 120, and 0 gives a full 60000 ms rather than a division
    // by zero.
    EXPECT_EQ(CurveBrowser::PlayIntervalMs(120), 500);
    EXPECT_EQ(CurveBrowser::PlayIntervalMs(0), 60000);
}

// All three buttons are off in mode 1, while the training is inactive, with no current stroke, or
// with a single stroke; mode 2 behaves like mode 0. scrollMin drops to 0 when no stroke is
// current, and scrollMax is the stroke count.
TEST(CurveBrowser, ControlsFollowTheTrainingsState) {
    const struct {
        const char* what;
        int strokes;
        int current;
        bool active;
        std::uint8_t mode;
        bool back, forward, remove;
        int scrollMin, scrollMax;
    } cases[] = {
        {"middle", 10, 5, true, 0, true, true, true, 1, 10},
        {"first", 10, 1, true, 0, false, true, true, 1, 10},
        {"last", 10, 10, true, 0, true, false, true, 1, 10},
        // A file may store a current stroke past the last: Delete takes the last.
        {"past the last", 10, 11, true, 0, true, false, true, 1, 10},
        {"one stroke", 1, 1, true, 0, false, false, false, 1, 1},
        {"none current", 10, 0, true, 0, false, false, false, 0, 10},
        {"no strokes", 0, 0, true, 0, false, false, false, 0, 0},
        {"average mode", 10, 5, true, 1, false, false, false, 1, 10},
        {"interval mode", 10, 5, true, 2, true, true, true, 1, 10},
        {"not active", 10, 5, false, 0, false, false, false, 1, 10},
    };
    for (const auto& c : cases) {
        TTraining t = MakeTraining(std::vector<int>(std::size_t(c.strokes), 1), c.current);
        t.Header.Active = c.active ? 1 : 0;
        t.Header.DisplayMode = c.mode;
        const CurveBrowseState s = BrowseState(&t);
        EXPECT_EQ(s.current, c.current) << c.what;
        EXPECT_EQ(s.last, c.strokes) << c.what;
        EXPECT_EQ(s.canBack, c.back) << c.what;
        EXPECT_EQ(s.canForward, c.forward) << c.what;
        EXPECT_EQ(s.canDelete, c.remove) << c.what;
        EXPECT_EQ(s.canBrowse(), c.back || c.forward) << c.what;
        EXPECT_EQ(s.scrollMin, c.scrollMin) << c.what;
        EXPECT_EQ(s.scrollMax, c.scrollMax) << c.what;
    }
    // With no training at all nothing is enabled and the current stroke reads 0.
    const CurveBrowseState none = BrowseState(nullptr);
    EXPECT_FALSE(none.canBrowse() || none.canDelete);
    EXPECT_EQ(none.current, 0);
}

// ---- Deleting ------------------------------------------------------------------------

TEST(CurveBrowser, DeletingACurveStepsBackAndLeavesItOutOfTheAverage) {
    const struct {
        const char* what;
        std::vector<int> data;
        int current;
        int deleted;
        int shown;
        float averageEnergy;  // the session average of the strokes 2.. with curve data
    } cases[] = {
        // Strokes 2..10 but 5: (2+3+4+6+7+8+9+10) * 100 / 8.
        {"5 of 10", std::vector<int>(10, 1), 5, 5, 4, 612.5f},
        {"to the nearest with data", {1, 1, 0, 0, 1, 1}, 5, 5, 2, 400.0f},  // 2 and 6 left
        {"the first", std::vector<int>(4, 1), 1, 1, 2, 300.0f},
        {"the first, next without data", {1, 0, 1, 1}, 1, 1, 3, 350.0f},
        // Strokes 2..9: (2+...+9) * 100 / 8.
        {"past the last: the last", std::vector<int>(10, 1), 11, 10, 9, 550.0f},
    };
    // Trace "to the nearest with data": stroke 5 is deleted, and 4 and 3 have no data, so 2 is
    // shown. Only 2 and 6 keep data from 2 on, so the average is (200 + 600) / 2 = 400. Stroke 1
    // never counts, even with data.
    for (const auto& c : cases) {
        TTraining t = MakeTraining(c.data, c.current);
        ASSERT_TRUE(CurveBrowser::DeleteCurve(t)) << c.what;
        EXPECT_EQ(int(t.Curves[std::size_t(c.deleted)].HasData), 0) << c.what;
        // Only the curve's HasData is cleared; the stroke's own figures stay in place.
        EXPECT_EQ(float(t.Strokes[std::size_t(c.deleted)].Energy), 100.0f * c.deleted) << c.what;  // the stroke stays
        EXPECT_EQ(int(t.Header.CurrentStroke), c.shown) << c.what;
        EXPECT_FLOAT_EQ(t.Strokes[0].Energy, c.averageEnergy) << c.what;
        // A deletion marks the training modified.
        EXPECT_EQ(int(t.Header.Modified), 1) << c.what;
    }
}

TEST(CurveBrowser, NothingToDeleteWithoutACurrentCurveOrWithOneStroke) {
    // The three cases are no current stroke, a single stroke, and a single stroke with the current
    // index past it; each must leave the flags, the curves and Modified untouched.
    for (const auto& [strokes, current] : {std::pair{10, 0}, std::pair{1, 1}, std::pair{1, 2}}) {
        TTraining t = MakeTraining(std::vector<int>(std::size_t(strokes), 1), current);
        const TTraining before = t;
        EXPECT_FALSE(BrowseState(&t).canDelete);
        EXPECT_FALSE(CurveBrowser::DeleteCurve(t));
        EXPECT_EQ(int(t.Header.Modified), 0);
        EXPECT_EQ(t.Curves.size(), before.Curves.size());
        for (std::size_t i = 0; i < t.Curves.size(); ++i) EXPECT_EQ(int(t.Curves[i].HasData), int(before.Curves[i].HasData));
    }
}

// ---- Normalisation panel -------------------------------------------------------------

TEST(CurveNormalisation, InfoLineAndPanelHeightForEachCombination) {
    const struct {
        bool force, length;
        const char* text;
        int height;  // font height -12: lines of 18 pixels
    } cases[] = {
        {false, false, "", 1},
        {true, false, "Fixed force : 550 N", 18},
        {false, true, "Fixed length : 150 cm", 19},
        {true, true, "Fixed force : 550 N\rFixed length : 150 cm", 36},
    };
    for (const auto& c : cases) {
        CurveNormalisation panel;
        panel.fixedForce = c.force;
        panel.fixedLength = c.length;
        const CurveInfo info = NormalisationInfo(panel, -12);
        EXPECT_EQ(info.text, c.text);
        EXPECT_EQ(info.height, c.height) << c.text;
    }
    // Only fixedForce is set, so the panel has one line of 1.5 × font height, rounded.
    CurveNormalisation both;
    both.fixedForce = true;
    // 1.5 x 13 = 19.5: the half goes to the even neighbour.
    EXPECT_EQ(NormalisationInfo(both, 13).height, 20);
    EXPECT_EQ(NormalisationInfo(both, -11).height, 16);  // 16.5
}

TEST(CurveNormalisation, SettingsKeysWithDefaultsAndRangesKept) {
    IniFile ini;
    CurveNormalisation panel;
    // An empty ini yields both switches off with force 550 and length 150.
    panel.Load(ini, "Session");
    EXPECT_FALSE(panel.fixedForce);
    EXPECT_EQ(panel.force, 550);
    EXPECT_FALSE(panel.fixedLength);
    EXPECT_EQ(panel.length, 150);

    panel.fixedForce = true;
    panel.force = 600;
    panel.length = 120;
    panel.Save(ini, "ForceCurves");
    EXPECT_EQ(ini.readString("ForceCurves", "FixedForce", ""), "1");
    EXPECT_EQ(ini.readString("ForceCurves", "Force", ""), "600");
    EXPECT_EQ(ini.readString("ForceCurves", "FixedLength", ""), "0");
    EXPECT_EQ(ini.readString("ForceCurves", "Length", ""), "120");

    // Values outside the kept ranges are written directly, so Load must clamp force down to 999
    // and length up to 0.
    ini.writeInteger("Session", "Force", 1500);
    ini.writeInteger("Session", "Length", -4);
    CurveNormalisation clamped;
    clamped.Load(ini, "Session");
    EXPECT_EQ(clamped.force, 999);
    EXPECT_EQ(clamped.length, 0);
}

// ---- One-stroke export ---------------------------------------------------------------

// A stroke of 120 cm peaking at 500 N, energy 400 J, with a curve rising in steps of 10 N.
TTraining ExportTraining() {
    // Stroke 2 is the current one and gets its own figures below; strokes 1 and 3 keep
    // MakeTraining's values.
    TTraining t = MakeTraining({1, 1, 1}, 2);
    TVtgStrokeData& s = t.Strokes[2];
    s.StrokeLength = 120;
    s.PeakForce = 500;
    s.Energy = 400;
    s.Power = 250;
    s.StrokeRate = 24;
    s.Time = 5.5f;
    // Capped at 500, the ramp reaches a flat top at k = 50, which the sample-70 check at the end
    // relies on.
    for (int k = 0; k < CurveSampleCount; ++k) t.Curves[2].Samples[k] = static_cast<std::uint16_t>(std::min(10 * k, 500));
    t.Ini.Weight = 82;
    t.Ini.Sprocket = 1;
    // A title is set so the export can be shown to drop it.
    t.Header.Title.set("Not exported");
    return t;
}

std::array<float, CurveSampleCount> Resampled(const TVtgForceCurve& curve, double factor) {
    std::array<std::uint16_t, CurveSampleCount> samples{};
    // The samples are copied out byte-wise because Samples sits in a packed struct, and handing
    // ResampleCurve a reference into it could be misaligned.
    std::memcpy(samples.data(), curve.Samples, sizeof curve.Samples);  // packed member
    std::array<float, CurveSampleCount> out{};
    ResampleCurve(samples, out, factor);
    return out;
}

TEST(StrokeExport, NormalisationRulesForFactorEnergyAndPeak) {
    const TTraining t = ExportTraining();
    const struct {
        const char* what;
        bool fixedLength;
        int length;
        bool fixedForce;
        int force;
        float peak;           // the source stroke's peak force
        double factor;        // the resampling factor expected
        float gain;           // samples and energy scaled by
        float energy;
        float writtenLength;
        bool keepsOthers;     // stroke 1 keeps every field of the source
    } cases[] = {
        {"as it is", false, 150, false, 550, 500, 1.0, 1.0f, 400, 120, true},
        {"120 cm at fixed 150", true, 150, false, 550, 500, 0.8, 1.0f, 500, 150, false},
        {"fixed force 550 on 500", false, 150, true, 550, 500, 1.0, 1.1f, 440, 120, false},
        {"both", true, 150, true, 550, 500, 0.8, 1.1f, 550, 150, false},
        {"peak 0", false, 150, true, 550, 0, 1.0, 0.0f, 0, 120, false},
        {"fixed length 0", true, 0, false, 550, 500, 0.0, 1.0f, 0, 0, false},
    };
    // Worked numbers for the 120 cm, 500 N, 400 J stroke: fixed length 150 gives factor 120/150 =
    // 0.8 and energy 400 × 150/120 = 500; fixed force 550 gives gain 1.1 and energy 440; both give
    // 550. Peak 0 makes the gain 0 and length 0 makes the factor 0. Any normalisation zeroes
    // Power, PeakForce and Time.
    for (const auto& c : cases) {
        TTraining source = t;
        source.Strokes[2].PeakForce = c.peak;
        CurveNormalisation panel;
        panel.fixedLength = c.fixedLength;
        panel.length = c.length;
        panel.fixedForce = c.fixedForce;
        panel.force = c.force;
        const TTraining r = BuildStrokeExport(source, panel);
        ASSERT_EQ(r.Strokes.size(), 2u) << c.what;
        ASSERT_EQ(r.Curves.size(), 2u) << c.what;
        const TVtgStrokeData& s = r.Strokes[1];
        EXPECT_EQ(int(s.StrokeNumber), 1) << c.what;
        EXPECT_FLOAT_EQ(s.StrokeLength, c.writtenLength) << c.what;
        EXPECT_NEAR(s.Energy, c.energy, 1e-3) << c.what;
        EXPECT_EQ(float(s.Power), c.keepsOthers ? 250.0f : 0.0f) << c.what;
        EXPECT_EQ(float(s.PeakForce), c.keepsOthers ? c.peak : 0.0f) << c.what;
        EXPECT_EQ(float(s.Time), c.keepsOthers ? 5.5f : 0.0f) << c.what;
        const auto expected = Resampled(t.Curves[2], c.factor);
        for (int k = 0; k < CurveSampleCount; ++k)
            EXPECT_EQ(int(r.Curves[1].Samples[k]), int(ClampToWord(expected[std::size_t(k)] * c.gain)))
                << c.what << " " << k;
        // The exported curve is written with HasData 0, while the weight is kept and the title is
        // cleared.
        EXPECT_EQ(int(r.Curves[1].HasData), 0) << c.what;
        EXPECT_EQ(int(r.Ini.Weight), 82) << c.what;
        EXPECT_EQ(r.Header.Title.str(), "") << c.what;
    }
    // The flat top of the curve, 500 N, at 550 N.
    CurveNormalisation force;
    force.fixedForce = true;
    // Sample 70 sits on the 500 N top; with length not fixed the factor is 1, so the gain of 1.1
    // makes it 550.
    EXPECT_EQ(int(BuildStrokeExport(t, force).Curves[1].Samples[70]), 550);
}

TEST(StrokeExport, SourceFollowsTheDisplayMode) {
    TTraining t = ExportTraining();
    t.Strokes[0].Energy = 111;
    // Two intervals are made and only interval 1 is filled in, so interval 2 stays zero.
    SetIntervalCount(t, 2);
    t.Intervals[1].Stroke.Energy = 222;
    t.Intervals[1].Curve.Samples[3] = 77;
    const struct {
        std::uint8_t mode;
        int current;
        int interval;
        float energy;
    } cases[] = {
        {0, 2, 0, 400}, {1, 2, 0, 111}, {2, 2, 1, 222},
        {2, 2, 2, 0},   // no such interval: zeros
        {0, 9, 0, 0},   // a current index past the strokes: zeros
        {0, -1, 0, 0},
    };
    // Mode 0 takes the current stroke, mode 1 takes entry 0 (the average), and mode 2 takes the
    // interval at IntervalIndex; an index outside range, including -1, gives an all-zero source.
    for (const auto& c : cases) {
        t.Header.DisplayMode = c.mode;
        t.Header.CurrentStroke = c.current;
        t.Header.IntervalIndex = c.interval;
        EXPECT_EQ(float(ExportSource(t).stroke.Energy), c.energy) << int(c.mode) << " " << c.current << " " << c.interval;
    }
    t.Header.DisplayMode = 2;
    t.Header.IntervalIndex = 1;
    EXPECT_EQ(int(ExportSource(t).curve.Samples[3]), 77);
}

// The default fixed length of 150 turns the 120 cm, 400 J stroke into 150 cm and 500 J, and the
// record must survive the full file size and a reread.
TEST(StrokeExport, WrittenAsAStrokeFileAndReadBack) {
    test::TempFolder folder;
    const std::string name = folder.file("out/stroke.vtr");
    CurveNormalisation panel;
    panel.fixedLength = true;
    const TTraining record = BuildStrokeExport(ExportTraining(), panel);
    ASSERT_TRUE(SaveTrainingAs(name, record, kStrokeContentKind));
    EXPECT_EQ(std::filesystem::file_size(name), static_cast<std::uintmax_t>(VtrFileSize));
    TTraining back{};
    ASSERT_TRUE(ReadVtrFile(name, back));
    ASSERT_EQ(back.Strokes.size(), 2u);
    EXPECT_EQ(int(back.Strokes[1].StrokeNumber), 1);
    EXPECT_FLOAT_EQ(back.Strokes[1].StrokeLength, 150);
    EXPECT_NEAR(back.Strokes[1].Energy, 500, 1e-3);
    EXPECT_EQ(int(back.Ini.Weight), 82);
    // The file keeps a curve in steps of one curve byte.
    for (int k = 0; k < CurveSampleCount; ++k) {
        const int written = record.Curves[1].Samples[k];
        // The file keeps each sample as one curve byte, so the reread value is the written one
        // passed through LegacyCurveByte and scaled back by LegacyCurveUnitN.
        EXPECT_EQ(int(back.Curves[1].Samples[k]), int(ClampToWord(LegacyCurveByte(written) * LegacyCurveUnitN))) << k;
    }
}

}  // namespace
}  // namespace pelm
