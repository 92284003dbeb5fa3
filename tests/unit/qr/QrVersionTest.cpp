// The version facts against the standard's tables.
#include <gtest/gtest.h>

#include <stdexcept>

#include "qr/QrVersion.h"

namespace qv {
namespace {

// Total minus data gives the check codewords; for version 1 that is 26 - 16 = 10.
TEST(QrVersion, CodewordsPerVersion) {
    // version, all codewords, data codewords at level M
    const int table[][3] = {{1, 26, 16},      {2, 44, 28},     {3, 70, 44},    {4, 100, 64},
                            {5, 134, 86},     {6, 172, 108},   {7, 196, 124},  {8, 242, 154},
                            {9, 292, 182},    {10, 346, 216},  {14, 581, 365}, {20, 1085, 669},
                            {27, 1828, 1128}, {40, 3706, 2334}};
    for (const auto& row : table) {
        EXPECT_EQ(QrTotalCodewords(row[0]), row[1]) << "version " << row[0];
        EXPECT_EQ(QrDataCodewordsM(row[0]), row[2]) << "version " << row[0];
    }
}

// The first centre is always 6 and the last is the symbol size minus 7. Version 2 is 25 modules
// wide, so its last centre is 18; version 40 is 177 wide, giving 170. Version 1 has none.
TEST(QrVersion, AlignmentCentres) {
    EXPECT_EQ(QrAlignmentCentres(1), std::vector<int>{});
    EXPECT_EQ(QrAlignmentCentres(2), (std::vector<int>{6, 18}));
    EXPECT_EQ(QrAlignmentCentres(7), (std::vector<int>{6, 22, 38}));
    EXPECT_EQ(QrAlignmentCentres(15), (std::vector<int>{6, 26, 48, 70}));
    EXPECT_EQ(QrAlignmentCentres(32), (std::vector<int>{6, 34, 60, 86, 112, 138}));
    EXPECT_EQ(QrAlignmentCentres(36), (std::vector<int>{6, 24, 50, 76, 102, 128, 154}));
    EXPECT_EQ(QrAlignmentCentres(40), (std::vector<int>{6, 30, 58, 86, 114, 142, 170}));
}

TEST(QrVersion, FormatBitsOfLevelM) {
    const char* expected[8] = {"101010000010010", "101000100100101", "101111001111100",
                               "101101101001011", "100010111111001", "100000011001110",
                               "100111110010111", "100101010100000"};
    // Each string is read in base 2 by std::stoi, and its index in the array is the mask.
    for (int mask = 0; mask < 8; ++mask)
        EXPECT_EQ(QrFormatBitsM(mask), std::stoi(expected[mask], nullptr, 2)) << "mask " << mask;
}

// Version information exists only from version 7 on, so no lower version is checked here.
TEST(QrVersion, VersionBits) {
    EXPECT_EQ(QrVersionBits(7), 0x07C94);
    EXPECT_EQ(QrVersionBits(8), 0x085BC);
    EXPECT_EQ(QrVersionBits(40), 0x28C69);
}

// Versions 0, 41 and -1 each throw std::out_of_range, whichever function receives them.
TEST(QrVersion, VersionsOutsideOneToFortyAreRefused) {
    EXPECT_THROW(QrBlocksM(0), std::out_of_range);
    EXPECT_THROW(QrAlignmentCentres(41), std::out_of_range);
    EXPECT_THROW(QrTotalCodewords(-1), std::out_of_range);
}

} // namespace
} // namespace qv
