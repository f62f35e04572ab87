/*
 * Runs the per-pulse stroke calculation. ProcessPulses feeds each interval through the validity
 * history, the magnet test and ProcessPulse. ProcessPulse stores a PulseHistory record (filtered
 * interval, turn average, time, relative change, heart) and then does the drive or recovery step.
 * DrivePulse computes a force per record, and the stroke trigger or IsDriveEnd closes the drive;
 * ComputeStroke then fills one TVtgStrokeData. The interface state is asked again after every
 * event, so a handler that closes the interface stops the pulse at once. The magnet-sized vectors
 * exist only after ResetCalculation; before that, the methods that use them return early.
 */
#include "devices/strokecalc.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "core/qdUtils.h"
#include "platform/floatconv.h"

namespace pelm {

namespace {

constexpr double Pi = std::numbers::pi;
// Longer index windows than this make no sense for a flywheel and would only let a
// bad setting allocate without bound.
constexpr int MaxMagnets = 1024;
// The drive is taken to start 4 cm of handle travel earlier. More than this many pulses
// for 4 cm is a travel under 10 micrometres per pulse, no real gearing: the look-back
// stops there so the records kept stay bounded.
constexpr std::int64_t MaxLookBack = 4096;
constexpr std::int64_t IdleReportMs = 2000;

constexpr std::array<double, 8> BoatFactors = {1.322, 1.253, 1.377, 1.435,
                                               1.443, 1.520, 1.563, 1.625};

double Sqr(double x) { return x * x; }

// Sets only InvSquare, to 1/10000, so the first record's kinetic delta is taken against a small
// nonzero base instead of zero.
TPulseRecord Sentinel() {
    TPulseRecord r;
    r.InvSquare = SafeDivide(1, 10000);
    return r;
}

}  // namespace

// The quotient is a Single, as SafeDivide gives it; only the root is taken in double.
// Later distances add up from this one, so its rounding carries on through the session.
double FirstStrokeDistance(double energy, double mass, double endTime) {
    // With energy 200 J and mass 102.5 kg, 400/102.5 ≈ 3.902 as a float, whose root is ≈ 1.975
    // m/s; with endTime 3 s that gives about 2.96 m.
    const float quotient = SafeDivide(SaturatedSingle(2 * energy), SaturatedSingle(mass));
    return std::sqrt(static_cast<double>(quotient)) * endTime / 2;
}

// Constants come first so that Window() already knows the look-back when the history is sized.
StrokeCalculator::StrokeCalculator() {
    CalcConstants();
    pulses_.Reset(Sentinel(), Window());
}

TPelmState StrokeCalculator::CurrentState() const { return State ? State() : dvsOpened; }

// Every state ordered before dvsOpening counts as closed.
bool StrokeCalculator::Closed() const { return CurrentState() < dvsOpening; }

// The clamp keeps one-pulse windows and a valid modulo for Magnets of 0 or less, and it stops a
// huge value from sizing the vectors beyond MaxMagnets.
int StrokeCalculator::MagnetCount() const { return std::clamp(Settings.Magnets, 1, MaxMagnets); }

// The reset sizes the history with the old window, and Reserve then grows it to the window of the
// new settings.
void StrokeCalculator::Prepare(std::int64_t nowMs) {
    ResetCalculation(nowMs);
    CalcConstants();
    pulses_.Reserve(Window());
}

// Indices beyond the newest pulse, or ones the history no longer finds, read as one shared zero
// record.
const TPulseRecord& StrokeCalculator::Record(std::int64_t i) const {
    static const TPulseRecord none{};
    const TPulseRecord* r = i <= pulseIndex_ ? pulses_.Find(i) : nullptr;
    return r ? *r : none;
}

// Records read back: a turn and the one before it (first-turn and end-of-drive tests),
// and the drive-start look-back with the record before it.
std::size_t StrokeCalculator::Window() const {
    // With the default settings (11 teeth, 0.008 m, 4 magnets) the look-back is 2, so the window
    // is max(5, 4) = 5 records.
    return static_cast<std::size_t>(std::max<std::int64_t>(MagnetCount() + 1, lookBack_ + 2));
}

void StrokeCalculator::SetDriveStart(std::int64_t start) {
    driveStart_ = start;
    pulses_.BeginDrive(start);
}

// The history's recovery mark lies one turn after recoveryStart_; RecoveryPulse itself measures
// its four turns from recoveryStart_.
void StrokeCalculator::SetRecoveryStart(std::int64_t start) {
    recoveryStart_ = start;
    pulses_.BeginRecovery(start + MagnetCount());
}

void StrokeCalculator::CalcConstants() {
    const auto& s = Settings;
    const double m = s.Magnets;
    k_.SpeedDivisor = std::pow(s.Weight + 17.5, 1.0 / 6.0);
    k_.Mass = s.Weight + 17.5;
    k_.PulsesPerRadian = m / (2 * Pi);
    k_.InertiaPerPulse = (m / (2 * Pi)) * s.Inertia;
    // Sprocket, chain pitch or magnets of 0 give a travel of 0 (SafeDivide), which
    // the drive start below refuses instead of dividing by it.
    k_.PulseTravel = SafeDivide(SaturatedSingle(s.Cog * s.Link), SaturatedSingle(m));
    // Multiplied by InvSquare this is ½·I·ω² with ω = (2π/M)/t, because ½·I·(2π/M)² equals
    // 2·I·(π/M)².
    k_.KineticFactor = 2 * s.Inertia * Sqr(SafeDivide(SaturatedSingle(Pi), SaturatedSingle(m)));
    k_.HalfElasticity = s.ElastConst / 2;
    const auto boat = static_cast<std::size_t>(s.BoatType);
    // A boat type outside the table gives factor 0, and so a speed of 0.
    k_.BoatFactor = boat < BoatFactors.size() ? BoatFactors[boat] : 0.0;
    // No handle travel per pulse (sprocket, chain pitch or magnets 0): the 4 cm
    // cannot be measured, and no drive starts after a recovery.
    lookBack_ = k_.PulseTravel > 0
                    ? std::clamp<std::int64_t>(RoundToInt<std::int64_t>(0.04 / k_.PulseTravel), 0, MaxLookBack)
                    : 0;
}

// dragFactor_ goes back to 0.0001 until a recovery averages its samples. lastStrokeMs_ is set to
// now, so the first idle report comes 2 s after the reset.
void StrokeCalculator::ResetCalculation(std::int64_t nowMs) {
    lastDriveEnd_ = energySum_ = distance_ = 0;
    phase_ = StrokePhase::None;
    pulseIndex_ = 0;
    totalPulses_ = 0;
    driveStart_ = recoveryStart_ = strokeNumber_ = 0;
    dragFactor_ = 0.0001;
    stopTickMs_ = 0;
    lastStrokeMs_ = nowMs;
    elapsed_ = 0;
    pulses_.Reset(Sentinel(), Window());  // no allocation while the settings stay
    strokeData_ = TVtgStrokeData{};
    heartReject_ = 1;
    const auto m = static_cast<std::size_t>(MagnetCount());
    // The magnet-sized vectors are resized only here, so a changed Magnets takes effect at the
    // next reset.
    intervalHistory_.assign(m, 0.0);
    validity_.assign(m, false);
    magnetDiff_.assign(m, 0.0);
    magnetClass_.assign(m, dvmInit);
    magnetSmaller_.assign(m, 0);
    magnetEqual_.assign(m, 0);
    magnetGreater_.assign(m, 0);
    ResetMagnetTest();
}

// Only the phase and the validity flags are cleared; a full turn of valid pulses is then needed
// before ProcessPulse calculates again.
void StrokeCalculator::Stop() {
    phase_ = StrokePhase::None;
    std::fill(validity_.begin(), validity_.end(), false);
}

// ---- Validity history and magnet test -------------------------------------------------

void StrokeCalculator::ShiftPulseValidity() {
    if (validity_.empty()) return;
    // The newest flag sits at index 0, so with 4 magnets the flags cover the last four pulses, and
    // AllMagnetsValid needs a whole turn of measurable intervals.
    for (std::size_t i = validity_.size() - 1; i > 0; --i) validity_[i] = validity_[i - 1];
    validity_[0] = Interval < MaxWheelInterval;
}

bool StrokeCalculator::AllMagnetsValid() const {
    return std::all_of(validity_.begin(), validity_.end(), [](bool v) { return v; });
}

void StrokeCalculator::ResetMagnetTest() {
    std::fill(magnetDiff_.begin(), magnetDiff_.end(), 0.0);
    std::fill(magnetClass_.begin(), magnetClass_.end(), dvmInit);
    std::fill(magnetSmaller_.begin(), magnetSmaller_.end(), 0);
    std::fill(magnetEqual_.begin(), magnetEqual_.end(), 0);
    std::fill(magnetGreater_.begin(), magnetGreater_.end(), 0);
    magnetIndex_ = -1;
}

void StrokeCalculator::MagnetTest() {
    // An unmeasurable interval (the flywheel stands) wipes the test, so the next pulse starts
    // again at slot 0.
    if (Interval > MaxWheelInterval) {
        ResetMagnetTest();
        return;
    }
    if (magnetDiff_.empty()) return;  // not reset yet
    const int m = static_cast<int>(magnetDiff_.size());
    const int c = magnetIndex_;
    double d = 0;
    double e = 0;
    // d is how much this interval shrank against the previous one. e is the change of d against
    // the d stored one slot earlier, which is the previous pulse's. On the first pulse after a
    // reset both stay 0, so that pulse is always dvmEqual.
    if (c >= 0 && c < m) {
        d = PrevInterval - Interval;
        e = d - magnetDiff_[static_cast<std::size_t>(c)];
    }
    const TPelmMagnet cls = e < 0 ? dvmSmaller : (e == 0 ? dvmEqual : dvmGreater);
    // The slot advances cyclically: with 4 magnets it runs 0, 1, 2, 3, 0, and the first pulse
    // after a reset takes slot 0.
    magnetIndex_ = c < 0 ? 0 : (c + 1) % m;
    const auto i = static_cast<std::size_t>(magnetIndex_);
    magnetDiff_[i] = d;
    magnetClass_[i] = cls;
    if (cls == dvmSmaller) ++magnetSmaller_[i];
    else if (cls == dvmEqual) ++magnetEqual_[i];
    else ++magnetGreater_[i];
    // PrevInterval takes the interval before ProcessPulse's spike filter can change it.
    PrevInterval = Interval;
}

std::string StrokeCalculator::GetPulseIndicator() const {
    static constexpr char Wheel[] = "|/-\\|/-\\";
    // totalPulses_ counts only calculated pulses, so the wheel stands still while DoCalculate is
    // off.
    const char c = Wheel[totalPulses_ % 8];
    return c == '-' ? std::string("--") : std::string(1, c);
}

std::string StrokeCalculator::GetMagnetPattern() const {
    // The output is the slot index, then one character per magnet, for example "2 O-+." with four
    // magnets three pulses after a reset.
    std::string s = std::to_string(magnetIndex_) + " ";
    for (TPelmMagnet cls : magnetClass_) {
        switch (cls) {
            case dvmInit: s += '.'; break;
            case dvmSmaller: s += '-'; break;
            case dvmEqual: s += 'O'; break;
            case dvmGreater: s += '+'; break;
        }
    }
    return s;
}

std::string StrokeCalculator::GetMagnetStatistics() const {
    std::string s;
    // For each slot this gives the share of its most frequent class: counts 3, 1, 0 give 75,
    // printed as " 75". A slot with no counts gives 0. The leading space is erased at the end.
    for (std::size_t i = 0; i < magnetClass_.size(); ++i) {
        const std::int64_t smaller = magnetSmaller_[i];
        const std::int64_t equal = magnetEqual_[i];
        const std::int64_t greater = magnetGreater_[i];
        std::int64_t total = smaller + equal + greater;
        if (total == 0) total = 1;
        const std::int64_t most = std::max({smaller, equal, greater});
        const double share = 100.0 * static_cast<double>(most) / static_cast<double>(total);
        // "%3.0f": whole percent, halves away from zero, right-aligned in three places.
        std::string digits = std::to_string(static_cast<long long>(std::floor(share + 0.5)));
        if (digits.size() < 3) digits.insert(0, 3 - digits.size(), ' ');
        s += ' ';
        s += digits;
    }
    if (!s.empty()) s.erase(0, 1);
    return s;
}

// ---- Averages and the heart filter ----------------------------------------------------

double StrokeCalculator::AverageWheelInterval() {
    // Averages the intervals of the last turn. While fewer than a turn exist, the average runs
    // over fewer entries. It returns 0.01 while closed or at pulse 0.
    const TPulseRecord& cur = pulses_[pulseIndex_];
    if (cur.Interval > MaxWheelInterval && OnBeep) OnBeep();
    if (CurrentState() < dvsOpening) return 0.01;
    if (pulseIndex_ == 0) {
        std::fill(intervalHistory_.begin(), intervalHistory_.end(), 0.0);
        return 0.01;
    }
    if (intervalHistory_.empty()) return cur.Interval;  // not reset yet
    for (std::size_t i = intervalHistory_.size() - 1; i > 0; --i)
        intervalHistory_[i] = intervalHistory_[i - 1];
    intervalHistory_[0] = cur.Interval;
    // For example, at pulse 2 with 4 magnets, n = min(4, 2) = 2 entries are averaged; if they sum
    // to 0, the newest entry is returned.
    const auto n = static_cast<std::size_t>(
        std::min<std::int64_t>(static_cast<std::int64_t>(intervalHistory_.size()), pulseIndex_));
    double sum = 0;
    for (std::size_t i = 0; i < n; ++i) sum += intervalHistory_[i];
    return sum > 0 ? sum / static_cast<double>(n) : intervalHistory_[0];
}

double StrokeCalculator::FilteredHeartRate() {
    // A raw value of 0 counts as 100. The first calculated pulse seeds the history; later pulses
    // push the limited value with n = min(Size, totalPulses_) entries and return the history's
    // result.
    const double r = HeartRaw == 0 ? 100.0 : HeartRaw;
    if (CurrentState() < dvsOpening) return r;
    if (totalPulses_ == 1) {
        heartHistory_.First(r);
        return r;
    }
    const auto n = static_cast<std::size_t>(
        std::min<std::int64_t>(static_cast<std::int64_t>(HeartHistory::Size), totalPulses_));
    if (n == 0) return r;
    return heartHistory_.Push(n, LimitHeartValue());
}

double StrokeCalculator::LimitHeartValue() {
    if (CurrentState() < dvsOpening || totalPulses_ == 1) return HeartRaw;
    // The band is ±0.1 % of the last rate while turning and ±5 % otherwise, widened by each
    // consecutive rejection. At HeartRate 120 while turning, a value outside the band is clamped
    // to 120.12 or 119.88, and the next band is ±0.2 %. A value inside the band resets the
    // widening.
    const double tol = heartReject_ * (turning_ ? 0.001 : 0.05);
    const double lower = (1 - tol) * HeartRate;
    const double upper = (1 + tol) * HeartRate;
    if (lower < HeartRaw && HeartRaw <= upper) {
        heartReject_ = 1;
        return HeartRaw;
    }
    if (heartReject_ < 1000000) ++heartReject_;
    return HeartRaw > HeartRate ? upper : lower;
}

// ---- The pulse --------------------------------------------------------------------

void StrokeCalculator::ProcessPulses(int k, std::int64_t nowMs) {
    // An interval split into k pulses feeds the same Interval and HeartRaw fields k times, and
    // ProcessPulse gets split set so that forces are averaged.
    for (int i = 0; i < k; ++i) {
        if (i > 0 && Closed()) return;  // a handler closed the interface
        if (OnWriteRawLog) OnWriteRawLog(Interval, HeartRaw);
        ShiftPulseValidity();
        MagnetTest();
        if (OnRawData) OnRawData(Interval, HeartRaw, TruncToInt<int>(HeartRate));
        ProcessPulse(k != 1, nowMs);
    }
}

bool StrokeCalculator::ReportIdleStroke(std::int64_t nowMs) {
    strokeData_ = TVtgStrokeData{};
    // Time continues from the last drive end. For example, with the last drive end at 30 s, 1.5 s
    // of pulses since then and a stop 4000 ms ago, Time is 35.5 s.
    const double time = static_cast<double>(nowMs - stopTickMs_) / 1000 + lastDriveEnd_ + elapsed_;
    strokeData_.StrokeNumber = static_cast<std::uint16_t>(strokeNumber_);
    strokeData_.Time = SaturatedSingle(time);
    strokeData_.AveragePower = SafeDivide(SaturatedSingle(energySum_), SaturatedSingle(time));
    strokeData_.Distance = SaturatedSingle(distance_);
    strokeData_.EnergySum = SaturatedSingle(energySum_ / 1000);
    strokeData_.Pulse = SaturatedSingle(HeartRate);
    if (OnStrokeData) OnStrokeData(strokeData_);
    lastStrokeMs_ = nowMs;
    return !Closed();
}

void StrokeCalculator::ProcessPulse(bool split, std::int64_t nowMs) {
    // While closed or not calculating, nothing is counted, so totalPulses_ and the indicator stand
    // still.
    if (CurrentState() < dvsOpening || !Settings.DoCalculate) {
        busy_ = false;
        return;
    }
    busy_ = true;
    ++totalPulses_;
    // The heart filter runs only while turning; when standing, or with RawHeartRate set, the raw
    // value is taken.
    HeartRate = (Settings.RawHeartRate || !turning_) ? HeartRaw : FilteredHeartRate();
    // splitFlag_ stays set until a phase change clears it, so one split pulse marks the rest of
    // that phase.
    splitFlag_ = splitFlag_ || split;

    // Any unmeasurable interval in the last turn means the flywheel stands. The stop time is noted
    // once, on the turning-to-standing edge, and the phase is dropped so the next valid turn
    // starts a new drive.
    if (!AllMagnetsValid()) {
        if (turning_ && pulseIndex_ >= 1) stopTickMs_ = nowMs;
        turning_ = false;
        phase_ = StrokePhase::None;
        // Monotonic time: a report every 2 s while standing, across midnight too.
        if (pulseIndex_ >= 1 && nowMs > lastStrokeMs_ + IdleReportMs) ReportIdleStroke(nowMs);
        busy_ = false;
        return;
    }

    // elapsed_ sums the intervals since the last drive end and is reset there; it stamps the time
    // of the record before a restarted drive.
    elapsed_ += Interval;
    ++pulseIndex_;
    pulses_.Reserve(Window());  // settings changed under a running calculation
    pulses_.Push(pulseIndex_);
    if (!turning_) {
        turning_ = true;
        phase_ = StrokePhase::Drive;
        SetDriveStart(pulseIndex_);
        // After a stop, the record before the new drive gets the session time, so cur.Time below
        // keeps counting across the standing gap.
        if (pulseIndex_ > 1) {
            pulses_[pulseIndex_ - 1].Time =
                static_cast<double>(nowMs - stopTickMs_) / 1000 + lastDriveEnd_ + elapsed_;
        }
        if (OnStartingStroke) OnStartingStroke();
        if (Closed()) {
            busy_ = false;
            return;
        }
    }

    const std::int64_t n = pulseIndex_;
    {
        const TPulseRecord& prev = pulses_[n - 1];
        // The spike filter works like this: an interval under 4 ms becomes 1.001 × the previous
        // one, and one that differs by more than 0.1 s is replaced by the previous one. With a
        // previous interval of 0.020, 0.003 becomes 0.02002 and 0.15 becomes 0.020.
        if (Interval < 0.004) Interval = 1.001 * prev.Interval;
        if (std::fabs(Interval - prev.Interval) > 0.1) Interval = prev.Interval;
        TPulseRecord& cur = pulses_[n];
        cur.Interval = Interval;
        cur.AverageInterval = AverageWheelInterval();
        cur.Time = prev.Time + cur.Interval;
        // The relative change is negative while the turn average shrinks (the wheel speeds up) and
        // positive while it slows: 0.025 after 0.026 gives 1 − 1.04 = −0.04.
        cur.RelativeChange = 1 - SafeDivide(SaturatedSingle(prev.AverageInterval),
                                            SaturatedSingle(cur.AverageInterval));
        cur.Heart = HeartRate;
    }

    const int m = MagnetCount();
    // This check runs only at pulse 2m since the reset: if the turn average never shrank over the
    // last turn, the first drive is switched to recovery without a stroke.
    if (pulseIndex_ == 2 * m && phase_ == StrokePhase::Drive) {
        bool slowing = true;
        for (std::int64_t i = n - m + 1; i <= n; ++i)
            slowing = slowing && pulses_[i].AverageInterval >= pulses_[i - 1].AverageInterval;
        if (slowing) {
            SetRecoveryStart(pulseIndex_);
            phase_ = StrokePhase::Recovery;
            splitFlag_ = false;
        }
    }

    bool end = false;
    if (phase_ == StrokePhase::Drive) {
        if (!DrivePulse(pulseIndex_, true, end)) {
            busy_ = false;
            return;
        }
        // The drive ends when the force falls to StrokeTrigger or IsDriveEnd finds an end; with
        // the default trigger of 0, a force of 0 or below ends it.
        if (Settings.StrokeTrigger >= pulses_[n].Force || end) {
            if (!EndDrive()) {
                busy_ = false;
                return;
            }
            // ComputeStroke has already moved lastDriveEnd_ to this drive's end, so elapsed_
            // restarts from there.
            lastStrokeMs_ = nowMs;
            elapsed_ = 0;
            SetRecoveryStart(pulseIndex_);
            phase_ = StrokePhase::Recovery;
            splitFlag_ = false;
            if (OnStartingRecover) OnStartingRecover();
            if (Closed()) {
                busy_ = false;
                return;
            }
        }
    }

    // Recovery work waits until a full turn of records exists.
    if (phase_ == StrokePhase::Recovery && pulseIndex_ >= m) RecoveryPulse();
    busy_ = false;
}

// The drive-pulse computation on record j; false when a handler closed the interface.
bool StrokeCalculator::DrivePulse(std::int64_t j, bool endTest, bool& end) {
    TPulseRecord& cur = pulses_[j];
    const TPulseRecord& prev = pulses_[j - 1];
    // A drive of two thousand million pulses (hours of line noise) stays at the top.
    cur.Count = prev.Count < std::numeric_limits<std::int32_t>::max() ? prev.Count + 1 : prev.Count;
    cur.DragSample = 0;
    // The energy of this pulse is the kinetic delta from the change of 1/t² plus the drag term
    // dragFactor·InvSquare/ppr³. Force is that energy divided by the handle travel per pulse, so
    // J/m gives N.
    cur.InvSquare = SafeDivide(1, SaturatedSingle(Sqr(cur.AverageInterval)));
    cur.KineticDelta = (cur.InvSquare - prev.InvSquare) * k_.KineticFactor;
    const float pprCubed = SaturatedSingle(k_.PulsesPerRadian * k_.PulsesPerRadian * k_.PulsesPerRadian);
    cur.DragEnergy = SafeDivide(SaturatedSingle(dragFactor_),
                                SafeDivide(pprCubed, SaturatedSingle(cur.InvSquare)));
    cur.Force = SafeDivide(SaturatedSingle(cur.KineticDelta + cur.DragEnergy),
                           SaturatedSingle(k_.PulseTravel));
    // puls counts the pulses since the drive start and is 1 at the start. length is their handle
    // travel in cm: 5 pulses × 0.022 m × 100 = 11 cm.
    const int puls = static_cast<int>(std::min<std::int64_t>(j - driveStart_ + 1, std::numeric_limits<int>::max()));
    const double length = puls * k_.PulseTravel * 100;
    // deltaTime is the change of the turn-average interval since the drive's first record.
    const double deltaTime = std::fabs(cur.AverageInterval - pulses_[driveStart_].AverageInterval);
    end = endTest && IsDriveEnd(j);
    // The end pulse reports a force of 0, and a split drive reports the mean of this force and the
    // previous one; the reported value is scaled by 0.6.
    double point = cur.Force;
    if (end) point = 0;
    else if (splitFlag_) point = (prev.Force + cur.Force) / 2;
    if (OnForceData) OnForceData(puls, length, 0.6 * point, deltaTime);
    return !Closed();
}

bool StrokeCalculator::IsDriveEnd(std::int64_t n) const {
    const int m = MagnetCount();
    // There is no end before two turns into the drive. An end needs the last interval of the turn
    // to be longer than the first. Then either every force of the turn is at or below ThresHold,
    // or one force is under twice ThresHold and above its predecessor. Record n − m is read as
    // that predecessor, hence the Oldest test.
    if (n <= driveStart_ + 2 * m) return false;
    // Only the last turn and the record before it are read; later records are zero.
    if (n < m || n > pulseIndex_ || n - m < pulses_.Oldest()) return false;
    const auto rec = [this](std::int64_t i) -> const TPulseRecord& { return *pulses_.Find(i); };
    const std::int64_t last = n;
    const std::int64_t first = n - m + 1;
    if (!(rec(last).Interval > rec(first).Interval)) return false;
    const double threshold = Settings.ThresHold;
    bool allLow = true;
    for (std::int64_t i = first; i <= last; ++i) allLow = allLow && rec(i).Force <= threshold;
    if (allLow) return true;
    for (std::int64_t i = first; i <= last; ++i) {
        if (rec(i).Force < 2 * threshold && rec(i).Force > rec(i - 1).Force) return true;
    }
    return false;
}

// The stroke at the end of a drive and its event; false when a handler closed the interface.
bool StrokeCalculator::EndDrive() {
    ComputeStroke();
    if (OnStrokeData) OnStrokeData(strokeData_);
    return !Closed();
}

void StrokeCalculator::ComputeStroke() {
    const std::int64_t N = pulseIndex_;
    const std::int64_t D = driveStart_;
    if (strokeNumber_ < 65535) ++strokeNumber_;  // the stored word saturates
    const bool first = strokeNumber_ == 1;
    // The first stroke takes its base energy from record 1, later strokes from the record before
    // the drive start, which StartDrive set from the look-back.
    const double e0 = first ? pulses_[1].InvSquare : pulses_[D - 1].InvSquare;
    // Kinetic energy and end time come from record N−1, the pulse before the one that ended the
    // drive, while the length counts through N.
    const double deltaE = (pulses_[N - 1].InvSquare - e0) * k_.KineticFactor;
    const double drag = pulses_.DriveDragSum(N);
    const double length = static_cast<double>(pulses_[N].Count) * 100 * k_.PulseTravel;
    const double l = length / 100;
    // The cord energy is ½·k·l² + T·l. For example, 40 pulses × 0.022 m = 0.88 m gives 4.14 +
    // 18.48 ≈ 22.6 J with the default settings.
    const double elastic = (l * k_.HalfElasticity + Settings.Tension) * l;
    double e = deltaE + drag + elastic;
    // Negative energy is taken as 0, but the stroke is still counted.
    if (e < 0) e = 0;
    energySum_ += e;

    const double endTime = pulses_[N - 1].Time;
    const double drive = endTime - pulses_[D].Time;
    // recovery is the time from the previous drive's end, 0 for the first stroke, to this drive's
    // start.
    const double recovery = pulses_[D].Time - lastDriveEnd_;
    lastDriveEnd_ = endTime;
    double strokeTime = drive + recovery;
    // A zero, negative or NaN stroke time counts as 1 s.
    if (!(strokeTime > 0)) strokeTime = 1.0;
    const std::uint16_t power = ClampToWord(SafeDivide(SaturatedSingle(e), SaturatedSingle(strokeTime)));
    // For example, with factor 1.322, mass 102.5 and 200 W: 1.322/102.5^(1/6) ≈ 0.611, × ∛200 ≈
    // 5.848, gives ≈ 3.57 m/s, so Time500 is about 140 s.
    const double speed = SafeDivide(SaturatedSingle(k_.BoatFactor), SaturatedSingle(k_.SpeedDivisor)) *
                         std::cbrt(static_cast<double>(power));
    // The first stroke's distance comes from its energy alone; later strokes add stroke time ×
    // speed.
    if (first) {
        distance_ = FirstStrokeDistance(e, k_.Mass, endTime);
    } else {
        distance_ += strokeTime * speed;
    }

    TVtgStrokeData& s = strokeData_;
    s = TVtgStrokeData{};
    s.StrokeNumber = static_cast<std::uint16_t>(strokeNumber_);
    // The first stroke reports no power, average power or rate, because its recovery is counted
    // from time 0.
    s.Power = first ? 0.0f : power;
    s.AveragePower = first ? 0.0f : SafeDivide(SaturatedSingle(energySum_), SaturatedSingle(endTime));
    s.StrokeRate = first ? 0.0f : SafeDivide(60, SaturatedSingle(strokeTime));
    s.Target = 0;
    s.Time = SaturatedSingle(endTime);
    s.StrokeLength = SaturatedSingle(length);
    s.Distance = SaturatedSingle(distance_);
    s.Time500 = SafeDivide(500, SaturatedSingle(speed));
    s.Energy = SaturatedSingle(e);
    s.EnergySum = SaturatedSingle(energySum_ / 1000);
    s.Pulse = SaturatedSingle(RoundToInt<int>(pulses_[N].Heart));
    s.WorkPerPulse = SafeDivide(s.Power, SaturatedSingle(pulses_[N].Heart));
    s.DriveRecoveryRatio = SafeDivide(SaturatedSingle(recovery), SaturatedSingle(drive));
    // KValue is the drag factor averaged in the latest recovery, times 10000.
    s.KValue = SaturatedSingle(dragFactor_ * 10000);
    s.DriveTime = SaturatedSingle(drive);
    s.DistancePerStroke = SaturatedSingle(strokeTime * speed * 100);
}

// A recovery pulse: a drag sample, or the start of the next drive after two
// accelerating pulses once at least four turns of recovery were seen.
bool StrokeCalculator::RecoveryPulse() {
    TPulseRecord& cur = pulses_[pulseIndex_];
    const TPulseRecord& prev = pulses_[pulseIndex_ - 1];
    // The pulse is a drag sample unless both this relative change and the previous one are
    // negative, which means two pulses of growing speed. For example, (4/2π)·0.1088 ≈ 0.0693 ×
    // 0.01 gives a sample of ≈ 0.000693.
    if (prev.RelativeChange >= 0 || cur.RelativeChange >= 0) {
        cur.DragSample = k_.InertiaPerPulse * cur.RelativeChange;
        return true;
    }
    const int m = MagnetCount();
    // Speed-ups in the first four turns of recovery are ignored: with 4 magnets, no drive starts
    // before 16 pulses after the recovery start.
    if (recoveryStart_ + 4 * m > pulseIndex_) return true;
    return StartDrive();
}

bool StrokeCalculator::StartDrive() {
    strokeData_.PeakForce = 0;
    // No handle travel per pulse (sprocket, chain pitch or magnets 0): the 4 cm
    // look-back cannot be measured, so no drive starts.
    if (!(k_.PulseTravel > 0)) return true;
    // The drive is moved back by the look-back, kept within 1..pulseIndex_−1: with look-back 2 at
    // pulse 120, s = 117 and the drive starts at 118.
    const std::int64_t s = std::clamp<std::int64_t>(pulseIndex_ - lookBack_ - 1, 1, pulseIndex_ - 1);
    TPulseRecord& start = pulses_[s];
    // s becomes the base record, with Count 0 and a fresh InvSquare, from which the drive's
    // kinetic deltas and pulse count are measured.
    start.Count = 0;
    start.InvSquare = SafeDivide(1, SaturatedSingle(Sqr(start.AverageInterval)));

    std::int64_t count = 0;
    const double sum = pulses_.RecoverySampleSum(s, count);
    // The drag factor becomes the mean of the recovery's drag samples; with no samples, the sum is
    // taken as it is.
    dragFactor_ = count > 0 ? sum / static_cast<double>(count) : sum;

    phase_ = StrokePhase::Drive;
    SetDriveStart(s + 1);
    if (OnStartingStroke) OnStartingStroke();
    if (Closed()) return false;
    bool end = false;
    // Records s+1 up to now are recomputed with the new drag factor, without the end test, so
    // their forces are reported at once.
    for (std::int64_t j = driveStart_; j <= pulseIndex_; ++j) {
        if (!DrivePulse(j, false, end)) return false;
    }
    return true;
}

}  // namespace pelm
