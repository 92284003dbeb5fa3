// The readers through the real library: what each format delivers, the
// choice of reader, and damaged pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "ImgrwTestSupport.h"
#include "base/TextConv.h"
#include "imglib/CodecApi.h"
#include "PictureFixtures.h"
#include "TempDir.h"

using qvtest::TLibraryHold;
using qvtest::TOwnedImage;
using TPixel = std::vector<uint8_t>;

namespace {

class ImgrwReaders : public testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(hold_.loaded); }
    TLibraryHold hold_;
};

std::string LastLogLine() {
    const auto messages = qv::ImageLibraryMessages();
    return messages.empty() ? std::string() : messages.back();
}

void ExpectProgramLayout(const qv::TImageData& image, int32_t width, int32_t height,
                         int32_t channels) {
    EXPECT_EQ(image.Width, width);
    EXPECT_EQ(image.Height, height);
    EXPECT_EQ(image.Channels, channels);
    EXPECT_EQ(image.Bits, 8);
    EXPECT_EQ(image.Stride, qv::Stride8(width, channels));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(image.Pixels) % 64, 0u);
}

// rgb.png and its twins: top row red, green, blue; bottom row white, black, (10,20,30).
// Stored bottom row first, samples blue, green, red.
void ExpectTheColourPicture(const TOwnedImage& image) {
    ASSERT_TRUE(image.data.Channels == 3 || image.data.Channels == 4) << image.data.Channels;
    ExpectProgramLayout(image.data, 3, 2, image.data.Channels);
    const TPixel expected[2][3] = {{{255, 255, 255}, {0, 0, 0}, {30, 20, 10}},
                                   {{0, 0, 255}, {0, 255, 0}, {255, 0, 0}}};
    for (int row = 0; row < 2; ++row)
        for (int x = 0; x < 3; ++x) {
            TPixel pixel = image.Pixel(x, row);
            if (pixel.size() == 4) {
                EXPECT_EQ(pixel[3], 255); // an opaque picture that came with alpha
                pixel.pop_back();
            }
            EXPECT_EQ(pixel, expected[row][x]) << "x " << x << ", stored row " << row;
        }
}

TEST_F(ImgrwReaders, EveryFormatDeliversRowsBottomFirstInBlueGreenRedOrder) {
    const std::pair<const char*, const std::vector<uint8_t>*> files[] = {
        {"png", &qvtest::kRgbPng}, {"bmp", &qvtest::kPictureBmp}, {"gif", &qvtest::kPictureGif}};
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        TOwnedImage image;
        qv::DecodeImage(*bytes, image.data);
        ASSERT_NE(image.data.Pixels, nullptr) << LastLogLine();
        ExpectTheColourPicture(image);
    }
}

// TIFF and icons have no reader of their own: the system's decoder takes
// them on Windows; the native stand-in decoder knows neither.
TEST_F(ImgrwReaders, TheGeneralDecoderTakesTiffAndIconsOnWindows) {
    const std::pair<const char*, const std::vector<uint8_t>*> files[] = {
        {"tif", &qvtest::kPictureTif}, {"ico", &qvtest::kPictureIco}};
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        TOwnedImage image;
        qv::DecodeImage(*bytes, image.data);
#ifdef _WIN32
        ASSERT_NE(image.data.Pixels, nullptr) << LastLogLine();
        ExpectTheColourPicture(image);
#else
        EXPECT_EQ(image.data.Pixels, nullptr);
#endif
    }
}

TEST_F(ImgrwReaders, APngOfGrayAndAlphaArrivesAsFourChannels) {
    TOwnedImage direct;
    ASSERT_TRUE(qv::ReadPngStream(qvtest::kGrayAlphaPng, direct.data));
    EXPECT_EQ(direct.data.Channels, 2);

    TOwnedImage image;
    qv::DecodeImage(qvtest::kGrayAlphaPng, image.data);
    ExpectProgramLayout(image.data, 2, 2, 4);
    EXPECT_EQ(image.Pixel(0, 1), (TPixel{200, 200, 200, 255})); // the top-left pixel
    EXPECT_EQ(image.Pixel(1, 1), (TPixel{40, 40, 40, 129}));
    EXPECT_EQ(image.Pixel(0, 0), (TPixel{40, 40, 40, 129}));
    EXPECT_EQ(image.Pixel(1, 0), (TPixel{40, 40, 40, 129}));
}

