// Quorvane.exe: the tray program. Creates the main window and runs the
// message loop; closing the main window ends the program.
#include <windows.h>
#include <commctrl.h>
#include <objbase.h>

#include "host/win32/MainFrm.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
    InitCommonControlsEx(&icc);

    int code = 0;
    {
        qv::TMainForm form;
        if (!form.Create()) return 1;
        MSG msg;
        while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
            if (!IsDialogMessageW(form.Handle(), &msg)) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
        }
        code = static_cast<int>(msg.wParam);
    }
    CoUninitialize();
    return code;
}
