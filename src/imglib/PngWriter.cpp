// write_png: a PNG file of an 8-bit picture, the right way up and in PNG's
// own sample order, handed to the program's write callback piece by piece.
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "imglib/CodecApi.h"
#include "LibCallbacks.h"
#include "RowOrder.h"

namespace {

using qv::TImageData;
using qv::imglib::Log;
using qv::imglib::WriteToProgram;

constexpr const char* kWhere = "write_png";
constexpr size_t kIdatSize = 1 << 16; // compressed bytes per IDAT chunk

void PutBE32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

// PNG chunks to the program's stream; the first failed write sticks.
class TChunkWriter {
  public:
    explicit TChunkWriter(void* stream) : stream_(stream) {}

    void Raw(const void* data, size_t size) { ok_ = ok_ && WriteToProgram(stream_, data, size); }

    void Chunk(const char type[4], const uint8_t* data, size_t size) {
        uint8_t head[8];
        PutBE32(head, uint32_t(size));
        std::memcpy(head + 4, type, 4);
        uLong crc = crc32(0, head + 4, 4);
        if (size) crc = crc32(crc, data, uInt(size));
        uint8_t tail[4];
        PutBE32(tail, uint32_t(crc));
        Raw(head, sizeof head);
        if (size) Raw(data, size);
        Raw(tail, sizeof tail);
    }

    bool Ok() const { return ok_; }

