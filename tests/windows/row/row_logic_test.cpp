/*
 * These tests drive RowLogic, which turns device events (strokes, force points, raw samples,
 * protocol errors) into a TTraining and the value display, and reports to its host through
 * IRowLogicHost. The fixture links the fake host back to the logic, gives one value item per
 * stroke parameter, and uses a fixed clock so log lines are predictable. When a session limit is
 * reached, RowLogic closes the interface through the host inside the stroke call, and the fake
 * runs OnClosing and OnClosed right there. After that it posts the session end, and later events
 * are ignored. Other tests cover interval boundaries, array growth and trimming, force filtering,
 * raw tick conversion, protocol-error tolerance and the values shown against a limit.
 */
#include "windows/row/row_logic.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "core/untCharts.h"
#include "core/untCompute.h"
#include "windows/values/ValueArea_data.h"

namespace pelm {
namespace {

// Plays the window: closing runs the interface's Closing and Closed at once, as the
// device layer does, and posted requests are only kept.
class FakeRowHost : public IRowLogicHost {
public:
    // Must be set before any close, because RowCloseInterface calls back into this logic.
    RowLogic* logic = nullptr;
    std::vector<std::string> log;
    std::vector<std::string> calls;
    std::vector<SessionEndRequest> ends;
    int closes = 0;
    int protocolBoxes = 0;
    int depth = 0;  // > 0 while a device event of the test runs

    void RowLog(const std::string& line) override { log.push_back(line); }
    void RowTrainingChanged(TrainingRefresh what) override {
        calls.push_back(what == TrainingRefresh::All ? "training" : "strokes");
    }
    void RowCloseInterface() override {
        ++closes;
        calls.push_back("close");
        logic->OnClosing();
        logic->OnClosed();
    }
    void RowPostSessionEnd(const SessionEndRequest& request) override {
        calls.push_back("end");
        ends.push_back(request);
    }
    void RowPostProtocolError() override { ++protocolBoxes; }
};

// Builds a stroke with its running totals and pulse 120; power defaults to 200 W.
TVtgStrokeData Stroke(int n, float time, float distance, float energySum, float power = 200) {
    TVtgStrokeData s{};
    s.StrokeNumber = static_cast<std::uint16_t>(n);
    s.Time = time;
    s.Distance = distance;
    s.EnergySum = energySum;
    s.Power = power;
    s.Pulse = 120;
    return s;
}

class RowLogicTest : public ::testing::Test {
protected:
    void SetUp() override {
        BuildStrokeParameters();
        InitTrainingSettings(training.Ini);
        host.logic = &logic;
        logic.SetTraining(&training);
        // Every stroke parameter gets an item, so GetItem on any parameter index used below is
        // valid.
        for (int p = 0; p < StrokeParameterCount; ++p) values.AddItem(p, "p", "p", "%f");
        logic.SetValueData(&values);
        logic.ResetSession();
    }
    // Kind 0 limits strokes, 1 energy, 2 distance and 3 time; any other kind limits intervals.
    void Limit(int kind, int value) {
        training.Ini.LimitKind = kind;
        switch (kind) {
            case 0: training.Ini.LimitStrokes = value; break;
            case 1: training.Ini.LimitEnergy = value; break;
            case 2: training.Ini.LimitDistance = value; break;
            case 3: training.Ini.LimitTime = value; break;
            default: training.Ini.LimitIntervals = value; break;
        }
    }
    // Interval session by time.
    void Intervals(int limit, int work, int rest) {
        Limit(4, limit);
        training.Ini.IntervalBy = 3;
        training.Ini.WorkTime = work;
        training.Ini.RestTime = rest;
    }
    // A stroke every 10 s, 30 m and 2 kJ each, until the session ends or `count` strokes.
    int RowEvenly(int count) {
        for (int n = 1; n <= count; ++n) {
            logic.OnStrokeData(Stroke(n, 10.0f * n, 30.0f * n, 2.0f * n));
            if (logic.TargetReached()) return n;
        }
        return 0;
    }

