// The resize kernels of each instruction-set path, indexed by pixel format and
// by source depth (0: 8-bit, 1: 16-bit). All paths give the same results to
// within float rounding and use the same work-area layout.
#pragma once

#include "imglib/ResizeKernelAbi.h"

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
