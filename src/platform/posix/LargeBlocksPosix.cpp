#include "platform/LargeBlocks.h"

#include <cstdint>
#include <sys/mman.h>

namespace qv {

namespace {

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

} // namespace

size_t LargeBlockAlignment(size_t size, size_t alignment) {
    return Huge(size) && alignment < HugePage ? HugePage : alignment;
}

size_t LargeBlockSize(size_t size) {
    return Huge(size) ? (size + HugePage - 1) & ~(HugePage - 1) : size;
}

void AdviseLargeBlock(void* p, size_t size) {
#ifdef MADV_HUGEPAGE
    if (Huge(size)) madvise(p, LargeBlockSize(size), MADV_HUGEPAGE);
#endif
}

} // namespace qv