TEST_F(ImgrwReaders, APngWithAlphaKeepsIt) {
    TOwnedImage image;
    qv::DecodeImage(qvtest::kRgbaPng, image.data);
    ExpectProgramLayout(image.data, 2, 1, 4);
    EXPECT_EQ(image.Pixel(0, 0), (TPixel{0, 0, 255, 255}));
    EXPECT_EQ(image.Pixel(1, 0), (TPixel{255, 0, 0, 0}));
}

void ExpectUniform(const TOwnedImage& image, const TPixel& expected, int tolerance) {
    for (int row = 0; row < image.data.Height; ++row)
        for (int x = 0; x < image.data.Width; ++x)
            for (int c = 0; c < image.data.Channels; ++c)
                ASSERT_LE(std::abs(image.At(x, row, c) - expected[c]), tolerance)
                    << "x " << x << ", row " << row << ", sample " << c;
}

TEST_F(ImgrwReaders, JpegsOfColourGrayAndInksDecode) {
    struct TCase {
        const char* name;
        const std::vector<uint8_t>* bytes;
        int32_t size, channels;
        TPixel colour;
    };
    const TCase cases[] = {
        {"colour", &qvtest::kColourJpg, 16, 3, {0, 0, 255}},
        {"gray", &qvtest::kGrayJpg, 8, 1, {128}},
        // Inks come converted: the same red as the colour picture.
        {"inks", &qvtest::kCmykJpg, 16, 3, {0, 0, 255}},
    };
    for (const TCase& t : cases) {
        SCOPED_TRACE(t.name);
        TOwnedImage image;
        qv::DecodeImage(*t.bytes, image.data);
        ASSERT_NE(image.data.Pixels, nullptr);
        ExpectProgramLayout(image.data, t.size, t.size, t.channels);
        ExpectUniform(image, t.colour, 3);
    }
}

TEST_F(ImgrwReaders, AJpegStartThatEndsBeforeAFrameGoesToTheGeneralDecoder) {
    const std::vector<uint8_t> bytes = {0xFF, 0xD8, 0xFF, 0xD9, 0xFF, 0xC0, 0x00, 0x11};
    TOwnedImage image;
    qv::DecodeImage(bytes, image.data);
    EXPECT_EQ(image.data.Pixels, nullptr);
    const auto messages = qv::ImageLibraryMessages();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back().rfind("read_wic: ", 0), 0u) << messages.back();
}

TEST_F(ImgrwReaders, AFailedReadLeavesTheImageAsItWas) {
    const qv::TImageData sentinel{reinterpret_cast<uint8_t*>(uintptr_t(0x1000)), 1, 2, 3, 4, 5};
    const std::vector<uint8_t> garbage(100, 0x5A);
    for (auto reader : {qv::ReadPngStream, qv::ReadJpegStream, qv::ReadWicStream}) {
        qv::TImageData image = sentinel;
        EXPECT_FALSE(reader(garbage, image));
        EXPECT_EQ(std::memcmp(&image, &sentinel, sizeof image), 0);
        EXPECT_FALSE(reader({}, image));
        EXPECT_EQ(std::memcmp(&image, &sentinel, sizeof image), 0);
    }
}

// Whatever a damaged picture gives, it is either nothing or a sound picture.
void ExpectNothingOrASoundPicture(const std::vector<uint8_t>& bytes) {
    TOwnedImage image;
    ASSERT_NO_THROW(qv::DecodeImage(bytes, image.data));
    if (!image.data.Pixels) {
        const qv::TImageData zero{};
        ASSERT_EQ(std::memcmp(&image.data, &zero, sizeof zero), 0);
        return;
    }
    ASSERT_TRUE(image.data.Channels == 1 || image.data.Channels == 3 || image.data.Channels == 4);
    ASSERT_GT(image.data.Width, 0);
    ASSERT_GT(image.data.Height, 0);
    ASSERT_GE(image.data.Stride, image.data.Width * image.data.Channels);
    // Every row lies inside the buffer (the sanitizer checks the bounds).
    volatile uint8_t touch = 0;
    for (int row = 0; row < image.data.Height; ++row) {
        const uint8_t* p = image.data.Pixels + size_t(row) * image.data.Stride;
        touch = touch + p[0] + p[image.data.Width * image.data.Channels - 1];
    }
}

