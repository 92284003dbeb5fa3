// read_png: PNG files, 1 to 4 channels (gray and alpha stays 2 channels;
// 16-bit samples come as 8 bits; palettes and transparency are expanded).
// Our own decoder takes them, stb the interlaced ones and Apple's variant.
#include "imglib/CodecApi.h"
#include "PngDecoder.h"
#include "StbDecoder.h"

IMGLIB_API int32_t read_png(qv::TPngReadBlock* block, const void* data, uint64_t size) {
    using qv::imglib::TPngDecodeResult;
    if (!block) return 0;
    constexpr const char* where = "read_png";
    switch (qv::imglib::DecodePng(data, size, block->Image, where)) {
    case TPngDecodeResult::Decoded:
        return 1;
    case TPngDecodeResult::Refused:
        return 0;
    case TPngDecodeResult::ForStb:
        break;
    }
    return qv::imglib::StbDecodeTo(data, size, qv::imglib::TStbFormat::Png, block->Image, where);
}
