#pragma once
// Browsing a training's force curves, as the session and force-curve windows share it,
// without a display: stepping the current stroke over the curves that have data, which
// browsing controls a training allows, deleting a curve, the normalisation panel (fixed
// peak force and fixed stroke length) with its info line, and the record a one-stroke
// export writes.
//
// The browsing state lives in the training (its header's current stroke index and display
// mode, each curve's has-data byte), so every window showing the training follows it.
// Curve numbers run 1..Last, Last being the last index of the stroke array; 0 means no
// stroke is current.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/untTypes.h"

namespace pelm {

class IniFile;

// The fixed peak force and stroke length curves are shown and exported at.
struct CurveNormalisation {
    static constexpr int kForceMax = 999;   // N
    static constexpr int kForceStep = 10;
    static constexpr int kLengthMax = 176;  // cm
    static constexpr int kLengthStep = 2;

    bool fixedForce = false;
    int force = 550;
    bool fixedLength = false;
    int length = 150;

    // Keys "FixedForce", "Force", "FixedLength", "Length" of the window's section. Stored
    // numbers outside 0..999 and 0..176 are brought to the nearest end.
    void Load(const IniFile& ini, std::string_view section);
    void Save(IniFile& ini, std::string_view section) const;
};

// The line under a chart that says which normalisation is on, and the height of its panel
// for a font of this height (negative heights, as fonts give them in points, count by
// their size): 1 pixel with neither, a line and a half of the font per shown line, a
// carriage return between the two lines.
struct CurveInfo {
    std::string text;
    int height = 1;
};
CurveInfo NormalisationInfo(const CurveNormalisation& panel, int fontHeight);

// What the browsing controls of one training allow. Without a training, everything is off
// and the numbers are 0.
struct CurveBrowseState {
    int current = 0;  // shown in the curve number field, also in average mode
    int last = 0;
    bool canBack = false;     // first, previous
    bool canForward = false;  // next, last
    bool canDelete = false;
    // The curve number field, the scroll bar and playback.
    bool canBrowse() const { return canBack || canForward; }
    // The scroll bar runs from 1 while a stroke is current (else from 0) to Last.
    int scrollMin = 0;
    int scrollMax = 0;
};
CurveBrowseState BrowseState(const TTraining* training);

class CurveBrowser {
public:
    // Current to 1, even when curve 1 has no data; nothing when Current is 1 or below.
    static void FirstCurve(TTraining& training);
    // Back to the nearest earlier curve with data, stopping at 1.
    static void PreviousCurve(TTraining& training);
    // On to the nearest later curve with data, stopping at Last.
    static void NextCurve(TTraining& training);
    static void LastCurve(TTraining& training);
    // False, nothing changed, for a number outside 1..Last.
    static bool SetCurve(TTraining& training, int number);
    // A typed curve number: empty or non-numeric text changes nothing (false); the window
    // then shows Current again.
    static bool SetCurve(TTraining& training, std::string_view text);
    static int LastIndex(const TTraining& training);

    // One playback tick: the next curve while there is one; false when Current is at Last
    // and playback stops.
    static bool PlayStep(TTraining& training);
    // The playback interval for a speed in strokes per minute (a speed below 1 counts as 1).
    static int PlayIntervalMs(int strokesPerMinute);

    // The curve Delete takes: Current, or Last when a file stored a Current past it; 0
    // (nothing to delete) unless that is at least 1, Last > 1 and the curve exists. The
    // windows enable their Delete button by it.
    static int DeletableCurve(const TTraining& training);
    // Deletes that curve (its has-data byte goes to 0; the stroke stays), steps to the
    // nearest earlier curve with data (from curve 1: the next one), recomputes the
    // session average in element 0 without it, and marks the training modified: the
    // has-data bytes are saved with it. False, nothing changed, when there is none.
    static bool DeleteCurve(TTraining& training);
};

// ---- One-stroke export ---------------------------------------------------------------

inline constexpr std::uint8_t kStrokeContentKind = 5;
inline constexpr const char* kStrokeExportFilter = "Stroke files (*.vtr)|*.vtr|All files (*.*)|*.*";
inline constexpr const char* kStrokeExportTitle = "Export stroke file";
inline constexpr const char* kStrokeExportNoCurve = "Please select an active curve to export";

// The stroke and curve the export takes by the training's display mode: 1 the session
// average (element 0), 2 the average of the interval at the interval index, otherwise the
// current stroke. Zeros when that element does not exist.
struct StrokeAndCurve {
    TVtgStrokeData stroke{};
    TVtgForceCurve curve{};
};
StrokeAndCurve ExportSource(const TTraining& training);

// The record a one-stroke export writes: all zero but the training's settings and stroke
// 1 with its curve. With a fixed length the curve is resampled by own length / fixed
// length, the energy divided by that factor and the length set to the fixed one; with a
// fixed force every sample and the energy are scaled by fixed force / peak force (0 for a
// peak of 0). With either on, stroke 1 keeps only its number, length and energy.
TTraining BuildStrokeExport(const TTraining& training, const CurveNormalisation& panel);

}  // namespace pelm
