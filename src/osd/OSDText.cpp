/*
 * Decides the display's text, colours and position, and makes the full-screen test, without any
 * window calls.
 */
#include "osd/OSDText.h"

namespace qv {

namespace {

bool FinalMinutes(int32_t value) {
    // The range is inclusive: 1, 2 and 3 are final, while 0 (off) and 4 are not.
    return value >= 1 && value <= 3;
}

} // namespace

std::string GetOSDText(int32_t value) {
    if (value == 0) return "オフタイマーなし";
    return "オフタイマー" + std::to_string(value);
}

uint32_t KeyColor(int32_t value) {
    return FinalMinutes(value) ? 0x000066 : 0x006600;
}

uint32_t TextColor(int32_t value) {
    return FinalMinutes(value) ? 0x0000FF : 0x00FF00;
}

bool IsViewerFullScreen(uint32_t viewerProcessId, int32_t screenWidth, int32_t screenHeight,
                        const std::function<bool(TWindowAbove&)>& nextAbove) {
    TWindowAbove w;
    while (nextAbove(w)) {
        // Windows of other processes and hidden ones are passed over, and the walk goes on towards
        // the top.
        if (w.ProcessId != viewerProcessId || !w.Visible) continue;
        // In 64 bits: a rectangle from a misbehaving window may span more than int32.
        if (int64_t(w.Rect.Right) - w.Rect.Left == screenWidth &&
            int64_t(w.Rect.Bottom) - w.Rect.Top == screenHeight)
            return true;
    }
    return false;
}

TScreenPoint OSDPosition(bool fullScreen, const TScreenRect& viewerWindow) {
    // Full screen gives (50, 50) whatever the rectangle; a viewer at (100, 200) gives (150, 250).
    if (fullScreen) return {OSDOffset, OSDOffset};
    return {viewerWindow.Left + OSDOffset, viewerWindow.Top + OSDOffset};
}

} // namespace qv
