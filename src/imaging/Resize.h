// TResizer: a separable windowed-sinc resampler, optionally in linear light.
// The program computes the weights and tiles; the image library's kernels
// filter the pixels on every worker of a pool. Output samples are 16 bits on
// the scale 0..16320 (64 times the 8-bit level) and the image's bits read 14.
#pragma once

#include <cstdint>
#include <memory>

#include "imglib/ImageData.h"
#include "imaging/ResizeEngines.h"
#include "imaging/WeightSetter.h"

namespace qv {

class TMultiThread;

class TResizer {
  public:
    TResizer();
    ~TResizer();
    TResizer(const TResizer&) = delete;
    TResizer& operator=(const TResizer&) = delete;

    // Takes the setters used to reduce and to enlarge, and whether to filter
    // in linear light; the next resize prepares afresh.
    void SetWeightSetters(std::unique_ptr<TWeightSetter> reduce,
                          std::unique_ptr<TWeightSetter> enlarge, bool linear);

    // Resizes `image` in place to newWidth x newHeight on the pool's workers
    // (on the calling thread without a pool). hasAlpha is true exactly for 4
    // channels. The image gets a new 16-bit buffer and bits 14; a resize to
    // its own size changes nothing. False, with the image untouched, when the
    // resize cannot be done: no library, no setters, an empty image or size,
    // a channel count other than 1, 3 or 4, rows shorter than the stride
    // needs, a size beyond MaxResizeBlockBytes (ResizeLimit.h), or no memory.
    bool Resize(TImageData& image, int32_t newWidth, int32_t newHeight, bool hasAlpha,
                TMultiThread* pool);
    // The same into `resized`, which gets a new buffer, for a size other than
    // the image's own; `image` is only read, so a picture that must be kept
    // needs no copy.
    bool ResizeFrom(const TImageData& image, TImageData& resized, int32_t newWidth,
                    int32_t newHeight, bool hasAlpha, TMultiThread* pool);

  private:
    bool Prepare(const TImageData& image, int32_t newWidth, int32_t newHeight, TMultiThread* pool);
    static std::unique_ptr<TCustomResize> CreateEngine(int32_t channels, bool linear);

    std::unique_ptr<TCustomResize> FEngine;
    std::unique_ptr<TWeightSetter> FReduceSetter;
    std::unique_ptr<TWeightSetter> FEnlargeSetter;
    bool FLinear = false;
};

} // namespace qv
