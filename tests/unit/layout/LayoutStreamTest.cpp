#include "layout/LayoutStream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <thread>

#include "PeakMemory.h"
#include "TempDir.h"
#include "imaging/ColorTables.h"
#include "imaging/ImgrwTestSupport.h"
#include "layout/LayoutBytes.h"
#include "layout/PreparedPictureCache.h"
#include "platform/File.h"

using namespace qv;
using namespace qvtest;

namespace {

class LayoutStream : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { InitColorTables(); }

    // A PNG file of an 8-bit picture, written by the real library.
    template <typename Value>
    std::vector<uint8_t> Png(int32_t width, int32_t height, int32_t channels, Value value) {
        TOwnedImage image;
        FillImage(image, width, height, channels, value);
        std::vector<uint8_t> png;
        EXPECT_TRUE(WritePngStream(png, image.data));
        return png;
    }

    static std::unique_ptr<TButtonInfo> PictureButton(std::vector<uint8_t> file, int32_t size,
                                                      int32_t command) {
        auto b = std::make_unique<TButtonInfo>();
        b->PictureFile = std::make_unique<std::vector<uint8_t>>(std::move(file));
        b->Size = size;
        b->Command = command;
        return b;
    }

    static std::unique_ptr<TButtonInfo> CaptionButton(const std::string& text, int32_t size,
                                                      int32_t command) {
        auto b = std::make_unique<TButtonInfo>();
        b->Text = text;
        b->Size = size;
        b->Command = command;
        return b;
    }

    std::string Build(const TLayout& layout, int32_t processors = 0,
                      TPreparedPictureCache* pictures = nullptr) {
        TByteWriter w;
        TLayoutStreamSetup setup;
        setup.ProgramDir = ProgramDir();
        setup.Messages = &messages;
        setup.Processors = processors;
        setup.Pictures = pictures;
        BuildLayoutStream(w, layout, setup);
        return std::string(w.Data().begin(), w.Data().end());
    }

    // The records after the head, as the phone reads them.
    struct TRecord {
        int32_t Kind = -1;
        std::string Data; // the caption or the PNG file
        int32_t Size = 0; // captions only
        int32_t Command = 0;
    };
    static std::vector<TRecord> Records(const std::string& stream) {
        TByteReader r(stream.data(), stream.size());
        r.Skip(4);
        const int32_t count = r.I32BE();
        r.Skip(24);
        std::vector<TRecord> records(count);
        for (TRecord& rec : records) {
            rec.Kind = r.I32BE();
            rec.Data = r.String(size_t(r.I32BE()));
            if (rec.Kind == 0) rec.Size = r.I32BE();
            rec.Command = r.I32BE();
        }
        EXPECT_EQ(r.Remaining(), 0u);
        return records;
    }

    static void DecodePng(const std::string& png, TOwnedImage& image) {
        ASSERT_TRUE(ReadPngStream(std::vector<uint8_t>(png.begin(), png.end()), image.data));
    }

    static TLayout OneButtonLayout(std::unique_ptr<TButtonInfo> button, int32_t width = 480,
                                   float height = 12.5f) {
        TLayout layout;
        layout.Header = SampleHeader(1);
        layout.Header.Width = width;
        layout.Header.ButtonHeight = height;
        layout.Buttons.push_back(std::move(button));
        return layout;
    }

    TLibraryHold library; // the tests write their PNG fixtures with it
    TRecordingMessages messages;
};

} // namespace

TEST_F(LayoutStream, EmptyLayoutIsTheHeadAlone) {
    TLayout layout;
    layout.Header = SampleHeader(0);
    EXPECT_EQ(Build(layout), std::string("\0\0\0\4"        // Columns
                                         "\0\0\0\0"        // ButtonCount
                                         "\x41\x48\0\0"    // ButtonHeight 12.5
                                         "\x3f\xc0\0\0"    // HSpacing 1.5
                                         "\x40\0\0\0"      // VSpacing 2.0
                                         "\0\0\0\3"        // FixedRows
                                         "\0\x20\x30\x40"  // BackColor
                                         "\0\x10\x20\x30", // BackColor2
                                         32));
}