TEST_F(ImgrwReaders, TruncatedAndDamagedPicturesAreRejectedWithoutACrash) {
    const std::pair<const char*, const std::vector<uint8_t>*> files[] = {
        {"png", &qvtest::kRgbPng},     {"gray-alpha png", &qvtest::kGrayAlphaPng},
        {"jpeg", &qvtest::kColourJpg}, {"ink jpeg", &qvtest::kCmykJpg},
        {"bmp", &qvtest::kPictureBmp}, {"gif", &qvtest::kPictureGif},
        {"tif", &qvtest::kPictureTif}, {"ico", &qvtest::kPictureIco},
    };
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        for (size_t length = 0; length < bytes->size(); ++length) {
            SCOPED_TRACE("cut at " + std::to_string(length));
            ExpectNothingOrASoundPicture({bytes->begin(), bytes->begin() + length});
        }
        for (size_t at = 0; at < bytes->size(); ++at) {
            SCOPED_TRACE("byte changed at " + std::to_string(at));
            std::vector<uint8_t> damaged = *bytes;
            damaged[at] ^= 0xA5;
            ExpectNothingOrASoundPicture(damaged);
        }
    }
}

// The fuzzer's seeds and what it found (kept in fuzz/imglib/seeds), in
// both builds: each decodes to a sound picture or to nothing.
TEST_F(ImgrwReaders, TheFuzzersSeedsAndFindingsAreDecodedSafely) {
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(QV_FUZZ_CORPUS_DIR)) {
        SCOPED_TRACE(entry.path().filename().string());
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
        ExpectNothingOrASoundPicture(bytes);
        ++files;
    }
    EXPECT_GT(files, 0) << QV_FUZZ_CORPUS_DIR;
}

// stb_image 2.27 would write past its tables for a Huffman table of more
// than 256 codes (the fuzzer found it); the library refuses such files.
TEST_F(ImgrwReaders, AJpegWithAnOversizedHuffmanTableIsRefused) {
    std::vector<uint8_t> bytes = qvtest::kColourJpg;
    const uint8_t tables[2] = {0xFF, 0xC4};
    auto at = std::search(bytes.begin(), bytes.end(), tables, tables + 2);
    ASSERT_NE(at, bytes.end());
    at[5] = 200; // the first two code counts (after marker, length and class byte)
    at[6] = 100;
    TOwnedImage image;
    qv::DecodeImage(bytes, image.data);
    EXPECT_EQ(image.data.Pixels, nullptr);
    EXPECT_NE(LastLogLine().find("Huffman"), std::string::npos) << LastLogLine();
}

// A progressive scan that needs Huffman tables never defined: stb_image 2.27
// would decode with uninitialised tables and read out of bounds (the
// fuzzer's seed found-progressive-undefined-huffman.jpg).
TEST_F(ImgrwReaders, AJpegScanWithoutItsHuffmanTablesIsRefused) {
    const std::vector<uint8_t> bytes = {0xFF, 0xD8, 0xFF, 0xC2, 0x00, 0x11, 0x08, 0x00, 0x14,
                                        0x00, 0x18, 0x03, 0x01, 0x22, 0x00, 0x02, 0x11, 0x01,
                                        0x00, 0x11, 0x01, 0xFF, 0xDA, 0x00, 0x0C, 0x03};
    TOwnedImage image;
    EXPECT_FALSE(qv::ReadJpegStream(bytes, image.data));
    EXPECT_EQ(image.data.Pixels, nullptr);
    EXPECT_NE(LastLogLine().find("Huffman"), std::string::npos) << LastLogLine();
}

TEST_F(ImgrwReaders, AHugePictureSizeIsRefusedBeforeAnythingIsAllocated) {
    // A PNG header that claims 60000 × 60000 pixels.
    std::vector<uint8_t> bytes = qvtest::kRgbPng;
    const uint8_t size[8] = {0, 0, 0xEA, 0x60, 0, 0, 0xEA, 0x60};
    std::memcpy(bytes.data() + 16, size, sizeof size);
    TOwnedImage image;
    EXPECT_FALSE(qv::ReadPngStream(bytes, image.data));
    EXPECT_EQ(image.data.Pixels, nullptr);
}

