#include "core/untCompute.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "core/curvesum.h"
#include "core/qdUtils.h"
#include "platform/floatconv.h"

namespace pelm {

namespace {

// Narrowing to a Single with the overflow made explicit: a double beyond the float range
// becomes an infinity of its sign, NaN stays NaN.
float ToSingle(double value) {
    constexpr double maxSingle = std::numeric_limits<float>::max();
    if (value > maxSingle) return std::numeric_limits<float>::infinity();
    if (value < -maxSingle) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(value);
}

// The spacing the force-curve analysis has always used; saved strokes hold its results,
// so it stays independent of the machine model (see GetCurveSampleSpacing).
double AnalysisSpacing(bool bigSprocket) { return bigSprocket ? 2.2 : 2.0; }

// Value-initialised elements are zeroed in one go, which the copies of a zeroed element
// were not.
template <typename Record>
void ResizeNumberedArray(std::vector<Record>& items, std::size_t newLength) {
    const std::size_t old = items.size();
    items.resize(newLength);
    for (std::size_t i = old; i < newLength; ++i) items[i].StrokeNumber = static_cast<std::uint16_t>(i);
}

// Grows or cuts both arrays to newLength; added elements are zeroed and numbered by index.
void ResizeStrokeArrays(TTraining& training, std::size_t newLength) {
    ResizeNumberedArray(training.Strokes, newLength);
    ResizeNumberedArray(training.Curves, newLength);
}

}  // namespace

double GetStrokeValueByIntervalKind(const TVtgStrokeData& stroke, const TVtgIni& settings) {
    switch (settings.IntervalBy) {
        case 0: return stroke.StrokeNumber;
        case 1: return stroke.EnergySum;
        case 2: return stroke.Distance;
        case 3: return stroke.Time;
        default: return 0.0;
    }
}

double GetWorkPeriodTarget(const TVtgIni& settings) {
    switch (settings.IntervalBy) {
        case 0: return settings.WorkStrokes;
        case 1: return settings.WorkEnergy;
        case 2: return settings.WorkDistance;
        case 3: return settings.WorkTime;
        default: return 0.0;
    }
}

double GetRestPeriodTarget(const TVtgIni& settings) {
    switch (settings.IntervalBy) {
        case 0: return settings.RestStrokes;
        case 1: return settings.RestEnergy;
        case 2: return settings.RestDistance;
        case 3: return settings.RestTime;
        default: return 0.0;
    }
}

double GetStrokeValueByWorkoutKind(const TVtgStrokeData& stroke, const TVtgIni& settings) {
    switch (settings.LimitKind) {
        case 0: return stroke.StrokeNumber;
        case 1: return stroke.EnergySum;
        case 2: return stroke.Distance;
        case 3: return stroke.Time;
        case 4: return stroke.IntervalNumber;
        default: return 0.0;
    }
}

int GetWorkoutTarget(const TVtgIni& settings) {
    switch (settings.LimitKind) {
        case 0: return settings.LimitStrokes;
        case 1: return settings.LimitEnergy;
        case 2: return settings.LimitDistance;
        case 3: return settings.LimitTime;
        case 4: return settings.LimitIntervals;
        default: return 0;
    }
}

bool IsZeroPowerStroke(const TVtgStrokeData& stroke) { return stroke.Power == 0.0f; }

double GetCurveSampleSpacing(const TVtgIni& settings) {
    if (settings.MachineModel == 2) return 4.5;
    return settings.Sprocket != 0 ? 2.2 : 2.0;
}

// nearbyint in the default rounding mode rounds halves to even; NaN and infinities come
// back unchanged, and floats of 2^23 and above are whole already.
float RoundToWhole(float x) { return std::nearbyint(x); }

// In double, so 8 * x cannot overflow; every float times 8 is exact there.
float RoundToEighth(float x) {
    return static_cast<float>(std::nearbyint(8.0 * static_cast<double>(x)) / 8.0);
}

void RoundWorkoutSummary(const TVtgWorkout& source, TVtgWorkout& dest) {
    TVtgWorkout r = source;
    r.Distance = RoundToEighth(r.Distance);
    r.Time = RoundToEighth(r.Time);
    r.Energy = RoundToEighth(r.Energy);
    r.AveragePower = RoundToEighth(r.AveragePower);
    dest = r;
}

void RoundStrokeData(const TVtgStrokeData& source, TVtgStrokeData& dest) {
    TVtgStrokeData r = source;  // the words travel unchanged
    r.Power = RoundToWhole(r.Power);
    r.AveragePower = RoundToWhole(r.AveragePower);
    r.StrokeRate = RoundToWhole(r.StrokeRate);
    r.Target = RoundToWhole(r.Target);
    r.StrokeLength = RoundToWhole(r.StrokeLength);
    r.Energy = RoundToWhole(r.Energy);
    r.Pulse = RoundToWhole(r.Pulse);
    r.PeakForce = RoundToWhole(r.PeakForce);
    r.PeakForcePos = RoundToWhole(r.PeakForcePos);
    r.PeakForceRel = RoundToWhole(r.PeakForceRel);

    r.Time = RoundToEighth(r.Time);
    r.Distance = RoundToEighth(r.Distance);
    r.Time500 = RoundToEighth(r.Time500);
    r.EnergySum = RoundToEighth(r.EnergySum);
    r.WorkPerPulse = RoundToEighth(r.WorkPerPulse);
    r.DriveRecoveryRatio = RoundToEighth(r.DriveRecoveryRatio);
    r.KValue = RoundToEighth(r.KValue);
    r.DriveTime = RoundToEighth(r.DriveTime);
    r.DistancePerStroke = RoundToEighth(r.DistancePerStroke);
    dest = r;
}

// The stroke ends where the force first falls to its lowest value: walking backwards,
// a sample not above the running minimum takes over, so the earliest one wins.
double EstimateStrokeLength(const TVtgForceCurve& curve, bool bigSprocket) {
    const double spacing = AnalysisSpacing(bigSprocket);
    std::uint16_t minimum = 780;
    int position = 0;
    for (int i = CurveSampleCount; i >= 1; --i) {
        const std::uint16_t s = curve.Samples[i - 1];
        if (s <= minimum) {
            minimum = s;
            position = i;
        }
    }
    return position * spacing - spacing;
}

// Equal maxima extend the plateau even when lower samples lie between them; the
// position is the middle of the first and last.
void ComputePeakForce(TVtgStrokeData& stroke, const TVtgForceCurve& curve, bool bigSprocket) {
    std::uint16_t peak = 0;
    int first = 0;
    int last = 0;
    for (int i = 1; i <= CurveSampleCount; ++i) {
        const std::uint16_t s = curve.Samples[i - 1];
        if (s > peak) {
            peak = s;
            first = last = i;
        } else if (s == peak && first > 0) {
            last = i;
        }
    }
    const double position = AnalysisSpacing(bigSprocket) * (first + last) / 2.0;
    stroke.PeakForce = peak;
    stroke.PeakForcePos = static_cast<float>(position);
    stroke.PeakForceRel = SafeDivide(static_cast<float>(100.0 * position), stroke.StrokeLength);
}

// ---- Resampling force curves ----------------------------------------------------------
//
// Sample i of a resampled curve lies at position x = i * factor of the source: a whole
// position takes that sample, one between two samples interpolates linearly. One-sample
// steps left by the interpolation are flattened afterwards. The readers resample every
// stroke of a file to recompute the session average, so the usual case (a factor in a
// normal range) is laid out for speed; for every input it gives exactly the values of the
// plain per-sample rules, which ResampleGeneral still spells out for any factor.

namespace {

// Any factor: positions may be negative, huge or overflow to infinity, so they are
// range-checked before they become indexes.
void ResampleGeneral(std::span<const std::uint16_t> source, double* work, double factor) {
    const std::size_t high = source.size() - 1;
    const double highD = static_cast<double>(high);
    for (std::size_t i = 0; i <= high; ++i) {
        const double x = static_cast<double>(i) * factor;
        double value;
        if (!std::isfinite(x)) {  // a huge factor times i overflowed
            value = x > 0 ? source[high] : source[0] * factor;
        } else {
            const double whole = std::trunc(x);
            const double fraction = x - whole;
            if (fraction == 0.0) {
                value = (whole >= 0.0 && whole <= highD)
                            ? source[TruncToInt<std::size_t>(whole)]
                            : 0.0;
            } else if (whole < 0.0) {
                value = source[0] * factor;
            } else if (whole >= highD) {
                value = source[high];
            } else {
                const std::size_t j = TruncToInt<std::size_t>(whole);
                value = source[j] + fraction * (static_cast<double>(source[j + 1]) - source[j]);
            }
        }
        work[i] = std::fabs(value);
    }
}

// Work space for resampling n samples; force curves (80 samples) keep it on the stack.
class ResampleSpace {
public:
    explicit ResampleSpace(std::size_t n) : n_(n) {
        if (n > CurveSampleCount) {
            heapValues_.resize(4 * n);
            heapWholes_.resize(n);
            values_ = heapValues_.data();
            wholes_ = heapWholes_.data();
        }
    }
    ResampleSpace(const ResampleSpace&) = delete;
    ResampleSpace& operator=(const ResampleSpace&) = delete;

