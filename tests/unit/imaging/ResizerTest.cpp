// TResizer as its owners use it: Lanczos-2 setters, linear light on or off,
// with and without a pool, on the real image library.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "platform/AlignedAlloc.h"
#include "imaging/MultiThread.h"
#include "imaging/Resize.h"
#include "imaging/ResizeKernels.h"
#include "imaging/ResizeLibrary.h"
#include "imaging/TestImages.h"

using namespace qv;
using namespace qvtest;

namespace {

std::unique_ptr<TResizer> LanczosResizer(bool linear) {
    auto r = std::make_unique<TResizer>();
    r->SetWeightSetters(std::make_unique<TLanczos>(2), std::make_unique<TLanczos>(2), linear);
    return r;
}

// Reads one sample of the 16-bit layout the resizer produces, at the picture's own stride, so it
// is only meaningful after a successful resize or on a 14-bit source.
uint16_t Out(const TImageData& img, int32_t x, int32_t y, int32_t c) {
    return reinterpret_cast<const uint16_t*>(img.Pixels +
                                             size_t(y) * img.Stride)[size_t(x) * img.Channels + c];
}

// Flattens row by row, then column, then channel, skipping stride padding, so two pictures compare
// equal only when their sizes and every sample match.
std::vector<uint16_t> Samples(const TImageData& img) {
    std::vector<uint16_t> v;
    for (int32_t y = 0; y < img.Height; ++y)
        for (int32_t x = 0; x < img.Width; ++x)
            for (int32_t c = 0; c < img.Channels; ++c)
                v.push_back(Out(img, x, y, c));
    return v;
}

// Every test needs the real library, so a load failure stops the test here instead of letting
// Resize refuse for an unrelated reason.
struct TResizerTest : testing::Test {
    void SetUp() override { ASSERT_TRUE(LoadResizeLibrary()); }
};

struct TSize {
    int32_t width, height;
};

// From the 33x20 source these shrink both axes, grow both, grow only the height, grow only the
// width, collapse to a single pixel, and make a very wide, thin picture.
const TSize NewSizes[] = {{10, 7}, {100, 90}, {33, 60}, {80, 20}, {1, 1}, {300, 2}};

} // namespace

TEST_F(TResizerTest, AUniformPictureKeepsItsLevel) {
    // 8-bit 200 is 12800 on the 16-bit scale; linear light returns through
    // the colour tables, so it may round by a few sixty-fourths of a level.
    // Black and white are the tables' first and last entries.
    for (int32_t level : {200, 0, 255})
        for (int32_t channels : {1, 3, 4})
            for (bool linear : {false, true})
                for (int32_t alpha : {255, 128})
                    for (const TSize& size : NewSizes) {
                        // A partial alpha only means something with four channels, so the other
                        // channel counts skip it rather than repeat the alpha-255 case.
                        if (channels != 4 && alpha != 255) continue;
                        SCOPED_TRACE(testing::Message()
                                     << "level " << level << ", " << channels
                                     << " channels, linear " << linear << ", alpha " << alpha
                                     << ", to " << size.width << "x" << size.height);
                        TOwnedImage img(33, 20, channels);
                        img.Fill(
                            [&](int32_t, int32_t, int32_t c) { return c == 3 ? alpha : level; });
                        // Each case gets a fresh pool of two workers, so the uniform result is
                        // also checked with the work split across threads.
                        TMultiThread pool(2);
                        ASSERT_TRUE(LanczosResizer(linear)->Resize(
                            img.Image, size.width, size.height, channels == 4, &pool));
                        // Plain resizing must keep a uniform level exactly, while linear light may
                        // drift by up to 4 on the 16-bit scale; alpha is always held exact.
                        const int32_t tolerance = linear ? 4 : 0;
                        for (int32_t y = 0; y < size.height; ++y)
                            for (int32_t x = 0; x < size.width; ++x)
                                for (int32_t c = 0; c < channels; ++c) {
                                    // An 8-bit level maps to the 16-bit scale by times 64: 200
                                    // gives 12800, 128 gives 8192 and 255 gives 16320.
                                    const int32_t expected = (c == 3 ? alpha : level) * 64;
                                    ASSERT_NEAR(Out(img.Image, x, y, c), expected,
                                                c == 3 ? 0 : tolerance)
                                        << x << "," << y << "," << c;
                                }
                    }
}

