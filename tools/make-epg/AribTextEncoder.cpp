/*
 * Encodes UTF-16 text into ARIB bytes one character at a time. The encoder tracks which of G0 or
 * G1 is invoked into GL and whether middle size is on. It emits a locking shift or a size control
 * only when a character needs a change. Additional symbols and additional characters are tried
 * first, and each reports how many code units it matched. Everything else goes through Character.
 */
#include "AribTextEncoder.h"

#include "epglib/AribCharsets.h"

namespace qv {

namespace {

constexpr uint8_t LS0 = 0x0F, LS1 = 0x0E, SS3 = 0x1D, ESC = 0x1B, SP = 0x20, MSZ = 0x89, NSZ = 0x8A;

// The decoder's initial state is kept throughout: G0 kanji, G1 alphanumerics,
// G2 hiragana (in GR), G3 katakana.
class TAribEncoder {
  public:
    std::vector<uint8_t> Run(std::u16string_view text) {
        for (size_t i = 0; i < text.size();) {
            size_t length = 1;
            // A zero return means no match. A match can span several code units, so i advances by
            // the length the lookup sets.
            if (const uint16_t code = AdditionalSymbolCode(text.substr(i), &length))
                Kanji(code);
            else if (const uint16_t cell = AdditionalCharacterCode(text.substr(i), &length))
                Kanji(cell);
            else
                Character(text[i]);
            i += length;
        }
        // The output is moved out, so each encoder runs once, as EncodeAribText does with a fresh
        // one.
        return std::move(FOut);
    }

  private:
    void Character(char16_t c) {
        // Backslash and tilde are excluded from G1 and fall through to the kanji set.
        if (c > 0x20 && c < 0x7F && c != u'\\' && c != u'~') {
            Size(true);
            Invoke(1);
            FOut.push_back(uint8_t(c));
        } else if (c == u' ' || c == u'\u3000') {
            // Both spaces are the same SP byte: an ASCII space switches to middle size and an
            // ideographic space to normal size.
            Size(c == u' ');
            FOut.push_back(SP);
        } else if (c >= u'ぁ' && c <= u'ん') {
            // Hiragana goes to G2 through GR with the high bit set, for example "ぁ" becomes 0xA1.
            FOut.push_back(uint8_t(0x80 | (0x21 + c - u'ぁ')));
        } else if (c >= u'ァ' && c <= u'ヶ') {
            FOut.insert(FOut.end(), {SS3, uint8_t(0x21 + c - u'ァ')});
        } else if (c >= u'｡' && c <= u'ﾟ') { // G3 briefly holds JIS X 0201 katakana
            // G3 is redesignated to katakana right after the one character, so later SS3 bytes
            // still reach katakana.
            FOut.insert(FOut.end(),
                        {ESC, 0x2B, 0x49, SS3, uint8_t(0x21 + c - u'｡'), ESC, 0x2B, FinalKatakana});
        } else {
            const uint16_t code = KanjiCode(c);
            // A character that has no kanji code is written as Geta's code.
            Kanji(code ? code : KanjiCode(Geta));
        }
    }

    void Kanji(uint16_t rowCell) {
        Invoke(0);
        // Row and cell are each offset by 0x20, for example rowCell 0x0110 gives 0x21 0x30.
        FOut.push_back(uint8_t(0x20 + (rowCell >> 8)));
        FOut.push_back(uint8_t(0x20 + (rowCell & 0xFF)));
    }

    void Invoke(int g) {
        if (FGL == g) return;
        FOut.push_back(g == 0 ? LS0 : LS1);
        FGL = g;
    }

    void Size(bool half) {
        if (FHalf == half) return;
        FOut.push_back(half ? MSZ : NSZ);
        FHalf = half;
    }

    std::vector<uint8_t> FOut;
    // These start values match the decoder's state. The first ASCII character therefore emits LS1
    // and MSZ, while kanji needs neither.
    int FGL = 0;
    bool FHalf = false;
};

} // namespace

std::vector<uint8_t> EncodeAribText(std::u16string_view text) {
    return TAribEncoder().Run(text);
}

} // namespace qv
