#pragma once
// What the force curves window computes without a display: the four average curves it
// keeps as pseudo-trainings after the real ones (ids -1..-4), which browsing controls the
// selected item allows, the browsing commands applied to one training or (with Shift) to
// every training, and the text of one data-grid row.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/untTypes.h"
#include "windows/charts/curve_browser.h"

namespace pelm {

inline constexpr int kAverageCount = 4;

// The list position after the trainings of average id (-1 first .. -4 last), and back.
inline int AverageSlot(int id) { return -id - 1; }
inline int AverageId(int slot) { return -(slot + 1); }

// "*Avg. 1 active curves" .. "*Avg. 4 all curves in all trainings"; "" for other ids.
std::string AverageTitle(int id);
// The name an average is proposed to be saved under: "Average[1]" .. "Average[4]".
std::string AverageName(int id);

// A fresh average record: zero but its names, current stroke 1, display mode 1 (its
// result is element 0), inactive, solid 1-pixel pen in TrainingColors[|id| - 1], and
// stroke and curve elements 0 and 1, zero.
void InitAverage(TTraining& average, int id);

// The four averages over the open trainings (registry order; nullptr entries are
// skipped). Each stretches every contributing curve to the mean stroke length L and to
// the 2 cm sample spacing of an average (factor length / L x 2 / spacing), takes the
// sample-wise mean into curve 0, sets stroke 0's length to L and its peak values from
// that curve. No contributing training: a zero curve of length 0.
//   -1 the shown curve (current stroke, or element 0 in average mode) of active trainings
//   -2 the shown curve of every training
//   -3 the session average (element 0) of active trainings
//   -4 the session average of every training
using TrainingList = std::span<const TTraining* const>;
void AverageActiveCurves(TTraining& average, TrainingList trainings);
void AverageAllCurves(TTraining& average, TrainingList trainings);
void AverageActiveSessions(TTraining& average, TrainingList trainings);
void AverageAllSessions(TTraining& average, TrainingList trainings);
// The one of the four for id.
void ComputeAverage(TTraining& average, int id, TrainingList trainings);

// What the browsing controls show for the selected item (nullptr: nothing selected);
// isAverage for one of the four average items.
struct ForceCurveControls {
    bool browseCurvesEnabled = false, browseCurvesChecked = false;
    bool averageEnabled = false, averageChecked = false;
    bool intervalsEnabled = false, intervalsChecked = false;
    bool allEnabled = false, allChecked = false;
    bool canBack = false, canForward = false, canDelete = false;
    int curveEdit = 0;
    int curveMin = 0, curveMax = 0, curvePosition = 0;
    int intervalMin = 0, intervalMax = 0, intervalPosition = 0;
    bool canBrowse() const { return canBack || canForward; }
};
ForceCurveControls ForceCurveControlState(const TTraining* selected, bool isAverage);

// Interval index := n when it is a valid index of the training's intervals; false and
// nothing changed otherwise.
bool SetIntervalIndex(TTraining& training, int n);

// One data-grid row: column 0 the caption, then one cell per visible stroke parameter
// (params, in display order) of the stroke the training shows (current stroke, session
// average, or its interval's average; zeros where there is none). With a fixed force or
// length every cell is blank but length, energy, peak force and the two peak positions,
// which show their values at the fixed force and length.
std::vector<std::string> ForceCurveRow(const TTraining& training, const std::string& caption,
                                       const CurveNormalisation& panel, std::span<const int> params);

}  // namespace pelm
