// The image library as the tests use it: loaded once from beside the test
// program, its resize kernels bound.
#pragma once

#include <cstdint>

#include "platform/DynamicLibrary.h"

namespace qvtest {

// Loads and binds on first use; false when the library cannot be loaded.
bool LoadResizeLibrary();
qv::TDynamicLibrary& ResizeLibrary();

// The library's choice of instruction-set path (0 scalar, 1 SSE2, 2 AVX2).
int32_t SetResizePath(int32_t path);
int32_t GetResizePath();
// "Scalar", "SSE2" or "AVX2": the name of a path in test names.
const char* ResizePathName(int32_t path);

// Restores the default path when it goes out of scope.
struct TPathGuard {
    ~TPathGuard() { SetResizePath(-1); }
};

} // namespace qvtest
