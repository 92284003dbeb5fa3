// The CRC-32 of MPEG-2 sections: polynomial 0x04C11DB7, not reflected,
// initial value 0xFFFFFFFF, no final inversion. Run over a whole section,
// its own CRC field included, it yields 0 for an intact section.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qv {

uint32_t Crc32Mpeg2(const uint8_t* data, size_t size, uint32_t crc = 0xFFFFFFFFu);

} // namespace qv
