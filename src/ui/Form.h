// TForm: the one window base class of the program: it keeps `this` with the window
// handle and routes every message to a virtual handler.
#pragma once

#include <windows.h>

namespace qv {

class TForm {
  public:
    TForm() = default;
    virtual ~TForm();
    TForm(const TForm&) = delete;
    TForm& operator=(const TForm&) = delete;

    HWND Handle() const { return FHandle; }

  protected:
    // Registers the class on first use (one registration per class name).
    static void RegisterWindowClass(const wchar_t* className, HICON icon);
    bool CreateHandle(const wchar_t* className, const wchar_t* caption, DWORD style, DWORD exStyle,
                      int x, int y, int width, int height, HWND parent);
    virtual LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam);

  private:
    static LRESULT CALLBACK WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    HWND FHandle = nullptr;
};

} // namespace qv
