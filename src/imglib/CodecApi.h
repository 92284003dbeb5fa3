// The codec half of the image library's interface: decoders, the PNG writer
// and the callbacks through which the program receives pictures, log lines
// and PNG bytes. The program loads the library at run time and looks these
// functions up by their plain names; every result that is an int32_t is
// non-zero for success.
#pragma once

#include <cstddef>
#include <cstdint>

#include "imaging/ImageData.h"

#if defined(_WIN32) && defined(IMGLIB_BUILD)
#define IMGLIB_API extern "C" __declspec(dllexport)
#elif defined(_WIN32)
#define IMGLIB_API extern "C" __declspec(dllimport)
#else
#define IMGLIB_API extern "C" __attribute__((visibility("default")))
#endif

namespace qv {

// Paths handed to read_wic_info are UTF-16.
#if defined(_WIN32)
typedef wchar_t TImgChar16;
#else
typedef char16_t TImgChar16;
#endif

// read_png's block: the decoded picture comes back in Image.
struct TPngReadBlock {
    TImageData Image;
    uint32_t Reserved[13];
};

// read_jpeg's block. Ink (CMYK) pictures: with InkChannels = 1 they come as
// 4 channels (c, m, y, k as stored) when the decoder can deliver the inks;
// otherwise, and always with 0, they are converted to 3 colour channels.
struct TJpegReadBlock {
    TImageData Image;
    uint32_t Reserved1[4];
    int32_t InkChannels;
    uint32_t Reserved2[5];
};

// write_png's block: the picture to encode, the deflate level (0..9, other
// values take zlib's default) and the row filter (0..4 one PNG filter for
// every row, -1 the filter that suits each row best).
struct TPngWriteBlock {
    TImageData Image;
    int32_t Level;
    uint32_t Reserved[11];
    int32_t Filter;
};

// What read_wic_info tells about a file it accepts.
struct TWicInfo {
    int32_t Width;
    int32_t Height;
    int32_t FrameCount;
    int32_t BitsPerPixel;
    uint8_t ContainerFormat[16]; // the system's format id (a GUID on Windows; zeros natively)
    uint8_t PixelFormat[16];
    float DpiX;
    float DpiY;
};

#if defined(__i386__) || defined(_M_IX86)
static_assert(sizeof(TPngReadBlock) == 76, "read_png block");
static_assert(sizeof(TJpegReadBlock) == 64 && offsetof(TJpegReadBlock, InkChannels) == 40,
              "read_jpeg block");
static_assert(sizeof(TPngWriteBlock) == 76 && offsetof(TPngWriteBlock, Level) == 24 &&
                  offsetof(TPngWriteBlock, Filter) == 72,
              "write_png block");
static_assert(sizeof(TWicInfo) == 56, "read_wic_info block");
#endif

// Callbacks the program hands over with set_callback.
typedef void (*TImgLogCallback)(const char* where, const char* what);
// Pixels of decoded pictures come from here; the program frees them itself.
typedef void* (*TImgAllocCallback)(size_t size, size_t alignment);
typedef int32_t (*TImgReleaseCallback)(void* block);
// Appends bytes to the program's stream; returns how many it took.
typedef size_t (*TImgWriteCallback)(void* stream, const void* data, size_t size);

typedef int32_t (*TReadPngProc)(TPngReadBlock* block, const void* data, uint64_t size);
typedef int32_t (*TReadJpegProc)(TJpegReadBlock* block, const void* data, uint64_t size);
typedef int32_t (*TReadWicProc)(TImageData* block, const void* data, uint32_t size);
typedef int32_t (*TReadWicInfoProc)(const TImgChar16* path, TWicInfo* info);
typedef int32_t (*TWritePngProc)(const TPngWriteBlock* block, void* stream);
typedef void (*TSetCallbackProc)(TImgLogCallback log, TImgAllocCallback alloc,
                                 TImgReleaseCallback release, TImgWriteCallback write);

} // namespace qv

// The exports, with plain C names. The program looks them up at run time;
// the fuzz target links the library and calls them directly.
IMGLIB_API int32_t read_png(qv::TPngReadBlock* block, const void* data, uint64_t size);
IMGLIB_API int32_t read_jpeg(qv::TJpegReadBlock* block, const void* data, uint64_t size);
IMGLIB_API int32_t read_wic(qv::TImageData* block, const void* data, uint32_t size);
IMGLIB_API int32_t read_wic_info(const qv::TImgChar16* path, qv::TWicInfo* info);
IMGLIB_API int32_t write_png(const qv::TPngWriteBlock* block, void* stream);
IMGLIB_API void set_callback(qv::TImgLogCallback log, qv::TImgAllocCallback alloc,
                             qv::TImgReleaseCallback release, qv::TImgWriteCallback write);
