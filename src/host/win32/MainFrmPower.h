// The main window's part in the PC-side buttons: the power button and the
// sleep timer while TVTest runs (WM_POWER_BUTTON, WM_TIMER_BUTTON, Timer1,
// Timer2 and the on-screen display), and the hooks through which the
// command handler starts TVTest and runs the layout's power actions.
#pragma once

#include <windows.h>

#include <memory>

#include "host/app/Host.h"
#include "host/app/PowerActions.h"
#include "host/app/SleepTimer.h"
#include "host/win32/MainWindowActions.h"
#include "host/app/win32/PowerPlatformWin32.h"
#include "osd/OSDFrm.h"
#include "platform/UserMessages.h"

namespace qv {

// The power-off and timer actions of the layout header, as they are now.
TPowerActions LayoutPowerActions();

class TMainFormPower : public ISleepTimerShell {
  public:
    // Hooks itself into the actions. Everything given must outlive it; the
    // servers must be stopped before it goes, since requests run the hooks.
    TMainFormPower(HWND mainWindow, THost& host, TMainWindowActions& actions,
                   TPowerActionSource layout);
    ~TMainFormPower() override;
    TMainFormPower(const TMainFormPower&) = delete;
    TMainFormPower& operator=(const TMainFormPower&) = delete;

    // The main window's messages of this part; true when the message was one.
    bool HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam);

    // ISleepTimerShell
    uint32_t TickCount() override;
    void EnableTimer1(bool enabled) override;
    void EnableTimer2(bool enabled) override;
    void ShowOsd(TWindow viewer, int32_t value) override;
    void UpdateOsd(int32_t value) override;
    void DestroyOsd() override;
    void ReleaseOsd() override;
    TWindow GetViewerWindow() override;
    void CloseAndForgetViewer() override;
    void PostClose(TWindow viewer) override;
    void Pause(int milliseconds) override;
    void RunTimerAction() override;

    // Any thread: the sleep timer's minutes left, rounded up; empty when none runs.
    std::optional<int32_t> TimerMinutesLeft() const { return FSleepTimer.MinutesLeft(); }

  private:
    void Timer1Timer() { FSleepTimer.Timer1Timer(); }
    void Timer2Timer() { FSleepTimer.Timer2Timer(); }
    void EnableTimer(UINT_PTR id, UINT intervalMs, bool enabled);

    HWND FMainWindow;
    THost& FHost;
    TPowerActionSource FLayout;
    TWin32PowerPlatform FPowerPlatform;
    TSleepTimer FSleepTimer;
    std::unique_ptr<TOSDForm> OSDForm;      // the display shown, or none
    std::unique_ptr<TOSDForm> FReleasedOSD; // goes once the pending messages are handled
};

} // namespace qv
