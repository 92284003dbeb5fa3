/*
 * Loads the image library once from the test program's directory and binds its resize kernels. It
 * reaches the path switch through symbols looked up on each call, answering -1 when a symbol is
 * absent.
 */
#include "imaging/ResizeLibrary.h"

#include "imaging/ResizeKernels.h"
#include "platform/File.h"

namespace qvtest {

qv::TDynamicLibrary& ResizeLibrary() {
    static qv::TDynamicLibrary library;
    return library;
}

bool LoadResizeLibrary() {
    // The static initialiser runs the load and bind only once, and a failure is remembered, so
    // later calls return false without trying again.
    static const bool loaded = [] {
#if defined(_WIN32)
        const char* name = "/imglib.dll";
#else
        const char* name = "/libimglib.so";
#endif
        if (!ResizeLibrary().Load(qv::ProgramDir() + name)) return false;
        return qv::BindResizeKernels(ResizeLibrary());
    }();
    return loaded;
}

int32_t SetResizePath(int32_t path) {
    auto fn = ResizeLibrary().Function<int32_t (*)(int32_t)>("set_resize_path");
    return fn ? fn(path) : -1;
}

int32_t GetResizePath() {
    auto fn = ResizeLibrary().Function<int32_t (*)()>("get_resize_path");
    return fn ? fn() : -1;
}

const char* ResizePathName(int32_t path) {
    static const char* const names[] = {"Scalar", "SSE2", "AVX2"};
    return path >= 0 && path < 3 ? names[path] : "Unknown";
}

} // namespace qvtest
