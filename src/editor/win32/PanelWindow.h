// A plain child window whose painting and mouse clicks belong to its owner:
// the editor's preview surface, colour swatches, slider bands and button
// panels. Painting is double-buffered, so a rebuilt preview never flickers.
#pragma once

#include <functional>
#include <windows.h>

#include "ui/Form.h"

namespace qv {

class TPanelWindow : public TForm {
  public:
    // Paints the whole client area into `dc` (a memory bitmap of its size).
    std::function<void(HDC dc, const RECT& client)> OnPaint;
    std::function<void(UINT button, int x, int y)> OnMouseDown;
    // Any other message; true when handled, with `result` set.
    std::function<bool(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result)> OnMessage;

    bool Create(HWND parent, int x, int y, int width, int height, DWORD style = 0,
                DWORD exStyle = 0);
    void Invalidate() const;

  protected:
    LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

  private:
    LRESULT Dispatch(UINT msg, WPARAM wParam, LPARAM lParam);
};

} // namespace qv