TEST_F(LayoutStream, CaptionRecords) {
    TByteWriter w;
    WriteButtonRecord(w, *CaptionButton("abc", 40, 5), nullptr);
    EXPECT_EQ(std::string(w.Data().begin(), w.Data().end()),
              std::string("\0\0\0\0\0\0\0\3abc\0\0\0\x28\0\0\0\5", 19));

    TLayout layout;
    layout.Header = SampleHeader(2);
    layout.Buttons.push_back(CaptionButton("", 30, 7));
    layout.Buttons.push_back(CaptionButton("録画", 50, 8));
    const auto records = Records(Build(layout));
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].Kind, 0);
    EXPECT_EQ(records[0].Data, " ");
    EXPECT_EQ(records[0].Size, 30);
    EXPECT_EQ(records[0].Command, 7);
    EXPECT_EQ(records[1].Data, "録画"); // UTF-8 towards the phone
}

TEST_F(LayoutStream, PictureIsPlacedOnItsCanvasAndScaled) {
    // 100 x 50 at Size 50: a 100 x 100 canvas with 25 empty rows below and
    // above; ButtonHeight 12.5 of 480 makes it 60 x 60.
    auto png = Png(100, 50, 3, [](int32_t, int32_t, int32_t c) { return c == 2 ? 200 : 0; });
    const auto records = Records(Build(OneButtonLayout(PictureButton(png, 50, 9))));
    ASSERT_EQ(records[0].Kind, 1);
    EXPECT_EQ(records[0].Command, 9);
    TOwnedImage out;
    DecodePng(records[0].Data, out);
    EXPECT_EQ(out.data.Width, 60);
    EXPECT_EQ(out.data.Height, 60);
    EXPECT_EQ(out.data.Channels, 3);
    // Stored rows 0..14 and 45..59 are the canvas's black; the middle is red.
    for (int32_t row : {0, 10, 49, 59})
        EXPECT_EQ(out.Pixel(30, row), (std::vector<uint8_t>{0, 0, 0})) << row;
    for (int32_t row : {20, 30, 39})
        EXPECT_EQ(out.Pixel(30, row), (std::vector<uint8_t>{0, 0, 200})) << row;
}

TEST_F(LayoutStream, PictureSizes) {
    const struct {
        const char* name;
        int32_t w, h, size, width;
        float buttonHeight;
        int32_t outW, outH;
    } cases[] = {
        {"too narrow: sent 1 pixel wide", 1, 100, 100, 480, 12.5f, 1, 60},
        {"Size 100: the canvas is the picture", 100, 50, 100, 480, 12.5f, 120, 60},
        {"Size above 100 counts as 100", 100, 50, 150, 480, 12.5f, 120, 60},
        {"Size 0 counts as 1", 100, 50, 0, 480, 12.5f, 1, 60},
        {"negative Size counts as 1", 40, 10, -7, 1080, 20.0f, 8, 216},
        {"enlarged", 8, 8, 100, 1080, 25.0f, 270, 270},
        {"tall at Size 1", 3, 500, 1, 1000, 30.0f, 1, 300},
        {"wide at Size 1", 500, 2, 1, 1000, 30.0f, 750, 300},
    };
    for (const auto& c : cases) {
        auto png = Png(c.w, c.h, 4, [](int32_t x, int32_t row, int32_t ch) {
            return (x * 13 + row * 7 + ch) & 255;
        });
        const auto records =
            Records(Build(OneButtonLayout(PictureButton(png, c.size, 1), c.width, c.buttonHeight)));
        ASSERT_EQ(records[0].Kind, 1) << c.name;
        TOwnedImage out;
        DecodePng(records[0].Data, out);
        EXPECT_EQ(out.data.Width, c.outW) << c.name;
        EXPECT_EQ(out.data.Height, c.outH) << c.name;
        EXPECT_EQ(out.data.Channels, 4) << c.name;
    }
}

