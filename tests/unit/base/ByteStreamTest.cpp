/*
 * Checks TByteWriter and TByteReader: the exact bytes the writer emits for each width and byte
 * order, the reader decoding them back in the same order, and every read or seek past the end
 * throwing EReadError without moving the position.
 */
#include <gtest/gtest.h>

#include "base/ByteStream.h"
#include "base/Errors.h"

using namespace qv;

TEST(ByteStream, WritesAndReadsBothByteOrders) {
    TByteWriter w;
    w.U8(0x01);
    w.U16LE(0x0302);
    w.U32LE(0x07060504);
    w.U16BE(0x0809);
    w.U32BE(0x0A0B0C0D);
    w.I32LE(-2);
    w.U64LE(0x1112131415161718ull);
    w.String("ab");
    // Little-endian values come out low byte first and big-endian high byte first; -2 as I32LE is
    // FE FF FF FF in two's complement, and String adds its two bytes with no length or terminator,
    // giving 27 bytes in all.
    const std::vector<uint8_t> expected = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09,
                                           0x0A, 0x0B, 0x0C, 0x0D, 0xFE, 0xFF, 0xFF, 0xFF, 0x18,
                                           0x17, 0x16, 0x15, 0x14, 0x13, 0x12, 0x11, 'a',  'b'};
    ASSERT_EQ(w.Data(), expected);

    TByteReader r(w.Data());
    EXPECT_EQ(r.U8(), 0x01);
    EXPECT_EQ(r.U16LE(), 0x0302);
    EXPECT_EQ(r.U32LE(), 0x07060504u);
    EXPECT_EQ(r.U16BE(), 0x0809);
    EXPECT_EQ(r.U32BE(), 0x0A0B0C0Du);
    EXPECT_EQ(r.I32LE(), -2);
    EXPECT_EQ(r.U64LE(), 0x1112131415161718ull);
    EXPECT_EQ(r.String(2), "ab");
    EXPECT_EQ(r.Remaining(), 0u);
}

TEST(ByteStream, ShortDataRaisesAReadErrorAndKeepsThePosition) {
    const uint8_t data[3] = {1, 2, 3};
    TByteReader r(data, sizeof data);
    r.U8();
    EXPECT_THROW(r.U32LE(), EReadError);
    // The four-byte read at position 1 found only two bytes left; because the failed read leaves
    // the position at 1, those two bytes are still read next as 0x0203.
    EXPECT_EQ(r.Position(), 1u);
    EXPECT_EQ(r.U16BE(), 0x0203);
    EXPECT_THROW(r.U8(), EReadError);
    EXPECT_THROW(r.Bytes(1), EReadError);
    EXPECT_THROW(r.Seek(4), EReadError);
    r.Seek(0);
    EXPECT_EQ(r.U8(), 1);
}

TEST(ByteStream, ReadErrorsBelongToTheCommonHierarchy) {
    TByteReader r(nullptr, 0);
    try {
        r.U16LE();
        FAIL() << "no error raised";
    } catch (const EQuorvaneError& e) {
        EXPECT_NE(std::string(e.what()).find("end of data"), std::string::npos);
    }
}
