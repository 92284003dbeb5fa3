/*
 * Walks the JPEG segments after the start of image, stopping at the first scan or the end of
 * image. The first APP1 segment that begins with "Exif\0\0" is read as TIFF data in its own byte
 * order, and the orientation entry of its first directory gives the result. Every failure along
 * the way gives 1.
 */
#include "JpegExif.h"

#include <cstring>

namespace qv::imglib {

namespace {

constexpr uint16_t kOrientationTag = 0x0112, kShort = 3;

// The TIFF structure inside the Exif segment, in its own byte order.
class TTiff {
  public:
    TTiff(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    int32_t Orientation() const {
        if (size_ < 8 || (std::memcmp(data_, "II", 2) != 0 && std::memcmp(data_, "MM", 2) != 0))
            return 1;
        if (Word(2) != 42) return 1;
        const uint32_t directory = DoubleWord(4);
        // Makes sure the two-byte entry count can be read. Since size_ is at least 8, the
        // subtraction cannot wrap.
        if (directory > size_ - 2) return 1;
        const uint32_t entries = Word(directory);
        for (uint32_t i = 0; i < entries; ++i) {
            const size_t entry = size_t(directory) + 2 + 12 * size_t(i);
            if (entry + 12 > size_) return 1;
            if (Word(entry) != kOrientationTag) continue;
            const uint32_t value = Word(entry + 8);
            // The entry is used only when it has type SHORT and a count of 1; the value then sits
            // in the first two bytes of the value field.
            const bool sound = Word(entry + 2) == kShort && DoubleWord(entry + 4) == 1;
            return sound && value >= 1 && value <= 8 ? int32_t(value) : 1;
        }
        return 1;
    }

  private:
    bool Intel() const { return data_[0] == 'I'; }
    uint32_t Word(size_t at) const {
        return Intel() ? data_[at] | uint32_t(data_[at + 1]) << 8
                       : uint32_t(data_[at]) << 8 | data_[at + 1];
    }
    uint32_t DoubleWord(size_t at) const {
        return Intel() ? Word(at) | Word(at + 2) << 16 : Word(at) << 16 | Word(at + 2);
    }

    const uint8_t* data_;
    size_t size_;
};

} // namespace

int32_t JpegExifOrientation(const uint8_t* data, size_t size) {
    if (!data || size < 4 || data[0] != 0xFF || data[1] != 0xD8) return 1;
    // The segments before the first scan, each a marker and a length.
    size_t at = 2;
    while (at + 4 <= size && data[at] == 0xFF) {
        const uint8_t marker = data[at + 1];
        if (marker == 0xFF) { // a fill byte
            ++at;
            continue;
        }
        if (marker == 0xDA || marker == 0xD9) break;
        const size_t length = size_t(data[at + 2]) << 8 | data[at + 3];
        // The length counts its own two bytes, so a length below 2, or a segment that would run
        // past the data, ends the walk.
        if (length < 2 || at + 2 + length > size) break;
        const uint8_t* payload = data + at + 4;
        const size_t payloadSize = length - 2;
        if (marker == 0xE1 && payloadSize >= 6 && std::memcmp(payload, "Exif\0\0", 6) == 0)
            return TTiff(payload + 6, payloadSize - 6).Orientation();
        at += 2 + length;
    }
    return 1;
}

} // namespace qv::imglib
