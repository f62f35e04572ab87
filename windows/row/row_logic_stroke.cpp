// The stroke road: each finished stroke into the record, the intervals of an interval
// session, the target test with its interpolated summary, and the value display.
#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

#include "core/qdUtils.h"
#include "core/untCharts.h"
#include "core/untCompute.h"
#include "platform/format.h"
#include "windows/row/plugin_host.h"
#include "windows/row/row_logic.h"
#include "windows/values/ValueArea_data.h"

namespace pelm {

namespace {

// What the limit's parameter counts in: the value display keeps times as day fractions.
double LimitValue(const TVtgIni& settings) {
    // For LimitKind 3 the target is divided by 86400 to give a day fraction, e.g. 1800 becomes
    // 0.0208333; every other kind passes unchanged.
    const double target = SessionTarget(settings);
    return settings.LimitKind == 3 ? target / 86400.0 : target;
}

float Lerp(float from, float to, float f) {
    return static_cast<float>(from + (static_cast<double>(to) - from) * f);
}

}  // namespace

// Stroke n stands at index n, so its predecessor is Strokes[n - 1]: n = 5 returns Strokes[4]; an n
// beyond the table also yields a zero stroke.
TVtgStrokeData RowLogic::StrokeBefore(int n) const {
    // Element 0 is the session average, not a start: before stroke 1 everything is zero.
    if (n <= 1 || static_cast<std::size_t>(n) > training_->Strokes.size()) return TVtgStrokeData{};
    return training_->Strokes[static_cast<std::size_t>(n) - 1];
}

RowLogic::IntervalEnds RowLogic::EndsOf(int k) const {
    const double work = GetWorkPeriodTarget(training_->Ini);
    const double rest = GetRestPeriodTarget(training_->Ini);
    // Both ends are cumulative from the session start and rounded to whole units. With work 500
    // and rest 120, interval 2's work part ends at 500 + 620 = 1120 and its rest part at 1240.
    return {std::nearbyint(work + (work + rest) * (k - 1)), std::nearbyint((work + rest) * k)};
}

void RowLogic::OnStrokeData(const TVtgStrokeData& data) {
    // Once the target is reached, later strokes change nothing: the record keeps the stroke that
    // ended the session.
    if (targetReached_ || !training_) return;
    const int n = data.StrokeNumber;
    StoreStroke(n, data);
    // The plug-in gets the stored copy, after StoreStroke has added its peak force and the
    // average.
    if (plugin_) plugin_->OnRecover(training_->Strokes[static_cast<std::size_t>(n)]);
    if (n == 1) host_.RowParamsTimer(true);
    bool intervalCompleted = false;
    // The intervals come first: for an interval session TestTarget only reads the targetReached_
    // that CompleteInterval sets.
    if (!warmingUp_ && n >= 1 && training_->Ini.LimitKind == 4) intervalCompleted = HandleIntervals(n);
    // May close the interface: its Closing and Closed come back in before this returns.
    if (!warmingUp_ && n >= 1) TestTarget(n);
    // Runs even when TestTarget closed the interface, so the display and the session-end request
    // follow the closing stroke.
    FinishStroke(n, intervalCompleted);
}

void RowLogic::StoreStroke(int n, const TVtgStrokeData& data) {
    TTraining& t = *training_;
    // Numbering that goes back is logged but not refused; highestStroke_ still keeps the highest
    // number seen.
    if (n < lastStroke_)
        host_.RowLog(Format("%s : Stroke number %d follows %d; strokes up to %d are kept",
                            {clock_.timeText(), n, lastStroke_, std::max(highestStroke_, lastStroke_)}));
    lastStroke_ = n;
    highestStroke_ = std::max(highestStroke_, n);
    const auto index = static_cast<std::size_t>(n);
    // Grows when the table lacks index n + 1 or the curves lack index n, to n + 100 but never past
    // MaxStrokeCount; e.g. stroke 250 asks for 350.
    if (t.Strokes.size() <= index + 1 || t.Curves.size() <= index)
        SetStrokeCount(t, std::min(n + StrokeGrowth, MaxStrokeCount));
    const bool zeroPower = IsZeroPowerStroke(data);
    // A zero-power stroke must not carry the last drive's force points, so its curve is emptied
    // and marked without data.
    if (zeroPower) currentCurve_ = TVtgForceCurve{};
    t.Strokes[index] = data;
    currentCurve_.StrokeNumber = static_cast<std::uint16_t>(n);
    currentCurve_.HasData = zeroPower ? 0 : 1;
    t.Curves[index] = currentCurve_;
    t.Header.CurrentStroke = n;
    // A stroke rowed after a save is on no disk yet: the training is unsaved again.
    t.Header.Modified = 1;
    // The held count is set before the average, which reads it through StrokeCount.
    SetHeldStrokes(t, TrimCount());
    // Needs the stroke and its curve already stored at index n.
    ComputePeakForce(t.Strokes[index], t.Curves[index], BigSprocket());
    AverageHeldStrokes();
}

void RowLogic::AverageHeldStrokes() {
    TTraining& t = *training_;
    // Over the strokes rowed: the room kept ahead holds none.
    const std::size_t held = std::min(static_cast<std::size_t>(StrokeCount(t)) + 1, t.Curves.size());
    ComputeAverageStroke(std::span(t.Strokes).first(held), std::span(t.Curves).first(held), BigSprocket(),
                         t.Strokes[0], t.Curves[0]);
}

bool RowLogic::HandleIntervals(int n) {
    const TVtgIni& ini = training_->Ini;
    // v is cumulative over the session, compared with EndsOf's absolute ends.
    const double v = GetStrokeValueByIntervalKind(training_->Strokes[static_cast<std::size_t>(n)], ini);
    bool completed = false;
    if (intervalPhase_ == 1) {
        if (v >= EndsOf(intervalNumber_).rest) {
            intervalPhase_ = 0;
            ++intervalNumber_;
            // The previous stroke becomes the reference, so the stroke that ended the rest counts
            // into the new work part.
            intervalReference_ = StrokeBefore(n);
        }
    } else if (v >= EndsOf(intervalNumber_).work) {
        CompleteInterval(n);
        completed = true;
    }
    TVtgStrokeData& s = training_->Strokes[static_cast<std::size_t>(n)];
    const TVtgStrokeData& r = intervalReference_;
    const IntervalEnds ends = EndsOf(intervalNumber_);
    s.IntervalNumber = ClampToWord(intervalNumber_);
    if (intervalPhase_ == 1) {
        // After CompleteInterval this already uses the rest phase: with work 500, rest 120 and v =
        // 503 the countdown is 620 - 503 = 117 and the power 0.
        s.IntervalCountdown = ClampToWord(ends.rest - v);
        s.IntervalPower = 0;
    } else {
        s.IntervalCountdown = ClampToWord(ends.work - v);
        // Power since the reference: EnergySum 12.5 against 10.0 over 130 s against 100 s gives
        // 2500 / 30 = 83 W.
        s.IntervalPower = ClampToWord(SafeDivide((s.EnergySum - r.EnergySum) * 1000.0f, s.Time - r.Time));
    }
    return completed;
}

namespace {

// Sums over the strokes of one interval.
struct IntervalSums {
    double length = 0, beats = 0, peakForce = 0, peakPos = 0, peakRel = 0;
    double driveRecovery = 0, k = 0, driveTime = 0, distancePerStroke = 0;
};

// The strokes after the reference r up to stroke n and their curves, copied to indices
// 1.. of two arrays whose element 0 stays zero, and their sums.
IntervalSums SumInterval(const TTraining& t, const TVtgStrokeData& r, int n, std::vector<TVtgStrokeData>& strokes,
                         std::vector<TVtgForceCurve>& curves) {
    strokes.assign(1, TVtgStrokeData{});
    curves.assign(1, TVtgForceCurve{});
    IntervalSums sum;
    double previousTime = r.Time;
    // With a zero reference (interval 1) the sum starts at stroke 1.
    for (int j = r.StrokeNumber + 1; j <= n; ++j) {
        const TVtgStrokeData& sj = t.Strokes[static_cast<std::size_t>(j)];
        strokes.push_back(sj);
        curves.push_back(t.Curves[static_cast<std::size_t>(j)]);
        sum.length += sj.StrokeLength;
        // Heartbeats over each stroke's time step: 3 s at 120 beats per minute adds 6 beats; the
        // first step starts from the reference's time.
        sum.beats += (sj.Time - previousTime) * sj.Pulse / 60.0;
        previousTime = sj.Time;
        sum.peakForce += sj.PeakForce;
        sum.peakPos += sj.PeakForcePos;
        sum.peakRel += sj.PeakForceRel;
        sum.driveRecovery += sj.DriveRecoveryRatio;
        sum.k += sj.KValue;
        sum.driveTime += sj.DriveTime;
        sum.distancePerStroke += sj.DistancePerStroke;
    }
    return sum;
}

// The interval's average stroke and its words from the interval's totals.
void FillInterval(TVtgInterval& iv, int k, float count, float time, float energy, float distance,
                  const IntervalSums& sum) {
    // Per-stroke averages divide by the stroke count, while power, rate and pulse come from the
    // interval's totals and its time.
    auto perStroke = [count](double total) { return SafeDivide(static_cast<float>(total), count); };
    const float minutes = time / 60.0f;
    TVtgStrokeData& a = iv.Stroke;
    a = TVtgStrokeData{};
    a.StrokeNumber = ClampToWord(count);
    a.Power = SafeDivide(energy, time);
    a.AveragePower = a.Power;
    a.StrokeRate = SafeDivide(count, minutes);
    a.Time = time;
    a.StrokeLength = perStroke(sum.length);
    a.Distance = distance;
    // Time per 500 m: 2000 m in 480 s gives 120 s.
    a.Time500 = SafeDivide(500.0f, distance) * time;
    a.Energy = SafeDivide(energy, count);
    // Energy arrives in joules; EnergySum goes back to the units of the stroke data, which
    // CompleteInterval multiplied by 1000.
    a.EnergySum = energy / 1000.0f;
    a.Pulse = SafeDivide(static_cast<float>(sum.beats), minutes);
    a.WorkPerPulse = SafeDivide(a.Power, a.Pulse);
    a.PeakForce = perStroke(sum.peakForce);
    a.PeakForcePos = perStroke(sum.peakPos);
    a.PeakForceRel = perStroke(sum.peakRel);
    a.DriveRecoveryRatio = perStroke(sum.driveRecovery);
    a.KValue = perStroke(sum.k);
    a.DriveTime = perStroke(sum.driveTime);
    a.DistancePerStroke = perStroke(sum.distancePerStroke);
    a.IntervalNumber = ClampToWord(k);
    a.IntervalPower = ClampToWord(a.AveragePower);

    iv.Number = ClampToWord(k);
    iv.AveragePower = ClampToWord(SafeDivide(energy, time));
    iv.AverageRate = ClampToWord(SafeDivide(count, minutes));
    iv.Time = ClampToWord(time);
    iv.Distance = ClampToWord(distance);
    iv.AveragePulse = ClampToWord(SafeDivide(static_cast<float>(sum.beats), minutes));
}

}  // namespace

void RowLogic::CompleteInterval(int n) {
    TTraining& t = *training_;
    const int k = intervalNumber_;
    // The record counts interval k as done before its entry Intervals[k - 1] is filled.
    SetIntervalCount(t, k);
    // The session ends with the work part of its last interval.
    targetReached_ = k == t.Ini.LimitIntervals;

    // A copy, since intervalReference_ may be replaced below while the sums are built from it.
    const TVtgStrokeData r = intervalReference_;
    const TVtgStrokeData& s = t.Strokes[static_cast<std::size_t>(n)];
    std::vector<TVtgStrokeData> strokes;
    std::vector<TVtgForceCurve> curves;
    const IntervalSums sum = SumInterval(t, r, n, strokes, curves);
    TVtgInterval& iv = t.Intervals[static_cast<std::size_t>(k) - 1];
    // Count and totals are differences to the reference: reference stroke 40 and n = 95 make 55
    // strokes.
    FillInterval(iv, k, static_cast<float>(n - r.StrokeNumber), s.Time - r.Time,
                 (s.EnergySum - r.EnergySum) * 1000.0f, s.Distance - r.Distance, sum);
    TVtgStrokeData unusedAverage;
    // Only the average curve goes into the interval; the averaged stroke is already in iv.Stroke
    // from FillInterval.
    ComputeAverageStroke(strokes, curves, BigSprocket(), unusedAverage, iv.Curve);

    const IntervalEnds ends = EndsOf(k);
    // Equal ends mean the rest period rounds to zero.
    if (ends.rest == ends.work) {
        // No rest part: the stroke that crossed the boundary also opens the next interval.
        ++intervalNumber_;
        intervalReference_ = StrokeBefore(n);
    } else {
        intervalPhase_ = 1;
    }
}

void RowLogic::TestTarget(int n) {
    TTraining& t = *training_;
    const int target = SessionTarget(t.Ini);
    // A limit of 0 or below means no target: the session only ends by a close.
    if (target < 1) return;
    const double cur = GetStrokeValueByWorkoutKind(t.Strokes[static_cast<std::size_t>(n)], t.Ini);
    // An interval session is ended by the interval logic alone, at the end of a work part.
    const bool intervals = t.Ini.LimitKind == 4;
    // A distance of 2003 against a target of 2000 ends the session; an interval session waits for
    // CompleteInterval's flag instead.
    if (!(intervals ? targetReached_ : target <= cur)) return;
    targetReached_ = true;
    InterpolateSummary(n, target, cur);
    // Summary and state are set before the close, since the close may re-enter through Closing and
    // Closed before this returns.
    t.State = 4;
    host_.RowCloseInterface();
}

void RowLogic::InterpolateSummary(int n, double target, double cur) {
    TTraining& t = *training_;
    const TVtgStrokeData prev = StrokeBefore(n);
    const TVtgStrokeData s = t.Strokes[static_cast<std::size_t>(n)];
    // An interval session ends at its final stroke; the others exactly at the target.
    float f = 1.0f;
    if (t.Ini.LimitKind != 4) {
        const double p = GetStrokeValueByWorkoutKind(prev, t.Ini);
        // The fraction of the last stroke's step at which the target was crossed: previous 1992,
        // current 2003, target 2000 gives 8 / 11 = 0.727. For stroke 1 the previous values are
        // zero.
        f = SafeDivide(static_cast<float>(target - p), static_cast<float>(cur - p));
    }
    TVtgWorkout& w = t.Workout;
    w.Distance = Lerp(prev.Distance, s.Distance, f);
    w.Time = Lerp(prev.Time, s.Time, f);
    w.Energy = Lerp(prev.EnergySum, s.EnergySum, f);
    // Energy is held in the units of EnergySum, so times 1000 over seconds gives watts.
    w.AveragePower = SafeDivide(w.Energy * 1000.0f, w.Time);
}

void RowLogic::FinishStroke(int n, bool intervalCompleted) {
    UpdateValues();
    // The value areas are repainted before RowStrokeShown, which the host uses for the right chart
    // and the ruler.
    if (values_) values_->UpdateAreas();
    host_.RowStrokeShown();
    if (!targetReached_) {
        // A completed interval changed the interval table as well, so every page is refreshed.
        host_.RowTrainingChanged(intervalCompleted ? TrainingRefresh::All : TrainingRefresh::Strokes);
        return;
    }
    // The record is cut back to the strokes rowed, but never below the trim point.
    SetStrokeCount(*training_, std::max(n, TrimCount()));
    host_.RowTrainingChanged(TrainingRefresh::All);
    SessionEndRequest request;
    request.showResults = true;
    if (options_.autoClose == 1 || options_.autoClose == 2) {
        request.autoClose = true;
        request.shutdown = options_.autoClose == 2;
        request.closeText = options_.appTitle + " will now close.";
        if (options_.autoSave && host_.RowSessionSavedAutomatically())
            request.closeText += "\r\rThe training session will be saved automatically.";
    }
    host_.RowPostSessionEnd(request);
}

// ---- Value display --------------------------------------------------------------------

void RowLogic::UpdateValues() {
    // Nothing to show without a display, a record or a stroke, or when the last stroke lies
    // outside the table.
    if (!values_ || !training_ || lastStroke_ <= 0) return;
    if (static_cast<std::size_t>(lastStroke_) >= training_->Strokes.size()) return;
    const TVtgStrokeData& s = training_->Strokes[static_cast<std::size_t>(lastStroke_)];
    const TVtgIni& ini = training_->Ini;
    const bool limited = SessionTarget(ini) > 0 && !warmingUp_;
    const int limitParam = LimitParameter(ini.LimitKind);
    for (int p = 0; p < StrokeParameterCount; ++p) {
        // Parameters with a negative Order have no place on the display.
        if (StrokeParameters[static_cast<std::size_t>(p)].Order < 0) continue;
        double v = GetStrokeParamValue(s, p, ini);
        if (limited) {
            // With a limit of 2000 m and 1500 m rowed the display shows 500; at 2100 it shows 0.
            // The clamp at 0 holds for every parameter while limited.
            if (p == limitParam) v = LimitValue(ini) - v;
            if (v < 0) v = 0;
        }
        values_->SetValue(p, true, v);
    }
}

void RowLogic::ResetValueTargets() {
    if (!values_) return;
    values_->ResetValues();
    // Without a record limitParam is -1, which no p matches, so LimitValue never reads a missing
    // record.
    const int limitParam = training_ ? LimitParameter(training_->Ini.LimitKind) : -1;
    for (int p = 0; p < StrokeParameterCount; ++p) {
        if (StrokeParameters[static_cast<std::size_t>(p)].Order < 0) continue;
        const double v = p == limitParam ? LimitValue(training_->Ini) : 0.0;
        values_->SetValue(p, false, std::max(v, 0.0));
    }
    values_->UpdateAreas();
}

int RowLogic::ProgressTarget() const {
    // Warming up has no target, so the ruler then shows none.
    if (warmingUp_ || !training_) return 0;
    return SessionTarget(training_->Ini);
}

double RowLogic::Progress() const {
    const int target = ProgressTarget();
    if (target == 0) return 0;
    double progress = 0;
    if (lastStroke_ > 0 && static_cast<std::size_t>(lastStroke_) < training_->Strokes.size())
        progress = GetStrokeValueByWorkoutKind(training_->Strokes[static_cast<std::size_t>(lastStroke_)],
                                               training_->Ini);
    // Past the target or after it is reached, the ruler stays full: 2003 against 2000 shows 2000.
    if (progress > target || targetReached_) progress = target;
    return progress;
}

}  // namespace pelm
