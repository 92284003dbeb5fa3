// The SSE2 path: the baseline of every x86 and x64 processor we run on.
#include <cstdint>
#include <emmintrin.h>
#include <type_traits>

#include "ResizePaths.h"
#include "imglib/ResizeKernelAbi.h"

QV_PATH_TARGET_PUSH("sse2")

#include "ResizeLayout.h"

namespace qv {
namespace imglib {
namespace sse2 {

// With four floats per vector, the kernel body's Rows gives P = 8 for gray, 12 for RGB and 16 for
// RGBA, each a whole number of vectors.
constexpr int VecFloats = 4;

// Taps are summed in two interleaved sets of accumulators so successive
// multiply-adds do not wait for each other.
template <int P> inline void AccumulateHorz(const float* src, const float* w, int n, float* out) {
    // V vectors hold one source pixel's batch of rows, so P = 12 needs three accumulators in each
    // set.
    constexpr int V = P / 4;
    __m128 a[V], b[V];
    for (int v = 0; v < V; ++v)
        a[v] = b[v] = _mm_setzero_ps();
    int t = 0;
    // Taps are taken in pairs, even ones into a and odd ones into b. For n = 5 that is two pairs,
    // and the fifth tap is added below.
    for (; t + 2 <= n; t += 2, src += 2 * P) {
        const __m128 w0 = _mm_set1_ps(w[t]);
        const __m128 w1 = _mm_set1_ps(w[t + 1]);
        for (int v = 0; v < V; ++v) {
            a[v] = _mm_add_ps(a[v], _mm_mul_ps(w0, _mm_loadu_ps(src + 4 * v)));
            b[v] = _mm_add_ps(b[v], _mm_mul_ps(w1, _mm_loadu_ps(src + P + 4 * v)));
        }
    }
    if (t < n) {
        const __m128 w0 = _mm_set1_ps(w[t]);
        for (int v = 0; v < V; ++v)
            a[v] = _mm_add_ps(a[v], _mm_mul_ps(w0, _mm_loadu_ps(src + 4 * v)));
    }
    // The two sets are added only here, so the sum is taken in a different order from the scalar
    // path's and matches it only to within float rounding.
    for (int v = 0; v < V; ++v)
        _mm_storeu_ps(out + 4 * v, _mm_add_ps(a[v], b[v]));
}

inline void AccumulateVert(float* line, const float* rows, int rowFloats, const float* w, int n,
                           int len) {
    int k = 0;
    // Sixteen floats are done per step in four independent accumulators. With len = nx * C, five
    // RGB columns give 15 floats: no block of 16, three blocks of 4, and floats 12 to 14 in the
    // scalar tail.
    for (; k + 16 <= len; k += 16) {
        __m128 a0 = _mm_setzero_ps(), a1 = a0, a2 = a0, a3 = a0;
        const float* p = rows + k;
        for (int t = 0; t < n; ++t, p += rowFloats) {
            const __m128 wt = _mm_set1_ps(w[t]);
            a0 = _mm_add_ps(a0, _mm_mul_ps(wt, _mm_loadu_ps(p)));
            a1 = _mm_add_ps(a1, _mm_mul_ps(wt, _mm_loadu_ps(p + 4)));
            a2 = _mm_add_ps(a2, _mm_mul_ps(wt, _mm_loadu_ps(p + 8)));
            a3 = _mm_add_ps(a3, _mm_mul_ps(wt, _mm_loadu_ps(p + 12)));
        }
        _mm_storeu_ps(line + k, a0);
        _mm_storeu_ps(line + k + 4, a1);
        _mm_storeu_ps(line + k + 8, a2);
        _mm_storeu_ps(line + k + 12, a3);
    }
    for (; k + 4 <= len; k += 4) {
        __m128 a0 = _mm_setzero_ps();
        const float* p = rows + k;
        for (int t = 0; t < n; ++t, p += rowFloats)
            a0 = _mm_add_ps(a0, _mm_mul_ps(_mm_set1_ps(w[t]), _mm_loadu_ps(p)));
        _mm_storeu_ps(line + k, a0);
    }
    AccumulateVertFrom(k, line, rows, rowFloats, w, n, len);
}

// Table indexes four at a time, then the lookups one by one.
inline void EncodeLinear(const float* in, int n, const uint16_t* table, uint16_t* out) {
    const __m128 zero = _mm_setzero_ps(), top = _mm_set1_ps(float(MaxLevel));
    const __m128 fineLimit = _mm_set1_ps(float(FineLevels)), half = _mm_set1_ps(0.5f),
                 x64 = _mm_set1_ps(64.0f);
    const __m128i base = _mm_set1_epi32(CoarseBase);
    // Aligned because _mm_store_si128 needs a 16-byte address.
    alignas(16) int32_t index[4];
    int k = 0;
    for (; k + 4 <= n; k += 4) {
        const __m128 v = _mm_min_ps(_mm_max_ps(_mm_loadu_ps(in + k), zero), top);
        // Both indexes are computed for all four lanes. Truncating a non-negative value plus 0.5
        // rounds half up, as EncodeIndex does, so v = 2.0 gives fine index 128 and coarse index
        // CoarseBase + 2.
        const __m128i fine = _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(v, x64), half));
        const __m128i coarse = _mm_add_epi32(_mm_cvttps_epi32(_mm_add_ps(v, half)), base);
        // Lanes where v is below FineLevels are all ones and pick the fine index; the other lanes
        // pick the coarse index.
        const __m128i isFine = _mm_castps_si128(_mm_cmplt_ps(v, fineLimit));
        _mm_store_si128(
            reinterpret_cast<__m128i*>(index),
            _mm_or_si128(_mm_and_si128(isFine, fine), _mm_andnot_si128(isFine, coarse)));
        // SSE2 has no gather instruction, so the table is read one lane at a time.
        out[k] = table[index[0]];
        out[k + 1] = table[index[1]];
        out[k + 2] = table[index[2]];
        out[k + 3] = table[index[3]];
    }
    EncodeLinearFrom(k, in, n, table, out);
}

inline void RoundLevels(const float* in, int n, uint16_t* out) {
    const __m128 zero = _mm_setzero_ps(), top = _mm_set1_ps(float(MaxLevel)),
                 half = _mm_set1_ps(0.5f);
    int k = 0;
    // Eight floats per step become two int vectors, packed into one store of eight 16-bit samples;
    // whatever is left goes to the scalar tail.
    for (; k + 8 <= n; k += 8) {
        const __m128i a = _mm_cvttps_epi32(
            _mm_add_ps(_mm_min_ps(_mm_max_ps(_mm_loadu_ps(in + k), zero), top), half));
        const __m128i b = _mm_cvttps_epi32(
            _mm_add_ps(_mm_min_ps(_mm_max_ps(_mm_loadu_ps(in + k + 4), zero), top), half));
        // Both halves are within 0..16320, so the signed pack keeps them.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), _mm_packs_epi32(a, b));
    }
    RoundLevelsFrom(k, in, n, out);
}

#include "ResizeKernelBody.h"

} // namespace sse2
} // namespace imglib
} // namespace qv

QV_PATH_TARGET_POP()
