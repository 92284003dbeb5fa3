// Text to the ARIB 8-unit code, for test data: ASCII as middle-size
// alphanumerics, hiragana through GR, katakana by single shift, half-width
// katakana through a designation, the programme marks ("[字]"), the
// characters of the additional kanji and symbols (髙, Ⅱ, ㈪) and everything
// else through the kanji set; what no set holds becomes "〓".
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace qv {

std::vector<uint8_t> EncodeAribText(std::u16string_view text);

} // namespace qv
