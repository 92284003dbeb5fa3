// The peer a user would pick for this job: libvips (Debian libvips-dev)
// making the same resized PNGs from the same picture files.
#pragma once

#include <cstdint>
#include <vector>

namespace qvbench {

// Decodes the PNG `file`, places it in the middle of a transparent canvas
// `canvasHeight` rows high, scales it in linear light with Lanczos-2 to
// width x height and encodes it as PNG at zlib level `level` into `png`,
// on `threads` threads. False on any failure.
bool VipsPreparePicture(const std::vector<uint8_t>& file, int32_t canvasHeight, int32_t width,
                        int32_t height, int32_t level, int32_t threads, std::vector<uint8_t>& png);

} // namespace qvbench
