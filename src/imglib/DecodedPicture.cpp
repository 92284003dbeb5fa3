/*
 * Checks picture sizes and builds the block the program receives: rows bottom first, each
 * `stride_` bytes with a zeroed tail, and the row count rounded up to a multiple of 4 with the
 * added rows zeroed. A decoder that makes rows one at a time calls Begin, PutRow for every row,
 * then Finish; DeliverPicture runs that same sequence over a picture already decoded whole. If
 * Finish is never reached, the destructor gives the block back to the program. Reoriented returns
 * an upright, packed copy as an Exif orientation asks.
 */
#include "DecodedPicture.h"

#include <cstring>

#include "platform/AlignedAlloc.h"
#include "LibCallbacks.h"
#include "RowOrder.h"

namespace qv::imglib {

namespace {
int32_t RowsRoundedUp(int32_t height) {
    // Rounds up to a multiple of 4: 5 becomes 8, and 4 stays 4.
    return (height + 3) & ~3;
}
} // namespace

bool PictureSizeAllowed(int64_t width, int64_t height, int32_t channels) {
    // The pixel limits come first, so the int32_t casts below cannot overflow and the byte count
    // is taken only for sizes already within range.
    if (width <= 0 || height <= 0 || width > kMaxPicturePixels || height > kMaxPicturePixels ||
        width * height > kMaxPicturePixels || channels < 1 || channels > 4)
        return false;
    const int64_t bytes =
        int64_t(Stride8(int32_t(width), channels)) * RowsRoundedUp(int32_t(height));
    return bytes <= kMaxPictureBytes;
}

bool DeliverPicture(const uint8_t* pixels, int32_t width, int32_t height, int32_t channels,
                    size_t stride, TSampleOrder order, TImageData& out, const char* where) {
    TPictureRows rows;
    if (!rows.Begin(width, height, channels, where)) return false;
    for (int32_t y = 0; y < height; ++y)
        rows.PutRow(y, pixels + size_t(y) * stride, order);
    rows.Finish(out);
    return true;
}

bool TPictureRows::Begin(int32_t width, int32_t height, int32_t channels, const char* where) {
    if (!PictureSizeAllowed(width, height, channels)) {
        Log(where, "picture size or channel count not supported");
        return false;
    }
    // The resampler reads rows in groups of up to 4: room for the height
    // rounded up, with the extra rows and the row tails zeroed.
    stride_ = Stride8(width, channels);
    block_ = AllocFromProgram(size_t(stride_) * RowsRoundedUp(height), 128);
    if (!block_) {
        Log(where, "no memory for the picture (or no allocation callback)");
        return false;
    }
    width_ = width, height_ = height, channels_ = channels;
    return true;
}

void TPictureRows::PutRow(int32_t y, const uint8_t* row, TSampleOrder order) {
    const size_t rowBytes = size_t(width_) * channels_;
    uint8_t* dst = block_ + size_t(height_ - 1 - y) * stride_; // stored bottom row first
    if (order == TSampleOrder::RedFirst)
        CopyRowSwappingRedBlue(row, dst, width_, channels_);
    else
        std::memcpy(dst, row, rowBytes);
    std::memset(dst + rowBytes, 0, stride_ - rowBytes);
}

void TPictureRows::Finish(TImageData& out) {
    const int32_t rows = RowsRoundedUp(height_);
    // Zeroes the padding rows: a height of 5 rounds to 8, so rows 5 to 7 are cleared.
    std::memset(block_ + size_t(height_) * stride_, 0, size_t(rows - height_) * stride_);
    out = TImageData{block_, width_, height_, stride_, channels_, 8};
    // Clearing the pointer passes ownership to `out`, so the destructor no longer releases the
    // block.
    block_ = nullptr;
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
            // Orientations 2, 3, 7 and 8 mirror the column. Take orientation 6 with a stored
            // picture 4 wide and 3 high: the output is 3 wide and 4 high, and output (0,0) takes
            // stored (0,2), the bottom-left pixel.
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
