// What the two layers of the on-screen display share: a borderless, topmost,
// layered window that never takes the focus, created hidden with a blend
// value and sized to its text by its own paint; and their font.
#pragma once

#include <windows.h>

#include "ui/Form.h"

namespace qv {

// "Tahoma" at 50 points; the caller deletes it.
HFONT CreateOSDFont();

class TOSDLayer : public TForm {
  protected:
    // Creates the window hidden, owned by `owner`, with this blend value.
    void CreateLayer(const wchar_t* className, const wchar_t* caption, HWND owner, BYTE blendValue);
    // Client size = window size (no border); the whole window is to be
    // repainted when it changes.
    void SetClientSize(SIZE size);
    SIZE ClientSizeOf() const;

    virtual void FormPaint() = 0;
    LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
};

} // namespace qv
