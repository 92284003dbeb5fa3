/*
 * Engines hold one resize job for one geometry. The constructor takes the format's kernel info
 * from the bound library; Setup records source and destination geometry, sizes the per-thread work
 * areas and allocates the tile tables; a derived engine's Setup then stores the format's steps,
 * groups and colour tables. The caller fills the job's horizontal and vertical weight tables
 * before BuildTiles, which turns each tile of output columns or rows into the span of source
 * groups its weights read. Release frees all of it and zeroes the job, so PreparedFor then matches
 * no earlier geometry.
 */
#include "imaging/ResizeEngines.h"

#include <cstring>

#include "platform/AlignedAlloc.h"
#include "imaging/ColorTables.h"
#include "imaging/ResizeKernels.h"
#include "imaging/ResizeLimit.h"
#include "imaging/WeightSetter.h"

namespace qv {

namespace {

// Rounds up for positive b: CeilDiv(100, 64) is (100 + 63) / 64 = 2 tiles.
int32_t CeilDiv(int32_t a, int32_t b) {
    return (a + b - 1) / b;
}

// One tile entry from the weight entries of its first and last output position.
TTileEntry TileOf(TWeightTable table, int32_t firstPos, int32_t lastPos, int32_t step,
                  int32_t group) {
    const TWeightEntry* first = table[firstPos];
    const TWeightEntry* last = table[lastPos];
    // Offsets are bytes, so dividing by step gives a sample index; g0 is the group of the first
    // position's first sample, g1 the group of the last position's last sample. Example with step
    // 3 and group 4: first offset 30 is sample 10, group 2; last offset 45 with Count 6 ends at
    // sample 20, group 5; the tile spans 4 groups starting at byte 2 x 4 x 3 = 24.
    const int32_t g0 = (first->Offset / step) / group;
    const int32_t g1 = (last->Offset / step + last->Count - 1) / group;
    // The entry holds the first group, that group's byte offset, the number of groups, and the
    // table's entries from firstPos on.
    return {g0, g0 * group * step, g1 - g0 + 1, &table[firstPos]};
}

} // namespace

TCustomResize::TCustomResize(TResizeFormatId format) : FFormat(format) {
    // Without a bound info function FInfo stays null and Usable is false; an info with a
    // non-positive tile size or a missing 8- or 16-bit kernel is dropped as well, since Setup
    // divides by the tile sizes and Kernel hands out one of the two kernels.
    if (TResizeInfoFunc infoFunction = ResizeInfoFunction(format)) FInfo = infoFunction(0);
    if (FInfo) {
        FTileWidth = FInfo->TileWidth;
        FTileHeight = FInfo->TileHeight;
        FVertWeightStep = FInfo->VertWeightStep;
        if (FTileWidth <= 0 || FTileHeight <= 0 || !FInfo->Kernel8 || !FInfo->Kernel16)
            FInfo = nullptr;
    }
}

TCustomResize::~TCustomResize() {
    // The qualified call runs the base Release directly; a derived override is not dispatched to
    // during destruction anyway.
    TCustomResize::Release();
}

void TCustomResize::Release() {
    FreeWeightTable(FJob.HorzWeights);
    FreeWeightTable(FJob.VertWeights);
    AlignedFree(FJob.HorzWork);
    AlignedFree(FJob.VertWork);
    AlignedFree(FJob.ColTiles);
    AlignedFree(FJob.RowTiles);
    // With the job zeroed and FBits and FChannels at 0, PreparedFor cannot match the released
    // geometry, so the next resize prepares again.
    std::memset(&FJob, 0, sizeof(FJob));
    FBits = 0;
    FChannels = 0;
}

void TCustomResize::SetThreadCount(int32_t count) {
    // Work areas are sized per thread, so a new count invalidates them; the same count keeps the
    // prepared job.
    if (count != FThreadCount) Release();
    FThreadCount = count;
}

bool TCustomResize::PreparedFor(const TImageData& src, int32_t dstWidth, int32_t dstHeight) const {
    return FJob.SrcWidth == src.Width && FJob.SrcHeight == src.Height &&
           FJob.DstWidth == dstWidth && FJob.DstHeight == dstHeight && FChannels == src.Channels &&
           FJob.SrcStride == src.Stride && FBits == src.Bits;
}

bool TCustomResize::Setup(const TImageData& src, int32_t dstWidth, int32_t dstHeight) {
    // The destination row first, in 64 bits: Stride16 answers in 32.
    if (!FitsResizeBlock(int64_t(dstWidth) * src.Channels * 2 + 320)) return false;
    FJob.SrcWidth = src.Width;
    FJob.SrcHeight = src.Height;
    FJob.SrcStride = src.Stride;
    FChannels = src.Channels;
    FBits = src.Bits;
    FJob.DstWidth = dstWidth;
    FJob.DstHeight = dstHeight;
    FJob.DstStride = Stride16(dstWidth, src.Channels);
    FJob.TilesAcross = CeilDiv(dstWidth, FTileWidth);
    FJob.TilesDown = CeilDiv(dstHeight, FTileHeight);
    // Example: a 1000 x 700 output with 64 x 32 tiles gives 16 x 22 = 352 tiles.
    FJob.TileCount = FJob.TilesAcross * FJob.TilesDown;
    FJob.HorzWorkSize = FInfo->HorzWorkSize(src.Width);
    FJob.VertWorkSize = FInfo->VertWorkSize(src.Height, dstHeight, MaxFilterRadius);
    // Each thread gets its own work area, so each block is the per-thread size times the thread
    // count, computed in 64 bits before it is held against the limit.
    const int64_t horzBytes = int64_t(FJob.HorzWorkSize) * FThreadCount;
    const int64_t vertBytes = int64_t(FJob.VertWorkSize) * FThreadCount;
    // A non-positive size from the library is refused too; the destination's size is checked here
    // although this function does not allocate it.
    if (FJob.HorzWorkSize <= 0 || FJob.VertWorkSize <= 0 || !FitsResizeBlock(horzBytes) ||
        !FitsResizeBlock(vertBytes) || !FitsResizeBlock(DstBytes())) {
        Release();
        return false;
    }
    FJob.HorzWork = static_cast<uint8_t*>(AlignedAlloc(size_t(horzBytes), 128));
    FJob.VertWork = static_cast<uint8_t*>(AlignedAlloc(size_t(vertBytes), 128));
    FJob.ColTiles =
        static_cast<TTileEntry*>(AlignedAlloc(sizeof(TTileEntry) * FJob.TilesAcross, 16));
    FJob.RowTiles = static_cast<TTileEntry*>(AlignedAlloc(sizeof(TTileEntry) * FJob.TilesDown, 16));
    // Release frees whatever was allocated and zeroes the job, so a partial allocation leaves
    // nothing behind.
    if (!FJob.HorzWork || !FJob.VertWork || !FJob.ColTiles || !FJob.RowTiles) {
        Release();
        return false;
    }
    return true;
}

int64_t TCustomResize::DstBytes() const {
    // Height rounded up to a multiple of 4: stride 6400 and height 701 give 6400 x 704 = 4,505,600
    // bytes.
    return int64_t(FJob.DstStride) * ((int64_t(FJob.DstHeight) + 3) & ~int64_t(3));
}

void TCustomResize::StoreFormat() {
    const TResizeFormat& format = Format();
    FJob.HorzStep = format.HorzStep;
    FHorzGroup = format.HorzGroup;
    FVertGroup = format.VertGroup;
    FJob.SrcStride2 = FJob.SrcStride;
    // Linear formats decode sRGB through a table chosen by the source's bit depth and encode back
    // through a single table.
    if (format.Linear) {
        InitColorTables();
        FJob.DecodeTable = FBits == 8 ? SrgbToLinear8 : SrgbToLinear16;
        FJob.EncodeTable = LinearToSrgb;
    }
}

void TCustomResize::BuildTiles() {
    // An axis whose size stays the same gets no tiles: ColTiles is left unset when the width
    // stays, RowTiles when the height stays.
    const bool widthChanges = FJob.DstWidth != FJob.SrcWidth;
    const bool heightChanges = FJob.DstHeight != FJob.SrcHeight;
    if (widthChanges) {
        for (int32_t t = 0; t < FJob.TilesAcross; ++t) {
            const int32_t first = t * FTileWidth;
            // Every tile but the last covers FTileWidth positions and the last ends at the final
            // column: width 100 with 64-wide tiles gives 0..63 and 64..99.
            const int32_t last =
                t + 1 < FJob.TilesAcross ? first + FTileWidth - 1 : FJob.DstWidth - 1;
            FJob.ColTiles[t] = TileOf(FJob.HorzWeights, first, last, FJob.HorzStep, FHorzGroup);
        }
    }
    if (!heightChanges) return;
    for (int32_t t = 0; t < FJob.TilesDown; ++t) {
        const int32_t first = t * FTileHeight;
        const int32_t last = t + 1 < FJob.TilesDown ? first + FTileHeight - 1 : FJob.DstHeight - 1;
        if (widthChanges) {
            // With both axes changing, the vertical offsets are taken in units of FVertWeightStep
            // and the tile gets its full group span.
            FJob.RowTiles[t] = TileOf(FJob.VertWeights, first, last, FVertWeightStep, FVertGroup);
        } else {
            // The kernels read the source rows directly: only the start is given.
            const int32_t g0 = (FJob.VertWeights[first]->Offset / FJob.SrcStride) / FVertGroup;
            FJob.RowTiles[t] = {g0, g0 * FVertGroup * FJob.SrcStride, 0, &FJob.VertWeights[first]};
        }
    }
}

} // namespace qv
