#include <windows.h>

#include "base/Path.h"
#include "base/TextConv.h"
#include "platform/DirectoryLister.h"

namespace qv {

bool TSystemDirectoryLister::List(const std::string& folder, const std::string& mask,
                                  std::vector<TDirEntry>& entries) {
    entries.clear();
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileExW(Widen(JoinPath(folder, mask)).c_str(), FindExInfoBasic, &data,
                                   FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (find == INVALID_HANDLE_VALUE)
        return GetLastError() == ERROR_FILE_NOT_FOUND; // an existing folder, no match
    do {
        entries.push_back({Narrow(data.cFileName), data.dwFileAttributes});
    } while (FindNextFileW(find, &data));
    FindClose(find);
    return true;
}

std::string TSystemDirectoryLister::ResolvePath(const std::string& path) {
    if (path.empty()) return {};
    // Only the attributes are asked for, with every kind of sharing: a
    // folder that can be listed opens this way, and a file the viewer plays.
    HANDLE file = CreateFileW(Widen(path).c_str(), FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return {};
    std::wstring finalPath(MAX_PATH, L'\0');
    const DWORD flags = FILE_NAME_NORMALIZED | VOLUME_NAME_DOS;
    DWORD n = GetFinalPathNameByHandleW(file, finalPath.data(),
                                        static_cast<DWORD>(finalPath.size()), flags);
    if (n >= finalPath.size()) {
        finalPath.resize(n);
        n = GetFinalPathNameByHandleW(file, finalPath.data(), n, flags);
    }
    CloseHandle(file);
    if (n == 0 || n >= finalPath.size()) return {};
    finalPath.resize(n);
    // "\\?\C:\x" and "\\?\UNC\nas\rec" in the spelling the browser uses.
    if (finalPath.compare(0, 8, L"\\\\?\\UNC\\") == 0) return "\\\\" + Narrow(finalPath.substr(8));
    if (finalPath.compare(0, 4, L"\\\\?\\") == 0) return Narrow(finalPath.substr(4));
    return Narrow(finalPath);
}

} // namespace qv
