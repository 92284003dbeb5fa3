/*
 * Checks the two comma-list dialects. SplitStrictCommas and JoinStrictCommas cut only at commas
 * and keep blanks, while ParseCommaText and FormatCommaText also treat blanks as separators. Both
 * read double quotes with "" as one quote, and each join or format must parse back to the list it
 * came from.
 */
#include <gtest/gtest.h>

#include "base/CommaList.h"

using namespace qv;

struct TSplitCase {
    const char* text;
    TStringList fields;
};

TEST(SplitStrictCommas, CutsAtCommasOnlyAndHonoursQuotes) {
    // Empty text gives no fields but a lone comma gives two empty ones; a quote starts quoting
    // only at the start of a field, so "a\"b,c" keeps its quote as text.
    const TSplitCase cases[] = {
        {"", {}},
        {",", {"", ""}},
        {"a", {"a"}},
        {"a,b,", {"a", "b", ""}},
        {" a , b ", {" a ", " b "}}, // blanks belong to the fields
        {"NHK,0,13,0,0,1024,32736,32736,1",
         {"NHK", "0", "13", "0", "0", "1024", "32736", "32736", "1"}},
        {"\"a,b\",c", {"a,b", "c"}},                   // a quoted comma is ordinary
        {"\"say \"\"hi\"\"\",x", {"say \"hi\"", "x"}}, // "" stands for "
        {"\"ab\"cd,e", {"abcd", "e"}},                 // text after the closing quote stays
        {"\"open,end", {"open,end"}},                  // a missing closing quote runs to the end
        {"a\"b,c", {"a\"b", "c"}},                     // a quote inside a field is ordinary
        {"C:\\TV\\BonDriver_A.dll,\"C:\\My TV\\BonDriver_B.dll\"",
         {"C:\\TV\\BonDriver_A.dll", "C:\\My TV\\BonDriver_B.dll"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplitStrictCommas(c.text), c.fields) << "[" << c.text << "]";
}

TEST(CommaText, BlanksAndCommasSeparateUnquotedItems) {
    // Unlike the strict split, blank-only text gives no items and blanks around one comma make a
    // single separator, yet two adjacent commas still leave an empty item between them.
    const TSplitCase cases[] = {
        {"", {}},
        {"   ", {}},
        {"a b,c", {"a", "b", "c"}},
        {"a , b", {"a", "b"}}, // blanks around a comma: one separator
        {"a,,b", {"a", "", "b"}},
        {"a,", {"a", ""}},
        {"\"C:\\My TV\\x.dll\" D:\\y.dll", {"C:\\My TV\\x.dll", "D:\\y.dll"}},
        {"\"a \"\"q\"\" b\"", {"a \"q\" b"}},
        {"\"\"", {""}},
        {"  lead", {"lead"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseCommaText(c.text), c.fields) << "[" << c.text << "]";
}

TEST(CommaText, QuotesOnlyWhatNeedsIt) {
    // FormatCommaText quotes only items holding a blank, comma or quote, plus the empty item;
    // JoinStrictCommas leaves "a b" bare because blanks do not separate in that dialect.
    EXPECT_EQ(FormatCommaText({"C:\\TV\\a.dll", "C:\\My TV\\b.dll", "x,y", "say \"hi\"", ""}),
              "C:\\TV\\a.dll,\"C:\\My TV\\b.dll\",\"x,y\",\"say \"\"hi\"\"\",\"\"");
    EXPECT_EQ(JoinStrictCommas({"480x854", "a b", "x,y", "q\"", ""}),
              "480x854,a b,\"x,y\",\"q\"\"\",\"\"");
    EXPECT_EQ(FormatCommaText({}), "");
}

TEST(CommaText, RoundTripsAwkwardItems) {
    const TStringList lists[] = {
        {},
        {""},
        {"", ""},
        {"plain"},
        {"C:\\Program Files\\TVTest\\BonDriver_PT-T.dll", "D:\\録画\\BonDriver_Spinel.dll"},
        {" padded ", "tab\there", "comma,inside", "\"quoted\"", "end\""},
        {"日本語 フォルダ", "x"},
    };
    // The {""} and {"", ""} lists depend on empty items being quoted, since an empty text parses
    // back to no items at all.
    for (const auto& list : lists) {
        EXPECT_EQ(ParseCommaText(FormatCommaText(list)), list) << FormatCommaText(list);
        EXPECT_EQ(SplitStrictCommas(JoinStrictCommas(list)), list) << JoinStrictCommas(list);
    }
}
