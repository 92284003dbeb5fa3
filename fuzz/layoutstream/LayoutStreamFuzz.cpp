// libFuzzer target for the layout stream: a fuzzed remocon.dat with small
// pictures is built into the phone's stream with the real image library.
// Whatever the header, sizes and picture bytes say, the build ends with a
// stream the phone can read (one record per button, each picture a PNG of
// the button's height), never a crash or a block larger than the result
// needs; a build that takes its pictures (or refusals) from the
// prepared-picture cache gives the same bytes as the one that prepared them.
#include <cstddef>
#include <cstdint>
#include <cmath>
#include <cstdlib>

#include "base/Errors.h"
#include "imaging/ColorTables.h"
#include "imaging/Imgrw.h"
#include "layout/LayoutFile.h"
#include "layout/LayoutStream.h"
#include "layout/PreparedPictureCache.h"
#include "platform/File.h"
#include "platform/UserMessages.h"

using namespace qv;

namespace {

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

struct TQuiet : IUserMessages {
    void ShowError(const std::string&) override {}
    void ShowWarning(const std::string&, const std::string&) override {}
};

// The phone's button height in pixels, as the stream computes it (0 when
// the header gives none).
int64_t ButtonPixels(const TLayoutHeader& h) {
    const double t = std::trunc(double(h.Width) * double(h.ButtonHeight) / 100 + 0.5);
    return t >= 1 && t <= 2147483647.0 ? int64_t(t) : 0;
}

// The stream as the phone reads it: the head, then one record per button
// with its command, each picture a PNG as many rows high as the button.
bool ReadsAsThePhoneReadsIt(const std::vector<uint8_t>& bytes, const TLayout& layout) {
    TByteReader r(bytes);
    try {
        r.Skip(4);
        if (r.U32BE() != layout.Buttons.size()) return false;
        r.Skip(24);
        for (const auto& button : layout.Buttons) {
            const uint32_t kind = r.U32BE();
            const uint32_t n = r.U32BE();
            const uint8_t* body = r.Bytes(n);
            if (kind == 0) {
                r.Skip(4);
            } else {
                if (kind != 1 || !button->PictureFile || n < 24) return false;
                TByteReader png(body, n);
                png.Skip(20); // signature, IHDR's length and name, width
                if (png.U32BE() != ButtonPixels(layout.Header)) return false;
            }
            if (int32_t(r.U32BE()) != button->Command) return false;
        }
        return r.Remaining() == 0;
    } catch (const EReadError&) {
        return false;
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    InitColorTables();
    TQuiet quiet;
    KeepImageLibraryLoaded(true);
    if (!LoadImageLibrary(ProgramDir(), quiet)) std::abort(); // libimglib.so beside the target
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TByteReader file(data, size);
    TLayout layout;
    try {
        ReadLayout(file, layout);
    } catch (const EReadError&) {
        return 0; // the reader's own target covers damaged files
    }
    // Buttons up to 128 rows high keep each run short; the stream's bound
    // on larger results has its unit tests. A header with no usable height
    // (NaN, negative, zero) stays in.
    if (ButtonPixels(layout.Header) > 128) return 0;
    TLayoutStreamSetup setup;
    setup.ProgramDir = ProgramDir();
    setup.Processors = 1 + int32_t(size % 2); // one worker, and a pool of two
    // Prepared (and stored), then taken from the cache: the same bytes.
    TPreparedPictureCache cache(8u << 20);
    setup.Pictures = &cache;
    TByteWriter prepared, found;
    BuildLayoutStream(prepared, layout, setup);
    Check(ReadsAsThePhoneReadsIt(prepared.Data(), layout));
    BuildLayoutStream(found, layout, setup);
    Check(found.Data() == prepared.Data());
    return 0;
}
