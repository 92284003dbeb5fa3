// The general decoder natively: the formats stb_image reads (PNG, JPEG, BMP,
// GIF, PSD, TGA, PIC). On Windows the system's imaging component does
// this job (win32/WicCodecWin32.cpp).
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/TextConv.h"
#include "imglib/CodecApi.h"
#include "StbDecoder.h"

IMGLIB_API int32_t read_wic(qv::TImageData* block, const void* data, uint32_t size) {
    if (!block) return 0;
    return qv::imglib::StbDecodeTo(data, size, qv::imglib::TStbFormat::Any, *block, "read_wic");
}

IMGLIB_API int32_t read_wic_info(const qv::TImgChar16* path, qv::TWicInfo* info) {
    if (!path) return 0;
    const std::string name = qv::Utf16ToUtf8(path);
    std::ifstream in(name, std::ios::binary);
    if (!in) return 0;
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in),
                                  std::istreambuf_iterator<char>()};
    int32_t width, height, channels;
    if (!qv::imglib::StbProbe(bytes.data(), bytes.size(), width, height, channels)) return 0;
    if (info) {
        std::memset(info, 0, sizeof *info);
        info->Width = width;
        info->Height = height;
        info->FrameCount = 1;
        info->BitsPerPixel = channels * 8;
    }
    return 1;
}
