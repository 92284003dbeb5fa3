/*
 * Converts one double-byte CP932 code to a UTF-16 unit through iconv. The converter is opened in
 * the constructor and closed in the destructor. A failed open leaves FHandle null, and Decode then
 * returns 0.
 */
#include <iconv.h>

#include "epglib/KanjiCodePage.h"

namespace qv {

namespace {
const iconv_t NoHandle = reinterpret_cast<iconv_t>(-1);
}

TKanjiCodePage::TKanjiCodePage() {
    iconv_t cd = iconv_open("UTF-16LE", "CP932");
    FHandle = cd == NoHandle ? nullptr : cd;
}

TKanjiCodePage::~TKanjiCodePage() {
    if (FHandle) iconv_close(static_cast<iconv_t>(FHandle));
}

char16_t TKanjiCodePage::Decode(uint8_t lead, uint8_t trail) {
    if (!FHandle) return 0;
    char in[2] = {char(lead), char(trail)};
    unsigned char out[4];
    char* src = in;
    char* dst = reinterpret_cast<char*>(out);
    size_t inLeft = 2, outLeft = sizeof out;
    iconv_t cd = static_cast<iconv_t>(FHandle);
    // Resets the shift state so that an earlier failed conversion leaves nothing behind.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    // Exactly one 2-byte unit must be written; no output or a surrogate pair gives 0.
    if (iconv(cd, &src, &inLeft, &dst, &outLeft) == size_t(-1) || outLeft != 2) return 0;
    return char16_t(out[0] | out[1] << 8);
}

} // namespace qv
