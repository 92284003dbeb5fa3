// Symbolic links for the tests of what browsing follows. Windows makes them
// with CreateSymbolicLink when the user may. Wine makes none that way, but a
// link made by Linux inside its drives is a link to the Windows programs
// there too (a reparse point of the kind of its target), and Wine starts Linux
// programs: the test then has /bin/ln make it, so the Windows side of the link
// checks runs under Wine as well.
#pragma once

#include <filesystem>
#include <string>
#include <system_error>

#ifdef _WIN32
#include <windows.h>

#include "base/TextConv.h"
#endif

namespace qvtest {

#ifdef _WIN32
namespace detail {

// The Linux path of a Windows one under Wine; empty elsewhere.
inline std::string WineUnixPath(const std::filesystem::path& path) {
    using TUnixName = char*(CDECL*)(const wchar_t*);
    static const auto unixName = reinterpret_cast<TUnixName>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (!unixName) return std::string();
    char* name = unixName(std::filesystem::absolute(path).wstring().c_str());
    if (!name) return std::string();
    std::string result = name;
    HeapFree(GetProcessHeap(), 0, name);
    return result;
}

inline std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// /bin/ln -s target link, started through Wine; false outside Wine.
inline bool LinkByLinux(const std::filesystem::path& target, const std::filesystem::path& link,
                        std::string& error) {
    const std::string linkPath = WineUnixPath(link);
    // A relative target keeps its meaning with '/' for '\'; an absolute one is
    // a Windows path that Linux knows under another name.
    std::string targetPath =
        target.is_absolute() ? WineUnixPath(target) : target.generic_u8string();
    if (linkPath.empty() || targetPath.empty()) {
        error = "not under Wine";
        return false;
    }
    std::wstring command =
        qv::Widen("Z:\\bin\\ln -s " + Quoted(targetPath) + " " + Quoted(linkPath));
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
        error = "Wine could not start /bin/ln";
        return false;
    }
    DWORD code = 1;
    if (WaitForSingleObject(process.hProcess, 10000) == WAIT_OBJECT_0)
        GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    if (code != 0) error = "/bin/ln failed for " + linkPath;
    return code == 0;
}

} // namespace detail
#endif

// A link at `link` to `target` (relative to the link's folder, or absolute).
// False, with the reason in `error`, when no link can be made here.
inline bool MakeLink(const std::filesystem::path& target, const std::filesystem::path& link,
                     bool folder, std::string& error) {
    std::error_code failure;
    if (folder)
        std::filesystem::create_directory_symlink(target, link, failure);
    else
        std::filesystem::create_symlink(target, link, failure);
    if (!failure) return true;
    error = failure.message();
#ifdef _WIN32
    std::string wineError;
    if (detail::LinkByLinux(target, link, wineError)) return true;
    error += "; " + wineError;
#endif
    return false;
}

} // namespace qvtest
