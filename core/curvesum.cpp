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

// The values, eight positions at a time. Positions at or past the last sample are
// clamped to it; after it the padding repeats it, so its step is 0. A whole position past
// the end gives 0 instead, which matters only when the last sample is not 0 already; those
// few are put in after. FMA stays off: the sum must round after the product, as the other
// versions do.
__attribute__((target("avx2"))) inline void InterpolateAvx2(const std::int32_t* padded,
                                                            double factor, int computed,
                                                            double* work) {
    const __m256d f = _mm256_set1_pd(factor);
    const __m256d eight = _mm256_set1_pd(8.0);
    const __m256i lastIndex = _mm256_set1_epi32(high);
    const __m256i lowWord = _mm256_set1_epi32(0xFFFF);
    const bool shuffle = factor < ShuffleBelowFactor;
    __m256d indexLow = _mm256_set_pd(3.0, 2.0, 1.0, 0.0);
    __m256d indexHigh = _mm256_set_pd(7.0, 6.0, 5.0, 4.0);
    for (int i = 0; i < computed; i += 8) {
        const __m256d x[2] = {_mm256_mul_pd(indexLow, f), _mm256_mul_pd(indexHigh, f)};
        const __m128i whole[2] = {_mm256_cvttpd_epi32(x[0]), _mm256_cvttpd_epi32(x[1])};
        const __m256i at = _mm256_min_epi32(_mm256_set_m128i(whole[1], whole[0]), lastIndex);
        const __m256i pair = SamplePairs(padded, at, shuffle);
        const __m256i levels = _mm256_and_si256(pair, lowWord);
        const __m256i steps = _mm256_sub_epi32(_mm256_srli_epi32(pair, 16), levels);
        for (int h = 0; h < 2; ++h) {
            const __m256d level = _mm256_cvtepi32_pd(h == 0 ? _mm256_castsi256_si128(levels)
                                                            : _mm256_extracti128_si256(levels, 1));
            const __m256d step = _mm256_cvtepi32_pd(h == 0 ? _mm256_castsi256_si128(steps)
                                                           : _mm256_extracti128_si256(steps, 1));
            // x less its whole part, rounded in place rather than converted back.
            const __m256d fraction =
                _mm256_sub_pd(x[h], _mm256_round_pd(x[h], _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC));
            _mm256_storeu_pd(work + i + 4 * h, _mm256_add_pd(level, _mm256_mul_pd(fraction, step)));
        }
        indexLow = _mm256_add_pd(indexLow, eight);
        indexHigh = _mm256_add_pd(indexHigh, eight);
    }
}

