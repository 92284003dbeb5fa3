// The conversions that bring decoded pictures into the resampler's forms and
// the resampler's results back to 8 bits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "ImgrwTestSupport.h"
#include "imaging/MultiThread.h"
#include "imaging/Resize.h"

using qvtest::FillImage;
using qvtest::TOwnedImage;

// Gray is x * 40 + row and alpha is 255 - x * 50 - row. At x = 4, row = 2, that is gray 162 and
// alpha 53, so the pixel becomes 162, 162, 162, 53.
TEST(GrayAlphaToBgra, SpreadsGrayOverColourAndKeepsAlpha) {
    TOwnedImage image;
    FillImage(image, 5, 3, 2,
              [](int x, int row, int c) { return c == 0 ? x * 40 + row : 255 - x * 50 - row; });
    ASSERT_TRUE(qv::GrayAlphaToBgra(image.data));
    EXPECT_EQ(image.data.Channels, 4);
    EXPECT_EQ(image.data.Stride, qv::Stride8(5, 4));
    EXPECT_EQ(image.data.Bits, 8);
    // The converted picture gets a new buffer, aligned to 64 bytes.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(image.data.Pixels) % 64, 0u);
    for (int row = 0; row < 3; ++row)
        for (int x = 0; x < 5; ++x) {
            const uint8_t g = uint8_t(x * 40 + row), a = uint8_t(255 - x * 50 - row);
            EXPECT_EQ(image.Pixel(x, row), (std::vector<uint8_t>{g, g, g, a})) << x << "," << row;
        }
}

TEST(GrayAlphaToBgra, LeavesOtherChannelCountsAlone) {
    for (int channels : {1, 3, 4}) {
        TOwnedImage image;
        FillImage(image, 2, 2, channels, [](int, int, int) { return 7; });
        const qv::TImageData before = image.data;
        EXPECT_FALSE(qv::GrayAlphaToBgra(image.data));
        // memcmp over the whole struct shows that nothing was changed, not even the pixel pointer
        // or the stride.
        EXPECT_EQ(std::memcmp(&before, &image.data, sizeof before), 0);
    }
}

// A new buffer that cannot be had (a row beyond 32 bits, or more bytes than
// any heap has): both conversions refuse and leave the picture as it was.
// The source is never read then, so a small buffer stands in for it.
TEST(ChannelConversions, RefuseAPictureWhoseNewBufferCannotBeHad) {
    struct TCase {
        // Each new row is the width times the new channel count: 4 for gray with alpha, 3 for
        // inks.
        const char* what;
        int32_t width, height, channels;
        bool (*convert)(qv::TImageData&);
    } cases[] = {
        {"gray and alpha, rows of 4 GB", 1 << 30, 4, 2, qv::GrayAlphaToBgra},
        {"gray and alpha, 1 EB", 1 << 28, 1 << 30, 2, qv::GrayAlphaToBgra},
        {"inks, rows of 3 GB", 1 << 30, 4, 4, qv::CmykToBgr},
        {"inks, 768 PB", 1 << 28, 1 << 30, 4, qv::CmykToBgr},
    };
    for (const TCase& t : cases) {
        SCOPED_TRACE(t.what);
        std::vector<uint8_t> stand(256, 7);
        // width * channels can reach 2^32, beyond int32, so the stride is capped only to keep the
        // struct constructible.
        const int32_t stride = int32_t(std::min<int64_t>(int64_t(t.width) * t.channels, INT32_MAX));
        qv::TImageData image{stand.data(), t.width, t.height, stride, t.channels, 8};
        const qv::TImageData before = image;
        EXPECT_FALSE(t.convert(image));
        EXPECT_EQ(std::memcmp(&before, &image, sizeof before), 0);
    }
}

TEST(CmykToBgr, ScalesByTheFourthSampleAndReversesTheOrder) {
    struct TCase {
        uint8_t c, m, y, k;
        uint8_t b, g, r;
    };
    // The first three samples are scaled by the fourth over 255 and written in reverse order. k =
    // 255 keeps each ink as it is, and k = 0 gives 0.
    const TCase cases[] = {
        {255, 255, 255, 255, 255, 255, 255},
        {0, 0, 0, 255, 0, 0, 0},
        {255, 255, 255, 0, 0, 0, 0},
        {10, 200, 90, 0, 0, 0, 0},
        {200, 100, 50, 255, 50, 100, 200},
        {255, 128, 1, 128, 0, 64,
         128}, // 128·128/255 = 64.25; 1·128/255 = 0.502 stays 0 (the fast rounding)
        {100, 100, 100, 51, 20, 20, 20}, // 100·51/255 = 20
    };
    TOwnedImage image;
    const int n = int(sizeof cases / sizeof cases[0]);
    // Each case fills one column, and the two rows are identical.
    FillImage(image, n, 2, 4, [&](int x, int, int c) {
        const TCase& t = cases[x];
        return c == 0 ? t.c : c == 1 ? t.m : c == 2 ? t.y : t.k;
    });
    ASSERT_TRUE(qv::CmykToBgr(image.data));
    EXPECT_EQ(image.data.Channels, 3);
    EXPECT_EQ(image.data.Stride, qv::Stride8(n, 3));
    // The three-channel result goes into a new buffer aligned to 128 bytes.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(image.data.Pixels) % 128, 0u);
    for (int row = 0; row < 2; ++row)
        for (int x = 0; x < n; ++x)
            EXPECT_EQ(image.Pixel(x, row),
                      (std::vector<uint8_t>{cases[x].b, cases[x].g, cases[x].r}))
                << x;
}

