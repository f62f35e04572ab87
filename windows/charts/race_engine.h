#pragma once
// The race of the race window without a display: each session's boat steps from stroke to
// stroke at the moments the strokes happened in its recording, counted from one common
// start. Time comes from a clock handed in (a monotonic one in the program, a fake one in
// the tests), so a race that runs past midnight or over a clock change keeps its pace.
//
// Each session has a due time for its next step, in race time; the window asks how long
// until the earliest one and calls Advance then. A step that comes late counts as on time,
// so a busy event loop never changes where the boats are. Per-session state is keyed by the
// training's document id: the registry renumbers its trainings when another window comes to
// the front or one closes, and a race must not hand one boat's state to another.
#include <cstdint>
#include <map>
#include <vector>

#include "core/untTypes.h"

namespace pelm {

// Milliseconds from any fixed point; never goes back.
class RaceClock {
public:
    virtual ~RaceClock() = default;
    virtual std::int64_t NowMs() const = 0;
};

// The program's clock: steady, not the time of day.
class SteadyRaceClock : public RaceClock {
public:
    std::int64_t NowMs() const override;
};

// What the race reads of the open sessions; read anew at every step, since a session may
// still be rowed or be closed during the race.
class RaceSessions {
public:
    virtual ~RaceSessions() = default;
    // Document ids of the open sessions in registry order.
    virtual std::vector<int> SessionIds() const = 0;
    // nullptr when the session is gone.
    virtual const TTraining* Session(int id) const = 0;
};

enum class RaceState : std::uint8_t { Ready = 0, Running = 1, Paused = 2 };

// One session's boat.
struct RaceLane {
    bool enabled = false;       // its steps run (a stopped lane keeps its place)
    int index = -1;             // stroke reached; -1 before the first step, 0 the start
    bool finished = false;
    int distance = 0;           // whole metres at the last step
    int time = 0;               // whole seconds of the stroke at the last step
    double split = 0;           // race seconds at the split boundary crossed at the last step; 0 none
    std::int64_t interval = 0;  // ms from the last step to the next
    std::int64_t due = 0;       // race ms of the next step
    std::int64_t finishedAt = -1;  // race ms of the step that finished it
};

class RaceEngine {
public:
    static constexpr int kMinSplit = 50;
    static constexpr int kMaxSplit = 10000;
    static constexpr int kSplitStep = 50;
    // The pace of a lane with nothing left to wait for.
    static constexpr std::int64_t kShortStepMs = 100;

    RaceEngine(const RaceClock& clock, const RaceSessions& sessions);

    // What the start button does: start from Ready with the race distance and split size,
    // pause when Running, resume when Paused.
    void StartClick(int distance, int split);
    // Back to Ready: every lane gone.
    void Reset();
    // Runs every step that is due now, earliest first. True when a lane stepped; a race
    // whose last lane stopped is paused.
    bool Advance();
    // Ms until the earliest due step (0 when one is due); -1 when none is waiting.
    std::int64_t MsUntilNextStep() const;
    // The open sessions changed: the lanes of closed sessions go. A running race whose
    // last running lane went is paused.
    void SessionsChanged();

    RaceState State() const { return state_; }
    // Ms since the start, without the pauses; 0 when Ready.
    std::int64_t RaceTimeMs() const;
    int Distance() const { return distance_; }
    int Split() const { return split_; }
    // nullptr for a session with no lane (not open at the start, or Ready).
    const RaceLane* Lane(int id) const;
    // The boat's distance in whole metres, within the race distance.
    int CurrentDistance(int id) const;
    // Ids in the order their lanes finished.
    const std::vector<int>& FinishOrder() const { return finishOrder_; }
    bool AnyRunning() const;

    // The split size the controls allow for a race distance: the wanted size, lowered to the
    // distance, never below the smallest step.
    static int ClampSplit(int wanted, int distance);
    // Ms from race time nowMs until the race time seconds, or the short step when that
    // is not later.
    static std::int64_t MsUntilRaceTime(double seconds, std::int64_t nowMs);
    // Race seconds at which a boat passed a split boundary between two steps, or 0 when
    // it passed none.
    static double SplitTime(int lastDistance, int lastTime, int distance, int time, int split);

private:
    void Start(int distance, int split);
    void Pause(std::int64_t atRaceMs);
    void Resume();
    void Step(int id, RaceLane& lane, std::int64_t at);
    bool IsActive(int id) const;

    const RaceClock& clock_;
    const RaceSessions& sessions_;
    RaceState state_ = RaceState::Ready;
    std::int64_t startMs_ = 0;  // clock time of race time 0
    std::int64_t pauseMs_ = 0;  // clock time of the pause
    int distance_ = 0;
    int split_ = kMinSplit;
    std::map<int, RaceLane> lanes_;
    std::vector<int> finishOrder_;
};

}  // namespace pelm
