// The store of prepared pictures on disk: what it serves is exactly what was
// stored under that key by that preparation; anything else found there is
// refused and removed; it stays within its bound; links are never followed;
// a store it cannot write costs time only.
#include "layout/PreparedPictureStore.h"

#include <gtest/gtest.h>

#include <filesystem>

#ifndef _WIN32
#include "ImmutableFolder.h"
#endif

#include "TempDir.h"
#include "platform/PlainFiles.h"

using namespace qv;
namespace fs = std::filesystem;

namespace {

constexpr uint32_t Version = 7;

TPictureKey Key(uint64_t hash) {
    TPictureKey key;
    key.Hash = hash;
    key.Check = ~hash * 31;
    key.Length = 1000 + hash;
    key.Size = 80;
    key.Width = 1080;
    key.ButtonHeightBits = 0x41700000; // 15.0
    return key;
}

std::vector<uint8_t> Png(size_t size, uint8_t seed) {
    std::vector<uint8_t> png(size);
    for (size_t i = 0; i < size; ++i)
        png[i] = uint8_t(seed + i * 7);
    return png;
}

// The store's path as std::filesystem spells it here.
fs::path Fs(const std::string& path) {
    std::string p = path;
#ifndef _WIN32
    for (char& c : p)
        if (c == '\\') c = '/';
#endif
    return fs::u8path(p);
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    ASSERT_TRUE(ReplacePlainFile(path, bytes.data(), bytes.size()));
}

class PreparedPictureStore : public testing::Test {
  protected:
    std::string Folder() const { return dir_.Path("cache"); }
    qvtest::TTempDir dir_;
};

TEST_F(PreparedPictureStore, TwoHostsSharingOneFolderServeWhatEitherStored) {
    TPreparedPictureStore first(Folder(), Version), second(Folder(), Version);
    std::vector<uint8_t> png;
    EXPECT_FALSE(second.Find(Key(1), png));
    ASSERT_TRUE(first.Store(Key(1), Png(3000, 1)));
    ASSERT_TRUE(second.Find(Key(1), png));
    EXPECT_EQ(png, Png(3000, 1));
    // The other host replaces it (the same key, another preparation run).
    ASSERT_TRUE(second.Store(Key(1), Png(2000, 9)));
    ASSERT_TRUE(first.Find(Key(1), png));
    EXPECT_EQ(png, Png(2000, 9));
    // Another key, or the same picture with another setting, is another entry.
    TPictureKey other = Key(1);
    other.Size = 79;
    EXPECT_FALSE(first.Find(other, png));
    EXPECT_FALSE(first.Find(Key(2), png));
    // An empty picture is stored and served as such.
    ASSERT_TRUE(first.Store(Key(3), {}));
    png = Png(5, 5);
    ASSERT_TRUE(second.Find(Key(3), png));
    EXPECT_TRUE(png.empty());
}

TEST_F(PreparedPictureStore, AnUnsoundEntryIsNeverServedAndIsRemoved) {
    const TPictureKey key = Key(42);
    const std::vector<uint8_t> png = Png(4000, 3);
    const std::vector<uint8_t> sound = TPreparedPictureStore::EntryBytes(key, Version, png);
    auto changed = [&](size_t at) {
        std::vector<uint8_t> bytes = sound;
        bytes[at] ^= 0x10;
        return bytes;
    };
    TPictureKey otherKey = key;
    otherKey.Width = 720;
    std::vector<uint8_t> hugeClaim = sound;
    hugeClaim[47] = 0xFF; // the high byte of the PNG's length: 4 GB claimed
    struct TCase {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    const TCase cases[] = {
        {"cut in half", {sound.begin(), sound.begin() + sound.size() / 2}},
        {"cut inside the head", {sound.begin(), sound.begin() + 20}},
        {"empty", {}},
        {"one byte more",
         [&] {
             auto b = sound;
             b.push_back(0);
             return b;
         }()},
        {"a byte of the picture changed", changed(sound.size() - 100)},
        {"a byte of the checksum changed", changed(50)},
        {"a byte of the key changed", changed(12)},
        {"an older preparation", TPreparedPictureStore::EntryBytes(key, Version - 1, png)},
        {"another key's entry under this name",
         TPreparedPictureStore::EntryBytes(otherKey, Version, png)},
        {"a length of 4 GB claimed", hugeClaim},
        {"foreign bytes", Png(5000, 77)},
    };
    TPreparedPictureStore store(Folder(), Version);
    ASSERT_TRUE(store.Store(Key(1), png)); // makes the folder
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(store.PathOf(key), c.bytes);
        std::vector<uint8_t> found = {1, 2, 3};
        EXPECT_FALSE(store.Find(key, found));
        EXPECT_FALSE(fs::exists(Fs(store.PathOf(key)))) << "left in the folder";
        // The next preparation's result is stored and served.
        ASSERT_TRUE(store.Store(key, png));
        ASSERT_TRUE(store.Find(key, found));
        EXPECT_EQ(found, png);
    }
}

TEST_F(PreparedPictureStore, StaysWithinItsBoundDroppingTheLeastRecentlyUsed) {
    const size_t entry = TPreparedPictureStore::EntryBytes(Key(0), Version, Png(10000, 0)).size();
    TPreparedPictureStore store(Folder(), Version, 5 * entry);
    for (uint64_t i = 0; i < 8; ++i) {
        ASSERT_TRUE(store.Store(Key(i), Png(10000, uint8_t(i))));
        // Written one minute apart, in order.
        fs::last_write_time(Fs(store.PathOf(Key(i))),
                            fs::file_time_type::clock::now() - std::chrono::minutes(60 - i));
    }
    std::vector<uint8_t> png;
    ASSERT_TRUE(store.Find(Key(1), png)); // used now: the most recent
    store.Trim();
    uint64_t total = 0;
    for (const auto& f : fs::directory_iterator(Fs(Folder())))
        total += f.file_size();
    EXPECT_LE(total, 5 * entry);
    for (uint64_t i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        const bool kept = i == 1 || i >= 4; // the five most recently used
        EXPECT_EQ(fs::exists(Fs(store.PathOf(Key(i)))), kept);
    }
    ASSERT_TRUE(store.Find(Key(1), png));
    EXPECT_EQ(png, Png(10000, 1));
}

TEST_F(PreparedPictureStore, AFolderThatCannotBeMadeCostsNothingButTime) {
    // A file where the folder should be: nothing is stored, nothing throws.
    qvtest::TTempDir dir;
    const std::string blocked = dir.Write("cache", "not a folder");
    TPreparedPictureStore store(blocked, Version);
    std::vector<uint8_t> png;
    EXPECT_FALSE(store.Store(Key(1), Png(100, 1)));
    EXPECT_FALSE(store.Find(Key(1), png));
    store.Trim();
    EXPECT_EQ(dir.Read("cache"), "not a folder");
}

#ifndef _WIN32
// Native only: the Windows build's links are tested end to end.
TEST_F(PreparedPictureStore, NeverFollowsALink) {
    TPreparedPictureStore store(Folder(), Version);
    ASSERT_TRUE(store.Store(Key(9), Png(100, 9)));
    // A sound entry elsewhere, linked under the name of the key.
    const std::string elsewhere = dir_.Path("elsewhere.pic");
    WriteBytes(elsewhere, TPreparedPictureStore::EntryBytes(Key(1), Version, Png(100, 1)));
    fs::create_symlink(elsewhere, Fs(store.PathOf(Key(1))));
    std::vector<uint8_t> png;
    EXPECT_FALSE(store.Find(Key(1), png));
    EXPECT_TRUE(fs::exists(elsewhere)) << "the link's target was removed";
    EXPECT_FALSE(fs::is_symlink(Fs(store.PathOf(Key(1)))));
    // A store whose folder is a link is not used at all.
    const std::string linked = dir_.Path("linked");
    fs::create_directory_symlink(Folder(), linked);
    TPreparedPictureStore throughLink(linked, Version);
    EXPECT_FALSE(throughLink.Find(Key(9), png));
    EXPECT_FALSE(throughLink.Store(Key(2), Png(100, 2)));
    EXPECT_FALSE(fs::exists(Fs(store.PathOf(Key(2)))));
}

TEST_F(PreparedPictureStore, AReadOnlyFolderStillServesWhatItHolds) {
    {
        TPreparedPictureStore filler(Folder(), Version);
        ASSERT_TRUE(filler.Store(Key(1), Png(500, 1)));
    }
    qvtest::TUnwritableFolder unwritable(Folder());
    TPreparedPictureStore store(Folder(), Version);
    std::vector<uint8_t> png;
    EXPECT_FALSE(store.Store(Key(2), Png(500, 2)));
    ASSERT_TRUE(store.Find(Key(1), png));
    EXPECT_EQ(png, Png(500, 1));
    store.Trim();
}
#endif

} // namespace
