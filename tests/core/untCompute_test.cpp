/*
 * Tests the training computations with table-driven gtest cases. They cover field selectors by
 * interval and limit kind, half-to-even rounding to whole numbers and eighths, and force-curve
 * analysis (stroke length, peak force, resampling). They also cover the session average built from
 * the strokes after the first, and the sizing of the stroke, curve and interval arrays. Most tests
 * fill a value-initialised record, call one function, and compare packed fields through Get or
 * whole records through SameBytes. Stroke and curve arrays keep element 0 apart: the helpers place
 * strokes at index 1 onward, and the average writes its result into element 0.
 */
#include "core/untCompute.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "core/qdUtils.h"
#include "support/test_support.h"

namespace pelm {
namespace {

using test::SameBytes;

// NaN and infinities are fed in wherever a function must cope with non-finite Singles; NaN results
// are checked with std::isnan, since NaN never compares equal.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Packed fields cannot bind to the references gtest takes; pass them on as values.
template <typename T>
T Get(T packedField) {
    return packedField;
}

// Copies at most CurveSampleCount samples, so a longer vector is cut off; samples not given stay 0
// from the value-initialisation, and StrokeNumber stays 0 unless a test sets it.
TVtgForceCurve MakeCurve(const std::vector<std::uint16_t>& samples, std::uint8_t hasData = 1) {
    TVtgForceCurve curve{};
    curve.HasData = hasData;
    for (std::size_t i = 0; i < samples.size() && i < CurveSampleCount; ++i)
        curve.Samples[i] = samples[i];
    return curve;
}

// memcpy of the whole Samples array gives exactly CurveSampleCount words and avoids binding
// references to the packed array, so comparisons always cover every sample, not just the ones a
// test set.
std::vector<std::uint16_t> SamplesOf(const TVtgForceCurve& curve) {
    std::vector<std::uint16_t> out(CurveSampleCount);
    std::memcpy(out.data(), curve.Samples, sizeof curve.Samples);
    return out;
}

// ---- Selectors --------------------------------------------------------------------

TEST(TrainingSelectors, PickTheValueOfTheKindAndZeroOutsideTheRange) {
    // Each group of fields gets its own tens digit (work 1x, rest 2x, limit 3x, stroke 4x), so a
    // selector that reads the wrong field or group shows up as a wrong digit.
    TVtgIni ini{};
    ini.WorkStrokes = 11; ini.WorkEnergy = 12; ini.WorkDistance = 13; ini.WorkTime = 14;
    ini.RestStrokes = 21; ini.RestEnergy = 22; ini.RestDistance = 23; ini.RestTime = 24;
    ini.LimitStrokes = 31; ini.LimitEnergy = 32; ini.LimitDistance = 33; ini.LimitTime = 34;
    ini.LimitIntervals = 35;
    TVtgStrokeData stroke{};
    stroke.StrokeNumber = 41; stroke.EnergySum = 42.5f; stroke.Distance = 43.5f;
    stroke.Time = 44.5f; stroke.IntervalNumber = 45;

    // One row holds the expected results of all five selectors for one kind; kinds 0 to 3 pick the
    // strokes, energy, distance and time fields, and kinds 7 and -1 lie outside the range and must
    // give 0.
    struct Case {
        int kind;
        double strokeByInterval, workTarget, restTarget, strokeByWorkout;
        int workoutTarget;
    };
    const Case cases[] = {
        {0, 41, 11, 21, 41, 31},
        {1, 42.5, 12, 22, 42.5, 32},
        {2, 43.5, 13, 23, 43.5, 33},
        {3, 44.5, 14, 24, 44.5, 34},
        {4, 0, 0, 0, 45, 35},  // intervals exist only as a session limit
        {7, 0, 0, 0, 0, 0},
        {-1, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.kind));
        // The same kind goes into both IntervalBy and LimitKind, so one row checks the interval
        // selectors and the workout selectors together.
        ini.IntervalBy = c.kind;
        ini.LimitKind = c.kind;
        EXPECT_EQ(GetStrokeValueByIntervalKind(stroke, ini), c.strokeByInterval);
        EXPECT_EQ(GetWorkPeriodTarget(ini), c.workTarget);
        EXPECT_EQ(GetRestPeriodTarget(ini), c.restTarget);
        EXPECT_EQ(GetStrokeValueByWorkoutKind(stroke, ini), c.strokeByWorkout);
        EXPECT_EQ(GetWorkoutTarget(ini), c.workoutTarget);
    }
}

TEST(TrainingSelectors, ZeroPowerMeansExactlyZero) {
    // Only an exact zero counts: -0.0 compares equal to 0.0, a tiny 1e-30 does not, and NaN fails
    // every comparison, so it is not zero either.
    struct Case { float power; bool zero; };
    const Case cases[] = {
        {0.0f, true}, {-0.0f, true}, {1e-30f, false}, {-1.0f, false}, {kNaN, false}};
    for (const Case& c : cases) {
        TVtgStrokeData s{};
        s.Power = c.power;
        EXPECT_EQ(IsZeroPowerStroke(s), c.zero) << c.power;
    }
}

TEST(TrainingSelectors, SampleSpacingFollowsMachineThenSprocket) {
    // The machine model is checked first: model 2 gives 4.5 whatever the sprocket; otherwise a
    // nonzero sprocket (1 or 5 here) gives 2.2 and sprocket 0 gives 2.0.
    struct Case { int model, sprocket; double spacing; };
    const Case cases[] = {
        {2, 0, 4.5}, {2, 1, 4.5}, {0, 1, 2.2}, {3, 5, 2.2}, {1, 0, 2.0}, {0, 0, 2.0}};
    for (const Case& c : cases) {
        TVtgIni ini{};
        ini.MachineModel = c.model;
        ini.Sprocket = c.sprocket;
        EXPECT_EQ(GetCurveSampleSpacing(ini), c.spacing) << c.model << "/" << c.sprocket;
    }
}

// ---- Rounding ---------------------------------------------------------------------

TEST(TrainingRounding, HalvesGoToEvenAndEighthsRoundTheSameWay) {
    // Eighths are rounded as the whole rounding of eight times the value: 0.07 × 8 = 0.56 → 1 →
    // 0.125, 0.0625 × 8 = 0.5 → 0 (even), and 0.1875 × 8 = 1.5 → 2 → 0.25.
    struct Case { const char* what; float in; float whole; float eighth; };
    // The 0.49999997 row catches a round-by-adding-a-half, which in Singles would give 1. The 3e38
    // row needs the eighth rounding to avoid the overflow of 8 × 3e38 past the Single range.
    const Case cases[] = {
        {"half down to even", 2.5f, 2.0f, 2.5f},
        {"half up to even", 3.5f, 4.0f, 3.5f},
        {"negative half", -2.5f, -2.0f, -2.5f},
        {"eighth rounds up", 0.07f, 0.0f, 0.125f},
        {"half of an eighth to even", 0.0625f, 0.0f, 0.0f},
        {"three sixteenths to even", 0.1875f, 0.0f, 0.25f},
        {"largest below a half", 0.49999997f, 0.0f, 0.5f},
        {"huge stays, no overflow of 8x", 3e38f, 3e38f, 3e38f},
        {"infinity passes", kInf, kInf, kInf},
        {"minus infinity passes", -kInf, -kInf, -kInf},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(RoundToWhole(c.in), c.whole);
        EXPECT_EQ(RoundToEighth(c.in), c.eighth);
    }
    EXPECT_TRUE(std::isnan(RoundToWhole(kNaN)));
    EXPECT_TRUE(std::isnan(RoundToEighth(kNaN)));
}

TEST(TrainingRounding, RoundToWholeAgreesWithPythonsHalfEvenRound) {
    // Runs the reference script through popen with two arguments; the second matches the 10000
    // lines counted below. PELM_SOURCE_DIR locates the script from the source tree.
    const std::string cmd = std::string("python3 '") + PELM_SOURCE_DIR +
                            "/tests/tools/round_reference.py' 20261214 10000";
    FILE* pipe = popen(cmd.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char line[256];
    int count = 0;
    int mismatches = 0;
    // Each line holds an input and Python's half-even result; strtod reads the first number and
    // leaves end after it, where the second strtod starts.
    while (std::fgets(line, sizeof line, pipe)) {
        char* end = nullptr;
        const double value = std::strtod(line, &end);
        const double expected = std::strtod(end, nullptr);
        const float in = static_cast<float>(value);
        // The input must be exactly a Single so that the script and RoundToWhole round the same
        // number; a double that narrows differently would make a mismatch meaningless.
        ASSERT_EQ(static_cast<double>(in), value) << "not a Single: " << line;
        ++count;
        // ++mismatches runs only after a mismatch, so every mismatch is counted but just the first
        // five are reported, which keeps a broken rounding from flooding the output.
        if (static_cast<double>(RoundToWhole(in)) != expected && ++mismatches <= 5)
            ADD_FAILURE() << "RoundToWhole(" << line << ") gave " << RoundToWhole(in);
    }
    // A nonzero pclose status means the script failed, and its output cannot be trusted as a
    // reference.
    ASSERT_EQ(pclose(pipe), 0);
    EXPECT_EQ(count, 10000);
    EXPECT_EQ(mismatches, 0);
}

TEST(TrainingRounding, StrokeCopyRoundsEachSingleByItsGroupAndKeepsTheWords) {
    enum Rounding { Whole, Eighth };
    struct Field { const char* name; std::size_t offset; Rounding rounding; };
    // Offsets and rounding group of every Single in the stroke record, so the test can write and
    // read the packed fields by address.
    const Field fields[] = {
        {"Power", offsetof(TVtgStrokeData, Power), Whole},
        {"AveragePower", offsetof(TVtgStrokeData, AveragePower), Whole},
        {"StrokeRate", offsetof(TVtgStrokeData, StrokeRate), Whole},
        {"Target", offsetof(TVtgStrokeData, Target), Whole},
        {"Time", offsetof(TVtgStrokeData, Time), Eighth},
        {"StrokeLength", offsetof(TVtgStrokeData, StrokeLength), Whole},
        {"Distance", offsetof(TVtgStrokeData, Distance), Eighth},
        {"Time500", offsetof(TVtgStrokeData, Time500), Eighth},
        {"Energy", offsetof(TVtgStrokeData, Energy), Whole},
        {"EnergySum", offsetof(TVtgStrokeData, EnergySum), Eighth},
        {"Pulse", offsetof(TVtgStrokeData, Pulse), Whole},
        {"WorkPerPulse", offsetof(TVtgStrokeData, WorkPerPulse), Eighth},
        {"PeakForce", offsetof(TVtgStrokeData, PeakForce), Whole},
        {"PeakForcePos", offsetof(TVtgStrokeData, PeakForcePos), Whole},
        {"PeakForceRel", offsetof(TVtgStrokeData, PeakForceRel), Whole},
        {"DriveRecoveryRatio", offsetof(TVtgStrokeData, DriveRecoveryRatio), Eighth},
        {"KValue", offsetof(TVtgStrokeData, KValue), Eighth},
        {"DriveTime", offsetof(TVtgStrokeData, DriveTime), Eighth},
        {"DistancePerStroke", offsetof(TVtgStrokeData, DistancePerStroke), Eighth},
    };
    // 19 Singles and 4 words make up the whole record.
    ASSERT_EQ(std::size(fields) * 4 + 4 * 2, sizeof(TVtgStrokeData));

    // The four word fields get distinctive nonzero values; the rounding copy must carry them over
    // unchanged, which the byte comparison below checks.
    TVtgStrokeData source{};
    source.StrokeNumber = 513;
    source.IntervalNumber = 7;
    source.IntervalCountdown = 65000;
    source.IntervalPower = 301;
    TVtgStrokeData expected = source;
    for (std::size_t i = 0; i < std::size(fields); ++i) {
        // For field i the input is i + 0.3: whole rounding gives i, and eighths give round(8i +
        // 2.4) = 8i + 2, i.e. i + 0.25; for i = 4, 4.3 → 34.4 eighths → 34 → 4.25.
        const float in = static_cast<float>(i) + 0.3f;  // whole: i, eighth: i + 0.25
        const float out = static_cast<float>(i) + (fields[i].rounding == Whole ? 0.0f : 0.25f);
        // memcpy by offset writes into the packed record without taking a reference to a
        // misaligned float.
        std::memcpy(reinterpret_cast<char*>(&source) + fields[i].offset, &in, 4);
        std::memcpy(reinterpret_cast<char*>(&expected) + fields[i].offset, &out, 4);
    }
    // Kept to prove that RoundStrokeData reads its source without changing it.
    const TVtgStrokeData original = source;

    TVtgStrokeData dest{};
    RoundStrokeData(source, dest);
    for (const Field& f : fields) {
        float got, want;
        std::memcpy(&got, reinterpret_cast<const char*>(&dest) + f.offset, 4);
        std::memcpy(&want, reinterpret_cast<const char*>(&expected) + f.offset, 4);
        EXPECT_EQ(got, want) << f.name;
    }
    // A whole-record byte comparison also covers the word fields and any bytes between the
    // Singles.
    EXPECT_TRUE(SameBytes(dest, expected));
    EXPECT_TRUE(SameBytes(source, original));

    // Source and destination may be the same object; the in-place call must give the same record
    // as the copy.
    RoundStrokeData(source, source);  // in place
    EXPECT_TRUE(SameBytes(source, expected));
}

TEST(TrainingRounding, WorkoutSummaryCopyRoundsAllFourToEighths) {
    // In eighths: 1234.56 → 9876.48 → 9876 → 1234.5; 300.07 → 2400.56 → 2401 → 300.125; and 45.3 →
    // 362.4 → 362 → 45.25.
    const TVtgWorkout source{1234.56f, 300.07f, 45.3f, 151.0625f};
    TVtgWorkout dest{};
    RoundWorkoutSummary(source, dest);
    EXPECT_EQ(Get(dest.Distance), 1234.5f);
    EXPECT_EQ(Get(dest.Time), 300.125f);
    EXPECT_EQ(Get(dest.Energy), 45.25f);
    EXPECT_EQ(Get(dest.AveragePower), 151.0f);  // 1208.5 eighths, half to even
}

// ---- Force-curve analysis ---------------------------------------------------------

TEST(TrainingCurveAnalysis, StrokeLengthIsTheDistanceToTheFirstLowestSample) {
    // Position 31 is index 30; with spacing 2.0 for the small sprocket the length is 30 × 2.0 = 60
    // cm, and 30 × 2.2 = 66 cm for the big one.
    std::vector<std::uint16_t> firstZeroAt31(CurveSampleCount, 0);
    for (int i = 0; i < 30; ++i) firstZeroAt31[i] = 300;
    // A V with its lowest value 50 at index 39, so the lowest sample need not be zero: 39 × 2.0 =
    // 78 cm.
    std::vector<std::uint16_t> valleyAt40(CurveSampleCount);
    for (int i = 0; i < CurveSampleCount; ++i)
        valleyAt40[i] = static_cast<std::uint16_t>(50 + 5 * std::abs(i - 39));
    // Two equal lows at indexes 19 and 59; the earlier wins, giving 19 × 2.0 = 38 cm.
    std::vector<std::uint16_t> twoLows(CurveSampleCount, 400);
    twoLows[19] = 10;
    twoLows[59] = 10;

    struct Case {
        const char* what;
        std::vector<std::uint16_t> samples;
        bool big;
        double lengthCm;
    };
    // The last two rows set the 780 N bound: with every sample above it the index is -1 (-2 cm),
    // while samples of exactly 780 N count, so index 0 gives 0 cm.
    const Case cases[] = {
        {"first 0 N at 31, small sprocket", firstZeroAt31, false, 60.0},
        {"first 0 N at 31, big sprocket", firstZeroAt31, true, 66.0},
        {"lowest value not zero, at 40", valleyAt40, false, 78.0},
        {"equal lows: the earlier one", twoLows, false, 38.0},
        {"all above 780 N: minus one spacing", std::vector<std::uint16_t>(80, 800), false, -2.0},
        {"all exactly 780 N: the first sample", std::vector<std::uint16_t>(80, 780), true, 0.0},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(EstimateStrokeLength(MakeCurve(c.samples), c.big), c.lengthCm, 1e-9) << c.what;
    }
}

TEST(TrainingCurveAnalysis, PeakForceTakesTheMiddleOfItsPlateau) {
    // Positions are 1-based here: 300 N at positions 5 to 20 with a 500 N plateau at 10 to 14,
    // whose middle, position 12, gives 12 × 2.0 = 24 cm small and 12 × 2.2 = 26.4 cm big.
    std::vector<std::uint16_t> plateau(CurveSampleCount, 0);
    for (int pos = 5; pos <= 20; ++pos) plateau[pos - 1] = 300;
    for (int pos = 10; pos <= 14; ++pos) plateau[pos - 1] = 500;
    std::vector<std::uint16_t> twoPeaks(CurveSampleCount, 100);
    twoPeaks[9] = 600;
    twoPeaks[19] = 600;

    struct Case {
        const char* what;
        std::vector<std::uint16_t> samples;
        bool big;
        float strokeLength;
        float force, position, relative;
    };
    // The relative position is 100 × position / stroke length: 100 × 24 / 120 = 20, and for the
    // peaks at 10 and 20 the middle 15 gives 30 cm and 100 × 30 / 150 = 20.
    const Case cases[] = {
        {"plateau 10..14, small", plateau, false, 120.0f, 500.0f, 24.0f, 20.0f},
        {"plateau 10..14, big", plateau, true, 132.0f, 500.0f, 26.4f, 20.0f},
        // Equal peaks apart still count as one plateau: the middle lies between them.
        {"equal peaks at 10 and 20", twoPeaks, false, 150.0f, 600.0f, 30.0f, 20.0f},
        {"zero curve", std::vector<std::uint16_t>(80, 0), false, 150.0f, 0.0f, 0.0f, 0.0f},
        {"zero stroke length", plateau, false, 0.0f, 500.0f, 24.0f, 0.0f},
        {"stroke length NaN", plateau, false, kNaN, 500.0f, 24.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TVtgStrokeData stroke{};
        stroke.StrokeLength = c.strokeLength;
        // Energy is set to a marker value to show ComputePeakForce writes only the three peak
        // fields.
        stroke.Energy = 77.0f;
        ComputePeakForce(stroke, MakeCurve(c.samples), c.big);
        EXPECT_EQ(Get(stroke.PeakForce), c.force);
        EXPECT_NEAR(Get(stroke.PeakForcePos), c.position, 1e-5);
        EXPECT_NEAR(Get(stroke.PeakForceRel), c.relative, 1e-4);
        EXPECT_EQ(Get(stroke.Energy), 77.0f);
    }
}

TEST(TrainingCurveAnalysis, ResampleInterpolatesAndFlattensOneSampleSteps) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        std::vector<std::uint16_t> source;
        double factor;
        std::vector<float> expected;
    };
    // In the first row a sample equal to its successor is replaced: the 20 at index 2 becomes 15,
    // halfway between 10 and 20, and the run of 40s becomes 35 and 37.5, each using the value just
    // replaced.
    const Case cases[] = {
        {"factor 1 keeps the source but flattens steps",
         {0, 10, 20, 20, 30, 40, 40, 40, 0, 0}, 1.0,
         {0, 10, 15, 20, 30, 35, 37.5f, 40, 0, 0}},
        {"the last two samples are never flattened", {5, 7, 9, 9}, 1.0, {5, 7, 9, 9}},
        {"factor 0.5 interpolates", {0, 10, 20, 30, 40, 50}, 0.5, {0, 5, 10, 15, 20, 25}},
        {"whole positions past the end give 0", {0, 10, 20, 30, 40, 50}, 2.0, {0, 20, 40, 0, 0, 0}},
        {"fractions past the end take the last",
         {0, 10, 20, 30, 40, 50}, 1.5, {0, 15, 30, 45, 0, 50}},
        {"negative factor, absolute values", {4, 10, 20, 30, 40, 50}, -0.5, {4, 1, 0, 2, 0, 2}},
        {"NaN factor counts as 1", {1, 2, 3, 4}, std::nan(""), {1, 2, 3, 4}},
        {"infinite factor counts as 1", {1, 2, 3, 4}, inf, {1, 2, 3, 4}},
        {"positions beyond any integer", {3, 4, 5, 6}, 1e308, {3, 0, 6, 6}},
        {"negative positions beyond any integer", {3, 4, 5, 6}, -1e308, {3, 0, kInf, kInf}},
        {"negative zero counts as 0", {7, 1, 2, 3}, -0.0, {7, 7, 7, 7}},
        {"a zero run after the drive, shorter", {0, 8, 16, 8, 0, 0, 0, 0}, 0.75,
         {0, 6, 12, 14, 8, 2, 0, 0}},
        {"a zero run after the drive, longer", {0, 8, 16, 8, 0, 0, 0, 0}, 1.25,
         {0, 10, 12, 2, 0, 0, 0, 0}},
        // Positions just below 1e9 and just above it follow the same rules.
        {"large positions between samples", {1, 2, 3, 4}, 333333333.25, {1, 2.5f, 4, 4}},
        {"larger positions, whole and between", {1, 2, 3, 4}, 400000000.5, {1, 4, 0, 4}},
        {"empty curve", {}, 1.0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Filling with -1 shows any element the resampling fails to write.
        std::vector<float> dest(c.source.size(), -1.0f);
        ResampleCurve(c.source, dest, c.factor);
        EXPECT_EQ(dest, c.expected);
    }

    // A destination of another length than the source is not written at all.
    const std::vector<std::uint16_t> source{1, 2, 3};
    std::vector<float> shorter{-1.0f, -1.0f};
    ResampleCurve(source, shorter, 1.0);
    EXPECT_EQ(shorter, (std::vector<float>{-1.0f, -1.0f})) << "lengths differ: left untouched";
}

// ---- Session average ----------------------------------------------------------------

struct Session {
    // Element 0 of both vectors is the output slot of the average; Add inserts it before the first
    // stroke, so stroke n sits at index n.
    std::vector<TVtgStrokeData> strokes;
    std::vector<TVtgForceCurve> curves;

    void Add(float energy, float length, const TVtgForceCurve& curve) {
        if (strokes.empty()) {
            strokes.emplace_back();
            curves.emplace_back();
        }
        TVtgStrokeData s{};
        // StrokeNumber and Time equal the stroke's index, so they are nonzero for every stroke and
        // show whether the average copies fields it should leave at 0.
        s.StrokeNumber = static_cast<std::uint16_t>(strokes.size());
        s.Energy = energy;
        s.StrokeLength = length;
        s.Time = static_cast<float>(strokes.size());
        strokes.push_back(s);
        curves.push_back(curve);
    }
    // The readers' call: element 0 of the arrays is the output.
    void Average(bool big) {
        // The output records are also element 0 of the input vectors, so ComputeAverageStroke must
        // cope with its output aliasing its input.
        ComputeAverageStroke(strokes, curves, big, strokes[0], curves[0]);
    }
};

TEST(TrainingAverage, NoStrokesGivesAnEmptyAverage) {
    Session s;
    // Only element 0 exists, holding a nonzero energy and a curve, so the average of no strokes
    // must clear both records completely.
    s.strokes.assign(1, TVtgStrokeData{});
    s.curves.assign(1, MakeCurve({100, 200}));
    s.strokes[0].Energy = 5.0f;
    s.Average(false);
    const TVtgStrokeData zeroStroke{};
    const TVtgForceCurve zeroCurve{};
    EXPECT_TRUE(SameBytes(s.strokes[0], zeroStroke));
    EXPECT_TRUE(SameBytes(s.curves[0], zeroCurve));
}

TEST(TrainingAverage, OneStrokeIsCopiedWithOnlyThePeakRecomputed) {
    Session s;
    std::vector<std::uint16_t> samples(CurveSampleCount, 0);
    samples[9] = 400;  // position 10
    TVtgForceCurve curve = MakeCurve(samples);
    curve.StrokeNumber = 1;
    s.Add(321.5f, 140.0f, curve);
    // Stale peak values on the only stroke; the copy must replace them from the curve while
    // keeping other fields such as Pulse.
    s.strokes[1].PeakForce = 999.0f;  // stale values the average must not keep
    s.strokes[1].PeakForcePos = 99.0f;
    s.strokes[1].PeakForceRel = 9.0f;
    s.strokes[1].Pulse = 151.0f;
    s.Average(false);

    TVtgStrokeData expected = s.strokes[1];
    expected.PeakForce = 400.0f;
    // Sample 400 at position 10 gives 10 × 2.0 = 20 cm and a relative position of 100 × 20 / 140 ≈
    // 14.29.
    expected.PeakForcePos = 20.0f;
    expected.PeakForceRel = static_cast<float>(100.0 * 20.0 / 140.0);
    EXPECT_TRUE(SameBytes(s.strokes[0], expected));
    // With a single stroke the curve is copied byte for byte, StrokeNumber 1 and HasData 1
    // included, unlike the multi-stroke average below.
    EXPECT_TRUE(SameBytes(s.curves[0], s.curves[1]));
}

TEST(TrainingAverage, UsesOnlyStrokesAfterTheFirstWhoseCurveHasData) {
    Session s;
    std::vector<std::uint16_t> samples(CurveSampleCount, 0);
    const std::uint16_t head[] = {0, 10, 15, 15, 40, 43, 43, 30};
    std::copy(std::begin(head), std::end(head), samples.begin());
    // Stroke 1 never enters the average, and stroke 2's curve has no data, so stroke 3 is the only
    // one counted; its factor is 150 / 150 = 1.
    s.Add(999.0f, 200.0f, MakeCurve(std::vector<std::uint16_t>(80, 700)));     // stroke 1: left out
    s.Add(888.0f, 100.0f, MakeCurve(std::vector<std::uint16_t>(80, 600), 0));  // no curve data
    s.Add(500.0f, 150.0f, MakeCurve(samples));
    s.Average(false);

    // Factor 1: the stroke's own curve with the steps flattened (12.5 and 41.5, halves to
    // even), converted to words.
    std::vector<std::uint16_t> want(CurveSampleCount, 0);
    const std::uint16_t wantHead[] = {0, 10, 12, 15, 40, 42, 43, 30};
    std::copy(std::begin(wantHead), std::end(wantHead), want.begin());
    EXPECT_EQ(SamplesOf(s.curves[0]), want);
    // An averaged curve carries no stroke number and HasData 0, even when it comes from one
    // counted stroke.
    EXPECT_EQ(Get(s.curves[0].StrokeNumber), 0);
    EXPECT_EQ(Get(s.curves[0].HasData), 0);

    TVtgStrokeData expected{};
    expected.Energy = 500.0f;
    expected.StrokeLength = 150.0f;
    // The peak comes from the flattened curve: 43 remains only at position 7, giving 7 × 2.0 = 14
    // cm and 100 × 14 / 150 ≈ 9.33.
    expected.PeakForce = 43.0f;
    expected.PeakForcePos = 14.0f;  // position 7
    expected.PeakForceRel = static_cast<float>(100.0 * 14.0 / 150.0);
    EXPECT_TRUE(SameBytes(s.strokes[0], expected));
}

TEST(TrainingAverage, AveragesEnergyLengthAndCurvesOfTheCountedStrokes) {
    Session s;
    std::vector<std::uint16_t> rampA(CurveSampleCount), rampB(CurveSampleCount);
    for (int i = 0; i < CurveSampleCount; ++i) {
        rampA[i] = static_cast<std::uint16_t>(10 * i);
        rampB[i] = static_cast<std::uint16_t>(20 * i);
    }
    // Stroke 1 is left out; the two counted strokes have equal lengths, so both factors are 130 /
    // 130 = 1 and the ramps, with no equal neighbours, pass through unchanged.
    s.Add(50.0f, 90.0f, MakeCurve(rampB));  // stroke 1: left out
    s.Add(100.1f, 130.0f, MakeCurve(rampA));
    s.Add(200.2f, 130.0f, MakeCurve(rampB));
    s.Average(true);

    // (100.1 + 200.2) / 2 = 150.15, and the mean of 10i and 20i is 15i.
    EXPECT_NEAR(Get(s.strokes[0].Energy), 150.15, 1e-4);
    EXPECT_NEAR(Get(s.strokes[0].StrokeLength), 130.0, 1e-4);
    std::vector<std::uint16_t> mean(CurveSampleCount);
    for (int i = 0; i < CurveSampleCount; ++i) mean[i] = static_cast<std::uint16_t>(15 * i);
    EXPECT_EQ(SamplesOf(s.curves[0]), mean);
    // The peak is the last sample, 15 × 79 = 1185 N, at position 80, i.e. 80 × 2.2 = 176 cm with
    // the big sprocket.
    EXPECT_EQ(Get(s.strokes[0].PeakForce), 15.0f * 79);
    EXPECT_NEAR(Get(s.strokes[0].PeakForcePos), 80 * 2.2, 1e-4);
    EXPECT_EQ(Get(s.strokes[0].Time), 0.0f) << "fields outside the average stay 0";
}

// The session curve must equal the mean of the curves ResampleCurve hands out, each
// narrowed to Singles, however the average gets there. Curves end in zero runs of
// different lengths and have flat tops; the lengths give factors above and below 1,
// estimated and replaced lengths, and factors outside the usual range.
TEST(TrainingAverage, CurveIsTheMeanOfTheResampledCurves) {
    struct Case {
        const char* what;
        std::vector<float> lengths;  // strokes 2..n
    };
    const Case cases[] = {
        {"measured lengths", {131.3f, 142.7f, 150.1f, 127.9f, 139.0f}},
        {"estimated, zero and NaN lengths", {-5.0f, 0.0f, kNaN, 140.0f}},
        {"a negative average gives negative factors", {-1e30f, 10.0f, 20.0f}},
        {"a tiny average gives huge factors", {-1e30f, 1e30f, 1e-3f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Session s;
        s.Add(1.0f, 100.0f, MakeCurve(std::vector<std::uint16_t>(80, 900)));  // left out
        for (std::size_t i = 0; i < c.lengths.size(); ++i) {
            std::vector<std::uint16_t> samples(CurveSampleCount, 0);
            // Each stroke's drive is 7 samples longer than the one before, so the curves end in
            // zero runs of different lengths.
            const int drive = 45 + 7 * static_cast<int>(i);
            for (int k = 1; k < drive; ++k)
                samples[k] = static_cast<std::uint16_t>(k < drive / 2 ? 37 * k : 37 * (drive - k));
            for (int k = drive / 2 - 2; k <= drive / 2 + 2; ++k) samples[k] = 700;  // flat top
            s.Add(100.0f, c.lengths[i], MakeCurve(samples));
        }
        // A copy of the last stroke whose curve has no data and is full of 65535; counting it
        // would change both the length average and the curve sum.
        s.strokes.push_back(s.strokes.back());  // a stroke without curve data
        s.curves.push_back(MakeCurve(std::vector<std::uint16_t>(80, 65535), 0));
        s.Average(false);

        const float average = s.strokes[0].StrokeLength;
        std::vector<float> sum(CurveSampleCount, 0.0f);
        // Index 0 is the output, index 1 the stroke left out, and the last index the stroke
        // without curve data, so only the measured strokes are summed.
        for (std::size_t i = 2; i + 1 < s.strokes.size(); ++i) {
            float length = s.strokes[i].StrokeLength;
            // The reference model: a negative length is replaced by the estimate from the curve
            // with the small sprocket, as Average(false) asks.
            if (length < 0.0f)
                length = static_cast<float>(EstimateStrokeLength(s.curves[i], false));
            // The negated comparison also catches NaN, so zero, negative estimates and NaN all
            // become a length of 1.
            if (!(length > 0.0f)) length = 1.0f;
            const std::vector<std::uint16_t> samples = SamplesOf(s.curves[i]);
            std::vector<float> resampled(CurveSampleCount);
            ResampleCurve(samples, resampled, SafeDivide(length, average));
            for (int k = 0; k < CurveSampleCount; ++k) sum[k] += resampled[k];
        }
        const float count = static_cast<float>(c.lengths.size());
        std::vector<std::uint16_t> expected(CurveSampleCount);
        // The Single mean of each sample is clamped into a word, matching the word samples of the
        // session curve.
        for (int k = 0; k < CurveSampleCount; ++k) expected[k] = ClampToWord(SafeDivide(sum[k], count));
        EXPECT_EQ(SamplesOf(s.curves[0]), expected);
    }
}

// The curves are summed in Singles, stroke by stroke: past 2^24 a Single holds even
// numbers only, so the 1 N samples of later strokes are lost where a double keeps them.
// The mean of the Single sum is what a session shows.
TEST(TrainingAverage, CurveSumsInSinglesInStrokeOrder) {
    struct Case {
        const char* what;
        int heavy;  // strokes 2.. with samples near 65535, then the light ones
        int light;
    };
    const Case cases[] = {
        {"light strokes after a sum past 2^24", 300, 2000},
        {"a sum that stays below 2^24", 200, 2000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Session s;
        // Only the first three samples are set, and no two neighbours are equal, so nothing is
        // flattened.
        const TVtgForceCurve heavy = MakeCurve({65535, 65533, 65531});
        const TVtgForceCurve light = MakeCurve({1, 3, 2});
        s.Add(1.0f, 140.0f, heavy);  // stroke 1: left out
        for (int i = 0; i < c.heavy; ++i) s.Add(1.0f, 140.0f, heavy);
        for (int i = 0; i < c.light; ++i) s.Add(1.0f, 140.0f, light);
        s.Average(false);

        // Every factor is 1 and no neighbours are equal: the resampled curves are the samples.
        const float count = static_cast<float>(c.heavy + c.light);
        std::vector<std::uint16_t> singles(CurveSampleCount, 0), doubles(CurveSampleCount, 0);
        for (int k = 0; k < 3; ++k) {
            float single = 0.0f;
            double twice = 0.0;
            for (std::size_t i = 2; i < s.curves.size(); ++i) {
                single += static_cast<float>(s.curves[i].Samples[k]);
                // Each sample narrows exactly to a Single before being added, so the double sum
                // differs from the Single sum only in the precision of the running total.
                twice += static_cast<float>(s.curves[i].Samples[k]);
            }
            singles[k] = ClampToWord(SafeDivide(single, count));
            // The double sum is narrowed to a Single before the division, just as the Single sum
            // would be divided.
            doubles[k] = ClampToWord(SafeDivide(static_cast<float>(twice), count));
        }
        // 256 × 65535 = 16776960 is still below 2^24 = 16777216, while 257 heavy strokes pass it,
        // so only above 256 must the two sums differ.
        if (c.heavy > 256) {
            ASSERT_NE(singles, doubles) << "the case must tell the two sums apart";
        }
        EXPECT_EQ(SamplesOf(s.curves[0]), singles);
    }
}

// Stroke values read from a file can be NaN, infinite or absurd. Lengths of -1e30, 1e30
// and 1e-3 average to about 3e-4, so the 1e30 stroke is resampled with a factor near 3e33:
// its sample positions lie far beyond any integer, where a plain conversion is undefined.
TEST(TrainingAverage, NonFiniteAndHugeFieldsNeverReachAnIntegerConversion) {
    struct Case {
        const char* what;
        std::vector<float> energies, lengths;  // strokes 2..n
        bool zeroTail;  // the curves end in a run of zeros after the drive
    };
    const Case cases[] = {
        {"lengths cancelling to a tiny average", {1.0f, 2.0f, 3.0f}, {-1e30f, 1e30f, 1e-3f}, false},
        {"huge energies and lengths", {1e30f, 3e38f, 3e38f}, {3e38f, 3e38f, 1.0f}, false},
        {"NaN and infinities", {kNaN, kInf, -kInf}, {kNaN, kInf, -kInf}, false},
        // A tiny length over a huge negative average gives a factor of -0.
        {"a tiny length over a huge negative average", {1.0f, 1.0f}, {-3e38f, 1e-30f}, true},
    };
    // 250 N for the first 40 samples and zeros after, the zero run the last case needs.
    std::vector<std::uint16_t> tail(80, 250);
    std::fill(tail.begin() + 40, tail.end(), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every stroke shares one curve, so whatever factor the lengths give, sample 0 of the mean
        // is 250.
        const TVtgForceCurve curve = MakeCurve(c.zeroTail ? tail : std::vector<std::uint16_t>(80, 250));
        Session s;
        // The first stroke is left out of the average; its finite values cannot hide a non-finite
        // result.
        s.Add(1.0f, 100.0f, curve);
        for (std::size_t i = 0; i < c.energies.size(); ++i)
            s.Add(c.energies[i], c.lengths[i], curve);
        s.Average(false);

        const TVtgStrokeData& avg = s.strokes[0];
        EXPECT_TRUE(std::isfinite(Get(avg.Energy)));
        EXPECT_TRUE(std::isfinite(Get(avg.StrokeLength)));
        EXPECT_TRUE(std::isfinite(Get(avg.PeakForcePos)));
        EXPECT_TRUE(std::isfinite(Get(avg.PeakForceRel)));
        // Position 0 of every resampled curve is the first sample, whatever the factor.
        EXPECT_EQ(Get(s.curves[0].Samples[0]), 250);
    }
}

TEST(TrainingAverage, DistancePerStrokeIsTheStepFromThePreviousElement) {
    std::vector<TVtgStrokeData> strokes(4);
    // Each step is the distance from the previous element times 100: (10 − 5) × 100 = 500, (22.5 −
    // 10) × 100 = 1250 and (30 − 22.5) × 100 = 750; element 0 has no predecessor and gets 5 × 100
    // = 500.
    const float distances[] = {5.0f, 10.0f, 22.5f, 30.0f};
    const float expectedCm[] = {500.0f, 500.0f, 1250.0f, 750.0f};
    for (int i = 0; i < 4; ++i) strokes[i].Distance = distances[i];
    ComputeDistancePerStroke(strokes);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(Get(strokes[i].DistancePerStroke), expectedCm[i], 1e-3) << i;
}

// ---- Array sizing -------------------------------------------------------------------

TTraining TrainingWithTimes(const std::vector<float>& times) {
    // Stroke i + 1 gets the given time, an energy of 10 × (i + 1) and a curve with data, so kept
    // elements can be recognised after a resize.
    TTraining t;
    SetStrokeCount(t, static_cast<int>(times.size()));
    for (std::size_t i = 0; i < times.size(); ++i) {
        t.Strokes[i + 1].Time = times[i];
        t.Strokes[i + 1].Energy = 10.0f * static_cast<float>(i + 1);
        t.Curves[i + 1].HasData = 1;
    }
    return t;
}

TEST(TrainingArrays, StrokeCountTrimsEmptiesOrSizesBothArrays) {
    struct Case {
        const char* what;
        std::vector<float> times;  // strokes 1..n
        int count;
        std::size_t length;        // of both arrays, element 0 included
    };
    // Count -1 trims trailing strokes with a zero time, 0 keeps only element 0, and a positive
    // count sizes both arrays to count + 1; {10, 20, 0, 0} trims to element 0 plus two strokes.
    const Case cases[] = {
        {"trim drops trailing zero times", {10, 20, 0, 0}, -1, 3},
        {"trim keeps an inner zero time", {10, 0, 20, 0}, -1, 4},
        {"trim of all-zero times leaves element 0", {0, 0, 0}, -1, 1},
        {"trim of a training without strokes", {}, -1, 1},
        {"zero leaves element 0", {10, 20}, 0, 1},
        {"shrinking cuts", {10, 20, 30, 40, 50}, 2, 3},
        {"growing adds", {10}, 5, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TTraining t = TrainingWithTimes(c.times);
        SetStrokeCount(t, c.count);
        ASSERT_EQ(t.Strokes.size(), c.length);
        ASSERT_EQ(t.Curves.size(), c.length);
        // Kept elements keep their data.
        for (std::size_t i = 1; i < c.length && i <= c.times.size(); ++i)
            EXPECT_EQ(Get(t.Strokes[i].Energy), 10.0f * static_cast<float>(i));
    }
}

// A session being rowed keeps room ahead of its strokes: the room is counted by no one, and
// any sizing of the arrays (a reader, a reset, the trim of a save) leaves no room behind.
TEST(TrainingArrays, RoomKeptAheadIsNoStrokeAndEverySizingEndsIt) {
    struct Case {
        const char* what;
        int count;        // SetStrokeCount's argument
        int strokes;      // StrokeCount after it
    };
    const Case cases[] = {
        {"trim of the room", -1, 4},
        {"cut to the strokes", 4, 4},
        {"cut into the strokes", 2, 2},
        {"grown further", 300, 300},
        {"emptied", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // 104 strokes give 105 elements, but only 4 are marked as held; the other 100 are room
        // ahead with zero times, which the trim of -1 removes.
        TTraining t = TrainingWithTimes({10, 20, 30, 40});
        SetStrokeCount(t, 104);
        SetHeldStrokes(t, 4);
        ASSERT_EQ(t.Strokes.size(), 105u);
        ASSERT_EQ(StrokeCount(t), 4);
        SetStrokeCount(t, c.count);
        EXPECT_EQ(StrokeCount(t), c.strokes);
        // After any sizing, StrokeCount equals the array length minus element 0, so no room ahead
        // remains counted apart.
        EXPECT_EQ(t.Strokes.size(), static_cast<std::size_t>(c.strokes) + 1);
    }
    TTraining t = TrainingWithTimes({10, 20});
    // Five held strokes over two elements are capped at the two the array has.
    SetHeldStrokes(t, 5);
    EXPECT_EQ(StrokeCount(t), 2) << "no more strokes than elements";
    EXPECT_EQ(StrokeCount(TTraining{}), 0) << "no arrays at all";
}

// A session's summary is written at its end; while it is rowed (Rowing, Paused) the totals
// shown are those of the last stroke rowed, never the room kept ahead of it.
TEST(ShownWorkout, WhileRowingTheLastRowedStrokeGivesTheTotalsOtherwiseTheStoredSummary) {
    struct Case {
        const char* what;
        std::uint8_t state;
        int held;             // strokes rowed of the five with data
        float distance, time, energy, power;
    };
    // Stroke n has a distance of 10n m at 4n s with 0.2n kJ; the stored summary 999 m.
    const Case cases[] = {
        {"rowing", 2, 5, 50.0f, 20.0f, 1.0f, 50.0f},
        {"paused", 3, 5, 50.0f, 20.0f, 1.0f, 50.0f},
        {"rowing, room ahead", 2, 3, 30.0f, 12.0f, 0.6f, 50.0f},
        {"rowing, last stroke still empty", 2, 6, 50.0f, 20.0f, 1.0f, 50.0f},
        {"rowing, nothing rowed yet", 2, 0, 999.0f, 0.0f, 0.0f, 0.0f},
        {"finished", 4, 5, 999.0f, 0.0f, 0.0f, 0.0f},
        {"opened from a file", 0, 5, 999.0f, 0.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TTraining t;
        // 105 elements: strokes 1 to 5 get data and the rest stay empty, like room kept ahead of a
        // session being rowed.
        SetStrokeCount(t, 105);
        for (int n = 1; n <= 5; ++n) {
            t.Strokes[static_cast<std::size_t>(n)].Distance = 10.0f * static_cast<float>(n);
            t.Strokes[static_cast<std::size_t>(n)].Time = 4.0f * static_cast<float>(n);
            t.Strokes[static_cast<std::size_t>(n)].EnergySum = 0.2f * static_cast<float>(n);
        }
        SetHeldStrokes(t, c.held);
        // States 2 and 3 are the rowing and paused rows; 4 and 0 show the stored summary with its
        // distance of 999.
        t.State = c.state;
        t.Workout.Distance = 999.0f;
        const TVtgWorkout w = ShownWorkout(t);
        EXPECT_FLOAT_EQ(w.Distance, c.distance);
        EXPECT_FLOAT_EQ(w.Time, c.time);
        EXPECT_FLOAT_EQ(w.Energy, c.energy);
        EXPECT_FLOAT_EQ(w.AveragePower, c.power);
    }
}

TEST(TrainingArrays, NewStrokesAreZeroedAndNumberedByIndex) {
    TTraining t;
    // Element 0 gets a marker energy to show that growing keeps it.
    t.Strokes.assign(1, TVtgStrokeData{});
    t.Curves.assign(1, TVtgForceCurve{});
    t.Strokes[0].Energy = 7.0f;
    SetStrokeCount(t, 5);
    ASSERT_EQ(t.Strokes.size(), 6u);
    EXPECT_EQ(Get(t.Strokes[0].Energy), 7.0f) << "element 0 kept when growing";
    for (std::size_t i = 1; i <= 5; ++i) {
        TVtgStrokeData wantStroke{};
        wantStroke.StrokeNumber = static_cast<std::uint16_t>(i);
        TVtgForceCurve wantCurve{};
        wantCurve.StrokeNumber = static_cast<std::uint16_t>(i);
        EXPECT_TRUE(SameBytes(t.Strokes[i], wantStroke)) << i;
        EXPECT_TRUE(SameBytes(t.Curves[i], wantCurve)) << i;
    }

    // Count 0 clears element 0 as well, unlike growing.
    SetStrokeCount(t, 0);
    const TVtgStrokeData zero{};
    EXPECT_TRUE(SameBytes(t.Strokes[0], zero)) << "count 0 zeroes element 0";
}

TEST(TrainingArrays, StrokeCountsOutsideTheRangeAreRefused) {
    // -1 is the trim request, so the refused negatives start at -2; above the range is
    // MaxStrokeCount + 1.
    for (int count : {-2, -1000, MaxStrokeCount + 1}) {
        TTraining t = TrainingWithTimes({10, 20});
        EXPECT_THROW(SetStrokeCount(t, count), PelmError) << count;
        // A refused count throws PelmError before touching the arrays, so element 0 and both
        // strokes remain.
        EXPECT_EQ(t.Strokes.size(), 3u) << "unchanged after a refused count";
    }
}

TEST(TrainingArrays, IntervalsGrowNumberedAndShrinkOnlyToNone) {
    TTraining t;
    // Intervals are numbered from 1, unlike strokes, and have no element 0.
    SetIntervalCount(t, 3);
    ASSERT_EQ(t.Intervals.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(Get(t.Intervals[i].Number), i + 1);
    t.Intervals[1].Time = 95;

    // A smaller positive count or -1 leaves the intervals as they are; only 0 empties them.
    SetIntervalCount(t, 2);
    EXPECT_EQ(t.Intervals.size(), 3u) << "never shrinks";
    SetIntervalCount(t, -1);
    EXPECT_EQ(t.Intervals.size(), 3u);

    // Growing keeps existing intervals, so the time set on interval 2 survives, and the new ones
    // are numbered 4 and 5 with zero times.
    SetIntervalCount(t, 5);
    ASSERT_EQ(t.Intervals.size(), 5u);
    EXPECT_EQ(Get(t.Intervals[1].Time), 95) << "existing intervals kept";
    EXPECT_EQ(Get(t.Intervals[3].Number), 4);
    EXPECT_EQ(Get(t.Intervals[4].Number), 5);
    EXPECT_EQ(Get(t.Intervals[4].Time), 0);

    SetIntervalCount(t, 0);
    EXPECT_TRUE(t.Intervals.empty());
}

TEST(TrainingArrays, CountdownsAbove64000AreClearedExceptInTheAverage) {
    // Element 0, the average, keeps 65000; strokes keep 64000 exactly, while 64001 and 65535 are
    // cleared and a small 12 stays.
    const std::uint16_t before[] = {65000, 64000, 64001, 65535, 12};
    const std::uint16_t after[] = {65000, 64000, 0, 0, 12};
    TTraining t = TrainingWithTimes({1, 2, 3, 4});
    for (std::size_t i = 0; i < 5; ++i) t.Strokes[i].IntervalCountdown = before[i];
    ClearLargeCountdowns(t);
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_EQ(Get(t.Strokes[i].IntervalCountdown), after[i]) << i;
}

}  // namespace
}  // namespace pelm
