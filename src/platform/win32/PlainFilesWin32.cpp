#include <windows.h>

#include <algorithm>
#include <atomic>

#include "base/TextConv.h"
#include "platform/PlainFiles.h"

namespace qv {

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr DWORD kNotPlain =
    FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE;

// Closes its handle when it goes out of scope.
struct THandle {
    HANDLE H;
    ~THandle() {
        if (H != INVALID_HANDLE_VALUE) CloseHandle(H);
    }
};

// The file itself, never what a link there points to.
HANDLE OpenItself(const std::wstring& path, DWORD access, DWORD disposition) {
    return CreateFileW(path.c_str(), access, kShareAll, nullptr, disposition,
                       FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

// The path the system reached through `handle`, links resolved; empty on failure.
std::wstring FinalPath(HANDLE handle) {
    std::wstring path(MAX_PATH, L'\0');
    DWORD n = GetFinalPathNameByHandleW(handle, path.data(), DWORD(path.size()), 0);
    if (n >= path.size()) {
        path.resize(n + 1);
        n = GetFinalPathNameByHandleW(handle, path.data(), DWORD(path.size()), 0);
    }
    path.resize(n < path.size() ? n : 0);
    return path;
}

// Whether `handle`, opened at `path`, is what lies at that name itself and
// not what a link there leads to. Windows says so by the reparse point
// attribute; Wine shows a Linux link as its target, but the final path
// gives it away. Links further up the path count on both sides alike.
bool ReachedDirectly(HANDLE handle, const std::wstring& path) {
    const size_t cut = path.find_last_of(L"\\/");
    if (cut == std::wstring::npos) return false;
    const THandle parent{CreateFileW(path.substr(0, cut).c_str(), 0, kShareAll, nullptr,
                                     OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr)};
    if (parent.H == INVALID_HANDLE_VALUE) return false;
    const std::wstring expected = FinalPath(parent.H) + L"\\" + path.substr(cut + 1);
    const std::wstring reached = FinalPath(handle);
    return !reached.empty() &&
           CompareStringOrdinal(reached.c_str(), int(reached.size()), expected.c_str(),
                                int(expected.size()), TRUE) == CSTR_EQUAL;
}

bool IsPlain(HANDLE file, uint64_t& size) {
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(file, &info) || (info.dwFileAttributes & kNotPlain))
        return false;
    size = uint64_t(info.nFileSizeHigh) << 32 | info.nFileSizeLow;
    return true;
}

} // namespace

bool MakePlainFolder(const std::string& path) {
    const std::wstring p = Widen(path);
    DWORD a = GetFileAttributesW(p.c_str());
    if (a == INVALID_FILE_ATTRIBUTES) {
        if (!CreateDirectoryW(p.c_str(), nullptr)) return false;
        a = GetFileAttributesW(p.c_str());
    }
    if (a == INVALID_FILE_ATTRIBUTES || !(a & FILE_ATTRIBUTE_DIRECTORY) ||
        (a & FILE_ATTRIBUTE_REPARSE_POINT))
        return false;
    const THandle folder{CreateFileW(p.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                                     FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                                     nullptr)};
    return folder.H != INVALID_HANDLE_VALUE && ReachedDirectly(folder.H, p);
}

bool ListPlainFiles(const std::string& folder, std::vector<TPlainFile>& files) {
    files.clear();
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileExW(Widen(folder + "\\*").c_str(), FindExInfoBasic, &found,
                                   FindExSearchNameMatch, nullptr, 0);
    if (find == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
    do {
        if (found.dwFileAttributes & kNotPlain) continue;
        const int64_t time = int64_t(uint64_t(found.ftLastWriteTime.dwHighDateTime) << 32 |
                                     found.ftLastWriteTime.dwLowDateTime);
        files.push_back({Narrow(found.cFileName),
                         uint64_t(found.nFileSizeHigh) << 32 | found.nFileSizeLow, time});
    } while (FindNextFileW(find, &found));
    FindClose(find);
    return true;
}

bool ReadPlainFile(const std::string& path, uint64_t maxBytes, std::vector<uint8_t>& bytes) {
    const std::wstring p = Widen(path);
    const THandle file{OpenItself(p, GENERIC_READ, OPEN_EXISTING)};
    uint64_t size = 0;
    if (file.H == INVALID_HANDLE_VALUE || !IsPlain(file.H, size) || size > maxBytes ||
        !ReachedDirectly(file.H, p))
        return false;
    bytes.resize(size_t(size));
    size_t done = 0;
    while (done < bytes.size()) {
        const DWORD want = DWORD(std::min<size_t>(bytes.size() - done, 1 << 30));
        DWORD got = 0;
        if (!ReadFile(file.H, bytes.data() + done, want, &got, nullptr) || got == 0) return false;
        done += got;
    }
    return true;
}

bool ReplacePlainFile(const std::string& path, const void* data, size_t size) {
    static std::atomic<uint32_t> serial{0}; // two threads of one process never share a name
    const std::wstring target = Widen(path);
    const std::wstring temp = target + L"." + std::to_wstring(GetCurrentProcessId()) + L"-" +
                              std::to_wstring(++serial) + L".tmp";
    bool ok = true;
    {
        // CREATE_NEW: fails on anything already there, a link included.
        const THandle file{OpenItself(temp, GENERIC_WRITE, CREATE_NEW)};
        if (file.H == INVALID_HANDLE_VALUE) return false;
        auto* p = static_cast<const uint8_t*>(data);
        while (ok && size > 0) {
            const DWORD chunk = DWORD(std::min<size_t>(size, 1 << 30));
            DWORD written = 0;
            ok = WriteFile(file.H, p, chunk, &written, nullptr) && written == chunk;
            p += written, size -= written;
        }
    }
    // Replaces a link at `path` itself, never what it points to.
    ok = ok && MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING);
    if (!ok) DeleteFileW(temp.c_str());
    return ok;
}

bool TouchPlainFile(const std::string& path) {
    const std::wstring p = Widen(path);
    const THandle file{OpenItself(p, FILE_WRITE_ATTRIBUTES, OPEN_EXISTING)};
    uint64_t size = 0;
    if (file.H == INVALID_HANDLE_VALUE || !IsPlain(file.H, size) || !ReachedDirectly(file.H, p))
        return false;
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    return SetFileTime(file.H, nullptr, nullptr, &now) != 0;
}

bool RemovePlainFile(const std::string& path) {
    // Removes a link itself, never its target.
    return DeleteFileW(Widen(path).c_str()) != 0;
}

} // namespace qv
