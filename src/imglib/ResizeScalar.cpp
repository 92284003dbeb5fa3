// The scalar reference path: plain loops, built without vectorisation, the
// measure the vector paths are tested against.
#include <cstdint>
#include <type_traits>

#include "ResizeLayout.h"
#include "ResizePaths.h"

namespace qv {
namespace imglib {
namespace scalar {

constexpr int VecFloats = 1;

template <int P> inline void AccumulateHorz(const float* src, const float* w, int n, float* out) {
    for (int k = 0; k < P; ++k)
        out[k] = 0.0f;
    for (int t = 0; t < n; ++t, src += P)
        for (int k = 0; k < P; ++k)
            out[k] += w[t] * src[k];
}

inline void AccumulateVert(float* line, const float* rows, int rowFloats, const float* w, int n,
                           int len) {
    AccumulateVertFrom(0, line, rows, rowFloats, w, n, len);
}

inline void EncodeLinear(const float* in, int n, const uint16_t* table, uint16_t* out) {
    EncodeLinearFrom(0, in, n, table, out);
}

inline void RoundLevels(const float* in, int n, uint16_t* out) {
    RoundLevelsFrom(0, in, n, out);
}

#include "ResizeKernelBody.h"

} // namespace scalar
} // namespace imglib
} // namespace qv
