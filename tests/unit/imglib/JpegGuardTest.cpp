// The check that keeps JPEGs with oversized or undefined Huffman tables away
// from stb_image.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "JpegGuard.h"

namespace {

using TBytes = std::vector<uint8_t>;

// A Huffman table segment with one table whose 16 code counts add up to `codes`.
TBytes HuffmanSegment(unsigned codes, uint8_t classAndIndex = 0x00) {
    TBytes table = {classAndIndex};
    unsigned left = codes;
    for (int i = 0; i < 16; ++i) {
        const unsigned count = std::min(left, 255u);
        table.push_back(uint8_t(count));
        left -= count;
    }
    for (unsigned i = 0; i < codes; ++i)
        table.push_back(uint8_t(i));
    const size_t length = table.size() + 2;
    TBytes segment(4 + table.size());
    segment[0] = 0xFF;
    segment[1] = 0xC4;
    segment[2] = uint8_t(length >> 8);
    segment[3] = uint8_t(length);
    std::copy(table.begin(), table.end(), segment.begin() + 4);
    return segment;
}

TBytes Join(std::initializer_list<TBytes> parts) {
    TBytes out;
    for (const TBytes& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

TBytes Cut(TBytes bytes, size_t size) {
    bytes.resize(size);
    return bytes;
}

const TBytes kStart = {0xFF, 0xD8};
const TBytes kFrame = {0xFF, 0xC0, 0x00, 0x0B, 0x08, 0x00, 0x08,
                       0x00, 0x08, 0x01, 0x01, 0x11, 0x00};
const TBytes kProgressiveFrame = {0xFF, 0xC2, 0x00, 0x0B, 0x08, 0x00, 0x08,
                                  0x00, 0x08, 0x01, 0x01, 0x11, 0x00};
// One component (id 1) with DC table 0 and AC table 0.
const TBytes kScan = {0xFF, 0xDA, 0x00, 0x08, 0x01, 0x01, 0x00, 0x00, 0x3F, 0x00};
// Progressive scans: the first DC scan, a DC refinement, an AC scan.
const TBytes kDcScan = {0xFF, 0xDA, 0x00, 0x08, 0x01, 0x01, 0x00, 0x00, 0x00, 0x01};
const TBytes kDcRefinement = {0xFF, 0xDA, 0x00, 0x08, 0x01, 0x01, 0x00, 0x00, 0x00, 0x10};
const TBytes kAcScan = {0xFF, 0xDA, 0x00, 0x08, 0x01, 0x01, 0x00, 0x01, 0x3F, 0x00};
// Coded data with a stuffed 0xFF and a restart marker, as a scan holds them.
const TBytes kCodedData = {0x12, 0xFF, 0x00, 0x34, 0xFF, 0xD0, 0x56};
const TBytes kEnd = {0xFF, 0xD9};

struct TCase {
    const char* name;
    TBytes bytes;
    bool fits;
};

class JpegHuffmanTablesSoundTest : public testing::TestWithParam<TCase> {};

TEST_P(JpegHuffmanTablesSoundTest, RefusesTablesOfMoreThan256CodesAndScansWithoutTables) {
    const TBytes& bytes = GetParam().bytes;
    EXPECT_EQ(qv::imglib::JpegHuffmanTablesSound(bytes.data(), bytes.size()), GetParam().fits);
}

// An APP1 segment whose payload happens to contain what looks like a bad table.
TBytes AppSegmentHiding(const TBytes& payload) {
    const size_t length = payload.size() + 2;
    return Join({{0xFF, 0xE1, uint8_t(length >> 8), uint8_t(length)}, payload});
}

INSTANTIATE_TEST_SUITE_P(
    Segments, JpegHuffmanTablesSoundTest,
    testing::Values(
        TCase{"SoundPicture",
              Join({kStart, HuffmanSegment(12), HuffmanSegment(12, 0x10), kFrame, kScan, kCodedData,
                    kEnd}),
              true},
        // The fuzzer's find: a progressive scan of three components, no table at all.
        TCase{"ProgressiveScanWithoutTables",
              {0xFF, 0xD8, 0xFF, 0xC2, 0x00, 0x11, 0x08, 0x00, 0x14, 0x00, 0x18, 0x03, 0x01,
               0x22, 0x00, 0x02, 0x11, 0x01, 0x00, 0x11, 0x01, 0xFF, 0xDA, 0x00, 0x0C, 0x03},
              false},
        TCase{"BaselineScanWithoutItsAcTable",
              Join({kStart, HuffmanSegment(12), kFrame, kScan, kEnd}), false},
        TCase{"TablesAfterTheirScan",
              Join({kStart, kFrame, kScan, kCodedData, HuffmanSegment(12), HuffmanSegment(12, 0x10),
                    kEnd}),
              false},
        TCase{"ProgressiveDcScanWithItsDcTable",
              Join({kStart, kProgressiveFrame, HuffmanSegment(12), kDcScan, kCodedData, kEnd}),
              true},
        TCase{"ProgressiveDcRefinementReadsNoTable",
              Join({kStart, kProgressiveFrame, HuffmanSegment(12), kDcScan, kCodedData,
                    kDcRefinement, kEnd}),
              true},
        TCase{"ProgressiveAcScanWithoutItsAcTable",
              Join({kStart, kProgressiveFrame, HuffmanSegment(12), kDcScan, kCodedData, kAcScan,
                    kEnd}),
              false},
        TCase{"ProgressiveAcScanWithItsAcTable",
              Join({kStart, kProgressiveFrame, HuffmanSegment(12), kDcScan, kCodedData,
                    HuffmanSegment(12, 0x10), kAcScan, kEnd}),
              true},
        TCase{"FullTable", Join({kStart, HuffmanSegment(256, 0x13), kFrame, kEnd}), true},
        TCase{"OneCodeTooMany", Join({kStart, HuffmanSegment(257), kFrame, kEnd}), false},
        TCase{"FarTooMany", Join({kStart, HuffmanSegment(16 * 255), kFrame, kEnd}), false},
        TCase{"AfterTheFrame", Join({kStart, kFrame, HuffmanSegment(300, 0x10), kScan, kEnd}),
              false},
        // Progressive pictures define tables between scans.
        TCase{"BetweenScans",
              Join({kStart, kFrame, kScan, kCodedData, HuffmanSegment(400), kScan, kEnd}), false},
        TCase{"FillBytesBeforeTheMarker",
              Join({kStart, kFrame, kScan, kCodedData, {0xFF, 0xFF}, HuffmanSegment(300)}), false},
        TCase{"FillBytesBeforeTheStart", Join({{0xFF, 0xFF}, kStart, HuffmanSegment(300)}), false},
        TCase{"PaddingBetweenSegments", Join({kStart, {0x00, 0x00}, HuffmanSegment(300)}), false},
        TCase{"HiddenInAnAppSegment",
              Join({kStart, AppSegmentHiding(HuffmanSegment(300)), kFrame, kEnd}), true},
        TCase{"AfterTheEndOfImage", Join({kStart, kFrame, kEnd, HuffmanSegment(300)}), true},
        // The decoder gives up at a table of a class it does not know.
        TCase{"AfterAnUnknownTableClass", Join({kStart, HuffmanSegment(300, 0x20)}), true},
        // Counts beyond the end read as zeros: 255 codes.
        TCase{"CutInsideTheCounts", Cut(Join({kStart, HuffmanSegment(300)}), 8), true},
        TCase{"NotAJpeg", Join({{0x89, 'P', 'N', 'G'}, HuffmanSegment(300)}), true},
        TCase{"Empty", {}, true}),
    [](const testing::TestParamInfo<TCase>& info) { return info.param.name; });

TEST(JpegHuffmanTablesSound, ChecksEveryTableOfASegment) {
    TBytes two = HuffmanSegment(10);
    TBytes second = HuffmanSegment(300, 0x11);
    two.insert(two.end(), second.begin() + 4, second.end()); // a second table in the same segment
    const size_t length = two.size() - 2;
    two[2] = uint8_t(length >> 8);
    two[3] = uint8_t(length);
    const TBytes bytes = Join({kStart, two, kFrame, kEnd});
    EXPECT_FALSE(qv::imglib::JpegHuffmanTablesSound(bytes.data(), bytes.size()));
}

} // namespace
