// Checks and a mend of PNG data before stb_image sees it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qv::imglib {

// False when the data is a PNG with a data chunk (IDAT) longer than the
// bytes left after it: stb_image 2.27 would grow its buffer to that length
// (2 GB for a 206-byte file) before it finds the data missing.
bool PngDataChunksFit(const uint8_t* data, size_t size);

// A data chunk of length zero is legal, but stb_image 2.27 copies it into a
// buffer it has not yet allocated when it comes first: memcpy to a null
// pointer, undefined behaviour. Such chunks carry nothing and can be left out.
bool PngHasEmptyDataChunk(const uint8_t* data, size_t size);
std::vector<uint8_t> PngWithoutEmptyDataChunks(const uint8_t* data, size_t size);

} // namespace qv::imglib
