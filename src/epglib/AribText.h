// ARIB 8-unit text (programme titles and descriptions) to UTF-16.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace qv {

// Designations and invocations (locking and single shifts, escape
// sequences) are followed; kanji, alphanumerics, hiragana, katakana, JIS X
// 0201 katakana and the proportional sets are decoded, the additional kanji
// and symbols as AdditionalSymbol gives them (programme marks as bracketed
// text, "[字]"), anything else as "〓". A single shift covers the next
// left-half character. Alphanumerics come out as ASCII after the middle- or
// small-size control and as full-width forms at normal size. Other controls
// are dropped with their parameters. Truncated input ends the text.
std::u16string DecodeAribText(const uint8_t* data, size_t size);
// The same, appended to `out`.
void AppendAribText(const uint8_t* data, size_t size, std::u16string& out);

} // namespace qv
