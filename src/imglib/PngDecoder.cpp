#include "PngDecoder.h"

#include <zlib.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "DecodedPicture.h"
#include "LibCallbacks.h"

namespace qv::imglib {

namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
constexpr uint32_t kMaxSide = 1u << 24;      // stb's limit on either side
constexpr uint32_t kMaxDataChunk = 1u << 30; // stb's limit on one data chunk
constexpr size_t kInflateBytes = 1 << 16;    // rows inflated at a time, at least one

uint32_t BE32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}
uint16_t BE16(const uint8_t* p) {
    return uint16_t(p[0] << 8 | p[1]);
}
constexpr uint32_t ChunkType(const char (&t)[5]) {
    return uint32_t(uint8_t(t[0])) << 24 | uint32_t(uint8_t(t[1])) << 16 |
           uint32_t(uint8_t(t[2])) << 8 | uint8_t(t[3]);
}

// What the chunks before the image end say.
struct TPngInfo {
    uint32_t Width = 0, Height = 0;
    uint8_t Depth = 0, Colour = 0;
    uint8_t Palette[256][4]; // red, green, blue, alpha; opaque black past the palette
    uint32_t PaletteSize = 0;
    bool PaletteAlpha = false; // a palette with transparency: 4 channels out
    bool HasKey = false;       // gray or colour with one transparent value
    uint16_t Key[3] = {};      // that value's samples
    std::vector<std::pair<const uint8_t*, uint32_t>> Data; // the data chunks' bytes

    TPngInfo() {
        for (auto& entry : Palette) {
            entry[0] = entry[1] = entry[2] = 0;
            entry[3] = 255;
        }
    }
    int32_t FileChannels() const {
        static const int32_t channels[7] = {1, 0, 3, 1, 2, 0, 4};
        return channels[Colour];
    }
    int32_t OutChannels() const {
        if (Colour == 3) return PaletteAlpha ? 4 : 3;
        return FileChannels() + (HasKey ? 1 : 0);
    }
};

// Why a picture is refused, or null; `forStb` set when it is stb's to decode.
struct TVerdict {
    const char* Refusal = nullptr;
    bool ForStb = false;
};

bool DepthFitsColour(uint8_t depth, uint8_t colour) {
    switch (colour) {
    case 0:
        return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case 3:
        return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case 2:
    case 4:
    case 6:
        return depth == 8 || depth == 16;
    }
    return false;
}

TVerdict ReadHeader(const uint8_t* data, uint32_t length, TPngInfo& info) {
    if (length != 13) return {"damaged PNG: a header of the wrong length"};
    info.Width = BE32(data);
    info.Height = BE32(data + 4);
    info.Depth = data[8];
    info.Colour = data[9];
    if (info.Width == 0 || info.Height == 0) return {"damaged PNG: a picture without pixels"};
    if (info.Width > kMaxSide || info.Height > kMaxSide) return {"picture too large"};
    if (!DepthFitsColour(info.Depth, info.Colour))
        return {"damaged PNG: a colour type or sample depth PNG does not have"};
    if (data[10] != 0 || data[11] != 0 || data[12] > 1)
        return {"damaged PNG: an unknown compression, filter or interlace method"};
    if (data[12] == 1) return {nullptr, true}; // interlaced
    return {};
}

TVerdict ReadTransparency(const uint8_t* data, uint32_t length, TPngInfo& info) {
    if (!info.Data.empty()) return {"damaged PNG: transparency after the pixel data"};
    if (info.Colour == 3) {
        if (info.PaletteSize == 0) return {"damaged PNG: transparency before the palette"};
        if (length > info.PaletteSize) return {"damaged PNG: more transparency than palette"};
        for (uint32_t i = 0; i < length; ++i)
            info.Palette[i][3] = data[i];
        info.PaletteAlpha = true;
        return {};
    }
    if (info.Colour & 4) return {"damaged PNG: transparency on a picture with alpha"};
    if (length != uint32_t(info.FileChannels()) * 2)
        return {"damaged PNG: transparency of the wrong length"};
    for (int32_t c = 0; c < info.FileChannels(); ++c)
        info.Key[c] = BE16(data + 2 * c);
    info.HasKey = true;
    return {};
}

