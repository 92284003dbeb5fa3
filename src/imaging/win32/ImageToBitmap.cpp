/*
 * Converts between the program's images and 24-bit GDI bitmaps, rows bottom row first in both
 * directions. ImageToBitmap has GDI draw 1-, 3- or 4-channel 8-bit rows into a new 24-bit DIB
 * section through a memory DC, with a gray colour table serving single-channel rows. BitmapToImage
 * reads a bitmap's rows through GetDIBits into a temporary buffer and repacks them into an aligned
 * block with the program's stride, and ImageToBitmap24 copies 3-channel rows straight into a new
 * DIB section's bits.
 */
#include "imaging/win32/ImageToBitmap.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/AlignedAlloc.h"

namespace qv {

namespace {

// A bitmap header with room for a 256-entry colour table.
struct TBitmapHeader {
    BITMAPINFOHEADER header;
    // The colour table directly follows the header, as BITMAPINFO lays it out, so the struct can
    // be passed as a BITMAPINFO.
    RGBQUAD colours[256];
};

// The image's rows as GDI sees them: bottom row first, rows `stride` bytes
// apart, which GDI derives from a width of stride ÷ channels pixels.
void DescribeImage(const TImageData& image, TBitmapHeader& info) {
    ZeroMemory(&info, sizeof info);
    info.header.biSize = sizeof(BITMAPINFOHEADER);
    info.header.biWidth = image.Stride / image.Channels;
    info.header.biHeight = image.Height; // positive: bottom-up
    info.header.biPlanes = 1;
    info.header.biBitCount = WORD(image.Channels * 8);
    info.header.biCompression = BI_RGB;
    info.header.biSizeImage = DWORD(image.Stride) * DWORD(image.Height);
    // 8-bit rows index a colour table: a gray ramp shows gray pictures as they are.
    if (image.Channels == 1) {
        info.header.biClrUsed = 256;
        for (int i = 0; i < 256; ++i)
            info.colours[i] = RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
    }
}

} // namespace

HBITMAP ImageToBitmap(const TImageData& image) {
    const bool drawable = image.Pixels && image.Width > 0 && image.Height > 0 && image.Bits == 8 &&
                          (image.Channels == 1 || image.Channels == 3 || image.Channels == 4);
    if (!drawable) return nullptr;
    BITMAPINFO target{};
    target.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    target.bmiHeader.biWidth = image.Width;
    target.bmiHeader.biHeight = image.Height;
    target.bmiHeader.biPlanes = 1;
    target.bmiHeader.biBitCount = 24;
    target.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    // The target is 24-bit whatever the source, so GDI converts the channels from the source
    // description.
    HBITMAP bitmap = CreateDIBSection(nullptr, &target, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap) return nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    // The bitmap is selected into a memory DC for SetDIBitsToDevice to draw into, and the previous
    // object is selected back before the DC is deleted.
    HGDIOBJ old = SelectObject(dc, bitmap);
    TBitmapHeader source;
    DescribeImage(image, source);
    // Width columns of Height rows are drawn, starting from the bottom row.
    SetDIBitsToDevice(dc, 0, 0, DWORD(image.Width), DWORD(image.Height), 0, 0, 0,
                      UINT(image.Height), image.Pixels,
                      reinterpret_cast<const BITMAPINFO*>(&source), DIB_RGB_COLORS);
    SelectObject(dc, old);
    DeleteDC(dc);
    return bitmap;
}

} // namespace qv

namespace qv {

namespace {

BITMAPINFO Describe24(int32_t width, int32_t height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height; // bottom-up, as TImageData stores rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

// A 24-bit bitmap's rows are width x 3 bytes rounded up to a multiple of 4 apart.
size_t BitmapStride(int32_t width) {
    return (size_t(width) * 3 + 3) & ~size_t(3);
}

} // namespace

bool BitmapToImage(HBITMAP bitmap, TImageData& image) {
    BITMAP described{};
    if (!bitmap || !GetObjectW(bitmap, sizeof described, &described) ||
        described.bmBitsPixel != 24 || described.bmWidth <= 0 || described.bmHeight <= 0 ||
        described.bmWidth > 0x7FFFFF / 3)
        return false;
    const int32_t width = described.bmWidth, height = described.bmHeight;
    const int32_t stride = Stride8(width, 3);
    // Rows rounded up to a multiple of 4: height 701 allocates 704 rows.
    const size_t rows = (size_t(height) + 3) & ~size_t(3);
    // Refuses a block size whose product would overflow size_t.
    if (rows > SIZE_MAX / size_t(stride)) return false;
    auto* pixels = static_cast<uint8_t*>(AlignedAlloc(size_t(stride) * rows, 128));
    if (!pixels) return false;
    // GetDIBits writes rows padded to 4 bytes, so they go to a temporary buffer and are repacked
    // to the program's stride below.
    std::vector<uint8_t> bits(BitmapStride(width) * size_t(height));
    BITMAPINFO info = Describe24(width, height);
    HDC dc = CreateCompatibleDC(nullptr);
    // GetDIBits returns the rows it copied; anything short of the full height fails and frees the
    // block.
    const int copied = GetDIBits(dc, bitmap, 0, UINT(height), bits.data(), &info, DIB_RGB_COLORS);
    DeleteDC(dc);
    if (copied != height) {
        AlignedFree(pixels);
        return false;
    }
    for (int32_t row = 0; row < height; ++row)
        std::memcpy(pixels + size_t(row) * stride, bits.data() + BitmapStride(width) * row,
                    size_t(width) * 3);
    // The image is assigned only after success, so on every failure it stays untouched.
    image = TImageData{pixels, width, height, stride, 3, 8};
    return true;
}

HBITMAP ImageToBitmap24(const TImageData& image) {
    if (!image.Pixels || image.Width <= 0 || image.Height <= 0 || image.Channels != 3 ||
        image.Bits != 8 || image.Stride < image.Width * 3)
        return nullptr;
    BITMAPINFO info = Describe24(image.Width, image.Height);
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap) return nullptr;
    // DIB rows are padded to 4 bytes while the image's rows are Stride apart, so each row is
    // copied on its own: width 5 gives 16-byte DIB rows of which 15 bytes are copied.
    const size_t stride = BitmapStride(image.Width);
    for (int32_t row = 0; row < image.Height; ++row)
        std::memcpy(static_cast<uint8_t*>(bits) + stride * row,
                    image.Pixels + size_t(image.Stride) * row, size_t(image.Width) * 3);
    // Completes pending GDI work before the bitmap, written directly through its bits, is handed
    // out.
    GdiFlush();
    return bitmap;
}

} // namespace qv
