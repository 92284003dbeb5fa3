// The sRGB transfer tables of the linear-light engines, built once before
// the first linear resize and read-only afterwards.
#pragma once

#include <cstdint>

namespace qv {

// 8-bit sRGB sample -> linear level on the scale 0..16320.
extern float SrgbToLinear8[256];
// 16-bit sRGB sample on the scale 0..16320 -> linear level.
extern float SrgbToLinear16[16321];
// Linear level -> 16-bit sRGB sample. Entries 0..8192: levels 0..128 in steps
// of 1/64 (the fine range); 8193..8319: unused, 0; 8192 + k for k = 128..16320:
// level k.
extern uint16_t LinearToSrgb[8192 + 16321];

// Fills the three tables the first time it is called, from whichever thread;
// later calls return at once. The linear engines call it before they hand
// the tables to the kernels, so no owner needs to.
void InitColorTables();

} // namespace qv
