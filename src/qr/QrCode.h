// QR codes for the addresses the PC shows to a phone's camera: the text in
// byte mode, error correction level M, in the smallest version (1 to 40)
// that holds it, with the mask of the lowest penalty. Portable: the windows
// draw the modules, the tests read them back.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace qv {

// A finished symbol: Size x Size modules, row by row, 1 dark. A reader
// needs a light quiet zone of QrQuietZone modules around it.
struct TQrCode {
    int Version = 0;
    int Mask = 0;
    int Size = 0;
    std::vector<uint8_t> Modules;

    bool Dark(int row, int column) const {
        return Modules[static_cast<size_t>(row) * static_cast<size_t>(Size) +
                       static_cast<size_t>(column)] != 0;
    }
};

constexpr int QrQuietZone = 4;

// The most bytes a symbol holds (version 40, level M).
constexpr size_t QrMaxBytes = 2331;

// Throws std::length_error for more than QrMaxBytes bytes.
TQrCode EncodeQrCode(std::string_view bytes);

// The data and check codewords of the text in `version`, interleaved as
// the symbol carries them (exposed for the tests).
std::vector<uint8_t> QrCodewords(std::string_view bytes, int version);

// The smallest version whose level M holds this many bytes; 0 when none does.
int QrVersionFor(size_t byteCount);

// Pixels per module for drawing the symbol with its quiet zone into a
// square of `pixels` on a side: whole pixels only, so every module is as
// large as every other; 0 when even one pixel per module does not fit.
int QrPixelsPerModule(const TQrCode& code, int pixels);

} // namespace qv
