// The image record shared by all image code: the resampler, the codec bridge,
// the layout stream, the editor, and the image library across its boundary.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qv {

// Rows are stored bottom row first; colour samples in the order blue, green,
// red(, alpha). Whoever holds the record owns Pixels (from AlignedAlloc).
struct TImageData {
    uint8_t* Pixels; // first stored row (the picture's bottom row)
    int32_t Width;
    int32_t Height;
    int32_t Stride;   // bytes from one stored row to the next
    int32_t Channels; // 1 gray, 2 gray and alpha, 3 colour, 4 colour and alpha
    int32_t Bits;     // 8: 8-bit samples; 14: 16-bit samples on the scale 0..16320
};

// The 32-bit build is the reference layout: the image library exchanges this
// record by its first 24 bytes.
#if defined(__i386__) || defined(_M_IX86)
static_assert(offsetof(TImageData, Pixels) == 0 && offsetof(TImageData, Width) == 4 &&
                  offsetof(TImageData, Height) == 8 && offsetof(TImageData, Stride) == 12 &&
                  offsetof(TImageData, Channels) == 16 && offsetof(TImageData, Bits) == 20,
              "TImageData layout");
static_assert(sizeof(TImageData) == 24, "TImageData size");
#endif

} // namespace qv
