// The library's kernels against our double-precision reference, on every
// pixel format, both source depths and every instruction-set path.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "imaging/ReferenceResampler.h"
#include "imaging/Resize.h"
#include "imaging/ResizeLibrary.h"
#include "imaging/MultiThread.h"
#include "imaging/TestImages.h"

using namespace qv;
using namespace qvtest;

namespace {

struct TGeometry {
    int32_t srcWidth, srcHeight, dstWidth, dstHeight;
};

const TGeometry Geometries[] = {
    {37, 23, 11, 7},     // reduce both
    {13, 9, 40, 31},     // enlarge both
    {300, 200, 129, 33}, // several tiles each way
    {260, 70, 300, 80},  // several tiles, enlarging
    {50, 60, 50, 17},    // height only
    {70, 20, 200, 20},   // width only
    {40, 90, 40, 200},   // height only, enlarging, several tile rows
    {1, 5, 3, 2},        // a source of one column
    {9, 1, 4, 6},        // a source of one row
    {1000, 12, 100, 12}, // 40 taps
    {400, 300, 3, 2},    // hundreds of taps each way
    {2, 3, 300, 200},    // a hundredfold enlargement
};

std::unique_ptr<TResizer> LanczosResizer(bool linear) {
    auto r = std::make_unique<TResizer>();
    r->SetWeightSetters(std::make_unique<TLanczos>(2), std::make_unique<TLanczos>(2), linear);
    return r;
}

// A picture whose alpha covers the whole range and whose colours are noise,
// with a few flat areas so clamping and plain levels both occur.
void FillTestPicture(TOwnedImage& img) {
    const int32_t range = img.Image.Bits == 8 ? 256 : MaxLevel + 1;
    img.Fill([&](int32_t x, int32_t y, int32_t c) {
        if ((x / 7 + y / 5) % 4 == 0) return c == 3 ? range - 1 : (range - 1) * (c + 1) / 4;
        return Noise(x, y, c, range);
    });
}

// Runs one case on the current path; returns the resized picture's samples.
std::vector<uint16_t> ResizeCase(const TImageData& source, const TGeometry& g, bool linear,
                                 TMultiThread* pool) {
    TOwnedImage img(source.Width, source.Height, source.Channels, source.Bits);
    for (int32_t y = 0; y < source.Height; ++y)
        std::copy_n(source.Pixels + size_t(y) * source.Stride, source.Stride,
                    img.Image.Pixels + size_t(y) * img.Image.Stride);
    auto resizer = LanczosResizer(linear);
    EXPECT_TRUE(resizer->Resize(img.Image, g.dstWidth, g.dstHeight, source.Channels == 4, pool));
    std::vector<uint16_t> out;
    for (int32_t y = 0; y < g.dstHeight; ++y)
        for (int32_t x = 0; x < g.dstWidth * source.Channels; ++x)
            out.push_back(reinterpret_cast<const uint16_t*>(img.Image.Pixels +
                                                            size_t(y) * img.Image.Stride)[x]);
    return out;
}

struct TKernels : testing::TestWithParam<int32_t> {
    void SetUp() override { ASSERT_TRUE(LoadResizeLibrary()); }
};
struct TVectorKernels : TKernels {};

std::string CaseName(int32_t channels, bool linear, int32_t bits, const TGeometry& g) {
    return std::to_string(channels) + "ch " + (linear ? "linear " : "plain ") +
           std::to_string(bits) + "-bit " + std::to_string(g.srcWidth) + "x" +
           std::to_string(g.srcHeight) + "->" + std::to_string(g.dstWidth) + "x" +
           std::to_string(g.dstHeight);
}

} // namespace