// A whole position past the end gives 0, which the vector versions put in after; only
// the last positions can be past the end.
inline void ZeroWholePositionsPastTheEnd(std::uint16_t lastSample, double factor, int computed,
                                         double* work) {
    for (int i = computed - 1; lastSample != 0 && i >= 0 && i * factor >= n; --i) {
        const double x = i * factor;
        if (x == static_cast<int>(x)) work[i] = 0.0;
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

// Flattens samples 1 .. flatEnd-1 four at a time, the rest one by one. Returns the first
// and one past the last sample of a plateau that needs the redo (an empty range if none).
struct PlateauRange {
    int from = 0;
    int to = 0;
};

__attribute__((target("avx2"))) inline PlateauRange FlattenAvx2(const double* work, int flatEnd,
                                                          double* flat) {
    const __m256d zero = _mm256_setzero_pd();
    const __m256d half = _mm256_set1_pd(0.5);
    PlateauRange plateaus;
    int i = 1;
    for (; i + 3 < flatEnd; i += 4) {
        const __m256d left = _mm256_loadu_pd(work + i - 1);
        const __m256d mid = _mm256_loadu_pd(work + i);
        const __m256d right = _mm256_loadu_pd(work + i + 1);
        const __m256d step = _mm256_and_pd(_mm256_cmp_pd(mid, right, _CMP_EQ_OQ),
                                           _mm256_cmp_pd(mid, zero, _CMP_GT_OQ));
        const __m256d mean = _mm256_mul_pd(_mm256_add_pd(mid, left), half);
        _mm256_storeu_pd(flat + i, _mm256_blendv_pd(mid, mean, step));
        const int plateau =
            _mm256_movemask_pd(_mm256_and_pd(step, _mm256_cmp_pd(left, mid, _CMP_EQ_OQ)));
        if (plateau != 0) {
            if (plateaus.to == 0) plateaus.from = i + __builtin_ctz(static_cast<unsigned>(plateau));
            plateaus.to = i + 32 - __builtin_clz(static_cast<unsigned>(plateau));
        }
    }
    for (; i < flatEnd; ++i) {
        const bool step = work[i] == work[i + 1] && work[i] > 0.0;
        flat[i] = step ? (work[i] + work[i - 1]) / 2.0 : work[i];
        if (step && work[i - 1] == work[i]) {
            if (plateaus.to == 0) plateaus.from = i;
            plateaus.to = i + 1;
        }
    }
    return plateaus;
}

__attribute__((target("avx2"))) inline void AddFlatAvx2(const double* flat, int active, CurveSum& sum) {
    int k = 0;
    for (; k + 4 <= active; k += 4) {
        const __m128 values = _mm256_cvtpd_ps(_mm256_loadu_pd(flat + k));
        _mm_storeu_ps(sum + k, _mm_add_ps(_mm_loadu_ps(sum + k), values));
    }
    for (; k < active; ++k) sum[k] += static_cast<float>(flat[k]);
}

}  // namespace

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
    const int active = ActiveSamples(ZerosFromAvx2(samples), factor);
    const int computed = std::min(n, active + 2);  // flattening looks one sample ahead

    alignas(32) double work[n];
    work[0] = 0.0;  // computed is at least 2, which the compiler cannot see
    InterpolateAvx2(padded, factor, computed, work);
    ZeroWholePositionsPastTheEnd(lastSample, factor, computed, work);
    alignas(32) double flat[n];
    flat[0] = work[0];
    const int flatEnd = std::min(high - 1, active);  // the last two samples are kept
    const PlateauRange plateaus = FlattenAvx2(work, flatEnd, flat);
    for (int i = std::max(1, flatEnd); i < active; ++i) flat[i] = work[i];
    RedoPlateaus(work, flat, plateaus.from, plateaus.to);
    AddFlatAvx2(flat, active, sum);
}

#define PELM_AVX512_TARGET __attribute__((target("avx512f,avx512bw,avx512vl,avx512dq")))

bool HasAvx512CurveSum() {
    static const bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                            __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512dq");
    return has;
}

namespace {

constexpr int Nearest = _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC;

// Lanes from..from+7 that lie below end.
PELM_AVX512_TARGET inline __mmask8 LanesBelow(int from, int end) {
    const int left = end - from;
    if (left <= 0) return 0;
    return left >= 8 ? static_cast<__mmask8>(0xFF) : static_cast<__mmask8>((1u << left) - 1u);
}

// Eight positions at a time. Below ShuffleBelowFactor the eight positions of a block and
// their right neighbours lie within sixteen samples from the block's first, so one word
// permutation picks levels and neighbours together. Past the last sample the padding
// repeats it, so its step is 0.
PELM_AVX512_TARGET inline void InterpolateAvx512(const std::uint16_t* padded, double factor,
                                                 int computed, double* work) {
    const __m512d f = _mm512_set1_pd(factor);
    const __m512d eight = _mm512_set1_pd(8.0);
    const __m256i lastIndex = _mm256_set1_epi32(high);
    const __m256i nextWord = _mm256_set1_epi32(0x10000);
    const __m256i lowWord = _mm256_set1_epi32(0xFFFF);
    // The masked forms with every lane on: GCC 12 warns of the unmasked ones' undefined
    // merge source.
    const __mmask8 all = 0xFF;
    __m512d index = _mm512_setr_pd(0.0, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0);
    for (int i = 0; i < computed; i += 8) {
        const __m512d x = _mm512_mul_pd(index, f);
        const __m256i at = _mm256_min_epi32(_mm512_maskz_cvttpd_epi32(all, x), lastIndex);
        const int first = _mm256_cvtsi256_si32(at);
        const __m256i window = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(padded + first));
        // Each 32-bit word picks its sample into its low half and the next into its high.
        const __m256i offset = _mm256_sub_epi32(at, _mm256_set1_epi32(first));
        const __m256i pick = _mm256_add_epi32(_mm256_add_epi32(offset, nextWord), _mm256_slli_epi32(offset, 16));
        const __m256i pair = _mm256_permutexvar_epi16(pick, window);
        const __m512d level = _mm512_maskz_cvtepi32_pd(all, _mm256_and_si256(pair, lowWord));
        const __m512d next = _mm512_maskz_cvtepi32_pd(all, _mm256_srli_epi32(pair, 16));
        // x less its whole part, rounded in place. The product is rounded before the sum,
        // as the other versions do: the forms with their own rounding are never fused into
        // one multiply-add, which this target has.
        const __m512d fraction =
            _mm512_sub_pd(x, _mm512_maskz_roundscale_pd(all, x, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC));
        const __m512d change = _mm512_maskz_mul_round_pd(all, fraction, _mm512_sub_pd(next, level), Nearest);
        _mm512_store_pd(work + i, _mm512_maskz_add_round_pd(all, level, change, Nearest));
        index = _mm512_add_pd(index, eight);
    }
}

