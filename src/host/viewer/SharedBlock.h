// Reading and writing the arguments and answers in the shared block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace qv {

class TSharedBlockView {
  public:
    TSharedBlockView(uint8_t* data, size_t size) : FData(data), FSize(size) {}

    bool Valid() const { return FData != nullptr; }
    const uint8_t* Data() const { return FData; }
    size_t Size() const { return FSize; }

    // Zeroes the string's bytes and its NUL, then copies the UTF-16LE units
    // to offset 0. A string longer than the block is cut to fit.
    void WriteString(const std::u16string& text);
    // The UTF-16LE string at offset 0, up to its NUL or maxUnits units.
    std::u16string ReadString(size_t maxUnits) const;
    void WriteInt32(size_t offset, int32_t value);
    int32_t ReadInt32(size_t offset) const;

  private:
    uint8_t* FData;
    size_t FSize;
};

} // namespace qv
