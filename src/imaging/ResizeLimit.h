// The one limit on what the resampler allocates.
#pragma once

#include <cstdint>

namespace qv {

// The largest block a resize allocates: the work area of all workers, a
// weight table, the destination. Every size is computed in 64 bits and held
// against this, so a 32-bit build, whose sizes and addresses have 32 bits,
// refuses exactly what a 64-bit build refuses, and no size wraps around.
constexpr int64_t MaxResizeBlockBytes = int64_t(1) << 30;

inline bool FitsResizeBlock(int64_t bytes) {
    return bytes >= 0 && bytes <= MaxResizeBlockBytes;
}

} // namespace qv