// What flattening carries from block to block: the block before and the one being
// flattened, the plateaus that need the redo, and how far the sums are added.
struct FlattenState {
    __m512i previous;
    __m512i current;
    PlateauRange plateaus;
    int added = 0;
};

// One block: lanes are the samples flattened, used those added.
PELM_AVX512_TARGET inline void FlattenBlock(const double* work, int i, __mmask8 lanes, __mmask8 used,
                                            bool hasNext, FlattenState& state, double* flat,
                                            CurveSum& sum) {
    const __m512d zero = _mm512_setzero_pd();
    const __m512i next = hasNext ? _mm512_load_si512(work + i + 8) : _mm512_setzero_si512();
    const __m512d mid = _mm512_castsi512_pd(state.current);
    const __m512d left = _mm512_castsi512_pd(_mm512_maskz_alignr_epi64(0xFF, state.current, state.previous, 7));
    const __m512d right = _mm512_castsi512_pd(_mm512_maskz_alignr_epi64(0xFF, next, state.current, 1));
    const __mmask8 step =
        _mm512_mask_cmp_pd_mask(_mm512_mask_cmp_pd_mask(lanes, mid, right, _CMP_EQ_OQ), mid, zero, _CMP_GT_OQ);
    const __m512d flattened =
        _mm512_mask_blend_pd(step, mid, _mm512_mul_pd(_mm512_add_pd(mid, left), _mm512_set1_pd(0.5)));
    _mm512_store_pd(flat + i, flattened);
    const unsigned plateau = _mm512_mask_cmp_pd_mask(step, left, mid, _CMP_EQ_OQ);
    if (plateau != 0) {
        if (state.plateaus.to == 0) state.plateaus.from = i + __builtin_ctz(plateau);
        state.plateaus.to = i + 32 - __builtin_clz(plateau);
    }
    if (state.plateaus.to == 0) {
        // Every block lies within the sums; lanes past the active samples add +0, as the
        // rules do, and the sums are loaded and stored whole, which is faster.
        const __m256 values = _mm512_maskz_cvtpd_ps(used, flattened);
        _mm256_storeu_ps(sum + i, _mm256_add_ps(_mm256_loadu_ps(sum + i), values));
        state.added = i + 8;
    }
    state.previous = state.current;
    state.current = next;
}

// Flattens and adds eight samples at a time. Each block of work is loaded once, as it
// was stored; the neighbours come from the blocks before and after it, in registers.
// Each flattened block goes to flat, and into the sum at once while no plateau needs
// the redo: from the block of the first such plateau on, the blocks are added after it.
PELM_AVX512_TARGET inline void FlattenAndAddAvx512(const double* work, int computed, int flatEnd,
                                                   int active, double* flat, CurveSum& sum) {
    FlattenState state{_mm512_setzero_si512(), _mm512_load_si512(work), {}, 0};
    // Sample 0 and the last two are kept. Blocks wholly below flatEnd are flattened and
    // added whole, and the block after each has been worked.
    int i = 0;
    if (flatEnd >= 8) {
        FlattenBlock(work, 0, 0xFE, 0xFF, true, state, flat, sum);
        for (i = 8; i + 8 <= flatEnd; i += 8) FlattenBlock(work, i, 0xFF, 0xFF, true, state, flat, sum);
    }
    for (; i < active; i += 8) {
        const auto lanes = static_cast<__mmask8>(LanesBelow(i, flatEnd) & (i == 0 ? 0xFE : 0xFF));
        FlattenBlock(work, i, lanes, LanesBelow(i, active), i + 8 < computed, state, flat, sum);
    }
    if (state.plateaus.to == 0) return;
    RedoPlateaus(work, flat, state.plateaus.from, state.plateaus.to);
    for (int k = state.added; k < active; ++k) sum[k] += static_cast<float>(flat[k]);
}