// Reads the chunks up to the image end. Chunk checksums are not checked,
// as stb does not: a picture stb showed still shows.
TVerdict ReadChunks(const uint8_t* p, size_t size, TPngInfo& info) {
    size_t at = sizeof kSignature;
    for (bool first = true;; first = false) {
        if (size - at < 8) return {"damaged PNG: cut short"};
        const uint32_t length = BE32(p + at), type = BE32(p + at + 4);
        if (length > 0x7FFFFFFFu || length > size - at - 8)
            return {type == ChunkType("IDAT") ? "damaged PNG: a data chunk longer than the file"
                                              : "damaged PNG: a chunk longer than the file"};
        const uint8_t* data = p + at + 8;
        if (type == ChunkType("CgBI")) return {nullptr, true}; // Apple's variant
        if (first != (type == ChunkType("IHDR"))) return {"damaged PNG: its header misplaced"};
        TVerdict verdict;
        switch (type) {
        case ChunkType("IHDR"):
            verdict = ReadHeader(data, length, info);
            break;
        case ChunkType("PLTE"):
            if (length % 3 != 0 || length > 256 * 3) return {"damaged PNG: a bad palette"};
            info.PaletteSize = length / 3;
            for (uint32_t i = 0; i < info.PaletteSize; ++i) {
                std::memcpy(info.Palette[i], data + 3 * i, 3);
                info.Palette[i][3] = 255;
            }
            break;
        case ChunkType("tRNS"):
            verdict = ReadTransparency(data, length, info);
            break;
        case ChunkType("IDAT"):
            if (info.Colour == 3 && info.PaletteSize == 0)
                return {"damaged PNG: pixel data before the palette"};
            if (length > kMaxDataChunk) return {"damaged PNG: a data chunk too large"};
            if (length > 0) info.Data.emplace_back(data, length);
            break;
        case ChunkType("IEND"):
            if (info.Data.empty()) return {"damaged PNG: no pixel data"};
            return {};
        default:
            if (!(type & (1u << 29)))
                return {"PNG with a critical chunk this decoder does not know"};
        }
        if (verdict.Refusal || verdict.ForStb) return verdict;
        at += 8 + size_t(length);
        if (size - at < 4) return {"damaged PNG: cut short"};
        at += 4; // the checksum
    }
}

uint8_t Paeth(int a, int b, int c) {
    const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
    return uint8_t(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

#if defined(__SSE2__)
// Sub, average and Paeth for pixels of 3 or 4 bytes, one pixel at a time in
// 16-bit lanes: each pixel depends on the one before it, but its samples
// do not depend on each other.
template <size_t Bpp> __m128i LoadPixel(const uint8_t* p) {
    uint32_t v = 0;
    std::memcpy(&v, p, Bpp);
    return _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(v)), _mm_setzero_si128());
}
template <size_t Bpp> void StorePixel(uint8_t* p, __m128i x) {
    const uint32_t v = uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(x, x)));
    std::memcpy(p, &v, Bpp);
}
__m128i Abs16(__m128i v) {
    return _mm_max_epi16(v, _mm_sub_epi16(_mm_setzero_si128(), v));
}
__m128i Select(__m128i mask, __m128i yes, __m128i no) {
    return _mm_or_si128(_mm_and_si128(mask, yes), _mm_andnot_si128(mask, no));
}