TEST_F(TResizerTest, SixteenBitSourcesKeepTheirLevelToo) {
    for (bool linear : {false, true}) {
        TOwnedImage img(40, 30, 3, 14);
        // 12800 is 8-bit 200 times 64, written straight into the 14-bit source; 40x30 to 17x70
        // shrinks the width and grows the height in one resize.
        img.Fill([](int32_t, int32_t, int32_t) { return 12800; });
        ASSERT_TRUE(LanczosResizer(linear)->Resize(img.Image, 17, 70, false, nullptr));
        for (uint16_t v : Samples(img.Image))
            ASSERT_NEAR(v, 12800, linear ? 4 : 0);
    }
}

// Asking for the source's own size must succeed without touching anything: the same buffer, still
// 8-bit, same stride and the original samples.
TEST_F(TResizerTest, AResizeToTheSameSizeChangesNothing) {
    TOwnedImage img(20, 10, 3);
    img.Fill(Noise8);
    const TImageData before = img.Image;
    EXPECT_TRUE(LanczosResizer(true)->Resize(img.Image, 20, 10, false, nullptr));
    EXPECT_EQ(img.Image.Pixels, before.Pixels);
    EXPECT_EQ(img.Image.Bits, 8);
    EXPECT_EQ(img.Image.Stride, before.Stride);
    EXPECT_EQ(img.Sample(3, 4, 1), Noise8(3, 4, 1));
}

TEST_F(TResizerTest, TheResultIsANewSixteenBitBuffer) {
    for (int32_t channels : {1, 3, 4}) {
        TOwnedImage img(50, 40, channels);
        img.Fill(Noise8);
        // 50x40 to 21x77 shrinks one axis and grows the other; with linear light on, the alpha
        // flag is set only for four channels.
        ASSERT_TRUE(LanczosResizer(true)->Resize(img.Image, 21, 77, channels == 4, nullptr));
        EXPECT_EQ(img.Image.Width, 21);
        EXPECT_EQ(img.Image.Height, 77);
        EXPECT_EQ(img.Image.Channels, channels);
        EXPECT_EQ(img.Image.Bits, 14);
        // The new buffer uses the 16-bit stride for the new width, not the source's 8-bit stride.
        EXPECT_EQ(img.Image.Stride, Stride16(21, channels));
        EXPECT_EQ(reinterpret_cast<uintptr_t>(img.Image.Pixels) % 128, 0u);
    }
}

TEST_F(TResizerTest, OneAxisResizesLeaveTheOtherAxisUnmixed) {
    // Columns of one level each, resized in height only: every output column
    // keeps its level. Likewise rows, resized in width only.
    struct {
        int32_t newWidth, newHeight;
        bool byColumn;
    } cases[] = {{37, 11, true}, {37, 90, true}, {12, 25, false}, {150, 25, false}};
    for (auto& c : cases)
        for (int32_t channels : {1, 3, 4})
            for (bool linear : {false, true}) {
                SCOPED_TRACE(testing::Message() << c.newWidth << "x" << c.newHeight << ", "
                                                << channels << " channels, linear " << linear);
                TOwnedImage img(37, 25, channels);
                auto level = [&](int32_t x, int32_t y, int32_t ch) {
                    // With byColumn the level depends only on x, so a height-only resize must keep
                    // each column; otherwise it depends only on y and the resize is width-only.
                    // Alpha stays 255 so the four-channel colour is not weighted by transparency.
                    return ch == 3 ? 255 : Noise8(c.byColumn ? x : 0, c.byColumn ? 0 : y, ch);
                };
                img.Fill(level);
                ASSERT_TRUE(LanczosResizer(linear)->Resize(img.Image, c.newWidth, c.newHeight,
                                                           channels == 4, nullptr));
                for (int32_t y = 0; y < c.newHeight; ++y)
                    for (int32_t x = 0; x < c.newWidth; ++x)
                        for (int32_t ch = 0; ch < channels; ++ch)
                            ASSERT_NEAR(Out(img.Image, x, y, ch), level(x, y, ch) * 64,
                                        linear ? 8 : 0)
                                << x << "," << y << "," << ch;
            }
}

