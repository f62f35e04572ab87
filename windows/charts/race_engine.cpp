#include "windows/charts/race_engine.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "core/qdUtils.h"
#include "core/untCompute.h"

namespace pelm {

std::int64_t SteadyRaceClock::NowMs() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

RaceEngine::RaceEngine(const RaceClock& clock, const RaceSessions& sessions) : clock_(clock), sessions_(sessions) {}

// ---- Rules without state --------------------------------------------------------------

int RaceEngine::ClampSplit(int wanted, int distance) {
    // Once, not "until it fits": below the smallest step nothing would ever fit.
    return std::clamp(std::min(wanted, distance), kMinSplit, kMaxSplit);
}

std::int64_t RaceEngine::MsUntilRaceTime(double seconds, std::int64_t nowMs) {
    // A stroke time from a damaged file may be any float: beyond a year is never.
    const double target = std::min(std::nearbyint(seconds * 1000.0), 365.0 * 24 * 3600 * 1000);
    if (!(target > static_cast<double>(nowMs))) return kShortStepMs;
    return static_cast<std::int64_t>(target) - nowMs;
}

double RaceEngine::SplitTime(int lastDistance, int lastTime, int distance, int time, int split) {
    if (split <= 0 || lastDistance / split >= distance / split) return 0;
    // The boundary lies (distance mod split) metres behind the boat: back from this step's
    // time in proportion to the way covered since the last one.
    return time - static_cast<double>(time - lastTime) * (distance % split) / (distance - lastDistance);
}

// ---- State ----------------------------------------------------------------------------

std::int64_t RaceEngine::RaceTimeMs() const {
    switch (state_) {
        case RaceState::Running: return clock_.NowMs() - startMs_;
        case RaceState::Paused: return pauseMs_ - startMs_;
        default: return 0;
    }
}

const RaceLane* RaceEngine::Lane(int id) const {
    const auto it = lanes_.find(id);
    return it == lanes_.end() ? nullptr : &it->second;
}

bool RaceEngine::IsActive(int id) const {
    const TTraining* t = sessions_.Session(id);
    return t != nullptr && t->Header.Active != 0;
}

bool RaceEngine::AnyRunning() const {
    return std::any_of(lanes_.begin(), lanes_.end(), [](const auto& entry) { return entry.second.enabled; });
}

int RaceEngine::CurrentDistance(int id) const {
    const RaceLane* lane = Lane(id);
    const TTraining* t = sessions_.Session(id);
    if (lane == nullptr || t == nullptr || lane->index < 1) return 0;
    const int high = StrokeCount(*t);
    // A session cut shorter during the race keeps its boat at its end.
    const double metres = lane->index >= high ? ShownWorkout(*t).Distance
                                              : t->Strokes[static_cast<std::size_t>(lane->index)].Distance;
    const double limited = std::min(metres, static_cast<double>(distance_));
    return limited > 0 ? static_cast<int>(limited) : 0;
}

// ---- Transitions ----------------------------------------------------------------------

void RaceEngine::StartClick(int distance, int split) {
    switch (state_) {
        case RaceState::Ready: Start(distance, split); break;
        case RaceState::Running: Pause(RaceTimeMs()); break;
        case RaceState::Paused: Resume(); break;
    }
}

void RaceEngine::Start(int distance, int split) {
    startMs_ = clock_.NowMs();
    distance_ = std::max(0, distance);
    split_ = std::max(kMinSplit, split);
    lanes_.clear();
    finishOrder_.clear();
    for (int id : sessions_.SessionIds()) {
        const TTraining* t = sessions_.Session(id);
        if (t == nullptr) continue;
        RaceLane& lane = lanes_[id];
        const int high = StrokeCount(*t);
        // The first step (the start line) comes at the first stroke's whole second, or
        // half-way to the second stroke when the first lies within half a second; a session
        // without those strokes steps at once.
        const double first = high >= 1 ? ClampToWord(t->Strokes[1].Time) : 0;
        const double second = high >= 2 ? ClampToWord(t->Strokes[2].Time / 2.0) : 0;
        lane.interval = MsUntilRaceTime(first > 0 ? first : second, 0);
        lane.due = lane.interval;
        lane.enabled = t->Header.Active != 0;
    }
    state_ = RaceState::Running;
}

void RaceEngine::Pause(std::int64_t atRaceMs) {
    pauseMs_ = startMs_ + atRaceMs;
    for (auto& entry : lanes_) entry.second.enabled = false;
    state_ = RaceState::Paused;
}

void RaceEngine::Resume() {
    // The race time goes on from the pause; each lane waits its whole interval again.
    const std::int64_t raceMs = pauseMs_ - startMs_;
    startMs_ = clock_.NowMs() - raceMs;
    for (auto& [id, lane] : lanes_) {
        lane.enabled = IsActive(id) && !lane.finished;
        lane.due = raceMs + lane.interval;
    }
    state_ = RaceState::Running;
}

void RaceEngine::Reset() {
    lanes_.clear();
    finishOrder_.clear();
    state_ = RaceState::Ready;
    startMs_ = pauseMs_ = 0;
}

void RaceEngine::SessionsChanged() {
    const std::vector<int> ids = sessions_.SessionIds();
    bool stopped = false;
    for (auto it = lanes_.begin(); it != lanes_.end();) {
        if (std::find(ids.begin(), ids.end(), it->first) == ids.end()) {
            stopped = stopped || it->second.enabled;
            it = lanes_.erase(it);
        } else {
            ++it;
        }
    }
    std::erase_if(finishOrder_, [this](int id) { return lanes_.count(id) == 0; });
    if (stopped && state_ == RaceState::Running && !AnyRunning()) Pause(RaceTimeMs());
}

std::int64_t RaceEngine::MsUntilNextStep() const {
    if (state_ != RaceState::Running) return -1;
    std::int64_t earliest = -1;
    for (const auto& entry : lanes_) {
        const RaceLane& lane = entry.second;
        if (lane.enabled && (earliest < 0 || lane.due < earliest)) earliest = lane.due;
    }
    return earliest < 0 ? -1 : std::max<std::int64_t>(0, earliest - RaceTimeMs());
}

bool RaceEngine::Advance() {
    if (state_ != RaceState::Running) return false;
    const std::int64_t now = RaceTimeMs();
    const std::vector<int> order = sessions_.SessionIds();
    bool stepped = false;
    for (;;) {
        // The earliest due lane; on a tie the one higher in the registry.
        RaceLane* next = nullptr;
        int nextId = 0;
        for (int id : order) {
            const auto it = lanes_.find(id);
            if (it == lanes_.end() || !it->second.enabled || it->second.due > now) continue;
            if (next == nullptr || it->second.due < next->due) {
                next = &it->second;
                nextId = id;
            }
        }
        if (next == nullptr) break;
        const std::int64_t at = next->due;
        Step(nextId, *next, at);
        stepped = true;
        if (!AnyRunning()) {
            // The last boat is home: the race stops at its last step.
            Pause(at);
            break;
        }
    }
    return stepped;
}

void RaceEngine::Step(int id, RaceLane& lane, std::int64_t at) {
    const TTraining* t = sessions_.Session(id);
    if (t == nullptr) {
        lane.enabled = false;
        return;
    }
    // A finished lane takes one more step, which clears its split time, and then stops.
    lane.enabled = !lane.finished;
    const int high = StrokeCount(*t);
    const float sessionTime = ShownWorkout(*t).Time;
    const int endTime = ClampToWord(sessionTime);
    int time = 0;
    std::int64_t interval = lane.interval;
    if (lane.index < high) {
        ++lane.index;
        if (lane.index < high) {
            // Index 0 is the start line: no stroke reached, no time yet.
            if (lane.index >= 1) time = ClampToWord(t->Strokes[static_cast<std::size_t>(lane.index)].Time);
            interval = MsUntilRaceTime(t->Strokes[static_cast<std::size_t>(lane.index) + 1].Time, at);
        } else {
            // The last stroke: its distance is the session's, and so is its time.
            time = endTime;
            lane.finished = true;
        }
    } else {
        time = endTime;
        interval = kShortStepMs;
        lane.finished = true;
    }
    if (static_cast<double>(at) / 1000.0 > sessionTime) {
        interval = MsUntilRaceTime(sessionTime, at);
        lane.finished = true;
    } else if (lane.index >= 1 && lane.index < high &&
               distance_ <= t->Strokes[static_cast<std::size_t>(lane.index)].Distance) {
        interval = kShortStepMs;
        lane.finished = true;
    }
    if (lane.finished && lane.finishedAt < 0) {
        lane.finishedAt = at;
        finishOrder_.push_back(id);
    }
    const int d = CurrentDistance(id);
    lane.interval = interval;
    lane.due = at + interval;
    lane.split = SplitTime(lane.distance, lane.time, d, time, split_);
    lane.distance = d;
    lane.time = time;
}

}  // namespace pelm
