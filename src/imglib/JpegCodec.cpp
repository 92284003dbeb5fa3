// read_jpeg: baseline and progressive JPEG, 1 or 3 channels. stb_image does
// not hand out the inks of CMYK and YCCK pictures, so those always come
// converted to colour, whatever the block's InkChannels asks.
#include "imglib/CodecApi.h"
#include "StbDecoder.h"

IMGLIB_API int32_t read_jpeg(qv::TJpegReadBlock* block, const void* data, uint64_t size) {
    if (!block) return 0;
    return qv::imglib::StbDecodeTo(data, size, qv::imglib::TStbFormat::Jpeg, block->Image,
                                   "read_jpeg");
}
