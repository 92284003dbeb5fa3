/*
 * Gives the sleep timer its window-side shell: the main window's timers and messages, the
 * on-screen display, the viewer through the host, and the layout's power actions. Request threads
 * post WM_POWER_BUTTON and WM_TIMER_BUTTON; the main window passes its messages to HandleMessage,
 * which hands them and the two WM_TIMER ticks to TSleepTimer, and the timer calls back through the
 * ISleepTimerShell methods here. The constructor also sets the hooks of TMainWindowActions, so
 * those hooks read the layout each time they run.
 */
#include "host/win32/MainFrmPower.h"

#include "base/Errors.h"
#include "base/Path.h"
#include "host/app/HostActions.h"
#include "layout/LayoutFile.h"
#include "layout/LayoutModel.h"
#include "platform/File.h"

namespace qv {

namespace {

// Timer ids of the main window, and a message of its own for the release
// of the display.
constexpr UINT_PTR Timer1Id = 0x5101;
constexpr UINT_PTR Timer2Id = 0x5102;
constexpr UINT Timer1IntervalMs = 5000;
constexpr UINT Timer2IntervalMs = 10000;
constexpr UINT WM_RELEASE_OSD = WM_APP + 0x20;

HWND Hwnd(TWindow window) {
    return reinterpret_cast<HWND>(window);
}

} // namespace

// Reads LayoutHeader at each call, so a layout edited meanwhile gives its current actions.
TPowerActions LayoutPowerActions() {
    return TPowerActions{LayoutHeader.PowerOffAction(), LayoutHeader.TimerAction()};
}

TMainFormPower::TMainFormPower(HWND mainWindow, THost& host, TMainWindowActions& actions,
                               TPowerActionSource layout)
    : FMainWindow(mainWindow), FHost(host), FLayout(std::move(layout)),
      FPowerPlatform(mainWindow, ProgramDir()), FSleepTimer(*this) {
    // Run on request threads; all they touch lives until the servers have stopped.
    THost* launcher = &host;
    actions.OnLaunchViewer = [launcher] { return launcher->LaunchViewer(); };
    // FLayout is called on every request, not once here, so the action run is the one the layout
    // holds at that moment.
    actions.OnRunPowerOffAction = [this] {
        return RunPowerAction(FLayout().PowerOffAction, FPowerPlatform);
    };
    actions.OnRunTimerAction = [this] {
        return RunPowerAction(FLayout().TimerAction, FPowerPlatform);
    };
}

// Only the timers need stopping by hand; the display forms go with their members.
TMainFormPower::~TMainFormPower() {
    KillTimer(FMainWindow, Timer1Id);
    KillTimer(FMainWindow, Timer2Id);
}

bool TMainFormPower::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_POWER_BUTTON:
        FSleepTimer.WMPowerButton();
        return true;
    case WM_TIMER_BUTTON: // WMTimerButton
        // wParam carries the viewer's window that PostTimerButton put there.
        FSleepTimer.SleepTimerStep(static_cast<TWindow>(wParam));
        return true;
    case WM_RELEASE_OSD:
        // The display that ReleaseOsd kept is destroyed here, only after the messages queued
        // before this one have been handled.
        FReleasedOSD.reset();
        return true;
    case WM_TIMER:
        if (wParam == Timer1Id)
            Timer1Timer();
        else if (wParam == Timer2Id)
            Timer2Timer();
        else
            return false;
        return true;
    }
    return false;
}

uint32_t TMainFormPower::TickCount() {
    return GetTickCount();
}

void TMainFormPower::EnableTimer(UINT_PTR id, UINT intervalMs, bool enabled) {
    if (enabled)
        SetTimer(FMainWindow, id, intervalMs, nullptr); // restarts the interval
    else
        KillTimer(FMainWindow, id);
}

void TMainFormPower::EnableTimer1(bool enabled) {
    EnableTimer(Timer1Id, Timer1IntervalMs, enabled);
}

void TMainFormPower::EnableTimer2(bool enabled) {
    EnableTimer(Timer2Id, Timer2IntervalMs, enabled);
}

void TMainFormPower::ShowOsd(TWindow viewer, int32_t value) {
    OSDForm = std::make_unique<TOSDForm>(FMainWindow);
    OSDForm->SetAlphaBlendValue(0);
    OSDForm->ShowOver(Hwnd(viewer), value);
    OSDForm->Show();
}

void TMainFormPower::UpdateOsd(int32_t value) {
    if (OSDForm) OSDForm->UpdateValue(value);
}

void TMainFormPower::DestroyOsd() {
    OSDForm.reset();
}

void TMainFormPower::ReleaseOsd() {
    FReleasedOSD = std::move(OSDForm);
    PostMessageW(FMainWindow, WM_RELEASE_OSD, 0, 0);
}

TWindow TMainFormPower::GetViewerWindow() {
    return FHost.GetViewerWindow();
}

void TMainFormPower::CloseAndForgetViewer() {
    FHost.PowerButton();
}

void TMainFormPower::PostClose(TWindow viewer) {
    PostMessageW(Hwnd(viewer), WM_CLOSE, 0, 0);
}

void TMainFormPower::Pause(int milliseconds) {
    Sleep(static_cast<DWORD>(milliseconds));
}

void TMainFormPower::RunTimerAction() {
    RunPowerAction(FLayout().TimerAction, FPowerPlatform);
}

} // namespace qv
