// The editor's bitmaps of pictures (Windows only).
#include <gtest/gtest.h>

#include "ImgrwTestSupport.h"
#include "imaging/win32/ImageToBitmap.h"

using qvtest::FillImage;
using qvtest::TOwnedImage;

namespace {

// The bitmap's pixels as 24-bit rows, bottom row first.
std::vector<uint8_t> BitmapPixels(HBITMAP bitmap, int width, int height, int& stride) {
    // Asks for a 24-bit BI_RGB copy. The positive height gives bottom-up rows, as the helper's
    // comment says.
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    // DIB rows are padded to a multiple of 4 bytes. For width 45, 135 bytes become (135 + 3) & ~3
    // = 136.
    stride = (width * 3 + 3) & ~3;
    std::vector<uint8_t> pixels(size_t(stride) * height);
    HDC dc = CreateCompatibleDC(nullptr);
    // GetDIBits returns the number of scan lines copied. A short count fails the test, but the
    // buffer is still returned.
    EXPECT_EQ(GetDIBits(dc, bitmap, 0, UINT(height), pixels.data(), &info, DIB_RGB_COLORS), height);
    DeleteDC(dc);
    return pixels;
}

TEST(ImageToBitmap, CopiesEveryChannelCountAsBlueGreenRed) {
    // The result is 24-bit for 1, 3 and 4 channels alike, so gray is repeated over three bytes and
    // a fourth channel is dropped.
    for (int channels : {1, 3, 4}) {
        SCOPED_TRACE(channels);
        TOwnedImage image;
        // The different multipliers make neighbouring pixels, rows and channels differ, so a
        // shifted or swapped sample shows. The & 0xFF keeps each value a byte.
        auto value = [](int x, int row, int c) { return (x * 29 + row * 71 + c * 53) & 0xFF; };
        FillImage(image, 45, 7, channels, value);
        HBITMAP bitmap = qv::ImageToBitmap(image.data);
        ASSERT_NE(bitmap, nullptr);
        BITMAP described{};
        ASSERT_NE(GetObjectW(bitmap, sizeof described, &described), 0);
        EXPECT_EQ(described.bmWidth, 45);
        EXPECT_EQ(described.bmHeight, 7);
        EXPECT_EQ(described.bmBitsPixel, 24);
        int stride = 0;
        const std::vector<uint8_t> pixels = BitmapPixels(bitmap, 45, 7, stride);
        for (int row = 0; row < 7; ++row)
            for (int x = 0; x < 45; ++x)
                for (int c = 0; c < 3; ++c)
                    ASSERT_EQ(pixels[size_t(row) * stride + x * 3 + c],
                              value(x, row, channels == 1 ? 0 : c))
                        << x << "," << row << "," << c;
        DeleteObject(bitmap);
    }
}

TEST(ImageToBitmap, RefusesWhatItCannotShow) {
    TOwnedImage image;
    FillImage(image, 4, 4, 2, [](int, int, int) { return 1; });
    // Two-channel images are refused, and so is a zeroed TImageData with no pixels.
    EXPECT_EQ(qv::ImageToBitmap(image.data), nullptr);
    const qv::TImageData empty{};
    EXPECT_EQ(qv::ImageToBitmap(empty), nullptr);
}

} // namespace

namespace {

TEST(ImageToBitmap24, RoundTripsThroughBitmapToImage) {
    // Rows of 3, 9, 135 and 390 bytes need 1, 3, 1 and 2 bytes of padding to reach a multiple of
    // 4, so each width exercises a different padding.
    for (int width : {1, 3, 45, 130}) {
        SCOPED_TRACE(width);
        TOwnedImage image;
        auto value = [](int x, int row, int c) { return (x * 31 + row * 17 + c * 101) & 0xFF; };
        FillImage(image, width, 5, 3, value);
        HBITMAP bitmap = qv::ImageToBitmap24(image.data);
        ASSERT_NE(bitmap, nullptr);
        BITMAP described{};
        ASSERT_NE(GetObjectW(bitmap, sizeof described, &described), 0);
        EXPECT_EQ(described.bmBitsPixel, 24);
        qv::TImageData back{};
        ASSERT_TRUE(qv::BitmapToImage(bitmap, back));
        DeleteObject(bitmap);
        EXPECT_EQ(back.Width, width);
        EXPECT_EQ(back.Height, 5);
        EXPECT_EQ(back.Channels, 3);
        EXPECT_EQ(back.Bits, 8);
        EXPECT_EQ(back.Stride, qv::Stride8(width, 3));
        // BitmapToImage allocates the new pixels 128-byte aligned with its own allocator, which is
        // why they are released with AlignedFree below.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(back.Pixels) % 128, 0u);
        for (int row = 0; row < 5; ++row)
            for (int x = 0; x < width; ++x)
                for (int c = 0; c < 3; ++c)
                    ASSERT_EQ(back.Pixels[size_t(row) * back.Stride + x * 3 + c], value(x, row, c));
        qv::AlignedFree(back.Pixels);
    }
}

TEST(ImageToBitmap24, RefusesWhatIsNotAColourImageOrA24BitBitmap) {
    TOwnedImage image;
    FillImage(image, 4, 4, 4, [](int, int, int) { return 1; });
    // Only three-channel images are taken here, so four channels give null.
    EXPECT_EQ(qv::ImageToBitmap24(image.data), nullptr);
    EXPECT_EQ(qv::ImageToBitmap24(qv::TImageData{}), nullptr);
    HBITMAP mono = CreateBitmap(8, 8, 1, 1, nullptr);
    qv::TImageData untouched{};
    // A 1-bit bitmap is not 24-bit. BitmapToImage fails without giving the image any pixels.
    EXPECT_FALSE(qv::BitmapToImage(mono, untouched));
    EXPECT_EQ(untouched.Pixels, nullptr);
    DeleteObject(mono);
    EXPECT_FALSE(qv::BitmapToImage(nullptr, untouched));
}

} // namespace
