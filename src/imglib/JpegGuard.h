// A check of JPEG data before stb_image sees it. The stb_image that Debian
// ships (2.27) builds Huffman tables without checking that a table holds at
// most 256 codes: a damaged or hostile file then writes past the decoder's
// tables on the heap. Nor does it check that a scan's tables were ever
// defined: it then decodes with uninitialised tables and reads out of
// bounds. Such files are refused here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qv::imglib {

// False when the data starts like a JPEG and any Huffman table segment that
// the decoder would read declares more than 256 codes, or a scan needs a
// Huffman table that no segment before it defined; true otherwise (also for
// data that is no JPEG at all, which the decoder refuses by itself).
bool JpegHuffmanTablesSound(const uint8_t* data, size_t size);

// True when the data is a JPEG whose frame has four components and that has
// no Adobe marker (APP14). libjpeg takes such samples for inks (CMYK); stb
// would take them for YCbCr and a fourth channel it drops.
bool JpegInksWithoutAdobeMarker(const uint8_t* data, size_t size);
// The same data with an Adobe marker after the start of image that says
// plain inks (colour transform 0), which stb honours.
std::vector<uint8_t> JpegWithAdobeInkMarker(const uint8_t* data, size_t size);

} // namespace qv::imglib
