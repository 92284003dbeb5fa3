// What the resampler hands to the image library's resize kernels, and what
// the library tells about its kernels. Shared by the program (TResizer) and
// the library (imglib). Records are natural C structures; the offsets noted
// are those of the 32-bit build, which the library's callers rely on.
#pragma once

#include <cstddef>
#include <cstdint>

#include "imglib/JobProc.h"

namespace qv {

// One output position's share of the source: the byte offset of its first
// source sample (source index x the table's byte step), the number of
// samples, then that many float weights summing to 1.
struct TWeightEntry {
    int32_t Offset;
    int32_t Count;
};

// Static: the image library compiles this header into code for several
// instruction sets, whose copies must not be merged.
static inline const float* EntryWeights(const TWeightEntry* e) {
    return reinterpret_cast<const float*>(e + 1);
}
static inline float* EntryWeights(TWeightEntry* e) {
    return reinterpret_cast<float*>(e + 1);
}

// A weight table is an index: one pointer per output position to its entry.
// The entries lie one after another in one block that starts with entry 0.
typedef TWeightEntry** TWeightTable;

// One column (or row) of tiles: the first source group it needs (a group is
// the engine's horizontal or vertical group count of samples), that group's
// byte offset, the number of groups, and the index slot of its first output
// position.
struct TTileEntry {
    int32_t FirstGroup;
    int32_t GroupOffset;
    int32_t GroupCount;
    TWeightEntry** FirstSlot;
};

// The data of every kernel run; the tile counter is the only field the
// kernels write, shared by the workers to hand out tiles.
struct TResizeJob {
    const uint8_t* Src;
    uint8_t* Dst;
    TWeightTable HorzWeights;
    TWeightTable VertWeights;
    uint8_t* HorzWork; // one slice of HorzWorkSize per worker
    uint8_t* VertWork; // one slice of VertWorkSize per worker
    TTileEntry* ColTiles;
    TTileEntry* RowTiles;
    const float* DecodeTable;    // linear engines: sRGB sample -> linear level
    const uint16_t* EncodeTable; // linear engines: linear level -> sRGB sample
    int32_t SrcWidth;
    int32_t SrcHeight;
    int32_t DstWidth;
    int32_t DstHeight;
    int32_t SrcStride;
    int32_t DstStride;
    int32_t HorzStep;   // byte step of the horizontal table
    int32_t SrcStride2; // the vertical table's step when the width stays
    int32_t HorzWorkSize;
    int32_t VertWorkSize;
    int32_t TileCount;
    int32_t TilesAcross;
    int32_t TilesDown;
    int32_t TileCounter;
};

typedef int32_t (*THorzWorkSizeFunc)(int32_t srcWidth);
typedef int32_t (*TVertWorkSizeFunc)(int32_t srcHeight, int32_t dstHeight, int32_t maxRadius);

// What a resize-info function tells about the kernels of one pixel format.
struct TResizeInfo {
    THorzWorkSizeFunc HorzWorkSize; // bytes of horizontal work area per worker
    TVertWorkSizeFunc VertWorkSize; // bytes of vertical work area per worker
    const void* Reserved8;
    const void* Reserved12;
    TJobProc Kernel8; // 8-bit sources
    const void* Reserved20;
    const void* Reserved24;
    TJobProc Kernel16;      // 16-bit sources on the scale 0..16320
    int32_t TileWidth;      // output pixels
    int32_t TileHeight;     // output rows
    int32_t VertWeightStep; // bytes between rows of horizontally filtered data
};

typedef const TResizeInfo* (*TResizeInfoFunc)(int32_t reserved);

// The pixel formats: the geometry the program and the kernels agree on.
struct TResizeFormat {
    const char* InfoName; // the library's resize-info function
    int32_t Channels;
    bool Linear;
    bool Alpha;
    int32_t HorzStep; // bytes per source sample in the horizontal table
    int32_t HorzGroup;
    int32_t VertGroup;
};

enum TResizeFormatId { rfGray, rfRGB, rfRGBA, rfLinearGray, rfLinearRGB, rfLinearRGBA, rfCount };

constexpr TResizeFormat ResizeFormats[rfCount] = {
    {"GetGrayResizeInfo", 1, false, false, 16, 4, 4},
    {"GetRGBResizeInfo", 3, false, false, 48, 1, 4},
    {"GetRGBAResizeInfo", 4, false, true, 32, 1, 2},
    {"GetLinearGrayResizeInfo", 1, true, false, 16, 2, 4},
    {"GetLinearRGBResizeInfo", 3, true, false, 48, 1, 4},
    {"GetLinearRGBAResizeInfo", 4, true, true, 32, 1, 2},
};

// The largest Lanczos parameter; the vertical work size is given it so the
// area fits every table a weight setter can make.
constexpr int32_t MaxFilterRadius = 8;

// Levels of the 16-bit output scale: 64 times the 8-bit level.
constexpr int32_t MaxLevel = 16320;
// LinearToSrgb: levels below this are looked up in the fine range (x 64).
constexpr int32_t FineLevels = 128;
constexpr int32_t CoarseBase = 8192;

#if defined(__i386__) || defined(_M_IX86)
static_assert(sizeof(TResizeJob) == 96 && offsetof(TResizeJob, TileCounter) == 92,
              "TResizeJob layout");
static_assert(sizeof(TTileEntry) == 16, "TTileEntry layout");
static_assert(offsetof(TResizeInfo, Kernel8) == 16 && offsetof(TResizeInfo, Kernel16) == 28 &&
                  offsetof(TResizeInfo, TileWidth) == 32 &&
                  offsetof(TResizeInfo, TileHeight) == 36 &&
                  offsetof(TResizeInfo, VertWeightStep) == 40,
              "TResizeInfo layout");
#endif

} // namespace qv
