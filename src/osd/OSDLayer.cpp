/*
 * Creates the display's layered popup windows, sizes them and routes their painting to FormPaint;
 * it also makes the font both layers share.
 */
#include "osd/OSDLayer.h"

namespace qv {

namespace {

constexpr int FontPoints = 50;
// Any size will do before the first paint sizes the window; an empty one
// would never be painted.
constexpr int InitialSize = 64;

} // namespace

HFONT CreateOSDFont() {
    HDC screen = GetDC(nullptr);
    // A negative height asks for the character height; 50 points at 96 dpi is MulDiv(50, 96, 72) =
    // 67 pixels.
    const int height = -MulDiv(FontPoints, GetDeviceCaps(screen, LOGPIXELSY), 72);
    ReleaseDC(nullptr, screen);
    return CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH,
                       L"Tahoma");
}

void TOSDLayer::CreateLayer(const wchar_t* className, const wchar_t* caption, HWND owner,
                            BYTE blendValue) {
    RegisterWindowClass(className, nullptr);
    CreateHandle(className, caption, WS_POPUP,
                 WS_EX_LAYERED | WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, 0, 0,
                 InitialSize, InitialSize, owner);
    // A WS_EX_LAYERED window is not drawn at all until its attributes are set like this.
    SetLayeredWindowAttributes(Handle(), 0, blendValue, LWA_ALPHA);
}

SIZE TOSDLayer::ClientSizeOf() const {
    RECT r = {};
    GetClientRect(Handle(), &r);
    return {r.right, r.bottom};
}

void TOSDLayer::SetClientSize(SIZE size) {
    const SIZE now = ClientSizeOf();
    // Returning early matters because the paint handlers call this; an unconditional invalidation
    // would make every paint queue another.
    if (now.cx == size.cx && now.cy == size.cy) return;
    SetWindowPos(Handle(), nullptr, 0, 0, size.cx, size.cy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    InvalidateRect(Handle(), nullptr, FALSE);
}

LRESULT TOSDLayer::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_PAINT:
        FormPaint();
        return 0;
    case WM_ERASEBKGND:
        // Returning nonzero reports the background as erased, so nothing is drawn before the paint
        // fills the window.
        return 1; // the paint covers everything
    case WM_MOUSEACTIVATE:
        return MA_NOACTIVATE; // a click leaves the focus with TVTest
    }
    // Every other message gets the base form's handling.
    return TForm::HandleMessage(msg, wParam, lParam);
}

} // namespace qv
