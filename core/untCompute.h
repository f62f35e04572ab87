#pragma once
// Operations on a training that more than one part of the program needs: array sizing,
// the session average in element 0, force-curve analysis, selectors by workout kind
// and the rounded copies handed to the plug-in. Plain routines without state.
#include <cstddef>
#include <span>
#include <vector>

#include "core/untTypes.h"

namespace pelm {

double GetStrokeValueByIntervalKind(const TVtgStrokeData& stroke, const TVtgIni& settings);
double GetWorkPeriodTarget(const TVtgIni& settings);
double GetRestPeriodTarget(const TVtgIni& settings);
double GetStrokeValueByWorkoutKind(const TVtgStrokeData& stroke, const TVtgIni& settings);
int GetWorkoutTarget(const TVtgIni& settings);

bool IsZeroPowerStroke(const TVtgStrokeData& stroke);
double GetCurveSampleSpacing(const TVtgIni& settings);  // cm

// Halves go to the even neighbour; NaN and infinities are returned unchanged.
float RoundToWhole(float x);
float RoundToEighth(float x);
void RoundWorkoutSummary(const TVtgWorkout& source, TVtgWorkout& dest);
void RoundStrokeData(const TVtgStrokeData& source, TVtgStrokeData& dest);

double EstimateStrokeLength(const TVtgForceCurve& curve, bool bigSprocket);  // cm
void ComputePeakForce(TVtgStrokeData& stroke, const TVtgForceCurve& curve, bool bigSprocket);
// Source and dest must have the same length, else dest is left untouched. A factor that
// is not finite counts as 1.
void ResampleCurve(std::span<const std::uint16_t> source, std::span<float> dest, double factor);
void ComputeAverageStroke(std::span<const TVtgStrokeData> strokes,
                          std::span<const TVtgForceCurve> curves, bool bigSprocket,
                          TVtgStrokeData& averageStroke, TVtgForceCurve& averageCurve);
void ComputeDistancePerStroke(std::span<TVtgStrokeData> strokes);

// Count -1 trims trailing empty strokes, 0 leaves element 0 only, n gives elements 0..n.
// Counts below -1 or above MaxStrokeCount are refused (PelmError): callers validate
// counts read from files.
constexpr int MaxStrokeCount = 65535;  // the stroke number is a word
void SetStrokeCount(TTraining& training, int count);
// The strokes a training holds, numbered 1..StrokeCount: the last index of its stroke
// array less the room a session being rowed keeps ahead. What every count shown and every
// browsing limit takes; the arrays' lengths stay what the file formats count.
int StrokeCount(const TTraining& training);
// The summary a training shows: its stored one, or while its session is rowed (state
// Rowing or Paused; the stored summary is written at the session's end) the totals of its
// last rowed stroke, with the average power so far.
TVtgWorkout ShownWorkout(const TTraining& training);
// The summary of a session whose last stroke is `stroke`: its distance, time and energy
// sum, and the average power over that time.
TVtgWorkout StrokeWorkout(const TVtgStrokeData& stroke);
// Strokes 1..held are the training's strokes, the elements after them room kept ahead.
void SetHeldStrokes(TTraining& training, int held);
// One of the two arrays alone, grown or cut as SetStrokeCount does it to both: for a
// reader that fills the other one itself.
void ResizeNumbered(std::vector<TVtgStrokeData>& strokes, std::size_t length);
void ResizeNumbered(std::vector<TVtgForceCurve>& curves, std::size_t length);
void SetIntervalCount(TTraining& training, int count);
void ClearLargeCountdowns(TTraining& training);

}  // namespace pelm
