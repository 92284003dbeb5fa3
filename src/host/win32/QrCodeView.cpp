/*
 * Paints a TQrCode as black rectangles on a white box, centred, with a white quiet zone and a
 * whole number of pixels per module.
 */
#include "host/win32/QrCodeView.h"

#include <algorithm>

namespace qv {

void DrawQrCode(HDC dc, const RECT& box, const TQrCode& code) {
    FillRect(dc, &box, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    const int side = std::min(box.right - box.left, box.bottom - box.top);
    const int pixels = QrPixelsPerModule(code, side);
    if (pixels == 0) return;
    // Side of the code with its quiet zone: for Size 21 at 4 pixels that is (21 + 2 * QrQuietZone)
    // * 4; half the box's spare width goes on each side, then the quiet zone is skipped to reach
    // module 0.
    const int drawn = (code.Size + 2 * QrQuietZone) * pixels;
    const int left = box.left + (box.right - box.left - drawn) / 2 + QrQuietZone * pixels;
    const int top = box.top + (box.bottom - box.top - drawn) / 2 + QrQuietZone * pixels;
    HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    for (int row = 0; row < code.Size; ++row) {
        // One rectangle for each run of dark modules in the row.
        for (int column = 0; column < code.Size;) {
            if (!code.Dark(row, column)) {
                ++column;
                continue;
            }
            int end = column;
            while (end < code.Size && code.Dark(row, end))
                ++end;
            RECT run = {left + column * pixels, top + row * pixels, left + end * pixels,
                        top + (row + 1) * pixels};
            FillRect(dc, &run, black);
            column = end;
        }
    }
}

} // namespace qv
