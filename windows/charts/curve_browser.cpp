/*
 * Browses, deletes and exports the force curves of a training. The current stroke is the header's
 * CurrentStroke: strokes 1..StrokeCount are real strokes and index 0 holds the average. The step
 * functions move the index and skip curves whose HasData is 0. BrowseState turns the index into
 * button and scroll-bar limits. DeleteCurve clears a curve, moves off it and recomputes the
 * average. The export builds a one-stroke training from whatever the display mode shows, rescaled
 * by the normalisation panel, whose settings are kept in an ini section.
 */
#include "windows/charts/curve_browser.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <span>

#include "core/qdUtils.h"
#include "core/untCompute.h"
#include "platform/format.h"
#include "platform/inifile.h"

namespace pelm {

namespace {

// False for negative or out-of-range indices as well as for cleared curves.
bool CurveHasData(const TTraining& training, int index) {
    return index >= 0 && static_cast<std::size_t>(index) < training.Curves.size() &&
           training.Curves[static_cast<std::size_t>(index)].HasData != 0;
}

}  // namespace

// ---- Normalisation panel -------------------------------------------------------------

void CurveNormalisation::Load(const IniFile& ini, std::string_view section) {
    const CurveNormalisation defaults;
    fixedForce = ini.readBool(section, "FixedForce", defaults.fixedForce);
    // Missing keys keep the struct's defaults; stored values are clamped into 0..kForceMax and
    // 0..kLengthMax.
    force = std::clamp(ini.readInteger(section, "Force", defaults.force), 0, kForceMax);
    fixedLength = ini.readBool(section, "FixedLength", defaults.fixedLength);
    length = std::clamp(ini.readInteger(section, "Length", defaults.length), 0, kLengthMax);
}

void CurveNormalisation::Save(IniFile& ini, std::string_view section) const {
    ini.writeBool(section, "FixedForce", fixedForce);
    ini.writeInteger(section, "Force", force);
    ini.writeBool(section, "FixedLength", fixedLength);
    ini.writeInteger(section, "Length", length);
}

CurveInfo NormalisationInfo(const CurveNormalisation& panel, int fontHeight) {
    // A font height of 13 or -13 gives 1.5 × 13 = 19.5, which rounds to a line height of 20.
    const int lineHeight = std::abs(static_cast<int>(std::nearbyint(1.5 * fontHeight)));
    CurveInfo info;
    if (panel.fixedForce) {
        info.text = Format("Fixed force : %d N", {panel.force});
        info.height = lineHeight;
    }
    if (panel.fixedLength) {
        // With both options on, the text is two '\r'-separated lines and the height is twice the
        // line height.
        if (!info.text.empty()) info.text += '\r';
        info.text += Format("Fixed length : %d cm", {panel.length});
        info.height += lineHeight;
    }
    return info;
}

// ---- Browsing ------------------------------------------------------------------------

CurveBrowseState BrowseState(const TTraining* training) {
    CurveBrowseState state;
    if (!training) return state;
    const bool active = training->Header.Active != 0;
    const bool average = training->Header.DisplayMode == 1;
    state.current = training->Header.CurrentStroke;
    state.last = CurveBrowser::LastIndex(*training);
    // Browsing needs an active training that is not showing the average (DisplayMode 1).
    const bool browsing = active && !average;
    state.canBack = browsing && state.current >= 2;
    state.canForward = browsing && state.current >= 1 && state.current < state.last;
    state.canDelete = browsing && CurveBrowser::DeletableCurve(*training) > 0;
    // The scroll range starts at 1 once a stroke is current, else at 0, and its maximum never
    // falls below its minimum. With no strokes the range is 0..0.
    state.scrollMin = state.current >= 1 ? 1 : 0;
    state.scrollMax = std::max(state.last, state.scrollMin);
    return state;
}

int CurveBrowser::LastIndex(const TTraining& training) { return StrokeCount(training); }

void CurveBrowser::FirstCurve(TTraining& training) {
    // Only lowers the index, and does not check whether curve 1 has data.
    if (training.Header.CurrentStroke > 1) training.Header.CurrentStroke = 1;
}

void CurveBrowser::PreviousCurve(TTraining& training) {
    // The header is packed: work on a copy of the index.
    int current = training.Header.CurrentStroke;
    if (current <= 1) return;
    // A current index beyond the strokes (read from a file) starts from Last.
    current = std::min(current, LastIndex(training) + 1);
    do {
        --current;
    } while (current > 1 && !CurveHasData(training, current));
    training.Header.CurrentStroke = current;
}

void CurveBrowser::NextCurve(TTraining& training) {
    int current = training.Header.CurrentStroke;
    const int last = LastIndex(training);
    if (current >= last) return;
    // A negative index starts from 0, so the first step lands on stroke 1. The loop stops at the
    // last stroke whether or not it has data.
    current = std::max(current, 0);
    do {
        ++current;
    } while (current < last && !CurveHasData(training, current));
    training.Header.CurrentStroke = current;
}

void CurveBrowser::LastCurve(TTraining& training) {
    const int last = LastIndex(training);
    if (training.Header.CurrentStroke < last) training.Header.CurrentStroke = last;
}

bool CurveBrowser::SetCurve(TTraining& training, int number) {
    // Only the range 1..last is checked, not whether the curve has data.
    if (number < 1 || number > LastIndex(training)) return false;
    training.Header.CurrentStroke = number;
    return true;
}

bool CurveBrowser::SetCurve(TTraining& training, std::string_view text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    int number = 0;
    return TryStrToInt(text, number) && SetCurve(training, number);
}

bool CurveBrowser::PlayStep(TTraining& training) {
    // False once the last stroke is reached, which ends playing.
    if (training.Header.CurrentStroke >= LastIndex(training)) return false;
    NextCurve(training);
    return true;
}

// 30 strokes per minute gives 2000 ms. Zero or negative rates count as 1 and give 60000 ms.
int CurveBrowser::PlayIntervalMs(int strokesPerMinute) { return 60000 / std::max(1, strokesPerMinute); }

int CurveBrowser::DeletableCurve(const TTraining& training) {
    const int last = LastIndex(training);
    // A file may store a current stroke past the last one: Delete steps back to the last.
    const int stored = training.Header.CurrentStroke;  // packed: a copy, not a reference
    const int current = std::min(stored, last);
    // 0 means there is nothing to delete: no stroke is current, the training has at most one
    // stroke (so the only stroke cannot go), or there is no curve at that index.
    if (current < 1 || last <= 1 || static_cast<std::size_t>(current) >= training.Curves.size()) return 0;
    return current;
}

bool CurveBrowser::DeleteCurve(TTraining& training) {
    const int current = DeletableCurve(training);
    if (current == 0) return false;
    training.Header.CurrentStroke = current;
    training.Curves[static_cast<std::size_t>(current)].HasData = 0;
    // Moves to the previous curve with data; deleting stroke 1 moves forward instead.
    if (current > 1)
        PreviousCurve(training);
    else
        NextCurve(training);
    TVtgStrokeData averageStroke{};
    TVtgForceCurve averageCurve{};
    // The average at index 0 is rebuilt from the remaining curves, so the average view and the
    // export follow the deletion.
    ComputeAverageStroke(training.Strokes, training.Curves, training.Ini.Sprocket != 0, averageStroke, averageCurve);
    training.Strokes[0] = averageStroke;
    if (!training.Curves.empty()) training.Curves[0] = averageCurve;
    training.Header.Modified = 1;
    return true;
}

// ---- One-stroke export ---------------------------------------------------------------

StrokeAndCurve ExportSource(const TTraining& training) {
    StrokeAndCurve source;
    // Copies the stroke and the curve at the index where each exists; anything out of range stays
    // default.
    auto element = [&](std::int64_t index) {
        if (index < 0) return;
        const auto i = static_cast<std::size_t>(index);
        if (i < training.Strokes.size()) source.stroke = training.Strokes[i];
        if (i < training.Curves.size()) source.curve = training.Curves[i];
    };
    // Average mode (1) exports index 0, interval mode (2) exports the interval at IntervalIndex if
    // it exists, and any other mode exports the current stroke.
    switch (training.Header.DisplayMode) {
        case 1:
            element(0);
            break;
        case 2: {
            const std::int32_t index = training.Header.IntervalIndex;
            if (index >= 0 && static_cast<std::size_t>(index) < training.Intervals.size()) {
                source.stroke = training.Intervals[static_cast<std::size_t>(index)].Stroke;
                source.curve = training.Intervals[static_cast<std::size_t>(index)].Curve;
            }
            break;
        }
        default:
            element(training.Header.CurrentStroke);
            break;
    }
    return source;
}

TTraining BuildStrokeExport(const TTraining& training, const CurveNormalisation& panel) {
    TTraining record{};
    record.Ini = training.Ini;
    // The record holds a single stroke at index 1 and keeps the source training's settings.
    SetStrokeCount(record, 1);
    const StrokeAndCurve source = ExportSource(training);
    TVtgStrokeData& stroke = record.Strokes[1];
    stroke = source.stroke;

    const float own = source.stroke.StrokeLength;
    const float peak = source.stroke.PeakForce;
    float energy = source.stroke.Energy;
    float length = own;
    std::array<float, CurveSampleCount> samples{};
    float factor = 1.0f;
    if (panel.fixedLength) {
        // A fixed length rescales the curve: for a stroke length of 150 and a panel length of 100
        // the factor is 1.5 and the energy is divided by 1.5. The stroke is cleared, so it keeps
        // only the fields set at the end.
        factor = SafeDivide(own, static_cast<float>(panel.length));
        length = static_cast<float>(panel.length);
        energy = SafeDivide(energy, factor);
        stroke = TVtgStrokeData{};
    }
    std::array<std::uint16_t, CurveSampleCount> rawSamples{};
    // The packed sample array is copied into an aligned array before resampling.
    std::memcpy(rawSamples.data(), source.curve.Samples, sizeof source.curve.Samples);  // packed member
    ResampleCurve(rawSamples, samples, factor);
    if (panel.fixedForce) {
        // The gain uses the source's unscaled peak: 500 N over a peak of 400 gives 1.25, which
        // multiplies both the samples and the energy.
        const float gain = SafeDivide(static_cast<float>(panel.force), peak);
        for (float& sample : samples) sample *= gain;
        energy *= gain;
        stroke = TVtgStrokeData{};
    }
    // Each scaled sample is brought back into the 16-bit range with ClampToWord.
    for (std::size_t k = 0; k < samples.size(); ++k) record.Curves[1].Samples[k] = ClampToWord(samples[k]);
    stroke.StrokeNumber = 1;
    stroke.StrokeLength = length;
    stroke.Energy = energy;
    return record;
}

}  // namespace pelm
