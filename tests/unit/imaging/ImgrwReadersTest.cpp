// The readers through the real library: what each format delivers, the
// choice of reader, and damaged pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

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

// blocks.jpg with an Exif segment (APP1) that gives `orientation`, in the
// byte order of Intel ("II") or Motorola ("MM") processors.
std::vector<uint8_t> WithExifOrientation(uint16_t orientation, bool intel) {
    std::vector<uint8_t> tiff = {uint8_t(intel ? 'I' : 'M'), uint8_t(intel ? 'I' : 'M')};
    auto put = [&](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            tiff.push_back(uint8_t(v >> 8 * (intel ? i : bytes - 1 - i)));
    };
    put(42, 2);
    put(8, 4); // the first directory
    put(1, 2); // one entry: orientation, a 16-bit number
    put(0x0112, 2), put(3, 2), put(1, 4), put(orientation, 2), put(0, 2);
    put(0, 4); // no next directory
    std::vector<uint8_t> app1 = {0xFF, 0xE1, 0, 0, 'E', 'x', 'i', 'f', 0, 0};
    app1.insert(app1.end(), tiff.begin(), tiff.end());
    app1[2] = uint8_t((app1.size() - 2) >> 8);
    app1[3] = uint8_t(app1.size() - 2);
    std::vector<uint8_t> bytes = qvtest::kBlocksJpg;
    bytes.insert(bytes.begin() + 2, app1.begin(), app1.end());
    return bytes;
}

// A photo stored sideways shows upright: every Exif orientation turns and
// mirrors the picture. blocks.jpg is three blocks across, two down: red,
// green, blue over white, black and dark (10, 20, 30); each case gives the
// picture as it must show, row by row from the top.
TEST_F(ImgrwReaders, AJpegShowsAsItsExifOrientationSays) {
    struct TCase {
        uint16_t orientation;
        const char* rows;
    } cases[] = {
        {1, "RGB/WKD"},  {2, "BGR/DKW"},  {3, "DKW/BGR"},  {4, "WKD/RGB"}, {5, "RW/GK/BD"},
        {6, "WR/KG/DB"}, {7, "DB/KG/WR"}, {8, "BD/GK/RW"}, {0, "RGB/WKD"}, {9, "RGB/WKD"},
    };
    const std::map<char, TPixel> colours = {{'R', {0, 0, 255}}, {'G', {0, 255, 0}},
                                            {'B', {255, 0, 0}}, {'W', {255, 255, 255}},
                                            {'K', {0, 0, 0}},   {'D', {30, 20, 10}}};
    for (const TCase& t : cases)
        for (bool intel : {true, false}) {
            SCOPED_TRACE(testing::Message()
                         << "orientation " << t.orientation << (intel ? ", Intel" : ", Motorola"));
            std::vector<std::string> rows;
            for (std::string rest = t.rows; !rest.empty();) {
                rows.push_back(rest.substr(0, rest.find('/')));
                rest = rest.find('/') == std::string::npos ? "" : rest.substr(rest.find('/') + 1);
            }
            const int32_t across = int32_t(rows[0].size()), down = int32_t(rows.size());
            TOwnedImage image;
            qv::DecodeImage(WithExifOrientation(t.orientation, intel), image.data);
            ASSERT_NE(image.data.Pixels, nullptr) << LastLogLine();
            ExpectProgramLayout(image.data, across * 8, down * 8, 3);
            for (int32_t by = 0; by < down; ++by)
                for (int32_t bx = 0; bx < across; ++bx) {
                    // The block's centre; stored rows run bottom first.
                    const TPixel pixel = image.Pixel(bx * 8 + 4, (down - 1 - by) * 8 + 4);
                    const TPixel& expected = colours.at(rows[by][bx]);
                    for (int c = 0; c < 3; ++c)
                        EXPECT_NEAR(pixel[c], expected[c], 3)
                            << "block " << bx << "," << by << " should be " << rows[by][bx];
                }
        }
}

