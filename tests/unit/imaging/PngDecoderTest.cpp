// The library's PNG decoder against stb_image, which decoded every PNG
// before it: the same pictures, sample for sample, for every colour type,
// sample depth, row filter and kind of transparency, and never a picture
// where stb refuses one.
#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "ImgrwTestSupport.h"
#include "StbReference.h"
#include "imglib/CodecApi.h"

using qvtest::TLibraryHold;

namespace {

void PutBE32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(uint8_t(v >> shift));
}

void PutChunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& data) {
    PutBE32(png, uint32_t(data.size()));
    const size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    PutBE32(png, uint32_t(crc32(0, &png[start], uInt(png.size() - start))));
}

struct TShape {
    uint8_t colour, depth;
    bool transparency;
};

int FileChannels(uint8_t colour) {
    static const int channels[7] = {1, 0, 3, 1, 2, 0, 4};
    return channels[colour];
}

// A PNG of random filtered rows (any bytes are valid filtered data), the
// filter types taken in turn, so every filter meets every sample pattern.
std::vector<uint8_t> RandomPng(const TShape& s, uint32_t width, uint32_t height, uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}, header;
    PutBE32(header, width);
    PutBE32(header, height);
    header.insert(header.end(), {s.depth, s.colour, 0, 0, 0});
    PutChunk(png, "IHDR", header);
    if (s.colour == 3) {
        // Every index in the palette (stb reads past its palette).
        std::vector<uint8_t> palette(3 * (s.depth == 8 ? 256 : 200));
        for (uint8_t& b : palette)
            b = uint8_t(random());
        PutChunk(png, "PLTE", palette);
    }
    if (s.transparency) {
        // The transparent value is one that occurs: the first pixel's own
        // samples (a palette lists the alpha of its first entries).
        std::vector<uint8_t> key;
        if (s.colour == 3)
            for (int i = 0; i < 150; ++i)
                key.push_back(uint8_t(random()));
        else
            for (int c = 0; c < FileChannels(s.colour); ++c)
                key.insert(key.end(), {0, s.depth == 1 ? uint8_t(1) : uint8_t(0)});
        PutChunk(png, "tRNS", key);
    }
    const size_t rowBytes = (size_t(width) * FileChannels(s.colour) * s.depth + 7) / 8;
    std::vector<uint8_t> raw;
    for (uint32_t y = 0; y < height; ++y) {
        raw.push_back(uint8_t(y % 5));
        for (size_t i = 0; i < rowBytes; ++i)
            raw.push_back(uint8_t(random() % 7 == 0 ? 0 : random())); // some zero samples
    }
    uLongf size = compressBound(uLong(raw.size()));
    std::vector<uint8_t> data(size);
    EXPECT_EQ(compress2(data.data(), &size, raw.data(), uLong(raw.size()), 6), Z_OK);
    data.resize(size);
    // Split over several data chunks, one of them empty.
    const size_t half = data.size() / 2;
    PutChunk(png, "IDAT", {data.begin(), data.begin() + half});
    PutChunk(png, "IDAT", {});
    PutChunk(png, "IDAT", {data.begin() + half, data.end()});
    PutChunk(png, "IEND", {});
    return png;
}

class PngDecoder : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(hold_.loaded);
        readPng_ = reinterpret_cast<qv::TReadPngProc>(qv::ImageLibraryProc("read_png"));
        ASSERT_NE(readPng_, nullptr);
    }

    // Decodes `png` with the library and with stb: both refuse it, or both
    // give the same picture; true when the library gave one. With
    // `damaged`, the library may also refuse what stb takes: zlib finds
    // damage in compressed data that stb's inflate decodes into noise.
    bool Agree(const std::vector<uint8_t>& png, bool damaged = false) {
        qv::TPngReadBlock block{};
        const bool ours = readPng_(&block, png.data(), png.size()) != 0;
        qvtest::TOwnedImage image;
        image.data = block.Image;
        const qvtest::TStbPicture stb = qvtest::StbDecode(png);
        if (damaged)
            EXPECT_TRUE(!ours || stb.Decoded);
        else
            EXPECT_EQ(ours, stb.Decoded);
        if (!ours || !stb.Decoded) return ours;
        const qv::TImageData& d = image.data;
        EXPECT_EQ(d.Width, stb.Width);
        EXPECT_EQ(d.Height, stb.Height);
        EXPECT_EQ(d.Channels, stb.Channels);
        if (d.Width != stb.Width || d.Height != stb.Height || d.Channels != stb.Channels)
            return ours;
        for (int32_t y = 0; y < d.Height; ++y)
            for (int32_t x = 0; x < d.Width; ++x)
                for (int32_t c = 0; c < d.Channels; ++c) {
                    // Stored rows bottom first, blue first; stb's top first, red first.
                    const int32_t from = d.Channels >= 3 && c < 3 ? 2 - c : c;
                    const uint8_t theirs =
                        stb.Samples[(size_t(y) * d.Width + x) * d.Channels + from];
                    if (image.At(x, d.Height - 1 - y, c) != theirs) {
                        ADD_FAILURE() << "pixel " << x << "," << y << " sample " << c;
                        return ours;
                    }
                }
        return ours;
    }

    TLibraryHold hold_;
    qv::TReadPngProc readPng_ = nullptr;
};

