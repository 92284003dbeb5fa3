// The resize kernels of each instruction-set path, indexed by pixel format and
// by source depth (0: 8-bit, 1: 16-bit). All paths give the same results to
// within float rounding and use the same work-area layout.
#pragma once

#include "imglib/ResizeKernelAbi.h"

// QV_PATH_TARGET_PUSH("avx2,fma") ... QV_PATH_TARGET_POP(): everything
// between is compiled for those instruction sets, whatever the build's
// flags. A path opens it after its outside headers and before
// ResizeLayout.h, whose helpers have internal linkage, so the path's copies
// never stand in for another path's.
#define QV_PATH_PRAGMA(text) _Pragma(#text)
#if defined(__clang__)
#define QV_PATH_TARGET_PUSH(isa)                                                                   \
    QV_PATH_PRAGMA(clang attribute push(__attribute__((target(isa))), apply_to = function))
#define QV_PATH_TARGET_POP() QV_PATH_PRAGMA(clang attribute pop)
#else
#define QV_PATH_TARGET_PUSH(isa) QV_PATH_PRAGMA(GCC push_options) QV_PATH_PRAGMA(GCC target(isa))
#define QV_PATH_TARGET_POP() QV_PATH_PRAGMA(GCC pop_options)
#endif

namespace qv {
namespace imglib {

enum TResizePath { rpScalar = 0, rpSSE2 = 1, rpAVX2 = 2 };

namespace scalar {
extern const TJobProc Kernels[rfCount][2];
}
namespace sse2 {
extern const TJobProc Kernels[rfCount][2];
}
namespace avx2 {
extern const TJobProc Kernels[rfCount][2];
}

} // namespace imglib
} // namespace qv
