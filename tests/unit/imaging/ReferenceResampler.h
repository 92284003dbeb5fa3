// A double-precision resampler of our own, written independently of the
// weight setters and kernels: the measure the library's kernels must meet.
#pragma once

#include <cstdint>
#include <vector>

#include "imglib/ImageData.h"

namespace qvtest {

// A picture of samples as plain values, row by row in storage order.
struct TRefImage {
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t Channels = 0;
    std::vector<double> Samples;
    double& At(int32_t x, int32_t y, int32_t c) {
        return Samples[(size_t(y) * Width + x) * Channels + c];
    }
    double At(int32_t x, int32_t y, int32_t c) const {
        return Samples[(size_t(y) * Width + x) * Channels + c];
    }
};

// Resizes `src` (8-bit, or 16-bit on the 0..16320 scale) with Lanczos-2,
// in linear light when asked; 4 channels are alpha-weighted. Results are on
// the 0..16320 scale, clamped, not rounded.
TRefImage ReferenceResize(const qv::TImageData& src, int32_t dstWidth, int32_t dstHeight,
                          bool linear);

// The 8-bit level nearest to a value on the 0..16320 scale.
int32_t NearestLevel8(double v);
// The library's result brought to 8 bits as the codec bridge does it.
int32_t To8Bit(uint16_t v, int32_t channels);

} // namespace qvtest
