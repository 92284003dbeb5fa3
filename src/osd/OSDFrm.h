// TOSDForm: the sleep timer's on-screen display over TVTest's picture. A
// borderless, topmost, half-transparent black box with the text layer
// (TOSDForm2) on top of it; both are layered windows that never take the
// focus from TVTest.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>

#include "osd/OSDFrm2.h"
#include "osd/OSDLayer.h"

namespace qv {

class TOSDForm : public TOSDLayer {
  public:
    // Created hidden with the design's blend value 128; the text layer with it.
    explicit TOSDForm(HWND owner);
    ~TOSDForm() override;

    void SetAlphaBlendValue(BYTE value);
    // Places the display 50 pixels right of and below the viewer window's
    // top-left corner (the screen's when TVTest is full screen), topmost,
    // and takes the value. The caller then shows it.
    void ShowOver(HWND viewer, int32_t value);
    // Shows both layers without activating them.
    void Show();
    // The value shown, repainted at once.
    void UpdateValue(int32_t value);

    int32_t Value() const { return FValue; }
    // True once the first paint has sized the box to its text.
    bool Painted() const { return FPainted; }
    SIZE ClientSize() const { return ClientSizeOf(); }

  private:
    void FormPaint() override;

    int32_t FValue = 0; // minutes; 0 is "off"
    bool FPainted = false;
    std::unique_ptr<TOSDForm2> OSDForm2;
};

// TVTest shows a visible window of its own process with the screen's size
// above its main window.
bool IsViewerFullScreen(HWND viewer);

} // namespace qv
