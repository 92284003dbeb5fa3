#include "imglib/PngGuard.h"

#include <cstring>

namespace qv::imglib {

namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
constexpr size_t kChunkFrame = 12; // length, type, and the check after the data

// Calls visit(offset, chunkBytes, empty) for each whole chunk after the
// signature, up to the first chunk that runs past the end.
template <typename Visit> void ForEachChunk(const uint8_t* data, size_t size, Visit visit) {
    if (!data || size < sizeof kSignature || std::memcmp(data, kSignature, sizeof kSignature) != 0)
        return;
    size_t at = sizeof kSignature;
    while (size - at >= kChunkFrame) {
        const uint32_t length = uint32_t(data[at]) << 24 | uint32_t(data[at + 1]) << 16 |
                                uint32_t(data[at + 2]) << 8 | data[at + 3];
        if (length > size - at - kChunkFrame) return;
        const bool emptyData = length == 0 && std::memcmp(data + at + 4, "IDAT", 4) == 0;
        visit(at, kChunkFrame + length, emptyData);
        at += kChunkFrame + length;
    }
}

} // namespace

bool PngHasEmptyDataChunk(const uint8_t* data, size_t size) {
    bool found = false;
    ForEachChunk(data, size, [&](size_t, size_t, bool empty) { found = found || empty; });
    return found;
}

std::vector<uint8_t> PngWithoutEmptyDataChunks(const uint8_t* data, size_t size) {
    std::vector<uint8_t> out(data, data + sizeof kSignature);
    size_t end = sizeof kSignature;
    ForEachChunk(data, size, [&](size_t at, size_t bytes, bool empty) {
        if (!empty) out.insert(out.end(), data + at, data + at + bytes);
        end = at + bytes;
    });
    out.insert(out.end(), data + end, data + size); // whatever follows the last whole chunk
    return out;
}

} // namespace qv::imglib
