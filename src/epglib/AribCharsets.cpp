/*
 * Builds lookup tables for the ARIB kanji, kana and additional sets, in both directions. The kanji
 * rows are built once, on first use, by turning each (row, cell) into its shifted code and reading
 * it through TKanjiCodePage; KanjiCode inverts that table into a 65536-entry array. The additional
 * rows merge the included cell list with the programme marks, the marks taking precedence.
 * AdditionalCharacterCode and AdditionalSymbolCode invert those for the encoder. Function-local
 * statics make each table lazy and built once.
 */
#include "epglib/AribCharsets.h"

#include <algorithm>
#include <array>
#include <unordered_map>
#include <utility>
#include <vector>

#include "epglib/KanjiCodePage.h"

namespace qv {

namespace {

// Cells per row: each kanji row takes this many table entries.
constexpr int Rows = CellCount;

// A programme mark: its cell and the bracketed text that it decodes to and is encoded from.
struct TSymbol {
    uint8_t row, cell;
    std::u16string_view text;
};

// Row 90, cells 48-84: the marks programme titles carry.
constexpr TSymbol Symbols[] = {
    {90, 48, u"[HV]"}, {90, 49, u"[SD]"}, {90, 50, u"[P]"},  {90, 51, u"[W]"},   {90, 52, u"[MV]"},
    {90, 53, u"[手]"}, {90, 54, u"[字]"}, {90, 55, u"[双]"}, {90, 56, u"[デ]"},  {90, 57, u"[S]"},
    {90, 58, u"[二]"}, {90, 59, u"[多]"}, {90, 60, u"[解]"}, {90, 61, u"[SS]"},  {90, 62, u"[B]"},
    {90, 63, u"[N]"},  {90, 64, u"■"},    {90, 65, u"●"},    {90, 66, u"[天]"},  {90, 67, u"[交]"},
    {90, 68, u"[映]"}, {90, 69, u"[無]"}, {90, 70, u"[料]"}, {90, 72, u"[前]"},  {90, 73, u"[後]"},
    {90, 74, u"[再]"}, {90, 75, u"[新]"}, {90, 76, u"[初]"}, {90, 77, u"[終]"},  {90, 78, u"[生]"},
    {90, 79, u"[販]"}, {90, 80, u"[声]"}, {90, 81, u"[吹]"}, {90, 82, u"[PPV]"}, {90, 83, u"(秘)"},
    {90, 84, u"ほか"},
};

// Every cell of the additional kanji and symbols that has a character.
struct TAdditionalCell {
    uint8_t row, cell;
    std::u16string_view character; // one code point, perhaps a surrogate pair
    std::u16string_view shown;     // what the decoder gives for it
};

// One array feeds both AdditionalSymbol and AdditionalCharacterCode.
constexpr TAdditionalCell AdditionalCells[] = {
#include "epglib/AribAdditionalCells.inc"
};

using TKanjiTable = std::array<char16_t, KanjiRowCount * Rows>;

// Built on the first call under C++ function-static initialisation, then shared by KanjiRows and
// KanjiCode.
const TKanjiTable& KanjiTable() {
    static const TKanjiTable table = [] {
        TKanjiTable t{};
        TKanjiCodePage codePage;
        for (int row = 1; row <= KanjiRowCount; ++row)
            for (int cell = 1; cell <= Rows; ++cell) {
                // JIS (row + 0x20, cell + 0x20) to its shifted code.
                const int j1 = row + 0x20, j2 = cell + 0x20;
                // Worked case: row 1, cell 1 gives j1 = j2 = 0x21, so s1 = 0x11 + 0x70 = 0x81 and,
                // with j1 odd and j2 below 0x60, s2 = 0x21 + 0x1F = 0x40.
                const uint8_t s1 = uint8_t(((j1 + 1) >> 1) + (j1 <= 0x5E ? 0x70 : 0xB0));
                const uint8_t s2 = uint8_t(j2 + ((j1 & 1) ? (j2 >= 0x60 ? 0x20 : 0x1F) : 0x7E));
                // Cells that the code page leaves undefined stay 0.
                t[(row - 1) * Rows + cell - 1] = codePage.Decode(s1, s2);
            }
        return t;
    }();
    return table;
}

} // namespace

// Any final byte not listed falls to Unsupported1 or Unsupported2, which the decoder shows as
// Geta.
TAribCharset AribCharsetOf(uint8_t finalByte, bool twoByte) {
    if (twoByte) {
        switch (finalByte) {
        case 0x42:
            return TAribCharset::Kanji;
        case 0x39:
            return TAribCharset::JisKanji1;
        case 0x3A:
            return TAribCharset::JisKanji2;
        case 0x3B:
            return TAribCharset::Symbols;
        default:
            return TAribCharset::Unsupported2;
        }
    }
    switch (finalByte) {
    // Two final bytes lead to each of these three sets, the set itself and its proportional form.
    case 0x4A:
    case 0x36:
        return TAribCharset::Alnum;
    case 0x30:
    case 0x37:
        return TAribCharset::Hiragana;
    case 0x31:
    case 0x38:
        return TAribCharset::Katakana;
    case 0x49:
        return TAribCharset::JisKatakana;
    default:
        return TAribCharset::Unsupported1;
    }
}

// Both kana sets end in the same marks after their letters.
constexpr char16_t KanaTail[] = u"ー。「」、・";

char16_t HiraganaChar(uint8_t code) {
    // Codes run consecutively from ぁ, so 0x22 gives あ; 0x74-0x76 and codes outside 0x21-0x7E give
    // 0.
    if (code >= 0x21 && code <= 0x73) return char16_t(u'ぁ' + (code - 0x21));
    if (code == 0x77) return u'ゝ';
    if (code == 0x78) return u'ゞ';
    // 0x79 takes KanaTail[0] and 0x7E takes KanaTail[5], so the terminator is never read.
    if (code >= 0x79 && code <= 0x7E) return KanaTail[code - 0x79];
    return 0;
}

char16_t KatakanaChar(uint8_t code) {
    // Katakana run three codes further than hiragana, up to 0x76.
    if (code >= 0x21 && code <= 0x76) return char16_t(u'ァ' + (code - 0x21));
    if (code == 0x77) return u'ヽ';
    if (code == 0x78) return u'ヾ';
    if (code >= 0x79 && code <= 0x7E) return KanaTail[code - 0x79];
    return 0;
}

const char16_t* KanjiRows() {
    return KanjiTable().data();
}

uint16_t KanjiCode(char16_t c) {
    static const std::vector<uint16_t> reverse = [] {
        std::vector<uint16_t> r(0x10000);
        const TKanjiTable& t = KanjiTable();
        // Walking down the table lets each lower index overwrite, so the lowest (row, cell) of a
        // character is kept; index 95 gives row 2, cell 2, code 0x0202.
        for (size_t i = t.size(); i-- > 0;) // the first code of a character wins
            if (t[i]) r[t[i]] = uint16_t((i / Rows + 1) << 8 | (i % Rows + 1));
        return r;
    }();
    // Every char16_t is in range; a character in no kanji row gives 0.
    return reverse[c];
}

std::u16string_view AdditionalSymbol(int row, int cell) {
    // Rows 85-86 and 90-94 by (row, cell), built once: programme marks over
    // the table's cells.
    using TTable = std::array<std::u16string_view, 7 * CellCount>;
    // Rows 85-86 map to slots 0-1 and rows 90-94 to slots 2-6, so row 90, cell 48 lands at 2 * 94
    // + 47 = 235.
    auto at = [](int r, int c) { return size_t((r >= 90 ? r - 88 : r - 85) * CellCount + c - 1); };
    static const TTable table = [&] {
        TTable t{};
        for (const TAdditionalCell& c : AdditionalCells)
            t[at(c.row, c.cell)] = c.shown;
        // Marks are written after the cells, so they replace whatever a cell gave for the same
        // position.
        for (const TSymbol& m : Symbols)
            t[at(m.row, m.cell)] = m.text;
        return t;
    }();
    // Out-of-range rows and cells return an empty view before any index is formed.
    if (!IsAdditionalRow(row) || cell < 1 || cell > CellCount) return {};
    return table[at(row, cell)];
}

uint16_t AdditionalCharacterCode(std::u16string_view text, size_t* length) {
    static const std::unordered_map<std::u16string_view, uint16_t> codes = [] {
        std::unordered_map<std::u16string_view, uint16_t> map;
        for (const TAdditionalCell& c : AdditionalCells)
            map.emplace(c.character, uint16_t(c.row << 8 | c.cell));
        return map;
    }();
    // Two units are tried first so that a surrogate pair is not matched by its high half; empty
    // text matches nothing and leaves *length unset.
    for (size_t n : {size_t(2), size_t(1)}) { // a surrogate pair first
        if (text.size() < n) continue;
        const auto found = codes.find(text.substr(0, n));
        if (found == codes.end()) continue;
        *length = n;
        return found->second;
    }
    return 0;
}

uint16_t AdditionalSymbolCode(std::u16string_view text, size_t* length) {
    for (const TSymbol& s : Symbols)
        if (text.substr(0, s.text.size()) == s.text) {
            *length = s.text.size();
            return uint16_t(s.row << 8 | s.cell);
        }
    return 0;
}

} // namespace qv
