/*
 * Checks the ARIB broadcast text decoder against byte strings with known results, and checks the
 * encoder through round trips. Each table case is decoded, and its UTF-16 result is converted to
 * UTF-8 for comparison. The round trips run text through EncodeAribText and back; text no set
 * holds becomes 〓, and some additional symbols return in a plainer form. Two loops bound the
 * output: each additional cell is checked against MaxAdditionalSymbolLength, and a sweep over
 * three-byte inputs must decode to at most 10 units.
 */
#include <gtest/gtest.h>

#include "AribTextEncoder.h"
#include "base/TextConv.h"
#include "epglib/AribCharsets.h"
#include "epglib/AribText.h"

using namespace qv;

namespace {

// Converts the decoder's UTF-16 output to UTF-8 so that it compares directly with the string
// literals in the cases.
std::string Decode(const std::vector<uint8_t>& bytes) {
    return Utf16ToUtf8(DecodeAribText(bytes.data(), bytes.size()));
}

struct TDecodeCase {
    const char* What;
    std::vector<uint8_t> Bytes;
    const char* Expected;
};

// Results hold 〓 where the decoder has no character. Input cut inside a character, escape or
// parameter keeps what was decoded before the cut, while a macro without an end loses everything
// after it.
const TDecodeCase DecodeCases[] = {
    {"kanji in G0, the initial GL", {0x34, 0x41, 0x3B, 0x7A}, "漢字"},
    {"hiragana in G2, the initial GR", {0xA2, 0xA4, 0xC8}, "あいと"},
    {"hiragana marks", {0xF9, 0xFA, 0xFE}, "ー。・"},
    {"alphanumerics at normal size are full-width", {0x0E, 0x41, 0x31, 0x5C, 0x7E}, "Ａ１￥￣"},
    {"alphanumerics at middle size are ASCII", {0x89, 0x0E, 0x41, 0x62, 0x20, 0x5C}, "Ab ¥"},
    {"small size too, and normal size again", {0x88, 0x0E, 0x41, 0x8A, 0x41}, "AＡ"},
    {"space at normal size is full-width", {0x34, 0x41, 0x20, 0x34, 0x41}, "漢\u3000漢"},
    {"single shift 3: one katakana, then kanji again", {0x1D, 0x22, 0x34, 0x41}, "ア漢"},
    {"single shift 2 takes GL for one character", {0x19, 0x22, 0x34, 0x41}, "あ漢"},
    {"locking shift 1 and back with 0", {0x0E, 0x89, 0x41, 0x0F, 0x34, 0x41}, "A漢"},
    {"LS2 and LS3 by escape", {0x1B, 0x6E, 0x22, 0x1B, 0x6F, 0x22}, "あア"},
    {"LS1R, LS3R by escape", {0x89, 0x1B, 0x7E, 0xC1, 0x1B, 0x7C, 0xA2}, "Aア"},
    {"a 1-byte set designated into G0", {0x89, 0x1B, 0x28, 0x4A, 0x41, 0x42}, "AB"},
    {"a 2-byte set designated into G1", {0x1B, 0x24, 0x29, 0x42, 0x0E, 0x48, 0x56}, "番"},
    {"2-byte set into G0 without the middle byte",
     {0x1B, 0x28, 0x4A, 0x1B, 0x24, 0x42, 0x41, 0x48},
     "組"},
    {"JIS X 0201 katakana", {0x1B, 0x29, 0x49, 0x0E, 0x31, 0x5F, 0x21}, "ｱﾟ｡"},
    {"proportional sets",
     {0x1B, 0x2B, 0x38, 0x1D, 0x22, 0x89, 0x1B, 0x29, 0x36, 0x0E, 0x61},
     "アa"},
    {"JIS compatible kanji plane 1", {0x1B, 0x24, 0x39, 0x34, 0x41}, "漢"},
    {"programme marks",
     {0x7A, 0x56, 0x7A, 0x58, 0x7A, 0x6B, 0x7A, 0x6D, 0x7A, 0x5D},
     "[字][デ][新][終][SS]"},
    {"marks through the additional-symbol set",
     {0x1B, 0x24, 0x3B, 0x7A, 0x6A, 0x7A, 0x50},
     "[再][HV]"},
    {"additional kanji of rows 85-86", {0x3B, 0x33, 0x75, 0x40, 0x76, 0x47}, "山﨑髙"},
    {"additional kanji outside the basic plane", {0x75, 0x22}, "𠅘"},
    {"symbols code page 932 holds are kept",
     {0x7E, 0x21, 0x7E, 0x22, 0x7E, 0x23, 0x7E, 0x61},
     "ⅠⅡⅢ①"},
    {"company, number, telephone, square metre",
     {0x7C, 0x4D, 0x7D, 0x2D, 0x7D, 0x2E, 0x7C, 0x2B},
     "㈱№℡㎡"},
    {"symbols 932 lacks in their plain form", {0x7D, 0x21, 0x7C, 0x21, 0x7D, 0x50}, "(月)→1/2"},
    {"a symbol 932 lacks without plain form stays itself", {0x7A, 0x21}, "⛌"},
    {"additional cells no table knows", {0x7A, 0x27, 0x76, 0x4C, 0x77, 0x21}, "〓〓〓"},
    {"additional symbols through their own set",
     {0x1B, 0x24, 0x3B, 0x7D, 0x21, 0x76, 0x47},
     "(月)髙"},
    {"kanji rows the code page or the set lacks", {0x2F, 0x21, 0x79, 0x21}, "〓〓"},
    {"a single shift waits past right-half characters for a left-half one",
     {0x1D, 0xA2, 0xA4, 0x22, 0x34, 0x41},
     "あいア漢"},
    {"a single shift ends with its character", {0x19, 0xA2, 0x22, 0x34, 0x41}, "ああ漢"},
    {"JIS compatible kanji plane 2", {0x1B, 0x24, 0x3A, 0x21, 0x21}, "〓"},
    {"a mosaic set and a DRCS", {0x1B, 0x28, 0x32, 0x41, 0x1B, 0x28, 0x20, 0x41, 0x41}, "〓〓"},
    {"a 2-byte DRCS", {0x1B, 0x24, 0x28, 0x20, 0x40, 0x21, 0x21}, "〓"},
    {"unused hiragana codes", {0xF4, 0xF6}, "〓〓"},
    {"colours, flashing, position, time and bell dropped with their parameters",
     {0x80, 0x90, 0x48, 0x90, 0x20, 0x41, 0x91, 0x40, 0x1C, 0x41,
      0x41, 0x16, 0x41, 0x9D, 0x20, 0x41, 0x07, 0x0D, 0x34, 0x41},
     "漢"},
    {"a control sequence and a macro definition dropped",
     {0x9B, 0x31, 0x3B, 0x32, 0x20, 0x53, 0x95, 0x40, 0x41, 0x41, 0x95, 0x4F, 0x34, 0x41},
     "漢"},
    {"DEL, 0xA0 and 0xFF are no characters", {0x7F, 0xA0, 0xFF, 0xA2}, "あ"},
    {"a kanji cut in half", {0x34, 0x41, 0x34}, "漢"},
    {"an escape cut off", {0x34, 0x41, 0x1B, 0x24}, "漢"},
    {"a control cut off before its parameter", {0x34, 0x41, 0x90}, "漢"},
    {"a macro without end", {0x95, 0x40, 0x34, 0x41}, ""},
    {"empty", {}, ""},
};

class AribDecodeTest : public ::testing::TestWithParam<TDecodeCase> {};

TEST_P(AribDecodeTest, Decodes) {
    EXPECT_EQ(Decode(GetParam().Bytes), GetParam().Expected);
}

// gtest parameter names may hold only letters, digits and underscores, so cases are named by their
// index rather than by What.
INSTANTIATE_TEST_SUITE_P(Cases, AribDecodeTest, ::testing::ValuesIn(DecodeCases),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(AribText, TitlesMixingEverySetSurviveEncodingAndDecoding) {
    for (const char* title :
         {"[字][デ]ニュース７ NHK ほっと", "ｱﾆﾒ 大河ドラマ「光る君へ」(再)", "[新]ABC-123 の ＴＶ",
          "天気・交通情報[天][交][SS][S][HV][SD][生][無][料][映][二][多][解][再][終]",
          "　全角　空白", "ヴ ヶ ー 〓", ""}) {
        // Each title must come back byte for byte after encoding and decoding, including the empty
        // one.
        const std::u16string text = Utf8ToUtf16(title);
        EXPECT_EQ(Decode(EncodeAribText(text)), title);
    }
}

// Decoded forms may differ from the input: "㈪" returns as "(月)", "➡" as "→" and "½" as "1/2",
// while "㉈" and the kanji return unchanged.
TEST(AribText, AdditionalKanjiAndSymbolsSurviveEncodingAsCodePage932ShowsThem) {
    const struct {
        const char* Text;
        const char* Decoded;
    } cases[] = {
        {"山﨑 髙橋", "山﨑 髙橋"},
        {"第Ⅱ部 ㈱テレビ №1 ℡ ①②", "第Ⅱ部 ㈱テレビ №1 ℡ ①②"},
        {"㈪ ➡ ½ ㉈", "(月) → 1/2 ㉈"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Decode(EncodeAribText(Utf8ToUtf16(c.Text))), c.Decoded) << c.Text;
}

// Checks each cell of rows 80 to 95 against MaxAdditionalSymbolLength.
TEST(AribText, NoAdditionalCellIsLongerThanTheDecoderAllowsFor) {
    for (int row = 80; row <= 95; ++row)
        for (int cell = 0; cell <= 95; ++cell)
            EXPECT_LE(AdditionalSymbol(row, cell).size(), MaxAdditionalSymbolLength)
                << row << "/" << cell;
    // Every byte a programme mark: the decoder's worst case.
    std::vector<uint8_t> marks;
    // The 100 two-byte marks make 200 bytes that must decode to 100 x 5 = 500 UTF-16 units, two
    // and a half times the input length.
    for (int i = 0; i < 100; ++i)
        marks.insert(marks.end(), {0x7A, 0x72}); // [PPV]
    std::u16string expected;
    for (int i = 0; i < 100; ++i)
        expected += u"[PPV]";
    EXPECT_EQ(DecodeAribText(marks.data(), marks.size()), expected);
}

// The backslash and the tilde become one 〓 each, and the emoji, a surrogate pair, becomes two, one
// per UTF-16 unit.
TEST(AribText, WhatNoSetHoldsIsEncodedAsGeta) {
    EXPECT_EQ(Decode(EncodeAribText(u"a\\b~c😀")), "a〓b〓c〓〓");
}

// 9 prefixes x 256 first bytes x 86 second bytes (0 to 255 in steps of 3) make 198,144 inputs.
TEST(AribText, EveryByteSequenceOfTwoDecodesWithoutFault) {
    // Each pair after each escape and shift state: nothing may read past the end.
    for (unsigned prefix : {0x00u, 0x1Bu, 0x0Eu, 0x19u, 0x1Du, 0x89u, 0x90u, 0x95u, 0x9Bu})
        for (unsigned a = 0; a < 256; ++a)
            for (unsigned b = 0; b < 256; b += 3) {
                const std::vector<uint8_t> bytes = {uint8_t(prefix), uint8_t(a), uint8_t(b)};
                const std::u16string out = DecodeAribText(bytes.data(), bytes.size());
                EXPECT_LE(out.size(), 10u);
            }
}

} // namespace
