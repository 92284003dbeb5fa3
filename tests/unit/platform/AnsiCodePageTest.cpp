// The system's ANSI code page (CP932 here, as on the target systems).
#include <gtest/gtest.h>

#include "base/TextConv.h"
#include "platform/AnsiCodePage.h"

using namespace qv;

namespace {
std::string Hex(const std::string& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes)
        out += {digits[c >> 4], digits[c & 15], ' '};
    return out;
}
} // namespace

TEST(AnsiCodePage, JapaneseRoundTripsThroughUtf16AndTheAnsiCodePage) {
    for (const char* text :
         {"ボタン1", "が見つかりません", "オフタイマー", "Port45000は使用中です", ""}) {
        std::u16string wide = Utf8ToUtf16(text);
        EXPECT_EQ(Utf16ToUtf8(wide), text);
        bool lossy = true;
        std::string ansi = Utf8ToAnsi(text, &lossy);
        EXPECT_FALSE(lossy) << text;
        EXPECT_EQ(AnsiToUtf8(ansi), text);
    }
}

TEST(AnsiCodePage, TheAnsiCodePageIsShiftJis) {
    // ボ タ ン in code page 932, then the ASCII digit.
    EXPECT_EQ(Hex(Utf8ToAnsi("ボタン1")), "83 7B 83 5E 83 93 31 ");
    EXPECT_EQ(AnsiToUtf8("\x83\x7B\x83\x5E\x83\x93\x31"), "ボタン1");
    EXPECT_EQ(Utf8ToUtf16("ボタン1"), u"ボタン1");
}

TEST(AnsiCodePage, CharactersTheCodePageCannotHoldBecomeOneQuestionMarkEach) {
    // é is not in code page 932; the emoji lies outside the BMP (a surrogate
    // pair in UTF-16) and also becomes a single '?'. No look-alike is chosen.
    bool lossy = false;
    EXPECT_EQ(Utf8ToAnsi("Café \xF0\x9F\x98\x80 録画", &lossy), "Caf? ? \x98\x5E\x89\xE6");
    EXPECT_TRUE(lossy);
    EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16("Café \xF0\x9F\x98\x80")), "Café \xF0\x9F\x98\x80");
}
