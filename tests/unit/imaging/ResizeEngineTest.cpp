// What an engine prepares for the kernels: the job's sizes, tables and tiles.
#include <gtest/gtest.h>

#include "platform/AlignedAlloc.h"
#include "imaging/ColorTables.h"
#include "imaging/ResizeEngines.h"
#include "imaging/ResizeLibrary.h"
#include "imaging/TestImages.h"
#include "imaging/WeightSetter.h"

using namespace qv;
using namespace qvtest;

namespace {

struct TEngineTest : testing::Test {
    // Every test needs the resize library loaded before an engine is built.
    void SetUp() override { ASSERT_TRUE(LoadResizeLibrary()); }

    // Sets the engine up as TResizer does, with Lanczos-2 weights.
    static void Prepare(TCustomResize& engine, const TImageData& src, int32_t dstWidth,
                        int32_t dstHeight) {
        // The thread count is set before Setup; the release test below shows that changing it
        // afterwards drops the prepared state.
        engine.SetThreadCount(3);
        ASSERT_TRUE(engine.Setup(src, dstWidth, dstHeight));
        TLanczos lanczos(2);
        TResizeJob& job = engine.Job();
        // Weights are set only for an axis whose size changes; the other axis's table stays null,
        // as the height-only test checks.
        if (dstWidth != src.Width)
            lanczos.SetWeights(job.HorzWeights, src.Width, job.HorzStep, dstWidth);
        if (dstHeight != src.Height) {
            // When both axes change, the height pass reads the engine's own intermediate at
            // VertWeightStep. When only the height changes, it reads source rows, so the step is
            // the source stride.
            const int32_t step = dstWidth != src.Width ? engine.VertWeightStep() : src.Stride;
            lanczos.SetWeights(job.VertWeights, src.Height, step, dstHeight);
        }
        // Called after the weights are set, since the tiles are built from the weight entries'
        // offsets.
        engine.BuildTiles();
    }

    // Every tile entry starts at its first output position's slot and its
    // groups cover the samples of every position in the tile.
    static void ExpectTilesCover(const TTileEntry* tiles, int32_t tileCount, TWeightTable table,
                                 int32_t positions, int32_t tileSize, int32_t step, int32_t group) {
        for (int32_t t = 0; t < tileCount; ++t) {
            SCOPED_TRACE(testing::Message() << "tile " << t);
            const TTileEntry& tile = tiles[t];
            EXPECT_EQ(tile.FirstSlot, &table[t * tileSize]);
            EXPECT_EQ(tile.GroupOffset, tile.FirstGroup * group * step);
            for (int32_t p = t * tileSize; p < std::min(positions, (t + 1) * tileSize); ++p) {
                // Offset / step is the first source sample this position reads, counted in steps.
                // With its Count it must lie inside the tile's groups, each group being `group`
                // steps.
                const int32_t first = table[p]->Offset / step;
                EXPECT_GE(first, tile.FirstGroup * group);
                EXPECT_LE(first + table[p]->Count, (tile.FirstGroup + tile.GroupCount) * group);
            }
        }
    }
};

} // namespace

