/*
 * A plain child window whose painting, mouse presses and other messages are handed to callbacks
 * set by its owner. Dispatch lets OnMessage take any message first. Otherwise it paints through an
 * off-screen bitmap, so that OnPaint draws into a memory DC the size of the client area, which is
 * then copied to the screen in one BitBlt. It also hands left, right and middle presses to
 * OnMouseDown in client coordinates. HandleMessage wraps Dispatch so that a std::exception thrown
 * by a callback shows a message box instead of leaving the window procedure.
 */
#include "editor/win32/PanelWindow.h"

#include <exception>
#include <windowsx.h>

#include "base/TextConv.h"

namespace qv {

namespace {
const wchar_t kClassName[] = L"TQvPanel";
}

bool TPanelWindow::Create(HWND parent, int x, int y, int width, int height, DWORD style,
                          DWORD exStyle) {
    RegisterWindowClass(kClassName, nullptr);
    // The base styles are always set; `style` only adds to them.
    return CreateHandle(kClassName, L"",
                        WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | style, exStyle,
                        x, y, width, height, parent);
}

void TPanelWindow::Invalidate() const {
    if (Handle()) InvalidateRect(Handle(), nullptr, FALSE);
}

LRESULT TPanelWindow::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    try {
        return Dispatch(msg, wParam, lParam);
    } catch (const std::exception& e) {
        // The application's error box: the handler ends, the window goes on.
        MessageBoxW(nullptr, Widen(e.what()).c_str(), L"Error", MB_OK | MB_ICONWARNING);
        return 0;
    }
}

LRESULT TPanelWindow::Dispatch(UINT msg, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    // When OnMessage returns true its result ends the handling, even for WM_PAINT.
    if (OnMessage && OnMessage(msg, wParam, lParam, result)) return result;
    switch (msg) {
    case WM_ERASEBKGND:
        return 1; // WM_PAINT covers every pixel
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(Handle(), &ps);
        RECT client;
        GetClientRect(Handle(), &client);
        // An empty client area skips the drawing, but BeginPaint and EndPaint still pair up.
        if (client.right > 0 && client.bottom > 0) {
            HDC memory = CreateCompatibleDC(dc);
            HBITMAP bitmap = CreateCompatibleBitmap(dc, client.right, client.bottom);
            HGDIOBJ old = SelectObject(memory, bitmap);
            // Since background erasing is suppressed, OnPaint must cover the whole client
            // rectangle.
            if (OnPaint) {
                OnPaint(memory, client);
            } else {
                FillRect(memory, &client, GetSysColorBrush(COLOR_BTNFACE));
            }
            BitBlt(dc, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
            SelectObject(memory, old);
            DeleteObject(bitmap);
            DeleteDC(memory);
        }
        EndPaint(Handle(), &ps);
        return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        // Without OnMouseDown the press falls through to TForm's handling.
        if (OnMouseDown) {
            OnMouseDown(msg, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
            return 0;
        }
        break;
    }
    return TForm::HandleMessage(msg, wParam, lParam);
}

} // namespace qv
