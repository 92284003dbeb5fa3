/*
 * Computes the MPEG-2 section CRC eight bytes per step, using eight tables built once at start-up.
 * Table 0 is the bytewise table for the polynomial, and table k holds a byte's register after k
 * further zero bytes, so eight lookups advance a whole block. The result can be passed back as crc
 * to continue over a following piece.
 */
#include "epglib/Crc32Mpeg2.h"

#include <array>

namespace qv {

namespace {

using TCrcTables = std::array<std::array<uint32_t, 256>, 8>;

// Eight tables, so the loop takes eight bytes per step (slicing by eight).
TCrcTables MakeTables() {
    TCrcTables t{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i << 24;
        for (int bit = 0; bit < 8; ++bit)
            c = (c & 0x80000000u) ? (c << 1) ^ 0x04C11DB7u : c << 1;
        t[0][i] = c;
    }
    for (uint32_t i = 0; i < 256; ++i)
        for (size_t k = 1; k < 8; ++k)
            t[k][i] = (t[k - 1][i] << 8) ^ t[0][t[k - 1][i] >> 24];
    return t;
}

const TCrcTables Tables = MakeTables();

} // namespace

uint32_t Crc32Mpeg2(const uint8_t* data, size_t size, uint32_t crc) {
    for (; size >= 8; data += 8, size -= 8) {
        crc ^= uint32_t(data[0]) << 24 | uint32_t(data[1]) << 16 | uint32_t(data[2]) << 8 | data[3];
        crc = Tables[7][crc >> 24] ^ Tables[6][(crc >> 16) & 0xFF] ^ Tables[5][(crc >> 8) & 0xFF] ^
              Tables[4][crc & 0xFF] ^ Tables[3][data[4]] ^ Tables[2][data[5]] ^ Tables[1][data[6]] ^
              Tables[0][data[7]];
    }
    // The last fewer than eight bytes go one at a time through table 0.
    for (; size > 0; ++data, --size)
        crc = (crc << 8) ^ Tables[0][(crc >> 24) ^ *data];
    return crc;
}

} // namespace qv
