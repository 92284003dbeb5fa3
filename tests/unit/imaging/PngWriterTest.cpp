// The PNG writer: files that read back to the same picture, the right way
// up, in PNG's own sample order, with sound chunks, for every filter.
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

#include "ImgrwTestSupport.h"
#include "imglib/CodecApi.h"

using qvtest::FillImage;
using qvtest::TLibraryHold;
using qvtest::TOwnedImage;

namespace {

// Gives each position a fixed 8-bit sample; the x*row term makes each row's slope differ, so a row
// taken from the wrong place or written upside down shows. For example, Pattern(2, 1, 0) = 74 +
// 101 + 0 + 2 = 177.
int Pattern(int x, int row, int c) {
    return (x * 37 + row * 101 + c * 59 + x * row) & 0xFF;
}

// One chunk as read back: its four-letter type and its data, without the length and CRC around
// them.
struct TChunk {
    std::string type;
    std::vector<uint8_t> data;
};

// Reads four bytes as a big-endian unsigned value, the way PNG stores chunk lengths, CRCs and the
// header's width and height.
uint32_t BE32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
}

// The file's chunks, each CRC checked.
std::vector<TChunk> Chunks(const std::vector<uint8_t>& png) {
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    EXPECT_GE(png.size(), 8u);
    EXPECT_EQ(std::memcmp(png.data(), signature, 8), 0);
    std::vector<TChunk> chunks;
    size_t at = 8;
    // Each chunk takes 12 bytes besides its data (length, type, CRC). A length that runs past the
    // end stops the walk, and the check after the loop then reports the leftover bytes.
    while (at + 12 <= png.size()) {
        const uint32_t length = BE32(&png[at]);
        if (at + 12 + length > png.size()) break;
        TChunk chunk{std::string(png.begin() + at + 4, png.begin() + at + 8),
                     std::vector<uint8_t>(png.begin() + at + 8, png.begin() + at + 8 + length)};
        // The CRC covers the type and the data but not the length, so it starts 4 bytes in and
        // runs for length + 4 bytes.
        const uLong crc = crc32(0, &png[at + 4], uInt(length + 4));
        EXPECT_EQ(BE32(&png[at + 8 + length]), crc) << chunk.type;
        chunks.push_back(std::move(chunk));
        at += 12 + length;
    }
    EXPECT_EQ(at, png.size()) << "bytes after the last chunk";
    return chunks;
}

// The buffer is one byte larger than expected. A stream that inflates to exactly one byte too many
// comes back with that size for the caller's size check to catch; a longer one makes uncompress
// fail the Z_OK check.
std::vector<uint8_t> Inflate(const std::vector<uint8_t>& data, size_t expected) {
    std::vector<uint8_t> out(expected + 1);
    uLongf size = uLongf(out.size());
    EXPECT_EQ(uncompress(out.data(), &size, data.data(), uLong(data.size())), Z_OK);
    out.resize(size);
    return out;
}

// Looks up write_png in the loaded library and writes with an explicit level and filter. The PNG
// is appended to an empty stream, so the result is the whole file.
std::vector<uint8_t> WriteWith(const qv::TImageData& image, int level, int filter) {
    auto writePng = reinterpret_cast<qv::TWritePngProc>(qv::ImageLibraryProc("write_png"));
    EXPECT_NE(writePng, nullptr);
    qv::TPngWriteBlock block{};
    block.Image = image;
    block.Level = level;
    block.Filter = filter;
    std::vector<uint8_t> stream;
    EXPECT_NE(writePng(&block, &stream), 0);
    return stream;
}

class PngWriter : public testing::Test {
  protected:
    // Every test looks up procs in the library, so none may run without it.
    void SetUp() override { ASSERT_TRUE(hold_.loaded); }
    TLibraryHold hold_;
};

TEST_F(PngWriter, RoundTripsGrayColourAndColourWithAlpha) {
    const int sizes[][2] = {{1, 1}, {7, 5}, {33, 17}, {300, 3}};
    for (int channels : {1, 3, 4})
        for (const auto& size : sizes) {
            SCOPED_TRACE(std::to_string(channels) + " channels, " + std::to_string(size[0]) + "x" +
                         std::to_string(size[1]));
            TOwnedImage image;
            FillImage(image, size[0], size[1], channels, Pattern);
            // The two leading bytes check that the writer appends after what the stream holds
            // rather than replacing it; they are removed before reading back.
            std::vector<uint8_t> stream = {'x', 'y'}; // the PNG is appended
            ASSERT_TRUE(qv::WritePngStream(stream, image.data));
            ASSERT_EQ(std::string(stream.begin(), stream.begin() + 2), "xy");
            stream.erase(stream.begin(), stream.begin() + 2);

            qv::TByteReader reader(stream);
            EXPECT_TRUE(qv::IsPngData(reader));
            TOwnedImage back;
            ASSERT_TRUE(qv::ReadPngStream(stream, back.data));
            ASSERT_EQ(back.data.Width, size[0]);
            ASSERT_EQ(back.data.Height, size[1]);
            ASSERT_EQ(back.data.Channels, channels);
            for (int row = 0; row < size[1]; ++row)
                for (int x = 0; x < size[0]; ++x)
                    for (int c = 0; c < channels; ++c)
                        ASSERT_EQ(back.At(x, row, c), Pattern(x, row, c))
                            << x << "," << row << "," << c;
        }
}

