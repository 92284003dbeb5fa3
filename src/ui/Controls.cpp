/*
 * Thin wrappers over Win32 calls that create child controls, move their text between UTF-8 and the
 * wide-character API, and measure text.
 */
#include "ui/Controls.h"

#include "base/TextConv.h"

namespace qv {

HWND CreateChild(HWND parent, const wchar_t* cls, const wchar_t* text, DWORD style, DWORD exStyle,
                 int x, int y, int width, int height, int id) {
    return CreateWindowExW(exStyle, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, width, height,
                           parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                           GetModuleHandleW(nullptr), nullptr);
}

std::string GetText(HWND control) {
    const int n = GetWindowTextLengthW(control);
    // One extra element holds the terminator that GetWindowTextW writes; the string is then cut to
    // the count actually copied.
    std::wstring text(size_t(n) + 1, L'\0');
    text.resize(size_t(GetWindowTextW(control, text.data(), n + 1)));
    return Narrow(text);
}

void SetText(HWND control, const std::string& text) {
    SetWindowTextW(control, Widen(text).c_str());
}

SIZE TextExtent(HWND window, HFONT font, const std::wstring& text) {
    HDC dc = GetDC(window);
    HGDIOBJ old = SelectObject(dc, font);
    SIZE size = {};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    // The previous font is selected back before the DC is released.
    SelectObject(dc, old);
    ReleaseDC(window, dc);
    return size;
}

} // namespace qv
