// Pictures of extreme shapes: every size the resampler and the kernels
// compute must hold in 64 bits, and whatever would not fit the limit is
// refused, the same way in a 32-bit build as in a 64-bit one.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "platform/AlignedAlloc.h"
#include "imaging/Resize.h"
#include "imaging/ResizeKernels.h"
#include "imaging/ResizeLibrary.h"

using namespace qv;
using namespace qvtest;

namespace {

// A uniform 8-bit picture with rows packed as tightly as the kernels allow
// (the tall ones would take hundreds of MB at the program's own stride),
// with room for the height rounded up to 4 rows.
struct TUniformPicture {
    TImageData Image{};
    TUniformPicture(int32_t width, int32_t height, int32_t channels, int32_t stride,
                    uint8_t level) {
        Image = {nullptr, width, height, stride, channels, 8};
        const size_t bytes = size_t(stride) * ((size_t(height) + 3) & ~size_t(3)) + 64;
        Image.Pixels = static_cast<uint8_t*>(AlignedAlloc(bytes, 128));
        if (Image.Pixels) std::memset(Image.Pixels, level, bytes);
    }
    ~TUniformPicture() { AlignedFree(Image.Pixels); }
};

struct TShape {
    int32_t width, height, channels, stride, newWidth, newHeight;
    bool done; // false: refused, the picture left alone
    const char* why;
};

const TShape Shapes[] = {
    {1, 2100000, 4, 16, 100, 1, false, "every row at once: 4.4 GB of vertical area per worker"},
    {1, 2100000, 1, 16, 100, 1, false, "every row at once: 1.2 GB of vertical area per worker"},
    {16777215, 1, 4, 67108864, 100, 1, false,
     "a batch across the width: 2 GB of horizontal area per worker"},
    {1, 2100000, 1, 16, 2, 1000, true, "8,400 taps a row, 57 MB of vertical area"},
    {1000000, 1, 4, 4000064, 100, 1, true, "40,000 taps a column, 128 MB of horizontal area"},
    {3, 1, 3, 16, 2000000000, 1, false, "a destination row of 12 GB"},
    {1, 1, 1, 16, 70000, 70000, false, "a destination of 9.8 GB"},
};

std::string ShapeName(const TShape& s) {
    return std::to_string(s.width) + "x" + std::to_string(s.height) + "x" +
           std::to_string(s.channels) + " -> " + std::to_string(s.newWidth) + "x" +
           std::to_string(s.newHeight) + ": " + s.why;
}

struct TExtremeShapes : testing::TestWithParam<int32_t> {
    void SetUp() override { ASSERT_TRUE(LoadResizeLibrary()); }
};

} // namespace

TEST_P(TExtremeShapes, AreResizedWholeOrRefusedLeavingThePictureAlone) {
    TPathGuard guard;
    const int32_t path = GetParam();
    if (SetResizePath(path) != path) GTEST_SKIP() << "the processor lacks path " << path;
    for (const TShape& s : Shapes) {
        SCOPED_TRACE(ShapeName(s));
        TUniformPicture picture(s.width, s.height, s.channels, s.stride, 200);
        ASSERT_NE(picture.Image.Pixels, nullptr);
        const TImageData before = picture.Image;
        TResizer resizer;
        resizer.SetWeightSetters(std::make_unique<TLanczos>(2), std::make_unique<TLanczos>(2),
                                 true);
        ASSERT_EQ(resizer.Resize(picture.Image, s.newWidth, s.newHeight, s.channels == 4, nullptr),
                  s.done);
        const TImageData& img = picture.Image;
        if (!s.done) {
            EXPECT_EQ(img.Pixels, before.Pixels);
            EXPECT_EQ(img.Width, before.Width);
            EXPECT_EQ(img.Bits, 8);
            continue;
        }
        // Every output sample written, at the source's level.
        for (int32_t y = 0; y < s.newHeight; ++y) {
            const auto* row =
                reinterpret_cast<const uint16_t*>(img.Pixels + size_t(y) * img.Stride);
            for (int32_t i = 0; i < s.newWidth * s.channels; ++i)
                ASSERT_NEAR(row[i], 200 * 64, 4) << "row " << y << ", sample " << i;
        }
    }
}

namespace {
std::string PathName(const testing::TestParamInfo<int32_t>& info) {
    return ResizePathName(info.param);
}
} // namespace

INSTANTIATE_TEST_SUITE_P(Paths, TExtremeShapes, testing::Values(0, 1, 2), PathName);

// The library's work sizes are what a worker needs, or the largest 32-bit
// value when that does not fit: never a size that wrapped around.
TEST(ResizeWorkSizes, SaturateInsteadOfWrapping) {
    ASSERT_TRUE(LoadResizeLibrary());
    for (int f = 0; f < rfCount; ++f) {
        SCOPED_TRACE(ResizeFormats[f].InfoName);
        const TResizeInfo* info = ResizeInfoFunction(TResizeFormatId(f))(0);
        const int64_t channels = ResizeFormats[f].Channels;
        for (int32_t width : {1, 1000, 16777215, 100000000, 2147483647}) {
            const int64_t size = info->HorzWorkSize(width);
            // One batch of up to 8 rows of floats across the width.
            const int64_t need = int64_t(width) * channels * 4 * 4;
            EXPECT_TRUE(size >= need || size == INT32_MAX) << width << ": " << size;
        }
        for (int32_t height : {1, 2100000, 2147483647}) {
            const int64_t size = info->VertWorkSize(height, 1, MaxFilterRadius);
            const int64_t need = int64_t(height) * info->VertWeightStep;
            EXPECT_TRUE(size >= need || size == INT32_MAX) << height << ": " << size;
        }
    }
}
