#include <gtest/gtest.h>

#include "imaging/ColorTables.h"

using namespace qv;

namespace {
struct TTables : testing::Test {
    static void SetUpTestSuite() { InitColorTables(); }
};
} // namespace

TEST_F(TTables, GivenEntries) {
    EXPECT_EQ(LinearToSrgb[0], 0);
    EXPECT_EQ(LinearToSrgb[8192 + 16320], 16320);
    EXPECT_EQ(LinearToSrgb[8192], 1386); // level 128, fine range
    EXPECT_EQ(LinearToSrgb[8320], 1386); // level 128, coarse range
    EXPECT_EQ(SrgbToLinear8[0], 0.0f);
    EXPECT_FLOAT_EQ(SrgbToLinear8[255], 16320.0f);
    EXPECT_NEAR(SrgbToLinear8[128], 3522.84, 0.01);
    EXPECT_FLOAT_EQ(SrgbToLinear16[16320], 16320.0f);
    // The 16-bit table at 64 times an 8-bit level is the 8-bit table's entry.
    for (int i : {1, 10, 11, 128, 200, 254})
        EXPECT_FLOAT_EQ(SrgbToLinear16[i * 64], SrgbToLinear8[i]) << i;
    // The linear segment below the threshold: x / 12.92.
    EXPECT_NEAR(SrgbToLinear8[10], 10 / 255.0 / 12.92 * 16320, 1e-3);
}

TEST_F(TTables, UnusedEntriesAreZeroAndTheRangesRiseMonotonically) {
    for (int j = 8193; j < 8320; ++j)
        EXPECT_EQ(LinearToSrgb[j], 0) << j;
    for (int j = 1; j <= 8192; ++j)
        ASSERT_GE(LinearToSrgb[j], LinearToSrgb[j - 1]) << j;
    for (int j = 8321; j <= 8192 + 16320; ++j)
        ASSERT_GE(LinearToSrgb[j], LinearToSrgb[j - 1]) << j;
    for (int i = 1; i < 256; ++i)
        ASSERT_GT(SrgbToLinear8[i], SrgbToLinear8[i - 1]) << i;
}

TEST_F(TTables, DecodingThenEncodingGivesEveryLevelBack) {
    // Each 8-bit level survives the round trip through the tables (the
    // coarse range rounds the linear level to a whole number).
    for (int i = 0; i < 256; ++i) {
        const float v = SrgbToLinear8[i];
        const int index = v < 128 ? int(v * 64 + 0.5f) : 8192 + int(v + 0.5f);
        EXPECT_NEAR(LinearToSrgb[index], i * 64, 4) << i;
    }
}
