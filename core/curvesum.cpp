#include "core/curvesum.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <span>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define PELM_CURVESUM_AVX2 1
#endif

#include "core/untCompute.h"

namespace pelm {

namespace {

using AddCurveFunction = void (*)(const TVtgForceCurve& curve, double factor, CurveSum& sum);

constexpr int n = CurveSampleCount;
constexpr int high = n - 1;

// A curve ends in a run of zeros after the drive. From the first position in that run on,
// every value is +0, which flattening keeps and which adds nothing to a sum. Returns how
// many leading values may be other than +0; zerosFrom is where that run starts.
int ActiveSamples(int zerosFrom, double factor) {
    // A factor of -0 counts as usual too: dividing by it gives -inf, so the shortcut is
    // only taken for a positive factor.
    if (zerosFrom == n || !(factor > 0)) return n;
    const double first = std::ceil(zerosFrom / factor);
    int active = first < n ? static_cast<int>(first) : n;
    while (active > 0 && (active - 1) * factor >= zerosFrom) --active;
    while (active < n && active * factor < zerosFrom) ++active;
    return active;
}

// Flattening takes the mean with the left neighbour as it was; only a sample whose left
// neighbour was flattened too (a plateau) needs that neighbour's new value, so such runs
// are redone in order here, for the samples from .. to-1 (below the last two).
void RedoPlateaus(const double* work, double* flat, int from, int to) {
    for (int k = std::max(from, 2); k < to; ++k) {
        if (work[k - 1] == work[k] && work[k] == work[k + 1] && work[k] > 0.0)
            flat[k] = (work[k] + flat[k - 1]) / 2.0;
    }
}

}  // namespace

bool IsUsualCurveFactor(double factor) { return factor >= 0.0 && factor * high < 1e9; }

void AddCurveByRules(const TVtgForceCurve& curve, double factor, CurveSum& sum) {
    std::uint16_t samples[n];
    std::memcpy(samples, curve.Samples, sizeof samples);  // packed member
    float resampled[n];
    ResampleCurve(samples, resampled, factor);
    for (int i = 0; i < n; ++i) sum[i] += resampled[i];
}

// The values are those of ResampleCurve in its usual case, worked out as it does:
// - Positions past the last sample take the last one (0 at a whole position beyond it):
//   indexes are clamped to the last sample, whose step to the next is 0, and the 0 is put
//   in after. In a run of zeros at the end the level and the step are 0 already.
// - Dividing by 2 and multiplying by 0.5 round the same exact quotient: the same value.
// The compiler keeps comparisons that choose a value out of its own vector loops, since
// they might trap, so the widths are written out.

#if defined(__SSE2__)
bool HasSse2CurveSum() { return true; }

void AddUsualCurveSse2(const TVtgForceCurve& curve, double factor, CurveSum& sum) {
    std::uint16_t source[n];
    std::memcpy(source, curve.Samples, sizeof source);  // packed member
    double level[n];
    double slope[n];
    for (int j = 0; j < high; ++j) {
        level[j] = source[j];
        slope[j] = static_cast<double>(source[j + 1]) - source[j];
    }
    level[high] = source[high];
    slope[high] = 0.0;
    int zerosFrom = n;
    while (zerosFrom > 0 && source[zerosFrom - 1] == 0) --zerosFrom;
    const int active = ActiveSamples(zerosFrom, factor);
    const int computed = std::min(n, active + 2);  // flattening looks one sample ahead

    const __m128d zero = _mm_setzero_pd();
    double work[n];
    {
        const __m128d f = _mm_set1_pd(factor);
        const __m128d two = _mm_set1_pd(2.0);
        const __m128d end = _mm_set1_pd(n);  // a whole position from here on is past the end
        const __m128i lastIndex = _mm_set1_epi32(high);
        __m128d index = _mm_set_pd(1.0, 0.0);
        for (int i = 0; i < computed; i += 2) {
            const __m128d x = _mm_mul_pd(index, f);
            const __m128i whole = _mm_cvttpd_epi32(x);
            const __m128d fraction = _mm_sub_pd(x, _mm_cvtepi32_pd(whole));
            const __m128i over = _mm_cmpgt_epi32(whole, lastIndex);
            const __m128i at = _mm_or_si128(_mm_and_si128(over, lastIndex), _mm_andnot_si128(over, whole));
            const int at0 = _mm_cvtsi128_si32(at);
            const int at1 = _mm_cvtsi128_si32(_mm_shuffle_epi32(at, 1));
            const __m128d lv = _mm_loadh_pd(_mm_load_sd(level + at0), level + at1);
            const __m128d sl = _mm_loadh_pd(_mm_load_sd(slope + at0), slope + at1);
            const __m128d value = _mm_add_pd(lv, _mm_mul_pd(fraction, sl));
            const __m128d beyond = _mm_and_pd(_mm_cmpge_pd(x, end), _mm_cmpeq_pd(fraction, zero));
            _mm_storeu_pd(work + i, _mm_andnot_pd(beyond, value));
            index = _mm_add_pd(index, two);
        }
    }

    double flat[n];
    flat[0] = work[0];
    const __m128d half = _mm_set1_pd(0.5);
    __m128d plateaus = zero;
    int i = 1;
    const int flatEnd = std::min(high - 1, active);  // the last two samples are kept
    for (; i + 1 < flatEnd; i += 2) {
        const __m128d left = _mm_loadu_pd(work + i - 1);
        const __m128d mid = _mm_loadu_pd(work + i);
        const __m128d right = _mm_loadu_pd(work + i + 1);
        const __m128d step = _mm_and_pd(_mm_cmpeq_pd(mid, right), _mm_cmpgt_pd(mid, zero));
        const __m128d mean = _mm_mul_pd(_mm_add_pd(mid, left), half);
        _mm_storeu_pd(flat + i, _mm_or_pd(_mm_and_pd(step, mean), _mm_andnot_pd(step, mid)));
        // Sample 0 is never flattened; that it may count here only costs the redo.
        plateaus = _mm_or_pd(plateaus, _mm_and_pd(step, _mm_cmpeq_pd(left, mid)));
    }
    bool plateau = _mm_movemask_pd(plateaus) != 0;
    for (; i < flatEnd; ++i) {
        const bool step = work[i] == work[i + 1] && work[i] > 0.0;
        flat[i] = step ? (work[i] + work[i - 1]) / 2.0 : work[i];
        plateau = plateau || (step && work[i - 1] == work[i]);
    }
    for (i = std::max(i, flatEnd); i < active; ++i) flat[i] = work[i];
    if (plateau) RedoPlateaus(work, flat, 2, flatEnd);
    for (int k = 0; k < active; ++k) sum[k] += static_cast<float>(flat[k]);
}
#else
bool HasSse2CurveSum() { return false; }
void AddUsualCurveSse2(const TVtgForceCurve& curve, double factor, CurveSum& sum) {
    AddCurveByRules(curve, factor, sum);
}
#endif

#if defined(PELM_CURVESUM_AVX2)
bool HasAvx2CurveSum() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

namespace {

// Samples and their right neighbours for eight positions, as 32-bit words (the sample in
// the low half). Below a factor of 1.9 the four positions of a half lie within seven
// samples, so each half is shuffled out of the eight samples from its first one on;
// larger factors gather. Rounding the positions cannot stretch 3 * 1.9 samples to 6.
constexpr double ShuffleBelowFactor = 1.9;

__attribute__((target("avx2"))) inline __m256i SamplePairs(const std::int32_t* padded,
                                                           __m256i at, bool shuffle) {
    if (!shuffle) return _mm256_i32gather_epi32(padded, at, 2);
    const char* bytes = reinterpret_cast<const char*>(padded);
    const int first = _mm256_cvtsi256_si32(at);
    const int firstHigh = _mm256_extract_epi32(at, 4);
    const __m256i window = _mm256_inserti128_si256(
        _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 2 * first))),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 2 * firstHigh)), 1);
    // Bytes 2d .. 2d+3 of the window for the position d samples after the half's first:
    // 2d (at most 12) is spread over the word's four bytes and 0, 1, 2, 3 added.
    const __m256i offsets = _mm256_slli_epi32(_mm256_sub_epi32(at, _mm256_shuffle_epi32(at, 0)), 1);
    const __m256i spread = _mm256_setr_epi8(0, 0, 0, 0, 4, 4, 4, 4, 8, 8, 8, 8, 12, 12, 12, 12,
                                            0, 0, 0, 0, 4, 4, 4, 4, 8, 8, 8, 8, 12, 12, 12, 12);
    const __m256i control = _mm256_add_epi8(_mm256_shuffle_epi8(offsets, spread),
                                            _mm256_set1_epi32(0x03020100));
    return _mm256_shuffle_epi8(window, control);
}

