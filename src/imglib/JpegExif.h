// The orientation a JPEG's Exif data gives: how the stored picture must be
// turned and mirrored to show upright (phones store photos as the sensor
// saw them and say so here).
#pragma once

#include <cstddef>
#include <cstdint>

namespace qv::imglib {

// 1 to 8 as Exif numbers them (1: as stored; 2: mirrored left to right;
// 3: turned half way; 4: mirrored top to bottom; 5: mirrored along the
// main diagonal; 6: to be turned a quarter clockwise; 7: mirrored along
// the other diagonal; 8: to be turned a quarter anticlockwise). 1 for data
// without Exif data, without an orientation, or with a value outside 1..8.
int32_t JpegExifOrientation(const uint8_t* data, size_t size);

} // namespace qv::imglib
