/*
 * Draws a caption at three times the requested size into a 24-bit DIB section, then reduces it to
 * a third with the editor's resampler. DrawLarge measures the text with one font and draws it with
 * an antialiased copy of the same description, leaving a one-pixel margin. RenderCaptionFace
 * copies that bitmap into a TImageData and deletes it, then resizes the image, converts it to 8
 * bits per channel and builds the final bitmap, which the caller deletes.
 */
#include "editor/win32/CaptionFace.h"

#include <cmath>

#include "base/AlignedAlloc.h"
#include "base/TextConv.h"
#include "imaging/Imgrw.h"
#include "imaging/Resize.h"
#include "imaging/win32/ImageToBitmap.h"

namespace qv {

namespace {

// The caption at three times its size, antialiased, on a one-pixel margin.
HBITMAP DrawLarge(const std::wstring& text, int size, COLORREF background, HFONT font) {
    LOGFONTW description{};
    // A null font, or one GetObjectW cannot describe, falls back to the stock GUI font's
    // description.
    if (!font || !GetObjectW(font, sizeof description, &description))
        GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof description, &description);
    // Rounded half up and at least 1. Size 12 gives trunc(36.5) = 36, set as lfHeight -36, a
    // character height rather than a cell height. Size 0 gives 1.
    const int height = int(std::trunc(3.0 * size + 0.5));
    description.lfHeight = -(height < 1 ? 1 : height);
    description.lfWidth = 0;
    HFONT measureFont = CreateFontIndirectW(&description);
    // The extent is taken with measureFont, made before lfQuality changes, and the text is drawn
    // with drawFont.
    description.lfQuality = ANTIALIASED_QUALITY;
    HFONT drawFont = CreateFontIndirectW(&description);

    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    HGDIOBJ oldFont = SelectObject(dc, measureFont);
    SIZE extent{};
    GetTextExtentPoint32W(dc, text.c_str(), int(text.size()), &extent);
    SelectObject(dc, drawFont);

    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    // Two pixels wider and higher than the text, which goes at (1,1): one pixel of background on
    // every side.
    info.bmiHeader.biWidth = extent.cx + 2;
    info.bmiHeader.biHeight = extent.cy + 2;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap) {
        HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
        const RECT all{0, 0, extent.cx + 2, extent.cy + 2};
        HBRUSH brush = CreateSolidBrush(background);
        FillRect(dc, &all, brush);
        DeleteObject(brush);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(0, 0, 0));
        TextOutW(dc, 1, 1, text.c_str(), int(text.size()));
        // Makes the pending text output reach the DIB bits before the bitmap is handed on.
        GdiFlush();
        SelectObject(dc, oldBitmap);
    }
    // The original font goes back into the DC before the DC and both fonts are deleted, so neither
    // font is selected when it is deleted.
    SelectObject(dc, oldFont);
    DeleteDC(dc);
    DeleteObject(measureFont);
    DeleteObject(drawFont);
    return bitmap;
}

} // namespace

HBITMAP RenderCaptionFace(const std::string& text, int size, COLORREF background, HFONT font,
                          TResizer& resizer, TMultiThread* pool) {
    const std::wstring wide = Widen(text);
    if (wide.empty()) return nullptr;
    HBITMAP large = DrawLarge(wide, size, background, font);
    if (!large) return nullptr;
    TImageData image{};
    const bool copied = BitmapToImage(large, image);
    DeleteObject(large);
    if (!copied) return nullptr;
    // Each side becomes a third, rounded down, margin included. A 61 by 45 text extent gives a 63
    // by 47 bitmap and a 21 by 15 face. A side below 3 pixels gives 0, and then no face is made.
    const int32_t width = image.Width / 3, height = image.Height / 3;
    HBITMAP face = nullptr;
    if (width > 0 && height > 0 && resizer.Resize(image, width, height, false, pool)) {
        ImageTo8Bit(image, pool);
        face = ImageToBitmap24(image);
    }
    AlignedFree(image.Pixels);
    return face;
}

} // namespace qv
