/*
 * Computes the four average trainings over the open trainings, the force curve window's control
 * state for one training, and one grid row's values. Each average id from -1 to -4 picks which
 * trainings count (active ones or all) and which element each one gives (its shown curve or its
 * session average). Average stretches every contributing curve to the mean stroke length, sums the
 * curves sample by sample and writes the mean into element 0 of the average training. InitAverage
 * prepares that training in average mode before ComputeAverage fills it. The control state and the
 * row both choose what they show from the display mode: 0 one stroke, 1 the session average, 2 an
 * interval.
 */
#include "windows/charts/force_curves_logic.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "core/qdUtils.h"
#include "core/untCharts.h"
#include "core/untCompute.h"
#include "platform/format.h"

namespace pelm {

namespace {

// Indexed by AverageSlot of the id; an id outside -kAverageCount..-1 gets no title.
constexpr std::array<const char*, kAverageCount> kAverageTitles = {
    "*Avg. 1 active curves", "*Avg. 2 all curves", "*Avg. 3 all curves in active trainings",
    "*Avg. 4 all curves in all trainings"};

bool IsAverageId(int id) { return id >= -kAverageCount && id <= -1; }

// Stroke parameters whose values the grid shows also at a fixed force or length.
constexpr int kLengthParam = 6;
constexpr int kEnergyParam = 10;
constexpr int kPeakParam = 14;
constexpr int kPeakPosParam = 15;
constexpr int kRelPosParam = 16;

// One training's share of an average: pointers into that training's arrays, which must stay valid
// while the average is computed, and the sample spacing from its settings.
struct Contribution {
    const TVtgStrokeData* stroke;
    const TVtgForceCurve* curve;
    double spacing;
};

// The element a training gives an average: for the session averages element 0; for the
// shown curves element 0 in average mode, else its current stroke (also in interval mode).
// A shown curve needs a current stroke in every mode, so a training nobody has browsed to
// a stroke yet (current 0) stays out even while it shows its session average.
bool ShownElement(const TTraining& t, bool session, std::size_t& element) {
    // Strokes and curves may differ in size, so the smaller bound is used; a stroke count of 10
    // with 8 curve elements gives 7. Element 0 is the average, so at least index 1 is needed.
    const int last = std::min(StrokeCount(t), static_cast<int>(t.Curves.size()) - 1);
    if (last < 1) return false;  // no stroke
    if (session) {
        element = 0;
        return true;
    }
    const int current = t.Header.CurrentStroke;
    if (current < 1) return false;
    if (t.Header.DisplayMode == 1) {
        element = 0;
        return true;
    }
    // In interval mode the current stroke is taken as well, and it must lie within the usable
    // range.
    if (current > last) return false;
    element = static_cast<std::size_t>(current);
    return true;
}

void Average(TTraining& average, TrainingList trainings, bool activeOnly, bool session) {
    std::vector<Contribution> from;
    from.reserve(trainings.size());
    for (const TTraining* t : trainings) {
        if (t == nullptr || (activeOnly && t->Header.Active == 0)) continue;
        std::size_t element = 0;
        if (!ShownElement(*t, session, element)) continue;
        from.push_back({&t->Strokes[element], &t->Curves[element], GetCurveSampleSpacing(t->Ini)});
    }
    // n counts the contributing trainings; mean is their average stroke length, the length every
    // curve is stretched to.
    const auto n = static_cast<float>(from.size());
    float lengths = 0.0f;
    for (const Contribution& c : from) lengths += c.stroke->StrokeLength;
    const float mean = SafeDivide(lengths, n);

    std::array<double, CurveSampleCount> sum{};
    std::array<std::uint16_t, CurveSampleCount> source{};
    std::array<float, CurveSampleCount> resampled{};
    for (const Contribution& c : from) {
        // Each curve is resampled by its own length over the mean, times 2 over its spacing: a 120
        // cm stroke against a 150 cm mean at spacing 2 gives 0.8 × 1 = 0.8.
        const double factor = static_cast<double>(SafeDivide(c.stroke->StrokeLength, mean)) * (2.0 / c.spacing);
        std::memcpy(source.data(), c.curve->Samples, sizeof c.curve->Samples);  // packed member
        ResampleCurve(source, resampled, factor);
        for (std::size_t k = 0; k < sum.size(); ++k) sum[k] += resampled[k];
    }
    // An average that never went through InitAverage gets one element, so that element 0 exists.
    if (average.Strokes.empty() || average.Curves.empty()) SetStrokeCount(average, 1);
    TVtgForceCurve& curve = average.Curves[0];
    for (std::size_t k = 0; k < sum.size(); ++k)
        curve.Samples[k] = ClampToWord(SafeDivide(static_cast<float>(sum[k]), n));
    TVtgStrokeData& stroke = average.Strokes[0];
    stroke.StrokeLength = mean;
    // The stroke's peak values are then derived by ComputePeakForce from the averaged curve.
    ComputePeakForce(stroke, curve, false);
}

}  // namespace

std::string AverageTitle(int id) { return IsAverageId(id) ? kAverageTitles[static_cast<std::size_t>(AverageSlot(id))] : ""; }

// The id is negated, so -3 gives "Average[3]".
std::string AverageName(int id) { return Format("Average[%d]", {-id}); }

void InitAverage(TTraining& average, int id) {
    average = TTraining{};
    // An id that is not an average leaves a default training.
    if (!IsAverageId(id)) return;
    TVtgHeader& h = average.Header;
    h.OrgFileName.set(AverageName(id));
    h.Title.set(AverageTitle(id));
    h.OrgDate = 0;
    h.Active = 0;
    // Average mode with current stroke 1, so ShownElement and the browsing state both treat the
    // training as showing element 0.
    h.CurrentStroke = 1;
    h.Color = TrainingColors[static_cast<std::size_t>(AverageSlot(id))];
    h.PenStyle = 0;
    h.PenWidth = 1;
    h.DisplayMode = 1;
    h.IntervalIndex = 0;
    SetStrokeCount(average, 0);
    SetStrokeCount(average, 1);
}

void AverageActiveCurves(TTraining& average, TrainingList trainings) { Average(average, trainings, true, false); }
void AverageAllCurves(TTraining& average, TrainingList trainings) { Average(average, trainings, false, false); }
void AverageActiveSessions(TTraining& average, TrainingList trainings) { Average(average, trainings, true, true); }
void AverageAllSessions(TTraining& average, TrainingList trainings) { Average(average, trainings, false, true); }

void ComputeAverage(TTraining& average, int id, TrainingList trainings) {
    // Any id outside -1..-4 leaves the average as it is.
    switch (id) {
        case -1: AverageActiveCurves(average, trainings); break;
        case -2: AverageAllCurves(average, trainings); break;
        case -3: AverageActiveSessions(average, trainings); break;
        case -4: AverageAllSessions(average, trainings); break;
        default: break;
    }
}

ForceCurveControls ForceCurveControlState(const TTraining* s, bool isAverage) {
    ForceCurveControls c;
    if (s == nullptr) return c;
    const bool active = s->Header.Active != 0;
    const int current = s->Header.CurrentStroke;
    const int last = CurveBrowser::LastIndex(*s);
    const int lastInterval = static_cast<int>(s->Intervals.size()) - 1;
    // Stroke browsing and the all-curves option are off for an average and for an inactive
    // training. For the Average option, current 1 of last 1 leaves it off, while current 1 of last
    // 5 turns it on.
    c.browseCurvesEnabled = active && !isAverage;
    // A training whose only stroke is its current one (or which has none) has no average
    // to switch to.
    c.averageEnabled = active && (current > 1 || last != current || isAverage);
    // Intervals need at least two entries, since the last index must exceed 0.
    c.intervalsEnabled = active && lastInterval > 0;
    c.allEnabled = active && !isAverage;
    c.allChecked = active && s->ShowAllCurves != 0 && !isAverage;
    switch (s->Header.DisplayMode) {
        case 0:
            c.browseCurvesChecked = true;
            // Back needs a curve before the current one. Forward needs a current stroke below
            // Last, so with current 0 both stay off.
            c.canBack = active && current > 1;
            c.canForward = active && current >= 1 && current < last;
            c.canDelete = active && CurveBrowser::DeletableCurve(*s) > 0;
            c.curveEdit = current;
            // The bar starts at 1 once a stroke is current, else at 0, and never ends below its
            // start.
            c.curveMin = current >= 1 ? 1 : 0;
            c.curveMax = std::max(last, c.curveMin);
            c.curvePosition = current;
            break;
        case 1:
            c.averageChecked = true;
            break;
        case 2:
            c.intervalsChecked = true;
            c.intervalMax = std::max(0, lastInterval);
            c.intervalPosition = s->Header.IntervalIndex;
            break;
        default:
            break;
    }
    return c;
}

bool SetIntervalIndex(TTraining& training, int n) {
    // Valid indices run from 0 to the last interval; with no intervals every n is refused and
    // nothing changes.
    if (n < 0 || n > static_cast<int>(training.Intervals.size()) - 1) return false;
    training.Header.IntervalIndex = n;
    return true;
}

std::vector<std::string> ForceCurveRow(const TTraining& t, const std::string& caption,
                                       const CurveNormalisation& panel, std::span<const int> params) {
    // Stays all zeros unless the display mode names an element that exists, so a missing stroke
    // shows as zero values.
    TVtgStrokeData s{};
    const int current = t.Header.CurrentStroke;
    const int last = CurveBrowser::LastIndex(t);
    switch (t.Header.DisplayMode) {
        case 0:
            if (current >= 1 && current <= last) s = t.Strokes[static_cast<std::size_t>(current)];
            break;
        case 1:
            if (!t.Strokes.empty()) s = t.Strokes[0];
            break;
        case 2: {
            const int index = t.Header.IntervalIndex;
            if (index >= 0 && static_cast<std::size_t>(index) < t.Intervals.size())
                s = t.Intervals[static_cast<std::size_t>(index)].Stroke;
            break;
        }
        default:
            break;
    }
    std::vector<std::string> row(params.size() + 1);
    row[0] = caption;
    const bool normalised = panel.fixedForce || panel.fixedLength;
    // Without normalisation every column is formatted from the stroke as stored.
    if (!normalised)
        for (std::size_t c = 0; c < params.size(); ++c) row[c + 1] = FormatStrokeParam(s, params[c], t.Ini);

    float length = s.StrokeLength;
    float energy = s.Energy;
    float peak = s.PeakForce;
    float peakPos = s.PeakForcePos;
    float relPos = s.PeakForceRel;
    // Force is applied before length, so with both on the energy is scaled by both factors; a 500
    // N peak at a fixed 550 N gives a gain of 1.1.
    if (panel.fixedForce) {
        const float gain = SafeDivide(static_cast<float>(panel.force), peak);
        energy *= gain;
        peak = static_cast<float>(panel.force);
    }
    // The peak position stretches with the length, and the relative position becomes a percentage
    // of the fixed length. For 140 cm fixed to 150 cm the stretch is about 1.071, so a 56 cm peak
    // position becomes 60 and relPos is 60 × 100 / 150 = 40.
    if (panel.fixedLength) {
        const float stretch = SafeDivide(static_cast<float>(panel.length), length);
        length = static_cast<float>(panel.length);
        energy *= stretch;
        peakPos *= stretch;
        relPos = SafeDivide(peakPos * 100.0f, static_cast<float>(panel.length));
    }
    const std::pair<int, float> values[] = {
        {kLengthParam, length}, {kEnergyParam, energy}, {kPeakParam, peak}, {kPeakPosParam, peakPos}, {kRelPosParam, relPos}};
    // These five columns are overwritten whether or not normalisation is on; with it on, all other
    // columns stay empty. A parameter listed twice fills both of its columns.
    for (const auto& [param, value] : values) {
        for (std::size_t c = 0; c < params.size(); ++c)
            if (params[c] == param) row[c + 1] = FormatParameterValue(GetStrokeParamFormat(param), value);
    }
    return row;
}

}  // namespace pelm
