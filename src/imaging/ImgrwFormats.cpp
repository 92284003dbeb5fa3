#include "imaging/Imgrw.h"

#include <limits>

#include "base/Errors.h"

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

// Channels as the decoders deliver them: palette and gray-and-alpha count
// as colour and alpha.
int64_t PngChannels(uint8_t colourType) {
    switch (colourType) {
    case 0:
        return 1;
    case 2:
        return 3;
    case 3:
    case 4:
    case 6:
        return 4;
    default:
        return -1;
    }
}

} // namespace

int64_t ClaimedDecodedBytes(const std::vector<uint8_t>& file) {
    TByteReader stream(file);
    try {
        if (IsPngData(stream)) {
            stream.Skip(16); // the signature, IHDR's length and name
            const double width = stream.U32BE(), height = stream.U32BE();
            const uint8_t depth = stream.U8();
            const int64_t channels = PngChannels(stream.U8());
            if (channels < 0) return -1;
            // In floating point: a header may claim 2^32 - 1 both ways.
            const double bytes = width * height * double(channels) * (depth == 16 ? 2 : 1);
            return bytes < 9e18 ? int64_t(bytes) : std::numeric_limits<int64_t>::max();
        }
        if (IsJpegData(stream)) {
            // IsJpegData has walked to the start of frame and seeks back: walk again.
            stream.Skip(2);
            for (uint16_t marker; !IsStartOfFrame(marker = stream.U16BE());)
                stream.Skip(stream.U16BE() - 2u);
            stream.Skip(3); // length, precision
            const int64_t height = stream.U16BE(), width = stream.U16BE();
            return width * height * stream.U8();
        }
    } catch (const EReadError&) {
    }
    return -1;
}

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
