// libvips (Debian libvips-dev): to scRGB (linear float), lanczos2 resize,
// back to 8-bit sRGB. The operation cache is off so every run does the work.
#include <vips/vips.h>

#include "VipsSession.h"

#include <cstring>

#include "Peers.h"

namespace qvbench {

bool VipsResize(const TPicture& src, TPicture& dst, int32_t threads) {
    if (!VipsStarted("resize_bench")) return false;
    // Set on each call because the vips thread count is process-wide and the benchmark alternates
    // between thread counts.
    vips_concurrency_set(threads);
    TVipsRef in, linear, resized, encoded;
    in.Image = vips_image_new_from_memory(src.Samples.data(), src.Samples.size(), src.Width,
                                          src.Height, src.Channels, VIPS_FORMAT_UCHAR);
    if (!in.Image) return false;
    if (vips_sRGB2scRGB(in.Image, &linear.Image, nullptr)) return false;
    // Each axis has its own scale: 4000x3000 to 1000x750 gives 0.25 on both, 100x100 to 640x640
    // gives 6.4 on both.
    const double hscale = double(dst.Width) / src.Width;
    const double vscale = double(dst.Height) / src.Height;
    if (vips_resize(linear.Image, &resized.Image, hscale, "vscale", vscale, "kernel",
                    VIPS_KERNEL_LANCZOS2, nullptr))
        return false;
    if (vips_scRGB2sRGB(resized.Image, &encoded.Image, nullptr)) return false;
    size_t size = 0;
    void* bytes = vips_image_write_to_memory(encoded.Image, &size);
    if (!bytes) return false;
    // Only a result whose width, height and byte count all match dst is copied; any other returns
    // false, like a failed step.
    const bool fits = encoded.Image->Xsize == dst.Width && encoded.Image->Ysize == dst.Height &&
                      size == dst.Samples.size();
    if (fits) std::memcpy(dst.Samples.data(), bytes, size);
    // The buffer from vips_image_write_to_memory is released with g_free whether or not it was
    // copied.
    g_free(bytes);
    return fits;
}

} // namespace qvbench
