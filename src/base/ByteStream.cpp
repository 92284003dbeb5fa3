/*
 * Implements the byte reader and writer. Every reader accessor goes through Take or Bytes, which
 * call Need first, so a short read throws before pos_ moves. Take assembles up to eight bytes into
 * a uint64_t in the order asked, and the fixed-width getters narrow that value. The writer only
 * appends to its vector, with Put splitting a value into bytes in the chosen order.
 */
#include "base/ByteStream.h"

#include "base/Errors.h"

namespace qv {

void TByteReader::Need(size_t n) const {
    // Compared as n > size_ - pos_ rather than pos_ + n > size_, so a huge n cannot wrap around;
    // this relies on pos_ never exceeding size_.
    if (n > size_ - pos_)
        throw EReadError("Unexpected end of data: " + std::to_string(n) +
                         " bytes wanted at offset " + std::to_string(pos_) + ", " +
                         std::to_string(size_ - pos_) + " left");
}

uint64_t TByteReader::Take(size_t n, bool bigEndian) {
    Need(n);
    uint64_t v = 0;
    for (size_t k = 0; k < n; ++k) {
        // Bytes 01 02 read big-endian give 0x0102; read little-endian, k picks the last byte first
        // and gives 0x0201.
        uint64_t b = data_[pos_ + (bigEndian ? k : n - 1 - k)];
        v = (v << 8) | b;
    }
    pos_ += n;
    return v;
}

uint8_t TByteReader::U8() {
    return static_cast<uint8_t>(Take(1, false));
}
uint16_t TByteReader::U16LE() {
    return static_cast<uint16_t>(Take(2, false));
}
uint32_t TByteReader::U32LE() {
    return static_cast<uint32_t>(Take(4, false));
}
uint64_t TByteReader::U64LE() {
    return Take(8, false);
}
uint16_t TByteReader::U16BE() {
    return static_cast<uint16_t>(Take(2, true));
}
uint32_t TByteReader::U32BE() {
    return static_cast<uint32_t>(Take(4, true));
}

const uint8_t* TByteReader::Bytes(size_t n) {
    Need(n);
    const uint8_t* p = data_ + pos_;
    pos_ += n;
    return p;
}

std::string TByteReader::String(size_t n) {
    const uint8_t* p = Bytes(n);
    return std::string(reinterpret_cast<const char*>(p), n);
}

void TByteReader::Seek(size_t pos) {
    // Seeking to exactly size_ is allowed and leaves Remaining() at zero.
    if (pos > size_)
        throw EReadError("Seek to offset " + std::to_string(pos) + " past the end (" +
                         std::to_string(size_) + " bytes)");
    pos_ = pos;
}

void TByteWriter::Put(uint64_t v, size_t n, bool bigEndian) {
    for (size_t k = 0; k < n; ++k) {
        // For U16BE(0x0102), n is 2: the shifts run 8 then 0, pushing 01 then 02; little-endian
        // runs 0 then 8 and pushes 02 then 01.
        size_t shift = 8 * (bigEndian ? n - 1 - k : k);
        bytes_.push_back(static_cast<uint8_t>(v >> shift));
    }
}

void TByteWriter::Bytes(const void* p, size_t n) {
    auto* b = static_cast<const uint8_t*>(p);
    bytes_.insert(bytes_.end(), b, b + n);
}

} // namespace qv
