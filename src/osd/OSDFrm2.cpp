/*
 * Paints the display's text layer, copying its size and value from the box it belongs to. It
 * paints nothing until the box has painted once.
 */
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

} // namespace

TOSDForm2::TOSDForm2(TOSDForm& box) : FBox(box) {
    CreateLayer(kClassName, L"OSDForm2", box.Handle(), DesignBlendValue);
}

void TOSDForm2::Show() {
    ShowWindow(Handle(), SW_SHOWNOACTIVATE);
}

void TOSDForm2::Repaint() {
    InvalidateRect(Handle(), nullptr, FALSE);
    UpdateWindow(Handle());
}

void TOSDForm2::FormPaint() {
    // Validating the region ends this WM_PAINT, which Windows would otherwise keep sending.
    if (!FBox.Painted()) {
        // Not sized yet: stay invisible; the box's first paint repaints this layer.
        ValidateRect(Handle(), nullptr);
        return;
    }
    // SetClientSize invalidates only when the size differs, so repeated paints at the same size do
    // not loop.
    const SIZE size = FBox.ClientSize();
    SetClientSize(size);
    const int32_t value = FBox.Value();
    // The background is filled with the key colour, which LWA_COLORKEY makes transparent, so only
    // the text shows.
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
    // Alpha 255 replaces the creation value 0, making the text visible from this first sized paint
    // on.
    SetLayeredWindowAttributes(Handle(), key, PaintedBlendValue, LWA_COLORKEY | LWA_ALPHA);
    TextOutW(dc, OSDMargin, 0, text.c_str(), static_cast<int>(text.size()));
    SelectObject(dc, old);
    DeleteObject(font);
    EndPaint(Handle(), &ps);
    // Above the black box, whatever came up since.
    SetWindowPos(Handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

} // namespace qv
