// The preview's arithmetic: places in the grid, the slider band, the scroll
// box's width, new buttons' commands and where a new resolution goes.
#include <gtest/gtest.h>

#include "layout/Resolutions.h"
#include "editor/PreviewGeometry.h"

namespace {

TEST(PreviewGeometry, PlacesButtonsRowByRowAroundTheSliderBand) {
    // 480x854, 12.5 % high, 2 % gaps: 60, 10 and 10 phone pixels at scale 0.75.
    const qv::TPreviewGeometry g = qv::ComputePreview(6, 4, 1, 60, 10, 10, 0.75, 645);
    EXPECT_EQ(g.Rows, 2);
    EXPECT_EQ(g.CellWidth, 90);
    EXPECT_EQ(g.RowPitch, 60); // trunc(70 x 0.75 + 0.5 + 7)
    EXPECT_EQ(g.FixedHeight, 60);
    EXPECT_EQ(g.RowsHeight, 120);
    EXPECT_EQ(g.HInset, 3);
    EXPECT_EQ(g.VInset, 3);
    EXPECT_EQ(g.Panel1Height, 220);
    EXPECT_EQ(g.ScrollBoxWidth, 364);
    struct Case {
        int index, left, top;
    } cases[] = {{0, 3, 3}, {3, 273, 3}, {4, 3, 163}, {5, 93, 163}};
    for (const Case& c : cases) {
        const qv::TButtonPlace p = g.Place(c.index);
        EXPECT_EQ(p.Left, c.left) << c.index;
        EXPECT_EQ(p.Top, c.top) << c.index;
        EXPECT_EQ(p.Width, 90 - 6 - 7);
        EXPECT_EQ(p.Height, 60 - 6 - 7);
    }
}

TEST(PreviewGeometry, TheScrollBarTakesRoomOnlyWhenTheRowsDoNotFit) {
    // 645 high: rows + 104 up to 645 fit.
    EXPECT_EQ(qv::ComputePreview(36, 4, 1, 60, 10, 10, 0.75, 645).ScrollBoxWidth,
              364); // 9 rows: 540 + 104
    EXPECT_EQ(qv::ComputePreview(37, 4, 1, 60, 10, 10, 0.75, 645).ScrollBoxWidth,
              381); // 10 rows: 600 + 104
    EXPECT_EQ(qv::ComputePreview(0, 1, 1, 60, 10, 10, 0.75, 645).Rows, 0);
}

TEST(PreviewGeometry, NewButtonsCountDownToTheFixedRowsEndAndUpAfterIt) {
    struct Case {
        int index, fixedRows, columns, command;
    } cases[] = {
        {0, 1, 4, 28},   {3, 1, 4, 31},  {4, 1, 4, 0},  {5, 1, 4, 1},
        {35, 1, 4, 31},  {39, 1, 4, 31}, {0, 99, 6, 0}, {593, 99, 6, 31},
        {594, 99, 6, 0}, {0, 1, 1, 31},  {1, 1, 1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(qv::NewButtonCommand(c.index, c.fixedRows, c.columns), c.command) << c.index;
}

TEST(PreviewGeometry, InsertSizeKeepsTheListsOwnOrder) {
    const std::vector<std::string> items = qv::BuiltInResolutions();
    EXPECT_EQ(qv::InsertSizeIndex(items, 640, 1136), 6) << "after 600x1024, before 720x1280";
    EXPECT_EQ(qv::InsertSizeIndex(items, 1080, 1920), 9) << "appended";
    EXPECT_EQ(qv::InsertSizeIndex(items, 480, 854), 2) << "an equal item stops the walk";
    EXPECT_EQ(qv::InsertSizeIndex(items, 200, 200), 0);
    EXPECT_EQ(qv::InsertSizeIndex({"junk", "480x800"}, 480, 700), 1)
        << "an item naming no size is passed";
}

TEST(PreviewGeometry, PercentRoundsHalfUp) {
    EXPECT_EQ(qv::PercentToPixels(480, 12.5), 60);
    EXPECT_EQ(qv::PercentToPixels(480, 3.5), 17); // 16.8
    EXPECT_EQ(qv::PercentToPixels(100, 2.5), 3);  // 2.5 rounds up
    EXPECT_EQ(qv::PercentToPixels(1080, 99), 1069);
}

} // namespace

TEST(PreviewGeometry, ACaptionShrinksToFitItsButtonButNotBelowHalfItsSize) {
    struct Case {
        int size, width, boxWidth, fitted;
    } cases[] = {
        {18, 40, 53, 18}, // fits: unchanged
        {18, 49, 53, 18}, // exactly the room (53 less 2 x 2)
        {18, 72, 53, 12}, // 18 x 49 / 72 = 12.25, rounded down so that it fits
        {18, 50, 53, 17}, // one pixel too wide
        {18, 200, 53, 9}, // never below half the size: cut then
        {17, 200, 53, 9}, // half rounded up
        {18, 72, 3, 9},   // no room at all
        {0, 72, 53, 0},   // nothing to draw
        {2000000000, 2000000000, 1000, 1000000000}, // no 32-bit overflow
        {60, 2000000000, 2000000000, 59},
    };
    for (const Case& c : cases)
        EXPECT_EQ(qv::FittedCaptionSize(c.size, c.width, c.boxWidth), c.fitted)
            << c.size << " " << c.width << " " << c.boxWidth;
}
