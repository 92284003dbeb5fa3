#include "DecodedPicture.h"

#include <cstring>

#include "platform/AlignedAlloc.h"
#include "LibCallbacks.h"
#include "RowOrder.h"

namespace qv::imglib {

namespace {
int32_t RowsRoundedUp(int32_t height) {
    return (height + 3) & ~3;
}
} // namespace

bool PictureSizeAllowed(int64_t width, int64_t height, int32_t channels) {
    if (width <= 0 || height <= 0 || width > kMaxPicturePixels || height > kMaxPicturePixels ||
        width * height > kMaxPicturePixels || channels < 1 || channels > 4)
        return false;
    const int64_t bytes =
        int64_t(Stride8(int32_t(width), channels)) * RowsRoundedUp(int32_t(height));
    return bytes <= kMaxPictureBytes;
}

bool DeliverPicture(const uint8_t* pixels, int32_t width, int32_t height, int32_t channels,
                    size_t stride, TSampleOrder order, TImageData& out, const char* where) {
    if (!PictureSizeAllowed(width, height, channels)) {
        Log(where, "picture size or channel count not supported");
        return false;
    }
    const int32_t outStride = Stride8(width, channels);
    // The resampler reads rows in groups of up to 4: room for the height
    // rounded up, with the extra rows and the row tails zeroed.
    const int32_t rows = RowsRoundedUp(height);
    const size_t rowBytes = size_t(width) * channels;
    uint8_t* block = AllocFromProgram(size_t(outStride) * rows, 128);
    if (!block) {
        Log(where, "no memory for the picture (or no allocation callback)");
        return false;
    }
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* dst = block + size_t(height - 1 - y) * outStride;
        if (order == TSampleOrder::RedFirst)
            CopyRowSwappingRedBlue(pixels + size_t(y) * stride, dst, width, channels);
        else
            std::memcpy(dst, pixels + size_t(y) * stride, rowBytes);
        std::memset(dst + rowBytes, 0, outStride - rowBytes);
    }
    std::memset(block + size_t(height) * outStride, 0, size_t(rows - height) * outStride);
    out = TImageData{block, width, height, outStride, channels, 8};
    return true;
}

std::vector<uint8_t> Reoriented(const uint8_t* pixels, int32_t& width, int32_t& height,
                                int32_t channels, int32_t orientation) {
    const int32_t w = width, h = height;
    const bool across = orientation >= 5; // rows become columns
    const int32_t outWidth = across ? h : w, outHeight = across ? w : h;
    std::vector<uint8_t> out(size_t(w) * h * channels);
    uint8_t* dst = out.data();
    for (int32_t y = 0; y < outHeight; ++y)
        for (int32_t x = 0; x < outWidth; ++x, dst += channels) {
            // The stored pixel that shows at (x, y).
            int32_t sx = across ? y : x, sy = across ? x : y;
            if (orientation == 2 || orientation == 3 || orientation == 7 || orientation == 8)
                sx = w - 1 - sx;
            if (orientation == 3 || orientation == 4 || orientation == 6 || orientation == 7)
                sy = h - 1 - sy;
            std::memcpy(dst, pixels + (size_t(sy) * w + sx) * channels, size_t(channels));
        }
    width = outWidth;
    height = outHeight;
    return out;
}

} // namespace qv::imglib
