// power-recorder.exe: stands in for shutdown.exe and suspend.exe in tests,
// so that no test ever shuts down, hibernates or suspends a machine. Copied
// under those names into Quorvane's folder (which Quorvane searches first),
// it appends how it was started to power-journal.jsonl beside it and does
// nothing else. While a file "power-hold" lies beside it, it waits (60 s at
// most) before it ends, so that a test can tell whether its starter waited.
#include <windows.h>

#include <string>

#include "JsonLine.h"

namespace {

constexpr DWORD HoldLimitMs = 60000;

std::wstring ModulePath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n < path.size()) {
            path.resize(n);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

std::wstring CurrentDirectory() {
    DWORD n = GetCurrentDirectoryW(0, nullptr);
    std::wstring dir(n, L'\0');
    dir.resize(GetCurrentDirectoryW(n, dir.data()));
    return dir;
}

// One line per WriteFile, appended: several recorders may write at once.
void Append(const std::wstring& journal, const TJsonLine& line) {
    HANDLE file = CreateFileW(journal.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    const std::string text = line.Text() + "\n";
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
}

} // namespace

int wmain(int, wchar_t**) {
    const std::wstring exe = ModulePath();
    const size_t slash = exe.find_last_of(L"\\/");
    const std::wstring dir = exe.substr(0, slash + 1);
    const std::wstring name = exe.substr(slash + 1);
    const std::wstring journal = dir + L"power-journal.jsonl";

    STARTUPINFOW si = {};
    si.cb = sizeof si;
    GetStartupInfoW(&si);
    const long long pid = GetCurrentProcessId();
    Append(journal, TJsonLine()
                        .Field("event", L"run")
                        .Field("program", name)
                        .Field("pid", pid)
                        .Field("command_line", GetCommandLineW())
                        .Field("current_dir", CurrentDirectory())
                        .Flag("uses_show_window", (si.dwFlags & STARTF_USESHOWWINDOW) != 0)
                        .Field("show_window", si.wShowWindow));

    const std::wstring hold = dir + L"power-hold";
    const DWORD start = GetTickCount();
    bool held = false;
    while (GetFileAttributesW(hold.c_str()) != INVALID_FILE_ATTRIBUTES &&
           GetTickCount() - start < HoldLimitMs) {
        held = true;
        Sleep(50);
    }
    Append(journal, TJsonLine().Field("event", L"end").Field("pid", pid).Flag("held", held));
    return 0;
}
