#include "imaging/Imgrw.h"

namespace qv {

namespace {

// Runs a format test and seeks back to the start, also when the test raises.
template <typename Test> bool FromStart(TByteReader& stream, Test test) {
    stream.Seek(0);
    struct TRewind {
        TByteReader& s;
        ~TRewind() { s.Seek(0); }
    } rewind{stream};
    return test();
}

bool IsStartOfFrame(uint16_t marker) {
    // The start-of-frame markers from C0 on; C4 (Huffman tables) and C8
    // (reserved) sit among them but are segments.
    return marker >= 0xFFC0 && marker <= 0xFFCB && marker != 0xFFC4 && marker != 0xFFC8;
}

} // namespace

bool IsPngData(TByteReader& stream) {
    return FromStart(stream, [&] { return stream.U32BE() == 0x89504E47u; });
}

bool IsJpegData(TByteReader& stream) {
    return FromStart(stream, [&] {
        if (stream.U16BE() != 0xFFD8) return false;
        for (;;) {
            const uint16_t marker = stream.U16BE();
            if (IsStartOfFrame(marker)) return true;
            if (marker == 0xFFD9 || (marker >> 8) != 0xFF) return false;
            const uint16_t length = stream.U16BE();
            // A length below 2 cannot even cover itself: the walk would stall.
            if (length < 2) return false;
            stream.Skip(length - 2u);
        }
    });
}

} // namespace qv
