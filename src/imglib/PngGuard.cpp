#include "PngGuard.h"

#include <cstring>

namespace qv::imglib {

namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
constexpr size_t kChunkFrame = 12; // length, type, and the check after the data

struct TChunk {
    size_t At;      // offset of its length field
    uint64_t Bytes; // frame and data, as the chunk claims them
    bool Data;      // an IDAT chunk
    bool Empty;     // of length zero
    bool Whole;     // all its bytes are there
};

// Calls visit(chunk) for each chunk after the signature whose length and
// type are there, up to the image end or the first chunk that runs past the
// data.
template <typename Visit> void ForEachChunk(const uint8_t* data, size_t size, Visit visit) {
    if (!data || size < sizeof kSignature || std::memcmp(data, kSignature, sizeof kSignature) != 0)
        return;
    size_t at = sizeof kSignature;
    while (size - at >= 8) {
        const uint32_t length = uint32_t(data[at]) << 24 | uint32_t(data[at + 1]) << 16 |
                                uint32_t(data[at + 2]) << 8 | data[at + 3];
        const uint64_t bytes = kChunkFrame + uint64_t(length);
        const TChunk chunk{at, bytes, std::memcmp(data + at + 4, "IDAT", 4) == 0, length == 0,
                           bytes <= size - at};
        visit(chunk);
        if (!chunk.Whole || std::memcmp(data + at + 4, "IEND", 4) == 0) return;
        at += size_t(bytes);
    }
}

} // namespace

bool PngDataChunksFit(const uint8_t* data, size_t size) {
    bool fit = true;
    ForEachChunk(data, size, [&](const TChunk& c) { fit = fit && (c.Whole || !c.Data); });
    return fit;
}

bool PngHasEmptyDataChunk(const uint8_t* data, size_t size) {
    bool found = false;
    ForEachChunk(data, size,
                 [&](const TChunk& c) { found = found || (c.Data && c.Bytes == kChunkFrame); });
    return found;
}

std::vector<uint8_t> PngWithoutEmptyDataChunks(const uint8_t* data, size_t size) {
    std::vector<uint8_t> out(data, data + sizeof kSignature);
    size_t end = sizeof kSignature;
    ForEachChunk(data, size, [&](const TChunk& c) {
        end = c.Whole ? c.At + size_t(c.Bytes) : size; // a chunk cut short runs to the end
        if (!(c.Data && c.Empty)) out.insert(out.end(), data + c.At, data + end);
    });
    out.insert(out.end(), data + end, data + size); // whatever follows the image end
    return out;
}

} // namespace qv::imglib
