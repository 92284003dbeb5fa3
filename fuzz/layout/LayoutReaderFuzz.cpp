// libFuzzer target for the remocon.dat reader: any bytes give a layout or a
// read error, never a crash or an allocation larger than the input, and a
// layout that was read is written back to bytes that read as the same layout.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/Errors.h"
#include "layout/LayoutFile.h"

using namespace qv;

namespace {

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

bool SameButton(const TButtonInfo& a, const TButtonInfo& b) {
    if (a.IsPicture() != b.IsPicture() || a.Size != b.Size || a.Command != b.Command ||
        a.Text != b.Text)
        return false;
    return !a.IsPicture() || *a.PictureFile == *b.PictureFile;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TByteReader stream(data, size);
    TLayout layout;
    try {
        ReadLayout(stream, layout);
    } catch (const EReadError& e) {
        Check(*e.what() != '\0');
        return 0;
    }
    Check(layout.Buttons.size() == size_t(layout.Header.ButtonCount));

    TByteWriter written;
    try {
        WriteLayout(written, layout);
    } catch (const EConvertError&) {
        return 0; // a caption the code page cannot give back unchanged is refused, never stored
                  // damaged
    }
    // The header and every record come back as they were read.
    Check(std::memcmp(written.Data().data(), data, sizeof(TLayoutHeader)) == 0);
    TByteReader again(written.Data());
    TLayout reread;
    ReadLayout(again, reread);
    Check(again.Remaining() == 0 && reread.Buttons.size() == layout.Buttons.size());
    for (size_t i = 0; i < layout.Buttons.size(); ++i)
        Check(SameButton(*layout.Buttons[i], *reread.Buttons[i]));
    return 0;
}
