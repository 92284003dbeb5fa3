// The format tests that choose a reader.
#include <gtest/gtest.h>

#include <cstdint>

#include "ImgrwTestSupport.h"
#include "base/Errors.h"

namespace {

using TBytes = std::vector<uint8_t>;

struct TJpegCase {
    // Used as the name suffix of each instantiated test.
    const char* name;
    TBytes bytes;
    bool expected;
};

class IsJpegDataTest : public testing::TestWithParam<TJpegCase> {};

TEST_P(IsJpegDataTest, WalksTheMarkersToAStartOfFrame) {
    qv::TByteReader stream(GetParam().bytes);
    // The check must work from offset 0 whatever the current position, and put the position back
    // at 0 afterwards.
    stream.Skip(1); // the test starts from the beginning whatever the position
    EXPECT_EQ(qv::IsJpegData(stream), GetParam().expected);
    EXPECT_EQ(stream.Position(), 0u);
}

// After FF D8, each marker other than a frame marker takes a two-byte big-endian length that
// counts itself. In FrameAfterApp0AndTables, E0 with length 5 skips 00 05 'J' 'F' 'I', and DB with
// length 2 skips only its length, so C1 is found. C4 and C8 are skipped as segments, while D9 ends
// the walk with false.
INSTANTIATE_TEST_SUITE_P(
    Markers, IsJpegDataTest,
    testing::Values(
        TJpegCase{"BaselineFrameAtOnce", {0xFF, 0xD8, 0xFF, 0xC0}, true},
        TJpegCase{"ProgressiveFrame", {0xFF, 0xD8, 0xFF, 0xC2}, true},
        TJpegCase{"LastFrameMarker", {0xFF, 0xD8, 0xFF, 0xCB}, true},
        TJpegCase{
            "FrameAfterApp0AndTables",
            {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x05, 'J', 'F', 'I', 0xFF, 0xDB, 0x00, 0x02, 0xFF, 0xC1},
            true},
        TJpegCase{"HuffmanTablesAreASegment",
                  {0xFF, 0xD8, 0xFF, 0xC4, 0x00, 0x03, 0xC0, 0xFF, 0xD9},
                  false},
        TJpegCase{"FrameAfterHuffmanTables",
                  {0xFF, 0xD8, 0xFF, 0xC4, 0x00, 0x03, 0xC0, 0xFF, 0xC0},
                  true},
        TJpegCase{"ReservedC8IsASegment", {0xFF, 0xD8, 0xFF, 0xC8, 0x00, 0x02, 0xFF, 0xD9}, false},
        TJpegCase{"EndOfImageFirst", {0xFF, 0xD8, 0xFF, 0xD9, 0xFF, 0xC0}, false},
        TJpegCase{"EndOfImageAfterASegment",
                  {0xFF, 0xD8, 0xFF, 0xFE, 0x00, 0x04, 0xFF, 0xC0, 0xFF, 0xD9},
                  false},
        TJpegCase{"NotAMarker", {0xFF, 0xD8, 0x12, 0x34}, false},
        TJpegCase{"NoStartOfImage", {0xFF, 0xD9, 0xFF, 0xC0}, false},
        TJpegCase{"PngSignature", {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}, false},
        // A length that cannot cover itself would make the walk go backwards.
        TJpegCase{
            "SegmentLengthBelowTwo", {0xFF, 0xD8, 0xFF, 0xE1, 0x00, 0x01, 0xFF, 0xC0}, false}),
    [](const testing::TestParamInfo<TJpegCase>& info) { return info.param.name; });

TEST(IsJpegData, RaisesTheReadErrorWhenTheWalkRunsOffTheEnd) {
    // Each case ends before a marker or a length can be read. In the last case the length 16 runs
    // past the two bytes that follow.
    const TBytes cases[] = {
        {0xFF},
        {0xFF, 0xD8},
        {0xFF, 0xD8, 0xFF, 0xE0, 0x00},
        {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F'}, // segment longer than the data
    };
    for (const TBytes& bytes : cases) {
        qv::TByteReader stream(bytes);
        // The error is raised, and the position is still put back at 0.
        EXPECT_THROW(qv::IsJpegData(stream), qv::EReadError) << bytes.size();
        EXPECT_EQ(stream.Position(), 0u);
    }
}

TEST(IsPngData, ReadsTheFirstFourBytes) {
    // Only the first four bytes count, and the check is case-sensitive, so 'g' fails.
    const std::pair<TBytes, bool> cases[] = {
        {{0x89, 'P', 'N', 'G'}, true},
        {{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0}, true},
        {{0x89, 'P', 'N', 'g'}, false},
        {{0xFF, 0xD8, 0xFF, 0xC0}, false},
        {{'G', 'I', 'F', '8', '9', 'a'}, false},
    };
    for (const auto& [bytes, expected] : cases) {
        qv::TByteReader stream(bytes);
        stream.Skip(2);
        EXPECT_EQ(qv::IsPngData(stream), expected);
        EXPECT_EQ(stream.Position(), 0u);
    }
}

TEST(IsPngData, RaisesTheReadErrorForFewerThanFourBytes) {
    // Three bytes cannot hold the four-byte check, so it raises the read error and still puts the
    // position back at 0.
    const TBytes bytes = {0x89, 'P', 'N'};
    qv::TByteReader stream(bytes);
    EXPECT_THROW(qv::IsPngData(stream), qv::EReadError);
    EXPECT_EQ(stream.Position(), 0u);
}

} // namespace

// What a header claims, read before anything is decoded.
TEST(ClaimedDecodedBytes, FromThePngOrJpegHeader) {
    // Builds the signature, the IHDR length 13 and its type, then big-endian width and height,
    // depth and colour type: 26 bytes. Cutting it to 20 bytes leaves the width but no height.
    const auto png = [](uint32_t w, uint32_t h, uint8_t depth, uint8_t type) {
        TBytes b = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
        for (uint32_t v : {w, h})
            for (int k = 3; k >= 0; --k)
                b.push_back(uint8_t(v >> (8 * k)));
        b.push_back(depth);
        b.push_back(type);
        return b;
    };
    const TBytes tiny = png(1, 1, 8, 0);
    // SOI, then APP0 with length 4, then C0 with length 17, precision 8, height 0x1000 = 4096,
    // width 0x2000 = 8192 and 3 components.
    const TBytes jpeg = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x04, 'J',  'F',  0xFF,
                         0xC0, 0x00, 0x11, 0x08, 0x10, 0x00, 0x20, 0x00, 0x03};
    const auto claims = [](const TBytes& bytes) { return qv::ClaimedDecodedBytes(bytes); };
    // The claim is width × height × samples × depth / 8: 8192 × 8192 × 1 = 64 MiB, and 100 × 10 ×
    // 3 = 3000.
    EXPECT_EQ(claims(png(8192, 8192, 8, 0)), int64_t(64) << 20) << "gray 8192 x 8192";
    EXPECT_EQ(claims(png(100, 10, 8, 2)), 3000) << "colour";
    EXPECT_EQ(claims(png(100, 10, 8, 3)), 4000) << "palette counts as colour and alpha";
    EXPECT_EQ(claims(png(100, 10, 8, 4)), 4000) << "gray and alpha counts as colour and alpha";
    EXPECT_EQ(claims(png(100, 10, 16, 6)), 8000) << "16-bit colour and alpha";
    // The exact product, 8 bytes a pixel over 2^64 pixels, is larger than INT64_MAX, so the claim
    // is capped there.
    EXPECT_EQ(claims(png(0xFFFFFFFF, 0xFFFFFFFF, 16, 6)), INT64_MAX) << "the most it can claim";
    EXPECT_EQ(claims(png(100, 10, 8, 5)), -1) << "unknown colour type";
    EXPECT_EQ(claims(TBytes(tiny.begin(), tiny.begin() + 20)), -1) << "PNG cut short";
    EXPECT_EQ(claims(jpeg), int64_t(4096) * 8192 * 3) << "JPEG: 4096 high, 8192 wide, 3 components";
    // Dropping the last two bytes loses the width's low byte and the component count, so there is
    // no claim.
    EXPECT_EQ(claims(TBytes(jpeg.begin(), jpeg.end() - 2)), -1) << "JPEG cut short";
    EXPECT_EQ(claims(TBytes{'B', 'M', 0, 0, 0, 0, 0, 0}), -1) << "other format";
}
