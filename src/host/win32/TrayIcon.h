// The notification-area icon with its pop-up menu. Adding, changing and
// removing it survive a shell that is still starting (see TrayRetry.h).
#pragma once

#include <string>
#include <windows.h>
#include <shellapi.h>

namespace qv {

class TTrayIcon {
  public:
    // The icon sends `callbackMessage` to `owner` for mouse events.
    TTrayIcon(HWND owner, UINT id, UINT callbackMessage, HICON icon, const std::wstring& hint);
    ~TTrayIcon();
    TTrayIcon(const TTrayIcon&) = delete;
    TTrayIcon& operator=(const TTrayIcon&) = delete;

    bool Show();
    void Hide();
    // Explorer restarted: the icon must be added again.
    void Restore() { FVisible = false, Show(); }

  private:
    bool Call(DWORD message);
    NOTIFYICONDATAW FData;
    bool FVisible = false;
};

} // namespace qv
