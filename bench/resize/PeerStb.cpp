// stb_image_resize (Debian libstb-dev): sRGB-aware, single-threaded. Its
// filters are cubic; Catmull-Rom is the one closest to a 2-lobe Lanczos.
#define STB_IMAGE_RESIZE_IMPLEMENTATION
#define STB_IMAGE_RESIZE_STATIC
#include <stb/stb_image_resize.h>

#include "Peers.h"

namespace qvbench {

bool StbResize(const TPicture& src, TPicture& dst, int32_t threads) {
    if (threads != 1) return false;
    return stbir_resize_uint8_generic(
               src.Samples.data(), src.Width, src.Height, 0, dst.Samples.data(), dst.Width,
               dst.Height, 0, src.Channels, src.Channels == 4 ? 3 : STBIR_ALPHA_CHANNEL_NONE, 0,
               STBIR_EDGE_CLAMP, STBIR_FILTER_CATMULLROM, STBIR_COLORSPACE_SRGB, nullptr) != 0;
}

} // namespace qvbench
