/*
 * Loads libraries natively with dlopen, after turning backslashes into slashes.
 */
#include "platform/DynamicLibrary.h"

#include <dlfcn.h>

namespace qv {

bool TDynamicLibrary::Load(const std::string& path) {
    Unload();
    std::string p = path;
    for (char& c : p)
        if (c == '\\') c = '/';
    // RTLD_NOW makes unresolved symbols fail here rather than at a later call; RTLD_LOCAL keeps
    // the library's symbols from resolving other libraries.
    handle_ = dlopen(p.c_str(), RTLD_NOW | RTLD_LOCAL);
    const char* error = handle_ ? nullptr : dlerror();
    loadError_ = error ? error : "";
    return handle_ != nullptr;
}

void TDynamicLibrary::Unload() {
    if (handle_) dlclose(handle_);
    handle_ = nullptr;
}

void* TDynamicLibrary::Symbol(const char* name) const {
    return handle_ ? dlsym(handle_, name) : nullptr;
}

} // namespace qv
