// read_png: PNG files, 1 to 4 channels (gray and alpha stays 2 channels;
// 16-bit samples come as 8 bits; palettes and transparency are expanded).
#include "imglib/CodecApi.h"
#include "StbDecoder.h"

IMGLIB_API int32_t read_png(qv::TPngReadBlock* block, const void* data, uint64_t size) {
    if (!block) return 0;
    return qv::imglib::StbDecodeTo(data, size, qv::imglib::TStbFormat::Png, block->Image,
                                   "read_png");
}