// Columns run through every ink value and rows through every fourth sample: 256 × 256 products per
// channel.
TEST(CmykToBgr, StaysWithinRoundingOfTheExactProductForEveryInkAndLevel) {
    TOwnedImage image;
    FillImage(image, 256, 256, 4,
              [](int x, int row, int c) { return c == 3 ? row : (x + 85 * c) % 256; });
    ASSERT_TRUE(qv::CmykToBgr(image.data));
    for (int k = 0; k < 256; ++k)
        for (int x = 0; x < 256; ++x)
            for (int c = 0; c < 3; ++c) {
                const int v = (x + 85 * (2 - c)) % 256; // output c comes from input 2 - c
                const double exact = v * k / 255.0;
                // The bound is just over 0.5 because the fast rounding can miss by that much, as 1
                // × 128 / 255 = 0.502 rounding to 0 shows.
                ASSERT_LE(std::abs(image.At(x, k, c) - exact), 0.502) << v << "*" << k;
                if (k == 255) {
                    // At full scale the result must be exact.
                    ASSERT_EQ(image.At(x, k, c), v);
                }
            }
}

TEST(CmykToBgr, RefusesOtherChannelCounts) {
    for (int channels : {1, 2, 3}) {
        TOwnedImage image;
        FillImage(image, 3, 1, channels, [](int, int, int) { return 9; });
        const qv::TImageData before = image.data;
        EXPECT_FALSE(qv::CmykToBgr(image.data));
        // One, two and three channels are refused, and the struct is left byte for byte as it was.
        EXPECT_EQ(std::memcmp(&before, &image.data, sizeof before), 0);
    }
}

// A 16-bit image as a resize leaves it: every sample `level`.
static void Fill16(TOwnedImage& image, int32_t width, int32_t height, int32_t channels,
                   const std::vector<uint16_t>& levels) {
    // Rows are allocated in a multiple of four, for example height 3 gives 4 rows and height 5
    // gives 8. The buffer is 128-byte aligned.
    const int32_t stride = qv::Stride16(width, channels);
    auto* pixels =
        static_cast<uint8_t*>(qv::AlignedAlloc(size_t(stride) * ((height + 3) & ~3), 128));
    for (int32_t row = 0; row < height; ++row) {
        auto* samples = reinterpret_cast<uint16_t*>(pixels + size_t(row) * stride);
        for (int32_t i = 0; i < width * channels; ++i)
            samples[i] = levels[size_t(i) % levels.size()];
    }
    // Bits 14 marks the scale whose top is 16320, which is 255 × 64.
    image.data = qv::TImageData{pixels, width, height, stride, channels, 14};
}

// The rule checked here is (level + 32) >> 6. For example 31 gives 63 >> 6 = 0, 32 gives 1, 12831
// gives 200 and 12832 gives 201, and 16319 gives 16351 >> 6 = 255.
TEST(ImageTo8Bit, MapsTheTopLevelsAsGiven) {
    struct TCase {
        int channels;
        uint16_t level;
        uint8_t expected;
    };
    const TCase cases[] = {
        {1, 16320, 255}, {3, 16320, 255}, {4, 16320, 255}, {1, 16319, 255},
        {3, 16319, 255}, {4, 16319, 255}, {1, 0, 0},       {3, 0, 0},
        {3, 31, 0},      {3, 32, 1},      {1, 31, 0},      {4, 32, 1},
        {3, 12800, 200}, {4, 12831, 200}, {3, 12831, 200}, {3, 12832, 201},
    };
    for (const TCase& t : cases) {
        TOwnedImage image;
        Fill16(image, 7, 3, t.channels, {t.level});
        const int32_t stride = image.data.Stride;
        uint8_t* const pixels = image.data.Pixels;
        qv::ImageTo8Bit(image.data);
        EXPECT_EQ(image.data.Bits, 8);
        // The conversion works in place: the pointer and stride stay as they were, and only Bits
        // changes.
        EXPECT_EQ(image.data.Stride, stride);
        EXPECT_EQ(image.data.Pixels, pixels);
        for (int row = 0; row < 3; ++row)
            for (int i = 0; i < 7 * t.channels; ++i)
                ASSERT_EQ(pixels[size_t(row) * stride + i], t.expected)
                    << t.channels << " channels, level " << t.level << ", row " << row
                    << ", sample " << i;
    }
}

