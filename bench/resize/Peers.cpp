/*
 * Lists the three resizers the resize benchmark compares, each as its report name, a description
 * of its filter, and its resize function from its own file.
 */
#include "Peers.h"

namespace qvbench {

bool StbResize(const TPicture& src, TPicture& dst, int32_t threads);
bool VipsResize(const TPicture& src, TPicture& dst, int32_t threads);
bool MagickResize(const TPicture& src, TPicture& dst, int32_t threads);

std::vector<TPeer> Peers() {
    return {
        {"stb_image_resize", "Catmull-Rom, sRGB-aware", StbResize},
        {"libvips", "lanczos2 in scRGB", VipsResize},
        {"ImageMagick (Magick++)", "Lanczos2, -colorspace RGB", MagickResize},
    };
}

} // namespace qvbench