template <uint8_t Type, size_t Bpp>
void UnfilterPixels(uint8_t* row, const uint8_t* prev, size_t size) {
    const __m128i low = _mm_set1_epi16(0xFF);
    __m128i a = _mm_setzero_si128(), c = a; // left of the first pixel: zeros
    for (size_t i = 0; i + Bpp <= size; i += Bpp) {
        const __m128i b = LoadPixel<Bpp>(prev + i), d = LoadPixel<Bpp>(row + i);
        __m128i predicted;
        if (Type == 1) {
            predicted = a;
        } else if (Type == 3) {
            predicted = _mm_srli_epi16(_mm_add_epi16(a, b), 1);
        } else {
            const __m128i pa = Abs16(_mm_sub_epi16(b, c)), pb = Abs16(_mm_sub_epi16(a, c));
            const __m128i pc = Abs16(_mm_sub_epi16(_mm_add_epi16(a, b), _mm_add_epi16(c, c)));
            const __m128i least = _mm_min_epi16(pa, _mm_min_epi16(pb, pc));
            // a when it is nearest, then b, then c: PNG's order on ties.
            predicted =
                Select(_mm_cmpeq_epi16(pa, least), a, Select(_mm_cmpeq_epi16(pb, least), b, c));
        }
        a = _mm_and_si128(_mm_add_epi16(d, predicted), low);
        StorePixel<Bpp>(row + i, a);
        c = b;
    }
}

template <size_t Bpp>
void UnfilterPixels(uint8_t type, uint8_t* row, const uint8_t* prev, size_t size) {
    if (type == 1) UnfilterPixels<1, Bpp>(row, prev, size);
    if (type == 3) UnfilterPixels<3, Bpp>(row, prev, size);
    if (type == 4) UnfilterPixels<4, Bpp>(row, prev, size);
}
#endif

// Undoes filter `type` on `row` in place; `prev` is the row above (zeros for
// the first). False for a filter PNG does not have.
bool Unfilter(uint8_t type, uint8_t* row, const uint8_t* prev, size_t size, size_t bpp) {
#if defined(__SSE2__)
    if ((type == 1 || type == 3 || type == 4) && (bpp == 3 || bpp == 4)) {
        if (bpp == 3)
            UnfilterPixels<3>(type, row, prev, size);
        else
            UnfilterPixels<4>(type, row, prev, size);
        return true;
    }
#endif
    const size_t lead = std::min(bpp, size);
    switch (type) {
    case 0:
        return true;
    case 1:
        for (size_t i = lead; i < size; ++i)
            row[i] = uint8_t(row[i] + row[i - bpp]);
        return true;
    case 2:
        for (size_t i = 0; i < size; ++i)
            row[i] = uint8_t(row[i] + prev[i]);
        return true;
    case 3:
        for (size_t i = 0; i < lead; ++i)
            row[i] = uint8_t(row[i] + prev[i] / 2);
        for (size_t i = lead; i < size; ++i)
            row[i] = uint8_t(row[i] + (row[i - bpp] + prev[i]) / 2);
        return true;
    case 4:
        for (size_t i = 0; i < lead; ++i)
            row[i] = uint8_t(row[i] + prev[i]);
        for (size_t i = lead; i < size; ++i)
            row[i] = uint8_t(row[i] + Paeth(row[i - bpp], prev[i], prev[i - bpp]));
        return true;
    }
    return false;
}

// One unfiltered row of the file as 8-bit samples of the output's channels,
// as stb gives them: 16-bit samples keep their high byte, gray samples of
// fewer bits are stretched to 0..255, palette indices become colours, and a
// transparent value gains an alpha channel.
class TRowConverter {
  public:
    explicit TRowConverter(const TPngInfo& info)
        : info_(info), fileChannels_(info.FileChannels()), outChannels_(info.OutChannels()) {
        static const uint8_t stretch[9] = {0, 0xFF, 0x55, 0, 0x11, 0, 0, 0, 0x01};
        if (info.Depth <= 8 && info.Colour != 3) scale_ = stretch[info.Depth];
        for (int c = 0; c < 3; ++c) // the low byte, stretched: as stb compares them
            key8_[c] = uint8_t((info.Key[c] & 255) * scale_);
    }