// A button's picture on its way to the phone: a uniform picture resized in
// linear light and brought back to 8 bits keeps its level, at every level
// and for every channel count the resampler takes. Nothing here builds the
// colour tables: the resampler does that itself before it first needs them.
TEST(ImageTo8Bit, AUniformPictureResizedComesBackAtItsLevel) {
    qvtest::TLibraryHold hold;
    ASSERT_TRUE(hold.loaded);
    for (int32_t channels : {1, 3, 4}) {
        qv::TResizer resizer;
        resizer.SetWeightSetters(std::make_unique<qv::TLanczos>(2),
                                 std::make_unique<qv::TLanczos>(2), true);
        for (int level = 0; level < 256; ++level) {
            TOwnedImage image;
            // The fourth channel is kept at 255, and every other channel holds the level under
            // test.
            FillImage(image, 9, 7, channels, [&](int, int, int c) { return c == 3 ? 255 : level; });
            // Shrinks 9 × 7 to 5 × 4.
            ASSERT_TRUE(resizer.Resize(image.data, 5, 4, channels == 4, nullptr));
            qv::ImageTo8Bit(image.data);
            for (int32_t row = 0; row < 4; ++row)
                for (int32_t x = 0; x < 5; ++x)
                    for (int32_t c = 0; c < channels; ++c)
                        ASSERT_EQ(image.At(x, row, c), c == 3 ? 255 : level)
                            << channels << " channels, level " << level << ", at " << x << ","
                            << row << "," << c;
        }
    }
}

TEST(ImageTo8Bit, KeepsEverySampleInItsPlace) {
    TOwnedImage image;
    // 9 pixels × 4 channels gives 36 samples a row, which the seven levels cycle over. For example
    // 6400 gives (6400 + 32) >> 6 = 100, and 128 gives 2.
    Fill16(image, 9, 5, 4, {0, 64, 6400, 16320, 128, 12800, 3200});
    qv::ImageTo8Bit(image.data);
    const uint8_t expected[] = {0, 1, 100, 255, 2, 200, 50};
    for (int row = 0; row < 5; ++row)
        for (int i = 0; i < 36; ++i)
            ASSERT_EQ(image.data.Pixels[size_t(row) * image.data.Stride + i], expected[i % 7]);
}

TEST(ImageTo8Bit, WideRowsConvertBlockByBlockWithTheSameRoundingAndClamp) {
    // 67 pixels of 3 channels: whole blocks of 16 samples and a tail, with
    // levels above the scale (never from a resize) clamped to 255.
    const std::vector<uint16_t> levels = {0,     31,    32,    12831, 12832, 16319,
                                          16320, 16351, 16352, 65535, 1000};
    for (int channels : {1, 3, 4}) {
        TOwnedImage image;
        // Row lengths are 67, 201 and 268 samples. In blocks of 16 these are 4 blocks and a tail
        // of 3, 12 blocks and 9, and 16 blocks and 12.
        Fill16(image, 67, 2, channels, levels);
        qv::ImageTo8Bit(image.data);
        // Adding half of 64 before the shift rounds to the nearest level. At 16352 the result
        // would be 256, and 65535 goes further still, so the clamp brings both to 255.
        const uint32_t bias = 32;
        for (int row = 0; row < 2; ++row)
            for (int i = 0; i < 67 * channels; ++i) {
                const uint32_t level = levels[size_t(i) % levels.size()];
                ASSERT_EQ(image.data.Pixels[size_t(row) * image.data.Stride + i],
                          std::min<uint32_t>((level + bias) >> 6, 255))
                    << channels << " channels, row " << row << ", sample " << i;
            }
    }
}

TEST(ImageTo8Bit, APoolSharesTheRowsAndGetsTheSameBytes) {
    // 5 rows on 8 workers: some workers have no row at all.
    for (int32_t height : {5, 37}) {
        TOwnedImage alone, pooled;
        Fill16(alone, 45, height, 3, {0, 31, 32, 16320, 12831, 7000, 65535});
        Fill16(pooled, 45, height, 3, {0, 31, 32, 16320, 12831, 7000, 65535});
        qv::TMultiThread pool(8);
        qv::ImageTo8Bit(alone.data);
        qv::ImageTo8Bit(pooled.data, &pool);
        EXPECT_EQ(pooled.data.Bits, 8);
        for (int32_t row = 0; row < height; ++row)
            ASSERT_EQ(0, std::memcmp(alone.data.Pixels + size_t(row) * alone.data.Stride,
                                     pooled.data.Pixels + size_t(row) * pooled.data.Stride, 45 * 3))
                << "row " << row;
    }
}

TEST(ImageTo8Bit, LeavesAn8BitImageAlone) {
    TOwnedImage image;
    FillImage(image, 4, 2, 3, [](int x, int, int) { return x * 60; });
    qv::ImageTo8Bit(image.data);
    EXPECT_EQ(image.data.Bits, 8);
    // An image already at 8 bits is not changed: x = 3 stays 3 × 60 = 180.
    EXPECT_EQ(image.At(3, 1, 0), 180);
}
