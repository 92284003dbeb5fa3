// The symbol as a reader finds it: the version that fits, the function
// patterns, both copies of the format and version information.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "qr/QrCode.h"
#include "qr/QrVersion.h"

namespace qv {
namespace {

// Traced with the data codewords at level M: version 1 has 16 codewords, so 128 bits less 4 mode
// bits and 8 count bits leaves 116 bits, holding 14 bytes. Version 10 has 216 codewords, so 1728
// bits less 20 gives 213 bytes. Version 40 tops out at 2331 bytes, and one byte more returns 0.
TEST(QrCode, TheSmallestVersionThatHoldsTheBytes) {
    // bytes, version: both sides of each capacity, and the count field
    // growing from 8 to 16 bits at version 10.
    const size_t table[][2] = {{0, 1},    {14, 1},   {15, 2},   {26, 2},    {27, 3},
                               {62, 4},   {63, 5},   {122, 7},  {123, 8},   {180, 9},
                               {181, 10}, {213, 10}, {214, 11}, {2331, 40}, {2332, 0}};
    for (const auto& row : table)
        EXPECT_EQ(QrVersionFor(row[0]), static_cast<int>(row[1])) << row[0] << " bytes";
}

TEST(QrCode, TooLongATextIsRefused) {
    // Exactly QrMaxBytes encodes; one byte more throws std::length_error.
    EXPECT_NO_THROW(EncodeQrCode(std::string(QrMaxBytes, 'a')));
    EXPECT_THROW(EncodeQrCode(std::string(QrMaxBytes + 1, 'a')), std::length_error);
}

// Each text is 20 bytes per version, and a text too long for its version is skipped; version 1
// gets 20 bytes against a capacity of 14. Data and check codewords together must fill the total
// exactly. Fifteen bytes forced into version 1 throws.
TEST(QrCode, CodewordsFillTheSymbol) {
    for (int version : {1, 5, 10, 27, 40}) {
        const std::string text(static_cast<size_t>(version) * 20, 'x');
        if (QrVersionFor(text.size()) > version) continue;
        EXPECT_EQ(QrCodewords(text, version).size(), static_cast<size_t>(QrTotalCodewords(version)))
            << "version " << version;
    }
    EXPECT_THROW(QrCodewords(std::string(15, 'x'), 1), std::length_error);
}

// The bits as the reader takes them from the modules, bit 0 first.
int ReadBits(const TQrCode& code, const std::vector<std::pair<int, int>>& places) {
    int value = 0;
    // The module at places[i] sets bit i, so the first place listed is the least significant bit.
    for (size_t i = 0; i < places.size(); ++i)
        if (code.Dark(places[i].first, places[i].second)) value |= 1 << i;
    return value;
}

bool FinderAt(const TQrCode& code, int top, int left) {
    for (int r = 0; r < 7; ++r)
        for (int c = 0; c < 7; ++c) {
            // The ring is the Chebyshev distance from the pattern's centre: rings 0, 1 and 3 must
            // be dark, and ring 2 must be light.
            const int ring = std::max(std::abs(r - 3), std::abs(c - 3));
            if (code.Dark(top + r, left + c) != (ring != 2)) return false;
        }
    return true;
}

TEST(QrCode, FunctionPatternsAndInformationReadBack) {
    const std::string texts[] = {"http://192.168.1.23:45000/", std::string(100, 'q'),
                                 std::string(400, 'w'), std::string(2000, 'e')};
    // Texts of growing length reach several versions. Each is checked for the three finders, for
    // the timing lines on row 6 and column 6 (dark on even indices), and for the dark module at
    // (n-8, 8). Both format copies are read back, and so are both version copies from version 7
    // on.
    for (const std::string& text : texts) {
        const TQrCode code = EncodeQrCode(text);
        const int n = code.Size;
        SCOPED_TRACE("version " + std::to_string(code.Version));
        ASSERT_EQ(n, QrSymbolSize(code.Version));
        ASSERT_EQ(code.Modules.size(), static_cast<size_t>(n * n));
        EXPECT_TRUE(FinderAt(code, 0, 0));
        EXPECT_TRUE(FinderAt(code, 0, n - 7));
        EXPECT_TRUE(FinderAt(code, n - 7, 0));
        for (int i = 8; i < n - 8; ++i) {
            EXPECT_EQ(code.Dark(6, i), i % 2 == 0);
            EXPECT_EQ(code.Dark(i, 6), i % 2 == 0);
        }
        EXPECT_TRUE(code.Dark(n - 8, 8));

        // The first format copy runs down column 8 over rows 0 to 8 and then along row 8 from
        // column 7 down to 0, skipping index 6 (the timing line) both times. The second copy takes
        // the last 8 modules of row 8 from the right, then column 8 from row n-7 down: i = 8 gives
        // row n-7.
        std::vector<std::pair<int, int>> first, second;
        for (int i = 0; i <= 5; ++i)
            first.emplace_back(i, 8);
        first.insert(first.end(), {{7, 8}, {8, 8}, {8, 7}});
        for (int i = 9; i <= 14; ++i)
            first.emplace_back(8, 14 - i);
        for (int i = 0; i <= 7; ++i)
            second.emplace_back(8, n - 1 - i);
        for (int i = 8; i <= 14; ++i)
            second.emplace_back(n - 15 + i, 8);
        EXPECT_EQ(ReadBits(code, first), QrFormatBitsM(code.Mask));
        EXPECT_EQ(ReadBits(code, second), QrFormatBitsM(code.Mask));

        if (code.Version >= 7) {
            std::vector<std::pair<int, int>> topRight, bottomLeft;
            // Bit i sits at row i/3, column n-11+i%3 of a 6×3 block at the top right, and the
            // bottom-left copy is its transpose; bit 17 lands at row 5, column n-9.
            for (int i = 0; i < 18; ++i) {
                topRight.emplace_back(i / 3, n - 11 + i % 3);
                bottomLeft.emplace_back(n - 11 + i % 3, i / 3);
            }
            EXPECT_EQ(ReadBits(code, topRight), QrVersionBits(code.Version));
            EXPECT_EQ(ReadBits(code, bottomLeft), QrVersionBits(code.Version));
        }
    }
}

TEST(QrCode, WholePixelsPerModuleWithTheQuietZone) {
    // 25 modules plus a quiet zone of 4 on each side makes 33. So 132/33 = 4 and 131/33 = 3 in
    // whole pixels; 164 still gives 4, and a width below 33, including a negative one, gives 0.
    const TQrCode code = EncodeQrCode("http://192.168.1.23:45000/"); // version 2: 25 + 8 modules
    ASSERT_EQ(code.Size, 25);
    EXPECT_EQ(QrPixelsPerModule(code, 164), 4);
    EXPECT_EQ(QrPixelsPerModule(code, 132), 4);
    EXPECT_EQ(QrPixelsPerModule(code, 131), 3);
    EXPECT_EQ(QrPixelsPerModule(code, 32), 0);
    EXPECT_EQ(QrPixelsPerModule(code, -5), 0);
}

} // namespace
} // namespace qv