// The canvas of a picture at Size s holds 100 / s times its pixels: a 16 MB
// gray picture at Size 1 would make a canvas of 1.7 GB where the phone gets
// 2 x 216 pixels. The picture is scaled to its rows of the result instead.
TEST_F(LayoutStream, LargePictureAtASmallSizeNeverMakesItsCanvas) {
    auto png = Png(4096, 4096, 1, [](int32_t, int32_t, int32_t) { return 200; });
    const TLayout layout = OneButtonLayout(PictureButton(png, 1, 4), 1080, 20.0f);
    const int64_t before = PeakMemoryBytes();
    const auto records = Records(Build(layout));
    const int64_t grown = PeakMemoryBytes() - before;
    EXPECT_LT(grown, int64_t(256) << 20);
    ASSERT_EQ(records[0].Kind, 1);
    TOwnedImage out;
    DecodePng(records[0].Data, out);
    // Canvas 409600 rows, T 216, W 216 * 4096 / 409600 = 2; the picture's
    // rows 202752..206847 of the canvas become rows 107 and 108.
    ASSERT_EQ(out.data.Width, 2);
    ASSERT_EQ(out.data.Height, 216);
    for (int32_t row = 0; row < 216; ++row)
        EXPECT_EQ(out.At(1, row, 0), row == 107 || row == 108 ? 200 : 0) << row;
}

TEST_F(LayoutStream, PictureAtTheTargetSizeIsSentUnscaled) {
    std::mt19937 random(7);
    std::vector<uint8_t> noise(60 * 60 * 3);
    for (auto& v : noise)
        v = uint8_t(random());
    auto png = Png(60, 60, 3, [&](int32_t x, int32_t row, int32_t c) {
        return noise[(row * 60 + x) * 3 + c];
    });
    const auto records = Records(Build(OneButtonLayout(PictureButton(png, 100, 1))));
    TOwnedImage out;
    DecodePng(records[0].Data, out);
    ASSERT_EQ(out.data.Width, 60);
    ASSERT_EQ(out.data.Height, 60);
    for (int32_t row = 0; row < 60; ++row)
        for (int32_t x = 0; x < 60; ++x)
            for (int32_t c = 0; c < 3; ++c)
                ASSERT_EQ(out.At(x, row, c), noise[(row * 60 + x) * 3 + c]);
}

TEST_F(LayoutStream, GrayAndAlphaIsSentWithFourChannels) {
    auto png = Png(30, 30, 2, [](int32_t x, int32_t, int32_t c) { return c == 1 ? 255 : x * 8; });
    const auto records = Records(Build(OneButtonLayout(PictureButton(png, 100, 1))));
    ASSERT_EQ(records[0].Kind, 1);
    // IHDR's colour type: 6, colour with alpha.
    ASSERT_GT(records[0].Data.size(), 26u);
    EXPECT_EQ(records[0].Data[25], 6);
}

TEST_F(LayoutStream, PictureThatCannotBePreparedKeepsItsPlaceAsAnEmptyCaption) {
    auto good = Png(10, 10, 3, [](int32_t, int32_t, int32_t) { return 128; });
    TLayout layout;
    layout.Header = SampleHeader(4);
    layout.Buttons.push_back(PictureButton({'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c'}, 80, 11));
    layout.Buttons.push_back(PictureButton({}, 80, 12));
    layout.Buttons.push_back(PictureButton(good, 80, 13));
    layout.Buttons.push_back(CaptionButton("x", 40, 14));
    auto records = Records(Build(layout));
    ASSERT_EQ(records.size(), 4u);
    for (int i : {0, 1}) {
        EXPECT_EQ(records[i].Kind, 0);
        EXPECT_EQ(records[i].Data, " ");
        EXPECT_EQ(records[i].Size, 80);
    }
    EXPECT_EQ(records[1].Command, 12);
    EXPECT_EQ(records[2].Kind, 1);
    EXPECT_EQ(records[3].Data, "x");

    // A header that gives no button height (a file not written by the
    // editor) leaves no picture to scale either.
    for (float height : {0.0f, -5.0f, NAN, INFINITY, 1e30f}) {
        layout.Header.ButtonHeight = height;
        records = Records(Build(layout));
        EXPECT_EQ(records[2].Kind, 0) << height;
    }
}

