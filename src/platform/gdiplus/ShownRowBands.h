#pragma once
// Where an outline that a picture's side cuts, filled or stroked, can be
// rasterised only as wide as what shows, in the very bytes of the whole
// picture.
//
// Cairo clips an outline to the box it draws into: an edge wholly beside
// the box becomes the box's side over the same rows, and one crossing the
// side is split where it crosses. The first changes nothing inside the box
// (the winding is the same, and every edge still starts and ends on the
// rows it did); the second does: a split edge starts mid-row, and such a row
// is rasterised by samples rather than by areas. So each band of rows is
// drawn in a box whose sides no edge crosses within those rows: a box
// beside what shows, or the whole picture's own side, where the whole
// picture is cut the same way. A stroke's own edges lie within half its pen
// of the outline's segments, and within its joins' and ends' reach of their
// ends: each edge carries how far around it is to be kept clear, a level
// one included.

#include <vector>

namespace platform::gdiplus {

// An edge of the outline, in device pixels, and how far from it the draw's
// own edges may lie (0 for a fill's edge).
struct OutlineEdge {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    double reach = 0;
};

// Rows [top, bottom) drawn in columns [left, right).
struct RowBand {
    int top = 0;
    int bottom = 0;
    int left = 0;
    int right = 0;
};

// Bands covering rows [top, bottom), each as narrow as a side no edge
// crosses allows: at least [shownLeft, shownRight), at most
// [leftmost, rightmost) (the whole picture's sides). A band whose sides lie
// far beside what shows is split, down to single rows.
std::vector<RowBand> ChooseShownRowBands(const std::vector<OutlineEdge>& edges, int top, int bottom,
                                         int shownLeft, int shownRight, int leftmost, int rightmost);

}  // namespace platform::gdiplus
