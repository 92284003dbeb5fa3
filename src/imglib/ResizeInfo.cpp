// The resize-info records, their work sizes, and the choice of path.
#include <atomic>
#include <cstdlib>
#include <cstring>

#include "imglib/ResizeApi.h"
#include "ResizeLayout.h"
#include "ResizePaths.h"

namespace qv {
namespace imglib {
namespace {

int32_t BestPath() {
#if defined(__i386__) || defined(__x86_64__)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma")) return rpAVX2;
    return rpSSE2;
#else
    return rpScalar;
#endif
}

int32_t DefaultPath() {
    const int32_t best = BestPath();
    const char* asked = std::getenv("IMGLIB_RESIZE_PATH");
    if (!asked) return best;
    int32_t path = best;
    if (std::strcmp(asked, "scalar") == 0) path = rpScalar;
    if (std::strcmp(asked, "sse2") == 0) path = rpSSE2;
    if (std::strcmp(asked, "avx2") == 0) path = rpAVX2;
    return path < best ? path : best;
}

std::atomic<int32_t> CurrentPath{-1};

int32_t Path() {
    int32_t path = CurrentPath.load(std::memory_order_relaxed);
    if (path < 0) {
        path = DefaultPath();
        CurrentPath.store(path, std::memory_order_relaxed);
    }
    return path;
}

const TJobProc (*const PathKernels[3])[2] = {scalar::Kernels, sse2::Kernels, avx2::Kernels};

template <TResizeFormatId Id, int Depth> void Dispatch(int32_t worker, int32_t count, void* data) {
    PathKernels[Path()][Id][Depth](worker, count, data);
}

// Work sizes are whole multiples of 128 bytes, so every worker's slice
// starts as aligned as the area and no two workers share a cache line. They
// are computed in 64 bits; a size beyond 32 bits is answered with the largest
// 32-bit value, which no caller can allocate once per worker.
int32_t WorkSize(int64_t bytes) {
    const int64_t rounded = (bytes + 127) & ~int64_t(127);
    return rounded > INT32_MAX ? INT32_MAX : static_cast<int32_t>(rounded);
}

// The horizontal area holds one batch of decoded source rows across the
// whole source width.
template <int C> int32_t HorzWorkSize(int32_t srcWidth) {
    return WorkSize((int64_t(srcWidth) + 1) * MaxBatchRows * C * 4);
}

// One output line, then the rows a tile needs.
template <TResizeFormatId Id>
int32_t VertWorkSize(int32_t srcHeight, int32_t dstHeight, int32_t maxRadius) {
    constexpr TResizeFormat f = ResizeFormats[Id];
    return WorkSize((VertRowsBound(srcHeight, dstHeight, maxRadius, f.VertGroup) + 1) *
                    VertWeightStepBytes(f.Channels));
}

template <TResizeFormatId Id> constexpr TResizeInfo MakeInfo() {
    constexpr int C = ResizeFormats[Id].Channels;
    return {HorzWorkSize<C>,  VertWorkSize<Id>,      nullptr,
            nullptr,          Dispatch<Id, 0>,       nullptr,
            nullptr,          Dispatch<Id, 1>,       KernelTileWidth,
            KernelTileHeight, VertWeightStepBytes(C)};
}

const TResizeInfo Infos[rfCount] = {MakeInfo<rfGray>(),      MakeInfo<rfRGB>(),
                                    MakeInfo<rfRGBA>(),      MakeInfo<rfLinearGray>(),
                                    MakeInfo<rfLinearRGB>(), MakeInfo<rfLinearRGBA>()};

} // namespace
} // namespace imglib
} // namespace qv

using qv::imglib::Infos;

const qv::TResizeInfo* GetGrayResizeInfo(int32_t) {
    return &Infos[qv::rfGray];
}
const qv::TResizeInfo* GetRGBResizeInfo(int32_t) {
    return &Infos[qv::rfRGB];
}
const qv::TResizeInfo* GetRGBAResizeInfo(int32_t) {
    return &Infos[qv::rfRGBA];
}
const qv::TResizeInfo* GetLinearGrayResizeInfo(int32_t) {
    return &Infos[qv::rfLinearGray];
}
const qv::TResizeInfo* GetLinearRGBResizeInfo(int32_t) {
    return &Infos[qv::rfLinearRGB];
}
const qv::TResizeInfo* GetLinearRGBAResizeInfo(int32_t) {
    return &Infos[qv::rfLinearRGBA];
}

int32_t set_resize_path(int32_t path) {
    using namespace qv::imglib;
    const int32_t taken = path < 0 ? DefaultPath() : path < BestPath() ? path : BestPath();
    CurrentPath.store(taken, std::memory_order_relaxed);
    return taken;
}

int32_t get_resize_path() {
    return qv::imglib::Path();
}
