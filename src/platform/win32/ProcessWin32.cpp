/*
 * Classifies a process id by opening it for limited queries. An invalid id or an exited process
 * counts as gone, and one that cannot be opened or named is unknown. Otherwise its image path is
 * compared with this program's, ignoring case.
 */
#include "platform/Process.h"

#include <windows.h>

#include <string>

namespace qv {

namespace {

std::wstring ImageOf(HANDLE process) {
    std::wstring path(32768, L'\0');
    DWORD size = static_cast<DWORD>(path.size());
    if (!QueryFullProcessImageNameW(process, 0, path.data(), &size)) return {};
    path.resize(size);
    return path;
}

std::wstring OwnImage() {
    std::wstring path(32768, L'\0');
    path.resize(GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
    return path;
}

bool SamePath(const std::wstring& a, const std::wstring& b) {
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                                static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

} // namespace

TProcessKind ProcessKindOf(uint32_t pid) {
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    // ERROR_INVALID_PARAMETER means no such process; access denied and other errors leave it
    // unknown.
    if (!process)
        return GetLastError() == ERROR_INVALID_PARAMETER ? TProcessKind::Gone
                                                         : TProcessKind::Unknown;
    DWORD exitCode = 0;
    // An exited process can still be opened while some handle to it remains, so the exit code
    // decides.
    const bool running = GetExitCodeProcess(process, &exitCode) && exitCode == STILL_ACTIVE;
    const std::wstring image = running ? ImageOf(process) : std::wstring();
    CloseHandle(process);
    if (!running) return TProcessKind::Gone;
    if (image.empty()) return TProcessKind::Unknown;
    // A path compared ordinally without case matches whatever letter case the system reports.
    return SamePath(image, OwnImage()) ? TProcessKind::ThisProgram : TProcessKind::OtherProgram;
}

} // namespace qv
