// A check of JPEG data before stb_image sees it. The stb_image that Debian
// ships (2.27) builds Huffman tables without checking that a table holds at
// most 256 codes: a damaged or hostile file then writes past the decoder's
// tables on the heap. Nor does it check that a scan's tables were ever
// defined: it then decodes with uninitialised tables and reads out of
// bounds. Such files are refused here.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qv::imglib {

// False when the data starts like a JPEG and any Huffman table segment that
// the decoder would read declares more than 256 codes, or a scan needs a
// Huffman table that no segment before it defined; true otherwise (also for
// data that is no JPEG at all, which the decoder refuses by itself).
bool JpegHuffmanTablesSound(const uint8_t* data, size_t size);

} // namespace qv::imglib