// 3 × 16 million pixels are within the pixel limit, but every row of the
// program's buffer takes 128 bytes: 2 GB for a 78-byte file.
TEST_F(ImgrwReaders, AThinPictureThatWouldNeedGigabytesIsRefused) {
    std::vector<uint8_t> bytes = qvtest::kPictureBmp;
    const int32_t height = 16000000;
    std::memcpy(bytes.data() + 22, &height, 4); // the BMP header's height (little-endian)
    TOwnedImage image;
    qv::DecodeImage(bytes, image.data);
    EXPECT_EQ(image.data.Pixels, nullptr) << image.data.Width << "x" << image.data.Height;
}

TEST_F(ImgrwReaders, FileReadersReadWholeFiles) {
    qvtest::TTempDir dir;
    const std::string png = dir.Write("a.png", {qvtest::kRgbPng.begin(), qvtest::kRgbPng.end()});
    const std::string jpeg =
        dir.Write("b.jpg", {qvtest::kColourJpg.begin(), qvtest::kColourJpg.end()});
    const std::string bmp =
        dir.Write("c.bmp", {qvtest::kPictureBmp.begin(), qvtest::kPictureBmp.end()});
    {
        TOwnedImage image;
        ASSERT_TRUE(qv::ReadPngFile(png, image.data));
        ExpectTheColourPicture(image);
    }
    {
        TOwnedImage image;
        ASSERT_TRUE(qv::ReadJpegFile(jpeg, image.data));
        ExpectProgramLayout(image.data, 16, 16, 3);
    }
    {
        TOwnedImage image;
        ASSERT_TRUE(qv::ReadWicFile(bmp, image.data));
        ExpectTheColourPicture(image);
    }
    TOwnedImage none;
    EXPECT_FALSE(qv::ReadPngFile(dir.Path("missing.png"), none.data));
    EXPECT_FALSE(qv::ReadWicFile(dir.Path("missing.bmp"), none.data));
    EXPECT_EQ(none.data.Pixels, nullptr);
}

TEST_F(ImgrwReaders, TheGeneralDecoderDescribesTheFilesItTakes) {
    auto readWicInfo = reinterpret_cast<qv::TReadWicInfoProc>(qv::ImageLibraryProc("read_wic_info"));
    ASSERT_NE(readWicInfo, nullptr);
    qvtest::TTempDir dir;
    auto utf16 = [](const std::string& path) {
#ifdef _WIN32
        return qv::Widen(path);
#else
        return qv::Utf8ToUtf16(path);
#endif
    };
    const std::string bmp =
        dir.Write("ピクチャ.bmp", {qvtest::kPictureBmp.begin(), qvtest::kPictureBmp.end()});
    qv::TWicInfo info{};
    ASSERT_NE(readWicInfo(utf16(bmp).c_str(), &info), 0);
    EXPECT_EQ(info.Width, 3);
    EXPECT_EQ(info.Height, 2);
    EXPECT_EQ(info.FrameCount, 1);
    EXPECT_EQ(info.BitsPerPixel, 24);
    const std::string text = dir.Write("notes.txt", "not a picture at all");
    EXPECT_EQ(readWicInfo(utf16(text).c_str(), &info), 0);
    EXPECT_EQ(readWicInfo(utf16(dir.Path("missing.bmp")).c_str(), &info), 0);
}

TEST_F(ImgrwReaders, ADroppedFileIsDecodedByItsFormat) {
    qvtest::TTempDir dir;
    struct TCase {
        const char* name;
        std::string bytes;
        bool decoded;
        int32_t channels;
    };
    auto text = [](const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); };
    const TCase cases[] = {
        {"a.png", text(qvtest::kRgbPng), true, 3},
        {"gray-alpha.png", text(qvtest::kGrayAlphaPng), true, 4},
        {"b.jpg", text(qvtest::kCmykJpg), true, 3},
        {"c.bmp", text(qvtest::kPictureBmp), true, 3},
        {"notes.txt", "not a picture at all", false, 0},
        {"cut.jpg", text(qvtest::kColourJpg).substr(0, 6), false, 0},
    };
    for (const TCase& t : cases) {
        SCOPED_TRACE(t.name);
        TOwnedImage image;
        EXPECT_EQ(qv::DecodeImageFile(dir.Write(t.name, t.bytes), image.data), t.decoded);
        EXPECT_EQ(image.data.Channels, t.channels);
    }
    TOwnedImage image;
    EXPECT_FALSE(qv::DecodeImageFile(dir.Path("missing.png"), image.data));
}

} // namespace
