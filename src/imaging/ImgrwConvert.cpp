#include <algorithm>

#include "base/AlignedAlloc.h"
#include "imaging/Imgrw.h"

namespace qv {

namespace {

int32_t RowsRoundedUp(int32_t height) {
    return (height + 3) & ~3;
}

// Replaces the image's pixels with a new buffer of `channels` per pixel,
// filling each pixel from the old one with `convert(src, dst)`.
template <typename Convert>
void Repack(TImageData& image, int32_t channels, size_t alignment, Convert convert) {
    const int32_t stride = Stride8(image.Width, channels);
    auto* pixels = static_cast<uint8_t*>(
        AlignedAlloc(size_t(stride) * RowsRoundedUp(image.Height), alignment));
    for (int32_t y = 0; y < image.Height; ++y) {
        const uint8_t* src = image.Pixels + size_t(y) * image.Stride;
        uint8_t* dst = pixels + size_t(y) * stride;
        for (int32_t x = 0; x < image.Width; ++x, src += image.Channels, dst += channels)
            convert(src, dst);
    }
    AlignedFree(image.Pixels);
    image.Pixels = pixels;
    image.Stride = stride;
    image.Channels = channels;
}

// v × k / 255, rounded, without a division.
inline uint8_t ScaleByInk(uint8_t v, uint8_t k) {
    const unsigned t = unsigned(v) * k + 127;
    return uint8_t((t + (t >> 8)) >> 8);
}

} // namespace

bool GrayAlphaToBgra(TImageData& image) {
    if (image.Channels != 2) return false;
    Repack(image, 4, 64, [](const uint8_t* s, uint8_t* d) {
        d[0] = d[1] = d[2] = s[0];
        d[3] = s[1];
    });
    return true;
}

bool CmykToBgr(TImageData& image) {
    if (image.Channels != 4) return false;
    Repack(image, 3, 128, [](const uint8_t* s, uint8_t* d) {
        d[0] = ScaleByInk(s[2], s[3]);
        d[1] = ScaleByInk(s[1], s[3]);
        d[2] = ScaleByInk(s[0], s[3]);
    });
    return true;
}

void ImageTo8Bit(TImageData& image) {
    if (image.Bits != 14) return;
    // Colour rounds to the nearest level; gray and alpha images truncate.
    const uint32_t bias = image.Channels == 3 ? 32 : 0;
    const size_t samples = size_t(image.Width) * image.Channels;
    for (int32_t y = 0; y < image.Height; ++y) {
        uint8_t* row = image.Pixels + size_t(y) * image.Stride;
        const auto* src = reinterpret_cast<const uint16_t*>(row);
        // Each byte lands at or before the sample it comes from.
        for (size_t i = 0; i < samples; ++i)
            row[i] = uint8_t(std::min<uint32_t>((src[i] + bias) >> 6, 255));
    }
    image.Bits = 8;
}

} // namespace qv