TEST_F(PngWriter, WritesTheTopRowFirstInPngSampleOrder) {
    struct TCase {
        int channels;
        uint8_t colourType;
    };
    for (const TCase t : {TCase{1, 0}, TCase{3, 2}, TCase{4, 6}}) {
        SCOPED_TRACE(t.channels);
        TOwnedImage image;
        FillImage(image, 5, 3, t.channels, Pattern);
        const std::vector<TChunk> chunks = Chunks(WriteWith(image.data, 6, 0));
        ASSERT_GE(chunks.size(), 3u);
        ASSERT_EQ(chunks.front().type, "IHDR");
        const std::vector<uint8_t>& header = chunks.front().data;
        ASSERT_EQ(header.size(), 13u);
        EXPECT_EQ(BE32(&header[0]), 5u);
        EXPECT_EQ(BE32(&header[4]), 3u);
        EXPECT_EQ(header[8], 8);
        EXPECT_EQ(header[9], t.colourType);
        EXPECT_EQ(header[12], 0); // not interlaced
        EXPECT_EQ(chunks.back().type, "IEND");
        EXPECT_TRUE(chunks.back().data.empty());

        std::vector<uint8_t> compressed;
        for (const TChunk& chunk : chunks)
            if (chunk.type == "IDAT")
                compressed.insert(compressed.end(), chunk.data.begin(), chunk.data.end());
        // Each PNG row is one filter-type byte followed by width × channels bytes at 8 bits. For 3
        // channels that is 5 * 3 + 1 = 16 bytes, or 48 for the three rows.
        const size_t rowBytes = 5 * size_t(t.channels) + 1;
        const std::vector<uint8_t> raw = Inflate(compressed, rowBytes * 3);
        ASSERT_EQ(raw.size(), rowBytes * 3);
        for (int pngRow = 0; pngRow < 3; ++pngRow) {
            const uint8_t* line = &raw[pngRow * rowBytes];
            EXPECT_EQ(line[0], 0); // filter "none" as asked
            // The program stores the bottom row first, so PNG's first row must hold stored row 2.
            const int stored = 2 - pngRow;
            for (int x = 0; x < 5; ++x)
                for (int c = 0; c < t.channels; ++c) {
                    // PNG holds red, green, blue; the program blue, green, red.
                    const int from = t.channels >= 3 && c < 3 ? 2 - c : c;
                    ASSERT_EQ(line[1 + x * t.channels + c], Pattern(x, stored, from))
                        << pngRow << "," << x << "," << c;
                }
        }
    }
}

TEST_F(PngWriter, EveryFilterAndLevelReadsBack) {
    TOwnedImage image;
    // Smooth areas, edges and noise, so that every filter has work to do.
    FillImage(image, 64, 24, 4, [](int x, int row, int c) {
        return x < 20 ? x * 4 + c : x < 40 ? (row * 10) : Pattern(x, row, c);
    });
    // Filter -1 is the adaptive choice (see the size test below). Filter 77 and level -5 lie
    // outside the usual ranges, yet each must still give a file that reads back unchanged.
    for (int filter : {-1, 0, 1, 2, 3, 4, 77})
        for (int level : {0, 1, 6, 9, -5}) {
            SCOPED_TRACE("filter " + std::to_string(filter) + ", level " + std::to_string(level));
            const std::vector<uint8_t> png = WriteWith(image.data, level, filter);
            Chunks(png);
            TOwnedImage back;
            ASSERT_TRUE(qv::ReadPngStream(png, back.data));
            ASSERT_EQ(back.data.Channels, 4);
            // Compares row by row through each image's Stride, since a row may carry padding
            // beyond its 64 * 4 sample bytes.
            for (int row = 0; row < 24; ++row)
                ASSERT_EQ(std::memcmp(back.data.Pixels + size_t(row) * back.data.Stride,
                                      image.data.Pixels + size_t(row) * image.data.Stride, 64 * 4),
                          0)
                    << row;
        }
}

TEST_F(PngWriter, AdaptiveFilteringMakesSmoothPicturesSmaller) {
    TOwnedImage image;
    FillImage(image, 200, 100, 3,
              [](int x, int row, int c) { return (x * x / 40 + row * row / 30 + c * 50) & 0xFF; });
    const size_t plain = WriteWith(image.data, 9, 0).size();
    const size_t adaptive = WriteWith(image.data, 9, -1).size();
    // At level 9, adaptive filtering must come in under three quarters of the size with filter
    // "none".
    EXPECT_LT(adaptive * 4, plain * 3) << adaptive << " vs " << plain;
}

// Each picture breaks one rule: Bits of 14, no channels, or a Stride of 11, one byte short of a
// 4-pixel, 3-channel row. Each must be refused with nothing appended.
TEST_F(PngWriter, RefusesWhatItCannotWrite) {
    TOwnedImage sixteenBit;
    FillImage(sixteenBit, 4, 4, 3, Pattern);
    sixteenBit.data.Bits = 14;
    TOwnedImage noChannels;
    FillImage(noChannels, 4, 4, 1, Pattern);
    noChannels.data.Channels = 0;
    TOwnedImage shortStride;
    FillImage(shortStride, 4, 4, 3, Pattern);
    shortStride.data.Stride = 11;
    for (const qv::TImageData* image : {&sixteenBit.data, &noChannels.data, &shortStride.data}) {
        std::vector<uint8_t> stream;
        EXPECT_FALSE(qv::WritePngStream(stream, *image));
        EXPECT_TRUE(stream.empty());
    }
}

} // namespace
