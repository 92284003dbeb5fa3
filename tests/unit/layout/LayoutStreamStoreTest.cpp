// The store of prepared pictures as the stream meets it: the first build
// after a restart (an empty memory cache) takes every picture from the
// store, without the codec library; whatever the store holds or refuses,
// the stream is that of a build without it.
#include <gtest/gtest.h>

#include <functional>

#include "TempDir.h"
#include "imaging/ColorTables.h"
#include "imaging/ImgrwTestSupport.h"
#include "layout/LayoutBytes.h"
#include "layout/LayoutStream.h"
#include "layout/PreparedPictureCache.h"
#include "layout/PreparedPictureStore.h"
#include "platform/File.h"

#ifndef _WIN32
#include "ImmutableFolder.h"
#endif

using namespace qv;
using namespace qvtest;

namespace {

class LayoutStreamStore : public testing::Test {
  protected:
    static void SetUpTestSuite() { InitColorTables(); }

    void SetUp() override {
        TLibraryHold library; // writes the fixtures, and the stream without a store
        layout_.Header = SampleHeader(4);
        for (int i = 0; i < 3; ++i) {
            TOwnedImage image;
            FillImage(image, 30 + 7 * i, 20 + 5 * i, 3 + i % 2,
                      [i](int32_t x, int32_t y, int32_t c) {
                          return (x * (i + 2) + y * 3 + c * 50) & 255;
                      });
            auto b = std::make_unique<TButtonInfo>();
            b->PictureFile = std::make_unique<std::vector<uint8_t>>();
            ASSERT_TRUE(WritePngStream(*b->PictureFile, image.data));
            b->Size = 50 + 20 * i;
            b->Command = i;
            layout_.Buttons.push_back(std::move(b));
        }
        auto caption = std::make_unique<TButtonInfo>();
        caption->Text = "c";
        caption->Size = 40;
        layout_.Buttons.push_back(std::move(caption));
        fresh_ = Build(ProgramDir(), nullptr);
    }

    // One build as a host makes it after a start: an empty memory cache,
    // the library loaded from `programDir` if a picture needs it.
    std::string Build(const std::string& programDir, TPreparedPictureStore* store) {
        TPreparedPictureCache memory(1 << 20);
        TByteWriter w;
        TLayoutStreamSetup setup;
        setup.ProgramDir = programDir;
        setup.Messages = &messages_;
        setup.Pictures = &memory;
        setup.Store = store;
        BuildLayoutStream(w, layout_, setup);
        return std::string(w.Data().begin(), w.Data().end());
    }

    // A build that can only take its pictures from the store: the folder
    // it would load the codec library from has none.
    std::string BuildWithoutLibrary(TPreparedPictureStore& store) {
        EXPECT_FALSE(ImageLibraryLoaded());
        const std::string stream = Build(noLibrary_.Path(), &store);
        EXPECT_TRUE(messages_.warnings.empty()) << "the library was asked for";
        return stream;
    }

    TPictureKey KeyOf(const TButtonInfo& b) const {
        TPictureKey key = PictureKeyOfFile(*b.PictureFile);
        key.Size = b.Size;
        key.Width = layout_.Header.Width;
        key.ButtonHeightBits = FloatBits(layout_.Header.ButtonHeight);
        return key;
    }

    std::string Folder() const { return dir_.Path("cache"); }

