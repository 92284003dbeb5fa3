#include "osd/OSDFrm2.h"

#include <string>

#include "base/TextConv.h"
#include "osd/OSDFrm.h"
#include "osd/OSDText.h"

namespace qv {

namespace {

const wchar_t kClassName[] = L"TOSDForm2";
constexpr BYTE DesignBlendValue = 0;
constexpr BYTE PaintedBlendValue = 255; // opaque: the text at full strength
constexpr int FontPoints = 50;

} // namespace

HFONT CreateOSDFont() {
    HDC screen = GetDC(nullptr);
    const int height = -MulDiv(FontPoints, GetDeviceCaps(screen, LOGPIXELSY), 72);
    ReleaseDC(nullptr, screen);
    return CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH,
                       L"Tahoma");
}

TOSDForm2::TOSDForm2(TOSDForm& box) : FBox(box) {
    RegisterWindowClass(kClassName, nullptr);
    CreateHandle(kClassName, L"OSDForm2", WS_POPUP,
                 WS_EX_LAYERED | WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, 0, 0, 64, 64,
                 box.Handle());
    SetLayeredWindowAttributes(Handle(), 0, DesignBlendValue, LWA_ALPHA);
}

void TOSDForm2::Show() {
    ShowWindow(Handle(), SW_SHOWNOACTIVATE);
}

void TOSDForm2::Repaint() {
    InvalidateRect(Handle(), nullptr, FALSE);
    UpdateWindow(Handle());
}

void TOSDForm2::FormPaint() {
    if (!FBox.Painted()) {
        // Not sized yet: stay invisible; the box's first paint repaints this layer.
        ValidateRect(Handle(), nullptr);
        return;
    }
    const SIZE size = FBox.ClientSize();
    RECT now = {};
    GetClientRect(Handle(), &now);
    if (now.right != size.cx || now.bottom != size.cy) {
        SetWindowPos(Handle(), nullptr, 0, 0, size.cx, size.cy,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        InvalidateRect(Handle(), nullptr, FALSE);
    }
    const int32_t value = FBox.Value();
    const COLORREF key = KeyColor(value);
    const std::wstring text = Widen(GetOSDText(value));

    PAINTSTRUCT ps;
    HDC dc = BeginPaint(Handle(), &ps);
    RECT all = {0, 0, size.cx, size.cy};
    HBRUSH background = CreateSolidBrush(key);
    FillRect(dc, &all, background);
    DeleteObject(background);
    HFONT font = CreateOSDFont();
    HGDIOBJ old = SelectObject(dc, font);
    SetTextColor(dc, TextColor(value));
    SetBkMode(dc, TRANSPARENT);
    SetLayeredWindowAttributes(Handle(), key, PaintedBlendValue, LWA_COLORKEY | LWA_ALPHA);
    TextOutW(dc, OSDMargin, 0, text.c_str(), static_cast<int>(text.size()));
    SelectObject(dc, old);
    DeleteObject(font);
    EndPaint(Handle(), &ps);
    // Above the black box, whatever came up since.
    SetWindowPos(Handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

LRESULT TOSDForm2::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_PAINT:
        FormPaint();
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_MOUSEACTIVATE:
        return MA_NOACTIVATE;
    }
    return TForm::HandleMessage(msg, wParam, lParam);
}

} // namespace qv
