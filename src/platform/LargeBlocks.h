// How the system backs large blocks of memory (AlignedAlloc's pictures): the
// alignment and size to ask the heap for, and the advice given on the block
// once it is allocated. Where the system offers nothing, the block is asked
// for as it is.
#pragma once

#include <cstddef>

namespace qv {

size_t LargeBlockAlignment(size_t size, size_t alignment);
size_t LargeBlockSize(size_t size);
// `p` is the block's usable start, `size` the size asked for.
void AdviseLargeBlock(void* p, size_t size);

} // namespace qv
