// The processors the system reports, and where the pool's workers run.
#pragma once

#include <cstdint>

namespace qv {

// At least 1: the size owners give their pools.
int32_t SystemProcessorCount();

// Keeps the calling thread, worker `index` of a pool, on a processor of its
// own (the index-th one the process may use, counting round), so that a run
// never finds two workers queued on one processor while another stands idle.
// Returns that processor's number, or -1 when the system keeps the choice.
int32_t PlaceWorkerThread(int32_t index);

// The processor the calling thread runs on now, or -1 when unknown.
int32_t CurrentProcessor();

} // namespace qv
