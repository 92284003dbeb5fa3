#include "qr/QrMatrix.h"

#include <algorithm>
#include <cstdlib>

#include "qr/QrVersion.h"

namespace qv {

bool QrMaskInverts(int mask, int row, int column) {
    const int i = row, j = column;
    switch (mask) {
    case 0:
        return (i + j) % 2 == 0;
    case 1:
        return i % 2 == 0;
    case 2:
        return j % 3 == 0;
    case 3:
        return (i + j) % 3 == 0;
    case 4:
        return (i / 2 + j / 3) % 2 == 0;
    case 5:
        return (i * j) % 2 + (i * j) % 3 == 0;
    case 6:
        return ((i * j) % 2 + (i * j) % 3) % 2 == 0;
    case 7:
        return ((i + j) % 2 + (i * j) % 3) % 2 == 0;
    }
    return false;
}

TQrMatrix::TQrMatrix(int version)
    : FSize(QrSymbolSize(version)), FDark(static_cast<size_t>(FSize) * FSize, 0),
      FFunction(FDark.size(), 0) {
    // The timing patterns first: the finders' separators cut their ends.
    for (int i = 0; i < FSize; ++i) {
        SetFunction(6, i, i % 2 == 0);
        SetFunction(i, 6, i % 2 == 0);
    }
    DrawFinder(3, 3);
    DrawFinder(3, FSize - 4);
    DrawFinder(FSize - 4, 3);
    const std::vector<int> centres = QrAlignmentCentres(version);
    for (size_t a = 0; a < centres.size(); ++a)
        for (size_t b = 0; b < centres.size(); ++b) {
            const bool besideFinder = (a == 0 && b == 0) || (a == 0 && b + 1 == centres.size()) ||
                                      (a + 1 == centres.size() && b == 0);
            if (!besideFinder) DrawAlignment(centres[a], centres[b]);
        }
    DrawFormatBits(0); // reserves the format modules; the chosen mask's bits replace these
    if (version >= 7) DrawVersionBits(version);
}

void TQrMatrix::SetFunction(int row, int column, bool dark) {
    FDark[Index(row, column)] = dark ? 1 : 0;
    FFunction[Index(row, column)] = 1;
}

void TQrMatrix::DrawFinder(int row, int column) {
    // 7x7 rings around the centre: a 3x3 dark core, a light ring, a dark
    // ring; then the light separator, clipped at the symbol's edges.
    for (int dy = -4; dy <= 4; ++dy)
        for (int dx = -4; dx <= 4; ++dx) {
            const int r = row + dy, c = column + dx;
            if (r < 0 || r >= FSize || c < 0 || c >= FSize) continue;
            const int ring = std::max(std::abs(dy), std::abs(dx));
            SetFunction(r, c, ring != 2 && ring != 4);
        }
}

void TQrMatrix::DrawAlignment(int row, int column) {
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx)
            SetFunction(row + dy, column + dx, std::max(std::abs(dy), std::abs(dx)) != 1);
}

void TQrMatrix::DrawFormatBits(int mask) {
    const int bits = QrFormatBitsM(mask);
    auto bit = [bits](int i) { return ((bits >> i) & 1) != 0; };
    // Around the top-left finder: bits 0 to 7 down column 8 (skipping the
    // timing row), bits 8 to 14 leftwards along row 8 (skipping the timing
    // column).
    for (int i = 0; i <= 5; ++i)
        SetFunction(i, 8, bit(i));
    SetFunction(7, 8, bit(6));
    SetFunction(8, 8, bit(7));
    SetFunction(8, 7, bit(8));
    for (int i = 9; i <= 14; ++i)
        SetFunction(8, 14 - i, bit(i));
    // The copy: bits 0 to 7 along row 8 under the top-right finder, bits 8
    // to 14 up column 8 beside the bottom-left one, above them the module
    // that is always dark.
    for (int i = 0; i <= 7; ++i)
        SetFunction(8, FSize - 1 - i, bit(i));
    for (int i = 8; i <= 14; ++i)
        SetFunction(FSize - 15 + i, 8, bit(i));
    SetFunction(FSize - 8, 8, true);
}

