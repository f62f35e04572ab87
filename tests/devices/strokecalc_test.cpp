// The stroke calculation's rules and edge cases: standing and turning, the spike
// filter, the first stroke, idle reports on the monotonic clock, the two ways a drive
// ends, a handler that closes the interface, guarded divisions, the heart filter and
// the display strings.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "devices/strokecalc.h"
#include "tools/flywheel_sim/flywheel_sim.h"

namespace pelm {
namespace {

// Packed record fields cannot bind to the references the checks take.
template <class T>
T V(T value) {
    return value;
}

flysim::Result Rowing(double seconds, const flysim::Machine& machine = {}) {
    flysim::Session s;
    s.machine = machine;
    s.machine.DragK = 1.2e-4;
    s.StartOmega = 100;
    s.DurationSeconds = seconds;
    s.Plan = [](int, double) { return flysim::StrokePlan{24, 700, 1.30}; };
    return flysim::Simulate(s);
}

class Calc : public ::testing::Test {
protected:
    Calc() {
        calc.State = [this] { return state; };
        calc.Settings.DoCalculate = true;
        calc.OnStartingStroke = [this] { events += 'S'; };
        calc.OnForceData = [this](int, double, double force, double) {
            events += 'F';
            forces.push_back(force);
        };
        calc.OnStrokeData = [this](const TVtgStrokeData& d) {
            events += 'D';
            strokes.push_back(d);
        };
        calc.OnStartingRecover = [this] { events += 'R'; };
        calc.OnRawData = [this](double, int, int) { ++rawPulses; };
        calc.Prepare(0);
    }
    void Pulse(double interval, std::int64_t nowMs, int heart = 120) {
        calc.PrevInterval = calc.Interval;
        calc.Interval = interval;
        calc.HeartRaw = heart;
        calc.ProcessPulses(1, nowMs);
    }
    // A fresh open: no intervals yet and the flywheel counts as standing.
    void Reopen() {
        calc.Interval = calc.PrevInterval = 0;
        calc.Prepare(0);
        calc.Stop();
    }
    // Returns the time of the last pulse, ms.
    std::int64_t Feed(const flysim::Result& r, std::int64_t startMs = 0) {
        std::int64_t now = startMs;
        for (std::size_t i = 0; i < r.Ticks.size(); ++i) {
            const std::uint32_t t = r.Ticks[i];
            now = startMs + static_cast<std::int64_t>(r.PulseTimes[i + 1] * 1000);
            Pulse(t >= 32767 ? 1.0 : std::nearbyint(t / 614000.0 * 1e6) / 1e6, now);
        }
        return now;
    }

