// The module grid of one QR code symbol while it is built: the function
// patterns (finders, separators, timing, alignment, the dark module, the
// version information) are drawn when it is made; the codewords fill the
// remaining modules in the standard's zigzag; a mask and the format
// information finish it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qv {

// Whether mask pattern 0 to 7 inverts the module at this row and column.
bool QrMaskInverts(int mask, int row, int column);

class TQrMatrix {
  public:
    explicit TQrMatrix(int version);

    int Size() const { return FSize; }
    bool Dark(int row, int column) const { return FDark[Index(row, column)] != 0; }
    const std::vector<uint8_t>& Modules() const { return FDark; } // row by row, 1 dark
    // The modules left for codewords and remainder bits.
    int FreeModules() const;

    // Fills the free modules with the codewords' bits, most significant bit
    // first; the free modules left over (remainder bits) stay light.
    void PlaceCodewords(const std::vector<uint8_t>& codewords);
    // Inverts the free modules that the mask selects (twice undoes it).
    void ApplyMask(int mask);
    // Both copies of the format information of level M with this mask.
    void DrawFormatBits(int mask);
    // The standard's penalty score of the finished symbol: runs of one
    // colour, 2x2 blocks, finder-like patterns, and the balance of dark
    // and light. The mask with the lowest score is used.
    int Penalty() const;

  private:
    size_t Index(int row, int column) const {
        return static_cast<size_t>(row) * static_cast<size_t>(FSize) + static_cast<size_t>(column);
    }
    void SetFunction(int row, int column, bool dark);
    void DrawFinder(int row, int column); // centre; the separator around it too
    void DrawAlignment(int row, int column);
    void DrawVersionBits(int version);

    int FSize;
    std::vector<uint8_t> FDark;
    std::vector<uint8_t> FFunction; // 1: a function module, never data
};

} // namespace qv
