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

} // namespace qv