// No fixture: nothing may hold the library here.
TEST(LayoutStreamWithoutLibrary, PicturesBecomeEmptyCaptionsAndCaptionsAreStillSent) {
    TTempDir empty;
    TRecordingMessages messages;
    TLayout layout;
    layout.Header = SampleHeader(2);
    auto picture = std::make_unique<TButtonInfo>();
    picture->PictureFile = std::make_unique<std::vector<uint8_t>>(
        std::vector<uint8_t>{0x89, 'P', 'N', 'G', 13, 10, 26, 10});
    picture->Size = 80;
    picture->Command = 1;
    layout.Buttons.push_back(std::move(picture));
    layout.Buttons.push_back(std::make_unique<TButtonInfo>());
    layout.Buttons.back()->Text = "ok";
    TByteWriter w;
    TLayoutStreamSetup setup;
    setup.ProgramDir = empty.Path();
    setup.Messages = &messages;
    BuildLayoutStream(w, layout, setup);
    ASSERT_EQ(messages.warnings.size(), 1u);
    EXPECT_EQ(messages.warnings[0].first, "LoadLibrary Error");
    // Head, then the picture as " " with its Size and Command, then "ok".
    const std::string stream(w.Data().begin(), w.Data().end());
    EXPECT_EQ(stream.substr(32), std::string("\0\0\0\0\0\0\0\1 \0\0\0\x50\0\0\0\1"
                                             "\0\0\0\0\0\0\0\2ok\0\0\0\0\0\0\0\0",
                                             35));
}

TEST_F(LayoutStream, CaptionOnlyLayoutDoesNotNeedTheCodecLibrary) {
    TTempDir empty;
    TLayout layout;
    layout.Header = SampleHeader(1);
    layout.Buttons.push_back(CaptionButton("ok", 40, 2));
    TByteWriter w;
    TLayoutStreamSetup setup;
    setup.ProgramDir = empty.Path();
    setup.Messages = &messages;
    BuildLayoutStream(w, layout, setup);
    EXPECT_TRUE(messages.warnings.empty());
    EXPECT_EQ(Records(std::string(w.Data().begin(), w.Data().end()))[0].Data, "ok");
}

// However the pictures are shared out (one per worker, or one at a time over
// the whole pool), the bytes are the same.
TEST_F(LayoutStream, SchedulingDoesNotChangeTheBytes) {
    TLayout layout;
    layout.Header = SampleHeader(0);
    layout.Header.Width = 1080;
    for (int i = 0; i < 5; ++i) {
        const int32_t w = 37 + 41 * i, h = 90 - 11 * i, channels = i % 2 ? 4 : 3;
        auto png = Png(w, h, channels, [i](int32_t x, int32_t row, int32_t c) {
            return (x * (i + 3) ^ row * 5) + c * 40;
        });
        layout.Buttons.push_back(PictureButton(png, 30 + 15 * i, i));
        layout.Buttons.push_back(CaptionButton("c" + std::to_string(i), 40, i));
    }
    const std::string one = Build(layout, 1);
    EXPECT_EQ(Records(one).size(), 10u);
    for (int32_t processors : {2, 3, 8})
        EXPECT_EQ(Build(layout, processors), one) << processors;
}

// Requests run at once on their connection threads, each with its own pool,
// resizers and hold on the codec library.
TEST_F(LayoutStream, RequestsAtOnceGiveTheSameBytes) {
    TLayout layout;
    layout.Header = SampleHeader(0);
    for (int i = 0; i < 6; ++i)
        layout.Buttons.push_back(PictureButton(Png(50 + 9 * i, 40, 4,
                                                   [i](int32_t x, int32_t row, int32_t c) {
                                                       return (x * 3 + row * i + c * 60) & 255;
                                                   }),
                                               60 + 5 * i, i));
    const std::string alone = Build(layout, 2);
    std::vector<std::string> results(4);
    std::vector<std::thread> requests;
    for (size_t k = 0; k < results.size(); ++k)
        requests.emplace_back([&, k] {
            TByteWriter w;
            TLayoutStreamSetup setup;
            setup.ProgramDir = ProgramDir();
            setup.Processors = 2;
            BuildLayoutStream(w, layout, setup);
            results[k].assign(w.Data().begin(), w.Data().end());
        });
    for (auto& t : requests)
        t.join();
    for (const std::string& r : results)
        EXPECT_EQ(r, alone);
}

