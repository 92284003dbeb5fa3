#include <windows.h>

#include "host/HostPlatform.h"
#include "host/win32/ViewerPlatformWin32.h"

namespace qv {

std::unique_ptr<IViewerPlatform> CreateViewerPlatform() { return std::make_unique<TWin32ViewerPlatform>(); }

void WakeMonitor() {
    // The program's own top-level window: the first one of this thread.
    HWND own = nullptr;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND w, LPARAM p) -> BOOL {
            *reinterpret_cast<HWND*>(p) = w;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&own));
    if (own) SendMessageW(own, WM_SYSCOMMAND, SC_MONITORPOWER, static_cast<LPARAM>(-1));
}

} // namespace qv