    void Convert(const uint8_t* row, uint8_t* out) const {
        const uint32_t width = info_.Width;
        if (info_.Depth == 8 && info_.Colour != 3 && !info_.HasKey) {
            std::memcpy(out, row, size_t(width) * fileChannels_);
        } else if (info_.Depth == 8 && info_.Colour == 3) {
            for (uint32_t x = 0; x < width; ++x, out += outChannels_)
                std::memcpy(out, info_.Palette[row[x]], size_t(outChannels_));
        } else if (info_.Depth == 8) {
            for (uint32_t x = 0; x < width; ++x, row += fileChannels_, out += outChannels_) {
                bool keyed = true;
                for (int32_t c = 0; c < fileChannels_; ++c) {
                    out[c] = row[c];
                    keyed = keyed && row[c] == key8_[c];
                }
                out[fileChannels_] = keyed ? 0 : 255;
            }
        } else if (info_.Depth == 16) {
            for (uint32_t x = 0; x < width; ++x, row += 2 * fileChannels_, out += outChannels_) {
                bool keyed = info_.HasKey;
                for (int32_t c = 0; c < fileChannels_; ++c) {
                    out[c] = row[2 * c];
                    keyed = keyed && BE16(row + 2 * c) == info_.Key[c];
                }
                if (info_.HasKey) out[fileChannels_] = keyed ? 0 : 255;
            }
        } else {
            ConvertPacked(row, out);
        }
    }

  private:
    // 1, 2 or 4 bits per pixel, first pixel in the high bits: gray or palette.
    void ConvertPacked(const uint8_t* row, uint8_t* out) const {
        const uint32_t depth = info_.Depth, mask = (1u << depth) - 1;
        for (uint32_t x = 0; x < info_.Width; ++x, out += outChannels_) {
            const uint32_t bit = x * depth;
            const uint32_t sample = (row[bit / 8] >> (8 - depth - bit % 8)) & mask;
            if (info_.Colour == 3) {
                std::memcpy(out, info_.Palette[sample], size_t(outChannels_));
            } else {
                out[0] = uint8_t(sample * scale_);
                if (info_.HasKey) out[1] = out[0] == key8_[0] ? 0 : 255;
            }
        }
    }

    const TPngInfo& info_;
    const int32_t fileChannels_, outChannels_;
    uint32_t scale_ = 1;
    uint8_t key8_[4] = {}; // one per channel of a file with transparency, which has 1 or 3
};

// The data chunks' bytes inflated a block of rows at a time. Stream
// checksums are not checked, as stb does not.
class TRowSource {
  public:
    TRowSource(const TPngInfo& info, size_t rowBytes)
        : data_(info.Data), rowBytes_(rowBytes),
          rowsPerBlock_(std::max<size_t>(1, kInflateBytes / (rowBytes + 1))),
          block_(rowsPerBlock_ * (rowBytes + 1)) {
        ok_ = inflateInit(&z_) == Z_OK;
        if (ok_) inflateValidate(&z_, 0);
    }
    ~TRowSource() {
        if (ok_) inflateEnd(&z_);
    }
    TRowSource(const TRowSource&) = delete;
    TRowSource& operator=(const TRowSource&) = delete;

    // Fills `out` with `size` bytes; false when the data ends first or is damaged.
    bool Fill(uint8_t* out, size_t size) {
        if (!ok_) return false;
        z_.next_out = out;
        z_.avail_out = uInt(size);
        while (z_.avail_out > 0) {
            if (z_.avail_in == 0 && !NextChunk()) return false;
            const int rc = inflate(&z_, Z_NO_FLUSH);
            if (rc == Z_STREAM_END) {
                ended_ = true;
                return z_.avail_out == 0;
            }
            if (rc != Z_OK && (rc != Z_BUF_ERROR || z_.avail_in != 0)) return false;
        }
        return true;
    }

    // The next `count` rows (filter byte and samples each) in the block.
    uint8_t* Rows(size_t count) {
        return Fill(block_.data(), count * (rowBytes_ + 1)) ? block_.data() : nullptr;
    }
    size_t RowsPerBlock() const { return rowsPerBlock_; }

    // True when the data ends right after the last row: stb refuses more
    // pixel data than pixels, and data cut short of its end.
    bool EndsHere() {
        if (ended_) return true;
        uint8_t extra;
        z_.next_out = &extra;
        z_.avail_out = 1;
        for (;;) {
            if (z_.avail_in == 0 && !NextChunk()) return false; // cut short, as stb sees it
            const int rc = inflate(&z_, Z_NO_FLUSH);
            if (rc == Z_STREAM_END) return z_.avail_out == 1;
            if (rc != Z_OK && (rc != Z_BUF_ERROR || z_.avail_in != 0)) return false;
            if (z_.avail_out == 0) return false;
        }
    }

