/*
 * Decodes a PNG, a JPEG or any picture stb can read from memory with stb_image, and hands the
 * samples, red first, to DeliverPicture. Before any pixel is allocated, StbDecodeTo checks the
 * signature, that the size fits stb's int counts, that the JPEG Huffman tables and PNG chunk
 * lengths are sound, and that the probed dimensions pass PictureSizeAllowed. TStbInput then
 * supplies the bytes stb decodes, which may be a mended copy. An EXIF orientation other than 1
 * reorients the result. Every failure logs a reason under the caller's `where` and returns false.
 */
#include "StbDecoder.h"

#include <climits>
#include <cstring>
#include <memory>
#include <vector>

#include <stb/stb_image.h>

#include "DecodedPicture.h"
#include "JpegExif.h"
#include "JpegGuard.h"
#include "LibCallbacks.h"
#include "PngGuard.h"

namespace qv::imglib {

namespace {

// Sizes are compared before memcmp, so a short buffer is never read past its end. Any accepts
// everything, and an unlisted value is refused.
bool HasSignature(const void* data, uint64_t size, TStbFormat format) {
    static const uint8_t png[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    static const uint8_t jpeg[3] = {0xFF, 0xD8, 0xFF};
    switch (format) {
    case TStbFormat::Png:
        return size >= sizeof png && std::memcmp(data, png, sizeof png) == 0;
    case TStbFormat::Jpeg:
        return size >= sizeof jpeg && std::memcmp(data, jpeg, sizeof jpeg) == 0;
    case TStbFormat::Any:
        return true;
    }
    return false;
}

// Lets unique_ptr release stb's buffer on every return path.
struct TStbFree {
    void operator()(stbi_uc* p) const { stbi_image_free(p); }
};

// The bytes stb is given: the caller's, or a mended copy of them.
class TStbInput {
  public:
    // At most one mend is made, and the JPEG one takes precedence. When mended, Data() points into
    // copy_, so it stays valid only while this object lives.
    TStbInput(const void* data, uint64_t size)
        : data_(static_cast<const uint8_t*>(data)), size_(size_t(size)) {
        if (JpegInksWithoutAdobeMarker(data_, size_))
            Replace(JpegWithAdobeInkMarker(data_, size_));
        else if (PngHasEmptyDataChunk(data_, size_))
            Replace(PngWithoutEmptyDataChunks(data_, size_));
    }
    const stbi_uc* Data() const { return data_; }
    int Size() const { return int(size_); }

  private:
    void Replace(std::vector<uint8_t> bytes) {
        copy_ = std::move(bytes);
        data_ = copy_.data();
        size_ = copy_.size();
    }
    const uint8_t* data_;
    size_t size_;
    std::vector<uint8_t> copy_;
};

} // namespace

bool StbProbe(const void* data, uint64_t size, int32_t& width, int32_t& height, int32_t& channels) {
    // On false, width, height and channels are left untouched.
    if (!data || size == 0 || size > uint64_t(INT_MAX)) return false;
    // Even reading a JPEG's size builds its Huffman tables.
    if (!JpegHuffmanTablesSound(static_cast<const uint8_t*>(data), size_t(size))) return false;
    int w = 0, h = 0, n = 0;
    if (!stbi_info_from_memory(static_cast<const stbi_uc*>(data), int(size), &w, &h, &n))
        return false;
    width = w;
    height = h;
    channels = n;
    return true;
}

bool StbDecodeTo(const void* data, uint64_t size, TStbFormat format, TImageData& out,
                 const char* where) {
    if (!data || !HasSignature(data, size, format)) {
        Log(where, "not a picture of this format");
        return false;
    }
    if (size > uint64_t(INT_MAX) - 16) { // stb counts in int; a mended copy may be 16 bytes longer
        Log(where, "file too large");
        return false;
    }
    if (!JpegHuffmanTablesSound(static_cast<const uint8_t*>(data), size_t(size))) {
        Log(where, "damaged JPEG: a Huffman table with more than 256 codes, or one never defined");
        return false;
    }
    if (!PngDataChunksFit(static_cast<const uint8_t*>(data), size_t(size))) {
        Log(where, "damaged PNG: a data chunk longer than the file");
        return false;
    }
    int32_t width, height, channels;
    if (!StbProbe(data, size, width, height, channels)) {
        Log(where, stbi_failure_reason());
        return false;
    }
    // Checked before decoding: stb allocates the whole picture up front.
    if (!PictureSizeAllowed(width, height, channels)) {
        Log(where, "picture too large");
        return false;
    }
    const TStbInput input(data, size);
    int w = 0, h = 0, n = 0;
    // Zero asks stb for the file's own channel count, which is returned in n.
    std::unique_ptr<stbi_uc, TStbFree> pixels(
        stbi_load_from_memory(input.Data(), input.Size(), &w, &h, &n, 0));
    if (!pixels) {
        Log(where, stbi_failure_reason());
        return false;
    }
    // The reoriented copy is a local vector that lives until DeliverPicture returns.
    if (const int32_t orientation = JpegExifOrientation(input.Data(), size_t(input.Size()));
        orientation != 1) {
        const std::vector<uint8_t> shown = Reoriented(pixels.get(), w, h, n, orientation);
        return DeliverPicture(shown.data(), w, h, n, size_t(w) * n, TSampleOrder::RedFirst, out,
                              where);
    }
    // stb packs rows with no padding, so the stride is w * n bytes.
    return DeliverPicture(pixels.get(), w, h, n, size_t(w) * n, TSampleOrder::RedFirst, out, where);
}

} // namespace qv::imglib
