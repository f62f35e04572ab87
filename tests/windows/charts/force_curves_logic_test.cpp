// The force curves window's sums without a display: the four averages (which trainings
// and which curves go in, the stretch to the mean length and to the average's sample
// spacing), the browsing controls each item allows, the interval index and a grid row at
// a fixed force and length.
#include "windows/charts/force_curves_logic.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "core/qdUtils.h"
#include "core/untCharts.h"
#include "core/untCompute.h"

namespace pelm {
namespace {

// A training of `strokes` strokes of length 150 cm whose curves are constant: curve i
// holds value(i) in every sample (element 0, the session average, too).
template <typename Value>
TTraining Constant(int strokes, bool active, std::uint8_t mode, int current, Value value) {
    // Value-initialised, so header fields and any curves the loop below does not touch start at
    // zero.
    TTraining t{};
    // Ramp fills index 1 after a count of 1, so element 0 sits ahead of the strokes. The loop
    // below therefore also gives the session average a length and constant samples.
    SetStrokeCount(t, strokes);
    for (std::size_t i = 0; i < t.Strokes.size(); ++i) {
        t.Strokes[i].StrokeLength = 150.0f;
        // Every curve is marked as holding data, element 0 included, because an average reads
        // stroke curves or the session curve depending on its mode.
        t.Curves[i].HasData = 1;
        for (int k = 0; k < CurveSampleCount; ++k)  // packed: no references into it
            t.Curves[i].Samples[k] = static_cast<std::uint16_t>(value(static_cast<int>(i)));
    }
    // Active, mode and current stroke are set last; they decide which curve of this training an
    // average takes, if any.
    t.Header.Active = active ? 1 : 0;
    t.Header.DisplayMode = mode;
    t.Header.CurrentStroke = current;
    return t;
}

// One stroke whose curve rises by 10 N per sample (sample i, from 1, holds 10 i).
TTraining Ramp(float length, int machineModel = 0) {
    TTraining t{};
    SetStrokeCount(t, 1);
    // The machine model sets the sample spacing. Model 2 reads as 4.5 cm per sample in the spacing
    // test, while model 0 needs no spacing change there.
    t.Ini.MachineModel = machineModel;
    t.Header.Active = 1;
    t.Header.CurrentStroke = 1;
    t.Strokes[1].StrokeLength = length;
    t.Curves[1].HasData = 1;
    // Only stroke 1 gets samples and element 0 stays zero, so an average taking this training's
    // session curve would read zeros.
    for (int k = 0; k < CurveSampleCount; ++k) t.Curves[1].Samples[k] = static_cast<std::uint16_t>(10 * (k + 1));
    return t;
}

// Recomputes one stretched curve with the same ResampleCurve the averages use, so expected values
// carry the same interpolation and float rounding as the code under test.
std::array<float, CurveSampleCount> Resampled(const TTraining& t, std::size_t element, double factor) {
    std::array<std::uint16_t, CurveSampleCount> source{};
    // The samples are copied with memcpy rather than bound by reference because the curve storage
    // is packed. The copy size is that of the aligned array, CurveSampleCount words.
    std::memcpy(source.data(), t.Curves[element].Samples, sizeof source);
    std::array<float, CurveSampleCount> out{};
    ResampleCurve(source, out, factor);
    return out;
}

// Every average keeps its result in element 0, the session slot, so the tests read it there.
std::uint16_t Sample(const TTraining& average, int k) { return average.Curves[0].Samples[k]; }

TEST(ForceCurveAverages, AFreshAverageIsAnUncheckedSessionAverageInItsOwnColour) {
    struct Case {
        int id;
        const char* title;
        const char* name;
        TColor color;
    };
    const Case cases[] = {
        {-1, "*Avg. 1 active curves", "Average[1]", 0x0000FF},
        {-2, "*Avg. 2 all curves", "Average[2]", 0x00FF00},
        {-3, "*Avg. 3 all curves in active trainings", "Average[3]", 0x00FFFF},
        {-4, "*Avg. 4 all curves in all trainings", "Average[4]", 0xFF0000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // The training starts active, in stroke mode at stroke 3 with samples of 7. Each check
        // below then shows a field InitAverage resets rather than keeps.
        TTraining average = Constant(5, true, 0, 3, [](int) { return 7; });
        average.Header.PenWidth = 4;
        average.Header.PenStyle = 2;
        InitAverage(average, c.id);
        EXPECT_EQ(average.Header.Title.str(), c.title);
        EXPECT_EQ(AverageTitle(c.id), c.title);
        EXPECT_EQ(average.Header.OrgFileName.str(), c.name);
        EXPECT_EQ(average.Header.FileName.str(), "");
        // These packed header fields are copied into locals because EXPECT_EQ takes its arguments
        // by reference; the unary plus on the stroke length below does the same.
        const TColor color = average.Header.Color;
        const int width = average.Header.PenWidth;
        const int current = average.Header.CurrentStroke;
        EXPECT_EQ(color, c.color);
        EXPECT_EQ(width, 1);
        EXPECT_EQ(average.Header.PenStyle, 0);
        EXPECT_EQ(average.Header.Active, 0);
        EXPECT_EQ(average.Header.DisplayMode, 1);
        EXPECT_EQ(current, 1);
        // Whatever the training held, five strokes here, InitAverage leaves exactly element 0 and
        // one stroke.
        ASSERT_EQ(average.Strokes.size(), 2u);
        ASSERT_EQ(average.Curves.size(), 2u);
        EXPECT_EQ(Sample(average, 0), 0);
        EXPECT_EQ(+average.Strokes[0].StrokeLength, 0.0f);
    }
}

TEST(ForceCurveAverages, EachAverageTakesItsTrainingsAndTheirShownOrSessionCurves) {
    // Element 0 (the session average) holds 1000 times the training's number, stroke i
    // holds 100 times it plus i.
    std::vector<TTraining> trainings = {
        Constant(3, true, 0, 2, [](int i) { return i == 0 ? 1000 : 100 + i; }),   // active, stroke 2: 102
        Constant(3, false, 0, 1, [](int i) { return i == 0 ? 5000 : 200 + i; }),  // inactive, stroke 1: 201
        Constant(3, true, 1, 1, [](int i) { return i == 0 ? 3000 : 300 + i; }),   // active, average mode
        Constant(3, true, 2, 3, [](int i) { return i == 0 ? 4000 : 400 + i; }),   // active, interval mode: 403
        Constant(0, true, 0, 0, [](int) { return 9999; }),                        // no strokes: never
    };
    std::vector<const TTraining*> list;
    for (const TTraining& t : trainings) list.push_back(&t);
    const int ids[] = {-1, -2, -3, -4};
    // The expected means, in the average's own arithmetic (Single sums, rounded to words).
    const float expected[] = {
        (102.0f + 3000.0f + 403.0f) / 3.0f,
        (102.0f + 201.0f + 3000.0f + 403.0f) / 4.0f,
        (1000.0f + 3000.0f + 4000.0f) / 3.0f,
        (1000.0f + 5000.0f + 3000.0f + 4000.0f) / 4.0f,
    };
    // Ids -1 and -2 take the curve each training shows, from active trainings or from all. Ids -3
    // and -4 take element 0, again from active or all. Training 0 shows stroke 2 (102), training 2
    // in session-average mode gives its element 0 (3000), and training 3 in interval mode gives
    // its current stroke 3 (403). The training with no strokes is in none of the sums.
    for (std::size_t k = 0; k < std::size(ids); ++k) {
        const int id = ids[k];
        SCOPED_TRACE(id);
        TTraining average{};
        InitAverage(average, id);
        ComputeAverage(average, id, list);
        const std::uint16_t want = ClampToWord(expected[k]);
        // Constant curves stay constant where the stretch (factor 1 here) keeps them.
        EXPECT_EQ(Sample(average, 0), want);
        EXPECT_EQ(Sample(average, 40), want);
        // Every curve here is 150 cm, so the mean length is 150 and the stretch factor is 1.
        EXPECT_FLOAT_EQ(average.Strokes[0].StrokeLength, 150.0f);
        // The peak force of a constant curve is its single value.
        EXPECT_FLOAT_EQ(average.Strokes[0].PeakForce, static_cast<float>(want));
        // The average's own curve stays marked as holding no data even after it is computed.
        EXPECT_EQ(average.Curves[0].HasData, 0);
    }
    // ClampToWord rounds the float mean to the nearest word rather than truncating: 3505 / 3 =
    // 1168.33 gives 1168 and 8000 / 3 = 2666.67 gives 2667.
    EXPECT_EQ(ClampToWord(expected[0]), 1168);
    EXPECT_EQ(ClampToWord(expected[2]), 2667);
}

TEST(ForceCurveAverages, CurvesAreStretchedToTheMeanLengthAndTheAveragesSpacing) {
    // 140 and 160 cm at 2.0 cm: L = 150, factors 140/150 and 160/150, then the mean.
    const std::vector<TTraining> two = {Ramp(140.0f), Ramp(160.0f)};
    const std::vector<const TTraining*> list = {&two[0], &two[1]};
    TTraining average{};
    InitAverage(average, -1);
    // AverageActiveCurves is called directly instead of through ComputeAverage, after InitAverage
    // has shaped the result.
    AverageActiveCurves(average, list);
    EXPECT_FLOAT_EQ(average.Strokes[0].StrokeLength, 150.0f);
    // The factors come from SafeDivide as a float quotient widened to double, so the reference
    // stretch starts from the same rounded factor as the average.
    const auto a = Resampled(two[0], 1, static_cast<double>(SafeDivide(140.0f, 150.0f)));
    const auto b = Resampled(two[1], 1, static_cast<double>(SafeDivide(160.0f, 150.0f)));
    // Every sample, not just the worked sample 29 below, must equal the rounded mean of the two
    // stretched ramps.
    for (int k = 0; k < CurveSampleCount; ++k)
        EXPECT_EQ(Sample(average, k), ClampToWord(SafeDivide(a[static_cast<std::size_t>(k)] + b[static_cast<std::size_t>(k)], 2.0f)))
            << k;
    // Sample 29 reads the 140 cm ramp at 29 x 14/15 = 27.07 (280.7 N) and the 160 cm one
    // at 29 x 16/15 = 30.93 (319.3 N): mean 300.
    EXPECT_EQ(Sample(average, 29), 300);

    // The slider machine's 4.5 cm samples are brought to 2.0 cm: factor 1 x 2/4.5, so
    // sample 45 reads the ramp at 20 (210 N) and sample 9 at 4 (50 N).
    const TTraining slider = Ramp(150.0f, 2);
    const std::vector<const TTraining*> one = {&slider};
    // The same average object is reused, so AverageAllCurves replaces the two-training result. The
    // length stays 150 because the slider training is 150 cm; only the spacing factor changes.
    AverageAllCurves(average, one);
    EXPECT_EQ(Sample(average, 45), 210);
    EXPECT_EQ(Sample(average, 9), 50);
    EXPECT_FLOAT_EQ(average.Strokes[0].StrokeLength, 150.0f);
}

TEST(ForceCurveAverages, TheShownCurvesNeedACurrentStrokeInEveryMode) {
    // A 160 cm training at stroke 8 always counts; a 140 cm one of 10 strokes counts for
    // averages 1 and 2 only with a current stroke, so their length is 150 with it and 160
    // without. Averages 3 and 4 take both session averages whatever is current.
    struct Case {
        const char* name;
        std::uint8_t mode;
        int current;
        bool shown;
    };
    const Case cases[] = {
        {"strokes, none current", 0, 0, false},
        {"strokes, the first", 0, 1, true},
        {"strokes, the last", 0, 10, true},
        {"strokes, past the last", 0, 11, false},
        {"session average, none current", 1, 0, false},
        {"session average, the first", 1, 1, true},
        {"session average, past the last", 1, 11, true},
        {"interval, none current", 2, 0, false},
        {"interval, the first", 2, 1, true},
    };
    auto withLength = [](float length, std::uint8_t mode, int current) {
        // Ten active strokes of a constant 300 N, so only the lengths tell which trainings an
        // average took.
        TTraining t = Constant(10, true, mode, current, [](int) { return 300; });
        // Every entry gets the length, element 0 included, so the session curve and the stroke
        // curves agree on it.
        for (TVtgStrokeData& s : t.Strokes) s.StrokeLength = length;
        return t;
    };
    const TTraining always = withLength(160.0f, 0, 8);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 140 cm averaged with 160 cm gives 150, while 160 alone gives 160.
        const TTraining other = withLength(140.0f, c.mode, c.current);
        const std::vector<const TTraining*> list = {&other, &always};
        for (int id : {-1, -2, -3, -4}) {
            SCOPED_TRACE(id);
            TTraining average{};
            InitAverage(average, id);
            ComputeAverage(average, id, list);
            // A zero current stroke excludes the training in every mode. Stroke mode also needs it
            // within 1..10, while session-average mode accepts 11, past the last stroke.
            const bool counted = id <= -3 || c.shown;
            EXPECT_FLOAT_EQ(average.Strokes[0].StrokeLength, counted ? 150.0f : 160.0f);
        }
    }
}

TEST(ForceCurveAverages, NoContributingTrainingGivesAZeroCurveOfLengthZero) {
    const TTraining inactive = [] {
        TTraining t = Ramp(150.0f);
        // Inactive, so neither active-only average, 1 or 3, takes it.
        t.Header.Active = 0;
        return t;
    }();
    const std::vector<const TTraining*> list = {&inactive};
    for (int id : {-1, -3}) {
        SCOPED_TRACE(id);
        // Not passed through InitAverage and prefilled with 123 and a 150 cm length. The checks
        // show ComputeAverage clears a previous result when nothing contributes instead of leaving
        // it.
        TTraining average = Constant(1, true, 1, 1, [](int) { return 123; });
        ComputeAverage(average, id, list);
        for (int k = 0; k < CurveSampleCount; ++k) ASSERT_EQ(Sample(average, k), 0) << k;
        EXPECT_EQ(+average.Strokes[0].StrokeLength, 0.0f);
        EXPECT_EQ(+average.Strokes[0].PeakForce, 0.0f);
    }
    TTraining none{};
    InitAverage(none, -4);
    // An empty training list also leaves sample 0 at zero.
    AverageAllSessions(none, {});
    EXPECT_EQ(Sample(none, 0), 0);
}

TEST(ForceCurveControls, WhatEachItemAllows) {
    // strokes, current, mode, intervals, active, average item
    struct Case {
        const char* name;
        int strokes, current;
        std::uint8_t mode;
        int intervals;
        bool active, isAverage;
        ForceCurveControls want;
    };
    // Builds an expected state from a default-constructed ForceCurveControls, so any field a case
    // does not set is expected at its default.
    auto make = [](auto&& set) {
        ForceCurveControls c;
        set(c);
        return c;
    };
    const Case cases[] = {
        {"one stroke", 1, 1, 0, 1, true, false, make([](ForceCurveControls& c) {
             // One stroke and one interval offer only stroke browsing and all curves. The stroke
             // spin box is pinned at 1, with no back, forward or delete.
             c.browseCurvesEnabled = c.browseCurvesChecked = c.allEnabled = true;
             c.curveEdit = c.curveMin = c.curveMax = c.curvePosition = 1;
         })},
        {"middle stroke, three intervals", 10, 5, 0, 3, true, false, make([](ForceCurveControls& c) {
             c.browseCurvesEnabled = c.browseCurvesChecked = c.allEnabled = true;
             c.averageEnabled = c.intervalsEnabled = true;
             // A middle stroke can step both ways and be deleted; ten strokes and three intervals
             // also enable the average and interval views.
             c.canBack = c.canForward = c.canDelete = true;
             c.curveEdit = c.curvePosition = 5;
             c.curveMin = 1;
             c.curveMax = 10;
         })},
        {"last stroke", 10, 10, 0, 1, true, false, make([](ForceCurveControls& c) {
             c.browseCurvesEnabled = c.browseCurvesChecked = c.allEnabled = true;
             // At the last stroke forward is off, and a single interval leaves the interval view
             // disabled.
             c.averageEnabled = c.canBack = c.canDelete = true;
             c.curveEdit = c.curvePosition = c.curveMax = 10;
             c.curveMin = 1;
         })},
        {"interval 2 of 3", 10, 5, 2, 3, true, false, make([](ForceCurveControls& c) {
             // In interval mode stroke browsing stays enabled but unchecked, and the stroke fields
             // keep their defaults. intervalMax 2 is the highest index of three intervals, and
             // intervalPosition follows IntervalIndex 1.
             c.browseCurvesEnabled = c.allEnabled = true;
             c.averageEnabled = c.intervalsEnabled = c.intervalsChecked = true;
             c.intervalMax = 2;
             c.intervalPosition = 1;
         })},
        {"session average", 10, 5, 1, 0, true, false, make([](ForceCurveControls& c) {
             // Session-average mode checks the average option and fills no stroke or interval
             // fields.
             c.browseCurvesEnabled = c.allEnabled = true;
             c.averageEnabled = c.averageChecked = true;
         })},
        {"inactive", 10, 5, 0, 3, false, false, make([](ForceCurveControls& c) {
             // An inactive training enables nothing, yet stroke mode is still checked and the
             // fields still show stroke 5 of 10.
             c.browseCurvesChecked = true;
             c.curveEdit = c.curvePosition = 5;
             c.curveMin = 1;
             c.curveMax = 10;
         })},
        {"an average", 1, 1, 1, 0, true, true, make([](ForceCurveControls& c) {
             // An average item offers only its own average option, checked.
             c.averageEnabled = c.averageChecked = true;
         })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TTraining t = Constant(c.strokes, c.active, c.mode, c.current, [](int) { return 1; });
        SetIntervalCount(t, c.intervals);
        t.Header.IntervalIndex = 1;
        // ShowAllCurves is on, so "all" is checked exactly where it is enabled; the expected state
        // copies that rule in just below.
        t.ShowAllCurves = 1;
        ForceCurveControls want = c.want;
        want.allChecked = want.allEnabled;
        const ForceCurveControls got = ForceCurveControlState(&t, c.isAverage);
        EXPECT_EQ(got.browseCurvesEnabled, want.browseCurvesEnabled);
        EXPECT_EQ(got.browseCurvesChecked, want.browseCurvesChecked);
        EXPECT_EQ(got.averageEnabled, want.averageEnabled);
        EXPECT_EQ(got.averageChecked, want.averageChecked);
        EXPECT_EQ(got.intervalsEnabled, want.intervalsEnabled);
        EXPECT_EQ(got.intervalsChecked, want.intervalsChecked);
        EXPECT_EQ(got.allEnabled, want.allEnabled);
        EXPECT_EQ(got.allChecked, want.allChecked);
        EXPECT_EQ(got.canBack, want.canBack);
        EXPECT_EQ(got.canForward, want.canForward);
        EXPECT_EQ(got.canDelete, want.canDelete);
        EXPECT_EQ(got.curveEdit, want.curveEdit);
        EXPECT_EQ(got.curveMin, want.curveMin);
        EXPECT_EQ(got.curveMax, want.curveMax);
        EXPECT_EQ(got.curvePosition, want.curvePosition);
        EXPECT_EQ(got.intervalMax, want.intervalMax);
        EXPECT_EQ(got.intervalPosition, want.intervalPosition);
    }
    // With no item every view is disabled and browsing is refused.
    const ForceCurveControls none = ForceCurveControlState(nullptr, false);
    EXPECT_FALSE(none.browseCurvesEnabled || none.averageEnabled || none.intervalsEnabled || none.canBrowse());
}

TEST(ForceCurveControls, AnIntervalIndexMustNameOneOfTheIntervals) {
    TTraining t{};
    SetIntervalCount(t, 3);
    t.Header.IntervalIndex = 1;
    // Three intervals give indices 0 to 2, and a rejected index leaves the previous one in place.
    // The cases run in order and build on each other: -1 keeps the starting 1, and 3 keeps the 2
    // set just before.
    const struct {
        int n;
        bool taken;
        int after;
    } cases[] = {{-1, false, 1}, {0, true, 0}, {2, true, 2}, {3, false, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(SetIntervalIndex(t, c.n), c.taken);
        // Copied to a local because the packed field cannot be bound by the reference EXPECT_EQ
        // takes.
        const int index = t.Header.IntervalIndex;
        EXPECT_EQ(index, c.after);
    }
}

TEST(ForceCurveGridRow, FixedForceAndLengthLeaveOnlyTheFiveCurveValues) {
    // Run first, so the parameter definitions exist before the visible list and their formats are
    // read.
    BuildAllParameters();
    const std::vector<int> params = VisibleStrokeParams();
    // Three strokes with the last current; only stroke 3 gets the values the row shows or scales.
    TTraining t = Constant(3, true, 0, 3, [](int) { return 1; });
    TVtgStrokeData& s = t.Strokes[3];
    s.StrokeLength = 120.0f;
    s.Energy = 300.0f;
    s.PeakForce = 500.0f;
    s.PeakForcePos = 50.0f;
    s.PeakForceRel = 41.0f;
    s.Power = 222.0f;
    // Expected cells go through the same formatter as the row, so the comparison is of text, with
    // no numeric tolerance.
    auto text = [](int param, float value) { return FormatParameterValue(GetStrokeParamFormat(param), value); };
    struct Case {
        const char* name;
        CurveNormalisation panel;
        float length, energy, peak, peakPos, relPos;
    };
    const auto panel = [](bool force, bool length) {
        CurveNormalisation p;
        p.fixedForce = force;
        p.fixedLength = length;
        return p;
    };
    const Case cases[] = {
        // Length 150 / 120: energy x 1.25, peak position x 1.25 = 62.5, relative 62.5 / 150.
        {"fixed length", panel(false, true), 150.0f, 375.0f, 500.0f, 62.5f, 62.5f * 100.0f / 150.0f},
        // Force 550 / 500: energy x 1.1.
        {"fixed force", panel(true, false), 120.0f, 300.0f * (550.0f / 500.0f), 550.0f, 50.0f, 41.0f},
        {"both", panel(true, true), 150.0f, 300.0f * (550.0f / 500.0f) * 1.25f, 550.0f, 62.5f, 62.5f * 100.0f / 150.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first cell is the name passed in, followed by one cell per visible parameter in the
        // given order.
        const std::vector<std::string> row = ForceCurveRow(t, "Monday", c.panel, params);
        ASSERT_EQ(row.size(), params.size() + 1);
        EXPECT_EQ(row[0], "Monday");
        for (std::size_t k = 0; k < params.size(); ++k) {
            const int p = params[k];
            SCOPED_TRACE(p);
            // Parameters 6, 10, 14, 15 and 16 carry length, energy, peak force, its position and
            // relative position. With either normalisation on, every other parameter is left
            // blank.
            switch (p) {
                case 6: EXPECT_EQ(row[k + 1], text(p, c.length)); break;
                case 10: EXPECT_EQ(row[k + 1], text(p, c.energy)); break;
                case 14: EXPECT_EQ(row[k + 1], text(p, c.peak)); break;
                case 15: EXPECT_EQ(row[k + 1], text(p, c.peakPos)); break;
                case 16: EXPECT_EQ(row[k + 1], text(p, c.relPos)); break;
                default: EXPECT_EQ(row[k + 1], ""); break;
            }
        }
    }
    // Without normalisation every cell shows the current stroke, the last one here.
    const std::vector<std::string> plain = ForceCurveRow(t, "Monday", CurveNormalisation{}, params);
    for (std::size_t k = 0; k < params.size(); ++k)
        EXPECT_EQ(plain[k + 1], FormatStrokeParam(s, params[k], t.Ini)) << params[k];
    // An interval index that names no interval shows a zero stroke.
    t.Header.DisplayMode = 2;
    t.Header.IntervalIndex = 4;
    // Every cell then equals the format of a value-initialised stroke.
    const std::vector<std::string> zero = ForceCurveRow(t, "Monday", CurveNormalisation{}, params);
    for (std::size_t k = 0; k < params.size(); ++k)
        EXPECT_EQ(zero[k + 1], FormatStrokeParam(TVtgStrokeData{}, params[k], t.Ini)) << params[k];
}

}  // namespace
}  // namespace pelm
