#include "JpegGuard.h"

#include <iterator>

namespace qv::imglib {

namespace {

constexpr uint8_t kHuffmanTables = 0xC4, kStartOfScan = 0xDA, kEndOfImage = 0xD9;
constexpr uint8_t kProgressiveFrame = 0xC2, kAdobe = 0xEE;
// The Adobe marker as stb reads it: tag, version, two flag words, colour transform.
constexpr uint8_t kAdobeInkMarker[16] = {0xFF, kAdobe, 0x00, 0x0E, 'A',  'd',  'o',  'b',
                                         'e',  0x00,   0x64, 0x00, 0x00, 0x00, 0x00, 0x00};

bool IsFrame(uint8_t marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

bool IsRestart(uint8_t marker) {
    return marker >= 0xD0 && marker <= 0xD7;
}

// Reads the data the way the decoder does: segments by their lengths, and
// from one marker to the next by skipping anything else. Where the decoder
// would give up, the walk carries on, so it sees every table the decoder
// could see.
class TJpegWalk {
  public:
    TJpegWalk(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    bool TablesSound() {
        // The decoder takes fill bytes 0xFF before the start of image too.
        uint8_t marker;
        if (size_ == 0 || data_[0] != 0xFF || !NextMarker(marker) || marker != 0xD8) return true;
        afterStart_ = pos_;
        while (NextMarker(marker)) {
            if (marker == kEndOfImage) return true;
            size_t length;
            if (!Length(length)) return true;
            const size_t segment = pos_ + 2;
            if (marker == kHuffmanTables && !HuffmanSegmentFits(segment, length)) return false;
            if (marker == kProgressiveFrame) progressive_ = true;
            if (IsFrame(marker) && components_ < 0) components_ = At(segment + 5);
            if (marker == kAdobe && length >= 14 && Matches(segment, kAdobeInkMarker + 4, 6))
                adobe_ = true;
            if (marker == kStartOfScan && !ScanTablesDefined(segment)) return false;
            pos_ = segment + (length >= 2 ? length - 2 : 0);
            if (marker == kStartOfScan) SkipEntropyCodedData();
        }
        return true;
    }

    // What the walk saw.
    int Components() const { return components_; }
    bool AdobeMarker() const { return adobe_; }
    size_t AfterStart() const { return afterStart_; }

  private:
    bool Matches(size_t at, const uint8_t* bytes, size_t count) const {
        for (size_t i = 0; i < count; ++i)
            if (At(at + i) != bytes[i]) return false;
        return true;
    }

    // Skips to the next 0xFF, then past fill bytes 0xFF, to the marker code.
    bool NextMarker(uint8_t& marker) {
        while (pos_ < size_ && data_[pos_] != 0xFF)
            ++pos_;
        while (pos_ < size_ && data_[pos_] == 0xFF)
            ++pos_;
        if (pos_ >= size_) return false;
        marker = data_[pos_++];
        return true;
    }

    // The decoder reads zeros past the end of the data.
    uint8_t At(size_t at) const { return at < size_ ? data_[at] : 0; }

    bool Length(size_t& length) const {
        if (pos_ + 2 > size_) return false;
        length = size_t(data_[pos_]) << 8 | data_[pos_ + 1];
        return true;
    }

    // The scan's coded data runs to the first marker other than a stuffed
    // zero or a restart marker.
    void SkipEntropyCodedData() {
        while (pos_ + 1 < size_) {
            if (data_[pos_] == 0xFF && data_[pos_ + 1] != 0x00 && data_[pos_ + 1] != 0xFF &&
                !IsRestart(data_[pos_ + 1]))
                return;
            ++pos_;
        }
        pos_ = size_;
    }

    // The decoder reads table after table while the segment's length lasts;
    // each table has a class/index byte, 16 code counts and the codes.
    bool HuffmanSegmentFits(size_t at, size_t length) {
        long left = long(length) - 2;
        while (left > 0) {
            if (at >= size_) return true; // the decoder reads zeros from here
            const uint8_t classAndIndex = data_[at++];
            if ((classAndIndex >> 4) > 1 || (classAndIndex & 15) > 3)
                return true; // refused by the decoder
            unsigned codes = 0;
            for (int i = 0; i < 16; ++i, ++at)
                codes += At(at);
            if (codes > 256) return false;
            defined_[classAndIndex >> 4][classAndIndex & 15] = true;
            at += codes;
            left -= 17 + long(codes);
        }
        return true;
    }

    // A scan header: the component count, then per component its id and its
    // DC and AC table numbers, then the spectral start and end and the
    // approximation bits. A baseline scan decodes with both tables of each
    // component; a progressive one with the DC table in a first DC scan and
    // the AC table in an AC scan (DC refinement reads raw bits).
    bool ScanTablesDefined(size_t at) const {
        const unsigned components = At(at);
        const size_t params = at + 1 + 2 * size_t(components);
        const bool dcScan = At(params) == 0;
        const bool dcRefinement = dcScan && (At(params + 2) >> 4) != 0;
        for (unsigned i = 0; i < components; ++i) {
            const uint8_t tables = At(at + 2 + 2 * i);
            const unsigned dc = tables >> 4, ac = tables & 15;
            if (dc > 3 || ac > 3) return true; // refused by the decoder
            const bool needDc = !progressive_ || (dcScan && !dcRefinement);
            const bool needAc = !progressive_ || !dcScan;
            if ((needDc && !defined_[0][dc]) || (needAc && !defined_[1][ac])) return false;
        }
        return true;
    }

    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
    bool progressive_ = false;
    bool adobe_ = false;
    int components_ = -1; // of the first frame
    size_t afterStart_ = 0;
    bool defined_[2][4] = {}; // [DC, AC][table number]
};

} // namespace

bool JpegHuffmanTablesSound(const uint8_t* data, size_t size) {
    return !data || TJpegWalk(data, size).TablesSound();
}

bool JpegInksWithoutAdobeMarker(const uint8_t* data, size_t size) {
    if (!data) return false;
    TJpegWalk walk(data, size);
    walk.TablesSound();
    return walk.Components() == 4 && !walk.AdobeMarker();
}

std::vector<uint8_t> JpegWithAdobeInkMarker(const uint8_t* data, size_t size) {
    TJpegWalk walk(data, size);
    walk.TablesSound();
    std::vector<uint8_t> out(data, data + walk.AfterStart());
    out.insert(out.end(), std::begin(kAdobeInkMarker), std::end(kAdobeInkMarker));
    out.insert(out.end(), data + walk.AfterStart(), data + size);
    return out;
}

} // namespace qv::imglib
