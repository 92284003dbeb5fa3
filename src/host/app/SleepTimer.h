// The phone's timer and power buttons while TVTest runs: the sleep timer
// chosen by successive presses (30, 60, ... 180 minutes, then off), its
// countdown with the on-screen display in the last three minutes, the close
// of TVTest and the timer action when the time is up, and the power button
// that ends TVTest and the timer together.
//
// Everything runs on the main window's thread. The clock, the two timers,
// the display and the viewer come from the shell, so that the rules can be
// driven by a fake clock in tests.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>

#include "host/viewer/ViewerPlatform.h"

namespace qv {

class ISleepTimerShell {
  public:
    virtual ~ISleepTimerShell() = default;

    // Milliseconds since boot; wraps after about 49.7 days.
    virtual uint32_t TickCount() = 0;
    // Timer1 fires 5000 ms after it was enabled, Timer2 every 10000 ms.
    // Enabling a timer starts its interval from now.
    virtual void EnableTimer1(bool enabled) = 0;
    virtual void EnableTimer2(bool enabled) = 0;

    // The on-screen display: created over the viewer's window with a value
    // and shown, its value changed, destroyed at once or after the pending
    // messages (released).
    virtual void ShowOsd(TWindow viewer, int32_t value) = 0;
    virtual void UpdateOsd(int32_t value) = 0;
    virtual void DestroyOsd() = 0;
    virtual void ReleaseOsd() = 0;

    // TVTest's main window; 0 when none runs.
    virtual TWindow GetViewerWindow() = 0;
    // Asks the plug-in to close TVTest, waits for the answer, and forgets
    // the viewer whether or not it reacted.
    virtual void CloseAndForgetViewer() = 0;
    // Posts WM_CLOSE to TVTest's window.
    virtual void PostClose(TWindow viewer) = 0;
    // Blocks the main thread.
    virtual void Pause(int milliseconds) = 0;
    // The layout's timer action.
    virtual void RunTimerAction() = 0;
};

class TSleepTimer {
  public:
    static constexpr int32_t StepMinutes = 30;
    static constexpr int32_t MaxMinutes = 180;
    static constexpr int32_t FinalMinutes = 3; // the display comes up this long before the end
    static constexpr int CloseGraceMs = 3000;  // from WM_CLOSE to the timer action
    static constexpr uint32_t MinuteMs = 60000;

    explicit TSleepTimer(ISleepTimerShell& shell) : FShell(shell) {}

    // WM_POWER_BUTTON: the display goes, the timer stops, TVTest is closed.
    void WMPowerButton();
    // WM_TIMER_BUTTON: the next length, shown over the viewer's window.
    void SleepTimerStep(TWindow viewer);
    // 5 seconds after the last press: the choice is made, the countdown begins.
    void Timer1Timer();
    // Every 10 seconds while counting.
    void Timer2Timer();

    int32_t SleepMinutes() const { return FSleepMinutes; }
    bool OsdShown() const { return FOsdShown; }
    // The minutes left, rounded up: the length chosen while choosing, then
    // the countdown; empty while no timer runs. Any thread may ask.
    std::optional<int32_t> MinutesLeft() const;

  private:
    enum TPhase : int32_t { Idle, Choosing, Counting };
    void DestroyOsd();

    ISleepTimerShell& FShell;
    // Written on the main thread only; atomic for MinutesLeft.
    std::atomic<int32_t> FSleepMinutes{0}; // 0: off
    std::atomic<uint32_t> FSleepStartTick{0};
    std::atomic<int32_t> FPhase{Idle};
    bool FOsdShown = false;
};

} // namespace qv
