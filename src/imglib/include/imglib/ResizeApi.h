// The resize half of the image library's interface: one resize-info function
// per pixel format, and the choice of instruction-set path.
#pragma once

#include <cstdint>

#include "imglib/ImglibApi.h"
#include "imglib/ResizeKernelAbi.h"

IMGLIB_API const qv::TResizeInfo* GetGrayResizeInfo(int32_t reserved);
IMGLIB_API const qv::TResizeInfo* GetRGBResizeInfo(int32_t reserved);
IMGLIB_API const qv::TResizeInfo* GetRGBAResizeInfo(int32_t reserved);
IMGLIB_API const qv::TResizeInfo* GetLinearGrayResizeInfo(int32_t reserved);
IMGLIB_API const qv::TResizeInfo* GetLinearRGBResizeInfo(int32_t reserved);
IMGLIB_API const qv::TResizeInfo* GetLinearRGBAResizeInfo(int32_t reserved);

// The path the kernels take: 0 scalar (the reference), 1 SSE2, 2 AVX2 with
// FMA. By default the best the processor has; the environment variable
// IMGLIB_RESIZE_PATH ("scalar", "sse2", "avx2") lowers it. set_resize_path
// asks for a path (a negative value: back to the default) and returns the one
// taken, never one the processor lacks. Changing it while a resize runs is
// not supported.
IMGLIB_API int32_t set_resize_path(int32_t path);
IMGLIB_API int32_t get_resize_path();
