/*
 * Places, shows and paints the sleep timer display's black box, and drives its text layer.
 * ShowOver positions both layers over the viewer and stores the value, and Show makes them
 * visible. Each paint of the box sizes it to the text, then sets FPainted and repaints the text
 * layer, which copies the box's size and value.
 */
#include "osd/OSDFrm.h"

#include <string>

#include "base/TextConv.h"
#include "osd/OSDText.h"

namespace qv {

namespace {

const wchar_t kClassName[] = L"TOSDForm";
constexpr BYTE DesignBlendValue = 128;
constexpr BYTE PaintedBlendValue = 128; // half transparent

TScreenRect ToScreenRect(const RECT& r) {
    return {r.left, r.top, r.right, r.bottom};
}

} // namespace

bool IsViewerFullScreen(HWND viewer) {
    DWORD viewerPid = 0;
    GetWindowThreadProcessId(viewer, &viewerPid);
    HWND above = viewer;
    return IsViewerFullScreen(viewerPid, GetSystemMetrics(SM_CXSCREEN),
                              GetSystemMetrics(SM_CYSCREEN), [&](TWindowAbove& w) {
                                  // Each call steps one window further up the Z order from the
                                  // viewer; `above` keeps its place between calls through the
                                  // reference capture.
                                  above = GetWindow(above, GW_HWNDPREV);
                                  if (!above) return false;
                                  DWORD pid = 0;
                                  GetWindowThreadProcessId(above, &pid);
                                  RECT r = {};
                                  GetWindowRect(above, &r);
                                  w = {pid, IsWindowVisible(above) != FALSE, ToScreenRect(r)};
                                  return true;
                              });
}

TOSDForm::TOSDForm(HWND owner) {
    CreateLayer(kClassName, L"OSDForm", owner, DesignBlendValue);
    // Made after the box's window exists, because the text layer is created with the box's handle
    // as its owner.
    OSDForm2 = std::make_unique<TOSDForm2>(*this);
}

TOSDForm::~TOSDForm() {
    // The text layer first: it is owned by this window.
    OSDForm2.reset();
}

void TOSDForm::SetAlphaBlendValue(BYTE value) {
    SetLayeredWindowAttributes(Handle(), 0, value, LWA_ALPHA);
}

void TOSDForm::ShowOver(HWND viewer, int32_t value) {
    RECT r = {};
    const bool fullScreen = IsViewerFullScreen(viewer);
    // In full screen the rectangle stays zero, and OSDPosition ignores it then.
    if (!fullScreen) GetWindowRect(viewer, &r);
    const TScreenPoint at = OSDPosition(fullScreen, ToScreenRect(r));
    const UINT placeOnly = SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE;
    SetWindowPos(Handle(), nullptr, at.X, at.Y, 0, 0, placeOnly);
    SetWindowPos(OSDForm2->Handle(), nullptr, at.X, at.Y, 0, 0, placeOnly);
    // Only the box is raised here; the text layer raises itself above the box after each of its
    // paints.
    SetWindowPos(Handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    FValue = value;
}

void TOSDForm::Show() {
    ShowWindow(Handle(), SW_SHOWNOACTIVATE);
    OSDForm2->Show(); // FormShow
}

void TOSDForm::UpdateValue(int32_t value) {
    FValue = value;
    // UpdateWindow sends WM_PAINT at once rather than leaving it to the message loop.
    InvalidateRect(Handle(), nullptr, FALSE);
    UpdateWindow(Handle());
}

void TOSDForm::FormPaint() {
    // Sized to the text before painting, so the whole new area is painted
    // now; the windows stay invisible until then.
    const std::wstring text = Widen(GetOSDText(FValue));
    HDC screen = GetDC(Handle());
    HFONT font = CreateOSDFont();
    HGDIOBJ old = SelectObject(screen, font);
    SIZE extent = {};
    GetTextExtentPoint32W(screen, text.c_str(), static_cast<int>(text.size()), &extent);
    SelectObject(screen, old);
    DeleteObject(font);
    ReleaseDC(Handle(), screen);
    // Only the width gets margins, 16 pixels on each side, so a 100-pixel text gives a 132-pixel
    // box.
    const SIZE size = {extent.cx + 2 * OSDMargin, extent.cy};
    SetClientSize(size);

    PAINTSTRUCT ps;
    HDC dc = BeginPaint(Handle(), &ps);
    RECT all = {0, 0, size.cx, size.cy};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EndPaint(Handle(), &ps);
    SetAlphaBlendValue(PaintedBlendValue);
    // Set before the repaint, since the text layer paints nothing until Painted() is true.
    FPainted = true;
    OSDForm2->Repaint();
}

} // namespace qv
