#include "imglib/DecodedPicture.h"

#include <cstring>

#include "base/AlignedAlloc.h"
#include "imglib/LibCallbacks.h"

namespace qv::imglib {

bool PictureSizeAllowed(int64_t width, int64_t height) {
    return width > 0 && height > 0 && width <= kMaxPicturePixels && height <= kMaxPicturePixels &&
           width * height <= kMaxPicturePixels;
}

namespace {

void CopyRow(const uint8_t* src, uint8_t* dst, int32_t width, int32_t channels, bool swapRedBlue) {
    if (!swapRedBlue || channels < 3) {
        std::memcpy(dst, src, size_t(width) * channels);
        return;
    }
    for (int32_t x = 0; x < width; ++x, src += channels, dst += channels) {
        dst[0] = src[2];
        dst[1] = src[1];
        dst[2] = src[0];
        if (channels == 4) dst[3] = src[3];
    }
}

} // namespace

bool DeliverPicture(const uint8_t* pixels, int32_t width, int32_t height, int32_t channels, size_t stride,
                    TSampleOrder order, TImageData& out, const char* where) {
    if (!PictureSizeAllowed(width, height) || channels < 1 || channels > 4) {
        Log(where, "picture size or channel count not supported");
        return false;
    }
    const int32_t outStride = Stride8(width, channels);
    // The resampler reads rows in groups of up to 4: room for the height
    // rounded up, with the extra rows and the row tails zeroed.
    const int32_t rows = (height + 3) & ~3;
    const size_t rowBytes = size_t(width) * channels;
    uint8_t* block = AllocFromProgram(size_t(outStride) * rows, 128);
    if (!block) {
        Log(where, "no memory for the picture (or no allocation callback)");
        return false;
    }
    const bool swap = order == TSampleOrder::RedFirst;
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* dst = block + size_t(height - 1 - y) * outStride;
        CopyRow(pixels + size_t(y) * stride, dst, width, channels, swap);
        std::memset(dst + rowBytes, 0, outStride - rowBytes);
    }
    std::memset(block + size_t(height) * outStride, 0, size_t(rows - height) * outStride);
    out = TImageData{block, width, height, outStride, channels, 8};
    return true;
}

} // namespace qv::imglib
