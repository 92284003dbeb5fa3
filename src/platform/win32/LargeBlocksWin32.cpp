// The heap's own blocks: large pages on Windows need a privilege that
// ordinary users lack.
#include "platform/LargeBlocks.h"

namespace qv {

size_t LargeBlockAlignment(size_t, size_t alignment) {
    return alignment;
}

size_t LargeBlockSize(size_t size) {
    return size;
}

void AdviseLargeBlock(void*, size_t) {}

} // namespace qv
