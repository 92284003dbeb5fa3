// The PC-side buttons carried out through the main window: the two posted
// messages and the monitor's wake-up. Starting TVTest and the power actions
// are hooked in by the window (the launcher is the host's, the actions come
// from the layout); a hook not set does nothing.
#pragma once

#include <windows.h>

#include <functional>

#include "host/app/HostActions.h"

namespace qv {

// Application messages of the main window, posted by request threads.
constexpr UINT WM_TIMER_BUTTON = 0x8100; // wParam: the viewer's window
constexpr UINT WM_POWER_BUTTON = 0x8101;

class TMainWindowActions : public IHostActions {
  public:
    explicit TMainWindowActions(HWND mainWindow) : FMainWindow(mainWindow) {}

    std::function<bool()> OnLaunchViewer;
    std::function<bool()> OnRunPowerOffAction;
    std::function<bool()> OnRunTimerAction;

    void PostPowerButton() override;
    void PostTimerButton(TWindow viewer) override;
    void MonitorOn() override;
    bool LaunchViewer() override { return Call(OnLaunchViewer); }
    bool RunPowerOffAction() override { return Call(OnRunPowerOffAction); }
    bool RunTimerAction() override { return Call(OnRunTimerAction); }

  private:
    static bool Call(const std::function<bool()>& f) { return f && f(); }
    HWND FMainWindow;
};

} // namespace qv