class LayoutStreamCache : public LayoutStream {
  protected:
    std::vector<uint8_t> Picture(int i) {
        return Png(30 + 7 * i, 20 + 5 * i, 3 + i % 2, [i](int32_t x, int32_t row, int32_t c) {
            return (x * (i + 2) + row * 3 + c * 50) & 255;
        });
    }
    // Three different pictures at different Sizes, and a caption.
    TLayout Layout() {
        TLayout layout;
        layout.Header = SampleHeader(4);
        for (int i = 0; i < 3; ++i)
            layout.Buttons.push_back(PictureButton(Picture(i), 50 + 20 * i, i));
        layout.Buttons.push_back(CaptionButton("c", 40, 3));
        return layout;
    }
};

TEST_F(LayoutStreamCache, RepeatedBuildTakesThePreparedPicturesAndGivesTheSameBytes) {
    const TLayout layout = Layout();
    const std::string fresh = Build(layout);
    TPreparedPictureCache cache(1 << 20);
    EXPECT_EQ(Build(layout, 0, &cache), fresh);
    EXPECT_EQ(cache.Hits(), 0u);
    EXPECT_EQ(cache.Count(), 3u);

    EXPECT_EQ(Build(layout, 2, &cache), fresh);
    EXPECT_EQ(cache.Hits(), 3u);
    EXPECT_EQ(cache.Misses(), 3u);
}

// Whatever decides a prepared picture's bytes is part of its key: after any
// change the picture is prepared anew, and the stream is that of a build
// without the cache.
TEST_F(LayoutStreamCache, ChangedPictureOrSettingIsPreparedAnew) {
    // A header change touches every picture, a button's only its own.
    const struct {
        const char* name;
        std::function<void(TLayout&)> change;
        uint64_t misses;
    } cases[] = {
        {"picture edited", [this](TLayout& l) { *l.Buttons[1]->PictureFile = Picture(7); }, 1},
        {"one byte of the file", [](TLayout& l) { l.Buttons[1]->PictureFile->back() ^= 1; }, 1},
        {"Size", [](TLayout& l) { l.Buttons[1]->Size += 1; }, 1},
        {"Width", [](TLayout& l) { l.Header.Width += 100; }, 3},
        {"ButtonHeight", [](TLayout& l) { l.Header.ButtonHeight += 0.5f; }, 3},
    };
    for (const auto& c : cases) {
        TPreparedPictureCache cache(1 << 20);
        TLayout layout = Layout();
        Build(layout, 0, &cache);
        c.change(layout);
        const uint64_t misses = cache.Misses();
        EXPECT_EQ(Build(layout, 0, &cache), Build(layout)) << c.name;
        EXPECT_EQ(cache.Misses() - misses, c.misses) << c.name;
        EXPECT_EQ(cache.Hits(), 3 - c.misses) << c.name;
    }
}

