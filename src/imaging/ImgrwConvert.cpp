#include <algorithm>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/AlignedAlloc.h"
#include "imaging/Imgrw.h"
#include "imaging/MultiThread.h"

namespace qv {

namespace {

int64_t RowsRoundedUp(int32_t height) {
    return (int64_t(height) + 3) & ~int64_t(3);
}

// Replaces the image's pixels with a new buffer of `channels` per pixel,
// filling each pixel from the old one with `convert(src, dst)`. False, with
// the image unchanged, when the new buffer cannot be had: its rows beyond 32
// bits, or no memory.
template <typename Convert>
bool Repack(TImageData& image, int32_t channels, size_t alignment, Convert convert) {
    const int64_t rowBytes = int64_t(image.Width) * channels;
    if (rowBytes > INT32_MAX - 1024) return false; // Stride8 answers in 32 bits
    const int32_t stride = Stride8(image.Width, channels);
    const uint64_t bytes = uint64_t(stride) * uint64_t(RowsRoundedUp(image.Height));
    if (bytes > SIZE_MAX) return false;
    auto* pixels = static_cast<uint8_t*>(AlignedAlloc(size_t(bytes), alignment));
    if (!pixels) return false;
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
    return true;
}

// v × k / 255, rounded, without a division.
inline uint8_t ScaleByInk(uint8_t v, uint8_t k) {
    const unsigned t = unsigned(v) * k + 127;
    return uint8_t((t + (t >> 8)) >> 8);
}

// One row of 16-bit samples to the nearest bytes in place. Each byte lands at or before
// the sample it comes from, and every block of samples is read before its
// bytes are stored, so no sample is overwritten before it is read.
void RowTo8Bit(uint8_t* row, size_t samples) {
    // Half a level before the shift: the linear tables give 64 L - 1 for
    // some levels L, which must come back as L.
    constexpr uint16_t bias = 32;
    const auto* src = reinterpret_cast<const uint16_t*>(row);
    size_t i = 0;
#if defined(__SSE2__)
    // Saturating add, then the signed pack clamps the shifted values
    // (at most 1023) to 255, as the scalar form does.
    const __m128i b = _mm_set1_epi16(short(bias));
    for (; i + 16 <= samples; i += 16) {
        const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i + 8));
        const __m128i bytes = _mm_packus_epi16(_mm_srli_epi16(_mm_adds_epu16(lo, b), 6),
                                               _mm_srli_epi16(_mm_adds_epu16(hi, b), 6));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + i), bytes);
    }
#endif
    for (; i < samples; ++i)
        row[i] = uint8_t(std::min<uint32_t>((src[i] + uint32_t(bias)) >> 6, 255));
}

// A share of the rows for each worker: rows are independent.
void RowsTo8Bit(int32_t index, int32_t count, void* data) {
    const TImageData& image = *static_cast<const TImageData*>(data);
    const size_t samples = size_t(image.Width) * image.Channels;
    const int32_t end = int32_t(int64_t(image.Height) * (index + 1) / count);
    for (int32_t y = int32_t(int64_t(image.Height) * index / count); y < end; ++y)
        RowTo8Bit(image.Pixels + size_t(y) * image.Stride, samples);
}

} // namespace

bool GrayAlphaToBgra(TImageData& image) {
    if (image.Channels != 2) return false;
    return Repack(image, 4, 64, [](const uint8_t* s, uint8_t* d) {
        d[0] = d[1] = d[2] = s[0];
        d[3] = s[1];
    });
}

bool CmykToBgr(TImageData& image) {
    if (image.Channels != 4) return false;
    return Repack(image, 3, 128, [](const uint8_t* s, uint8_t* d) {
        d[0] = ScaleByInk(s[2], s[3]);
        d[1] = ScaleByInk(s[1], s[3]);
        d[2] = ScaleByInk(s[0], s[3]);
    });
}

void ImageTo8Bit(TImageData& image, TMultiThread* pool) {
    if (image.Bits != 14) return;
    if (pool && pool->WorkerCount() > 0)
        pool->Run(RowsTo8Bit, &image);
    else
        RowsTo8Bit(0, 1, &image);
    image.Bits = 8;
}

} // namespace qv