const TShape kShapes[] = {
    {0, 1, false}, {0, 2, false}, {0, 4, false}, {0, 8, false},  {0, 16, false}, {0, 1, true},
    {0, 2, true},  {0, 4, true},  {0, 8, true},  {0, 16, true},  {2, 8, false},  {2, 16, false},
    {2, 8, true},  {2, 16, true}, {3, 1, false}, {3, 2, false},  {3, 4, false},  {3, 8, false},
    {3, 8, true},  {3, 2, true},  {4, 8, false}, {4, 16, false}, {6, 8, false},  {6, 16, false},
};

TEST_F(PngDecoder, GivesStbsPictureForEveryColourTypeDepthAndFilter) {
    const uint32_t sizes[][2] = {{1, 1}, {3, 7}, {13, 5}, {64, 9}, {1500, 3}};
    uint32_t seed = 1;
    for (const TShape& s : kShapes)
        for (const auto& size : sizes) {
            SCOPED_TRACE("colour " + std::to_string(s.colour) + ", depth " +
                         std::to_string(s.depth) + (s.transparency ? ", tRNS" : "") + ", " +
                         std::to_string(size[0]) + "x" + std::to_string(size[1]));
            EXPECT_TRUE(Agree(RandomPng(s, size[0], size[1], seed++)));
        }
}

// Cut anywhere, or with a byte changed: refused cleanly, or the same
// picture as stb's.
TEST_F(PngDecoder, DamagedFilesAreRefusedOrDecodedAsStbDecodesThem) {
    for (const TShape& s : {TShape{6, 8, false}, TShape{3, 4, true}, TShape{0, 16, true}}) {
        const std::vector<uint8_t> png = RandomPng(s, 40, 30, 7);
        for (size_t cut = 0; cut < png.size(); cut += 7) {
            SCOPED_TRACE("cut at " + std::to_string(cut));
            Agree({png.begin(), png.begin() + cut}, true);
        }
        for (size_t at = 60; at < png.size() - 20; at += 13) {
            SCOPED_TRACE("byte changed at " + std::to_string(at));
            std::vector<uint8_t> changed = png;
            changed[at] ^= 0x5A;
            Agree(changed, true);
        }
    }
}

// An index past a short palette (stb reads memory it never set there):
// opaque black, the same on every decode.
TEST_F(PngDecoder, AnIndexPastThePaletteIsOpaqueBlack) {
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}, header;
    PutBE32(header, 3);
    PutBE32(header, 1);
    header.insert(header.end(), {8, 3, 0, 0, 0});
    PutChunk(png, "IHDR", header);
    PutChunk(png, "PLTE", {10, 20, 30, 40, 50, 60});
    const std::vector<uint8_t> raw = {0, 1, 0, 7}; // filter none; indices 1, 0, 7
    uLongf size = compressBound(uLong(raw.size()));
    std::vector<uint8_t> data(size);
    ASSERT_EQ(compress2(data.data(), &size, raw.data(), uLong(raw.size()), 6), Z_OK);
    data.resize(size);
    PutChunk(png, "IDAT", data);
    PutChunk(png, "IEND", {});
    qv::TPngReadBlock block{};
    ASSERT_NE(readPng_(&block, png.data(), png.size()), 0);
    qvtest::TOwnedImage image;
    image.data = block.Image;
    ASSERT_EQ(image.data.Channels, 3);
    EXPECT_EQ(image.Pixel(0, 0), (std::vector<uint8_t>{60, 50, 40})); // blue first
    EXPECT_EQ(image.Pixel(1, 0), (std::vector<uint8_t>{30, 20, 10}));
    EXPECT_EQ(image.Pixel(2, 0), (std::vector<uint8_t>{0, 0, 0}));
}

TEST_F(PngDecoder, GivesStbsPictureForTheFuzzersSeedsAndFindings) {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(QV_FUZZ_CORPUS_DIR)) {
        // stb itself copies an empty first data chunk to a null pointer
        // (the library mends such files before stb sees them).
        if (entry.path().extension() != ".png" ||
            entry.path().filename().string().find("empty-data-chunk") != std::string::npos)
            continue;
        SCOPED_TRACE(entry.path().filename().string());
        std::ifstream in(entry.path(), std::ios::binary);
        Agree({std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
        ++count;
    }
    EXPECT_GT(count, 5);
}

} // namespace
