/*
 * Builds a small modal window with a prompt, a one-line edit and OK/Cancel buttons, centred on the
 * owner or on the desktop, and runs its own message loop until HandleMessage records a result. Run
 * disables the owner for the length of that loop, then re-enables and reactivates it.
 * HandleMessage copies the edit's text only on OK, so the caller's string changes only when Run
 * returns true. InputQuery makes a fresh box for each call.
 */
#include "editor/win32/InputBox.h"

#include "base/TextConv.h"
#include "ui/Controls.h"
#include "ui/Form.h"

namespace qv {

namespace {

const wchar_t kClassName[] = L"TInputBox";
constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
constexpr DWORD kExStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;

class TInputBox : public TForm {
  public:
    bool Run(HWND owner, HFONT font, const std::string& caption, const std::string& prompt,
             std::string& text) {
        RegisterWindowClass(kClassName, nullptr);
        // The client area is 260 by 96; AdjustWindowRectEx grows it to the outer size that the
        // caption and frame need, so w and h below are the whole window's size.
        RECT r{0, 0, 260, 96};
        AdjustWindowRectEx(&r, kStyle, FALSE, kExStyle);
        RECT ownerRect{};
        GetWindowRect(owner ? owner : GetDesktopWindow(), &ownerRect);
        const int w = r.right - r.left, h = r.bottom - r.top;
        // Centres the box on the owner's rectangle: for an owner spanning x 100 to 900 and a box
        // 276 wide, x = 100 + (800 - 276) / 2 = 362.
        const int x = ownerRect.left + (ownerRect.right - ownerRect.left - w) / 2;
        const int y = ownerRect.top + (ownerRect.bottom - ownerRect.top - h) / 2;
        if (!CreateHandle(kClassName, Widen(caption).c_str(), kStyle, kExStyle, x, y, w, h, owner))
            return false;
        auto make = [&](const wchar_t* cls, const std::wstring& label, DWORD style, DWORD ex,
                        int cx, int cy, int cw, int ch, int id) {
            HWND control = CreateChild(Handle(), cls, label.c_str(), style, ex, cx, cy, cw, ch, id);
            SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
            return control;
        };
        make(L"STATIC", Widen(prompt), SS_NOPREFIX, 0, 8, 8, 244, 16, 0);
        FEdit = make(L"EDIT", Widen(text), WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, 8, 28,
                     244, 21, 100);
        make(L"BUTTON", L"OK", WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 96, 62, 75, 25, IDOK);
        make(L"BUTTON", L"Cancel", WS_TABSTOP, 0, 177, 62, 75, 25, IDCANCEL);
        if (owner) EnableWindow(owner, FALSE);
        ShowWindow(Handle(), SW_SHOW);
        SetFocus(FEdit);
        SendMessageW(FEdit, EM_SETSEL, 0, -1);
        MSG msg;
        // GetMessageW returns 0 on WM_QUIT, which is posted again so the outer loop also ends, and
        // -1 on error; both end the box as Cancel.
        while (FResult == 0) {
            const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
            if (got <= 0) {
                if (got == 0) PostQuitMessage(int(msg.wParam));
                FResult = IDCANCEL;
                break;
            }
            // IsDialogMessageW moves focus with Tab and turns Enter into a WM_COMMAND for the
            // default OK button.
            if (IsDialogMessageW(Handle(), &msg)) continue;
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        // The owner is enabled before the box is hidden so that activation can go back to it.
        if (owner) EnableWindow(owner, TRUE);
        ShowWindow(Handle(), SW_HIDE);
        if (owner) SetActiveWindow(owner);
        if (FResult == IDOK) text = FText;
        return FResult == IDOK;
    }

  protected:
    LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
        // The edit's text is kept only on OK, so Cancel leaves FText empty and the caller's text
        // untouched.
        if (msg == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
            if (LOWORD(wParam) == IDOK) FText = GetText(FEdit);
            FResult = LOWORD(wParam);
            return 0;
        }
        // The close box counts as Cancel; returning 0 keeps the default handling from destroying
        // the window while Run still uses it.
        if (msg == WM_CLOSE) {
            FResult = IDCANCEL;
            return 0;
        }
        return TForm::HandleMessage(msg, wParam, lParam);
    }

  private:
    HWND FEdit = nullptr;
    int FResult = 0;
    std::string FText;
};

} // namespace

bool InputQuery(HWND owner, HFONT font, const std::string& caption, const std::string& prompt,
                std::string& text) {
    TInputBox box;
    return box.Run(owner, font, caption, prompt, text);
}

} // namespace qv
