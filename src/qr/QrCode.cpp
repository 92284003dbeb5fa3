/*
 * Encodes bytes as a QR symbol at error correction level M. QrVersionFor picks the smallest
 * version whose count field and capacity hold the bytes. DataCodewords turns them into a padded
 * bit stream, and QrCodewords splits that into blocks, adds Reed-Solomon check bytes and
 * interleaves them. EncodeQrCode places the codewords in a TQrMatrix, tries all eight masks and
 * keeps the one with the lowest penalty.
 */
#include "qr/QrCode.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "qr/QrMatrix.h"
#include "qr/QrVersion.h"
#include "qr/ReedSolomon.h"

namespace qv {

namespace {

constexpr int ByteModeIndicator = 0x4;

// The byte-mode count field is 8 bits for versions up to 9 and 16 bits from version 10 on.
int CountBits(int version) {
    return version <= 9 ? 8 : 16;
}

// The bits of the data codewords, most significant first.
class TBitBuffer {
  public:
    void Append(unsigned value, int bits) {
        for (int i = bits - 1; i >= 0; --i)
            FBits.push_back(((value >> i) & 1) != 0);
    }
    size_t Size() const { return FBits.size(); }
    // Trailing bits short of a whole byte would be dropped, so DataCodewords pads to the byte
    // boundary before calling this.
    std::vector<uint8_t> Bytes() const {
        std::vector<uint8_t> bytes(FBits.size() / 8, 0);
        for (size_t i = 0; i < bytes.size() * 8; ++i)
            if (FBits[i]) bytes[i / 8] |= static_cast<uint8_t>(0x80 >> (i % 8));
        return bytes;
    }

  private:
    std::vector<bool> FBits;
};

// Mode, count, the bytes, the terminator, zero bits to the byte boundary,
// then the pad codewords 0xEC and 0x11 in turn up to the capacity.
std::vector<uint8_t> DataCodewords(std::string_view bytes, int version) {
    const size_t capacityBits = static_cast<size_t>(QrDataCodewordsM(version)) * 8;
    TBitBuffer bits;
    bits.Append(ByteModeIndicator, 4);
    bits.Append(static_cast<unsigned>(bytes.size()), CountBits(version));
    for (char c : bytes)
        bits.Append(static_cast<uint8_t>(c), 8);
    if (bits.Size() > capacityBits) throw std::length_error("the text does not fit the version");
    // The terminator is four zero bits, or fewer when the capacity is closer: with 3 bits left it
    // is 3.
    bits.Append(0, static_cast<int>(std::min<size_t>(4, capacityBits - bits.Size())));
    bits.Append(0, static_cast<int>((8 - bits.Size() % 8) % 8));
    // XOR with 0xEC ^ 0x11 swaps 0xEC and 0x11, so the pad codewords alternate.
    for (unsigned pad = 0xEC; bits.Size() < capacityBits; pad ^= 0xEC ^ 0x11)
        bits.Append(pad, 8);
    return bits.Bytes();
}

} // namespace

int QrVersionFor(size_t byteCount) {
    for (int version = QrMinVersion; version <= QrMaxVersion; ++version) {
        // The count must fit its field, so version 9 takes at most 255 bytes and 256 bytes moves
        // on to a larger version.
        if (byteCount >= (size_t{1} << CountBits(version))) continue;
        // Mode, count and data bits: 10 bytes in version 1 need 4 + 8 + 80 = 92 bits.
        const size_t bits = 4 + static_cast<size_t>(CountBits(version)) + 8 * byteCount;
        if (bits <= static_cast<size_t>(QrDataCodewordsM(version)) * 8) return version;
    }
    return 0;
}

std::vector<uint8_t> QrCodewords(std::string_view bytes, int version) {
    const std::vector<uint8_t> data = DataCodewords(bytes, version);
    const TQrBlocks layout = QrBlocksM(version);
    const std::vector<uint8_t> generator = ReedSolomonGenerator(layout.CheckBytes);
    // The first blocks take the rounded-down share, the last ones one more.
    const size_t blocks = static_cast<size_t>(layout.Blocks);
    // With 46 data codewords in 4 blocks, shortLength is 11 and longBlocks is 2, so blocks 2 and 3
    // get 12 each.
    const size_t shortLength = data.size() / blocks;
    const size_t longBlocks = data.size() % blocks;
    std::vector<std::vector<uint8_t>> dataBlocks, checkBlocks;
    size_t offset = 0;
    for (size_t b = 0; b < blocks; ++b) {
        const size_t length = shortLength + (b >= blocks - longBlocks ? 1 : 0);
        dataBlocks.emplace_back(data.begin() + static_cast<std::ptrdiff_t>(offset),
                                data.begin() + static_cast<std::ptrdiff_t>(offset + length));
        checkBlocks.push_back(ReedSolomonRemainder(dataBlocks.back(), generator));
        offset += length;
    }
    // Interleaved: the first codeword of every block, then the second, ...;
    // the check bytes after all data.
    std::vector<uint8_t> codewords;
    // The loop runs to shortLength inclusive so the long blocks' extra codeword is taken; the size
    // check skips the short blocks on that last pass.
    for (size_t i = 0; i <= shortLength; ++i)
        for (const std::vector<uint8_t>& block : dataBlocks)
            if (i < block.size()) codewords.push_back(block[i]);
    for (size_t i = 0; i < static_cast<size_t>(layout.CheckBytes); ++i)
        for (const std::vector<uint8_t>& block : checkBlocks)
            codewords.push_back(block[i]);
    return codewords;
}

TQrCode EncodeQrCode(std::string_view bytes) {
    const int version = QrVersionFor(bytes.size());
    if (version == 0)
        throw std::length_error("a QR code holds at most " + std::to_string(QrMaxBytes) +
                                " bytes, not " + std::to_string(bytes.size()));
    TQrMatrix matrix(version);
    matrix.PlaceCodewords(QrCodewords(bytes, version));
    int bestMask = 0, bestPenalty = -1;
    for (int mask = 0; mask < 8; ++mask) {
        matrix.ApplyMask(mask);
        matrix.DrawFormatBits(mask);
        const int penalty = matrix.Penalty();
        if (bestPenalty < 0 || penalty < bestPenalty) bestMask = mask, bestPenalty = penalty;
        // ApplyMask XORs, so a second call restores the data modules, and the next round redraws
        // the format bits.
        matrix.ApplyMask(mask); // undone for the next one
    }
    matrix.ApplyMask(bestMask);
    matrix.DrawFormatBits(bestMask);
    TQrCode code;
    code.Version = version;
    code.Mask = bestMask;
    code.Size = matrix.Size();
    code.Modules = matrix.Modules();
    return code;
}

int QrPixelsPerModule(const TQrCode& code, int pixels) {
    // Version 1 is 21 modules plus 8 of quiet zone, 29 in all: 200 pixels give 6 per module, and
    // under 29 pixels give 0.
    const int modules = code.Size + 2 * QrQuietZone;
    return pixels > 0 ? pixels / modules : 0;
}

} // namespace qv
