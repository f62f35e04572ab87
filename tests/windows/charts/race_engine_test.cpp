// The race without a display, on a clock the tests move by hand: when each boat steps,
// where it is, the split times it shows, the race's state and the order the boats finish.
#include "windows/charts/race_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

#include "core/untCompute.h"

namespace pelm {
namespace {

// Just before midnight, as milliseconds of the day: a race must run on past it.
constexpr std::int64_t kBeforeMidnight = 86'399'000;

class FakeClock : public RaceClock {
public:
    std::int64_t NowMs() const override { return now; }
    std::int64_t now = kBeforeMidnight;
};

class FakeSessions : public RaceSessions {
public:
    std::vector<int> SessionIds() const override { return order; }
    const TTraining* Session(int id) const override {
        const auto it = trainings.find(id);
        return it == trainings.end() ? nullptr : &it->second;
    }
    // Strokes at the given times and distances; the summary is the last stroke's.
    void Add(int id, const std::vector<std::pair<float, float>>& timeAndMetres, bool active = true) {
        TTraining t;
        EmptyTraining(t);
        SetStrokeCount(t, static_cast<int>(timeAndMetres.size()));
        for (std::size_t i = 0; i < timeAndMetres.size(); ++i) {
            t.Strokes[i + 1].Time = timeAndMetres[i].first;
            t.Strokes[i + 1].Distance = timeAndMetres[i].second;
        }
        if (!timeAndMetres.empty()) {
            t.Workout.Time = timeAndMetres.back().first;
            t.Workout.Distance = timeAndMetres.back().second;
        }
        t.Header.Active = active ? 1 : 0;
        t.DocumentKey = id;
        trainings[id] = std::move(t);
        order.push_back(id);
    }
    void Remove(int id) {
        trainings.erase(id);
        std::erase(order, id);
    }
    std::map<int, TTraining> trainings;
    std::vector<int> order;
};

// Stroke i of n at every `seconds` seconds and `metres` metres.
std::vector<std::pair<float, float>> Even(int n, float seconds, float metres) {
    std::vector<std::pair<float, float>> strokes;
    for (int i = 1; i <= n; ++i) strokes.emplace_back(seconds * static_cast<float>(i), metres * static_cast<float>(i));
    return strokes;
}

// Where a boundary lies between two steps, by plain linear interpolation.
double Passed(double boundary, double d0, double t0, double d1, double t1) {
    return t0 + (t1 - t0) * (boundary - d0) / (d1 - d0);
}

class RaceEngineTest : public testing::Test {
protected:
    // The race time moves to ms and every due step runs.
    void At(std::int64_t raceMs) {
        clock.now = start + raceMs;
        engine.Advance();
    }
    FakeClock clock;
    FakeSessions sessions;
    RaceEngine engine{clock, sessions};
    std::int64_t start = kBeforeMidnight;
};

// Sessions over 150 m with a 50 m split: A rows 30 m every 2 s and ends on the finish
// line at its last stroke; B rows 40 m every 3 s, passes the finish at its fourth stroke
// and has a fifth; C rows 50 m every 4 s and reaches the finish line exactly at its third
// stroke of four.
TEST_F(RaceEngineTest, TwoBoatsStepAtTheirStrokeTimesWithSplitTimesAndFinish) {
    sessions.Add(11, Even(5, 2, 30));
    sessions.Add(7, Even(5, 3, 40));
    sessions.Add(5, Even(4, 4, 50));
    engine.StartClick(150, 50);
    ASSERT_EQ(engine.State(), RaceState::Running);

    struct Expect {
        std::int64_t raceMs;
        int id;
        int index;
        int distance;
        double split;  // 0: no split shown
        bool finished;
    };
    const Expect table[] = {
        // Before its first whole second A waits at the start.
        {1999, 11, -1, 0, 0, false},
        // The start line at stroke 1's whole second, stroke 1 itself one short step later
        // (its time has come already).
        {2000, 11, 0, 0, 0, false},
        {2099, 11, 0, 0, 0, false},
        {2100, 11, 1, 30, 0, false},
        {3000, 7, 0, 0, 0, false},
        {3100, 7, 1, 40, 0, false},
        // A passes 50 m between 30 m at 2 s and 60 m at 4 s.
        {4000, 11, 2, 60, Passed(50, 30, 2, 60, 4), false},
        {5999, 11, 2, 60, Passed(50, 30, 2, 60, 4), false},
        // The next step takes the split box away; B passes 50 m at the same moment.
        {6000, 11, 3, 90, 0, false},
        {6000, 7, 2, 80, Passed(50, 40, 3, 80, 6), false},
        {8000, 11, 4, 120, Passed(100, 90, 6, 120, 8), false},
        {9000, 7, 3, 120, Passed(100, 80, 6, 120, 9), false},
        {11999, 5, 2, 100, Passed(100, 50, 4, 100, 8), false},
        // A's last stroke: the session's own distance and time, exactly on a boundary.
        {10000, 11, 5, 150, 10, true},
        // B passes the finish at its fourth stroke (160 m), held at the race distance: the
        // step counts as reaching the line.
        {12000, 7, 4, 150, Passed(150, 120, 9, 150, 12), true},
        // C's stroke exactly at the race distance is the finish, though more strokes follow.
        {12000, 5, 3, 150, 12, true},
        // The steps after finishing clear the split boxes.
        {12000, 11, 5, 150, 0, true},
        {12100, 7, 5, 150, 0, true},
    };
    for (const Expect& e : table) {
        At(e.raceMs);
        SCOPED_TRACE(testing::Message() << "at " << e.raceMs << " ms, session " << e.id);
        const RaceLane* lane = engine.Lane(e.id);
        ASSERT_NE(lane, nullptr);
        EXPECT_EQ(lane->index, e.index);
        EXPECT_EQ(engine.CurrentDistance(e.id), e.distance);
        EXPECT_NEAR(lane->split, e.split, 1e-9);
        EXPECT_EQ(lane->finished, e.finished);
    }
    // The last boat's last step stops the race at that step's time.
    EXPECT_EQ(engine.State(), RaceState::Paused);
    EXPECT_EQ(engine.RaceTimeMs(), 12100);
    EXPECT_EQ(engine.FinishOrder(), (std::vector<int>{11, 7, 5}));
    EXPECT_EQ(engine.Lane(11)->finishedAt, 10000);
    EXPECT_EQ(engine.Lane(7)->finishedAt, 12000);
    EXPECT_EQ(engine.Lane(5)->finishedAt, 12000);
    EXPECT_EQ(engine.MsUntilNextStep(), -1);
    // Only Reset leads back: the start button resumes a race with nothing left to run.
    clock.now += 5000;
    EXPECT_FALSE(engine.Advance());
    engine.Reset();
    EXPECT_EQ(engine.State(), RaceState::Ready);
    EXPECT_EQ(engine.Lane(11), nullptr);
    EXPECT_EQ(engine.CurrentDistance(11), 0);
    EXPECT_TRUE(engine.FinishOrder().empty());
}

TEST_F(RaceEngineTest, TheFirstStepComesAtTheFirstStrokesWholeSecondOrHalfWayToTheSecond) {
    struct Case {
        std::vector<std::pair<float, float>> strokes;
        std::int64_t firstDueMs;
    };
    const Case cases[] = {
        {{{2.0f, 10}, {4.0f, 20}}, 2000},
        // Exact halves round to the even second.
        {{{2.5f, 10}, {5.0f, 20}}, 2000},
        {{{3.5f, 10}, {7.0f, 20}}, 4000},
        // Within half a second: half the second stroke's time, rounded.
        {{{0.3f, 2}, {2.6f, 12}}, 1000},
        {{{0.3f, 2}, {3.0f, 12}}, 2000},
        // Nothing to wait for: the short step.
        {{{0.3f, 2}, {0.8f, 5}}, 100},
        {{{0.3f, 2}}, 100},
        {{}, 100},
    };
    int id = 1;
    for (const Case& c : cases) {
        sessions.Add(id++, c.strokes);
        engine.Reset();
        engine.StartClick(2000, 250);
        SCOPED_TRACE(testing::Message() << "case " << id - 1);
        EXPECT_EQ(engine.Lane(id - 1)->due, c.firstDueMs);
        sessions.Remove(id - 1);
    }
}

TEST_F(RaceEngineTest, SessionsWithoutTwoStrokesFinishWithoutReadingPastTheirStrokes) {
    // No strokes at all, not even the average stroke; only the average stroke; one stroke.
    sessions.Add(1, {});
    sessions.trainings[1].Strokes.clear();
    sessions.Add(2, {});
    sessions.Add(3, {{1.6f, 9}});
    engine.StartClick(100, 50);
    At(100);
    EXPECT_TRUE(engine.Lane(1)->finished);
    EXPECT_TRUE(engine.Lane(2)->finished);
    EXPECT_EQ(engine.Lane(2)->index, 0);
    At(2000);
    EXPECT_EQ(engine.Lane(3)->index, 0);
    At(2100);
    EXPECT_EQ(engine.Lane(3)->index, 1);
    EXPECT_TRUE(engine.Lane(3)->finished);
    EXPECT_EQ(engine.CurrentDistance(1), 0);
    EXPECT_EQ(engine.CurrentDistance(2), 0);
    EXPECT_EQ(engine.CurrentDistance(3), 9);
    At(2200);
    EXPECT_EQ(engine.State(), RaceState::Paused);
    EXPECT_EQ(engine.FinishOrder(), (std::vector<int>{1, 2, 3}));
}

TEST_F(RaceEngineTest, APauseKeepsTheRaceTimeAndEachLaneWaitsItsWholeIntervalAgain) {
    sessions.Add(1, Even(10, 2, 10));
    engine.StartClick(100, 50);
    At(2100);  // stroke 1; stroke 2 is due at 4000
    EXPECT_EQ(engine.Lane(1)->index, 1);
    clock.now = start + 3000;
    engine.StartClick(0, 0);
    EXPECT_EQ(engine.State(), RaceState::Paused);
    EXPECT_EQ(engine.MsUntilNextStep(), -1);
    clock.now += 10'000;
    EXPECT_EQ(engine.RaceTimeMs(), 3000);
    EXPECT_FALSE(engine.Advance());
    engine.StartClick(0, 0);
    EXPECT_EQ(engine.State(), RaceState::Running);
    EXPECT_EQ(engine.RaceTimeMs(), 3000);
    start += 10'000;
    // The step due at 4000 waits its whole 1900 ms from the resume.
    EXPECT_EQ(engine.MsUntilNextStep(), 1900);
    At(4899);
    EXPECT_EQ(engine.Lane(1)->index, 1);
    At(4900);
    EXPECT_EQ(engine.Lane(1)->index, 2);
    // Stroke 3 is back on the recorded time.
    EXPECT_EQ(engine.Lane(1)->due, 6000);
}

TEST_F(RaceEngineTest, AnInactiveSessionHasALaneThatNeverRuns) {
    sessions.Add(1, Even(3, 1, 10));
    sessions.Add(2, Even(3, 1, 10), false);
    engine.StartClick(30, 50);
    At(1000);
    At(1100);
    EXPECT_EQ(engine.Lane(1)->index, 1);
    ASSERT_NE(engine.Lane(2), nullptr);
    EXPECT_EQ(engine.Lane(2)->index, -1);
    EXPECT_FALSE(engine.Lane(2)->enabled);
}

TEST_F(RaceEngineTest, LanesFollowTheirSessionsWhenTheRegistryReordersOrOneCloses) {
    sessions.Add(1, Even(20, 1, 10));
    sessions.Add(2, Even(20, 2, 10));
    sessions.Add(3, Even(20, 4, 10));
    engine.StartClick(200, 50);
    At(4000);
    const int index1 = engine.Lane(1)->index;
    const int index2 = engine.Lane(2)->index;
    const int index3 = engine.Lane(3)->index;
    EXPECT_EQ(index1, 4);
    EXPECT_EQ(index2, 2);
    EXPECT_EQ(index3, 0);
    // Another window to the front renumbers the registry; the first session closes.
    sessions.order = {3, 1, 2};
    sessions.Remove(1);
    engine.SessionsChanged();
    EXPECT_EQ(engine.Lane(1), nullptr);
    EXPECT_EQ(engine.Lane(2)->index, index2);
    EXPECT_EQ(engine.Lane(3)->index, index3);
    EXPECT_EQ(engine.State(), RaceState::Running);
    At(6000);
    EXPECT_EQ(engine.Lane(2)->index, 3);
    EXPECT_EQ(engine.CurrentDistance(2), 30);
    // The last running session closes: the race stops where it is.
    sessions.Remove(2);
    sessions.Remove(3);
    engine.SessionsChanged();
    EXPECT_EQ(engine.State(), RaceState::Paused);
    EXPECT_EQ(engine.RaceTimeMs(), 6000);
    EXPECT_EQ(engine.MsUntilNextStep(), -1);
}

TEST_F(RaceEngineTest, ABoatPastItsSessionsTimeFinishesThere) {
    sessions.Add(1, Even(10, 2, 10));
    sessions.trainings[1].Workout.Time = 5;  // cut short after stroke 2
    engine.StartClick(1000, 50);
    At(2100);
    At(4000);
    EXPECT_FALSE(engine.Lane(1)->finished);
    At(6000);
    EXPECT_TRUE(engine.Lane(1)->finished);
    EXPECT_EQ(engine.Lane(1)->finishedAt, 6000);
    EXPECT_EQ(engine.CurrentDistance(1), 30);
}

TEST_F(RaceEngineTest, LateStepsCountAsOnTime) {
    sessions.Add(1, Even(5, 2, 30));
    engine.StartClick(150, 50);
    // One call long after the finish runs every step at its own time.
    At(60'000);
    EXPECT_EQ(engine.State(), RaceState::Paused);
    EXPECT_EQ(engine.RaceTimeMs(), 12000);
    EXPECT_EQ(engine.Lane(1)->finishedAt, 10000);
}

TEST(RaceSplit, TheSplitIsLoweredToTheRaceDistanceOnceAndNeverBelowFifty) {
    struct Case {
        int wanted;
        int distance;
        int split;
    };
    const Case cases[] = {
        {250, 2000, 250}, {500, 300, 300}, {300, 300, 300}, {100, 50, 50},
        {100, 49, 50},    {100, 30, 50},   {100, 0, 50},    {10000, 20000, 10000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RaceEngine::ClampSplit(c.wanted, c.distance), c.split) << c.wanted << " over " << c.distance;
}

TEST(RaceSplit, MsUntilARaceTimeIsTheShortStepWhenItIsNotLater) {
    struct Case {
        double seconds;
        std::int64_t now;
        std::int64_t ms;
    };
    const Case cases[] = {
        {4.0, 2100, 1900}, {2.0, 2000, 100}, {2.0, 2001, 100}, {0.0, 0, 100},
        // Exact halves of a millisecond round to the even one.
        {2.0625, 2000, 62}, {2.1875, 2000, 188},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RaceEngine::MsUntilRaceTime(c.seconds, c.now), c.ms) << c.seconds << " at " << c.now;
}

}  // namespace
}  // namespace pelm
