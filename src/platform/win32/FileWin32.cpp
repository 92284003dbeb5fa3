#include "platform/File.h"

#include <windows.h>

#include "base/Errors.h"
#include "base/Path.h"
#include "base/TextConv.h"

namespace qv {

namespace {

DWORD Attributes(const std::string& path) {
    return path.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(Widen(path).c_str());
}

std::string LastErrorText() {
    DWORD code = GetLastError();
    wchar_t* text = nullptr;
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                       FORMAT_MESSAGE_IGNORE_INSERTS,
                   nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string out = text ? Narrow(text) : "error " + std::to_string(code);
    LocalFree(text);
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

std::vector<uint8_t> ReadFileBytes(const std::string& path) {
    THandle file(CreateFileW(Widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                             nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.Valid()) throw EOpenError("Cannot open file \"" + path + "\". " + LastErrorText());
    std::vector<uint8_t> bytes;
    uint8_t buf[65536];
    DWORD n = 0;
    for (;;) {
        if (!ReadFile(file.Get(), buf, sizeof buf, &n, nullptr))
            throw EReadError("Cannot read file \"" + path + "\". " + LastErrorText());
        if (n == 0) return bytes;
        bytes.insert(bytes.end(), buf, buf + n);
    }
}

void WriteFileAtomic(const std::string& path, const void* data, size_t size) {
    const std::wstring target = Widen(path);
    const std::wstring temp = target + L"." + std::to_wstring(GetCurrentProcessId()) + L".tmp";
    THandle file(CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.Valid()) throw EOpenError("Cannot create file \"" + path + "\". " + LastErrorText());
    auto* p = static_cast<const uint8_t*>(data);
    bool ok = true;
    while (ok && size > 0) {
        DWORD chunk = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size), written = 0;
        ok = WriteFile(file.Get(), p, chunk, &written, nullptr) && written == chunk;
        p += written, size -= written;
    }
    ok = ok && FlushFileBuffers(file.Get());
    ok = file.Close() && ok;
    ok = ok && MoveFileExW(temp.c_str(), target.c_str(),
                           MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    if (!ok) {
        std::string why = LastErrorText();
        DeleteFileW(temp.c_str());
        throw EOpenError("Cannot write file \"" + path + "\". " + why);
    }
}

bool DeleteFileAt(const std::string& path) {
    return DeleteFileW(Widen(path).c_str()) != 0;
}

std::string ProgramPath() {
    std::wstring buf(32768, L'\0');
    DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
    buf.resize(n);
    return Narrow(buf);
}

std::string ProgramDir() {
    return ExtractFileDir(ProgramPath());
}

} // namespace qv
