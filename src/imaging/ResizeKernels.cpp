#include "imaging/ResizeKernels.h"

#include <atomic>

#include "platform/DynamicLibrary.h"

namespace qv {

namespace {
std::atomic<TResizeInfoFunc> InfoFunctions[rfCount];
} // namespace

namespace {
template <typename Lookup>
bool Bind(Lookup lookup) {
    bool all = true;
    for (int f = 0; f < rfCount; ++f) {
        auto fn = reinterpret_cast<TResizeInfoFunc>(lookup(ResizeFormats[f].InfoName));
        InfoFunctions[f].store(fn);
        all = all && fn;
    }
    return all;
}
} // namespace

bool BindResizeKernels(void* (*lookup)(const char* name)) { return lookup && Bind(lookup); }

bool BindResizeKernels(const TDynamicLibrary& library) {
    return Bind([&](const char* name) { return library.Symbol(name); });
}

void UnbindResizeKernels() {
    for (auto& fn : InfoFunctions) fn.store(nullptr);
}

TResizeInfoFunc ResizeInfoFunction(TResizeFormatId format) {
    return format >= 0 && format < rfCount ? InfoFunctions[format].load() : nullptr;
}

} // namespace qv
