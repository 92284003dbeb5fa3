// The check bytes against the standard's worked examples (version 1-M).
#include <gtest/gtest.h>

#include "qr/ReedSolomon.h"

namespace qv {
namespace {

TEST(ReedSolomon, FieldArithmetic) {
    EXPECT_EQ(GfPower(0), 1);
    EXPECT_EQ(GfPower(8), 0x1D); // x^8 reduced by the field polynomial
    EXPECT_EQ(GfPower(255), 1);  // the multiplicative group has 255 elements
    EXPECT_EQ(GfMultiply(GfPower(100), GfPower(200)), GfPower(45));
    EXPECT_EQ(GfMultiply(0, 0xFF), 0);
}

// The generator of 10 check bytes, as powers of the primitive element.
TEST(ReedSolomon, GeneratorOfTenCheckBytes) {
    const int exponents[] = {251, 67, 46, 61, 118, 70, 64, 94, 32, 45};
    std::vector<uint8_t> expected;
    for (int e : exponents)
        expected.push_back(GfPower(e));
    EXPECT_EQ(ReedSolomonGenerator(10), expected);
}

struct TCheckCase {
    const char* Name;
    std::vector<uint8_t> Data, Check;
};

TEST(ReedSolomon, CheckBytesOfKnownBlocks) {
    const TCheckCase cases[] = {
        {"digits 01234567",
         {0x10, 0x20, 0x0C, 0x56, 0x61, 0x80, 0xEC, 0x11, 0xEC, 0x11, 0xEC, 0x11, 0xEC, 0x11, 0xEC,
          0x11},
         {0xA5, 0x24, 0xD4, 0xC1, 0xED, 0x36, 0xC7, 0x87, 0x2C, 0x55}},
        {"HELLO WORLD",
         {32, 91, 11, 120, 209, 114, 220, 77, 67, 64, 236, 17, 236, 17, 236, 17},
         {196, 35, 39, 119, 235, 215, 231, 226, 93, 23}},
    };
    for (const TCheckCase& c : cases)
        EXPECT_EQ(ReedSolomonRemainder(c.Data, ReedSolomonGenerator(10)), c.Check) << c.Name;
}

// Data followed by its check bytes is a multiple of the generator: it
// vanishes at every root a^0 ... a^(n-1), for any data and any degree.
TEST(ReedSolomon, CodewordsVanishAtTheGeneratorsRoots) {
    for (int degree : {7, 16, 22, 28, 30}) {
        std::vector<uint8_t> block;
        for (int i = 0; i < 40; ++i)
            block.push_back(static_cast<uint8_t>(i * 37 + degree));
        const std::vector<uint8_t> check =
            ReedSolomonRemainder(block, ReedSolomonGenerator(degree));
        ASSERT_EQ(check.size(), static_cast<size_t>(degree));
        block.insert(block.end(), check.begin(), check.end());
        for (int root = 0; root < degree; ++root) {
            uint8_t value = 0;
            for (uint8_t c : block)
                value = static_cast<uint8_t>(GfMultiply(value, GfPower(root)) ^ c);
            EXPECT_EQ(value, 0) << "degree " << degree << ", root " << root;
        }
    }
}

} // namespace
} // namespace qv
