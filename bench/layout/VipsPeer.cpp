/*
 * Makes one resized PNG through libvips, for the layout benchmark to time beside the program's own
 * preparation. Each step reads the previous step's image: load, embed on a taller canvas, linear
 * scRGB, premultiply, Lanczos-2 resize, unpremultiply, sRGB, PNG; the first failing step returns
 * false with `png` untouched.
 */
#include "VipsPeer.h"

#include "VipsSession.h"

namespace qvbench {

bool VipsPreparePicture(const std::vector<uint8_t>& file, int32_t canvasHeight, int32_t width,
                        int32_t height, int32_t level, int32_t threads, std::vector<uint8_t>& png) {
    if (!VipsStarted("layout_bench")) return false;
    // The vips thread count is process-wide, so it is set on every call as the benchmark
    // alternates between 1 and all processors.
    vips_concurrency_set(threads);
    TVipsRef in, canvas, linear, premultiplied, resized, straight, encoded;
    if (vips_pngload_buffer(const_cast<uint8_t*>(file.data()), file.size(), &in.Image, nullptr))
        return false;
    // The spare rows split evenly, an odd one going above: 512 rows on a 640-row canvas give 64
    // above and 64 below; 511 rows give 65 above, 64 below.
    const int top = (canvasHeight - in.Image->Ysize + 1) / 2;
    if (vips_embed(in.Image, &canvas.Image, 0, top, in.Image->Xsize, canvasHeight, nullptr))
        return false;
    if (vips_sRGB2scRGB(canvas.Image, &linear.Image, nullptr)) return false;
    const double hscale = double(width) / canvas.Image->Xsize;
    const double vscale = double(height) / canvas.Image->Ysize;
    // Colour weighted by alpha while it is scaled, as the library's resizer does.
    if (vips_premultiply(linear.Image, &premultiplied.Image, nullptr)) return false;
    if (vips_resize(premultiplied.Image, &resized.Image, hscale, "vscale", vscale, "kernel",
                    VIPS_KERNEL_LANCZOS2, nullptr))
        return false;
    if (vips_unpremultiply(resized.Image, &straight.Image, nullptr)) return false;
    if (vips_scRGB2sRGB(straight.Image, &encoded.Image, nullptr)) return false;
    void* bytes = nullptr;
    size_t size = 0;
    if (vips_pngsave_buffer(encoded.Image, &bytes, &size, "compression", level, nullptr))
        return false;
    png.assign(static_cast<uint8_t*>(bytes), static_cast<uint8_t*>(bytes) + size);
    g_free(bytes);
    return true;
}

} // namespace qvbench
