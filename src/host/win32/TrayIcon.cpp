#include "host/win32/TrayIcon.h"

#include <shellapi.h>

#include "host/app/TrayRetry.h"

namespace qv {

TTrayIcon::TTrayIcon(HWND owner, UINT id, UINT callbackMessage, HICON icon,
                     const std::wstring& hint)
    : FData{} {
    FData.cbSize = sizeof FData;
    FData.hWnd = owner;
    FData.uID = id;
    FData.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    FData.uCallbackMessage = callbackMessage;
    FData.hIcon = icon;
    lstrcpynW(FData.szTip, hint.c_str(), ARRAYSIZE(FData.szTip));
}

TTrayIcon::~TTrayIcon() {
    Hide();
}

bool TTrayIcon::Call(DWORD message) {
    auto attempt = [&] {
        SetLastError(0);
        bool ok = Shell_NotifyIconW(message, &FData) != FALSE;
        return TTrayAttempt{ok, ok ? 0u : static_cast<uint32_t>(GetLastError())};
    };
    // A timed-out add took effect when the icon can be changed; a timed-out
    // removal took effect when it can no longer be changed.
    auto tookEffect = [&] {
        bool modifiable = Shell_NotifyIconW(NIM_MODIFY, &FData) != FALSE;
        return message == NIM_DELETE ? !modifiable : modifiable;
    };
    return RunTrayOperation(attempt, tookEffect, [](uint32_t ms) { Sleep(ms); });
}

bool TTrayIcon::Show() {
    if (!FVisible) FVisible = Call(NIM_ADD);
    return FVisible;
}

void TTrayIcon::Hide() {
    if (FVisible) Call(NIM_DELETE);
    FVisible = false;
}

} // namespace qv
