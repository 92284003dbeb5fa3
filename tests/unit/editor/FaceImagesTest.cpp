// A picture button's two faces: the composition table over the normal and the
// selection background, the face size, and the scaling with the real image
// library's resampler.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "imaging/ColorTables.h"
#include "imaging/ImgrwTestSupport.h"
#include "imaging/MultiThread.h"
#include "imaging/Resize.h"
#include "editor/FaceImages.h"

using qv::TFaceImages;
using qvtest::FillImage;
using qvtest::TOwnedImage;

namespace {

// Reads the first three bytes of pixel x in the given row, using Stride for the row offset and 3
// bytes per pixel, so it fits only 3-channel 8-bit images such as the faces; the bytes come in B,
// G, R order as in the samples.
std::vector<int> PixelOf(const qv::TImageData& image, int x, int row) {
    const uint8_t* p = image.Pixels + size_t(row) * image.Stride + size_t(x) * 3;
    return {p[0], p[1], p[2]};
}

// Frees both faces when the object goes out of scope, so each loop round and test releases what
// ComposeFaces or BuildFaceImages allocated.
struct TFaces : TFaceImages {
    ~TFaces() { Free(); }
};

// Each case fills a 3 x 2 image with one sample per pixel. For 1- and 3-channel samples, the
// selected face is each channel times the selection background 170, 170, 255 over 255, truncated:
// grey 100 gives 66, 66, 100. Samples with alpha are blended over both backgrounds: blue 0 at
// alpha 128 over the selection's 170 gives 127 x 170 / 255 = 84.
TEST(FaceImages, ComposesEveryChannelCountOverBothBackgrounds) {
    struct Case {
        const char* what;
        int channels;
        std::vector<int> sample; // B, G, R(, A) or the grey level
        std::vector<int> face, selected;
    } cases[] = {
        {"white grey", 1, {255}, {255, 255, 255}, {170, 170, 255}},
        {"black grey", 1, {0}, {0, 0, 0}, {0, 0, 0}},
        {"mid grey", 1, {100}, {100, 100, 100}, {66, 66, 100}},
        {"colour", 3, {30, 60, 90}, {30, 60, 90}, {20, 40, 90}},
        {"opaque colour is not tinted", 4, {30, 60, 90, 255}, {30, 60, 90}, {30, 60, 90}},
        {"transparent", 4, {30, 60, 90, 0}, {238, 238, 238}, {170, 170, 255}},
        // (a x + (255 - a) bg) / 255, truncated
        {"half", 4, {0, 100, 200, 128}, {118, 168, 218}, {84, 134, 227}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TOwnedImage image;
        // The lambda indexes the sample by channel, so each case's sample must hold as many
        // entries as its channel count.
        FillImage(image, 3, 2, c.channels, [&](int, int, int ch) { return c.sample[size_t(ch)]; });
        TFaces faces;
        ASSERT_TRUE(qv::ComposeFaces(image.data, faces));
        EXPECT_EQ(faces.Face.Channels, 3);
        EXPECT_EQ(faces.Face.Width, 3);
        EXPECT_EQ(faces.Face.Height, 2);
        for (int row = 0; row < 2; ++row)
            for (int x = 0; x < 3; ++x) {
                EXPECT_EQ(PixelOf(faces.Face, x, row), c.face);
                EXPECT_EQ(PixelOf(faces.SelectedFace, x, row), c.selected);
            }
    }
}

TEST(FaceImages, FaceSizeFollowsTheBoxHeightAndSize) {
    // Height is boxHeight x size / 100 truncated, and width follows the picture's aspect ratio
    // with at least 1: 60 x 50 / 100 = 30 high and 200 x 30 / 100 = 60 wide, while 1 x 60 / 1000 =
    // 0 becomes 1.
    struct Case {
        int boxHeight, size, imageWidth, imageHeight, width, height;
    } cases[] = {
        {60, 50, 200, 100, 60, 30},                              // the picture shown 60 x 30
        {60, 100, 100, 100, 60, 60}, {59, 40, 100, 100, 23, 23}, // 59 x 40 div 100 = 23
        {60, 100, 1, 1000, 1, 60},                               // too narrow: at least one pixel
        {10, 5, 100, 100, 1, 0},                                 // height 0
    };
    for (const Case& c : cases) {
        // Only the width and height are read here, so no pixels are supplied.
        qv::TImageData image{nullptr, c.imageWidth, c.imageHeight, 0, 3, 8};
        int width = 0, height = 0;
        qv::FaceSize(c.boxHeight, c.size, image, width, height);
        EXPECT_EQ(width, c.width) << c.boxHeight << "," << c.size;
        EXPECT_EQ(height, c.height) << c.boxHeight << "," << c.size;
    }
}

class FaceImagesScaled : public ::testing::Test {
  protected:
    void SetUp() override {
        qv::InitColorTables();
        // Without the loaded image library the scaling tests are skipped rather than failed.
        if (!library.loaded) GTEST_SKIP() << "image library not built";
        resizer.SetWeightSetters(std::make_unique<qv::TLanczos>(2),
                                 std::make_unique<qv::TLanczos>(2), true);
    }
    qvtest::TLibraryHold library;
    qv::TResizer resizer;
    qv::TMultiThread pool{2};
};

TEST_F(FaceImagesScaled, ScalesAPictureWithTransparencyToTheButton) {
    // 200 x 100, left half opaque red, right half transparent; Size 50 on a 60-pixel box.
    TOwnedImage image;
    FillImage(image, 200, 100, 4,
              [](int x, int, int c) { return x < 100 ? (c == 2 || c == 3 ? 255 : 0) : 0; });
    TFaces faces;
    ASSERT_TRUE(qv::BuildFaceImages(image.data, 60, 50, resizer, &pool, faces));
    ASSERT_EQ(faces.Face.Width, 60);
    ASSERT_EQ(faces.Face.Height, 30);
    auto near = [](const std::vector<int>& got, const std::vector<int>& want) {
        for (size_t i = 0; i < 3; ++i)
            if (got[i] < want[i] - 1 || got[i] > want[i] + 1) return false;
        return true;
    };
    // Columns 5 and 55 lie far from the red edge at column 30 of the 60-wide face, and a tolerance
    // of 1 covers rounding. Opaque red stays red on the selection face too, and the transparent
    // half shows each face's background.
    for (int row = 0; row < 30; ++row) {
        EXPECT_TRUE(near(PixelOf(faces.Face, 5, row), {0, 0, 255}));
        EXPECT_TRUE(near(PixelOf(faces.Face, 55, row), {238, 238, 238}));
        EXPECT_TRUE(near(PixelOf(faces.SelectedFace, 5, row), {0, 0, 255}));
        EXPECT_TRUE(near(PixelOf(faces.SelectedFace, 55, row), {170, 170, 255}));
    }
    // BuildFaceImages works on its own copy: the source keeps its width of 200 and its 8 bits.
    EXPECT_EQ(image.data.Width, 200) << "the button's own picture is not touched";
    EXPECT_EQ(image.data.Bits, 8);
}

// A size of 50 on a 60-pixel box targets 30 pixels, which is the picture's own size, so each face
// pixel must equal the source exactly.
TEST_F(FaceImagesScaled, APictureAtTheTargetSizeIsComposedAsItIs) {
    TOwnedImage image;
    FillImage(image, 30, 30, 3,
              [](int x, int row, int c) { return (x * 7 + row * 3 + c * 50) & 0xFF; });
    TFaces faces;
    ASSERT_TRUE(qv::BuildFaceImages(image.data, 60, 50, resizer, &pool, faces));
    for (int row = 0; row < 30; ++row)
        for (int x = 0; x < 30; ++x)
            ASSERT_EQ(
                PixelOf(faces.Face, x, row),
                (std::vector<int>{image.At(x, row, 0), image.At(x, row, 1), image.At(x, row, 2)}));
}

TEST_F(FaceImagesScaled, NothingToShowGivesNoFaces) {
    TOwnedImage image;
    FillImage(image, 30, 30, 3, [](int, int, int) { return 9; });
    TFaces faces;
    // 10 x 5 / 100 truncates to a height of 0, so the build fails and leaves Face without pixels;
    // an empty TImageData fails as well.
    EXPECT_FALSE(qv::BuildFaceImages(image.data, 10, 5, resizer, &pool, faces))
        << "target height 0";
    EXPECT_EQ(faces.Face.Pixels, nullptr);
    const qv::TImageData empty{};
    EXPECT_FALSE(qv::BuildFaceImages(empty, 60, 50, resizer, &pool, faces));
}

} // namespace
