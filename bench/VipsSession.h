// libvips (Debian libvips-dev) as the benchmarks use it: started once, with
// the operation cache off so that every run does the work.
#pragma once

#include <vips/vips.h>

namespace qvbench {

inline bool VipsStarted(const char* program) {
    static const bool ok = VIPS_INIT(program) == 0;
    if (ok) vips_cache_set_max(0);
    return ok;
}

// Drops its reference when it goes out of scope.
struct TVipsRef {
    VipsImage* Image = nullptr;
    ~TVipsRef() {
        if (Image) g_object_unref(Image);
    }
};

} // namespace qvbench
