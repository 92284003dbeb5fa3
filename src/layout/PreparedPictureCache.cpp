/*
 * Keeps prepared PNGs in memory within FMaxBytes, evicting the least recently used, and computes
 * the hashes that key them. FUse holds the entries, most recently used first, and FIndex maps each
 * key to its list node. FBytes is the sum of Cost over FUse, and all three change only under
 * FLock.
 */
#include "layout/PreparedPictureCache.h"

#include <cstring>

namespace qv {

uint64_t Fnv1a64(const uint8_t* data, size_t size) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (size_t i = 0; i < size; ++i)
        h = (h ^ data[i]) * 0x100000001b3ull;
    return h;
}

uint64_t MixHash64(const uint8_t* data, size_t size) {
    const uint64_t k = 0x9e3779b97f4a7c15ull;
    // Seeding with the size tells apart inputs that differ only by trailing zero bytes: {1} and
    // {1,0} both end in tail word 1.
    uint64_t h = 0x243f6a8885a308d3ull ^ (uint64_t(size) * k);
    auto mix = [&](uint64_t word) {
        h = (h ^ word) * k;
        h ^= h >> 31;
    };
    size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        uint64_t word = 0;
        for (int b = 0; b < 8; ++b) // little-endian on every machine
            word |= uint64_t(data[i + b]) << (8 * b);
        mix(word);
    }
    uint64_t tail = 0;
    // The 0 to 7 leftover bytes are packed from bit 0, so for a size of 13, bytes 8 to 12 fill
    // bits 0 to 39. The tail is mixed even when it is empty.
    for (int b = 0; i < size; ++i, ++b)
        tail |= uint64_t(data[i]) << (8 * b);
    mix(tail);
    h ^= h >> 29;
    h *= 0xbf58476d1ce4e5b9ull;
    return h ^ (h >> 32);
}

TPictureKey PictureKeyOfFile(const std::vector<uint8_t>& file) {
    TPictureKey key;
    key.Hash = Fnv1a64(file.data(), file.size());
    key.Check = MixHash64(file.data(), file.size());
    key.Length = file.size();
    return key;
}

bool TPreparedPictureCache::Find(const TPictureKey& key, std::vector<uint8_t>& png) {
    std::lock_guard<std::mutex> lock(FLock);
    const auto found = FIndex.find(key);
    if (found == FIndex.end()) {
        ++FMisses;
        return false;
    }
    // splice moves the node without invalidating the iterators FIndex holds.
    FUse.splice(FUse.begin(), FUse, found->second);
    png = found->second->Png;
    ++FHits;
    return true;
}

void TPreparedPictureCache::Store(const TPictureKey& key, const std::vector<uint8_t>& png) {
    // This check also keeps FMaxBytes - Cost(entry) below from wrapping around.
    if (png.size() + EntryOverhead > FMaxBytes) return;
    TEntry entry{key, png}; // copied before the lock is taken
    std::lock_guard<std::mutex> lock(FLock);
    const auto found = FIndex.find(key);
    // The old entry goes first, so its bytes are not counted during eviction, and the emplace
    // below, which never overwrites, can insert.
    if (found != FIndex.end()) {
        FBytes -= Cost(*found->second);
        FUse.erase(found->second);
        FIndex.erase(found);
    }
    EvictTo(FMaxBytes - Cost(entry));
    FBytes += Cost(entry);
    FUse.push_front(std::move(entry));
    FIndex.emplace(key, FUse.begin());
}

void TPreparedPictureCache::EvictTo(size_t maxBytes) {
    while (FBytes > maxBytes && !FUse.empty()) {
        FBytes -= Cost(FUse.back());
        // Erased before pop_back, which destroys the Key used here.
        FIndex.erase(FUse.back().Key);
        FUse.pop_back();
    }
}

size_t TPreparedPictureCache::Bytes() const {
    std::lock_guard<std::mutex> lock(FLock);
    return FBytes;
}

size_t TPreparedPictureCache::Count() const {
    std::lock_guard<std::mutex> lock(FLock);
    return FUse.size();
}

uint64_t TPreparedPictureCache::Hits() const {
    std::lock_guard<std::mutex> lock(FLock);
    return FHits;
}

uint64_t TPreparedPictureCache::Misses() const {
    std::lock_guard<std::mutex> lock(FLock);
    return FMisses;
}

} // namespace qv
