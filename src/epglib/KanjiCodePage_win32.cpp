/*
 * Converts one double-byte code through MultiByteToWideChar with code page 932, keeping no state.
 */
#include <windows.h>

#include "epglib/KanjiCodePage.h"

namespace qv {

TKanjiCodePage::TKanjiCodePage() = default;
TKanjiCodePage::~TKanjiCodePage() = default;

char16_t TKanjiCodePage::Decode(uint8_t lead, uint8_t trail) {
    const char in[2] = {char(lead), char(trail)};
    wchar_t out[2];
    // Invalid bytes fail because of the flag; any result other than one unit gives 0.
    if (MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, in, 2, out, 2) != 1) return 0;
    return char16_t(out[0]);
}

} // namespace qv
