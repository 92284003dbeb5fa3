/*
 * Shows errors and warnings as owner-less warning boxes, with the text converted by Widen; errors
 * get the caption "Error".
 */
#include "ui/MessageBoxes.h"

#include <windows.h>

#include "base/TextConv.h"

namespace qv {

void TMessageBoxes::ShowError(const std::string& text) {
    ShowWarning("Error", text);
}

void TMessageBoxes::ShowWarning(const std::string& caption, const std::string& text) {
    MessageBoxW(nullptr, Widen(text).c_str(), Widen(caption).c_str(), MB_OK | MB_ICONWARNING);
}

} // namespace qv
