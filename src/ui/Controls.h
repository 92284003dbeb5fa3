// The helpers every window's controls share: making a child control, its
// text as the program keeps text (UTF-8), and the room a text takes.
#pragma once

#include <string>
#include <windows.h>

namespace qv {

// A visible child control of `parent` (WS_CHILD and WS_VISIBLE are added to
// `style`) whose notifications carry `id`.
HWND CreateChild(HWND parent, const wchar_t* cls, const wchar_t* text, DWORD style, DWORD exStyle,
                 int x, int y, int width, int height, int id);

std::string GetText(HWND control);
void SetText(HWND control, const std::string& text);

// The size of `text` drawn in `font` on `window`.
SIZE TextExtent(HWND window, HFONT font, const std::wstring& text);

} // namespace qv
