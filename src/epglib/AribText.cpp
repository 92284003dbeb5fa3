#include "epglib/AribText.h"

#include <algorithm>
#include <memory>

#include "epglib/AribCharsets.h"

namespace qv {

namespace {

// C0 and C1 controls that matter here.
constexpr uint8_t LS1 = 0x0E, LS0 = 0x0F, PAPF = 0x16, SS2 = 0x19, ESC = 0x1B, APS = 0x1C,
                  SS3 = 0x1D, SP = 0x20;
constexpr uint8_t SSZ = 0x88, MSZ = 0x89, NSZ = 0x8A, SZX = 0x8B, COL = 0x90, FLC = 0x91,
                  CDC = 0x92, POL = 0x93, WMM = 0x94, MACRO = 0x95, HLC = 0x97, RPC = 0x98,
                  CSI = 0x9B, TIME = 0x9D;

// A byte gives at most MaxCharsPerByte characters: a 2-byte code at most
// MaxAdditionalSymbolLength, any other byte at most one.
constexpr size_t MaxCharsPerByte = (MaxAdditionalSymbolLength + 1) / 2;

// The hiragana and katakana sets by code 0x21-0x7E, built once.
struct TKanaTables {
    char16_t Hiragana[0x80], Katakana[0x80];
    TKanaTables() {
        for (int c = 0; c < 0x80; ++c) {
            Hiragana[c] = HiraganaChar(uint8_t(c));
            Katakana[c] = KatakanaChar(uint8_t(c));
        }
    }
};

const TKanaTables& KanaTables() {
    static const TKanaTables tables;
    return tables;
}

// Writes into a buffer of size * MaxCharsPerByte characters: no check per
// character.
class TAribDecoder {
  public:
    TAribDecoder(const uint8_t* data, size_t size, char16_t* out)
        : FData(data), FEnd(data + size), FPut(out) {}

    // The end of what was written.
    char16_t* Run() {
        while (FData < FEnd) {
            const uint8_t b = *FData++;
            if (FSingleShift < 0 && QuickCharacter(b)) continue;
            if ((b >= 0x21 && b <= 0x7E) || (b >= 0xA1 && b <= 0xFE))
                Character(b);
            else if (b == SP)
                Put(FHalfWidth ? u' ' : u'\u3000');
            else if (b < 0x20)
                Control0(b);
            else if (b >= 0x80 && b < 0xA0)
                Control1(b);
            // DEL, 0xA0 and 0xFF are no characters.
        }
        return FPut;
    }

  private:
    // What programme texts mostly hold, kanji through GL and hiragana
    // through GR, without a single shift: decoded here, or false.
    bool QuickCharacter(uint8_t b) {
        if (b >= 0x21 && b <= 0x7E) {
            if (FG[FGL] != TAribCharset::Kanji || FData >= FEnd) return false;
            const int row = b - 0x20, cell = (*FData & 0x7F) - 0x20;
            if (row > KanjiRowCount || cell < 1 || cell > CellCount) return false;
            const char16_t c = FKanji[(row - 1) * CellCount + cell - 1];
            if (!c) return false;
            ++FData;
            Put(c);
            return true;
        }
        if (b < 0xA1 || b > 0xFE || FG[FGR] != TAribCharset::Hiragana) return false;
        const char16_t c = FKana.Hiragana[b & 0x7F];
        if (!c) return false;
        Put(c);
        return true;
    }

    void Put(char16_t c) { *FPut++ = c; }
    void Put(std::u16string_view text) {
        std::copy(text.begin(), text.end(), FPut);
        FPut += text.size();
    }

    // Past a control's parameters; a cut-off one ends the text.
    void Skip(size_t n) { FData += std::min(n, size_t(FEnd - FData)); }
    uint8_t Next() { return FData < FEnd ? *FData++ : 0; }

    void Character(uint8_t b) {
        // A single shift stands in for GL only: a right-half character
        // between it and the next left-half one is read through GR.
        int set = b & 0x80 ? FGR : FGL;
        if (FSingleShift >= 0 && !(b & 0x80)) {
            set = FSingleShift;
            FSingleShift = -1;
        }
        const TAribCharset charset = FG[set];
        const uint8_t c1 = b & 0x7F;
        if (IsTwoByte(charset)) {
            if (FData >= FEnd) return;
            const uint8_t c2 = *FData++ & 0x7F;
            TwoByte(charset, c1 - 0x20, c2 - 0x20);
        } else {
            OneByte(charset, c1);
        }
    }

    void OneByte(TAribCharset set, uint8_t c) {
        char16_t out = 0;
        switch (set) {
        case TAribCharset::Alnum:
            if (FHalfWidth)
                out = c == 0x5C ? u'¥' : c == 0x7E ? u'‾' : char16_t(c);
            else
                out = c == 0x5C ? u'￥' : c == 0x7E ? u'￣' : char16_t(u'！' + (c - 0x21));
            break;
        case TAribCharset::Hiragana:
            out = FKana.Hiragana[c];
            break;
        case TAribCharset::Katakana:
            out = FKana.Katakana[c];
            break;
        case TAribCharset::JisKatakana:
            if (c <= 0x5F) out = char16_t(u'｡' + (c - 0x21));
            break;
        default:
            break;
        }
        Put(out ? out : Geta);
    }

