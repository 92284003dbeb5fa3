// A library loaded at run time (the EPG library, the image library):
// LoadLibrary/GetProcAddress on Windows, dlopen/dlsym natively.
#pragma once

#include <string>

namespace qv {

class TDynamicLibrary {
  public:
    TDynamicLibrary() = default;
    ~TDynamicLibrary() { Unload(); }
    TDynamicLibrary(const TDynamicLibrary&) = delete;
    TDynamicLibrary& operator=(const TDynamicLibrary&) = delete;

    // Loads the library at `path` (UTF-8); false when it cannot be loaded,
    // and LoadError() then holds the system's text for the reason.
    // A library already loaded is unloaded first.
    bool Load(const std::string& path);
    const std::string& LoadError() const { return loadError_; }
    void Unload();
    bool Loaded() const { return handle_ != nullptr; }
    // The address of an exported symbol by its plain name; null when absent.
    void* Symbol(const char* name) const;

    template <typename F> F Function(const char* name) const {
        return reinterpret_cast<F>(Symbol(name));
    }

  private:
    void* handle_ = nullptr;
    std::string loadError_;
};

} // namespace qv