// How the eight positions of a block are worked out for one curve.
struct BlockRule {
    const std::int32_t* padded;
    __m256d factor;
    bool shuffle;
    bool fixEnd;  // the last sample is not 0 and some position lies past the end
};

// The values of eight positions. Positions at or past the last sample are clamped to it;
// after it the padding repeats it, so its step is 0. A whole position past the end gives
// 0 instead, which matters only when the last sample is not 0 already. FMA stays off: the
// sum must round after the product, as the other versions do.
__attribute__((target("avx2"))) inline void InterpolateBlock(const BlockRule& rule,
                                                             const __m256d index[2], __m256d value[2]) {
    const __m256d x[2] = {_mm256_mul_pd(index[0], rule.factor), _mm256_mul_pd(index[1], rule.factor)};
    const __m128i whole[2] = {_mm256_cvttpd_epi32(x[0]), _mm256_cvttpd_epi32(x[1])};
    const __m256i at = _mm256_min_epi32(_mm256_set_m128i(whole[1], whole[0]), _mm256_set1_epi32(high));
    const __m256i pair = SamplePairs(rule.padded, at, rule.shuffle);
    const __m256i levels = _mm256_and_si256(pair, _mm256_set1_epi32(0xFFFF));
    const __m256i steps = _mm256_sub_epi32(_mm256_srli_epi32(pair, 16), levels);
    for (int h = 0; h < 2; ++h) {
        const __m256d level = _mm256_cvtepi32_pd(h == 0 ? _mm256_castsi256_si128(levels)
                                                        : _mm256_extracti128_si256(levels, 1));
        const __m256d step = _mm256_cvtepi32_pd(h == 0 ? _mm256_castsi256_si128(steps)
                                                       : _mm256_extracti128_si256(steps, 1));
        const __m256d fraction = _mm256_sub_pd(x[h], _mm256_cvtepi32_pd(whole[h]));
        value[h] = _mm256_add_pd(level, _mm256_mul_pd(fraction, step));
        if (rule.fixEnd) {
            const __m256d beyond = _mm256_and_pd(_mm256_cmp_pd(x[h], _mm256_set1_pd(n), _CMP_GE_OQ),
                                                 _mm256_cmp_pd(fraction, _mm256_setzero_pd(), _CMP_EQ_OQ));
            value[h] = _mm256_andnot_pd(beyond, value[h]);
        }
    }
}

