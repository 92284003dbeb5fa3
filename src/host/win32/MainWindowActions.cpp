#include "host/win32/MainWindowActions.h"

#include "host/app/win32/PowerPlatformWin32.h"

namespace qv {

void TMainWindowActions::PostPowerButton() {
    PostMessageW(FMainWindow, WM_POWER_BUTTON, 0, 0);
}

void TMainWindowActions::PostTimerButton(TWindow viewer) {
    PostMessageW(FMainWindow, WM_TIMER_BUTTON, static_cast<WPARAM>(viewer), 0);
}

void TMainWindowActions::MonitorOn() {
    // The main window may be busy stopping the servers (and so waiting for
    // this very request): the send is bounded.
    SendMonitorPower(FMainWindow, -1);
}

} // namespace qv
