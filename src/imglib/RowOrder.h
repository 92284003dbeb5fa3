// PNG, JPEG and stb hold colour samples red first; the program blue first.
#pragma once

#include <cstdint>
#include <cstring>

namespace qv::imglib {

// Copies one row of `width` pixels of `channels` samples, swapping the first
// and third sample of colour pixels (3 or 4 channels); gray rows as they are.
inline void CopyRowSwappingRedBlue(const uint8_t* src, uint8_t* dst, int32_t width,
                                   int32_t channels) {
    if (channels < 3) {
        std::memcpy(dst, src, size_t(width) * channels);
        return;
    }
    if (channels == 4) {
        // Whole pixels as words (byte order does not matter: red and blue
        // are the bytes 0 and 2 either way), a loop the compiler vectorises.
        for (int32_t x = 0; x < width; ++x, src += 4, dst += 4) {
            uint32_t v;
            std::memcpy(&v, src, 4);
            v = (v & 0xFF00FF00u) | ((v >> 16) & 0xFFu) | ((v & 0xFFu) << 16);
            std::memcpy(dst, &v, 4);
        }
        return;
    }
    for (int32_t x = 0; x < width; ++x, src += channels, dst += channels) {
        dst[0] = src[2];
        dst[1] = src[1];
        dst[2] = src[0];
        if (channels == 4) dst[3] = src[3];
    }
}

} // namespace qv::imglib
