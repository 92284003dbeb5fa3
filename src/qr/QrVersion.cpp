#include "qr/QrVersion.h"

#include <stdexcept>
#include <string>

#include "qr/QrMatrix.h"

namespace qv {

namespace {

// Level M per version: the number of blocks and the check bytes per block,
// from the standard's table of error correction characteristics.
constexpr TQrBlocks BlocksM[QrMaxVersion] = {
    {1, 10},  {1, 16},  {1, 26},  {2, 18},  {2, 24},  {4, 16},  {4, 18},  {4, 22},
    {5, 22},  {5, 26},  {5, 30},  {8, 22},  {9, 22},  {9, 24},  {10, 24}, {10, 28},
    {11, 28}, {13, 26}, {14, 26}, {16, 26}, {17, 26}, {17, 28}, {18, 28}, {20, 28},
    {21, 28}, {23, 28}, {25, 28}, {26, 28}, {28, 28}, {29, 28}, {31, 28}, {33, 28},
    {35, 28}, {37, 28}, {38, 28}, {40, 28}, {43, 28}, {45, 28}, {47, 28}, {49, 28},
};

void CheckVersion(int version) {
    if (version < QrMinVersion || version > QrMaxVersion)
        throw std::out_of_range("QR code version " + std::to_string(version) + " does not exist");
}

// The remainder of `value` (already shifted left by the generator's degree)
// divided by the generator polynomial over GF(2).
int Bch(int value, int generator, int generatorDegree) {
    for (int bit = 20 - generatorDegree; bit >= 0; --bit) // the values here stay below 2^21
        if (value & (1 << (bit + generatorDegree))) value ^= generator << bit;
    return value;
}

} // namespace

std::vector<int> QrAlignmentCentres(int version) {
    CheckVersion(version);
    if (version == 1) return {};
    // From 6 to size - 7 in equal even steps, counted back from the last
    // centre; version 32 is the one version whose step (26) is not the
    // rounded-up even step (28) of that rule.
    const int count = version / 7 + 2;
    const int last = QrSymbolSize(version) - 7;
    int step = (last - 6 + count - 2) / (count - 1);
    step += step % 2;
    if (version == 32) step = 26;
    std::vector<int> centres(static_cast<size_t>(count));
    centres[0] = 6;
    for (int i = count - 1; i > 0; --i)
        centres[static_cast<size_t>(i)] = last - (count - 1 - i) * step;
    return centres;
}

TQrBlocks QrBlocksM(int version) {
    CheckVersion(version);
    return BlocksM[version - 1];
}

int QrTotalCodewords(int version) {
    CheckVersion(version);
    return TQrMatrix(version).FreeModules() / 8;
}

int QrDataCodewordsM(int version) {
    const TQrBlocks b = QrBlocksM(version);
    return QrTotalCodewords(version) - b.Blocks * b.CheckBytes;
}

int QrVersionBits(int version) {
    CheckVersion(version);
    return version << 12 | Bch(version << 12, 0x1F25, 12);
}

int QrFormatBitsM(int mask) {
    // Level M is written as the two bits 00.
    const int data = (0 << 3) | (mask & 7);
    return ((data << 10) | Bch(data << 10, 0x537, 10)) ^ 0x5412;
}

} // namespace qv