// Where the run of zeros at the end of the curve starts (80 when the last sample is not 0).
__attribute__((target("avx2"))) inline int ZerosFromAvx2(const char* bytes) {
    for (int v = n / 16 - 1; v >= 0; --v) {
        const __m256i samples = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + 32 * v));
        const unsigned zeros = static_cast<unsigned>(
            _mm256_movemask_epi8(_mm256_cmpeq_epi16(samples, _mm256_setzero_si256())));
        if (zeros != 0xFFFFFFFFu) return 16 * v + (31 - __builtin_clz(~zeros)) / 2 + 1;
    }
    return 0;
}

// A multiple of 8 at or above ActiveSamples, from an estimate of zerosFrom / factor: the
// values between the two are +0, and adding +0 leaves the sums (never -0) as they are.
__attribute__((target("avx2"))) inline int ActiveBound(int zerosFrom, double factor) {
    if (zerosFrom == n || !(factor > 0)) return n;
    if (zerosFrom == 0) return 0;
    // rcpss is within 1.5 * 2^-12 of the reciprocal (inf for a factor too small for a float).
    const float guess = static_cast<float>(zerosFrom) *
                        _mm_cvtss_f32(_mm_rcp_ss(_mm_set_ss(static_cast<float>(factor))));
    if (!(guess < static_cast<float>(n))) return n;
    const int bound = static_cast<int>(guess * 1.001f) + 2;
    return std::min(n, (bound + 7) & ~7);
}

// Flattening of one plateau lane takes its left neighbour's new value, so lanes flagged in
// plateau are redone in order; before is the new value of the sample left of the vector.
__attribute__((target("avx2"))) inline __m256d RedoPlateauLanes(__m256d work, __m256d flat, __m256d before, int plateau) {
    alignas(32) double w[4];
    alignas(32) double f[5];
    _mm256_store_pd(w, work);
    _mm256_storeu_pd(f + 1, flat);
    f[0] = _mm256_cvtsd_f64(_mm256_permute4x64_pd(before, 3));
    for (int j = 0; j < 4; ++j) {
        if ((plateau >> j) & 1) f[j + 1] = (w[j] + f[j]) / 2.0;
    }
    return _mm256_loadu_pd(f + 1);
}

