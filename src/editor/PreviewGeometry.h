// The arithmetic of the editor's preview: where every button of the grid
// sits in the 360-pixel-wide preview, how high the fixed rows and all rows
// are, and the numbers the editor derives from the layout fields. Portable,
// so the rules are tested natively.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qv {

constexpr int kPreviewWidth = 360;
constexpr int kSliderBand = 100;    // the volume and position sliders after the fixed rows
constexpr int kButtonGap = 7;       // rows 7 pixels further apart; buttons 7 narrower and lower
constexpr int kScrollBoxWide = 381; // with room for the vertical scroll bar
constexpr int kScrollBoxNarrow = 364;

struct TButtonPlace {
    int Left, Top, Width, Height;
};

struct TPreviewGeometry {
    int Columns = 1;
    int FixedRows = 1;
    int Rows = 0;
    int CellWidth = 0;
    int RowPitch = 0;
    int FixedHeight = 0; // preview height of the fixed rows
    int RowsHeight = 0;  // preview height of all rows
    int HInset = 0, VInset = 0;
    int ScrollBoxWidth = kScrollBoxNarrow;
    int Panel1Height = kSliderBand;

    // Button `index`'s panel in Panel1.
    TButtonPlace Place(int index) const;
};

// A percentage of the phone width in phone pixels, rounded half up.
int PercentToPixels(int width, double percent);

// Columns must be at least 1; scrollBoxHeight is ScrollBox1's current height.
TPreviewGeometry ComputePreview(int buttonCount, int columns, int fixedRows, int buttonHeightPx,
                                int hSpacingPx, int vSpacingPx, double previewScale,
                                int scrollBoxHeight);

// The command of a button appended at `index`: the fixed rows count down to
// 31, the rows after them count up from 0, both kept within 0..31.
int32_t NewButtonCommand(int index, int fixedRows, int columns);

// A caption too wide for its button shrinks before it is cut: drawn `width`
// pixels wide at `size`, it fits a box `boxWidth` wide less kCaptionMargin on
// each side at the size returned, in whole pixels rounded down, but never
// below half of `size` (rounded up); what is still too wide is cut. The
// browser remote follows the same rule (src/web/captionfit.js).
constexpr int kCaptionMargin = 2;
int FittedCaptionSize(int size, int width, int boxWidth);

// Where "%dx%d" of (w, h) goes among `items`: before the first item that is
// wider, or as wide and at least as high; after all of them otherwise.
int InsertSizeIndex(const std::vector<std::string>& items, int32_t w, int32_t h);

} // namespace qv
