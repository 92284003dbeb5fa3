// Little- and big-endian readers and writers over memory. A read past the end
// raises EReadError and leaves the position where it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qv {

// The reader keeps only a pointer into the caller's memory, so that buffer, or the vector passed
// to the second constructor, must stay alive and unchanged while the reader is used.
class TByteReader {
  public:
    TByteReader(const void* data, size_t size)
        : data_(static_cast<const uint8_t*>(data)), size_(size) {}
    explicit TByteReader(const std::vector<uint8_t>& bytes)
        : TByteReader(bytes.data(), bytes.size()) {}

    uint8_t U8();
    uint16_t U16LE();
    uint32_t U32LE();
    uint64_t U64LE();
    uint16_t U16BE();
    uint32_t U32BE();
    // The signed getters reinterpret the unsigned bit pattern, so bytes FF FF read as -1.
    int16_t I16LE() { return static_cast<int16_t>(U16LE()); }
    int32_t I32LE() { return static_cast<int32_t>(U32LE()); }
    int32_t I32BE() { return static_cast<int32_t>(U32BE()); }
    // The next n bytes, in place.
    const uint8_t* Bytes(size_t n);
    std::string String(size_t n);
    // Skip throws like any read when fewer than n bytes remain, and then does not move.
    void Skip(size_t n) { Bytes(n); }

    size_t Position() const { return pos_; }
    // Cannot underflow, because Seek and every read keep pos_ at or below size_.
    size_t Remaining() const { return size_ - pos_; }
    void Seek(size_t pos);

  private:
    uint64_t Take(size_t n, bool bigEndian);
    void Need(size_t n) const;

    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

class TByteWriter {
  public:
    void U8(uint8_t v) { bytes_.push_back(v); }
    void U16LE(uint16_t v) { Put(v, 2, false); }
    void U32LE(uint32_t v) { Put(v, 4, false); }
    void U64LE(uint64_t v) { Put(v, 8, false); }
    void U16BE(uint16_t v) { Put(v, 2, true); }
    void U32BE(uint32_t v) { Put(v, 4, true); }
    void I32LE(int32_t v) { U32LE(static_cast<uint32_t>(v)); }
    void Bytes(const void* p, size_t n);
    void String(const std::string& s) { Bytes(s.data(), s.size()); }

    const std::vector<uint8_t>& Data() const { return bytes_; }
    // The non-const overload hands out the buffer itself, so a caller can edit or clear bytes
    // already written.
    std::vector<uint8_t>& Data() { return bytes_; }
    size_t Size() const { return bytes_.size(); }

  private:
    void Put(uint64_t v, size_t n, bool bigEndian);
    // Grows only at its end; the writer keeps no position of its own.
    std::vector<uint8_t> bytes_;
};

} // namespace qv
