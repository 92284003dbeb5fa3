#include "imglib/JpegGuard.h"

namespace qv::imglib {

namespace {

constexpr uint8_t kHuffmanTables = 0xC4, kStartOfScan = 0xDA, kEndOfImage = 0xD9;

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

    bool TablesFit() {
        // The decoder takes fill bytes 0xFF before the start of image too.
        uint8_t marker;
        if (size_ == 0 || data_[0] != 0xFF || !NextMarker(marker) || marker != 0xD8) return true;
        while (NextMarker(marker)) {
            if (marker == kEndOfImage) return true;
            size_t length;
            if (!Length(length)) return true;
            const size_t segment = pos_ + 2;
            if (marker == kHuffmanTables && !HuffmanSegmentFits(segment, length)) return false;
            pos_ = segment + (length >= 2 ? length - 2 : 0);
            if (marker == kStartOfScan) SkipEntropyCodedData();
        }
        return true;
    }

  private:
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
    bool HuffmanSegmentFits(size_t at, size_t length) const {
        long left = long(length) - 2;
        while (left > 0) {
            if (at >= size_) return true; // the decoder reads zeros from here
            const uint8_t classAndIndex = data_[at++];
            if ((classAndIndex >> 4) > 1 || (classAndIndex & 15) > 3)
                return true; // refused by the decoder
            unsigned codes = 0;
            for (int i = 0; i < 16; ++i, ++at)
                codes += at < size_ ? data_[at] : 0;
            if (codes > 256) return false;
            at += codes;
            left -= 17 + long(codes);
        }
        return true;
    }

    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

} // namespace

bool JpegHuffmanTablesFit(const uint8_t* data, size_t size) {
    return !data || TJpegWalk(data, size).TablesFit();
}

} // namespace qv::imglib
