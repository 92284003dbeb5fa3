// What the sleep timer's on-screen display shows and where: its text and
// colours by value, and the full-screen test of TVTest's window. Portable.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace qv {

// "オフタイマー30" for 30 minutes; "オフタイマーなし" for 0 (off). UTF-8.
std::string GetOSDText(int32_t value);

// Colours 0x00BBGGRR: red in the final three minutes, green otherwise. The
// key colour is the text layer's background, made transparent; a dark shade
// of the text colour, so that the text's smoothed edges blend into it.
uint32_t KeyColor(int32_t value);
uint32_t TextColor(int32_t value);

struct TScreenRect {
    int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
};

// A window above TVTest's main window in the Z order.
struct TWindowAbove {
    uint32_t ProcessId = 0;
    bool Visible = false;
    TScreenRect Rect;
};

// TVTest is in full-screen mode when a visible window of its process above
// its main window has exactly the screen's width and height (wherever it
// lies). nextAbove fills in the next window further up and returns false
// when there is none.
bool IsViewerFullScreen(uint32_t viewerProcessId, int32_t screenWidth, int32_t screenHeight,
                        const std::function<bool(TWindowAbove&)>& nextAbove);

constexpr int32_t OSDOffset = 50; // from the viewer's (or the screen's) top-left corner
constexpr int32_t OSDMargin = 16; // left and right of the text

// The display's top-left corner on the screen.
struct TScreenPoint {
    int32_t X = 0, Y = 0;
};
TScreenPoint OSDPosition(bool fullScreen, const TScreenRect& viewerWindow);

} // namespace qv