    TTraining training;
    FakeRowHost host;
    // A fixed clock value and timestamp make logged lines exact, e.g. "12:00:00 : …".
    RowLogic logic{host, RowClock{[] { return 45000.0; }, [] { return std::string("12:00:00"); }}};
    TValueData values;
};

// ---- Target ------------------------------------------------------------------------

struct TargetCase {
    const char* name;
    int kind;
    int limit;
    std::vector<TVtgStrokeData> strokes;
    int endsAt;  // 0: never
    float distance, time, energy;
};

void PrintTo(const TargetCase& c, std::ostream* os) { *os << c.name; }

class RowLogicTarget : public RowLogicTest, public ::testing::WithParamInterface<TargetCase> {};

// `ended` keeps the first stroke at which the target was reached. Strokes after it are still fed
// in and must leave no trace.
TEST_P(RowLogicTarget, EndsAtTheLimitWithTheSummaryInterpolatedToIt) {
    const TargetCase& c = GetParam();
    Limit(c.kind, c.limit);
    int ended = 0;
    for (const TVtgStrokeData& s : c.strokes) {
        logic.OnStrokeData(s);
        if (logic.TargetReached() && ended == 0) ended = s.StrokeNumber;
    }
    EXPECT_EQ(ended, c.endsAt);
    if (c.endsAt == 0) {
        EXPECT_EQ(host.closes, 0);
        EXPECT_TRUE(host.ends.empty());
        return;
    }
    EXPECT_EQ(host.closes, 1);
    EXPECT_EQ(training.State, 4);
    // Strokes are indexed by their number, so endsAt strokes fill an array of endsAt + 1 entries.
    EXPECT_EQ(+training.Strokes.size(), static_cast<std::size_t>(c.endsAt) + 1);
    EXPECT_NEAR(training.Workout.Distance, c.distance, 1e-3);
    EXPECT_NEAR(training.Workout.Time, c.time, 1e-3);
    EXPECT_NEAR(training.Workout.Energy, c.energy, 1e-4);
    // Power is kJ × 1000 / s. For example, 6 kJ in 30 s gives 200 W.
    EXPECT_NEAR(training.Workout.AveragePower, c.energy * 1000 / c.time, 1e-2);
}

// 1000 m lies 5 of stroke 213's 9 metres past 995 m. The expected summary therefore adds 5/9 of
// that stroke's 2 s and 0.5 kJ to stroke 212's 424 s and 106 kJ.
std::vector<TVtgStrokeData> ThousandMetres() {
    // Stroke 212 ends at 995 m, stroke 213 at 1004 m.
    std::vector<TVtgStrokeData> s;
    for (int n = 1; n <= 212; ++n) s.push_back(Stroke(n, 2.0f * n, 995.0f * n / 212, 0.5f * n));
    s.push_back(Stroke(213, 426, 1004, 106.5f));
    s.push_back(Stroke(214, 428, 1010, 107));
    return s;
}

// In ExactHalf, 1000 m is halfway from 990 to 1010, giving 25 s and 4.5 kJ. FirstStroke
// interpolates from zero, so 5 m of 10 gives 2 s and 1 kJ. A limit reached exactly on a stroke
// takes that stroke's totals. 90 m against 91 never ends. A limit of zero or below sets no target.
INSTANTIATE_TEST_SUITE_P(
    Limits, RowLogicTarget,
    ::testing::Values(
        TargetCase{"StrokesAtTheLimit", 0, 3,
                   {Stroke(1, 10, 30, 2), Stroke(2, 20, 60, 4), Stroke(3, 30, 90, 6), Stroke(4, 40, 120, 8)},
                   3, 90, 30, 6},
        TargetCase{"EnergyReachedExactly", 1, 6,
                   {Stroke(1, 10, 30, 2), Stroke(2, 20, 60, 4), Stroke(3, 30, 90, 6)}, 3, 90, 30, 6},
        TargetCase{"DistanceFiveNinthsOfTheLastStroke", 2, 1000, ThousandMetres(), 213, 1000,
                   424.0f + 2.0f * 5 / 9, 106.0f + 0.5f * 5 / 9},
        TargetCase{"DistanceExactHalf", 2, 1000, {Stroke(1, 20, 990, 4), Stroke(2, 30, 1010, 5)}, 2, 1000, 25,
                   4.5f},
        TargetCase{"DistanceOneBelowTheLimitGoesOn", 2, 91, {Stroke(1, 10, 45, 2), Stroke(2, 20, 90, 4)}, 0, 0,
                   0, 0},
        TargetCase{"TimeAtTheBoundary", 3, 60, {Stroke(1, 30, 100, 3), Stroke(2, 60, 200, 6)}, 2, 200, 60, 6},
        TargetCase{"FirstStrokeInterpolatesFromZero", 2, 5, {Stroke(1, 4, 10, 2)}, 1, 5, 2, 1},
        TargetCase{"ZeroLimitIsNoTarget", 2, 0, {Stroke(1, 10, 30, 2), Stroke(2, 20, 60, 4)}, 0, 0, 0, 0},
        TargetCase{"NegativeLimitIsNoTarget", 0, -1, {Stroke(1, 10, 30, 2), Stroke(2, 20, 60, 4)}, 0, 0, 0, 0}),
    [](const ::testing::TestParamInfo<TargetCase>& row) { return std::string(row.param.name); });

// A limit of zero or below yields no target for the progress ruler; a limit of 1 is a target.
TEST_F(RowLogicTest, ALimitOfZeroOrBelowGivesTheRulerNoTarget) {
    for (int limit : {0, -1, -5}) {
        Limit(2, limit);
        EXPECT_EQ(SessionTarget(training.Ini), 0) << limit;
        EXPECT_EQ(logic.ProgressTarget(), 0) << limit;
    }
    Limit(2, 1);
    EXPECT_EQ(logic.ProgressTarget(), 1);
}

// After the second stroke the host sees, in order: the stroke refresh, the close (which already
// ran Closing and Closed), two full refreshes, and last the posted end. With auto-close and
// auto-save, the end asks for the results, carries the close text, and does not request shutdown.
TEST_F(RowLogicTest, TheEndIsPostedLastAndLaterEventsAreIgnored) {
    Limit(0, 2);
    RowOptions options;
    options.autoClose = 1;
    options.autoSave = true;
    options.appTitle = "PELM";
    logic.SetOptions(options);
    host.calls.clear();
    RowEvenly(2);
    // Closed runs inside the stroke, but the modal work only after it.
    ASSERT_EQ(host.calls, (std::vector<std::string>{"strokes", "close", "training", "training", "end"}));
    ASSERT_EQ(host.ends.size(), 1u);
    EXPECT_TRUE(host.ends[0].showResults);
    EXPECT_TRUE(host.ends[0].autoClose);
    EXPECT_FALSE(host.ends[0].shutdown);
    EXPECT_EQ(host.ends[0].closeText,
              "PELM will now close.\r\rThe training session will be saved automatically.");

    logic.OnStrokeData(Stroke(3, 30, 90, 6));
    logic.OnRawData(RawSample{0.01, 80, 80});
    // Three entries are index 0 plus strokes 1 and 2, so stroke 3 was dropped. The raw index stays
    // 0, so the sample was dropped as well.
    EXPECT_EQ(+training.Strokes.size(), 3u);
    EXPECT_EQ(logic.RawIndex(), 0);
}

// ---- Intervals ---------------------------------------------------------------------

struct IntervalRow {
    float time;
    int number;
    int countdown;
    bool rest;
};

TEST_F(RowLogicTest, IntervalsByTimeEndWorkAndRestAtTheirBoundaries) {
    // Work 60 s, rest 30 s: work ends at 60, 150, 240; rest at 90, 180, 270.
    Intervals(9, 60, 30);
    const IntervalRow rows[] = {
        {10, 1, 50, false},  {50, 1, 10, false},  {60, 1, 30, true},  {80, 1, 10, true},
        {90, 2, 60, false},  {140, 2, 10, false}, {150, 2, 30, true}, {170, 2, 10, true},
        {180, 3, 60, false}, {240, 3, 30, true},
    };
    int n = 0;
    float energy = 0;
    for (const IntervalRow& row : rows) {
        ++n;
        // Energy is a running sum, so each stroke adds 2 kJ to the total.
        energy += 2;  // 2 kJ per stroke
        logic.OnStrokeData(Stroke(n, row.time, row.time * 3, energy));
        const TVtgStrokeData& s = training.Strokes[static_cast<std::size_t>(n)];
        EXPECT_EQ(+s.IntervalNumber, row.number) << row.time;
        EXPECT_EQ(+s.IntervalCountdown, row.countdown) << row.time;
        // Resting strokes carry an interval power of 0.
        if (row.rest)
            EXPECT_EQ(+s.IntervalPower, 0) << row.time;
        else
            EXPECT_GT(+s.IntervalPower, 0) << row.time;
    }
    // Three work parts have ended (at 60, 150 and 240 s), so three intervals are stored.
    ASSERT_EQ(+training.Intervals.size(), 3u);
    // Interval 1: strokes 1..3 (10, 50, 60 s) against the zero reference.
    const TVtgInterval& first = training.Intervals[0];
    EXPECT_EQ(+first.Number, 1);
    EXPECT_EQ(+first.Stroke.StrokeNumber, 3);
    EXPECT_EQ(+first.Time, 60);
    EXPECT_EQ(+first.Distance, 180);
    // An average rate of 3 corresponds to three strokes in the 60 s of interval 1.
    EXPECT_EQ(+first.AveragePower, 100);  // 6 kJ in 60 s
    EXPECT_EQ(+first.AverageRate, 3);
    EXPECT_EQ(+first.AveragePulse, 120);
    // Interval 2 counts from stroke 4 (80 s), the stroke before the rest ended.
    EXPECT_EQ(+training.Intervals[1].Stroke.StrokeNumber, 3);
    // 70 s is 150 − 80: the end of work part 2 less the time of stroke 4.
    EXPECT_EQ(+training.Intervals[1].Time, 70);
    // With a limit of 9 intervals, three finished intervals do not end the session.
    EXPECT_FALSE(logic.TargetReached());
}

// With no rest, the stroke at 30 s that reaches the end of work belongs already to interval 2. Its
// countdown of 30 runs to 60, and the phase stays 0.
TEST_F(RowLogicTest, WithoutARestTheCrossingStrokeOpensTheNextInterval) {
    Intervals(9, 30, 0);
    RowEvenly(4);  // 10, 20, 30, 40 s
    EXPECT_EQ(+training.Strokes[3].IntervalNumber, 2);
    EXPECT_EQ(+training.Strokes[3].IntervalCountdown, 30);  // work of interval 2 ends at 60
    EXPECT_EQ(logic.IntervalReference().StrokeNumber, 2);
    EXPECT_EQ(logic.IntervalPhase(), 0);
}

struct IntervalLimitCase {
    int limit, work, rest;
    int endsAt;  // the stroke (one every 10 s) that completes the last work part
};

void PrintTo(const IntervalLimitCase& c, std::ostream* os) {
    *os << c.limit << " x " << c.work << "/" << c.rest;
}

class RowLogicIntervalLimit : public RowLogicTest, public ::testing::WithParamInterface<IntervalLimitCase> {};

// The session ends with the stroke that completes the last work part. Three intervals of 60 s work
// and 30 s rest end at 240 s (stroke 24); two of 60 s with no rest end at 120 s (stroke 12). The
// boundary falls on a stroke, so the summary equals that stroke's totals.
TEST_P(RowLogicIntervalLimit, EndsAfterTheWorkPartOfTheLastIntervalWithTheFinalStroke) {
    const IntervalLimitCase& c = GetParam();
    Intervals(c.limit, c.work, c.rest);
    EXPECT_EQ(RowEvenly(40), c.endsAt);
    EXPECT_EQ(+training.Intervals.size(), static_cast<std::size_t>(c.limit));
    EXPECT_EQ(+training.Strokes.size(), static_cast<std::size_t>(c.endsAt) + 1);
    EXPECT_FLOAT_EQ(training.Workout.Distance, 30.0f * c.endsAt);
    EXPECT_FLOAT_EQ(training.Workout.Time, 10.0f * c.endsAt);
    EXPECT_FLOAT_EQ(training.Workout.Energy, 2.0f * c.endsAt);
}

INSTANTIATE_TEST_SUITE_P(Limits, RowLogicIntervalLimit,
                         ::testing::Values(IntervalLimitCase{1, 60, 30, 6}, IntervalLimitCase{3, 60, 30, 24},
                                           IntervalLimitCase{2, 60, 0, 12}));

// ---- Strokes and curves ------------------------------------------------------------

TEST_F(RowLogicTest, AZeroPowerStrokeStoresAZeroCurveWithoutData) {
    // The same 20 force points of 300 precede both strokes. At 200 W the curve stores them with
    // HasData 1. At 0 W the curve is stored all zero with HasData 0. Sample 20 is never written in
    // either case.
    for (const float power : {200.0f, 0.0f}) {
        logic.OnStartingStroke();
        for (int p = 1; p <= 20; ++p) logic.OnForceData(p, p * 2.2, 300);
        logic.OnStartingRecover();
        // Numbering continues from the last stored stroke, so the second pass does not reuse
        // number 1.
        const int n = logic.LastStroke() + 1;
        logic.OnStrokeData(Stroke(n, 10.0f * n, 30.0f * n, 2.0f * n, power));
        const TVtgForceCurve& c = training.Curves[static_cast<std::size_t>(n)];
        EXPECT_EQ(+c.StrokeNumber, n);
        EXPECT_EQ(+c.HasData, power > 0 ? 1 : 0);
        EXPECT_EQ(+c.Samples[0], power > 0 ? 300 : 0);
        EXPECT_EQ(+c.Samples[19], power > 0 ? 300 : 0);
        EXPECT_EQ(+c.Samples[20], 0);
    }
}

// After stroke 1 the arrays hold 102 entries, and after stroke 101 they hold 202, each 101 beyond
// the highest number. Stroke 4 leaves numbered empty strokes at 2 and 3. Closing trims both
// strokes and curves back to 102.
TEST_F(RowLogicTest, SkippedNumbersLeaveNumberedZeroStrokesAndArraysGrowAhead) {
    logic.OnStrokeData(Stroke(1, 10, 30, 2));
    EXPECT_EQ(+training.Strokes.size(), 102u);
    logic.OnStrokeData(Stroke(4, 40, 120, 8));
    EXPECT_EQ(+training.Strokes[2].StrokeNumber, 2);
    EXPECT_EQ(+training.Strokes[3].Time, 0.0f);
    EXPECT_EQ(+training.Header.CurrentStroke, 4);
    logic.OnStrokeData(Stroke(101, 1010, 3030, 202));
    EXPECT_EQ(+training.Strokes.size(), 202u);
    logic.OnClosing();
    EXPECT_EQ(+training.Strokes.size(), 102u);
    EXPECT_EQ(+training.Curves.size(), 102u);
}

TEST_F(RowLogicTest, TheHighestStrokeNumberStaysWhenNumberingGoesBack) {
    RowEvenly(5);
    logic.OnStrokeData(Stroke(1, 3, 9, 0.5f));  // the machine restarted
    logic.OnStrokeData(Stroke(2, 6, 18, 1));
    // Calling the fake's close directly runs OnClosing and OnClosed, as a real close would.
    host.RowCloseInterface();
    // Strokes up to 5 survive the restart, with stroke 5 still at 50 s. The workout summary,
    // however, follows the latest stroke (18 m), and the restart is logged once.
    EXPECT_EQ(+training.Strokes.size(), 6u);
    EXPECT_EQ(+training.Strokes[5].Time, 50.0f);
    EXPECT_FLOAT_EQ(training.Workout.Distance, 18.0f);  // the summary of the last stroke
    ASSERT_EQ(host.log.size(), 1u);
    EXPECT_EQ(host.log[0], "12:00:00 : Stroke number 1 follows 5; strokes up to 5 are kept");
}

// ResetSession empties the curve in progress. A later stroke that had no drive events therefore
// stores a zero curve rather than stale force.
TEST_F(RowLogicTest, ResettingTheSessionClearsTheCurrentCurve) {
    logic.OnStartingStroke();
    logic.OnForceData(1, 2.2, 250);
    logic.ResetSession();
    EXPECT_EQ(+logic.CurrentCurve().Samples[0], 0);
    // A training monitor's stroke arrives without drive events.
    logic.OnStrokeData(Stroke(1, 10, 30, 2));
    EXPECT_EQ(+training.Curves[1].Samples[0], 0);
}

struct ForceCase {
    bool strokeStored;
    int puls;
    double force;
    int sample;
};

// Point 9 at 1000.5 reads 0 with no stroke stored, but 1000 after one. Point 10 at 1000.5 gives
// 1000, and an exact 1000 is kept. Negative force gives 0. Halves round to even (100.5 → 100,
// 101.5 → 102). 70000 is capped at 65535.
TEST_F(RowLogicTest, ForcePointsAreFilteredAndRounded) {
    const ForceCase cases[] = {
        {false, 9, 1000.5, 0},   {false, 10, 1000.5, 1000}, {false, 9, 1000, 1000}, {true, 9, 1000.5, 1000},
        {false, 3, -4, 0},       {false, 3, 100.5, 100},    {false, 3, 101.5, 102}, {false, 80, 70000, 65535},
    };
    for (const ForceCase& c : cases) {
        // Each case starts a new session, so only its own strokeStored flag decides whether a
        // stroke exists.
        logic.ResetSession();
        if (c.strokeStored) logic.OnStrokeData(Stroke(1, 10, 30, 2));
        logic.OnStartingStroke();
        logic.OnForceData(c.puls, 50, c.force);
        // Point p lands in sample p − 1.
        EXPECT_EQ(+logic.CurrentCurve().Samples[c.puls - 1], c.sample) << c.puls << " " << c.force;
        EXPECT_EQ(logic.LastForceIndex(), c.puls);
    }
    // Point 81 lies beyond the 80 samples of a curve, so it is neither stored nor taken as the
    // last index.
    logic.OnForceData(81, 50, 300);  // beyond the curve: kept out of it
    EXPECT_EQ(logic.LastForceIndex(), 80);
}

// The first drive leaves 30 points of 200, and the second writes only 10 points of 300. Ending the
// second drive clears the older values past its last point to 0.
TEST_F(RowLogicTest, TheEndOfTheDriveClearsThePreviousPointsFromTheLastOn) {
    for (int p = 1; p <= 30; ++p) logic.OnForceData(p, p, 200);
    logic.OnStartingRecover();
    for (int p = 1; p <= 10; ++p) logic.OnForceData(p, p, 300);
    logic.OnStartingRecover();
    EXPECT_EQ(logic.PointForce(9), 300);
    EXPECT_EQ(logic.PointForce(10), 0);
    EXPECT_EQ(logic.PointForce(30), 0);
}

// ---- Raw samples -------------------------------------------------------------------

TEST_F(RowLogicTest, RawSamplesStoreTruncatedTicksAndTheHeartLowByte) {
    struct {
        double wheel;
        std::uint16_t ticks;
    } const rows[] = {
        {0.001, 614}, {0.0010014, 614}, {65534.5 / 614000, 65534}, {65535.5 / 614000, 65535}, {0.5, 65535},
        {-1, 0}};
    for (const auto& row : rows) EXPECT_EQ(WheelTicks(row.wheel), row.ticks) << row.wheel;

    // A sample flagged false, while the countdown runs, is not stored but still counts as data
    // seen.
    logic.OnRawData(RawSample{0.01, 300, 72, false});
    EXPECT_EQ(logic.RawIndex(), 0);  // the countdown still runs
    EXPECT_TRUE(logic.DataSeen());
    logic.OnRawData(RawSample{0.01, 300, 72});
    EXPECT_EQ(+training.Raw.size(), 10001u);
    EXPECT_EQ(+training.Raw[1].Ticks, 6140);
    // 0.01 s gives 6140 ticks, and a heart value of 300 keeps its low byte, 300 − 256 = 44.
    EXPECT_EQ(+training.Raw[1].Heart, 44);
    for (int i = 2; i <= 10001; ++i) logic.OnRawData(RawSample{0.01, 80, 80});
    EXPECT_EQ(+training.Raw.size(), 20001u);
    logic.OnClosing();
    // The buffer grows in steps of 10000 (10001, then 20001), and closing trims it to the highest
    // sample plus index 0.
    EXPECT_EQ(+training.Raw.size(), 10002u);
}

// ---- Protocol errors ---------------------------------------------------------------

TEST_F(RowLogicTest, ProtocolErrorsAreToleratedBelowATenthOfTheSamples) {
    // The error that closes the device comes once the count reaches a tenth of the raw samples,
    // never before the tenth error. With 200 samples the 20th error closes; with 201 samples 20 is
    // still below 20.1, so the 21st closes.
    struct {
        int samples;
        std::uint32_t tolerated;  // the next error closes the device
    } const rows[] = {{0, 9}, {200, 19}, {199, 19}, {201, 20}};
    for (const auto& row : rows) {
        logic.ResetSession();
        host.closes = 0;
        for (int i = 0; i < row.samples; ++i) logic.OnRawData(RawSample{0.01, 80, 80});
        for (std::uint32_t e = 0; e < row.tolerated; ++e) logic.OnProtocolError();
        EXPECT_EQ(host.closes, 0) << row.samples;
        logic.OnProtocolError();
        EXPECT_EQ(host.closes, 1) << row.samples;
    }
    // Each of the four rows posted one protocol error box when it closed.
    EXPECT_EQ(host.protocolBoxes, 4);
}

// The protocols appear as "DVW or DV3W", not in the order they were passed. With the second
// argument true, the advice to use the [Test] button is left out. Line breaks are carriage
// returns.
TEST(RowLogicText, ProtocolErrorNamesTheExpectedProtocols) {
    const std::string text =
        ProtocolErrorText(TPelmProtocolSet{dvpDV3W, dvpDvw}, false, "PELM : Remivo", "www.x.nl", "a@x.nl");
    EXPECT_EQ(text,
              "Incorrect interface protocol.\r\rPELM : Remivo expected data using the following protocol : "
              "DVW or DV3W.\r\rPlease use the [Test] button in the \"Connect\" dialogue first.\r\r"
              "For support questions or information on upgrade options, please \rcontact your local "
              "agent/reseller, visit www.x.nl \ror send an e-mail to a@x.nl.");
    EXPECT_EQ(ProtocolErrorText(TPelmProtocolSet{dvpMkIV}, true, "P", "w", "e").find("[Test]"), std::string::npos);
}

// ---- Value display -----------------------------------------------------------------

struct ValueCase {
    int kind;
    int limit;
    int param;
    double shown;
};

// With a limit, the limit's own parameter shows what remains after one stroke: 10 − 1 strokes, 10
// − 2 kJ, 100 − 30 m, 60 − 10 s as a fraction of a day, and 2 of 3 intervals. Passing the limit
// shows 0, not −10. A negative power shows 0 only when a limit is set. A limit of −1 shows the
// distance itself, 30.
TEST_F(RowLogicTest, TheLimitParameterShowsTheRestAndNegativesShowAsZeroOnlyWithALimit) {
    const ValueCase cases[] = {
        {0, 10, 0, 9},         {1, 10, 11, 8},        {2, 100, 7, 70}, {3, 60, 5, 50.0 / 86400},
        {4, 3, 23, 2},         {2, 20, 7, 0},  // passed the limit: 0, not -10
        {2, 100, 1, 0},        {2, 0, 1, -20},  // a negative power
        {2, -1, 7, 30},
    };
    for (const ValueCase& c : cases) {
        logic.ResetSession();
        Limit(c.kind, c.limit);
        training.Ini.IntervalBy = 3;
        training.Ini.WorkTime = 600;
        // Only the cases on parameter 1 give the stroke a power of −20 W.
        TVtgStrokeData s = Stroke(1, 10, 30, 2, c.param == 1 ? -20.0f : 200.0f);
        logic.OnStrokeData(s);
        EXPECT_NEAR(values.GetItem(c.param).Value, c.shown, 1e-9) << c.kind << " " << c.limit << " " << c.param;
    }
}

// A time limit of 3600 s shows as 3600/86400 of a day on the time item, while the distance item
// stays 0. A negative distance limit also leaves distance at 0.
TEST_F(RowLogicTest, ResetValueTargetsShowsTheLimitOfItsKind) {
    Limit(3, 3600);
    logic.ResetValueTargets();
    EXPECT_DOUBLE_EQ(values.GetItem(5).Value, 3600.0 / 86400);
    EXPECT_EQ(values.GetItem(7).Value, 0);
    Limit(2, -5);
    logic.ResetValueTargets();
    EXPECT_EQ(values.GetItem(7).Value, 0);
}

}  // namespace
}  // namespace pelm