    void TwoByte(TAribCharset set, int row, int cell) {
        if (set == TAribCharset::Kanji || set == TAribCharset::JisKanji1 ||
            set == TAribCharset::Symbols) {
            if (IsAdditionalRow(row)) {
                const std::u16string_view symbol = AdditionalSymbol(row, cell);
                if (!symbol.empty()) {
                    Put(symbol);
                    return;
                }
            } else if (set != TAribCharset::Symbols && row >= 1 && row <= KanjiRowCount &&
                       cell >= 1 && cell <= CellCount) {
                if (const char16_t c = FKanji[(row - 1) * CellCount + cell - 1]) {
                    Put(c);
                    return;
                }
            }
        }
        Put(Geta);
    }

    void Control0(uint8_t b) {
        switch (b) {
        case LS0:
            FGL = 0;
            break;
        case LS1:
            FGL = 1;
            break;
        case SS2:
            FSingleShift = 2;
            break;
        case SS3:
            FSingleShift = 3;
            break;
        case ESC:
            Escape();
            break;
        case PAPF:
            Skip(1);
            break;
        case APS:
            Skip(2);
            break;
        default:
            break; // dropped
        }
    }

    void Control1(uint8_t b) {
        switch (b) {
        case SSZ:
        case MSZ:
            FHalfWidth = true;
            break;
        case NSZ:
            FHalfWidth = false;
            break;
        case SZX:
            FHalfWidth = false;
            Skip(1);
            break;
        case COL:
        case CDC:
            if (Next() == 0x20) Skip(1);
            break;
        case FLC:
        case POL:
        case WMM:
        case HLC:
        case RPC:
            Skip(1);
            break;
        case MACRO:
            Macro();
            break;
        case CSI: // parameters up to the final byte
            while (FData < FEnd && !(*FData >= 0x40 && *FData <= 0x6F))
                ++FData;
            Skip(1);
            break;
        case TIME:
            Skip(2);
            break;
        default:
            break; // colours and the like: dropped
        }
    }

    // A macro definition is skipped up to its end (MACRO 0x4F).
    void Macro() {
        const uint8_t p = Next();
        if (p != 0x40 && p != 0x41) return;
        while (FData + 1 < FEnd && !(FData[0] == MACRO && FData[1] == 0x4F))
            ++FData;
        Skip(2);
    }

    // Invocations by escape (LS2, LS3, LS1R, LS2R, LS3R) and designations.
    void Escape() {
        const uint8_t b = Next();
        if (b == 0x6E || b == 0x6F)
            FGL = b - 0x6C;
        else if (b >= 0x7C && b <= 0x7E)
            FGR = 0x7F - b;
        else if (b == 0x24)
            Designate(true);
        else if (b >= 0x28 && b <= 0x2B)
            Designate(false, b - 0x28);
    }

    // ESC [0x24] (0x28..0x2B) [0x20] F; a 2-byte set without the middle
    // byte goes to G0.
    void Designate(bool twoByte, int g = -1) {
        uint8_t b = Next();
        if (g < 0) {
            if (b >= 0x28 && b <= 0x2B) {
                g = b - 0x28;
                b = Next();
            } else {
                g = 0;
            }
        }
        if (b == 0x20) { // DRCS
            Next();
            FG[g] = twoByte ? TAribCharset::Unsupported2 : TAribCharset::Unsupported1;
            return;
        }
        if (b == 0) return; // truncated
        FG[g] = AribCharsetOf(b, twoByte);
    }

    const uint8_t* FData;
    const uint8_t* const FEnd;
    const char16_t* const FKanji = KanjiRows();
    char16_t* FPut;
    const TKanaTables& FKana = KanaTables();
    TAribCharset FG[4] = {TAribCharset::Kanji, TAribCharset::Alnum, TAribCharset::Hiragana,
                          TAribCharset::Katakana};
    int FGL = 0, FGR = 2;
    int FSingleShift = -1;
    bool FHalfWidth = false;
};

} // namespace

void AppendAribText(const uint8_t* data, size_t size, std::u16string& out) {
    constexpr size_t OnStack = 256; // a title or a short text
    char16_t stack[OnStack * MaxCharsPerByte];
    std::unique_ptr<char16_t[]> heap;
    char16_t* buffer = stack;
    if (size > OnStack) {
        heap.reset(new char16_t[size * MaxCharsPerByte]);
        buffer = heap.get();
    }
    const char16_t* end = TAribDecoder(data, size, buffer).Run();
    out.append(buffer, size_t(end - buffer));
}

std::u16string DecodeAribText(const uint8_t* data, size_t size) {
    std::u16string out;
    AppendAribText(data, size, out);
    return out;
}

} // namespace qv
