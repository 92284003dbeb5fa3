#include "host/app/PowerActions.h"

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

void RunPowerAction(int32_t code, IPowerPlatform& platform) {
    if (code == POWER_MONITOR_OFF) {
        platform.MonitorOff();
        return;
    }
    std::string commandLine = PowerActionCommandLine(code);
    if (!commandLine.empty()) platform.StartHidden(commandLine);
}

} // namespace qv
