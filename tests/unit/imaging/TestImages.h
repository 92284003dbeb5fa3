// Pictures for the resampler tests: owned TImageData records filled with
// patterns, in the buffers the program would hand over.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/AlignedAlloc.h"
#include "imglib/ImageData.h"

namespace qvtest {

// A TImageData that frees its pixels; 8-bit (bits 8) or 16-bit (bits 14).
struct TOwnedImage {
    qv::TImageData Image{};
    TOwnedImage(int32_t width, int32_t height, int32_t channels, int32_t bits = 8);
    ~TOwnedImage() { qv::AlignedFree(Image.Pixels); }
    TOwnedImage(const TOwnedImage&) = delete;
    TOwnedImage& operator=(const TOwnedImage&) = delete;

    // Sets every sample to value(x, y, c).
    void Fill(const std::function<int32_t(int32_t x, int32_t y, int32_t c)>& value);
    int32_t Sample(int32_t x, int32_t y, int32_t c) const;
};

// A deterministic pseudo-random sample in 0 .. range - 1.
int32_t Noise(int32_t x, int32_t y, int32_t c, int32_t range);
// The same as 8-bit samples, for Fill.
inline int32_t Noise8(int32_t x, int32_t y, int32_t c) {
    return Noise(x, y, c, 256);
}

} // namespace qvtest
