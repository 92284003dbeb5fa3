// Decoding with stb_image, limited to the picture sizes the library accepts.
#pragma once

#include <cstdint>

#include "imglib/ImageData.h"

namespace qv::imglib {

// Which formats a call accepts; stb itself recognises the format by content.
enum class TStbFormat { Png, Jpeg, Any };

// Decodes `data` and delivers it to the program as 1 to 4 channels (an ink
// JPEG comes converted to colour). Logs under `where` and returns false on
// failure, leaving `out` as it was.
bool StbDecodeTo(const void* data, uint64_t size, TStbFormat format, TImageData& out,
                 const char* where);

// Width, height and channel count of a picture stb can decode; false otherwise.
bool StbProbe(const void* data, uint64_t size, int32_t& width, int32_t& height, int32_t& channels);

} // namespace qv::imglib
