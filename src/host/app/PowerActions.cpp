/*
 * Turns a layout power code into an action and a name. Monitor off goes straight to the platform.
 * Shutdown, hibernate and sleep become a hidden command line. The same codes map to the browser
 * remote's words.
 */
#include "host/app/PowerActions.h"

#include "host/app/LastError.h"

namespace qv {

std::string PowerActionCommandLine(int32_t code) {
    switch (code) {
    case POWER_SHUTDOWN:
        return "shutdown.exe /s /t 0";
    case POWER_HIBERNATE:
        return "suspend.exe 1";
    case POWER_SLEEP:
        return "suspend.exe";
    default:
        return std::string();
    }
}

bool RunPowerAction(int32_t code, IPowerPlatform& platform) {
    // Monitor off starts no program, so this branch cannot fail and counts as started.
    if (code == POWER_MONITOR_OFF) {
        platform.MonitorOff();
        return true;
    }
    std::string commandLine = PowerActionCommandLine(code);
    // Empty for none and for any code outside 1 to 3: false, and no error is recorded.
    if (commandLine.empty()) return false;
    if (platform.StartHidden(commandLine)) return true;
    RecordLastError(PowerActionFailedText);
    return false;
}

const char* PowerActionName(int32_t code) {
    switch (code) {
    case POWER_SHUTDOWN:
        return "shutdown";
    case POWER_HIBERNATE:
        return "hibernate";
    case POWER_SLEEP:
        return "sleep";
    case POWER_MONITOR_OFF:
        return "monitorOff";
    default:
        return "none";
    }
}

} // namespace qv
