/*
 * Builds the byte image of a WM_DROPFILES record from one UTF-8 path. The header is five
 * little-endian 32-bit fields, followed by the name list in either the ANSI code page or UTF-16LE.
 * The encoding depends on whether the ANSI conversion lost characters. For example, "a.ts" gives
 * 20 + 4 + 2 = 26 bytes.
 */
#include "host/viewer/FileDropRecord.h"

#include "base/ByteStream.h"
#include "base/TextConv.h"
#include "platform/AnsiCodePage.h"

namespace qv {

namespace {
constexpr uint32_t NamesOffset = 20;
constexpr uint32_t DropX = 50, DropY = 50;
} // namespace

std::vector<uint8_t> BuildFileDropRecord(const std::string& path) {
    bool lossy = false;
    std::string ansi = Utf8ToAnsi(path, &lossy);
    TByteWriter w;
    w.U32LE(NamesOffset);
    w.U32LE(DropX);
    w.U32LE(DropY);
    w.U32LE(0); // the point is in client coordinates
    // The wide flag is 1 exactly when the ANSI form was lossy, and it has to agree with the
    // encoding written below.
    w.U32LE(lossy ? 1 : 0);
    if (!lossy) {
        w.String(ansi);
        w.U8(0);
        w.U8(0);
    } else {
        for (char16_t c : Utf8ToUtf16(path))
            w.U16LE(c);
        w.U16LE(0);
        w.U16LE(0);
    }
    return std::move(w.Data());
}

} // namespace qv
