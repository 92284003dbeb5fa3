// The AVX2 path (with FMA), chosen at run time where the processor has both.
#include <cstdint>
#include <immintrin.h>
#include <type_traits>

#include "resize_layout.h"
#include "resize_paths.h"

namespace qv {
namespace imglib {
namespace avx2 {

constexpr int VecFloats = 8;

// One vector per source pixel needs four interleaved accumulator sets to keep
// both FMA units busy; wider pixels need fewer.
template <int P>
inline void AccumulateHorz(const float* src, const float* w, int n, float* out) {
    // V is the number of 8-float vectors per pixel, so P must be a multiple of 8. With P = 8: V =
    // 1 and U = 4 sets. With P = 16: V = 2 and U = 2.
    constexpr int V = P / 8;
    constexpr int U = V == 1 ? 4 : 2;
    __m256 a[U][V];
    for (int u = 0; u < U; ++u)
        for (int v = 0; v < V; ++v) a[u][v] = _mm256_setzero_ps();
    int t = 0;
    // U taps per pass, each into its own accumulator set, so successive FMAs do not wait on one
    // another's results.
    for (; t + U <= n; t += U, src += U * P) {
        for (int u = 0; u < U; ++u) {
            const __m256 wt = _mm256_broadcast_ss(w + t + u);
            for (int v = 0; v < V; ++v) a[u][v] = _mm256_fmadd_ps(wt, _mm256_loadu_ps(src + u * P + 8 * v), a[u][v]);
        }
    }
    // Leftover taps go into set 0. For example, n = 7 with U = 4 gives one 4-tap pass plus 3
    // single taps.
    for (; t < n; ++t, src += P) {
        const __m256 wt = _mm256_broadcast_ss(w + t);
        for (int v = 0; v < V; ++v) a[0][v] = _mm256_fmadd_ps(wt, _mm256_loadu_ps(src + 8 * v), a[0][v]);
    }
    // The sets are summed only at the end, and the P floats of the pixel are stored.
    for (int v = 0; v < V; ++v) {
        __m256 s = a[0][v];
        for (int u = 1; u < U; ++u) s = _mm256_add_ps(s, a[u][v]);
        _mm256_storeu_ps(out + 8 * v, s);
    }
}

// Each of the `len` floats of `line` is the weighted sum of n rows, rowFloats apart. Work goes in
// blocks of 32, then 8, then singly. For example, len = 45 gives one block of 32, one of 8 and 5
// scalars.
inline void AccumulateVert(float* line, const float* rows, int rowFloats, const float* w, int n, int len) {
    int k = 0;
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
        for (int t = 0; t < n; ++t, p += rowFloats) a0 = _mm256_fmadd_ps(_mm256_broadcast_ss(w + t), _mm256_loadu_ps(p), a0);
        _mm256_storeu_ps(line + k, a0);
    }
    for (; k < len; ++k) {
        float s = 0.0f;
        const float* p = rows + k;
        for (int t = 0; t < n; ++t, p += rowFloats) s += w[t] * *p;
        line[k] = s;
    }
}

#include "resize_kernel_body.h"

} // namespace avx2
} // namespace imglib
} // namespace qv