TEST_F(TResizerTest, PreparedStateIsReusedAndRebuiltWhenTheGeometryChanges) {
    // One resizer through a series of pictures and geometries gives what a
    // fresh resizer gives for each; threads do not change the result.
    struct {
        int32_t width, height, channels, newWidth, newHeight;
    } steps[] = {{64, 48, 3, 20, 15}, {64, 48, 3, 20, 15}, {64, 48, 3, 20, 16},
                 {64, 48, 4, 20, 16}, {64, 48, 4, 20, 16}, {48, 64, 1, 100, 16},
                 {64, 48, 3, 20, 15}};
    auto series = LanczosResizer(true);
    TMultiThread pool(4);
    int seed = 0;
    for (auto& s : steps) {
        SCOPED_TRACE(testing::Message() << "step " << seed);
        TOwnedImage a(s.width, s.height, s.channels), b(s.width, s.height, s.channels);
        // The lambda captures seed by reference, so both pictures are filled with the value it has
        // before the increment, giving a different pattern per step.
        auto fill = [&](int32_t x, int32_t y, int32_t c) { return Noise8(x + seed, y, c); };
        a.Fill(fill);
        b.Fill(fill);
        ++seed;
        // seed is already incremented here, so steps 0, 2, 4 and 6 run with the pool and steps 1,
        // 3 and 5 without it.
        ASSERT_TRUE(series->Resize(a.Image, s.newWidth, s.newHeight, s.channels == 4,
                                   seed % 2 ? &pool : nullptr));
        ASSERT_TRUE(LanczosResizer(true)->Resize(b.Image, s.newWidth, s.newHeight, s.channels == 4,
                                                 nullptr));
        EXPECT_EQ(Samples(a.Image), Samples(b.Image));
    }
}

TEST_F(TResizerTest, APoolSharesTheWeightsOutAndGetsWhatTheCallingThreadGets) {
    // With a pool every worker fills a part of both tables, with the same
    // setter when both axes shrink or both grow, or one setter each; more
    // workers than positions leave some workers nothing to do.
    const TSize sizes[] = {{20, 15}, {100, 16}, {20, 90}, {100, 90}, {3, 2}};
    for (int32_t workers : {3, 8}) {
        TMultiThread pool(workers);
        for (const TSize& size : sizes) {
            SCOPED_TRACE(testing::Message()
                         << workers << " workers, " << size.width << "x" << size.height);
            TOwnedImage a(64, 48, 3), b(64, 48, 3);
            a.Fill(Noise8);
            b.Fill(Noise8);
            ASSERT_TRUE(
                LanczosResizer(true)->Resize(a.Image, size.width, size.height, false, &pool));
            ASSERT_TRUE(
                LanczosResizer(true)->Resize(b.Image, size.width, size.height, false, nullptr));
            EXPECT_EQ(Samples(a.Image), Samples(b.Image));
        }
    }
}

namespace {
// A setter that knows only the two whole-table operations, as any setter of
// another window might: it fills its tables in one piece.
class TWholeTableSetter : public TWeightSetter {
  public:
    // Both overrides forward to an owned Lanczos-2 window, so the weights match the reference
    // resizer's and any difference from it would come from how the pool uses a setter that cannot
    // split its tables.
    void ReduceWeights(TWeightTable& table, int32_t srcLen, int32_t step, int32_t dstLen) override {
        FLanczos.ReduceWeights(table, srcLen, step, dstLen);
    }
    void EnlargeWeights(TWeightTable& table, int32_t srcLen, int32_t step,
                        int32_t dstLen) override {
        FLanczos.EnlargeWeights(table, srcLen, step, dstLen);
    }

  private:
    TLanczos FLanczos{2};
};
} // namespace

TEST_F(TResizerTest, ASetterThatCannotSplitItsTablesStillWorksWithAPool) {
    TMultiThread pool(4);
    TOwnedImage a(64, 48, 3), b(64, 48, 3);
    a.Fill(Noise8);
    b.Fill(Noise8);
    TResizer whole;
    whole.SetWeightSetters(std::make_unique<TWholeTableSetter>(),
                           std::make_unique<TWholeTableSetter>(), true);
    // 64x48 to 20x90 shrinks the width and grows the height, so both the reduce and the enlarge
    // table are filled with the pool present.
    ASSERT_TRUE(whole.Resize(a.Image, 20, 90, false, &pool));
    ASSERT_TRUE(LanczosResizer(true)->Resize(b.Image, 20, 90, false, nullptr));
    EXPECT_EQ(Samples(a.Image), Samples(b.Image));
}

