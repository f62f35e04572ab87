#pragma once
// Adding one force curve, resampled to the session's stroke length, to the Single sums of
// the session average. Readers recompute the average of every stroke of a file, so the
// usual case has vector versions; every version gives exactly the values of
// ResampleCurve (core/untCompute.h), narrowed to Singles and added sample by sample.
#include <cstdint>
#include <span>

#include "core/untTypes.h"

namespace pelm {

// Sample k holds its own sum: the strokes are added to it in stroke order, so the 80 sums
// may be worked on in any width without changing a result.
using CurveSum = float[CurveSampleCount];

// The usual case: 0 <= factor and every sample position below 1e9, so positions convert
// to int as they are.
bool IsUsualCurveFactor(double factor);

// Any factor, by the plain per-sample rules of ResampleCurve.
void AddCurveByRules(const TVtgForceCurve& curve, double factor, CurveSum& sum);

// The usual case only, two samples at a time (SSE2), four (AVX2) or eight (AVX-512). Each may only be
// called where its Has... says the build and the processor have it; the session average
// picks the widest.
bool HasSse2CurveSum();
void AddUsualCurveSse2(const TVtgForceCurve& curve, double factor, CurveSum& sum);
bool HasAvx2CurveSum();
void AddUsualCurveAvx2(const TVtgForceCurve& curve, double factor, CurveSum& sum);
bool HasAvx512CurveSum();  // eight at a time
void AddUsualCurveAvx512(const TVtgForceCurve& curve, double factor, CurveSum& sum);

// Any factor, by the fastest version that applies.
void AddResampledCurve(const TVtgForceCurve& curve, double factor, CurveSum& sum);

// One curve of a session average and the factor it is resampled by.
struct CurveToSum {
    const TVtgForceCurve* curve = nullptr;
    double factor = 1.0;
};

// AddResampledCurve for each in their order, in one call: a long session adds thousands.
void AddResampledCurves(std::span<const CurveToSum> items, CurveSum& sum);

}  // namespace pelm
