#include "layout/PreparedPictureCache.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

using namespace qv;

namespace {

TPictureKey Key(uint64_t hash) {
    TPictureKey key;
    key.Hash = hash;
    key.Check = ~hash;
    key.Length = 1000;
    key.Size = 80;
    key.Width = 1080;
    key.ButtonHeightBits = 0x41700000; // 15.0
    return key;
}

std::vector<uint8_t> Png(size_t size, uint8_t fill) {
    return std::vector<uint8_t>(size, fill);
}

} // namespace

TEST(PreparedPictureHashes, KnownValuesAndSensitivity) {
    const auto bytes = [](const std::string& s) {
        return std::vector<uint8_t>(s.begin(), s.end());
    };
    EXPECT_EQ(Fnv1a64(nullptr, 0), 0xcbf29ce484222325ull);
    EXPECT_EQ(Fnv1a64(bytes("a").data(), 1), 0xaf63dc4c8601ec8cull);
    EXPECT_EQ(Fnv1a64(bytes("foobar").data(), 6), 0x85944171f73967e8ull);

    // The second hash tells apart what a weak one would not: a zero byte
    // more, a flipped bit in the tail or in a whole word, swapped words.
    const std::vector<std::string> files = {"",
                                            std::string(1, '\0'),
                                            std::string(2, '\0'),
                                            "abcdefgh",
                                            "abcdefgi",
                                            "abcdefghXYZ",
                                            "abcdefghXYz",
                                            "ABCDEFGHabcdefgh",
                                            "abcdefghABCDEFGH"};
    for (size_t i = 0; i < files.size(); ++i)
        for (size_t j = i + 1; j < files.size(); ++j) {
            const auto a = bytes(files[i]), b = bytes(files[j]);
            EXPECT_NE(MixHash64(a.data(), a.size()), MixHash64(b.data(), b.size())) << i << j;
        }
    const auto file = bytes("a picture file");
    const TPictureKey key = PictureKeyOfFile(file);
    EXPECT_EQ(key.Hash, Fnv1a64(file.data(), file.size()));
    EXPECT_EQ(key.Check, MixHash64(file.data(), file.size()));
    EXPECT_EQ(key.Length, file.size());
}

// A key that differs in any one field, the hash included or not, finds
// nothing: equal main hashes alone do not make the same picture.
TEST(PreparedPictureCache, EveryFieldOfTheKeyCounts) {
    TPreparedPictureCache cache(1 << 20);
    const TPictureKey stored = Key(42);
    cache.Store(stored, Png(10, 1));
    const struct {
        const char* name;
        void (*change)(TPictureKey&);
    } cases[] = {
        {"Hash", [](TPictureKey& k) { k.Hash ^= 1; }},
        {"Check", [](TPictureKey& k) { k.Check ^= 1; }},
        {"Length", [](TPictureKey& k) { k.Length += 1; }},
        {"Size", [](TPictureKey& k) { k.Size += 1; }},
        {"Width", [](TPictureKey& k) { k.Width += 1; }},
        {"ButtonHeight", [](TPictureKey& k) { k.ButtonHeightBits += 1; }},
    };
    std::vector<uint8_t> png;
    for (const auto& c : cases) {
        TPictureKey key = stored;
        c.change(key);
        EXPECT_FALSE(cache.Find(key, png)) << c.name;
    }
    ASSERT_TRUE(cache.Find(stored, png));
    EXPECT_EQ(png, Png(10, 1));
    EXPECT_EQ(cache.Hits(), 1u);
    EXPECT_EQ(cache.Misses(), std::size(cases));
}

TEST(PreparedPictureCache, BoundKeptByDroppingTheLeastRecentlyUsed) {
    const size_t entry = 100 + TPreparedPictureCache::EntryOverhead;
    TPreparedPictureCache cache(3 * entry + entry / 2);
    std::vector<uint8_t> png;
    for (uint64_t k = 1; k <= 3; ++k)
        cache.Store(Key(k), Png(100, uint8_t(k)));
    EXPECT_EQ(cache.Bytes(), 3 * entry);
    ASSERT_TRUE(cache.Find(Key(1), png)); // 2 is now the least recently used
    cache.Store(Key(4), Png(100, 4));
    EXPECT_EQ(cache.Count(), 3u);
    EXPECT_EQ(cache.Bytes(), 3 * entry);
    EXPECT_FALSE(cache.Find(Key(2), png));
    for (uint64_t k : {1, 3, 4}) {
        ASSERT_TRUE(cache.Find(Key(k), png)) << k;
        EXPECT_EQ(png, Png(100, uint8_t(k)));
    }

    // A larger picture makes room for itself; storing a key again replaces
    // its picture without counting it twice.
    cache.Store(Key(5), Png(250, 5));
    EXPECT_LE(cache.Bytes(), 3 * entry + entry / 2);
    EXPECT_EQ(cache.Count(),
              1u + (cache.Bytes() - 250 - TPreparedPictureCache::EntryOverhead) / entry);
    cache.Store(Key(5), Png(20, 6));
    ASSERT_TRUE(cache.Find(Key(5), png));
    EXPECT_EQ(png, Png(20, 6));
    EXPECT_LE(cache.Bytes(), 3 * entry + entry / 2);

    // One picture larger than the whole bound is not kept, and drops nothing.
    const size_t before = cache.Count();
    cache.Store(Key(6), Png(4 * entry, 6));
    EXPECT_FALSE(cache.Find(Key(6), png));
    EXPECT_EQ(cache.Count(), before);
}