  private:
    void* stream_;
    bool ok_ = true;
};

uint8_t PngColourType(int32_t channels) {
    static const uint8_t types[5] = {0, 0 /*gray*/, 4 /*gray, alpha*/, 2 /*colour*/,
                                     6 /*colour, alpha*/};
    return types[channels];
}

uint8_t Paeth(int a, int b, int c) {
    // |p - a|, |p - b| and |p - c| for p = a + b - c, without forming p.
    const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
    return uint8_t(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// PNG filter `type` of `row` against `prev` (the row above, zeros for the
// first), `bpp` bytes per pixel, into out[0] (the type byte) and the row's
// bytes after it. One plain loop per type: the compiler vectorises them,
// and the adaptive choice runs all five on every row.
void FilterRow(int type, const uint8_t* row, const uint8_t* prev, size_t size, size_t bpp,
               uint8_t* out) {
    out[0] = uint8_t(type);
    ++out;
    const size_t lead = std::min(bpp, size); // the bytes without a left neighbour
    switch (type) {
    case 0:
        std::memcpy(out, row, size);
        break;
    case 1:
        std::memcpy(out, row, lead);
        for (size_t i = lead; i < size; ++i)
            out[i] = uint8_t(row[i] - row[i - bpp]);
        break;
    case 2:
        for (size_t i = 0; i < size; ++i)
            out[i] = uint8_t(row[i] - prev[i]);
        break;
    case 3:
        for (size_t i = 0; i < lead; ++i)
            out[i] = uint8_t(row[i] - prev[i] / 2);
        for (size_t i = lead; i < size; ++i)
            out[i] = uint8_t(row[i] - (row[i - bpp] + prev[i]) / 2);
        break;
    case 4:
        for (size_t i = 0; i < lead; ++i) // a = c = 0: Paeth predicts b
            out[i] = uint8_t(row[i] - prev[i]);
        for (size_t i = lead; i < size; ++i)
            out[i] = uint8_t(row[i] - Paeth(row[i - bpp], prev[i], prev[i - bpp]));
        break;
    }
}

// The usual choice: the filter whose output, read as signed bytes, has the
// smallest sum of magnitudes.
size_t SignedMagnitude(const uint8_t* data, size_t size) {
    size_t sum = 0;
    for (size_t i = 0; i < size; ++i)
        sum += uint8_t(data[i] < 128 ? data[i] : 256 - data[i]);
    return sum;
}

// zlib's compressors, kept for the next picture: setting one up allocates
// and clears a quarter of a megabyte, which for a small picture costs about
// as much as compressing it. A reset one gives the bytes a new one gives.
class TDeflaters {
  public:
    ~TDeflaters() {
        for (TIdle& idle : idle_)
            deflateEnd(idle.Stream.get());
    }

    // A compressor at `level`; null when zlib cannot make one.
    std::unique_ptr<z_stream> Take(int level) {
        {
            std::lock_guard<std::mutex> lock(lock_);
            for (auto it = idle_.begin(); it != idle_.end(); ++it)
                if (it->Level == level) {
                    std::unique_ptr<z_stream> z = std::move(it->Stream);
                    idle_.erase(it);
                    return z;
                }
        }
        auto z = std::make_unique<z_stream>();
        *z = z_stream{};
        return deflateInit(z.get(), level) == Z_OK ? std::move(z) : nullptr;
    }

    void Give(std::unique_ptr<z_stream> z, int level) {
        if (deflateReset(z.get()) == Z_OK) {
            std::lock_guard<std::mutex> lock(lock_);
            if (idle_.size() < kKept) {
                idle_.push_back({level, std::move(z)});
                return;
            }
        }
        deflateEnd(z.get());
    }

  private:
    static constexpr size_t kKept = 8; // one per worker of a large machine
    struct TIdle {
        int Level;
        std::unique_ptr<z_stream> Stream;
    };
    std::mutex lock_;
    std::vector<TIdle> idle_;
};

TDeflaters& Deflaters() {
    static TDeflaters deflaters; // ended when the library is unloaded
    return deflaters;
}

class TIdatWriter {
  public:
    TIdatWriter(TChunkWriter& chunks, int level) : chunks_(chunks), buffer_(kIdatSize) {
        level_ = level < 0 || level > 9 ? Z_DEFAULT_COMPRESSION : level;
        z_ = Deflaters().Take(level_);
    }
    ~TIdatWriter() {
        if (z_) Deflaters().Give(std::move(z_), level_);
    }
    TIdatWriter(const TIdatWriter&) = delete;
    TIdatWriter& operator=(const TIdatWriter&) = delete;

    bool Write(const uint8_t* data, size_t size) { return Deflate(data, size, Z_NO_FLUSH); }
    bool Finish() { return Deflate(nullptr, 0, Z_FINISH); }

  private:
    bool Deflate(const uint8_t* data, size_t size, int flush) {
        if (!z_) return false;
        z_->next_in = const_cast<Bytef*>(data);
        z_->avail_in = uInt(size);
        int rc;
        do {
            z_->next_out = buffer_.data();
            z_->avail_out = uInt(buffer_.size());
            rc = deflate(z_.get(), flush);
            if (rc == Z_STREAM_ERROR) return false;
            const size_t produced = buffer_.size() - z_->avail_out;
            if (produced) chunks_.Chunk("IDAT", buffer_.data(), produced);
        } while (z_->avail_out == 0 || (flush == Z_FINISH && rc != Z_STREAM_END));
        return chunks_.Ok();
    }

    TChunkWriter& chunks_;
    std::vector<uint8_t> buffer_;
    int level_;
    std::unique_ptr<z_stream> z_;
};

bool Writable(const TImageData& image) {
    return image.Pixels && image.Width > 0 && image.Height > 0 && image.Channels >= 1 &&
           image.Channels <= 4 && image.Bits == 8 &&
           int64_t(image.Stride) >= int64_t(image.Width) * image.Channels;
}

bool WriteRows(const TImageData& image, int filter, TIdatWriter& idat) {
    const size_t rowBytes = size_t(image.Width) * image.Channels, bpp = size_t(image.Channels);
    std::vector<uint8_t> row(rowBytes), prev(rowBytes, 0), best(rowBytes + 1), trial(rowBytes + 1);
    const bool adaptive = filter < 0 || filter > 4;
    for (int32_t y = 0; y < image.Height; ++y) {
        // PNG rows run top first; stored rows bottom first.
        qv::imglib::CopyRowSwappingRedBlue(image.Pixels +
                                               size_t(image.Height - 1 - y) * image.Stride,
                                           row.data(), image.Width, image.Channels);
        if (adaptive) {
            size_t bestSum = SIZE_MAX;
            for (int type = 0; type <= 4; ++type) {
                FilterRow(type, row.data(), prev.data(), rowBytes, bpp, trial.data());
                const size_t sum = SignedMagnitude(trial.data() + 1, rowBytes);
                if (sum < bestSum) {
                    bestSum = sum;
                    best.swap(trial);
                }
            }
        } else {
            FilterRow(filter, row.data(), prev.data(), rowBytes, bpp, best.data());
        }
        if (!idat.Write(best.data(), best.size())) return false;
        row.swap(prev);
    }
    return idat.Finish();
}

} // namespace

IMGLIB_API int32_t write_png(const qv::TPngWriteBlock* block, void* stream) {
    if (!block || !Writable(block->Image)) {
        Log(kWhere, "only 8-bit pictures of 1 to 4 channels can be written");
        return 0;
    }
    const TImageData& image = block->Image;
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    TChunkWriter chunks(stream);
    chunks.Raw(signature, sizeof signature);
    uint8_t header[13];
    PutBE32(header, uint32_t(image.Width));
    PutBE32(header + 4, uint32_t(image.Height));
    header[8] = 8; // bits per sample
    header[9] = PngColourType(image.Channels);
    header[10] = header[11] = header[12] = 0; // deflate, adaptive filtering, no interlace
    chunks.Chunk("IHDR", header, sizeof header);
    {
        TIdatWriter idat(chunks, block->Level);
        if (!WriteRows(image, block->Filter, idat)) {
            Log(kWhere, "the picture could not be compressed or written");
            return 0;
        }
    }
    chunks.Chunk("IEND", nullptr, 0);
    if (!chunks.Ok()) Log(kWhere, "the stream did not take the PNG");
    return chunks.Ok() ? 1 : 0;
}
