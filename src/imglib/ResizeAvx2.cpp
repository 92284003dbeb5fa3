// The AVX2 path (with FMA), chosen at run time where the processor has both.
#include <cstdint>
#include <immintrin.h>
#include <type_traits>

#include "ResizePaths.h"
#include "imglib/ResizeKernelAbi.h"

// Everything from here to the matching pop at the end, including ResizeLayout.h, is inside this
// "avx2,fma" target region.
QV_PATH_TARGET_PUSH("avx2,fma")

#include "ResizeLayout.h"

namespace qv {
namespace imglib {
namespace avx2 {

// Floats in one 256-bit register.
constexpr int VecFloats = 8;

// One vector per source pixel needs four interleaved accumulator sets to keep
// both FMA units busy; wider pixels need fewer.
template <int P> inline void AccumulateHorz(const float* src, const float* w, int n, float* out) {
    // P is the number of floats per source pixel, taken in V whole registers. For P = 8 that gives
    // V = 1 and U = 4; for P = 16 it gives V = 2 and U = 2, so eight or four registers accumulate
    // at once.
    constexpr int V = P / 8;
    constexpr int U = V == 1 ? 4 : 2;
    __m256 a[U][V];
    for (int u = 0; u < U; ++u)
        for (int v = 0; v < V; ++v)
            a[u][v] = _mm256_setzero_ps();
    int t = 0;
    // Taps are taken U at a time, and tap t + u goes into set u. For n = 7 and U = 4, this loop
    // covers taps 0 to 3 and stops at t = 4.
    for (; t + U <= n; t += U, src += U * P) {
        for (int u = 0; u < U; ++u) {
            const __m256 wt = _mm256_broadcast_ss(w + t + u);
            for (int v = 0; v < V; ++v)
                a[u][v] = _mm256_fmadd_ps(wt, _mm256_loadu_ps(src + u * P + 8 * v), a[u][v]);
        }
    }
    // Leftover taps (4 to 6 in that example) all go into set 0, which is summed with the others
    // below.
    for (; t < n; ++t, src += P) {
        const __m256 wt = _mm256_broadcast_ss(w + t);
        for (int v = 0; v < V; ++v)
            a[0][v] = _mm256_fmadd_ps(wt, _mm256_loadu_ps(src + 8 * v), a[0][v]);
    }
    for (int v = 0; v < V; ++v) {
        __m256 s = a[0][v];
        for (int u = 1; u < U; ++u)
            s = _mm256_add_ps(s, a[u][v]);
        _mm256_storeu_ps(out + 8 * v, s);
    }
}

// line[k] becomes the sum over t of w[t] * rows[t * rowFloats + k], so each of the n source rows
// starts rowFloats floats after the previous one.
inline void AccumulateVert(float* line, const float* rows, int rowFloats, const float* w, int n,
                           int len) {
    int k = 0;
    // For len = 45, this loop fills 0 to 31, the next fills 32 to 39, and AccumulateVertFrom takes
    // 40 to 44.
    for (; k + 32 <= len; k += 32) {
        __m256 a0 = _mm256_setzero_ps(), a1 = a0, a2 = a0, a3 = a0;
        const float* p = rows + k;
        for (int t = 0; t < n; ++t, p += rowFloats) {
            const __m256 wt = _mm256_broadcast_ss(w + t);
            a0 = _mm256_fmadd_ps(wt, _mm256_loadu_ps(p), a0);
            a1 = _mm256_fmadd_ps(wt, _mm256_loadu_ps(p + 8), a1);
            a2 = _mm256_fmadd_ps(wt, _mm256_loadu_ps(p + 16), a2);
            a3 = _mm256_fmadd_ps(wt, _mm256_loadu_ps(p + 24), a3);
        }
        _mm256_storeu_ps(line + k, a0);
        _mm256_storeu_ps(line + k + 8, a1);
        _mm256_storeu_ps(line + k + 16, a2);
        _mm256_storeu_ps(line + k + 24, a3);
    }
    for (; k + 8 <= len; k += 8) {
        __m256 a0 = _mm256_setzero_ps();
        const float* p = rows + k;
        for (int t = 0; t < n; ++t, p += rowFloats)
            a0 = _mm256_fmadd_ps(_mm256_broadcast_ss(w + t), _mm256_loadu_ps(p), a0);
        _mm256_storeu_ps(line + k, a0);
    }
    AccumulateVertFrom(k, line, rows, rowFloats, w, n, len);
}

// Eight levels at a time: table indexes in a vector, then one gather. The
// gather reads 32 bits at a 16-bit entry; for the table's last entry it
// reads the pair before it and takes the upper half, so it never reads past
// the table's end.
inline void EncodeLinear(const float* in, int n, const uint16_t* table, uint16_t* out) {
    constexpr int32_t Last = CoarseBase + MaxLevel;
    const __m256 zero = _mm256_setzero_ps(), top = _mm256_set1_ps(float(MaxLevel));
    const __m256 fineLimit = _mm256_set1_ps(float(FineLevels)), half = _mm256_set1_ps(0.5f),
                 x64 = _mm256_set1_ps(64.0f);
    const __m256i base = _mm256_set1_epi32(CoarseBase), lastPair = _mm256_set1_epi32(Last - 1);
    const __m256i low16 = _mm256_set1_epi32(0xFFFF);
    const int* words = reinterpret_cast<const int*>(table);
    int k = 0;
    for (; k + 8 <= n; k += 8) {
        // Inputs are clamped to [0, MaxLevel]. Adding 0.5 and truncating then rounds to nearest,
        // since no value is negative.
        const __m256 v = _mm256_min_ps(_mm256_max_ps(_mm256_loadu_ps(in + k), zero), top);
        // Fine index round(v * 64): v = 0.3 gives trunc(19.7) = 19. The coarse index is round(v) +
        // CoarseBase, and the fine one is used only where v < FineLevels.
        const __m256i fine = _mm256_cvttps_epi32(_mm256_fmadd_ps(v, x64, half));
        const __m256i coarse = _mm256_add_epi32(_mm256_cvttps_epi32(_mm256_add_ps(v, half)), base);
        const __m256 isFine = _mm256_cmp_ps(v, fineLimit, _CMP_LT_OQ);
        const __m256i index = _mm256_castps_si256(
            _mm256_blendv_ps(_mm256_castsi256_ps(coarse), _mm256_castsi256_ps(fine), isFine));
        const __m256i at = _mm256_min_epi32(index, lastPair);
        const __m256i pairs = _mm256_i32gather_epi32(words, at, 2);
        // With scale 2, the gather at `at` loads entries at and at + 1, entry at in the low half.
        // The shift is 0 except when index is Last, where it is 16 and selects the upper entry.
        const __m256i shift = _mm256_slli_epi32(_mm256_sub_epi32(index, at), 4);
        const __m256i values = _mm256_and_si256(_mm256_srlv_epi32(pairs, shift), low16);
        // _mm_packus_epi32 joins the two 128-bit halves in order, so no permute is needed. Values
        // are already masked to 16 bits, so nothing saturates.
        const __m128i packed =
            _mm_packus_epi32(_mm256_castsi256_si128(values), _mm256_extracti128_si256(values, 1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), packed);
    }
    // Any final n % 8 levels are left to EncodeLinearFrom.
    EncodeLinearFrom(k, in, n, table, out);
}

inline void RoundLevels(const float* in, int n, uint16_t* out) {
    const __m256 zero = _mm256_setzero_ps(), top = _mm256_set1_ps(float(MaxLevel)),
                 half = _mm256_set1_ps(0.5f);
    int k = 0;
    for (; k + 16 <= n; k += 16) {
        const __m256i a = _mm256_cvttps_epi32(
            _mm256_add_ps(_mm256_min_ps(_mm256_max_ps(_mm256_loadu_ps(in + k), zero), top), half));
        const __m256i b = _mm256_cvttps_epi32(_mm256_add_ps(
            _mm256_min_ps(_mm256_max_ps(_mm256_loadu_ps(in + k + 8), zero), top), half));
        // packs works within 128-bit lanes: put the quarters back in order.
        const __m256i packed = _mm256_permute4x64_epi64(_mm256_packs_epi32(a, b), 0xD8);
        // After packs the quarters are a0-3, b0-3, a4-7, b4-7; selector 0xD8 takes quarters 0, 2,
        // 1, 3.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k), packed);
    }
    // The last n % 16 levels go to RoundLevelsFrom.
    RoundLevelsFrom(k, in, n, out);
}

#include "ResizeKernelBody.h"

} // namespace avx2
} // namespace imglib
} // namespace qv

// Closes the target region. The kernel body included above sits in namespace avx2, alongside these
// helpers.
QV_PATH_TARGET_POP()