    double* work() { return values_; }  // the interpolated values
    double* level() { return values_ + n_; }
    double* slope() { return values_ + 2 * n_; }
    double* fraction() { return values_ + 3 * n_; }
    int* whole() { return wholes_; }

private:
    std::size_t n_;
    double stackValues_[4 * CurveSampleCount];
    int stackWholes_[CurveSampleCount];
    std::vector<double> heapValues_;
    std::vector<int> heapWholes_;
    double* values_ = stackValues_;
    int* wholes_ = stackWholes_;
};

// The usual case: 0 <= x < 1e9, so every position converts to int as it is. Positions
// grow with i, so the samples fall in two runs: those before the last source sample
// interpolate, the rest take the last sample (or 0 at a whole position past the end).
// Interpolating as level + fraction * slope, with slope the exact step to the next sample,
// gives the sample itself at a whole position (the fraction is 0), so the first run needs
// no per-sample tests. Levels and positions are worked out for all samples first, in loops
// the compiler vectorises; only the look-up by position goes sample by sample.
// A force curve ends in a run of zeros after the drive. Positions in that run give +0,
// which flattening leaves alone and which adds nothing to a sum, so they are filled in
// without the look-up. Returns how many leading values may be other than +0.
int ResampleUsual(const std::uint16_t* source, int high, double factor, ResampleSpace& space) {
    double* level = space.level();
    double* slope = space.slope();
    double* fraction = space.fraction();
    int* whole = space.whole();
    double* work = space.work();
    for (int j = 0; j < high; ++j) {
        level[j] = source[j];
        slope[j] = static_cast<double>(source[j + 1]) - source[j];
    }
    for (int i = 0; i <= high; ++i) {
        const double x = i * factor;
        whole[i] = static_cast<int>(x);
        fraction[i] = x - whole[i];
    }
    int zerosFrom = high + 1;
    while (zerosFrom > 0 && source[zerosFrom - 1] == 0) --zerosFrom;
    const int zeroRun = zerosFrom <= high ? zerosFrom : std::numeric_limits<int>::max();

    const int interpolateBelow = std::min(high, zeroRun);
    int i = 0;
    for (; i <= high && whole[i] < interpolateBelow; ++i)
        work[i] = level[whole[i]] + fraction[i] * slope[whole[i]];
    const double last = source[high];
    for (; i <= high && whole[i] < zeroRun; ++i)
        work[i] = (fraction[i] == 0.0 && whole[i] > high) ? 0.0 : last;
    const int active = i;
    for (; i <= high; ++i) work[i] = 0.0;
    return active;
}

// A sample equal to its right neighbour and above 0 becomes the mean of itself and its
// left neighbour, left to right on the changed values; the last two samples are kept.
// Each final value goes to take(i, value) at once, so it is used while in a register.
// Only the first `active` values are handed on: the rest are +0 and stay so.
template <typename Take>
void FlattenSteps(const double* work, std::size_t n, std::size_t active, Take take) {
    if (active == 0) return;
    const std::size_t high = n - 1;
    double previous = work[0];
    take(0, previous);
    std::size_t i = 1;
    for (; i + 2 <= high && i < active; ++i) {
        double value = work[i];
        if (value == work[i + 1] && value > 0.0) value = (value + previous) / 2.0;
        previous = value;
        take(i, value);
    }
    for (; i < active; ++i) take(i, work[i]);
}

bool IsUsualFactor(double factor, std::size_t high) {
    return factor >= 0.0 && factor * static_cast<double>(high) < 1e9 && high < 1000000;
}

struct Interpolated {
    bool usual;          // the usual case: every value lies within 0..65535
    std::size_t active;  // values from here on are +0
};

// The interpolated values, before steps are flattened, into space.work().
Interpolated Interpolate(std::span<const std::uint16_t> source, double factor,
                         ResampleSpace& space) {
    const std::size_t high = source.size() - 1;
    if (!std::isfinite(factor)) factor = 1.0;
    if (IsUsualFactor(factor, high)) {
        const int active = ResampleUsual(source.data(), static_cast<int>(high), factor, space);
        return {true, static_cast<std::size_t>(active)};
    }
    ResampleGeneral(source, space.work(), factor);
    return {false, source.size()};
}

}  // namespace

void ResampleCurve(std::span<const std::uint16_t> source, std::span<float> dest, double factor) {
    if (source.size() != dest.size() || source.empty()) return;
    ResampleSpace space(source.size());
    Interpolate(source, factor, space);
    FlattenSteps(space.work(), source.size(), source.size(),
                 [&](std::size_t i, double value) { dest[i] = ToSingle(value); });
}

// Element 0 of the arrays may be the output itself, so it is never read.
void ComputeAverageStroke(std::span<const TVtgStrokeData> strokes,
                          std::span<const TVtgForceCurve> curves, bool bigSprocket,
                          TVtgStrokeData& averageStroke, TVtgForceCurve& averageCurve) {
    averageStroke = TVtgStrokeData{};
    averageCurve = TVtgForceCurve{};
    if (strokes.size() < 2) return;
    const std::size_t last = strokes.size() - 1;
    // A stroke without a curve element counts as one without curve data.
    auto hasCurve = [&](std::size_t i) { return i < curves.size() && curves[i].HasData != 0; };

    if (last == 1) {
        averageStroke = strokes[1];
        if (curves.size() > 1) averageCurve = curves[1];
    } else {
        int count = 0;
        double energySum = 0.0;
        double lengthSum = 0.0;
        for (std::size_t i = 2; i <= last; ++i) {
            if (!hasCurve(i)) continue;
            ++count;
            energySum += strokes[i].Energy;
            lengthSum += strokes[i].StrokeLength;
        }
        const float countF = static_cast<float>(count);
        averageStroke.Energy = SafeDivide(ToSingle(energySum), countF);
        averageStroke.StrokeLength = SafeDivide(ToSingle(lengthSum), countF);

        CurveSum sum = {};  // in Singles, stroke by stroke
        CurveToSum batch[512];
        std::size_t batched = 0;
        for (std::size_t i = 2; i <= last; ++i) {
            if (!hasCurve(i)) continue;
            float length = strokes[i].StrokeLength;
            if (length < 0.0f)
                length = static_cast<float>(EstimateStrokeLength(curves[i], bigSprocket));
            if (!(length > 0.0f)) length = 1.0f;  // NaN included
            batch[batched++] = {&curves[i], SafeDivide(length, averageStroke.StrokeLength)};
            if (batched == std::size(batch)) {
                AddResampledCurves(batch, sum);
                batched = 0;
            }
        }
        AddResampledCurves(std::span(batch, batched), sum);
        for (int k = 0; k < CurveSampleCount; ++k)
            averageCurve.Samples[k] = ClampToWord(SafeDivide(sum[k], countF));
    }
    ComputePeakForce(averageStroke, averageCurve, bigSprocket);
}

void ComputeDistancePerStroke(std::span<TVtgStrokeData> strokes) {
    double previous = 0.0;
    for (TVtgStrokeData& s : strokes) {
        const double distance = s.Distance;
        s.DistancePerStroke = ToSingle((distance - previous) * 100.0);
        previous = distance;
    }
}

void SetStrokeCount(TTraining& training, int count) {
    if (count < -1 || count > MaxStrokeCount)
        throw PelmError("stroke count " + std::to_string(count) + " should be between -1 and " +
                        std::to_string(MaxStrokeCount));
    training.StrokesAhead = 0;
    if (count == -1) {
        std::size_t i = training.Strokes.empty() ? 0 : training.Strokes.size() - 1;
        while (i >= 1 && training.Strokes[i].Time == 0.0f) --i;
        ResizeStrokeArrays(training, i + 1);
    } else if (count == 0) {
        training.Strokes.assign(1, TVtgStrokeData{});
        training.Curves.assign(1, TVtgForceCurve{});
    } else {
        ResizeStrokeArrays(training, static_cast<std::size_t>(count) + 1);
    }
}

int StrokeCount(const TTraining& training) {
    const std::size_t last = training.Strokes.empty() ? 0 : training.Strokes.size() - 1;
    return static_cast<int>(last - std::min<std::size_t>(training.StrokesAhead, last));
}

TVtgWorkout ShownWorkout(const TTraining& training) {
    constexpr std::uint8_t kRowing = 2, kPaused = 3;
    if (training.State != kRowing && training.State != kPaused) return training.Workout;
    // A monitor that reports totals only may leave strokes without data: the last one
    // with a time counts.
    for (auto n = static_cast<std::size_t>(StrokeCount(training)); n >= 1; --n) {
        const TVtgStrokeData& s = training.Strokes[n];
        if (s.Time <= 0.0f) continue;
        return StrokeWorkout(s);
    }
    return training.Workout;
}

TVtgWorkout StrokeWorkout(const TVtgStrokeData& stroke) {
    TVtgWorkout w{};
    w.Distance = stroke.Distance;
    w.Time = stroke.Time;
    w.Energy = stroke.EnergySum;
    w.AveragePower = SafeDivide(stroke.EnergySum * 1000.0f, stroke.Time);
    return w;
}

void SetHeldStrokes(TTraining& training, int held) {
    const std::size_t last = training.Strokes.empty() ? 0 : training.Strokes.size() - 1;
    const std::size_t kept = std::min(static_cast<std::size_t>(std::max(held, 0)), last);
    training.StrokesAhead = static_cast<std::uint32_t>(last - kept);
}

void ResizeNumbered(std::vector<TVtgStrokeData>& strokes, std::size_t length) {
    ResizeNumberedArray(strokes, length);
}

void ResizeNumbered(std::vector<TVtgForceCurve>& curves, std::size_t length) {
    ResizeNumberedArray(curves, length);
}

void SetIntervalCount(TTraining& training, int count) {
    if (count == 0) {
        training.Intervals.clear();
        return;
    }
    if (count < 0 || static_cast<std::size_t>(count) <= training.Intervals.size()) return;
    const std::size_t old = training.Intervals.size();
    training.Intervals.resize(static_cast<std::size_t>(count), TVtgInterval{});
    for (std::size_t i = old; i < training.Intervals.size(); ++i)
        training.Intervals[i].Number = static_cast<std::uint16_t>(i + 1);
}

void ClearLargeCountdowns(TTraining& training) {
    for (std::size_t i = 1; i < training.Strokes.size(); ++i) {
        TVtgStrokeData& s = training.Strokes[i];
        if (s.IntervalCountdown > 64000) s.IntervalCountdown = 0;
    }
}

}  // namespace pelm
