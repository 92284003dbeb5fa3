/*
 * Loads a library from a UTF-8 path, looks up its symbols and keeps the system's text for a failed
 * load. Load drops any library already held first, so one object holds at most one handle.
 */
#include "platform/DynamicLibrary.h"

#include <windows.h>

#include "base/TextConv.h"

namespace qv {

namespace {
// The system's own text for an error code, without the trailing line break.
std::string SystemErrorText(DWORD code) {
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    // When FormatMessageW fails, text stays null and length is 0, so the message is empty and the
    // numeric fallback below is used.
    std::wstring message(text ? text : L"", length);
    LocalFree(text);
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r'))
        message.pop_back();
    return message.empty() ? "error " + std::to_string(code) : Narrow(message);
}
} // namespace

bool TDynamicLibrary::Load(const std::string& path) {
    Unload();
    handle_ = LoadLibraryW(Widen(path).c_str());
    // The error is read at once, before another call can replace it.
    loadError_ = handle_ ? std::string() : SystemErrorText(GetLastError());
    return handle_ != nullptr;
}

void TDynamicLibrary::Unload() {
    if (handle_) FreeLibrary(static_cast<HMODULE>(handle_));
    handle_ = nullptr;
}

void* TDynamicLibrary::Symbol(const char* name) const {
    return handle_ ? reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name))
                   : nullptr;
}

} // namespace qv
