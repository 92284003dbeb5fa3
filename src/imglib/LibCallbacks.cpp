#include "LibCallbacks.h"

#include <atomic>

#include "imglib/CodecApi.h"

namespace qv::imglib {

namespace {
// Set once after each load; decoders may run on any thread meanwhile.
std::atomic<TImgLogCallback> logCallback{nullptr};
std::atomic<TImgAllocCallback> allocCallback{nullptr};
// For blocks of the program's a decoder gives back when a picture fails half way.
std::atomic<TImgReleaseCallback> releaseCallback{nullptr};
std::atomic<TImgWriteCallback> writeCallback{nullptr};
} // namespace

void Log(const char* where, const char* what) {
    if (auto log = logCallback.load()) log(where, what ? what : "");
}

uint8_t* AllocFromProgram(size_t size, size_t alignment) {
    auto alloc = allocCallback.load();
    return alloc ? static_cast<uint8_t*>(alloc(size, alignment)) : nullptr;
}

void ReleaseToProgram(void* block) {
    if (auto release = releaseCallback.load(); release && block) release(block);
}

bool WriteToProgram(void* stream, const void* data, size_t size) {
    auto write = writeCallback.load();
    return write && write(stream, data, size) == size;
}

} // namespace qv::imglib

IMGLIB_API void set_callback(qv::TImgLogCallback log, qv::TImgAllocCallback alloc,
                             qv::TImgReleaseCallback release, qv::TImgWriteCallback write) {
    using namespace qv::imglib;
    logCallback = log;
    allocCallback = alloc;
    releaseCallback = release;
    writeCallback = write;
}
