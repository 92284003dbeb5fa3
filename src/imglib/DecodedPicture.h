// Hands a decoded picture to the program in the form every reader delivers:
// a block from the program's allocator, rows bottom first, colour samples
// blue, green, red(, alpha).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "imglib/ImageData.h"
#include "LibCallbacks.h"

namespace qv::imglib {

// Pictures larger than this (64 megapixels) are refused before decoding: a
// small damaged or hostile file must not make the program allocate
// gigabytes. The fuzzer builds with a smaller limit to search faster.
#ifndef IMGLIB_MAX_PICTURE_PIXELS
#define IMGLIB_MAX_PICTURE_PIXELS (int64_t(1) << 26)
#endif
constexpr int64_t kMaxPicturePixels = IMGLIB_MAX_PICTURE_PIXELS;
// The same for the program's buffer, which has some slack in every row: a
// picture of 3 × 16 million pixels, which a 79-byte damaged BMP can claim,
// would need 2 GB. The largest square colour-and-alpha picture fits.
constexpr int64_t kMaxPictureBytes = 5 * kMaxPicturePixels;
// Whether a picture of that size and channel count (1 to 4) may be decoded.
bool PictureSizeAllowed(int64_t width, int64_t height, int32_t channels);

enum class TSampleOrder { RedFirst, BlueFirst };

// `pixels` holds `height` rows of `width` × `channels` samples, top row
// first, `stride` bytes apart. Fills `out` (bits 8) and returns true, or logs
// under `where` and returns false leaving `out` as it was.
bool DeliverPicture(const uint8_t* pixels, int32_t width, int32_t height, int32_t channels,
                    size_t stride, TSampleOrder order, TImageData& out, const char* where);

// The same block filled row by row by a decoder that makes one row at a
// time: no copy of the whole picture in between.
class TPictureRows {
  public:
    TPictureRows() = default;
    ~TPictureRows() { ReleaseToProgram(block_); }
    TPictureRows(const TPictureRows&) = delete;
    TPictureRows& operator=(const TPictureRows&) = delete;

    // Allocates the block; false (logged under `where`) as DeliverPicture.
    bool Begin(int32_t width, int32_t height, int32_t channels, const char* where);
    // Copies the picture's row `y` (top row 0) of `width` × `channels`
    // samples, colour samples in `order`.
    void PutRow(int32_t y, const uint8_t* row, TSampleOrder order);
    // Zeroes the rows after the last and hands the block to `out`.
    void Finish(TImageData& out);

  private:
    uint8_t* block_ = nullptr;
    int32_t width_ = 0, height_ = 0, channels_ = 0, stride_ = 0;
};

// The packed picture `pixels` (rows top first) turned and mirrored as Exif
// orientation 2 to 8 says (JpegExif.h); width and height become those of
// the picture as it shows.
std::vector<uint8_t> Reoriented(const uint8_t* pixels, int32_t& width, int32_t& height,
                                int32_t channels, int32_t orientation);

} // namespace qv::imglib