    TPelmState state = dvsOpened;
    StrokeCalculator calc;
    std::string events;
    std::vector<double> forces;
    std::vector<TVtgStrokeData> strokes;
    int rawPulses = 0;
};

// ---- Standing, turning and the spike filter ---------------------------------------

struct PulseCase {
    const char* name;
    bool doCalculate;
    std::vector<double> intervals;
    int startingStrokes;
    bool turning;
    int pulseIndex;
    int totalPulses;
    int magnetIndex;
    double lastRecordInterval;  // of record PulseIndex; < 0: not checked
};

TEST_F(Calc, PulsesAfterAResetFollowTheStandingAndTurningRules) {
    const PulseCase cases[] = {
        {"calculation off: raw data and magnet test only", false, {0.012, 0.012, 0.012, 0.012}, 0, false, 0, 0, 3, -1},
        {"the first three of four magnets count as standing", true, {0.012, 0.012, 0.012}, 0, false, 0, 3, 2, -1},
        {"the fourth pulse starts the first stroke", true, {0.012, 0.012, 0.012, 0.012}, 1, true, 1, 4, 3, 0.012},
        {"0.002 s after 0.012 s is a spike", true, {0.012, 0.012, 0.012, 0.012, 0.012, 0.002}, 1, true, 3, 6, 1, 0.012012},
        {"0.150 s after 0.012 s stops the flywheel", true, {0.012, 0.012, 0.012, 0.012, 0.012, 0.150}, 1, false, 2, 6, -1, -1},
        {"a no-pulse frame stops the flywheel", true, {0.012, 0.012, 0.012, 0.012, 1.0}, 1, false, 1, 5, -1, -1},
    };
    for (const PulseCase& c : cases) {
        SCOPED_TRACE(c.name);
        calc.Settings.DoCalculate = c.doCalculate;
        Reopen();
        events.clear();
        rawPulses = 0;
        std::int64_t now = 0;
        for (double i : c.intervals) Pulse(i, now += 12);
        EXPECT_EQ(static_cast<int>(std::count(events.begin(), events.end(), 'S')), c.startingStrokes);
        EXPECT_EQ(rawPulses, static_cast<int>(c.intervals.size()));
        EXPECT_EQ(calc.Turning(), c.turning);
        EXPECT_EQ(calc.PulseIndex(), c.pulseIndex);
        EXPECT_EQ(calc.TotalPulses(), c.totalPulses);
        EXPECT_EQ(calc.MagnetIndex(), c.magnetIndex);
        if (c.lastRecordInterval >= 0) {
            EXPECT_NEAR(calc.Record(calc.PulseIndex()).Interval, c.lastRecordInterval, 1e-12);
        }
        if (!c.doCalculate) {
            EXPECT_TRUE(events.empty());
        }
    }
}

// ---- Strokes ----------------------------------------------------------------------

TEST_F(Calc, FirstStrokeReportsNoPowerOrRateButEnergyDistanceAndTheResetDrag) {
    Feed(Rowing(12));
    ASSERT_GE(strokes.size(), 3u);
    const TVtgStrokeData& first = strokes[0];
    EXPECT_EQ(V(first.StrokeNumber), 1);
    EXPECT_EQ(V(first.Power), 0);
    EXPECT_EQ(V(first.AveragePower), 0);
    EXPECT_EQ(V(first.StrokeRate), 0);
    EXPECT_EQ(V(first.WorkPerPulse), 0);
    EXPECT_FLOAT_EQ(V(first.KValue), 1.0f);
    EXPECT_GT(V(first.Energy), 0);
    EXPECT_GT(V(first.Distance), 0);
    EXPECT_GT(V(first.Time500), 0);
    const TVtgStrokeData& second = strokes[1];
    EXPECT_EQ(V(second.StrokeNumber), 2);
    EXPECT_GT(V(second.Power), 0);
    EXPECT_GT(V(second.StrokeRate), 0);
    EXPECT_NEAR(V(second.KValue), 1.2, 0.05);  // measured over the first recovery
}

// The first distance is the root of a Single quotient: 2E and the mass are narrowed as
// SafeDivide takes them, the quotient is a Single, and only the root is taken in double.
TEST(FirstStrokeDistance, TheRootOfASingleQuotientTimesHalfTheTime) {
    struct Case {
        const char* what;
        double energy, mass, endTime;
        double expected;  // exact
    };
    const Case cases[] = {
        // In double the quotient would give 2.3204530676194226.
        {"a quotient between two Singles", 250.3, 102.5, 2.1, 2.3204530939220422},
        {"rounded up as a Single", 412.75, 97.5, 1.83, 2.662424576846202},
        // 2E is 1 + 2^-24, halfway between two Singles: it goes to the even one, 1.
        {"2E an exact half", 0.5 + 0x1p-25, 1.0, 2.0, 1.0},
        {"an exact quotient", 180.0, 3.0, 1.0, 5.477225575051661},
        {"no energy", 0.0, 102.5, 3.0, 0.0},
        {"no mass", 250.3, 0.0, 2.1, 0.0},
        {"2E beyond the Single range", 1e39, 102.5, 2.1, 0.0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FirstStrokeDistance(c.energy, c.mass, c.endTime), c.expected) << c.what;
}

TEST_F(Calc, EventsComeInStrokeOrder) {
    Feed(Rowing(30));
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events[0], 'S');
    // Every stroke: a start, force points, the stroke, then the recovery.
    std::size_t pos = 0;
    int count = 0;
    while ((pos = events.find('D', pos)) != std::string::npos) {
        ASSERT_LT(pos + 1, events.size());
        EXPECT_EQ(events[pos - 1], 'F');
        EXPECT_EQ(events[pos + 1], 'R');
        ++pos;
        ++count;
    }
    EXPECT_EQ(count, static_cast<int>(strokes.size()));
    const auto starts = std::count(events.begin(), events.end(), 'S');
    EXPECT_TRUE(starts == count || starts == count + 1);  // the last drive may be open
}

struct DriveEndCase {
    const char* name;
    int strokeTrigger;
    int threshold;
    bool strokesEnd;
};

TEST_F(Calc, DriveEndsByTheForceTriggerOrByTheEndOfDriveTest) {
    const DriveEndCase cases[] = {
        {"force falls to the trigger", 0, -1000000, true},
        {"threshold 0 on a slowing flywheel, trigger out of reach", -1000000, 0, true},
        {"neither can be met", -1000000, -1000000, false},
    };
    const flysim::Result rowing = Rowing(20);
    for (const DriveEndCase& c : cases) {
        SCOPED_TRACE(c.name);
        calc.Settings.StrokeTrigger = c.strokeTrigger;
        calc.Settings.ThresHold = c.threshold;
        Reopen();
        strokes.clear();
        Feed(rowing);
        if (c.strokesEnd) {
            EXPECT_GE(strokes.size(), 7u);
        } else {
            EXPECT_TRUE(strokes.empty());
        }
    }
}

TEST_F(Calc, StandingFlywheelReportsAnIdleStrokeEveryTwoSeconds) {
    // Rowing starts long after the clock's zero: only differences of the monotonic
    // tick count matter.
    const std::int64_t start = 86'399'000;
    const std::int64_t last = Feed(Rowing(10), start);
    const std::size_t rowed = strokes.size();
    ASSERT_GE(rowed, 3u);
    const int number = V(strokes.back().StrokeNumber);
    const float energy = V(strokes.back().EnergySum);
    // The monitor keeps sending no-pulse frames, ten a second, for 9 s.
    for (std::int64_t t = last + 100; t <= last + 9000; t += 100) Pulse(1.0, t);
    // The first report comes 2 s after the last stroke, within the 9 s at least four.
    ASSERT_GE(strokes.size() - rowed, 4u);
    for (std::size_t i = rowed; i < strokes.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(V(strokes[i].StrokeNumber), number);
        EXPECT_EQ(V(strokes[i].Power), 0);
        EXPECT_EQ(V(strokes[i].EnergySum), energy);
        if (i > rowed) {
            // Reports on the first pulse more than 2 s later; the standing time counts.
            EXPECT_NEAR(V(strokes[i].Time) - V(strokes[i - 1].Time), 2.1, 1e-3);
        }
    }
}

TEST_F(Calc, HandlerThatClosesTheInterfaceEndsTheCalculationAtOnce) {
    calc.OnStrokeData = [this](const TVtgStrokeData& d) {
        events += 'D';
        strokes.push_back(d);
        state = dvsClosed;
    };
    Feed(Rowing(10));
    ASSERT_EQ(strokes.size(), 1u);
    EXPECT_EQ(events.back(), 'D');  // no recovery start, no more force points
    EXPECT_FALSE(calc.Busy());
    EXPECT_EQ(calc.StrokeNumber(), 1);
}

// ---- Guarded divisions --------------------------------------------------------------

struct GuardCase {
    const char* name;
    int cog;
    double link;
    int magnets;
    double travel;
    bool strokesAfterTheFirst;
    std::size_t magnetsShown;  // classes in the magnet pattern: magnets held by the test
};

TEST_F(Calc, ZeroOrAbsurdGearingNeverDividesByZeroOrLeavesTheArray) {
    const GuardCase cases[] = {
        {"default gearing", 11, 0.008, 4, 0.022, true, 4},
        {"sprocket 0", 0, 0.008, 4, 0.0, false, 4},
        {"chain pitch 0", 11, 0.0, 4, 0.0, false, 4},
        {"magnets 0", 11, 0.008, 0, 0.0, false, 1},
        {"negative sprocket", -11, 0.008, 4, -0.022, false, 4},
        {"a travel of nanometres", 11, 1e-10, 4, 2.75e-10, true, 4},
        {"1024 magnets, the most that are held", 11, 0.008, 1024, 8.59375e-5, false, 1024},
        {"100000 magnets", 11, 0.008, 100000, 8.8e-7, false, 1024},
    };
    const flysim::Result rowing = Rowing(15);
    for (const GuardCase& c : cases) {
        SCOPED_TRACE(c.name);
        calc.Settings.Cog = c.cog;
        calc.Settings.Link = c.link;
        calc.Settings.Magnets = c.magnets;
        Reopen();
        strokes.clear();
        Feed(rowing);
        EXPECT_NEAR(calc.Constants().PulseTravel, c.travel, std::fabs(c.travel) * 1e-6);
        if (c.strokesAfterTheFirst) {
            EXPECT_GE(strokes.size(), 2u);
        } else {
            EXPECT_LE(strokes.size(), 1u);  // no new drive can start
        }
        for (const TVtgStrokeData& d : strokes) EXPECT_FALSE(std::isnan(V(d.Energy)));
        const std::string pattern = calc.GetMagnetPattern();
        EXPECT_EQ(pattern.size() - pattern.find(' ') - 1, c.magnetsShown);
    }
}

// ---- Memory over a long session -------------------------------------------------------

struct LongSessionCase {
    const char* name;
    int magnets;
    double link;
    int pulses;
    double noiseUpTo;        // random intervals 0 .. this, s; 0: rowing
    std::size_t maxRecords;  // what the calculation may hold, whatever the session length
};

TEST_F(Calc, RecordsHeldStayBoundedOverLongSessionsAndNoise) {
    const LongSessionCase cases[] = {
        {"a million pulses of rowing", 4, 0.008, 1'000'000, 0, 8},
        {"a million pulses of line noise, some unmeasurable", 4, 0.008, 1'000'000, 0.06, 8},
        // 4 cm is 465 pulses of 86 micrometres: a turn of 1,024 and the look-back.
        {"1024 magnets, a long look-back", 1024, 0.008, 30'000, 0.05, 2048},
    };
    const flysim::Result rowing = Rowing(60);
    calc.OnForceData = nullptr;  // the fixture would keep every force point
    calc.OnStrokeData = nullptr;
    for (const LongSessionCase& c : cases) {
        SCOPED_TRACE(c.name);
        calc.Settings.Magnets = c.magnets;
        calc.Settings.Link = c.link;
        Reopen();
        std::uint32_t random = 12345;
        std::int64_t now = 0;
        for (int pulse = 0; pulse < c.pulses; ++pulse) {
            double interval = 0;
            if (c.noiseUpTo > 0) {
                random ^= random << 13;
                random ^= random >> 17;
                random ^= random << 5;
                interval = (random % 10000) * c.noiseUpTo / 10000;
            } else {
                const std::size_t i = static_cast<std::size_t>(pulse) % rowing.Ticks.size();
                interval = rowing.Ticks[i] / 614000.0;
            }
            now += 10;
            Pulse(interval, now);
        }
        EXPECT_GT(calc.PulseIndex(), c.pulses / 2);
        EXPECT_LE(calc.HistoryCapacity(), c.maxRecords);
    }
}

// ---- Heart filter -----------------------------------------------------------------

struct HeartCase {
    const char* name;
    bool turning;
    double heartRate;
    int heartRaw;
    std::vector<double> results;  // successive calls, the rate held
};

TEST_F(Calc, HeartLimitWidensPerRejectedValue) {
    const HeartCase cases[] = {
        {"standing: 5 % per reject upwards", false, 100, 120, {105, 110, 115, 120, 105}},
        {"standing: 5 % per reject downwards", false, 100, 80, {95, 90, 85, 80, 80}},
        {"standing: within 5 % is taken", false, 100, 104, {104, 104}},
        {"turning: 0.1 % per reject", true, 100, 120, {100.1, 100.2, 100.3, 100.4}},
        {"turning: the bound itself is taken", true, 100, 100, {100}},
    };
    const flysim::Result rowing = Rowing(3);
    for (const HeartCase& c : cases) {
        SCOPED_TRACE(c.name);
        Reopen();
        if (c.turning) Feed(rowing);
        ASSERT_EQ(calc.Turning(), c.turning);
        // A value inside the band first: the reject count starts at 1.
        calc.HeartRate = c.heartRate;
        calc.HeartRaw = static_cast<int>(c.heartRate);
        calc.LimitHeartValue();
        calc.HeartRaw = c.heartRaw;
        for (double expected : c.results) {
            calc.HeartRate = c.heartRate;
            EXPECT_NEAR(calc.LimitHeartValue(), expected, 1e-9);
        }
    }
}

TEST_F(Calc, HeartRateIsFilteredWhileTurningAndRawWhenAsked) {
    // The history starts empty (zeros) and is filled only while the flywheel turns,
    // so the filtered rate climbs to the raw value over the first strokes.
    Feed(Rowing(3));
    EXPECT_LT(calc.HeartRate, 110);
    Feed(Rowing(20), 3000);
    EXPECT_NEAR(calc.HeartRate, 120, 0.5);
    Pulse(calc.Interval, 23100, 180);
    EXPECT_LT(calc.HeartRate, 121);  // one jump moves the mean of 50 only a little
    calc.Settings.RawHeartRate = true;
    Pulse(calc.Interval, 23110, 180);
    EXPECT_EQ(calc.HeartRate, 180);
}

TEST_F(Calc, HeartFilterFollowsItsRuleBitForBitAcrossJumpsStopsAndReopens) {
    // The rule written out plainly: shift the first n entries, the limited value at
    // entry 0, the mean of the first n. History and rate survive a reopen.
    std::array<double, 50> history{};
    double rate = calc.HeartRate;
    std::uint32_t random = 99;
    for (int session = 0; session < 3; ++session) {
        SCOPED_TRACE(session);
        Reopen();
        std::int64_t total = 0;
        int reject = 1;
        std::int64_t now = 0;
        for (int i = 0; i < 3000; ++i) {
            random ^= random << 13;
            random ^= random >> 17;
            random ^= random << 5;
            // Steps of 7 now and then, single jumps of 40 that the limit rejects, a few 0s.
            int raw = 120 + 7 * ((i / 230 + session) % 5) + (random % 40 == 0 ? 40 : 0);
            if (random % 997 == 0) raw = 0;
            const double interval = i % 700 == 699 ? 1.0 : 0.012;  // a stop: the count jumps
            const bool turning = calc.Turning();
            ++total;
            if (!turning) {
                rate = raw;
            } else if (total == 1) {
                history[0] = rate = raw == 0 ? 100.0 : raw;
            } else {
                const std::size_t n = static_cast<std::size_t>(std::min<std::int64_t>(50, total));
                for (std::size_t k = n - 1; k > 0; --k) history[k] = history[k - 1];
                const double tol = reject * 0.001;
                const double lower = (1 - tol) * rate;
                const double upper = (1 + tol) * rate;
                if (lower < raw && raw <= upper) {
                    reject = 1;
                    history[0] = raw;
                } else {
                    ++reject;
                    history[0] = raw > rate ? upper : lower;
                }
                double sum = 0;
                for (std::size_t k = 0; k < n; ++k) sum += history[k];
                rate = sum > 0 ? sum / static_cast<double>(n) : history[0];
            }
            Pulse(interval, now += 12, raw);
            ASSERT_EQ(calc.HeartRate, rate) << "pulse " << i;
        }
    }
}

// ---- Display strings ----------------------------------------------------------------

TEST_F(Calc, PulseIndicatorTurnsOneStepPerPulse) {
    const char* expected[] = {"|", "/", "--", "\\", "|", "/", "--", "\\", "|"};
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(calc.GetPulseIndicator(), expected[i]);
        Pulse(1.0, i * 100);
    }
}

struct MagnetCase {
    std::vector<double> intervals;
    const char* pattern;
    const char* statistics;
};

TEST_F(Calc, MagnetPatternAndStatisticsClassifyIntervalDifferences) {
    // 29 pulses of 0.010 s, 0.011 s at pulses 5, 9 and 13: magnet 0 (pulses 1, 5, .., 29)
    // is smaller 3 times and equal 5 times, 62.5 %; magnets 1 and 2 see the bumps one and
    // two pulses later, 4 of 7 equal.
    std::vector<double> bumps(29, 0.010);
    for (std::size_t p : {5u, 9u, 13u}) bumps[p - 1] = 0.011;
    const MagnetCase cases[] = {
        {{}, "-1 ....", "  0   0   0   0"},
        {{0.010}, "0 O...", "100   0   0   0"},
        {{0.010, 0.011, 0.010, 0.012}, "3 O-+-", "100 100 100 100"},
        {{0.010, 0.011, 0.010, 0.012, 0.010}, "0 +-+-", " 50 100 100 100"},
        {{0.010, 0.011, 0.010, 0.012, 0.010, 0.060}, "-1 ....", "  0   0   0   0"},
        {bumps, "0 OOOO", " 63  57  57 100"},  // an exact half rounds up
    };
    for (const MagnetCase& c : cases) {
        SCOPED_TRACE(c.pattern);
        calc.Settings.DoCalculate = false;
        calc.Interval = calc.PrevInterval = 0;
        calc.Prepare(0);
        for (double i : c.intervals) Pulse(i, 0);
        EXPECT_EQ(calc.GetMagnetPattern(), c.pattern);
        EXPECT_EQ(calc.GetMagnetStatistics(), c.statistics);
    }
}

}  // namespace
}  // namespace pelm
