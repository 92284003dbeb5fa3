// TOSDForm2: the on-screen display's text layer. It lies exactly on the
// half-transparent black box (TOSDForm) and is fully opaque, but its
// background is the transparent key colour, so only the text is seen, at
// full strength.
#pragma once

#include <windows.h>

#include <cstdint>

#include "osd/OSDLayer.h"

namespace qv {

class TOSDForm;

class TOSDForm2 : public TOSDLayer {
  public:
    // Created hidden and invisible (blend value 0), owned by the box.
    explicit TOSDForm2(TOSDForm& box);

    void Show();
    // Paints now: sized to the box, the box's value in its colours.
    void Repaint();

  private:
    void FormPaint() override;

    TOSDForm& FBox;
};

} // namespace qv