    TLayout layout_;
    std::string fresh_;
    TTempDir dir_, noLibrary_;
    TRecordingMessages messages_;
};

// Two hosts sharing one folder: what one prepared, the other serves after
// its start without preparing anything.
TEST_F(LayoutStreamStore, TheFirstBuildAfterAStartTakesEveryPictureFromTheStore) {
    {
        TPreparedPictureStore first(Folder(), PicturePreparationVersion);
        TLibraryHold library;
        EXPECT_EQ(Build(ProgramDir(), &first), fresh_);
    }
    TPreparedPictureStore second(Folder(), PicturePreparationVersion);
    EXPECT_EQ(BuildWithoutLibrary(second), fresh_);
    EXPECT_EQ(BuildWithoutLibrary(second), fresh_);
}

// Whatever is found under a picture's name that is not that picture as this
// preparation made it is never sent: the picture is prepared again, stored
// in its place, and served from there by the next start.
TEST_F(LayoutStreamStore, AnUnsoundEntryGivesTheRightStreamAndIsReplaced) {
    TLibraryHold library;
    const std::vector<uint8_t> other = {0x89, 'P', 'N', 'G', 1, 2, 3}; // would show if sent
    const struct {
        const char* what;
        std::function<std::vector<uint8_t>(const TPictureKey&)> bytes;
    } cases[] = {
        {"cut in half",
         [&](const TPictureKey& key) {
             auto b = TPreparedPictureStore::EntryBytes(key, PicturePreparationVersion, other);
             b.resize(b.size() / 2);
             return b;
         }},
        {"a wrong checksum",
         [&](const TPictureKey& key) {
             auto b = TPreparedPictureStore::EntryBytes(key, PicturePreparationVersion, other);
             b.back() ^= 1;
             return b;
         }},
        {"an older preparation",
         [&](const TPictureKey& key) {
             return TPreparedPictureStore::EntryBytes(key, PicturePreparationVersion - 1, other);
         }},
        {"another picture's entry",
         [&](const TPictureKey& key) {
             TPictureKey another = key;
             another.Hash ^= 1;
             return TPreparedPictureStore::EntryBytes(another, PicturePreparationVersion, other);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TPreparedPictureStore store(Folder(), PicturePreparationVersion);
        for (const auto& b : layout_.Buttons) {
            if (!b->PictureFile) continue;
            ASSERT_TRUE(store.Store(KeyOf(*b), {})); // makes the folder
            const std::vector<uint8_t> bytes = c.bytes(KeyOf(*b));
            WriteFileAtomic(store.PathOf(KeyOf(*b)), bytes.data(), bytes.size());
        }
        EXPECT_EQ(Build(ProgramDir(), &store), fresh_);
        // The sound entries that replaced them serve a start without the library.
        UnloadImageLibrary();
        EXPECT_EQ(BuildWithoutLibrary(store), fresh_);
        LoadImageLibrary(ProgramDir(), messages_);
    }
}

// The editor, on OK, prepares the pictures it holds decoded into the store:
// the first request after the edit finds every one of them there.
TEST_F(LayoutStreamStore, PicturesTheEditorKeptServeTheFirstRequestAfterTheEdit) {
    {
        TLibraryHold library;
        for (auto& b : layout_.Buttons)
            if (b->PictureFile) DecodeImage(*b->PictureFile, b->Image);
        TPreparedPictureStore store(Folder(), PicturePreparationVersion);
        TLayoutStreamSetup setup;
        setup.ProgramDir = ProgramDir();
        setup.Processors = 2;
        StoreEditedPictures(layout_.Buttons, layout_.Header, store, setup);
        for (auto& b : layout_.Buttons)
            b->FreeImage(); // the request's own layout holds none
    }
    TPreparedPictureStore store(Folder(), PicturePreparationVersion);
    EXPECT_EQ(BuildWithoutLibrary(store), fresh_);
}

#ifndef _WIN32
// Native only (a read-only folder under Wine is tested end to end).
TEST_F(LayoutStreamStore, AStoreThatCannotBeWrittenCostsTimeNotTheAnswer) {
    ASSERT_EQ(::mkdir(Folder().c_str(), 0755), 0);
    TUnwritableFolder unwritable(Folder());
    TPreparedPictureStore store(Folder(), PicturePreparationVersion);
    TLibraryHold library;
    EXPECT_EQ(Build(ProgramDir(), &store), fresh_);
}
#endif

} // namespace
