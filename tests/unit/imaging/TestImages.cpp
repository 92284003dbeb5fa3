/*
 * Allocates zeroed 128-byte-aligned buffers at the program's 8- or 16-bit stride, writes and reads
 * samples through a caller's function, and provides a deterministic hash noise for test patterns.
 */
#include "imaging/TestImages.h"

#include <cstring>

namespace qvtest {

TOwnedImage::TOwnedImage(int32_t width, int32_t height, int32_t channels, int32_t bits) {
    Image.Width = width;
    Image.Height = height;
    Image.Channels = channels;
    Image.Bits = bits;
    Image.Stride = bits == 8 ? qv::Stride8(width, channels) : qv::Stride16(width, channels);
    // The row count is rounded up to a multiple of 4, so a 23-row picture gets 24 rows of buffer,
    // all zeroed so the padding holds no stray values.
    const size_t bytes = size_t(Image.Stride) * ((height + 3) & ~3);
    Image.Pixels = static_cast<uint8_t*>(qv::AlignedAlloc(bytes, 128));
    std::memset(Image.Pixels, 0, bytes);
}

void TOwnedImage::Fill(const std::function<int32_t(int32_t, int32_t, int32_t)>& value) {
    for (int32_t y = 0; y < Image.Height; ++y) {
        uint8_t* row = Image.Pixels + size_t(y) * Image.Stride;
        for (int32_t x = 0; x < Image.Width; ++x)
            for (int32_t c = 0; c < Image.Channels; ++c) {
                const size_t i = size_t(x) * Image.Channels + c;
                // Any depth other than 8 is stored as 16-bit samples, which is how 14-bit pictures
                // are held.
                if (Image.Bits == 8)
                    row[i] = static_cast<uint8_t>(value(x, y, c));
                else
                    reinterpret_cast<uint16_t*>(row)[i] = static_cast<uint16_t>(value(x, y, c));
            }
    }
}

int32_t TOwnedImage::Sample(int32_t x, int32_t y, int32_t c) const {
    const uint8_t* row = Image.Pixels + size_t(y) * Image.Stride;
    const size_t i = size_t(x) * Image.Channels + c;
    return Image.Bits == 8 ? row[i] : reinterpret_cast<const uint16_t*>(row)[i];
}

int32_t Noise(int32_t x, int32_t y, int32_t c, int32_t range) {
    // Coordinates and channel are scattered by separate multipliers and then mixed by shifts and a
    // multiply, so the same arguments always give the same value; using c + 1 keeps channel 0 in
    // the hash.
    uint32_t h = uint32_t(x) * 73856093u ^ uint32_t(y) * 19349663u ^ uint32_t(c + 1) * 83492791u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    // The modulo maps the hash into 0 to range - 1, so range must be positive.
    return int32_t(h % uint32_t(range));
}

} // namespace qvtest
