/*
 * Tests parsing and formatting of screen sizes written as width, a lower-case x, then height, and
 * the built-in list of such sizes.
 */
#include "layout/Resolutions.h"

#include <gtest/gtest.h>

using namespace qv;

// Only two positive decimal numbers joined by a lower-case x parse, and a leading plus sign is
// accepted; an upper-case X, blanks, a third part, zero, a minus sign or a number too large all
// give 0 by 0.
TEST(Resolutions, ParseSize) {
    const struct {
        const char* text;
        int32_t width, height;
    } cases[] = {
        {"480x854", 480, 854}, {"1080x1920", 1080, 1920}, {"x854", 0, 0},
        {"480x", 0, 0},        {"480X854", 0, 0},         {"0x100", 0, 0},
        {"-5x100", 0, 0},      {"480x854x2", 0, 0},       {"", 0, 0},
        {"480 x 854", 0, 0},   {"+480x+854", 480, 854},   {"99999999999x10", 0, 0},
    };
    for (const auto& c : cases) {
        const TResolution r = ParseSize(c.text);
        EXPECT_EQ(r.Width, c.width) << c.text;
        EXPECT_EQ(r.Height, c.height) << c.text;
    }
}

TEST(Resolutions, BuiltInListAndItsTexts) {
    const std::vector<std::string> expected = {"320x480",  "480x800",  "480x854",
                                               "540x960",  "640x960",  "600x1024",
                                               "720x1280", "768x1280", "800x1280"};
    EXPECT_EQ(BuiltInResolutions(), expected);
    EXPECT_STREQ(DefaultResolution, "480x854");
    // Each built-in text survives a parse and format round trip unchanged.
    for (const std::string& item : expected) {
        const TResolution r = ParseSize(item);
        EXPECT_EQ(FormatSize(r.Width, r.Height), item);
    }
}
