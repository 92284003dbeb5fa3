/*
 * Runs the sleep timer in three phases. Presses step the length while Timer1 waits for five quiet
 * seconds. Timer1 fixes the choice and starts Timer2's countdown. Timer2 shows the display in the
 * final minutes and then ends TVTest. FPhase, FSleepMinutes and FSleepStartTick are the state that
 * MinutesLeft reads from other threads.
 */
#include "host/app/SleepTimer.h"

namespace qv {

void TSleepTimer::DestroyOsd() {
    if (!FOsdShown) return;
    FShell.DestroyOsd();
    FOsdShown = false;
}

void TSleepTimer::WMPowerButton() {
    DestroyOsd();
    FShell.EnableTimer1(false);
    FShell.EnableTimer2(false);
    FSleepMinutes = 0;
    // Reset before TVTest is closed, so MinutesLeft asked meanwhile already reports no timer.
    FPhase = Idle;
    FShell.CloseAndForgetViewer();
}

void TSleepTimer::SleepTimerStep(TWindow viewer) {
    if (FOsdShown) {
        // A press while the display is up (choosing, or the final minutes)
        // goes on from the length shown.
        FSleepMinutes += StepMinutes;
        // Presses give 30, 60 and so on up to 180. The seventh press makes 210, which is past the
        // maximum, so the timer goes to 0 (off), and the next press gives 30 again.
        if (FSleepMinutes > MaxMinutes) FSleepMinutes = 0;
        FShell.UpdateOsd(FSleepMinutes);
    } else {
        FSleepMinutes = StepMinutes;
        FShell.ShowOsd(viewer, FSleepMinutes);
        FOsdShown = true;
    }
    // Turning Timer1 off then on restarts its five seconds from this press. Timer2 is stopped, so
    // no countdown runs while the user is choosing.
    FShell.EnableTimer1(false);
    FShell.EnableTimer1(true);
    FShell.EnableTimer2(false);
    FPhase = Choosing;
}

void TSleepTimer::Timer1Timer() {
    if (FOsdShown) {
        FShell.ReleaseOsd();
        FOsdShown = false;
    }
    FShell.EnableTimer1(false);
    FShell.EnableTimer2(true);
    // The countdown starts from this tick, five seconds after the last press.
    FSleepStartTick = FShell.TickCount();
    FPhase = FSleepMinutes > 0 ? Counting : Idle;
}

std::optional<int32_t> TSleepTimer::MinutesLeft() const {
    const int32_t phase = FPhase;
    const int32_t minutes = FSleepMinutes;
    if (phase == Idle || minutes <= 0) return std::nullopt;
    if (phase == Choosing) return minutes;
    const uint32_t elapsedMs = FShell.TickCount() - FSleepStartTick;
    const int64_t leftMs = int64_t(minutes) * MinuteMs - elapsedMs;
    if (leftMs <= 0) return 0;
    // Rounded up: with 90 minutes chosen and 100000 ms gone, 5300000 ms are left, which is shown
    // as 89.
    return static_cast<int32_t>((leftMs + MinuteMs - 1) / MinuteMs);
}

void TSleepTimer::Timer2Timer() {
    if (FSleepMinutes <= 0) return; // chosen off: Timer2 runs on, idle
    // Unsigned: the difference is right across the wrap of the tick count.
    const uint32_t elapsedMs = FShell.TickCount() - FSleepStartTick;
    const auto elapsed = static_cast<int64_t>(elapsedMs / MinuteMs);
    if (elapsed < FSleepMinutes) {
        // With 90 minutes, the display appears once 87 whole minutes have passed and shows 3, then
        // 2, then 1.
        if (elapsed < FSleepMinutes - FinalMinutes) return;
        const auto left = static_cast<int32_t>(FSleepMinutes - elapsed);
        if (FOsdShown) {
            FShell.UpdateOsd(left);
        } else if (TWindow viewer = FShell.GetViewerWindow()) {
            FShell.ShowOsd(viewer, left);
            FOsdShown = true;
        }
        return;
    }
    FShell.EnableTimer2(false);
    FPhase = Idle;
    DestroyOsd();
    // WM_CLOSE goes first, and the timer action follows only after the three-second pause.
    if (TWindow viewer = FShell.GetViewerWindow()) {
        FShell.PostClose(viewer);
        FShell.Pause(CloseGraceMs);
    }
    FShell.RunTimerAction();
}

} // namespace qv
