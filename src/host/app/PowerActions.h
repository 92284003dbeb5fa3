// The power actions that the layout file stores for the power-off and timer
// buttons: shut down, hibernate, sleep, monitor off.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace qv {

enum : int32_t {
    POWER_NONE = 0,
    POWER_SHUTDOWN = 1,
    POWER_HIBERNATE = 2,
    POWER_SLEEP = 3,
    POWER_MONITOR_OFF = 4,
};

// The two actions of the layout header.
struct TPowerActions {
    int32_t PowerOffAction = POWER_NONE;
    int32_t TimerAction = POWER_NONE;
};
// Reads them as they are now (the layout editor may change them at any time).
using TPowerActionSource = std::function<TPowerActions()>;

// What a power action needs of the OS.
class IPowerPlatform {
  public:
    virtual ~IPowerPlatform() = default;
    // Starts the command line with its window hidden and without waiting;
    // the program is looked for in the host's folder first. False when it
    // could not be started.
    virtual bool StartHidden(const std::string& commandLine) = 0;
    // WM_SYSCOMMAND, SC_MONITORPOWER, 2 to the host's own window.
    virtual void MonitorOff() = 0;
};

// The command line of a code; empty for the codes that start nothing.
std::string PowerActionCommandLine(int32_t code);

// Carries the action out; codes outside 0 to 4 do nothing. True when the
// action started (false for "none" and for a program that could not start,
// which is recorded as the last error).
bool RunPowerAction(int32_t code, IPowerPlatform& platform);

// The browser remote's name of the action: "none", "shutdown", "hibernate",
// "sleep" or "monitorOff" ("none" for codes outside 0 to 4).
const char* PowerActionName(int32_t code);

} // namespace qv
