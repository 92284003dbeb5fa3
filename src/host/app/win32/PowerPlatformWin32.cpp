#include "host/app/win32/PowerPlatformWin32.h"

#include <vector>

#include "base/Path.h"
#include "base/TextConv.h"
#include "platform/File.h"

namespace qv {

namespace {

constexpr UINT MonitorSendTimeoutMs = 2000;

// The program's name: the command line up to its first blank.
std::string ProgramName(const std::string& commandLine) {
    return commandLine.substr(0, commandLine.find(' '));
}

} // namespace

void SendMonitorPower(HWND mainWindow, LPARAM state) {
    DWORD_PTR result;
    SendMessageTimeoutW(mainWindow, WM_SYSCOMMAND, SC_MONITORPOWER, state, SMTO_ABORTIFHUNG,
                        MonitorSendTimeoutMs, &result);
}

bool TWin32PowerPlatform::StartHidden(const std::string& commandLine) {
    // Our own folder first, by full path: suspend.exe is delivered beside
    // the program, and nothing of the same name elsewhere may win.
    const std::string beside = JoinPath(FFirstFolder, ProgramName(commandLine));
    const std::wstring application = FileExists(beside) ? Widen(beside) : std::wstring();
    std::wstring line = Widen(commandLine);
    std::vector<wchar_t> writable(line.begin(), line.end());
    writable.push_back(L'\0'); // CreateProcessW may write into the command line

    STARTUPINFOW si = {};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessW(application.empty() ? nullptr : application.c_str(), writable.data(),
                        nullptr, nullptr, FALSE, NORMAL_PRIORITY_CLASS, nullptr, nullptr, &si, &pi))
        return false;
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return true;
}

void TWin32PowerPlatform::MonitorOff() {
    SendMonitorPower(FMainWindow, 2);
}

} // namespace qv
