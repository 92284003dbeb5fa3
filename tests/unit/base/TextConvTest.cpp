/*
 * Checks that the UTF-8 and UTF-16 conversions put U+FFFD in place of bad input: one for a cut-off
 * sequence, but one per byte for overlong and surrogate encodings.
 */
#include <gtest/gtest.h>

#include "base/TextConv.h"

using namespace qv;

TEST(TextConv, InvalidUtf8AndLoneSurrogatesBecomeReplacementCharacters) {
    EXPECT_EQ(Utf8ToUtf16("a\xFF"
                          "b"),
              u"a\uFFFDb");
    EXPECT_EQ(Utf8ToUtf16("\xE3\x81"), u"\uFFFD");                 // cut short
    EXPECT_EQ(Utf8ToUtf16("\xC0\xAF"), u"\uFFFD\uFFFD");           // overlong form
    EXPECT_EQ(Utf8ToUtf16("\xED\xA0\x80"), u"\uFFFD\uFFFD\uFFFD"); // encoded surrogate
    std::u16string lone = {u'x', char16_t(0xD800), u'y'};
    EXPECT_EQ(Utf16ToUtf8(lone), "x\xEF\xBF\xBDy");
}