void TQrMatrix::DrawVersionBits(int version) {
    // Two 3x6 blocks beside the top-right and bottom-left finders, one the
    // other's mirror; bit 0 in the block's corner nearest the centre's row 0.
    const int bits = QrVersionBits(version);
    for (int i = 0; i < 18; ++i) {
        const bool dark = ((bits >> i) & 1) != 0;
        const int across = i / 3, along = FSize - 11 + i % 3;
        SetFunction(across, along, dark);
        SetFunction(along, across, dark);
    }
}

int TQrMatrix::FreeModules() const {
    int free = 0;
    for (uint8_t f : FFunction)
        free += f ? 0 : 1;
    return free;
}

void TQrMatrix::PlaceCodewords(const std::vector<uint8_t>& codewords) {
    // Two columns at a time from the right edge, up then down in turn,
    // right module before left; column 6 (timing) is stepped over.
    const size_t bitCount = codewords.size() * 8;
    size_t next = 0;
    for (int right = FSize - 1; right >= 1; right -= 2) {
        if (right == 6) right = 5;
        const bool upward = ((right + 1) & 2) == 0;
        for (int step = 0; step < FSize; ++step) {
            const int row = upward ? FSize - 1 - step : step;
            for (int column = right; column >= right - 1; --column) {
                if (FFunction[Index(row, column)]) continue;
                bool dark = false;
                if (next < bitCount) dark = ((codewords[next / 8] >> (7 - next % 8)) & 1) != 0;
                ++next;
                FDark[Index(row, column)] = dark ? 1 : 0;
            }
        }
    }
}

void TQrMatrix::ApplyMask(int mask) {
    for (int row = 0; row < FSize; ++row)
        for (int column = 0; column < FSize; ++column)
            if (!FFunction[Index(row, column)] && QrMaskInverts(mask, row, column))
                FDark[Index(row, column)] ^= 1;
}

int TQrMatrix::Penalty() const {
    int score = 0;
    // Lines of modules, read along rows (0) and columns (1).
    for (int axis = 0; axis < 2; ++axis) {
        auto at = [&](int line, int i) { return axis == 0 ? Dark(line, i) : Dark(i, line); };
        for (int line = 0; line < FSize; ++line) {
            // A run of five or more of one colour: 3, and 1 for each more.
            int run = 0;
            for (int i = 0; i < FSize; ++i) {
                run = i > 0 && at(line, i) == at(line, i - 1) ? run + 1 : 1;
                if (run == 5)
                    score += 3;
                else if (run > 5)
                    score += 1;
            }
            // Dark-light-dark-dark-dark-light-dark with four light modules
            // on either side looks like a finder: 40 each.
            static const bool Finder[7] = {true, false, true, true, true, false, true};
            for (int i = 0; i + 7 <= FSize; ++i) {
                bool finder = true;
                for (int k = 0; k < 7 && finder; ++k)
                    finder = at(line, i + k) == Finder[k];
                if (!finder) continue;
                auto lightFrom = [&](int from) {
                    for (int k = from; k < from + 4; ++k)
                        if (k >= 0 && k < FSize && at(line, k)) return false;
                    return true;
                };
                if (lightFrom(i - 4)) score += 40;
                if (lightFrom(i + 7)) score += 40;
            }
        }
    }
    // Each 2x2 block of one colour: 3.
    for (int row = 0; row + 1 < FSize; ++row)
        for (int column = 0; column + 1 < FSize; ++column) {
            const bool c = Dark(row, column);
            if (Dark(row, column + 1) == c && Dark(row + 1, column) == c &&
                Dark(row + 1, column + 1) == c)
                score += 3;
        }
    // 10 for every full 5 % that the dark share is away from half.
    int dark = 0;
    for (uint8_t m : FDark)
        dark += m;
    const int total = FSize * FSize;
    score += 10 * (std::abs(dark * 20 - total * 10) / total);
    return score;
}

} // namespace qv
