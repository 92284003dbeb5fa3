/*
 * Ties a TForm to its window. CreateHandle passes the object to CreateWindowExW, WndProc stores it
 * on WM_NCCREATE and forwards later messages to HandleMessage, and the link is cleared on
 * WM_NCDESTROY or in the destructor.
 */
#include "ui/Form.h"

namespace qv {

TForm::~TForm() {
    if (FHandle) {
        // The link is cleared before DestroyWindow, so messages sent during destruction go to
        // DefWindowProcW and not to this object.
        SetWindowLongPtrW(FHandle, GWLP_USERDATA, 0);
        DestroyWindow(FHandle);
    }
}

void TForm::RegisterWindowClass(const wchar_t* className, HICON icon) {
    WNDCLASSEXW wc = {};
    // A class that is already registered is reused as it is, so the first icon given for a class
    // name is the one that stays.
    if (GetClassInfoExW(GetModuleHandleW(nullptr), className, &wc)) return;
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = WndProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.hIcon = icon;
    wc.hIconSm = icon;
    wc.lpszClassName = className;
    RegisterClassExW(&wc);
}

bool TForm::CreateHandle(const wchar_t* className, const wchar_t* caption, DWORD style,
                         DWORD exStyle, int x, int y, int width, int height, HWND parent) {
    return CreateWindowExW(exStyle, className, caption, style, x, y, width, height, parent, nullptr,
                           GetModuleHandleW(nullptr), this) != nullptr;
}

LRESULT TForm::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(FHandle, msg, wParam, lParam);
}

LRESULT CALLBACK TForm::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCCREATE) {
        auto* self = static_cast<TForm*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        self->FHandle = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<TForm*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    // Messages that arrive before WM_NCCREATE have no object yet.
    if (!self) return DefWindowProcW(hwnd, msg, wParam, lParam);
    LRESULT result = self->HandleMessage(msg, wParam, lParam);
    if (msg == WM_NCDESTROY) {
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        // The link is cleared only after WM_NCDESTROY, the window's last message, has been
        // handled.
        self->FHandle = nullptr;
    }
    return result;
}

} // namespace qv
