// The resize kernels' own geometry: tile size, the rows filtered together in
// the horizontal pass, and the layout of the work areas. Every instruction-set
// path uses the same layout, so the program sizes the areas once. Also the
// level encoding and the scalar operations every path shares.
#pragma once

#include <cstdint>

#include "imglib/ResizeKernelAbi.h"

namespace qv {
namespace imglib {
// Internal linkage: this header is compiled into every instruction-set path,
// and the linker must never pick a copy built for AVX2 for the others.
namespace {

constexpr int32_t KernelTileWidth = 128;
constexpr int32_t KernelTileHeight = 32;
// No path filters more than this many rows at once horizontally.
constexpr int32_t MaxBatchRows = 8;

// Floats from one row of horizontally filtered data to the next: a tile row
// plus padding that keeps successive rows off the same cache sets.
constexpr int32_t VertRowFloats(int32_t channels) {
    return KernelTileWidth * channels + 16;
}
constexpr int32_t VertWeightStepBytes(int32_t channels) {
    return VertRowFloats(channels) * 4;
}

// The vertical work area holds one line of output floats, then the rows a tile
// needs. The row count is bounded from the filter geometry: a tile of H
// output rows spans at most (H - 1 + 2R) * max(S/D, 1) source rows plus
// rounding and the group alignment of its first and last group.
inline int64_t VertRowsBound(int32_t srcHeight, int32_t dstHeight, int32_t maxRadius,
                             int32_t vertGroup) {
    if (srcHeight <= 0 || dstHeight <= 0) return 0;
    const double scale = srcHeight > dstHeight ? double(srcHeight) / dstHeight : 1.0;
    const double span = (KernelTileHeight - 1 + 2.0 * maxRadius) * scale + 4 + 2 * vertGroup;
    const double all = double(srcHeight) + 2 * vertGroup;
    return static_cast<int64_t>(span < all ? span : all);
}

// Where a linear level (already clamped to 0..16320) is found in the encode
// table: levels below 128 in the fine range (steps of 1/64), the rest in the
// coarse range.
inline int32_t EncodeIndex(float v) {
    return v < float(FineLevels) ? int32_t(v * 64.0f + 0.5f) : CoarseBase + int32_t(v + 0.5f);
}

inline float ClampLevel(float v) {
    v = v < 0.0f ? 0.0f : v;
    return v > float(MaxLevel) ? float(MaxLevel) : v;
}

// The scalar forms of the paths' operations, from position `from` on: the
// whole of the scalar path, and what is left over after a vector path's
// last whole vector.
inline void AccumulateVertFrom(int from, float* line, const float* rows, int rowFloats,
                               const float* w, int n, int len) {
    for (int k = from; k < len; ++k) {
        float s = 0.0f;
        const float* p = rows + k;
        for (int t = 0; t < n; ++t, p += rowFloats)
            s += w[t] * *p;
        line[k] = s;
    }
}

inline void EncodeLinearFrom(int from, const float* in, int n, const uint16_t* table,
                             uint16_t* out) {
    for (int k = from; k < n; ++k)
        out[k] = table[EncodeIndex(ClampLevel(in[k]))];
}

inline void RoundLevelsFrom(int from, const float* in, int n, uint16_t* out) {
    for (int k = from; k < n; ++k)
        out[k] = static_cast<uint16_t>(ClampLevel(in[k]) + 0.5f);
}

} // namespace
} // namespace imglib
} // namespace qv
