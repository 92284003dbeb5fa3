/*
 * Classifies a process id as gone, unknown, this program or another program, by probing it with
 * signal 0 and comparing its /proc exe link with ProgramPath().
 */
#include "platform/Process.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <limits.h>
#include <string>
#include <unistd.h>

#include "platform/File.h"

namespace qv {

TProcessKind ProcessKindOf(uint32_t pid) {
    // pid_t is signed: a larger number (or 0, the caller's group) names no process.
    if (pid == 0 || pid > static_cast<uint32_t>(INT_MAX)) return TProcessKind::Gone;
    // Signal 0 only probes; EPERM means the process exists under another user, so only ESRCH
    // counts as gone.
    if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) return TProcessKind::Gone;
    char exe[PATH_MAX];
    const std::string link = "/proc/" + std::to_string(pid) + "/exe";
    const ssize_t n = ::readlink(link.c_str(), exe, sizeof exe - 1);
    // Without a readable link (no /proc, no permission) the program cannot be told.
    if (n <= 0) return TProcessKind::Unknown;
    return std::string(exe, static_cast<size_t>(n)) == ProgramPath() ? TProcessKind::ThisProgram
                                                                     : TProcessKind::OtherProgram;
}

} // namespace qv
