// The format tests that choose a reader.
#include <gtest/gtest.h>

#include "ImgrwTestSupport.h"
#include "base/Errors.h"

namespace {

using TBytes = std::vector<uint8_t>;

struct TJpegCase {
    const char* name;
    TBytes bytes;
    bool expected;
};

class IsJpegDataTest : public testing::TestWithParam<TJpegCase> {};

TEST_P(IsJpegDataTest, WalksTheMarkersToAStartOfFrame) {
    qv::TByteReader stream(GetParam().bytes);
    stream.Skip(1); // the test starts from the beginning whatever the position
    EXPECT_EQ(qv::IsJpegData(stream), GetParam().expected);
    EXPECT_EQ(stream.Position(), 0u);
}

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
    const TBytes cases[] = {
        {0xFF},
        {0xFF, 0xD8},
        {0xFF, 0xD8, 0xFF, 0xE0, 0x00},
        {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F'}, // segment longer than the data
    };
    for (const TBytes& bytes : cases) {
        qv::TByteReader stream(bytes);
        EXPECT_THROW(qv::IsJpegData(stream), qv::EReadError) << bytes.size();
        EXPECT_EQ(stream.Position(), 0u);
    }
}

TEST(IsPngData, ReadsTheFirstFourBytes) {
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
    const TBytes bytes = {0x89, 'P', 'N'};
    qv::TByteReader stream(bytes);
    EXPECT_THROW(qv::IsPngData(stream), qv::EReadError);
    EXPECT_EQ(stream.Position(), 0u);
}

} // namespace
