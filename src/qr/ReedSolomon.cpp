#include "qr/ReedSolomon.h"

namespace qv {

namespace {

constexpr unsigned FieldPolynomial = 0x11D;

// Shift-and-add ("Russian peasant") multiplication, reduced by the field
// polynomial at every step: small and table-free.
uint8_t Multiply(uint8_t a, uint8_t b) {
    unsigned product = 0, x = a;
    for (unsigned y = b; y; y >>= 1) {
        if (y & 1) product ^= x;
        x <<= 1;
        if (x & 0x100) x ^= FieldPolynomial;
    }
    return static_cast<uint8_t>(product);
}

} // namespace

uint8_t GfMultiply(uint8_t a, uint8_t b) {
    return Multiply(a, b);
}

uint8_t GfPower(int power) {
    uint8_t value = 1;
    for (int i = 0; i < power % 255; ++i)
        value = Multiply(value, 2);
    return value;
}

std::vector<uint8_t> ReedSolomonGenerator(int degree) {
    // g(x) = 1, then multiplied by (x + a^i) for each i (in GF(256)
    // subtraction is addition: xor). Highest power first.
    std::vector<uint8_t> g{1};
    uint8_t root = 1;
    for (int i = 0; i < degree; ++i) {
        g.push_back(0); // g(x) * x
        for (size_t k = g.size() - 1; k > 0; --k)
            g[k] = static_cast<uint8_t>(g[k] ^ Multiply(g[k - 1], root));
        root = Multiply(root, 2);
    }
    return std::vector<uint8_t>(g.begin() + 1, g.end()); // the leading 1 is implicit
}

std::vector<uint8_t> ReedSolomonRemainder(const std::vector<uint8_t>& data,
                                          const std::vector<uint8_t>& generator) {
    // Polynomial long division, one data byte at a time (a linear feedback
    // shift register): only the running remainder is kept.
    std::vector<uint8_t> remainder(generator.size(), 0);
    for (uint8_t byte : data) {
        uint8_t factor = static_cast<uint8_t>(byte ^ (remainder.empty() ? 0 : remainder[0]));
        for (size_t j = 0; j < remainder.size(); ++j) {
            uint8_t next = j + 1 < remainder.size() ? remainder[j + 1] : 0;
            remainder[j] = static_cast<uint8_t>(next ^ Multiply(generator[j], factor));
        }
    }
    return remainder;
}

} // namespace qv
