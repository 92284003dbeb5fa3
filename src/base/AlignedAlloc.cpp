#include "base/AlignedAlloc.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace qv {

namespace {

#if defined(__linux__)
// Large pictures are backed by 2 MB pages where the system offers them: a
// 36 MB photograph then costs a few dozen page faults instead of thousands,
// and handing it back to the system takes a tenth of the time. The block is
// rounded up to whole 2 MB pages so that its last part is not left on small
// ones.
constexpr size_t HugePage = size_t(2) << 20;
constexpr size_t HugeBlockMin = size_t(4) << 20;

bool Huge(size_t size) {
    return size >= HugeBlockMin && size <= SIZE_MAX - 2 * HugePage;
}

size_t BlockAlignment(size_t size, size_t alignment) {
    return Huge(size) && alignment < HugePage ? HugePage : alignment;
}

size_t BlockSize(size_t size) {
    return Huge(size) ? (size + HugePage - 1) & ~(HugePage - 1) : size;
}

void AdviseHugePages(void* p, size_t size) {
    if (Huge(size)) madvise(p, BlockSize(size), MADV_HUGEPAGE);
}
#else
size_t BlockAlignment(size_t, size_t alignment) {
    return alignment;
}
size_t BlockSize(size_t size) {
    return size;
}
void AdviseHugePages(void*, size_t) {}
#endif

int32_t StrideFromRowBytes(int64_t rowBytes) {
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
    alignment = BlockAlignment(size, alignment);
    const size_t header = sizeof(void*);
    const size_t blockSize = BlockSize(size);
    if (blockSize > SIZE_MAX - alignment - header) return nullptr;
    auto* block = static_cast<unsigned char*>(std::malloc(blockSize + alignment + header));
    if (!block) return nullptr;
    uintptr_t first = reinterpret_cast<uintptr_t>(block) + header;
    uintptr_t aligned = (first + alignment - 1) & ~uintptr_t(alignment - 1);
    auto* result = reinterpret_cast<unsigned char*>(aligned);
    // The slot may be only 4-byte aligned (alignment 4 in a 64-bit build).
    std::memcpy(result - header, &block, header);
    AdviseHugePages(result, size);
    return result;
}

void AlignedFree(void* p) {
    if (!p) return;
    void* block;
    std::memcpy(&block, static_cast<unsigned char*>(p) - sizeof(void*), sizeof(void*));
    std::free(block);
}

} // namespace qv
