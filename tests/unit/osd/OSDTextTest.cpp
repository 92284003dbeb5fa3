// What the on-screen display shows, in which colours, and where.
#include "osd/OSDText.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace {

using namespace qv;

// Only 1 to 3 get the red pair. Every other value, including 0, negatives and INT32_MIN, gets the
// green pair, and 0 reads なし instead of a number.
TEST(OSDTextTest, TextAndColoursByValue) {
    struct Case {
        int32_t value;
        const char* text;
        uint32_t key, color;
    } cases[] = {
        {30, "オフタイマー30", 0x006600, 0x00FF00},
        {180, "オフタイマー180", 0x006600, 0x00FF00},
        {0, "オフタイマーなし", 0x006600, 0x00FF00},
        {3, "オフタイマー3", 0x000066, 0x0000FF}, // the final minutes in red
        {2, "オフタイマー2", 0x000066, 0x0000FF},
        {1, "オフタイマー1", 0x000066, 0x0000FF},
        {4, "オフタイマー4", 0x006600, 0x00FF00},
        {-1, "オフタイマー-1", 0x006600, 0x00FF00},
        {INT32_MIN, "オフタイマー-2147483648", 0x006600, 0x00FF00},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetOSDText(c.value), c.text);
        EXPECT_EQ(KeyColor(c.value), c.key) << c.value;
        EXPECT_EQ(TextColor(c.value), c.color) << c.value;
    }
}

// The windows above TVTest's main window, nearest first.
bool FullScreen(const std::vector<TWindowAbove>& above) {
    // Hands out the listed windows one per enumerator call and returns false once they run out.
    // The viewer's process is 7 and the screen is 1280x1024.
    size_t next = 0;
    return IsViewerFullScreen(7, 1280, 1024, [&](TWindowAbove& w) {
        if (next == above.size()) return false;
        w = above[next++];
        return true;
    });
}

// A visible window of process 7 as wide and as high as the screen counts wherever it lies, even
// past smaller or foreign windows. Hidden windows, other processes, windows short in either
// direction, or a rectangle whose size would overflow do not count.
TEST(OSDTextTest, FullScreenIsAVisibleScreenSizedWindowOfTheViewersProcessAbove) {
    const TScreenRect screen{0, 0, 1280, 1024};
    const TScreenRect offset{300, -200, 1580, 824}; // screen-sized, elsewhere
    const TScreenRect small{0, 0, 640, 360};
    struct Case {
        const char* name;
        std::vector<TWindowAbove> above;
        bool expected;
    } cases[] = {
        {"nothing above", {}, false},
        {"full-screen window", {{7, true, screen}}, true},
        {"screen-sized but offset", {{7, true, offset}}, true},
        {"further up, past others", {{9, true, small}, {7, true, small}, {7, true, screen}}, true},
        {"hidden", {{7, false, screen}}, false},
        {"another process", {{8, true, screen}}, false},
        {"only as wide", {{7, true, {0, 0, 1280, 1000}}}, false},
        {"only as high", {{7, true, {0, 0, 1200, 1024}}}, false},
        {"absurd rectangle", {{7, true, {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}}}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FullScreen(c.above), c.expected) << c.name;
}

TEST(OSDTextTest, PlacedFiftyPixelsIntoTheViewerOrTheScreen) {
    // A window gets 50 pixels in from its top-left corner, negative coordinates included: 40,60
    // becomes 90,110 and -300,-20 becomes -250,30. Full-screen uses 50,50 whatever rectangle is
    // given.
    const TScreenPoint window = OSDPosition(false, {40, 60, 680, 420});
    EXPECT_EQ(window.X, 90);
    EXPECT_EQ(window.Y, 110);
    const TScreenPoint negative =
        OSDPosition(false, {-300, -20, 340, 340}); // a second monitor on the left
    EXPECT_EQ(negative.X, -250);
    EXPECT_EQ(negative.Y, 30);
    const TScreenPoint screen = OSDPosition(true, {40, 60, 680, 420});
    EXPECT_EQ(screen.X, 50);
    EXPECT_EQ(screen.Y, 50);
}

} // namespace
