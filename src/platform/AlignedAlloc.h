// Row strides and aligned pixel buffers shared by every image record.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qv {

// Bytes from one stored row to the next for 8-bit samples: at least 64 bytes
// to spare, a multiple of 128, and never a multiple of 1024 (rows that far
// apart would fall on the same cache sets).
int32_t Stride8(int32_t width, int32_t channels);
// The same for 16-bit samples.
int32_t Stride16(int32_t width, int32_t channels);

// A block of `size` bytes aligned to `alignment` (a power of two; values
// below 4 count as 4), from the general heap. The block's own address is kept
// in a pointer-sized slot just below the returned address. Null on failure.
void* AlignedAlloc(size_t size, size_t alignment);
// Frees a block from AlignedAlloc; nothing for null.
void AlignedFree(void* p);

} // namespace qv
