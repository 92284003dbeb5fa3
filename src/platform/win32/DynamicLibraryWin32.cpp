#include "platform/DynamicLibrary.h"

#include <windows.h>

#include "base/TextConv.h"

namespace qv {

bool TDynamicLibrary::Load(const std::string& path) {
    Unload();
    handle_ = LoadLibraryW(Widen(path).c_str());
    return handle_ != nullptr;
}

void TDynamicLibrary::Unload() {
    if (handle_) FreeLibrary(static_cast<HMODULE>(handle_));
    handle_ = nullptr;
}

void* TDynamicLibrary::Symbol(const char* name) const {
    return handle_ ? reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name)) : nullptr;
}

} // namespace qv