// Every output within one 8-bit level of the reference; on 4 channels the
// colour only where the picture is not almost transparent (there colour is
// invisible and the division by alpha magnifies rounding).
TEST_P(TKernels, MatchTheReferenceWithinOneLevel) {
    TPathGuard guard;
    const int32_t path = GetParam();
    if (SetResizePath(path) != path) GTEST_SKIP() << "the processor lacks path " << path;
    for (int32_t channels : {1, 3, 4})
        for (bool linear : {false, true})
            for (int32_t bits : {8, 14})
                for (const TGeometry& g : Geometries) {
                    SCOPED_TRACE(CaseName(channels, linear, bits, g));
                    TOwnedImage src(g.srcWidth, g.srcHeight, channels, bits);
                    FillTestPicture(src);
                    const TRefImage ref =
                        ReferenceResize(src.Image, g.dstWidth, g.dstHeight, linear);
                    const std::vector<uint16_t> ours = ResizeCase(src.Image, g, linear, nullptr);
                    int32_t failures = 0;
                    for (int32_t y = 0; y < g.dstHeight; ++y)
                        for (int32_t x = 0; x < g.dstWidth; ++x)
                            for (int32_t c = 0; c < channels; ++c) {
                                const uint16_t v =
                                    ours[(size_t(y) * g.dstWidth + x) * channels + c];
                                ASSERT_LE(v, MaxLevel);
                                if (channels == 4 && c < 3 && ref.At(x, y, 3) < 16 * 64) continue;
                                const int32_t expected = NearestLevel8(ref.At(x, y, c));
                                if (std::abs(To8Bit(v, channels) - expected) > 1 && failures++ < 5)
                                    ADD_FAILURE() << "at " << x << "," << y << "," << c << ": " << v
                                                  << " vs reference " << ref.At(x, y, c);
                            }
                }
}

// The vector paths agree with the scalar one to within float rounding (a
// linear level's rounding moves an sRGB result by up to 8 of 16320 where the
// coarse range is steepest).
TEST_P(TVectorKernels, AgreeWithTheScalarPath) {
    TPathGuard guard;
    const int32_t path = GetParam();
    if (SetResizePath(path) != path) GTEST_SKIP() << "the processor lacks path " << path;
    TMultiThread pool(3);
    for (int32_t channels : {1, 3, 4})
        for (bool linear : {false, true})
            for (const TGeometry& g : Geometries) {
                SCOPED_TRACE(CaseName(channels, linear, 8, g));
                TOwnedImage src(g.srcWidth, g.srcHeight, channels, 8);
                FillTestPicture(src);
                SetResizePath(path);
                const std::vector<uint16_t> vector = ResizeCase(src.Image, g, linear, &pool);
                SetResizePath(0);
                const std::vector<uint16_t> scalar = ResizeCase(src.Image, g, linear, nullptr);
                ASSERT_EQ(vector.size(), scalar.size());
                const int32_t tolerance = linear ? 8 : 1;
                int32_t failures = 0;
                for (size_t i = 0; i < vector.size(); ++i) {
                    const bool faintColour =
                        channels == 4 && i % 4 != 3 && scalar[i - i % 4 + 3] < 16 * 64;
                    if (!faintColour && std::abs(vector[i] - scalar[i]) > tolerance &&
                        failures++ < 5)
                        ADD_FAILURE()
                            << "sample " << i << ": " << vector[i] << " vs scalar " << scalar[i];
                }
            }
}

namespace {
std::string PathName(const testing::TestParamInfo<int32_t>& info) {
    return ResizePathName(info.param);
}
} // namespace

INSTANTIATE_TEST_SUITE_P(Paths, TKernels, testing::Values(0, 1, 2), PathName);
INSTANTIATE_TEST_SUITE_P(Paths, TVectorKernels, testing::Values(1, 2), PathName);

TEST(KernelPath, TheBestPathIsChosenByDefaultAndCanBeForcedLower) {
    ASSERT_TRUE(LoadResizeLibrary());
    TPathGuard guard;
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    const bool avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    // By default the best path; the environment can lower it.
    const char* forced = std::getenv("IMGLIB_RESIZE_PATH");
    const std::string asked = forced ? forced : "";
    int32_t expected = avx2 ? 2 : 1;
    if (asked == "sse2") expected = 1;
    if (asked == "scalar") expected = 0;
    EXPECT_EQ(SetResizePath(-1), expected);
    EXPECT_EQ(SetResizePath(2), avx2 ? 2 : 1);
#endif
    EXPECT_EQ(SetResizePath(1), 1);
    EXPECT_EQ(GetResizePath(), 1);
    EXPECT_EQ(SetResizePath(0), 0);
    EXPECT_EQ(GetResizePath(), 0);
}
