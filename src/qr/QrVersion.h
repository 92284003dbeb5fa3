// The facts of each QR code version (1 to 40) at error correction level M:
// the symbol's size, where its alignment patterns sit, and how its
// codewords split into data and Reed–Solomon check bytes.
#pragma once

#include <vector>

namespace qv {

constexpr int QrMinVersion = 1, QrMaxVersion = 40;

// Modules on a side: 21 for version 1, four more for each version.
constexpr int QrSymbolSize(int version) {
    return 17 + 4 * version;
}

// The row (and column) centres of the alignment patterns; none for version 1.
std::vector<int> QrAlignmentCentres(int version);

// How level M splits a version's codewords: `Blocks` blocks, each with
// `CheckBytes` check bytes; the data codewords are shared out so that the
// later blocks hold one more when they do not divide evenly.
struct TQrBlocks {
    int Blocks;
    int CheckBytes;
};
TQrBlocks QrBlocksM(int version);

// All codewords of the symbol (data and check bytes): the modules left
// free by the function patterns and the format and version information,
// divided by eight. The remaining 0 to 7 modules are remainder bits.
int QrTotalCodewords(int version);

// The data codewords at level M.
int QrDataCodewordsM(int version);

// The bits of the 18-bit version information (versions 7 and up): the
// version in six bits followed by its BCH(18,6) check bits.
int QrVersionBits(int version);

// The 15-bit format information for level M and a mask: the level and
// mask in five bits, their BCH(15,5) check bits, xor-masked with 0x5412.
int QrFormatBitsM(int mask);

} // namespace qv
