// Reed–Solomon error correction as QR codes use it: arithmetic in GF(256)
// with the field polynomial x^8 + x^4 + x^3 + x^2 + 1 (0x11D) and the
// generator polynomial (x - a^0)(x - a^1)...(x - a^(n-1)) for n check bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qv {

// The product of two field elements.
uint8_t GfMultiply(uint8_t a, uint8_t b);

// a^power for the primitive element a = 2.
uint8_t GfPower(int power);

// The generator polynomial of `degree` check bytes, coefficients from the
// highest power down; its leading coefficient 1 is left out (`degree` values).
std::vector<uint8_t> ReedSolomonGenerator(int degree);

// The check bytes of `data`: the remainder of data(x) * x^degree divided by
// the generator, highest power first.
std::vector<uint8_t> ReedSolomonRemainder(const std::vector<uint8_t>& data,
                                          const std::vector<uint8_t>& generator);

} // namespace qv