// Flattens the four samples of mid (positions index) with their neighbours in the vectors
// either side; sample 0 and the last two are kept.
__attribute__((target("avx2"))) inline __m256d FlattenVector(__m256d prev, __m256d mid, __m256d next,
                                                             __m256d index, __m256d before) {
    const __m256d left = _mm256_shuffle_pd(_mm256_permute2f128_pd(prev, mid, 0x21), mid, 0x5);
    const __m256d right = _mm256_shuffle_pd(mid, _mm256_permute2f128_pd(mid, next, 0x21), 0x5);
    const __m256d inside = _mm256_and_pd(_mm256_cmp_pd(index, _mm256_set1_pd(1.0), _CMP_GE_OQ),
                                         _mm256_cmp_pd(index, _mm256_set1_pd(high - 1), _CMP_LT_OQ));
    const __m256d step = _mm256_and_pd(
        inside, _mm256_and_pd(_mm256_cmp_pd(mid, right, _CMP_EQ_OQ),
                              _mm256_cmp_pd(mid, _mm256_setzero_pd(), _CMP_GT_OQ)));
    const __m256d mean = _mm256_mul_pd(_mm256_add_pd(mid, left), _mm256_set1_pd(0.5));
    const __m256d flat = _mm256_blendv_pd(mid, mean, step);
    const int plateau = _mm256_movemask_pd(_mm256_and_pd(step, _mm256_cmp_pd(left, mid, _CMP_EQ_OQ)));
    return plateau == 0 ? flat : RedoPlateauLanes(mid, flat, before, plateau);
}

}  // namespace

// Eight samples a time, interpolated, flattened and added in registers. Each block needs
// the next block's first sample as a right neighbour, so one block is worked out ahead.
__attribute__((target("avx2"))) void AddUsualCurveAvx2(const TVtgForceCurve& curve,
                                                       double factor, CurveSum& sum) {
    // The samples, then the last one again for every position a window may reach past it,
    // in 32-bit words as the gathers read them (at every 16-bit offset).
    const char* samples = reinterpret_cast<const char*>(&curve) + offsetof(TVtgForceCurve, Samples);
    alignas(32) std::int32_t padded[(n + 8) / 2];
    std::memcpy(padded, samples, n * sizeof(std::uint16_t));
    std::uint16_t lastSample;
    std::memcpy(&lastSample, samples + 2 * high, sizeof lastSample);
    std::fill(padded + n / 2, padded + (n + 8) / 2, static_cast<std::int32_t>(lastSample * 0x10001u));
    const int end = ActiveBound(ZerosFromAvx2(samples), factor);
    const BlockRule rule{padded, _mm256_set1_pd(factor), factor < ShuffleBelowFactor,
                         lastSample != 0 && factor * high >= n};

    const __m256d eight = _mm256_set1_pd(8.0);
    __m256d index[2] = {_mm256_set_pd(3.0, 2.0, 1.0, 0.0), _mm256_set_pd(7.0, 6.0, 5.0, 4.0)};
    __m256d block[2];
    InterpolateBlock(rule, index, block);
    __m256d prev = block[0];  // the left of sample 0 is never used
    __m256d before = _mm256_setzero_pd();
    for (int i = 0; i < end; i += 8) {
        const __m256d nextIndex[2] = {_mm256_add_pd(index[0], eight), _mm256_add_pd(index[1], eight)};
        __m256d next[2];
        InterpolateBlock(rule, nextIndex, next);
        const __m256d flatLow = FlattenVector(prev, block[0], block[1], index[0], before);
        const __m256d flatHigh = FlattenVector(block[0], block[1], next[0], index[1], flatLow);
        const __m256 values = _mm256_set_m128(_mm256_cvtpd_ps(flatHigh), _mm256_cvtpd_ps(flatLow));
        _mm256_storeu_ps(sum + i, _mm256_add_ps(_mm256_loadu_ps(sum + i), values));
        prev = block[1];
        block[0] = next[0];
        block[1] = next[1];
        index[0] = nextIndex[0];
        index[1] = nextIndex[1];
        before = flatHigh;
    }
}
#else
bool HasAvx2CurveSum() { return false; }
void AddUsualCurveAvx2(const TVtgForceCurve& curve, double factor, CurveSum& sum) {
    AddCurveByRules(curve, factor, sum);
}
#endif

void AddResampledCurve(const TVtgForceCurve& curve, double factor, CurveSum& sum) {
    static const AddCurveFunction usual = HasAvx2CurveSum()   ? AddUsualCurveAvx2
                                          : HasSse2CurveSum() ? AddUsualCurveSse2
                                                              : AddCurveByRules;
    if (std::isfinite(factor) && IsUsualCurveFactor(factor))
        usual(curve, factor, sum);
    else
        AddCurveByRules(curve, factor, sum);
}

}  // namespace pelm