TEST_F(TEngineTest, BothAxesChangeTilesCoverTheirSourceGroups) {
    TOwnedImage src(1000, 700, 3);
    TLinearRGBResize engine;
    ASSERT_TRUE(engine.Usable());
    Prepare(engine, src.Image, 300, 200);
    const TResizeJob& job = engine.Job();
    const TResizeInfo& info = engine.Info();
    EXPECT_EQ(job.DstStride, Stride16(300, 3));
    EXPECT_EQ(job.TilesAcross, (300 + info.TileWidth - 1) / info.TileWidth);
    EXPECT_EQ(job.TilesDown, (200 + info.TileHeight - 1) / info.TileHeight);
    EXPECT_EQ(job.TileCount, job.TilesAcross * job.TilesDown);
    EXPECT_EQ(job.HorzStep, 48);
    EXPECT_EQ(job.SrcStride2, src.Image.Stride);
    EXPECT_EQ(job.HorzWorkSize, info.HorzWorkSize(1000));
    EXPECT_EQ(job.VertWorkSize, info.VertWorkSize(700, 200, 8));
    // Each worker's slice of the work areas starts 128-byte aligned too.
    EXPECT_EQ(job.HorzWorkSize % 128, 0);
    EXPECT_EQ(job.VertWorkSize % 128, 0);
    EXPECT_EQ(job.DecodeTable, SrgbToLinear8);
    EXPECT_EQ(job.EncodeTable, LinearToSrgb);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(job.HorzWork) % 128, 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(job.VertWork) % 128, 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(job.ColTiles) % 16, 0u);
    // Columns are checked with groups of 1 and a step of 48, rows with groups of 4 at
    // VertWeightStep.
    ExpectTilesCover(job.ColTiles, job.TilesAcross, job.HorzWeights, 300, info.TileWidth, 48, 1);
    ExpectTilesCover(job.RowTiles, job.TilesDown, job.VertWeights, 200, info.TileHeight,
                     info.VertWeightStep, 4);
}

TEST_F(TEngineTest, GrayGroupsOfFourColumnsAndSixteenBitSources) {
    TOwnedImage src(333, 90, 1, 14);
    TLinearGRayResize engine;
    Prepare(engine, src.Image, 500, 40);
    const TResizeJob& job = engine.Job();
    EXPECT_EQ(job.HorzStep, 16);
    EXPECT_EQ(job.DecodeTable, SrgbToLinear16);
    ExpectTilesCover(job.ColTiles, job.TilesAcross, job.HorzWeights, 500, engine.Info().TileWidth,
                     16, 2);
}

TEST_F(TEngineTest, HeightOnlyRowTilesGiveTheStartInSourceRows) {
    TOwnedImage src(64, 300, 4);
    TRGBAResize engine;
    Prepare(engine, src.Image, 64, 77);
    const TResizeJob& job = engine.Job();
    // With only the height changing, this engine gets no decode or encode tables and no horizontal
    // weights.
    EXPECT_EQ(job.DecodeTable, nullptr);
    EXPECT_EQ(job.EncodeTable, nullptr);
    EXPECT_EQ(job.HorzWeights, nullptr);
    const int32_t stride = src.Image.Stride;
    for (int32_t t = 0; t < job.TilesDown; ++t) {
        const TTileEntry& tile = job.RowTiles[t];
        const int32_t tileHeight = engine.Info().TileHeight;
        EXPECT_EQ(tile.GroupCount, 0);
        EXPECT_EQ(tile.FirstSlot, &job.VertWeights[t * tileHeight]);
        // FirstGroup counts groups of two source rows. An offset of 10 rows gives FirstGroup 5 and
        // a GroupOffset of 10 strides in bytes.
        EXPECT_EQ(tile.FirstGroup, job.VertWeights[t * tileHeight]->Offset / stride / 2);
        EXPECT_EQ(tile.GroupOffset, tile.FirstGroup * 2 * stride);
    }
}

TEST_F(TEngineTest, ReleaseClearsTheJobAndAThreadCountChangeReleases) {
    TOwnedImage src(100, 100, 3);
    TRGBResize engine;
    Prepare(engine, src.Image, 50, 50);
    EXPECT_TRUE(engine.PreparedFor(src.Image, 50, 50));
    engine.SetThreadCount(3);
    EXPECT_TRUE(engine.PreparedFor(src.Image, 50, 50)) << "same count keeps the state";
    engine.SetThreadCount(5);
    // A different thread count releases the whole job: weights, work areas and tiles are cleared.
    EXPECT_FALSE(engine.PreparedFor(src.Image, 50, 50));
    const TResizeJob& job = engine.Job();
    EXPECT_EQ(job.HorzWeights, nullptr);
    EXPECT_EQ(job.VertWork, nullptr);
    EXPECT_EQ(job.TileCount, 0);
}
