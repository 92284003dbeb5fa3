// The graphic sets of the ARIB 8-unit code that programme texts use, shared
// by the decoder and by the test-data generator's encoder.
#pragma once

#include <cstdint>
#include <string_view>

namespace qv {

enum class TAribCharset : uint8_t {
    Kanji,        // JIS X 0208 with the additional kanji and symbols (2 bytes)
    JisKanji1,    // JIS compatible kanji plane 1 (2 bytes)
    JisKanji2,    // JIS compatible kanji plane 2 (2 bytes), not decoded
    Symbols,      // the additional symbols (2 bytes)
    Alnum,        // alphanumerics, also the proportional set
    Hiragana,     // also the proportional set
    Katakana,     // also the proportional set
    JisKatakana,  // JIS X 0201 katakana
    Unsupported1, // mosaics and 1-byte DRCS
    Unsupported2, // 2-byte DRCS
};

// The final byte F of a designation escape: the set it names.
TAribCharset AribCharsetOf(uint8_t finalByte, bool twoByte);
inline bool IsTwoByte(TAribCharset set) {
    return set <= TAribCharset::Symbols || set == TAribCharset::Unsupported2;
}

// The final bytes the encoder designates with.
constexpr uint8_t FinalKanji = 0x42, FinalAlnum = 0x4A, FinalHiragana = 0x30, FinalKatakana = 0x31;

// Hiragana and katakana sets, 0x21..0x7E; 0 where the set has nothing.
char16_t HiraganaChar(uint8_t code);
char16_t KatakanaChar(uint8_t code);

// The kanji set's rows 1-84, 94 cells each: the character at (row, cell) is
// entry (row - 1) * 94 + cell - 1, read through code page 932 from its
// shifted code; 0 when undefined. Built at the first call.
const char16_t* KanjiRows();
constexpr int KanjiRowCount = 84, CellCount = 94;
// The reverse, for the encoder: 0 when no row 1-84 holds the character,
// else (row << 8) | cell.
uint16_t KanjiCode(char16_t c);

// The additional kanji (rows 85-86) and symbols (rows 90-94): the
// programme marks as bracketed text ("[字]"); any other cell as its
// character when code page 932 holds it (the app's lists pass through that
// code page), else as a plain text form ("(月)", "1/2") where one is known,
// else as the character itself; empty for cells without a character.
std::u16string_view AdditionalSymbol(int row, int cell);
constexpr size_t MaxAdditionalSymbolLength = 5; // "[PPV]"
constexpr bool IsAdditionalRow(int row) {
    return row == 85 || row == 86 || (row >= 90 && row <= 94);
}
// The reverse by character, for the encoder: (row << 8) | cell of the cell
// whose character starts `text`, 0 when none; *length is set to the length
// of that character (2 for a surrogate pair).
uint16_t AdditionalCharacterCode(std::u16string_view text, size_t* length);
// The reverse: (row << 8) | cell of the symbol whose text starts `text`, 0
// when none does; *length is set to the length of that text.
uint16_t AdditionalSymbolCode(std::u16string_view text, size_t* length);

constexpr char16_t Geta = u'〓'; // what a character that cannot be decoded becomes

} // namespace qv
