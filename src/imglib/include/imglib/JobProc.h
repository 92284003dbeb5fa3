// The job function that a worker pool runs on every worker at once; the
// image library's resize kernels are such jobs.
#pragma once

#include <cstdint>

namespace qv {

// Called with the worker's index (0 .. count - 1), the worker count and the
// data pointer handed to the run; each worker picks its share from the first two.
typedef void (*TJobProc)(int32_t index, int32_t count, void* data);

} // namespace qv
