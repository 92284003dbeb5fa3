/*
 * Gives little-endian access to a raw block of fixed size: UTF-16LE strings at offset 0 and 32-bit
 * integers at offsets the caller chooses. Values are assembled byte by byte, so the layout depends
 * on neither the host's byte order nor alignment.
 */
#include "host/viewer/SharedBlock.h"

#include <algorithm>
#include <cstring>

namespace qv {

void TSharedBlockView::WriteString(const std::u16string& text) {
    // One unit is kept for the NUL. With a 64-byte block at most 31 units are copied, so a 40-unit
    // string is cut to 31.
    size_t units = std::min(text.size(), FSize / 2 - 1);
    std::memset(FData, 0, 2 * units + 2);
    for (size_t i = 0; i < units; ++i) {
        FData[2 * i] = static_cast<uint8_t>(text[i] & 0xFF);
        FData[2 * i + 1] = static_cast<uint8_t>(text[i] >> 8);
    }
}

std::u16string TSharedBlockView::ReadString(size_t maxUnits) const {
    std::u16string out;
    // Capped at the block's unit count, so a caller asking for more still reads inside it; a block
    // with no NUL returns every unit.
    maxUnits = std::min(maxUnits, FSize / 2);
    for (size_t i = 0; i < maxUnits; ++i) {
        char16_t c = static_cast<char16_t>(FData[2 * i] | (FData[2 * i + 1] << 8));
        if (c == 0) break;
        out.push_back(c);
    }
    return out;
}

// The offset plus 4 must lie within the block; nothing here checks it.
void TSharedBlockView::WriteInt32(size_t offset, int32_t value) {
    auto v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        FData[offset + i] = static_cast<uint8_t>(v >> (8 * i));
}

int32_t TSharedBlockView::ReadInt32(size_t offset) const {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= uint32_t(FData[offset + i]) << (8 * i);
    return static_cast<int32_t>(v);
}

} // namespace qv
