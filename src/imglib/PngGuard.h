// A mend of PNG data before stb_image sees it. A data chunk (IDAT) of length
// zero is legal, but stb_image 2.27 copies it into a buffer it has not yet
// allocated when it comes first: memcpy to a null pointer, undefined
// behaviour. Such chunks carry nothing and are left out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qv::imglib {

// True when the data is a PNG with a data chunk of length zero.
bool PngHasEmptyDataChunk(const uint8_t* data, size_t size);
// The same data without its empty data chunks.
std::vector<uint8_t> PngWithoutEmptyDataChunks(const uint8_t* data, size_t size);

} // namespace qv::imglib
