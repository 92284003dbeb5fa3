/*
 * Windows file helpers: existence checks by attributes, a read that gives up while the file is
 * changing, an atomic write through a temporary file moved over the target, and the program's own
 * path. Handles live in THandle, which closes them on every way out, a throw included. Failures to
 * open, read or write throw with the system's error text appended.
 */
#include "platform/File.h"

#include <windows.h>

#include "base/Errors.h"
#include "base/Path.h"
#include "base/TextConv.h"

namespace qv {

namespace {

// An empty path counts as missing without asking the system.
DWORD Attributes(const std::string& path) {
    return path.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(Widen(path).c_str());
}

std::string LastErrorText() {
    // Read first, because the calls below could overwrite the last error.
    DWORD code = GetLastError();
    wchar_t* text = nullptr;
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                       FORMAT_MESSAGE_IGNORE_INSERTS,
                   nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string out = text ? Narrow(text) : "error " + std::to_string(code);
    LocalFree(text);
    // System messages end in CR LF, which would spoil the sentence they are appended to.
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}

class THandle {
  public:
    explicit THandle(HANDLE h) : h_(h) {}
    ~THandle() { Close(); }
    THandle(const THandle&) = delete;
    THandle& operator=(const THandle&) = delete;
    HANDLE Get() const { return h_; }
    bool Valid() const { return h_ != INVALID_HANDLE_VALUE; }
    // Reports whether CloseHandle succeeded, so WriteFileAtomic can count a failed close as a
    // failed write. The handle is reset, so the destructor does not close it a second time.
    bool Close() {
        bool ok = true;
        if (Valid()) ok = CloseHandle(h_) != 0;
        h_ = INVALID_HANDLE_VALUE;
        return ok;
    }

  private:
    HANDLE h_;
};

} // namespace

bool FileExists(const std::string& path) {
    DWORD a = Attributes(path);
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool DirectoryExists(const std::string& path) {
    DWORD a = Attributes(path);
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

namespace {

// What tells that a file changed while it was read.
struct TFileStamp {
    uint64_t Size = 0;
    uint64_t WriteTime = 0;
    bool operator==(const TFileStamp& o) const {
        return Size == o.Size && WriteTime == o.WriteTime;
    }
};

bool StampOf(HANDLE file, TFileStamp& stamp) {
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(file, &info)) return false;
    // High part 1 and low part 5 give 4294967301 bytes.
    stamp.Size = uint64_t(info.nFileSizeHigh) << 32 | info.nFileSizeLow;
    stamp.WriteTime =
        uint64_t(info.ftLastWriteTime.dwHighDateTime) << 32 | info.ftLastWriteTime.dwLowDateTime;
    return true;
}

// Modified less than FileSettleMs ago (a time ahead of the clock is not).
bool RecentlyWritten(uint64_t writeTime) {
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    const uint64_t n = uint64_t(now.dwHighDateTime) << 32 | now.dwLowDateTime;
    // The check n >= writeTime keeps the unsigned difference from wrapping. A setting of 500 ms
    // allows 5,000,000 ticks.
    return n >= writeTime && n - writeTime < uint64_t(FileSettleMs) * 10000; // 100 ns units
}

} // namespace

// Returns false instead of throwing when the file looks mid-write, so the caller can try again.
// Returns true only when the whole file was read and neither its size nor its write time changed
// meanwhile.
bool ReadFileBytesOnce(const std::string& path, uint64_t maxBytes, std::vector<uint8_t>& bytes) {
    THandle file(CreateFileW(Widen(path).c_str(), GENERIC_READ,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.Valid()) throw EOpenError("Cannot open file \"" + path + "\". " + LastErrorText());
    TFileStamp before, after;
    if (!StampOf(file.Get(), before))
        throw EReadError("Cannot read file \"" + path + "\". " + LastErrorText());
    if (before.Size > maxBytes) throw EReadError(FileTooLargeText(path, before.Size, maxBytes));
    // A write sets the time as it starts: one still under way shows as recent.
    if (RecentlyWritten(before.WriteTime)) return false;
    bytes.clear();
    bytes.reserve(size_t(before.Size));
    uint8_t buf[65536];
    DWORD n = 0;
    for (;;) {
        if (!ReadFile(file.Get(), buf, sizeof buf, &n, nullptr))
            throw EReadError("Cannot read file \"" + path + "\". " + LastErrorText());
        if (n == 0) break;
        // A file that grew past what it was is changing: read it again.
        if (bytes.size() + n > before.Size) return false;
        bytes.insert(bytes.end(), buf, buf + n);
    }
    // A file that shrank stops early and fails the size check; one rewritten at the same size
    // fails on the write time.
    return StampOf(file.Get(), after) && after == before && bytes.size() == before.Size;
}

namespace {

// A program that has the file open without delete sharing (a reader of an
// older version, a virus scanner) makes the move fail for as long as it
// holds it, mostly a moment: try again for about two seconds.
bool MoveOver(const std::wstring& from, const std::wstring& to) {
    // Attempts 0 to 40 with 40 pauses of 50 ms between them.
    for (int attempt = 0;; ++attempt) {
        if (MoveFileExW(from.c_str(), to.c_str(),
                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return true;
        const DWORD error = GetLastError();
        if ((error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) || attempt == 40)
            return false;
        Sleep(50);
    }
}

} // namespace

void WriteFileAtomic(const std::string& path, const void* data, size_t size) {
    const std::wstring target = Widen(path);
    // The process id keeps two processes writing the same target from sharing a temporary file.
    // Share mode 0 keeps others from opening it meanwhile.
    const std::wstring temp = target + L"." + std::to_wstring(GetCurrentProcessId()) + L".tmp";
    THandle file(CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.Valid()) throw EOpenError("Cannot create file \"" + path + "\". " + LastErrorText());
    auto* p = static_cast<const uint8_t*>(data);
    bool ok = true;
    while (ok && size > 0) {
        // WriteFile takes a DWORD count, so larger buffers go in 1 GiB pieces; a short write ends
        // the loop.
        DWORD chunk = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size), written = 0;
        ok = WriteFile(file.Get(), p, chunk, &written, nullptr) && written == chunk;
        p += written, size -= written;
    }
    ok = ok && FlushFileBuffers(file.Get());
    // Close runs even after a failure, so the handle is released before the move or the delete.
    ok = file.Close() && ok;
    ok = ok && MoveOver(temp, target);
    if (!ok) {
        // Taken before DeleteFileW can change the last error.
        std::string why = LastErrorText();
        DeleteFileW(temp.c_str());
        throw EOpenError("Cannot write file \"" + path + "\". " + why);
    }
}

bool DeleteFileAt(const std::string& path) {
    return DeleteFileW(Widen(path).c_str()) != 0;
}

std::string ProgramPath() {
    // 32768 wide characters is the longest path Windows allows.
    std::wstring buf(32768, L'\0');
    DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
    buf.resize(n);
    return Narrow(buf);
}

std::string ProgramDir() {
    return ExtractFileDir(ProgramPath());
}

} // namespace qv