  private:
    bool NextChunk() {
        if (next_ == data_.size()) return false;
        z_.next_in = const_cast<Bytef*>(data_[next_].first);
        z_.avail_in = data_[next_].second;
        ++next_;
        return true;
    }

    const std::vector<std::pair<const uint8_t*, uint32_t>>& data_;
    const size_t rowBytes_, rowsPerBlock_;
    std::vector<uint8_t> block_;
    size_t next_ = 0;
    z_stream z_{};
    bool ok_ = false;
    bool ended_ = false; // the stream's end was read
};

// Decodes the rows into `picture`; why not, or null.
const char* DecodeRows(const TPngInfo& info, TPictureRows& picture) {
    const size_t bits = size_t(info.FileChannels()) * info.Depth;
    const size_t rowBytes = (size_t(info.Width) * bits + 7) / 8,
                 bpp = std::max<size_t>(1, bits / 8);
    TRowSource source(info, rowBytes);
    const TRowConverter converter(info);
    std::vector<uint8_t> above(rowBytes, 0), converted;
    const bool direct = info.Depth == 8 && info.Colour != 3 && !info.HasKey;
    if (!direct) converted.resize(size_t(info.Width) * info.OutChannels());
    const uint8_t* prev = above.data();
    for (uint32_t y = 0; y < info.Height;) {
        const size_t count = std::min<size_t>(source.RowsPerBlock(), info.Height - y);
        uint8_t* rows = source.Rows(count);
        if (!rows) return "damaged PNG: its pixel data is damaged or cut short";
        for (size_t r = 0; r < count; ++r, ++y) {
            uint8_t* row = rows + r * (rowBytes + 1);
            if (!Unfilter(row[0], row + 1, prev, rowBytes, bpp))
                return "damaged PNG: a row filter PNG does not have";
            if (!direct) converter.Convert(row + 1, converted.data());
            picture.PutRow(int32_t(y), direct ? row + 1 : converted.data(), TSampleOrder::RedFirst);
            prev = row + 1;
        }
        // The block is filled anew: keep its last row for the next one.
        std::memcpy(above.data(), prev, rowBytes);
        prev = above.data();
    }
    if (!source.EndsHere()) return "damaged PNG: more pixel data than pixels, or its end missing";
    return nullptr;
}

} // namespace

TPngDecodeResult DecodePng(const void* data, uint64_t size, TImageData& out, const char* where) {
    const auto* p = static_cast<const uint8_t*>(data);
    if (!p || size < sizeof kSignature || std::memcmp(p, kSignature, sizeof kSignature) != 0) {
        Log(where, "not a picture of this format");
        return TPngDecodeResult::Refused;
    }
    if (size > uint64_t(SIZE_MAX)) {
        Log(where, "file too large");
        return TPngDecodeResult::Refused;
    }
    TPngInfo info;
    const TVerdict verdict = ReadChunks(p, size_t(size), info);
    if (verdict.ForStb) return TPngDecodeResult::ForStb;
    if (verdict.Refusal) {
        Log(where, verdict.Refusal);
        return TPngDecodeResult::Refused;
    }
    // Checked before anything the size of the picture is allocated.
    if (!PictureSizeAllowed(info.Width, info.Height, info.OutChannels())) {
        Log(where, "picture too large");
        return TPngDecodeResult::Refused;
    }
    TPictureRows picture;
    if (!picture.Begin(int32_t(info.Width), int32_t(info.Height), info.OutChannels(), where))
        return TPngDecodeResult::Refused;
    try {
        if (const char* refusal = DecodeRows(info, picture)) {
            Log(where, refusal);
            return TPngDecodeResult::Refused;
        }
    } catch (const std::bad_alloc&) {
        Log(where, "no memory for the picture");
        return TPngDecodeResult::Refused;
    }
    picture.Finish(out);
    return TPngDecodeResult::Decoded;
}

} // namespace qv::imglib
