/*
 * Computes the layout of the button preview. ComputePreview derives the grid's rows, cell width,
 * row pitch, heights and insets once, and Place turns a button index into a rectangle from them,
 * moving rows from FixedRows onward below the slider band. The other helpers round percentages,
 * choose a new button's command, find where a size goes in a list and shrink caption sizes to fit.
 */
#include "editor/PreviewGeometry.h"

#include <algorithm>
#include <cmath>

#include "layout/Resolutions.h"

namespace qv {

int PercentToPixels(int width, double percent) {
    return int(std::trunc(width * percent / 100 + 0.5));
}

TPreviewGeometry ComputePreview(int buttonCount, int columns, int fixedRows, int buttonHeightPx,
                                int hSpacingPx, int vSpacingPx, double previewScale,
                                int scrollBoxHeight) {
    TPreviewGeometry g;
    g.Columns = columns;
    g.FixedRows = fixedRows;
    // Ceiling division: 10 buttons in 4 columns give 3 rows.
    g.Rows = (buttonCount + columns - 1) / columns;
    g.CellWidth = kPreviewWidth / columns;
    g.RowPitch = int(std::trunc((buttonHeightPx + vSpacingPx) * previewScale + 0.5 + kButtonGap));
    g.FixedHeight = g.RowPitch * fixedRows;
    g.RowsHeight = g.RowPitch * g.Rows;
    g.ScrollBoxWidth =
        g.RowsHeight + kSliderBand + 4 > scrollBoxHeight ? kScrollBoxWide : kScrollBoxNarrow;
    g.Panel1Height = g.RowsHeight + kSliderBand;
    g.HInset = int(std::trunc(hSpacingPx * previewScale * 0.5));
    g.VInset = int(std::trunc(vSpacingPx * previewScale * 0.5));
    return g;
}

TButtonPlace TPreviewGeometry::Place(int index) const {
    const int column = index % Columns, row = index / Columns;
    TButtonPlace place;
    place.Left = HInset + CellWidth * column;
    place.Top = VInset + RowPitch * row + (row >= FixedRows ? kSliderBand : 0);
    place.Width = CellWidth - 2 * HInset - kButtonGap;
    place.Height = RowPitch - 2 * VInset - kButtonGap;
    return place;
}

// With 1 fixed row of 4 columns, k is 4: index 2 gives 30, index 6 gives 2, and index 40 is capped
// at 31.
int32_t NewButtonCommand(int index, int fixedRows, int columns) {
    const long long k = (long long)fixedRows * columns;
    if (index < k) {
        const long long command = index - k + 32;
        return int32_t(command < 0 ? 0 : command);
    }
    const long long command = index - k;
    return int32_t(command > 31 ? 31 : command);
}

int InsertSizeIndex(const std::vector<std::string>& items, int32_t w, int32_t h) {
    for (size_t i = 0; i < items.size(); ++i) {
        const TResolution item = ParseSize(items[i]);
        if (item.Width > w || (item.Width == w && item.Height >= h)) return int(i);
    }
    return int(items.size());
}

int FittedCaptionSize(int size, int width, int boxWidth) {
    const int room = std::max(boxWidth - 2 * kCaptionMargin, 0);
    if (size <= 0 || width <= room) return size;
    const int fitted = int(int64_t(size) * room / width);
    // Shrinks in proportion but never below half the size rounded up: size 21 with width 200 and
    // room 50 gives 5, which is raised to 11.
    return std::max(fitted, (size + 1) / 2);
}

} // namespace qv
