// A small modal box that asks for one line of text.
#pragma once

#include <string>
#include <windows.h>

namespace qv {

// Shows `caption` with `prompt` above an edit holding `text`; true, with
// `text` replaced, when the user confirms with OK or Enter.
bool InputQuery(HWND owner, HFONT font, const std::string& caption, const std::string& prompt,
                std::string& text);

} // namespace qv
