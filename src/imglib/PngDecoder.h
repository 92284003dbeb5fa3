// The library's own PNG decoder, built on zlib's inflate: the pictures the
// layout stream prepares are PNGs, and zlib inflates them several times
// faster than stb_image. It takes what stb takes and refuses what stb
// refuses (ignoring chunk and stream checksums, as stb does), with the same
// samples, but leaves interlaced pictures and Apple's variant to stb.
#pragma once

#include <cstdint>

#include "imglib/ImageData.h"

namespace qv::imglib {

enum class TPngDecodeResult {
    Decoded, // `out` holds the picture
    Refused, // logged under `where`; `out` as it was
    ForStb,  // interlaced, or Apple's variant: nothing done
};

TPngDecodeResult DecodePng(const void* data, uint64_t size, TImageData& out, const char* where);

} // namespace qv::imglib
