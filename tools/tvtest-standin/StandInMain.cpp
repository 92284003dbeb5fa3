// TVTest.exe, the stand-in: records its command line, opens its window,
// loads Plugins\*.tvtp beside it and serves them until its window closes.
#include "MainWindow.h"
#include "StandIn.h"

#include "base/Path.h"
#include "base/TextConv.h"
#include "platform/File.h"

#include <shellapi.h>

namespace {

// Skips the program's own name at index 0 and narrows each remaining argument; the array from
// CommandLineToArgvW is released with LocalFree.
std::vector<std::string> CommandLineArguments() {
    std::vector<std::string> args;
    int count = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &count);
    for (int i = 1; i < count; ++i)
        args.push_back(qv::Narrow(argv[i]));
    LocalFree(argv);
    return args;
}

std::string CurrentDirectory() {
    // Asked with a zero-length buffer, GetCurrentDirectoryW returns the size including the
    // terminator; the second call returns the length without it, so the resize drops the trailing
    // zero.
    std::wstring dir(GetCurrentDirectoryW(0, nullptr), L'\0');
    dir.resize(GetCurrentDirectoryW(static_cast<DWORD>(dir.size()), dir.data()));
    return qv::Narrow(dir);
}

int RunMessageLoop() {
    MSG msg;
    // GetMessageW returns 0 on WM_QUIT and -1 on failure, and both end the loop; after WM_QUIT,
    // wParam holds the code given to PostQuitMessage.
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return static_cast<int>(msg.wParam);
}

} // namespace

DWORD_PTR ProcessAffinityMask() {
    DWORD_PTR process = 0, system = 0;
    return GetProcessAffinityMask(GetCurrentProcess(), &process, &system) ? process : 0;
}

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
    const std::string exeDir = qv::ProgramDir();
    const std::vector<std::string> args = CommandLineArguments();
    const TStandInOptions options = LoadStandInOptions(exeDir, args);
    TJournal journal;
    // The start line is written before option errors are checked, so even a run that stops at once
    // records its command line, folder and affinity.
    journal.Open(options.JournalPath);
    journal.Write(TJsonLine("start")
                      .Int("pid", GetCurrentProcessId())
                      .Str("exe", qv::JoinPath(exeDir, "TVTest.exe"))
                      .Str("command_line", qv::Narrow(GetCommandLineW()))
                      .Str("current_dir", CurrentDirectory())
                      .Int("affinity_mask", static_cast<int64_t>(ProcessAffinityMask()))
                      .StrList("args", args)
                      .StrList("tvtest_args", options.TvTestArgs));
    if (!options.Errors.empty()) {
        // No message box: nobody may be there to close it.
        journal.Write(TJsonLine("error").StrList("messages", options.Errors));
        // Exit code 2 means some option could not be applied; no window is created and no plug-in
        // loaded.
        return 2;
    }

    TStandIn standIn(options, journal);
    standIn.SelectInitialDriver();
    HWND main = CreateMainWindow(standIn, instance);
    // Plug-ins load after the main window is created and before the windows are shown; the ready
    // line follows, naming the driver as it stands after loading.
    if (options.LoadPlugins) standIn.LoadPlugins(qv::JoinPath(exeDir, "Plugins"));
    ShowStandInWindows(standIn, instance);
    journal.Write(TJsonLine("ready")
                      .Int("pid", GetCurrentProcessId())
                      .Int("hwnd", reinterpret_cast<LONG_PTR>(main))
                      .Str("driver", standIn.DriverPath()));

    const int code = RunMessageLoop();
    // Plug-ins are finalized only once the message loop has ended, and before the exit line is
    // written.
    standIn.FinalizePlugins();
    journal.Write(TJsonLine("exit").Int("code", code));
    return code;
}
