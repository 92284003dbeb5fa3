/*
 * Fills the sRGB transfer tables once: the decode tables from 8-bit and 16-bit samples to linear
 * levels, and the encode table back.
 */
#include "imaging/ColorTables.h"

#include <cmath>
#include <mutex>

#include "imglib/ResizeKernelAbi.h"

namespace qv {

float SrgbToLinear8[256];
float SrgbToLinear16[16321];
uint16_t LinearToSrgb[8192 + 16321];

namespace {

// The sRGB transfer function (IEC 61966-2-1), in extended precision.
long double Decode(long double x) {
    return x <= 0.04045L ? x / 12.92L : std::pow((x + 0.055L) / 1.055L, 2.4L);
}

long double Encode(long double x) {
    return x <= 0.0031308L ? 12.92L * x : 1.055L * std::pow(x, 1.0L / 2.4L) - 0.055L;
}

uint16_t EncodedLevel(long double x) {
    // Rounds to the nearest level by adding one half before truncation.
    return static_cast<uint16_t>(Encode(x) * MaxLevel + 0.5L);
}

void FillColorTables() {
    for (int i = 0; i < 256; ++i)
        SrgbToLinear8[i] = static_cast<float>(Decode(i / 255.0L) * MaxLevel);
    for (int i = 0; i <= MaxLevel; ++i)
        SrgbToLinear16[i] = static_cast<float>(Decode(i / (long double)MaxLevel) * MaxLevel);
    for (int j = 0; j <= CoarseBase; ++j)
        LinearToSrgb[j] = EncodedLevel(j / (long double)(MaxLevel * 64));
    for (int j = CoarseBase + 1; j < CoarseBase + FineLevels; ++j)
        LinearToSrgb[j] = 0;
    for (int k = FineLevels; k <= MaxLevel; ++k)
        LinearToSrgb[CoarseBase + k] = EncodedLevel(k / (long double)MaxLevel);
}

} // namespace

void InitColorTables() {
    static std::once_flag filled;
    // call_once makes concurrent first callers wait until the tables are full.
    std::call_once(filled, FillColorTables);
}

} // namespace qv
