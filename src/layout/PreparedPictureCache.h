// Pictures prepared for the layout stream, kept between requests. The phone
// asks for the same layout again and again, and preparing a picture
// (decoding, scaling, encoding) costs far more than reading the file, so a
// picture whose bytes and settings match an earlier one is served from here.
//
// The key holds everything that decides the prepared bytes: two independent
// hashes and the length of the picture file, and the settings the
// preparation reads. An edited picture or layout gives a new key; entries no
// request uses any more age out, least recently used first, within a bound
// on the bytes kept.
//
// A picture that cannot be prepared (no reader decodes it, or it is too
// large to send) is kept too, as an empty picture, so that the next request
// does not decode it again only to refuse it again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace qv {

struct TPictureKey {
    uint64_t Hash = 0;             // FNV-1a (64 bits) of the picture file
    uint64_t Check = 0;            // a second hash of another kind, against collisions
    uint64_t Length = 0;           // of the picture file
    int32_t Size = 0;              // the button's Size
    int32_t Width = 0;             // the layout's Width
    uint32_t ButtonHeightBits = 0; // the layout's ButtonHeight, as its bit pattern

    bool operator==(const TPictureKey& o) const {
        return Hash == o.Hash && Check == o.Check && Length == o.Length && Size == o.Size &&
               Width == o.Width && ButtonHeightBits == o.ButtonHeightBits;
    }
};

uint64_t Fnv1a64(const uint8_t* data, size_t size);
// A word-at-a-time multiply-and-mix hash, unrelated to FNV-1a.
uint64_t MixHash64(const uint8_t* data, size_t size);

// The hashes and length of a picture file; the settings are the caller's.
TPictureKey PictureKeyOfFile(const std::vector<uint8_t>& file);

// Thread-safe. The lock is held only to look up or store, never while a
// picture is prepared; two requests that miss the same picture at once both
// prepare it, and the second store replaces the first with the same bytes.
class TPreparedPictureCache {
  public:
    explicit TPreparedPictureCache(size_t maxBytes) : FMaxBytes(maxBytes) {}
    TPreparedPictureCache(const TPreparedPictureCache&) = delete;
    TPreparedPictureCache& operator=(const TPreparedPictureCache&) = delete;

    // Copies the prepared picture into `png` (empty: a refused picture) and
    // marks it as just used.
    bool Find(const TPictureKey& key, std::vector<uint8_t>& png);
    // Keeps a copy of `png` (empty for a refused picture); a picture larger
    // than the bound is not kept.
    void Store(const TPictureKey& key, const std::vector<uint8_t>& png);

    // For tests and the benchmark.
    size_t Bytes() const;
    size_t Count() const;
    uint64_t Hits() const;
    uint64_t Misses() const;

    // What one entry counts against the bound besides its picture.
    static constexpr size_t EntryOverhead = 128;

  private:
    struct TKeyHash {
        size_t operator()(const TPictureKey& k) const {
            uint64_t h = (uint64_t(uint32_t(k.Width)) << 32 | uint32_t(k.Size));
            h = k.Hash ^ (h * 0x9e3779b97f4a7c15ull) ^ k.ButtonHeightBits;
            return size_t(h ^ (h >> 32));
        }
    };
    struct TEntry {
        TPictureKey Key;
        std::vector<uint8_t> Png;
    };
    using TUseList = std::list<TEntry>; // most recently used first

    void EvictTo(size_t maxBytes);
    static size_t Cost(const TEntry& e) { return e.Png.size() + EntryOverhead; }

    const size_t FMaxBytes;
    mutable std::mutex FLock;
    TUseList FUse;
    std::unordered_map<TPictureKey, TUseList::iterator, TKeyHash> FIndex;
    size_t FBytes = 0;
    uint64_t FHits = 0, FMisses = 0;
};

} // namespace qv
