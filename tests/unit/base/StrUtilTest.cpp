/*
 * Checks the integer parsers and text helpers: TryStrToInt, StrToIntDef and StrToInt accept only
 * an optional sign and ASCII digits within int32 range, with no blanks or hex, while Trim,
 * SameText and LowerAscii are checked on ASCII text.
 */
#include <gtest/gtest.h>

#include "base/Errors.h"
#include "base/StrUtil.h"

using namespace qv;

TEST(StrToInt, AcceptsSignedDecimalWithinInt32Only) {
    struct {
        const char* text;
        bool ok;
        int32_t value;
    } cases[] = {
        {"0", true, 0},
        {"45000", true, 45000},
        {"-1", true, -1},
        {"+7", true, 7},
        {"2147483647", true, INT32_MAX},
        {"-2147483648", true, INT32_MIN},
        {"2147483648", false, 0},
        {"99999999999999999999", false, 0},
        {"", false, 0},
        {"-", false, 0},
        {" 1", false, 0},
        {"1 ", false, 0},
        {"0x10", false, 0},
        {"12a", false, 0},
        {"１２", false, 0}, // full-width digits are no decimal number
    };
    for (auto& c : cases) {
        // v starts at a marker value; after a failed conversion only the returned flag is checked,
        // not v.
        int32_t v = 12345;
        EXPECT_EQ(TryStrToInt(c.text, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
        // StrToIntDef must give the default in exactly the cases where TryStrToInt fails.
        EXPECT_EQ(StrToIntDef(c.text, -99), c.ok ? c.value : -99) << c.text;
    }
}

TEST(StrToInt, ConversionErrorNamesTheText) {
    try {
        StrToInt("abc");
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_NE(std::string(e.what()).find("'abc'"), std::string::npos);
    }
}

TEST(StrUtil, TrimAndSameText) {
    EXPECT_EQ(Trim(" \t 3 \r\n"), "3");
    EXPECT_EQ(Trim("   "), "");
    EXPECT_TRUE(SameText("Bondriver", "BonDriver"));
    EXPECT_TRUE(SameText(".TS", ".ts"));
    EXPECT_FALSE(SameText("Port", "Ports"));
    EXPECT_EQ(LowerAscii("GetChannelList"), "getchannellist");
}
