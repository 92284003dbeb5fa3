/*
 * Keeps one atomically stored info function per resize format, so binding, unbinding and engine
 * lookups can happen on different threads.
 */
#include "imaging/ResizeKernels.h"

#include <atomic>

#include "platform/DynamicLibrary.h"

namespace qv {

namespace {
std::atomic<TResizeInfoFunc> InfoFunctions[rfCount];
} // namespace

bool BindResizeKernels(const TDynamicLibrary& library) {
    bool all = true;
    for (int f = 0; f < rfCount; ++f) {
        auto fn = library.Function<TResizeInfoFunc>(ResizeFormats[f].InfoName);
        InfoFunctions[f].store(fn);
        all = all && fn;
    }
    return all;
}

void UnbindResizeKernels() {
    for (auto& fn : InfoFunctions)
        fn.store(nullptr);
}

TResizeInfoFunc ResizeInfoFunction(TResizeFormatId format) {
    // An out-of-range format id returns null instead of indexing past the table.
    return format >= 0 && format < rfCount ? InfoFunctions[format].load() : nullptr;
}

} // namespace qv
