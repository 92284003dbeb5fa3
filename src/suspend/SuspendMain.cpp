// suspend.exe: puts the PC to sleep ("suspend") or into hibernation
// ("suspend 1"). No window, no output; the exit code is always 0.
#include <windows.h>
#include <powrprof.h>

#include "suspend/SuspendArgs.h"

namespace {

// SetSuspendState needs the shutdown privilege, which a user holds but which
// is disabled in a new process.
void EnableShutdownPrivilege() {
    HANDLE token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token))
        return;
    TOKEN_PRIVILEGES tp = {};
    tp.PrivilegeCount = 1;
    tp.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    if (LookupPrivilegeValueW(nullptr, SE_SHUTDOWN_NAME, &tp.Privileges[0].Luid))
        AdjustTokenPrivileges(token, FALSE, &tp, 0, nullptr, nullptr);
    CloseHandle(token);
}

} // namespace

int main(int argc, char** /*argv*/) {
    return qv::RunSuspend(argc - 1, [](bool hibernate) {
        EnableShutdownPrivilege();
        SetSuspendState(hibernate ? TRUE : FALSE, FALSE, FALSE);
    });
}