TEST_F(TResizerTest, SwitchingLinearLightTakesEffectOnTheNextResize) {
    TOwnedImage a(30, 30, 1), b(30, 30, 1);
    // Alternating columns of 0 and 255, halved to 15x15, give every output pixel an even mix of
    // black and white.
    for (TOwnedImage* img : {&a, &b})
        img->Fill([](int32_t x, int32_t, int32_t) { return x % 2 ? 255 : 0; });
    auto resizer = LanczosResizer(false);
    ASSERT_TRUE(resizer->Resize(a.Image, 15, 15, false, nullptr));
    // Replacing the setters on the same resizer is how linear light is turned on; the earlier
    // prepared state must not carry over into the second resize.
    resizer->SetWeightSetters(std::make_unique<TLanczos>(2), std::make_unique<TLanczos>(2), true);
    ASSERT_TRUE(resizer->Resize(b.Image, 15, 15, false, nullptr));
    // Averaging black and white: half the level in sRGB, half the light in
    // linear light (sRGB 188 of 255).
    EXPECT_NEAR(Out(a.Image, 7, 7, 0), 8160, 200);
    EXPECT_NEAR(Out(b.Image, 7, 7, 0), 188 * 64, 200);
}

TEST_F(TResizerTest, RequestsThatCannotBeDoneLeaveThePictureAlone) {
    struct {
        const char* what;
        int32_t channels, newWidth, newHeight;
        bool setters, nullPixels;
        int32_t stride; // 0: the picture's own
    } cases[] = {
        {"two channels", 2, 10, 10, true, false, 0},
        {"zero width", 3, 0, 10, true, false, 0},
        {"negative height", 3, 10, -1, true, false, 0},
        {"no setters", 3, 10, 10, false, false, 0},
        {"no pixels", 3, 10, 10, true, true, 0},
        {"stride shorter than a row", 3, 10, 10, true, false, 59},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        TOwnedImage img(20, 20, c.channels);
        img.Fill(Noise8);
        uint8_t* pixels = img.Image.Pixels;
        const int32_t stride = img.Image.Stride;
        // The real pointer and stride are saved first and restored after the call, so Sample reads
        // the true data and the destructor frees the buffer that was allocated.
        if (c.nullPixels) img.Image.Pixels = nullptr;
        if (c.stride) img.Image.Stride = c.stride;
        TResizer resizer;
        if (c.setters)
            resizer.SetWeightSetters(std::make_unique<TLanczos>(2), std::make_unique<TLanczos>(2),
                                     true);
        // A refusal must leave the record as it was: still 20 wide and 8-bit, and, once restored,
        // with the original samples.
        EXPECT_FALSE(resizer.Resize(img.Image, c.newWidth, c.newHeight, false, nullptr));
        EXPECT_EQ(img.Image.Width, 20);
        EXPECT_EQ(img.Image.Bits, 8);
        img.Image.Pixels = pixels;
        img.Image.Stride = stride;
        EXPECT_EQ(img.Sample(5, 5, 0), Noise8(5, 5, 0));
    }
}

TEST_F(TResizerTest, WithoutTheLibraryNothingIsResized) {
    // With the kernels unbound the resizer must refuse and leave the picture 8-bit; rebinding
    // makes the same resizer object succeed and also leaves the kernels bound for the tests that
    // follow.
    UnbindResizeKernels();
    TOwnedImage img(20, 20, 3);
    img.Fill(Noise8);
    auto resizer = LanczosResizer(true);
    EXPECT_FALSE(resizer->Resize(img.Image, 10, 10, false, nullptr));
    EXPECT_EQ(img.Image.Bits, 8);
    ASSERT_TRUE(BindResizeKernels(ResizeLibrary()));
    EXPECT_TRUE(resizer->Resize(img.Image, 10, 10, false, nullptr));
    EXPECT_EQ(img.Image.Bits, 14);
}

TEST_F(TResizerTest, APoolWithoutWorkersResizesOnTheCallingThread) {
    TOwnedImage a(40, 40, 3), b(40, 40, 3);
    a.Fill(Noise8);
    b.Fill(Noise8);
    // A pool with no workers must give exactly what a null pool gives, with all the work done on
    // the calling thread.
    TMultiThread empty(0);
    ASSERT_TRUE(LanczosResizer(true)->Resize(a.Image, 13, 29, false, &empty));
    ASSERT_TRUE(LanczosResizer(true)->Resize(b.Image, 13, 29, false, nullptr));
    EXPECT_EQ(Samples(a.Image), Samples(b.Image));
}