// A usual factor below ShuffleBelowFactor.
PELM_AVX512_TARGET inline void AddNarrowCurveAvx512(const TVtgForceCurve& curve, double factor,
                                                    CurveSum& sum) {
    const char* samples = reinterpret_cast<const char*>(&curve) + offsetof(TVtgForceCurve, Samples);
    // The samples, then the last one again for every sample a window may reach past it.
    alignas(64) std::uint16_t padded[n + 16];
    std::memcpy(padded, samples, sizeof(std::uint16_t) * n);
    const std::uint16_t lastSample = padded[high];
    std::fill(padded + n, padded + n + 16, lastSample);
    const int active = ActiveSamples(ZerosFromAvx2(samples), factor);
    const int computed = std::min(n, active + 2);  // flattening looks one sample ahead

    alignas(64) double work[n];
    work[0] = 0.0;  // computed is at least 2, which the compiler cannot see
    InterpolateAvx512(padded, factor, computed, work);
    ZeroWholePositionsPastTheEnd(lastSample, factor, computed, work);
    alignas(64) double flat[n];
    FlattenAndAddAvx512(work, computed, std::min(high - 1, active), active, flat, sum);
}

bool IsNarrowFactor(double factor) { return IsUsualCurveFactor(factor) && factor < ShuffleBelowFactor; }

}  // namespace

PELM_AVX512_TARGET void AddUsualCurveAvx512(const TVtgForceCurve& curve, double factor, CurveSum& sum) {
    if (factor < ShuffleBelowFactor)
        AddNarrowCurveAvx512(curve, factor, sum);
    else
        AddUsualCurveAvx2(curve, factor, sum);  // positions too far apart for one window
}

namespace {

// A whole session in one call, so that nothing is set up again for every curve.
PELM_AVX512_TARGET void AddResampledCurvesAvx512(std::span<const CurveToSum> items, CurveSum& sum) {
    for (const CurveToSum& item : items) {
        if (IsNarrowFactor(item.factor))
            AddNarrowCurveAvx512(*item.curve, item.factor, sum);
        else
            AddResampledCurve(*item.curve, item.factor, sum);
    }
}

}  // namespace
#else
bool HasAvx2CurveSum() { return false; }
void AddUsualCurveAvx2(const TVtgForceCurve& curve, double factor, CurveSum& sum) {
    AddCurveByRules(curve, factor, sum);
}
bool HasAvx512CurveSum() { return false; }
void AddUsualCurveAvx512(const TVtgForceCurve& curve, double factor, CurveSum& sum) {
    AddCurveByRules(curve, factor, sum);
}
#endif

void AddResampledCurve(const TVtgForceCurve& curve, double factor, CurveSum& sum) {
    static const AddCurveFunction usual = HasAvx512CurveSum() ? AddUsualCurveAvx512
                                          : HasAvx2CurveSum()   ? AddUsualCurveAvx2
                                          : HasSse2CurveSum() ? AddUsualCurveSse2
                                                              : AddCurveByRules;
    if (std::isfinite(factor) && IsUsualCurveFactor(factor))
        usual(curve, factor, sum);
    else
        AddCurveByRules(curve, factor, sum);
}

void AddResampledCurves(std::span<const CurveToSum> items, CurveSum& sum) {
#if defined(PELM_CURVESUM_AVX2)
    if (HasAvx512CurveSum()) {
        AddResampledCurvesAvx512(items, sum);
        return;
    }
#endif
    for (const CurveToSum& item : items) AddResampledCurve(*item.curve, item.factor, sum);
}

}  // namespace pelm
