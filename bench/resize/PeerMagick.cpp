// ImageMagick through Magick++ (Debian libmagick++-dev), in-process: the same
// steps as "-colorspace RGB -filter Lanczos2 -resize WxH! -colorspace sRGB".
#include <Magick++.h>

#include <thread>

#include "Peers.h"

namespace qvbench {

bool MagickResize(const TPicture& src, TPicture& dst, int32_t threads) {
    // InitializeMagick runs once per process, on the first call, through this static local's
    // initializer.
    static const bool started = [] {
        Magick::InitializeMagick(nullptr);
        return true;
    }();
    (void)started;
    const unsigned cores = std::thread::hardware_concurrency();
    // The thread limit is global to ImageMagick, so each call sets it; 0 asks for every hardware
    // thread.
    MagickCore::SetMagickResourceLimit(MagickCore::ThreadResource, threads > 0 ? threads : cores);
    const char* map = src.Channels == 4 ? "RGBA" : "RGB";
    try {
        Magick::Image image(src.Width, src.Height, map, Magick::CharPixel, src.Samples.data());
        // Converting to linear RGB first makes the Lanczos-2 resize work in linear light;
        // aspect(true) below forces the exact dst size, as the "!" flag does, ignoring the
        // source's proportions.
        image.colorSpace(Magick::RGBColorspace);
        image.filterType(Magick::Lanczos2Filter);
        Magick::Geometry size(dst.Width, dst.Height);
        size.aspect(true);
        image.resize(size);
        image.colorSpace(Magick::sRGBColorspace);
        image.write(0, 0, dst.Width, dst.Height, map, Magick::CharPixel, dst.Samples.data());
    } catch (const Magick::Exception&) {
        return false;
    }
    return true;
}

} // namespace qvbench