// An 8x8 JPEG of four components without an Adobe marker, as programs on
// libjpeg write inks: red, stored inverted as Adobe does (c 255, m 0, y 0,
// k 255). Quantisation all ones, a DC table of two codes, an AC table of EOB.
std::vector<uint8_t> InkJpegWithoutAdobeMarker() {
    std::vector<uint8_t> bytes = {0xFF, 0xD8, 0xFF, 0xDB, 0x00, 0x43, 0x00};
    bytes.insert(bytes.end(), 64, 1);
    const uint8_t rest[] = {0xFF, 0xC0, 0x00, 0x14, 0x08, 0x00, 0x08, 0x00, 0x08, 0x04, 0x01, 0x11,
                            0x00, 0x02, 0x11, 0x00, 0x03, 0x11, 0x00, 0x04, 0x11, 0x00, 0xFF, 0xC4,
                            0x00, 0x15, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                            0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0A, 0x0B, 0xFF, 0xC4, 0x00,
                            0x14, 0x10, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                            0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xDA, 0x00, 0x0E, 0x04,
                            0x01, 0x00, 0x02, 0x00, 0x03, 0x00, 0x04, 0x00, 0x00, 0x3F, 0x00, 0x3F,
                            0x82, 0xFF, 0x00, 0xCB, 0xFF, 0x00, 0x1F, 0xC3, 0xFF, 0xD9};
    bytes.insert(bytes.end(), std::begin(rest), std::end(rest));
    return bytes;
}

// libjpeg takes such a picture for inks; stb alone would take it for YCbCr
// (a pale green instead of red).
TEST_F(ImgrwReaders, AFourComponentJpegWithoutAdobeMarkerIsInks) {
    TOwnedImage image;
    qv::DecodeImage(InkJpegWithoutAdobeMarker(), image.data);
    ASSERT_NE(image.data.Pixels, nullptr) << LastLogLine();
    ExpectProgramLayout(image.data, 8, 8, 3);
    for (int row = 0; row < 8; ++row)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(image.Pixel(x, row), (TPixel{0, 0, 255})) << x << "," << row;
}

// A zero-length data chunk is legal; stb_image would copy into a null
// buffer for it (undefined behaviour that the sanitizers stop on), also when
// the file ends inside the chunk's check (the fuzzer's find).
TEST_F(ImgrwReaders, APngWithAnEmptyDataChunkDecodesOrIsRefusedCleanly) {
    const uint8_t empty[12] = {0, 0, 0, 0, 'I', 'D', 'A', 'T', 0x35, 0xAF, 0x06, 0x1E};
    std::vector<uint8_t> before = qvtest::kRgbPng;
    const uint8_t data[4] = {'I', 'D', 'A', 'T'};
    before.insert(std::search(before.begin(), before.end(), data, data + 4) - 4, empty, empty + 12);
    // The picture's header, then an empty data chunk whose check is cut short.
    std::vector<uint8_t> cut(qvtest::kRgbPng.begin(), qvtest::kRgbPng.begin() + 33);
    cut.insert(cut.end(), empty, empty + 11);
    {
        TOwnedImage image;
        ASSERT_TRUE(qv::ReadPngStream(before, image.data)) << LastLogLine();
        ExpectTheColourPicture(image);
    }
    TOwnedImage image;
    EXPECT_FALSE(qv::ReadPngStream(cut, image.data));
    EXPECT_EQ(image.data.Pixels, nullptr);
}

// A 206-byte PNG whose data chunk claims 1.4 GB (the fuzzer's find): stb
// would grow its buffer to 2 GB before finding the data missing.
TEST_F(ImgrwReaders, APngDataChunkLongerThanTheFileIsRefusedBeforeAllocating) {
    std::vector<uint8_t> bytes = qvtest::kRgbPng;
    const uint8_t data[4] = {'I', 'D', 'A', 'T'};
    auto length = std::search(bytes.begin(), bytes.end(), data, data + 4) - 4;
    const uint8_t huge[4] = {0x54, 0x45, 0x00, 0x85};
    std::copy(huge, huge + 4, length);
    TOwnedImage image;
    EXPECT_FALSE(qv::ReadPngStream(bytes, image.data));
    EXPECT_EQ(image.data.Pixels, nullptr);
    EXPECT_NE(LastLogLine().find("data chunk longer"), std::string::npos) << LastLogLine();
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
    auto readWicInfo =
        reinterpret_cast<qv::TReadWicInfoProc>(qv::ImageLibraryProc("read_wic_info"));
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
