/*
 * Works out padded row strides and hands out aligned heap blocks. AlignedAlloc lets LargeBlocks
 * raise the alignment and size, asks malloc for the size plus the alignment plus one pointer,
 * rounds the start up past a pointer-sized slot, and stores the malloc address in that slot for
 * AlignedFree to read back.
 */
#include "platform/AlignedAlloc.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/LargeBlocks.h"

namespace qv {

namespace {

int32_t StrideFromRowBytes(int64_t rowBytes) {
    // Adding 191 and clearing the low seven bits leaves 64 to 191 spare bytes: 896 bytes give
    // 1024, which the next line makes 1152.
    int64_t stride = (rowBytes + 191) & ~int64_t(127);
    if (stride % 1024 == 0) stride += 128;
    return static_cast<int32_t>(stride);
}
} // namespace

int32_t Stride8(int32_t width, int32_t channels) {
    return StrideFromRowBytes(int64_t(width) * channels);
}

int32_t Stride16(int32_t width, int32_t channels) {
    return StrideFromRowBytes(int64_t(width) * channels * 2);
}

void* AlignedAlloc(size_t size, size_t alignment) {
    if (alignment < 4) alignment = 4;
    if (alignment & (alignment - 1)) return nullptr;
    alignment = LargeBlockAlignment(size, alignment);
    const size_t header = sizeof(void*);
    const size_t blockSize = LargeBlockSize(size);
    if (blockSize > SIZE_MAX - alignment - header) return nullptr;
    auto* block = static_cast<unsigned char*>(std::malloc(blockSize + alignment + header));
    if (!block) return nullptr;
    uintptr_t first = reinterpret_cast<uintptr_t>(block) + header;
    uintptr_t aligned = (first + alignment - 1) & ~uintptr_t(alignment - 1);
    auto* result = reinterpret_cast<unsigned char*>(aligned);
    // The slot may be only 4-byte aligned (alignment 4 in a 64-bit build).
    std::memcpy(result - header, &block, header);
    AdviseLargeBlock(result, size);
    return result;
}

void AlignedFree(void* p) {
    if (!p) return;
    void* block;
    std::memcpy(&block, static_cast<unsigned char*>(p) - sizeof(void*), sizeof(void*));
    std::free(block);
}

} // namespace qv
