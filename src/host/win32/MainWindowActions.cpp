#include "host/win32/MainWindowActions.h"

namespace qv {

namespace {
// The main window may be busy stopping the servers (and so waiting for this
// very request): never wait for it without end.
constexpr UINT MonitorSendTimeoutMs = 2000;
} // namespace

void TMainWindowActions::PostPowerButton() {
    PostMessageW(FMainWindow, WM_POWER_BUTTON, 0, 0);
}

void TMainWindowActions::PostTimerButton(TWindow viewer) {
    PostMessageW(FMainWindow, WM_TIMER_BUTTON, static_cast<WPARAM>(viewer), 0);
}

void TMainWindowActions::MonitorOn() {
    DWORD_PTR result;
    SendMessageTimeoutW(FMainWindow, WM_SYSCOMMAND, SC_MONITORPOWER, static_cast<LPARAM>(-1),
                        SMTO_ABORTIFHUNG, MonitorSendTimeoutMs, &result);
}

} // namespace qv