// A picture refused with the library at hand is refused by every request:
// the refusal is kept, and the next request neither decodes nor scales it.
TEST_F(LayoutStreamCache, RefusedPictureIsKeptAsRefused) {
    const struct {
        const char* name;
        std::function<void(TLayout&)> change;
    } cases[] = {
        {"undecodable",
         [](TLayout& l) { *l.Buttons[0]->PictureFile = {'n', 'o', 't', ' ', 'a', ' ', 'p'}; }},
        // 4000 x 4000 pixels of 4 channels: 128 MB as the resize makes them.
        {"too large to send",
         [this](TLayout& l) {
             l.Header.Width = 4000;
             l.Header.ButtonHeight = 100.0f;
             *l.Buttons[0]->PictureFile = Png(8, 8, 4, [](int32_t, int32_t, int32_t) { return 9; });
             l.Buttons[0]->Size = 100;
         }},
        // Colour and alpha of 4097 x 4096: one row more than the stream decodes.
        {"too large to decode",
         [this](TLayout& l) {
             *l.Buttons[0]->PictureFile =
                 Png(4097, 4096, 4, [](int32_t, int32_t, int32_t) { return 9; });
         }},
    };
    for (const auto& c : cases) {
        TLayout layout = Layout();
        c.change(layout);
        TPreparedPictureCache cache(1 << 20);
        const std::string first = Build(layout, 0, &cache);
        EXPECT_EQ(Records(first)[0].Kind, 0) << c.name;
        EXPECT_EQ(Records(first)[0].Data, " ") << c.name;
        EXPECT_EQ(cache.Count(), 3u) << c.name;
        EXPECT_EQ(Build(layout, 0, &cache), first) << c.name;
        EXPECT_EQ(cache.Misses(), 3u) << c.name;
        EXPECT_EQ(cache.Hits(), 3u) << c.name;
    }
}

// Requests at once share one cache: whether they find a picture or prepare
// it, they send the same bytes as a build without the cache.
TEST_F(LayoutStreamCache, RequestsAtOnceSharingTheCacheGiveTheSameBytes) {
    const TLayout layout = Layout();
    const std::string fresh = Build(layout);
    TPreparedPictureCache cache(1 << 20);
    std::vector<std::string> results(8);
    std::vector<std::thread> requests;
    for (size_t k = 0; k < results.size(); ++k)
        requests.emplace_back([&, k] {
            for (int round = 0; round < 2; ++round) {
                TByteWriter w;
                TLayoutStreamSetup setup;
                setup.ProgramDir = ProgramDir();
                setup.Processors = 2;
                setup.Pictures = &cache;
                BuildLayoutStream(w, layout, setup);
                results[k].assign(w.Data().begin(), w.Data().end());
                if (results[k] != fresh) return;
            }
        });
    for (auto& t : requests)
        t.join();
    for (const std::string& r : results)
        EXPECT_EQ(r, fresh);
    EXPECT_EQ(cache.Count(), 3u);
    EXPECT_EQ(cache.Hits() + cache.Misses(), 3u * 2 * results.size());
}

// A build that finds every picture needs neither the pool nor the codec
// library. No fixture: the library is held only while the cache is filled.
TEST(LayoutStreamWithoutLibrary, PicturesFoundInTheCacheAreStillSent) {
    TPreparedPictureCache cache(1 << 20);
    TLayout layout;
    layout.Header = SampleHeader(1);
    layout.Buttons.push_back(std::make_unique<TButtonInfo>());
    layout.Buttons[0]->Size = 80;
    const auto build = [&](const std::string& dir, TRecordingMessages& messages) {
        TByteWriter w;
        TLayoutStreamSetup setup;
        setup.ProgramDir = dir;
        setup.Messages = &messages;
        setup.Pictures = &cache;
        BuildLayoutStream(w, layout, setup);
        return std::string(w.Data().begin(), w.Data().end());
    };
    std::string first;
    TRecordingMessages messages;
    {
        TLibraryHold library;
        TOwnedImage image;
        FillImage(image, 20, 10, 3, [](int32_t x, int32_t, int32_t) { return x * 10; });
        std::vector<uint8_t> png;
        ASSERT_TRUE(WritePngStream(png, image.data));
        layout.Buttons[0]->PictureFile = std::make_unique<std::vector<uint8_t>>(png);
        first = build(ProgramDir(), messages);
    }
    ASSERT_FALSE(ImageLibraryLoaded());
    TTempDir empty;
    EXPECT_EQ(build(empty.Path(), messages), first);
    EXPECT_TRUE(messages.warnings.empty());
    EXPECT_EQ(cache.Hits(), 1u);

    // A picture not prepared because the library is missing is not kept as
    // refused: the library may be back for the next request.
    layout.Buttons[0]->Size = 60;
    EXPECT_NE(build(empty.Path(), messages), first);
    EXPECT_EQ(cache.Count(), 1u);
}
