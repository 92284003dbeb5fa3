#include "imaging/win32/ImageToBitmap.h"

namespace qv {

namespace {

// A bitmap header with room for a 256-entry colour table.
struct TBitmapHeader {
    BITMAPINFOHEADER header;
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
    HBITMAP bitmap = CreateDIBSection(nullptr, &target, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap) return nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    TBitmapHeader source;
    DescribeImage(image, source);
    SetDIBitsToDevice(dc, 0, 0, DWORD(image.Width), DWORD(image.Height), 0, 0, 0,
                      UINT(image.Height), image.Pixels,
                      reinterpret_cast<const BITMAPINFO*>(&source), DIB_RGB_COLORS);
    SelectObject(dc, old);
    DeleteDC(dc);
    return bitmap;
}

} // namespace qv
