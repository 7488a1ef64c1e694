// CDuiGridCtrl painting: the rows in view are rendered in image coordinates
// (x across all columns, y from the first row in view) only while the
// picture is marked stale, then copied to the window with the fixed columns
// over the scrolled ones; the picture holds only the parts of that image the
// copies show. The pager is drawn with GDI on top. Header group labels may
// carry a colour in a small markup.

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>

#include <boost/regex.hpp>

#include "platform/gdiplus/Gdiplus.h"
#include "ui/containers/DuiGridCtrl.h"
#include "ui/containers/DuiRowPaint.h"
#include "ui/controls/DuiScrollHorizontal.h"
#include "ui/controls/DuiScrollVertical.h"
#include "ui/toolkit/DuiAttributeGrammar.h"
#include "ui/toolkit/DuiDrawShape.h"
#include "ui/toolkit/DuiImageDraw.h"
#include "ui/toolkit/DuiPosItem.h"
#include "ui/toolkit/DuiSystem.h"
#include "ui/toolkit/DuiTextMeasure.h"
#include "ui/toolkit/ScratchPicture.h"

using namespace DuiRowPaint;

namespace {

// The colour markup of a header group label; built once for the process.
const boost::wregex& GroupLabelPattern() {
    // The first alternative captures the mark "#" and the digits after it apart, the second a
    // "key:" name with its prefix, and the last group takes the rest of the label.
    // "<#FF0000>Total" gives "#" in group 1, "FF0000" in group 2 and "Total" in group 4, with
    // group 3 unmatched.
    static const boost::wregex pattern(L"<(?:(#)([a-zA-Z0-9]+)|(key:[^>]+))>(.*)");
    return pattern;
}

// The text of a label to draw and its colour (0 when the label has none).
void ParseGroupLabel(const CString& label, CString& text, DWORD& colour, DWORD headerColour) {
    // Both results are set before the match is tried, so a label without markup is drawn whole, in
    // headerColour, and so is one whose match throws.
    text = label;
    colour = headerColour;
    const std::wstring subject(label.GetString());
    boost::wsmatch match;
    try {
        // This is a search, not a match of the whole string, so the markup may stand anywhere in
        // the label. Only group 4 is kept as text, which drops whatever comes before the "<".
        if (!boost::regex_search(subject, match, GroupLabelPattern())) {
            return;
        }
    } catch (const std::exception&) {
        // Boost throws from a search that grows too complex. The label then keeps the defaults set
        // above instead of ending the paint.
        return;
    }
    // Group 1 tells which alternative matched: with "#" the colour is the digits without their
    // mark, else it is the "key:" name including that prefix.
    const std::wstring colourText = match[1].matched ? match.str(2) : match.str(3);
    colour = ParseColor(CString(colourText.c_str()), 0).GetColor();
    text = CString(match.str(4).c_str());
}

// Turns an alignment value into the GDI+ one: 0 is near, 0x4000 centre, 0x8000 far. Any other
// value yields the caller's fallback, so an unset alignment never reaches GDI+ as a number it does
// not know.
Gdiplus::StringAlignment HorizontalOf(int value, Gdiplus::StringAlignment otherwise) {
    switch (value) {
        case 0:
            return Gdiplus::StringAlignmentNear;
        case 0x4000:
            return Gdiplus::StringAlignmentCenter;
        case 0x8000:
            return Gdiplus::StringAlignmentFar;
        default:
            return otherwise;
    }
}

// The vertical counterpart of HorizontalOf, with 0x1000 for the centre and 0x2000 for the bottom.
// The two sets share only the value 0, so a horizontal value passed here ends in the fallback.
Gdiplus::StringAlignment VerticalOf(int value, Gdiplus::StringAlignment otherwise) {
    switch (value) {
        case 0:
            return Gdiplus::StringAlignmentNear;
        case 0x1000:
            return Gdiplus::StringAlignmentCenter;
        case 0x2000:
            return Gdiplus::StringAlignmentFar;
        default:
            return otherwise;
    }
}

// A sunken edge: dark lines on the top and left, light ones on the bottom
// and right, two pixels deep.
void DrawSunkenEdge(CDC& dc, const CRect& rect) {
    // Below two pixels there is no room for both outer lines. At exactly two the inner lines come
    // out with a width or height of 0.
    if (rect.Width() < 2 || rect.Height() < 2) {
        return;
    }
    const COLORREF outerDark = RGB(160, 160, 160);
    const COLORREF outerLight = RGB(255, 255, 255);
    const COLORREF innerDark = RGB(105, 105, 105);
    const COLORREF innerLight = RGB(227, 227, 227);
    // The light lines are filled after the dark ones of the same ring, so the top right and bottom
    // left corner pixels end up light.
    dc.FillSolidRect(rect.left, rect.top, rect.Width(), 1, outerDark);
    dc.FillSolidRect(rect.left, rect.top, 1, rect.Height(), outerDark);
    dc.FillSolidRect(rect.left, rect.bottom - 1, rect.Width(), 1, outerLight);
    dc.FillSolidRect(rect.right - 1, rect.top, 1, rect.Height(), outerLight);
    dc.FillSolidRect(rect.left + 1, rect.top + 1, rect.Width() - 2, 1, innerDark);
    dc.FillSolidRect(rect.left + 1, rect.top + 1, 1, rect.Height() - 2, innerDark);
    dc.FillSolidRect(rect.left + 1, rect.bottom - 2, rect.Width() - 2, 1, innerLight);
    dc.FillSolidRect(rect.right - 2, rect.top + 1, 1, rect.Height() - 2, innerLight);
}

}  // namespace

// ---- Step 1: offsets and the rows in view -------------------------------------------------------

void CDuiGridCtrl::ComputeOffsets() {
    // This turns the scroll positions into pixel offsets and finds the rows in view. DrawControl
    // calls it before anything else reads m_nVirtualLeft, m_nPartialOffset, the row range or the
    // image height, and it runs at paints that reuse the picture too, since the copies need the
    // offsets.
    const int visibleWidth = VisibleWidth();
    const int contentWidth = std::max(GetTotalColumnsWidth(), visibleWidth);
    const int hRange = m_pHScroll->GetScrollMaxRange();
    // The hidden width is scaled by the scroll position over its range. With 1000 pixels of
    // columns, 600 visible, position 50 and range 200 the offset is 400 * 50 / 200 = 100. The
    // product is taken in 64 bits so that wide grids do not overflow, and a range below 1 means no
    // scrolling and no division by zero.
    m_nVirtualLeft = hRange < 1 ? 0
                                : static_cast<int>(static_cast<long long>(contentWidth - visibleWidth) *
                                                   m_pHScroll->GetScrollCurrentPos() / hRange);
    m_nVirtualLeft = std::max(0, m_nVirtualLeft);
    int hb = m_pHScroll->GetVisible() ? m_pHScroll->GetRect().bottom - m_pHScroll->GetRect().top : 0;

    const int first = PageFirstRow();
    const int end = PageEndRow();
    const int vRange = m_pVScroll->GetScrollMaxRange();
    int summed = 0;
    // With paging and a vertical range, just the rows of the current page count towards the
    // scrolled height, and the horizontal bar's height is left out of it and of the limit further
    // down. Otherwise all rows count, whatever page is current.
    if (IsPaging() && vRange > 0) {
        for (int i = first; i < end; ++i) {
            summed = ClampPosCoordinate(std::int64_t{summed} + GetRowHeight(m_vecRowInfo[i]));
        }
        hb = 0;
    } else {
        for (const GridRowInfo& row : m_vecRowInfo) {
            summed = ClampPosCoordinate(std::int64_t{summed} + GetRowHeight(row));
        }
    }
    long long offset = 0;
    if (vRange >= 1) {
        // The bracket is the height that does not fit: header, rows and bar less the control's
        // height. With a header of 30, rows of 1000, no bar and a control 430 high, 600 pixels are
        // hidden, and position 50 of range 100 gives an offset of 300.
        offset = (static_cast<long long>(m_rc.top) + m_nHeaderHeight + summed + hb - m_rc.bottom) *
                 m_pVScroll->GetScrollCurrentPos() / vRange;
    }
    // A negative value means that the content fits. The offset becomes 0 and the scroll bar is put
    // back to its start, so that a position left from a longer list does not stay behind.
    if (offset < 0) {
        offset = 0;
        if (m_pVScroll->GetScrollCurrentPos() != 0) {
            m_pVScroll->SetScrollCurrentPos(0);
        }
    }
    m_nVirtualTop = ClampPosCoordinate(static_cast<std::int64_t>(offset));

    // First row in view: the first whose bottom passes the offset.
    m_nFirstViewRow = 0;
    m_nRowBase = 0;
    int y = 0;
    int firstTop = 0;
    bool found = false;
    for (int i = first; i < end; ++i) {
        const int bottom = ClampPosCoordinate(std::int64_t{y} + GetRowHeight(m_vecRowInfo[i]));
        // The comparison is strict, so a row that ends exactly at the offset is out of view. With
        // rows 20 high and an offset of 50 the bottoms are 20, 40 and 60: the third row is first
        // in view, its top is 40, and 10 of its pixels are scrolled away.
        if (bottom > m_nVirtualTop) {
            m_nFirstViewRow = i;
            firstTop = y;
            found = true;
            break;
        }
        y = bottom;
    }
    if (found) {
        // The top of the first row in view, measured down the unscrolled rows of the page.
        // DrawRows starts from it to place the check rectangles it records.
        m_nRowBase = firstTop;
    }
    // Last row in view: add heights until the rows fill the view.
    const int limit = m_rc.bottom + m_nVirtualTop - hb - m_nHeaderHeight - m_rc.top;
    int last = m_nFirstViewRow;
    int sum = firstTop;
    for (int i = m_nFirstViewRow; i < end; ++i) {
        last = i;
        sum = ClampPosCoordinate(std::int64_t{sum} + GetRowHeight(m_vecRowInfo[i]));
        // Strict again: rows that fill the view exactly let one more row into the range. When the
        // rows run out first, last stays on the final one.
        if (sum > limit) {
            break;
        }
    }
    m_nLastViewRow = std::clamp(last, 0, std::max(0, GetRowCount() - 1));
    int rowsHeight = 0;
    if (found) {
        for (int i = m_nFirstViewRow; i <= m_nLastViewRow; ++i) {
            rowsHeight = ClampPosCoordinate(std::int64_t{rowsHeight} + GetRowHeight(m_vecRowInfo[i]));
        }
    }
    // The image starts at the top of the first row in view, not at the top of the list, so its
    // height depends on the rows in view and not on how many the grid has.
    m_nImageHeight = m_nHeaderHeight + rowsHeight;
    // The pixels of the first row that lie above the view. The image holds this row whole, so each
    // translation between window and image below the header adds or takes off this amount.
    m_nPartialOffset = std::max(0, m_nVirtualTop - firstTop);
    if (!found) {
        // Nothing to show: an empty range.
        m_nFirstViewRow = 0;
        m_nLastViewRow = -1;
    }
}

// ---- The paint ---------------------------------------------------------------------------------

void CDuiGridCtrl::DrawControl(CDC& dc, CRect) {
    const int controlWidth = m_rc.right - m_rc.left;
    const int controlHeight = m_rc.bottom - m_rc.top;
    if (controlWidth <= 0 || controlHeight <= 0) {
        return;
    }
    ComputeOffsets();
    const int visibleWidth = std::max(0, VisibleWidth());
    const int contentWidth = std::max(GetTotalColumnsWidth(), visibleWidth);
    const int imageHeight = std::max(1, m_nImageHeight);
    // The fixed columns need a copy of their own only once the grid is scrolled sideways. At
    // offset 0 they already stand in their place within the scrolled part.
    const bool fixedOffset = m_nFixedColumnCount > 0 && m_nVirtualLeft > 0;
    const int hh = m_nHeaderHeight;
    int rowsHeight = controlHeight - hh;
    // When the columns are wider than the control, the row copy ends above a strip of
    // m_nScrollWidth pixels at the bottom.
    if (GetTotalColumnsWidth() > controlWidth) {
        rowsHeight -= m_nScrollWidth;
    }

    // The content each copy below reads, cut to what the target shows of the
    // grid. The fixed columns' copies are as wide as their columns turn out
    // to be once drawn; their piece takes the shown width, which holds them.
    const CRect shown = GetShownPart(dc);
    ShownPieces pieces;
    if (!shown.IsRectEmpty()) {
        const int left = std::max<int>(0, shown.left);
        const int right = std::min<int>(visibleWidth, shown.right);
        if (right > left) {
            // Window x becomes image x by adding the scroll offset. With an offset of 100 and
            // pixels 50 to 300 shown, the piece covers image columns 150 to 400.
            pieces.scrolledLeft = m_nVirtualLeft + left;
            pieces.scrolledRight = m_nVirtualLeft + right;
        }
        if (fixedOffset) {
            // Fixed columns do not scroll, so their window x is their image x and no offset is
            // added.
            pieces.fixedLeft = left;
            pieces.fixedRight = std::max<int>(left, shown.right);
        }
        pieces.headerTop = std::max<int>(0, shown.top);
        pieces.headerBottom = std::max(pieces.headerTop, std::min<int>(hh, shown.bottom));
        const int top = std::max<int>(hh, shown.top);
        const int bottom = std::min<int>(hh + std::max(0, rowsHeight), shown.bottom);
        if (bottom > top) {
            // Below the header, window y becomes image y by adding the hidden part of the first
            // row. With a header of 30, a partial offset of 10 and y shown from 0 to 200, the
            // rows' piece runs from 40 to 210, while the header's stays at 0 to 30.
            pieces.rowsTop = top + m_nPartialOffset;
            pieces.rowsBottom = bottom + m_nPartialOffset;
        }
    }
    // The picture is packed from up to four pieces: fixed columns left of scrolled ones, header
    // above rows. The fixed width is therefore the x at which the scrolled pieces begin, and the
    // header height the y at which the row pieces begin.
    const int fixedWidth = pieces.fixedRight - pieces.fixedLeft;
    const int scrolledWidth = pieces.scrolledRight - pieces.scrolledLeft;
    const int headerHeight = pieces.headerBottom - pieces.headerTop;
    const int shownRowsHeight = pieces.rowsBottom - pieces.rowsTop;

    // The picture is drawn again while m_bUpdate is false or when the shown pieces differ from
    // those it holds. The pieces do not name the first row: with rows 20 high, going from offset
    // 50 to 70 keeps the partial offset at 10 and can leave them equal, so such a scroll is told
    // by m_bUpdate alone.
    if (!m_bUpdate || pieces != m_paintedPieces) {
        m_paintedPieces = pieces;
        PrepareMemDC(dc, std::max(1, fixedWidth + scrolledWidth),
                     std::max(1, headerHeight + shownRowsHeight));
        m_memDC.SetViewportOrg(0, 0);
        {
            // Content past the image reads as nothing, as a copy from past a
            // picture's edge does.
            Gdiplus::Graphics clear(m_memDC.GetSafeHdc());
            // Source copy writes the zero pixels as they are. In the usual blending mode a colour
            // with alpha 0 would leave the old picture standing.
            clear.SetCompositingMode(Gdiplus::CompositingModeSourceCopy);
            FillArgb(clear, 0, 0, 0, std::max(1, fixedWidth + scrolledWidth),
                     std::max(1, headerHeight + shownRowsHeight));
        }
        // DrawHeader and DrawRows set these two again when a scrolled grid has fixed columns. Left
        // at 0, they make the copies at the end skip the fixed part. They keep their values
        // through paints that reuse the picture.
        m_nFixedHeaderRight = 0;
        m_nFixedRowRight = 0;
        // Cell controls are placed in the first pass only, since their place in the window does
        // not depend on the piece being drawn. The flag falls at the end of that pass.
        m_bFirstDrawPass = TRUE;
        const CRect image(0, 0, contentWidth, imageHeight);
        // A stretch of the image along one axis, from low up to but not including high, and the
        // coordinate in the picture at which it starts.
        struct Span {
            int low;
            int high;
            int place;
        };
        const Span columns[] = {{pieces.fixedLeft, pieces.fixedRight, 0},
                                {pieces.scrolledLeft, pieces.scrolledRight, fixedWidth}};
        const Span bands[] = {{pieces.headerTop, pieces.headerBottom, 0},
                              {pieces.rowsTop, pieces.rowsBottom, headerHeight}};
        // Each piece is drawn as the whole image would be, moved to its place
        // and cut to it. Nothing shown still draws once, for what drawing
        // records (check rectangles, cell controls, the fixed columns' ends).
        std::vector<std::pair<CRect, CPoint>> passes;
        for (const Span& column : columns) {
            for (const Span& band : bands) {
                const CRect piece(column.low, band.low, column.high, band.high);
                if (!piece.IsRectEmpty()) {
                    // The shift moves the low end of the stretch onto its place. A scrolled piece
                    // that starts at image x 150 and is stored at picture x 250 gets a shift of
                    // 100, and the drawing code goes on using image coordinates.
                    passes.emplace_back(piece, CPoint(column.place - column.low, band.place - band.low));
                }
            }
        }
        if (passes.empty()) {
            passes.emplace_back(CRect(0, 0, 0, 0), CPoint(0, 0));
        }
        // Far outside any coordinate drawn here. An empty rectangle at 0 would not do: the reach
        // tests allow a margin of two pixels, so whatever lies at the image's edge would still
        // count as reached and be drawn.
        constexpr int kNowhere = -(1 << 30);
        for (const auto& [piece, origin] : passes) {
            m_memDC.SetViewportOrg(origin.x, origin.y);
            CRect part;
            part.IntersectRect(&piece, &image);
            // A piece wholly past the image stays empty: its pass only records.
            m_rcDrawnPart = part.IsRectEmpty() ? CRect(kNowhere, kNowhere, kNowhere, kNowhere) : part;
            Gdiplus::Graphics graphics(m_memDC.GetSafeHdc());
            if (!part.IsRectEmpty()) {
                // The clip is given in image coordinates, as the shift is already set. It keeps a
                // pass from painting into the neighbouring pieces of the packed picture.
                graphics.SetClip(Gdiplus::Rect(part.left, part.top, part.Width(), part.Height()));
            }
            graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
            if (!part.IsRectEmpty()) {
                // The fills get a Graphics of their own, because GDI+ does not combine source copy
                // compositing with the ClearType hint set on the other one.
                Gdiplus::Graphics copy(m_memDC.GetSafeHdc());
                copy.SetClip(Gdiplus::Rect(part.left, part.top, part.Width(), part.Height()));
                copy.SetCompositingMode(Gdiplus::CompositingModeSourceCopy);
                FillArgb(copy, m_clrBk.GetColor(), m_nVirtualLeft, 0, visibleWidth, imageHeight);
                if (fixedOffset) {
                    // Once the grid is scrolled, the fill above starts at m_nVirtualLeft, so the
                    // fixed columns at the image's left edge need their own background.
                    FillArgb(copy, m_clrBk.GetColor(), 0, 0, m_nVirtualLeft, imageHeight);
                }
                // The window under the grid shows through at "bk-transparent": 0
                // shows it unchanged, 100 leaves the background colour alone.
                // Each blend covers only its part of this piece, so that it reads
                // only what the target holds.
                const auto blend = [&](const CRect& area, CPoint from) {
                    CRect cut;
                    if (cut.IntersectRect(&area, &part)) {
                        AlphaGradientV(m_memDC.GetSafeHdc(), dc.GetSafeHdc(),
                                       RECT{cut.left, cut.top, cut.right, cut.bottom},
                                       POINT{from.x + cut.left - area.left, from.y + cut.top - area.top},
                                       m_nBkTransparent, m_nBkTransparent);
                    }
                };
                blend(CRect(m_nVirtualLeft, 0, m_nVirtualLeft + visibleWidth, hh),
                      CPoint(m_rc.left, m_rc.top));
                // The rows' area starts below the hidden part of the first row, so that image y hh
                // + m_nPartialOffset takes the window's pixels from just under the header.
                blend(CRect(m_nVirtualLeft, hh + m_nPartialOffset, m_nVirtualLeft + visibleWidth,
                            m_nPartialOffset + controlHeight),
                      CPoint(m_rc.left, m_rc.top + hh));
                if (fixedOffset) {
                    // This area ends where the scrolled ones begin, at m_nVirtualLeft, so no pixel
                    // is blended twice.
                    blend(CRect(0, 0, std::min(m_nVirtualLeft, visibleWidth), imageHeight),
                          CPoint(m_rc.left, m_rc.top));
                }
            }
            // The header comes before the rows because DrawRows tests the cell controls against
            // m_nFixedHeaderRight, which DrawHeader records.
            if (hh > 0 && !m_vecColumnInfo.empty()) {
                DrawHeader(graphics, contentWidth);
            }
            DrawRows(graphics, contentWidth);
            // Separators go over the finished rows; drawn earlier, the row backgrounds would cover
            // them.
            DrawColumnSeparators(graphics, imageHeight);
            m_bFirstDrawPass = FALSE;
        }
        // The copies below name their source in picture coordinates, so the shift of the last pass
        // has to be gone.
        m_memDC.SetViewportOrg(0, 0);
        m_rcDrawnPart = image;
        // DrawRows has set the cell controls of the rows in view. This call deals with those of
        // the remaining rows, which may still be visible from an earlier scroll position.
        HideControlsOutsideView();
    }

    // Step 3: the image to the window, fixed columns over the scrolled ones.
    // Each copy takes what of it shows from its piece of the picture.
    const auto copy = [&](int x, int y, int width, int height, int sourceX, int sourceY, int pieceLeft,
                          int pieceTop, int placeX, int placeY) {
        CRect dest(x, y, x + std::max(0, width), y + std::max(0, height));
        if (!dest.IntersectRect(&dest, &shown)) {
            return;
        }
        dc.BitBlt(m_rc.left + dest.left, m_rc.top + dest.top, dest.Width(), dest.Height(), &m_memDC,
                  placeX + sourceX + dest.left - x - pieceLeft, placeY + sourceY + dest.top - y - pieceTop,
                  SRCCOPY);
    };
    if (hh > 0) {
        copy(0, 0, visibleWidth, hh, m_nVirtualLeft, 0, pieces.scrolledLeft, pieces.headerTop, fixedWidth, 0);
        // The fixed columns are copied second so that they cover scrolled ones that have moved
        // under them. The width is the end of the last fixed column, as recorded when the picture
        // was drawn.
        if (m_nFixedColumnCount > 0 && m_nFixedHeaderRight > 0) {
            copy(0, 0, m_nFixedHeaderRight, hh, 0, 0, pieces.fixedLeft, pieces.headerTop, 0, 0);
        }
    }
    if (rowsHeight > 0) {
        copy(0, hh, visibleWidth, rowsHeight, m_nVirtualLeft, hh + m_nPartialOffset, pieces.scrolledLeft,
             pieces.rowsTop, fixedWidth, headerHeight);
        if (m_nFixedColumnCount > 0 && m_nFixedRowRight > 0) {
            copy(0, hh, m_nFixedRowRight, rowsHeight, 0, hh + m_nPartialOffset, pieces.fixedLeft,
                 pieces.rowsTop, 0, headerHeight);
        }
    }
    // The edges and the pager are drawn straight onto the window after the copies, and at each
    // paint, because the picture does not contain them.
    DrawEdges(dc);
    if (IsPaging()) {
        DrawPager(dc);
    }
}

bool CDuiGridCtrl::ReachesDrawnPart(int low, int high) const {
    // A margin for pens and edges that reach a pixel past what they cover.
    return std::int64_t{high} + 2 > m_rcDrawnPart.left && std::int64_t{low} - 2 < m_rcDrawnPart.right;
}

bool CDuiGridCtrl::ReachesDrawnRows(int low, int high) const {
    return std::int64_t{high} + 2 > m_rcDrawnPart.top && std::int64_t{low} - 2 < m_rcDrawnPart.bottom;
}

void CDuiGridCtrl::DrawEdges(CDC& dc) {
    if (!m_bGridEdge && !m_bGridHeaderEdge) {
        return;
    }
    const int total = GetTotalColumnsWidth();
    const int visibleWidth = VisibleWidth();
    // The frame ends with the columns where they are narrower than the view, else at the view's
    // right side.
    const int right = m_rc.left + (total > visibleWidth ? visibleWidth : total);
    int bottom = m_rc.top + m_nHeaderHeight;
    // With the header edge alone the frame surrounds just the header. The grid edge extends it
    // over the rows, but not past the control: a header of 30 and rows of 200 in a control 400
    // high give a frame of 230.
    if (m_bGridEdge) {
        int fitting = 0;
        for (const GridRowInfo& row : m_vecRowInfo) {
            fitting += GetRowHeight(row);
        }
        const int height = m_nHeaderHeight + fitting;
        bottom = height < m_rc.bottom - m_rc.top ? m_rc.top + height : m_rc.bottom;
    }
    DrawSunkenEdge(dc, CRect(m_rc.left, m_rc.top, right, bottom));
}

// ---- Step 2a: the header -----------------------------------------------------------------------

void CDuiGridCtrl::DrawHeader(Gdiplus::Graphics& graphics, int contentWidth) {
    const int hh = m_nHeaderHeight;
    // A header outside the current piece still runs through the loops below, since they record the
    // check rectangle and the end of the fixed columns.
    const bool headerShows = ReachesDrawnRows(0, hh);
    if (headerShows && m_bHeaderBackColorSet) {
        FillArgb(graphics, m_clrHeaderBack.GetColor(), 0, 0, contentWidth, hh);
    } else if (headerShows && m_images[ImgHeader].image != nullptr) {
        Gdiplus::Image* image = m_images[ImgHeader].image;
        // The image is stretched over the whole content width in each pass and the clip takes the
        // slice, so slices drawn in separate passes join without a seam.
        graphics.DrawImage(image, Gdiplus::Rect(0, 0, contentWidth, hh), 0, 0,
                           static_cast<INT>(image->GetWidth()), static_cast<INT>(image->GetHeight()),
                           Gdiplus::UnitPixel);
    }
    const GridImageSlot& check = m_images[ImgCheck];
    int checkShift = 0;
    if (m_nHeaderCheck != -1 && check.image != nullptr) {
        const int y = ImageTop(hh, check.height, m_uVAlignment == 0x1000);
        // The frames are 0 for unchecked, 1 for unchecked under the pointer, 2 for checked and 4
        // for checked under the pointer. A state of -1 means that there is no check box.
        const int frame = m_nHeaderCheck == 1 ? (m_bHeaderCheckHover ? 4 : 2) : (m_bHeaderCheckHover ? 1 : 0);
        if (headerShows) {
            DrawFrame(graphics, check.image, frame, check.frameWidth, check.height, 0, y);
        }
        m_rcHeaderCheck = CRect(0, y, check.frameWidth, y + check.height);
        // The check box and a gap of 3 pixels push the first column's title to the right. Other
        // columns are not moved.
        checkShift = check.frameWidth + 3;
    }
    const int columns = GetColumnCount();
    // Group levels and spans, left to right.
    std::map<CString, int> levels;
    std::map<CString, std::pair<int, int>> spans;
    int x = 0;
    for (int i = 0; i < columns; ++i) {
        const GridColumnInfo& column = m_vecColumnInfo[i];
        // The width is asked for again in the drawing loop with the same x. Both loops must arrive
        // at the same edges, because a group label is drawn where a column's right edge equals the
        // end of the span found here.
        const int width = ResolvedColumnWidth(i, x);
        const int n = static_cast<int>(column.groupKeys.size());
        for (int k = 0; k < n; ++k) {
            const CString& key = column.groupKeys[k];
            int& level = levels[key];
            level = std::max(level, k + 1);
            auto found = spans.find(key);
            if (found == spans.end()) {
                spans[key] = {x, x + width};
            } else {
                found->second.second = x + width;
            }
        }
        x += width;
    }

    Gdiplus::StringFormat groupFormat(m_bEnableWrap ? 0 : kNoWrapFlags);
    groupFormat.SetAlignment(HorizontalOf(m_uAlignmentHeader, Gdiplus::StringAlignmentNear));
    groupFormat.SetLineAlignment(VerticalOf(m_uVAlignmentHeader, Gdiplus::StringAlignmentNear));
    const GridImageSlot& colsep = m_images[ImgColSep];
    const int sepWidth = colsep.image != nullptr ? colsep.frameWidth : 0;
    const bool headerLines = m_bHeaderRowSep && (m_clrSeperator.GetColor() >> 24) != 0;
    const Gdiplus::Pen linePen(Argb(m_clrSeperator.GetColor()), 1);

    x = 0;
    for (int i = 0; i < columns; ++i) {
        const GridColumnInfo& column = m_vecColumnInfo[i];
        const int width = ResolvedColumnWidth(i, x);
        const bool last = i == columns - 1;
        const int n = static_cast<int>(column.groupKeys.size());
        int titleLeft = x;
        int titleWidth = width;
        if (i == 0 && checkShift > 0) {
            titleLeft += checkShift;
            titleWidth -= checkShift;
        }
        // A column outside the part being drawn draws nothing but the group
        // labels that reach into that part.
        const bool columnShows =
            headerShows && ReachesDrawnPart(x + std::min(0, m_nLeftPadding),
                                            x + width + sepWidth + std::max(0, -m_nRightPadding));
        int L = 0;
        int band = hh;
        if (n > 0) {
            // The last key is the topmost group, and its level sets the number of bands: the
            // groups plus one for the title. With a header of 60 and two levels a band is 20 high:
            // key 1 starts at y 0, key 0 at y 20 and the title at y 40.
            L = levels[column.groupKeys[n - 1]];
            band = hh / (L + 1);
            for (int k = n - 1; k >= 0; --k) {
                const CString& key = column.groupKeys[k];
                const auto& span = spans[key];
                // A label spans several columns but is drawn by the column that ends its span, so
                // that its text is not painted repeatedly over itself.
                if (x + width != span.second ||
                    !(columnShows || (headerShows && ReachesDrawnPart(span.first, span.second + sepWidth)))) {
                    continue;
                }
                const int top = band * (n - 1 - k);
                // The whole key identifies the group, but just the part after the last comma is
                // shown. "North,Sales" and "South,Sales" are therefore two groups with spans of
                // their own, both labelled "Sales".
                const int comma = key.ReverseFind(L',');
                CString text;
                DWORD colour = 0;
                ParseGroupLabel(comma >= 0 ? key.Mid(comma + 1) : key, text, colour, m_clrHeader.GetColor());
                DrawString(graphics, text, m_fontTitle.get(),
                           Gdiplus::RectF(static_cast<float>(span.first), static_cast<float>(top),
                                          static_cast<float>(span.second - span.first),
                                          static_cast<float>(band - 1)),
                           groupFormat, colour);
                if (colsep.image != nullptr && !last) {
                    DrawFrame(graphics, colsep.image, 0, colsep.frameWidth, band - 1, span.second - 1, top);
                }
                if (m_bHeaderColumnSep && column.separatorMark == L"1" && !last) {
                    FillArgb(graphics, m_clrHeaderColumnSep.GetColor(), x + width - 1, top, sepWidth,
                             band - 1);
                }
            }
        }
        if (columnShows) {
            if (n > 0) {
                if (colsep.image != nullptr && !last) {
                    // Below its own groups the column's title takes all the bands that remain.
                    // With bands of 20, two levels and a single group here, the title and its
                    // separator start at y 20 and are 20 * 2 - 1 = 39 high.
                    DrawFrame(graphics, colsep.image, 0, colsep.frameWidth, band * (L - n + 1) - 1,
                              x + width - 1, band * n);
                }
                if (m_bHeaderColumnSep && column.separatorMark == L"1" && !last) {
                    FillArgb(graphics, m_clrHeaderColumnSep.GetColor(), x + width - 1, band * n, sepWidth,
                             band * (L - n + 1) - 1);
                }
                if (headerLines) {
                    for (int k = 0; k < n; ++k) {
                        // The line closes the band of the group above it: for a header of 60 and
                        // two levels, level 2 gives y 19 and level 1 gives y 39.
                        const int y = hh / (L + 1) * (L + 1 - levels[column.groupKeys[k]]) - 1;
                        graphics.DrawLine(&linePen, x, y, x + width, y);
                    }
                    // The bottom line follows the bands, not the header's height, which may leave
                    // a remainder: a header of 61 with three bands has it at 61 - 1 - 1 = 59.
                    const int y = hh - hh % (L + 1) - 1;
                    graphics.DrawLine(&linePen, x, y, x + width, y);
                }
            } else {
                if (colsep.image != nullptr && !last) {
                    DrawFrame(graphics, colsep.image, 0, colsep.frameWidth, hh - 1, x + width - 1, 0);
                }
                if (m_bHeaderColumnSep && column.separatorMark == L"1" && !last) {
                    FillArgb(graphics, m_clrHeaderColumnSep.GetColor(), x + width - 1, 0, sepWidth, hh - 1);
                }
                if (headerLines) {
                    graphics.DrawLine(&linePen, x, hh - 1, x + width, hh - 1);
                }
            }
        }

        // Title band of this column.
        const int bandTop = n > 0 ? band * n : 0;
        const int bandHeight = n > 0 ? band * (L - n + 1) - 1 : hh - 1;
        int markWidth = 0;
        if (columnShows && i == m_nSortColumn &&
            (m_nSortOrder == GRID_SORT_ASCENDING || m_nSortOrder == GRID_SORT_DESCENDING)) {
            const GridImageSlot& sort = m_images[ImgHeaderSort];
            if (sort.image != nullptr) {
                // The mark stands at the right end of the title, and its width is taken off the
                // text below so that the two do not overlap.
                markWidth = sort.frameWidth;
                const int y = bandTop + (bandHeight - sort.height) / 2 + 1;
                DrawFrame(graphics, sort.image, m_nSortOrder == GRID_SORT_ASCENDING ? 4 : 0, sort.frameWidth,
                          sort.height, titleLeft + titleWidth - markWidth, y);
            } else {
                markWidth = m_nFontTitleWidth;
                const int y = bandTop + (bandHeight - markWidth) / 2 + 1 - 3;
                DrawGridMark(graphics, static_cast<Gdiplus::REAL>(titleLeft + titleWidth - markWidth),
                             static_cast<Gdiplus::REAL>(y), static_cast<Gdiplus::REAL>(markWidth),
                             m_nSortOrder == GRID_SORT_ASCENDING ? 1 : 2, nullptr, nullptr);
            }
        }
        // A column colour of 0 stands for none and falls back to the header's.
        const DWORD colour = column.textColor != 0 ? column.textColor : m_clrHeader.GetColor();
        if (columnShows) {
            if (n > 0) {
                DrawString(graphics, column.title, m_fontTitle.get(),
                           Gdiplus::RectF(static_cast<float>(titleLeft), static_cast<float>(bandTop),
                                          static_cast<float>(titleWidth - markWidth),
                                          static_cast<float>(bandHeight)),
                           groupFormat, colour);
            } else {
                Gdiplus::StringFormat format;
                // With m_bUseHeaderAlign set, the title follows the alignment of the column's
                // cells; otherwise it uses the header alignment kept with the column.
                const int align = m_bUseHeaderAlign ? column.align : column.headerAlign;
                const int valign = m_bUseHeaderAlign ? column.valign : column.headerVAlign;
                format.SetAlignment(HorizontalOf(align, Gdiplus::StringAlignmentNear));
                format.SetLineAlignment(VerticalOf(valign, Gdiplus::StringAlignmentNear));
                DrawString(graphics, column.title, m_fontTitle.get(),
                           Gdiplus::RectF(
                               static_cast<float>(titleLeft + m_nLeftPadding), 0,
                               static_cast<float>(titleWidth - markWidth - m_nLeftPadding - m_nRightPadding),
                               static_cast<float>(hh - 1)),
                           format, colour);
            }
        }
        x += width;
        // Recorded whether or not the column was drawn, because the copy to the window needs the
        // end of the last fixed column even when the current piece does not contain it.
        if (m_nFixedColumnCount > 0 && m_nVirtualLeft > 0 && i == m_nFixedColumnCount - 1) {
            m_nFixedHeaderRight = x;
        }
    }
}

// ---- Step 2b: the rows -------------------------------------------------------------------------

void CDuiGridCtrl::DrawRows(Gdiplus::Graphics& graphics, int contentWidth) {
    if (m_nLastViewRow < m_nFirstViewRow) {
        return;
    }
    const int hh = m_nHeaderHeight;
    const bool middle = m_uVAlignment == 0x1000;
    const GridImageSlot& check = m_images[ImgCheck];
    const bool fixedOffset = m_nFixedColumnCount > 0 && m_nVirtualLeft > 0;
    const int scrollWidth = m_nScrollWidth;
    const GridImageSlot& sep = m_images[ImgSep];
    const int sepHeight = sep.image != nullptr ? sep.height : 0;

    Gdiplus::StringFormat baseFormat(m_bEnableWrap ? 0 : kNoWrapFlags);
    baseFormat.SetAlignment(HorizontalOf(m_uAlignment, Gdiplus::StringAlignmentNear));
    baseFormat.SetLineAlignment(VerticalOf(m_uVAlignment, Gdiplus::StringAlignmentNear));
    baseFormat.SetTrimming(Gdiplus::StringTrimmingEllipsisCharacter);
    // One format for each column, built once and indexed by the cell loop. A column without an
    // alignment of its own keeps the grid's.
    std::vector<Gdiplus::StringFormat> formats;
    formats.reserve(m_vecColumnInfo.size());
    for (const GridColumnInfo& column : m_vecColumnInfo) {
        Gdiplus::StringFormat format(baseFormat);
        if (column.align != kGridAlignUnset) {
            format.SetAlignment(HorizontalOf(column.align, Gdiplus::StringAlignmentNear));
        }
        if (column.valign != kGridAlignUnset) {
            format.SetLineAlignment(VerticalOf(column.valign, Gdiplus::StringAlignmentNear));
        }
        formats.push_back(format);
    }
    const Gdiplus::Font underlined(DuiSystem::GetDefaultFont(m_strFont).GetString(),
                                   static_cast<Gdiplus::REAL>(m_nFontWidth), Gdiplus::FontStyleUnderline,
                                   Gdiplus::UnitPixel);
    const DWORD hoverText = m_clrTextHover.GetColor();
    const DWORD downText = m_clrTextDown.GetColor();
    // Two vertical counters run side by side: y is the position in the image, rowBase the position
    // among the unscrolled rows of the page.
    int rowBase = m_nRowBase;

    int y = 0;
    for (int i = m_nFirstViewRow; i <= m_nLastViewRow; ++i) {
        ListCheckRect(i);
        GridRowInfo& row = m_vecRowInfo[i];
        const int h = GetRowHeight(row);
        const int top = hh + y;
        // A row outside the part being drawn records what it records and
        // draws nothing (its separator image may reach below it).
        const bool rowShows = ReachesDrawnRows(top, top + h + std::max(0, sepHeight));
        // 1. Background.
        if (rowShows) {
            // Hover wins over the pressed row, which wins over the row's own colour. A hover or
            // pressed colour of 0 counts as not set and lets the next choice through, and a row
            // without any colour shows the grid's background.
            if (i == m_nHoverRow && m_clrRowHover.GetColor() != 0) {
                FillArgb(graphics, m_clrRowHover.GetColor(), 0, top, contentWidth, h);
            } else if (i == m_nDownRow && m_clrRowCurrent.GetColor() != 0) {
                FillArgb(graphics, m_clrRowCurrent.GetColor(), 0, top, contentWidth, h);
            } else if (row.useBackColor) {
                FillArgb(graphics, row.backColor, 0, top, contentWidth, h);
            }
        }
        // 3. Check box.
        int x = 0;
        if (row.check != -1 && check.image != nullptr) {
            const int offset = ImageTop(h, check.height, middle);
            const bool hover = i == m_nHoverRow;
            const int frame = row.check == 1 ? (hover ? 4 : 2) : (hover ? 1 : 0);
            if (rowShows) {
                DrawFrame(graphics, check.image, frame, check.frameWidth, check.height, 0, offset + top);
            }
            // Kept in unscrolled row coordinates without the header, so the offset at which the
            // row was drawn does not enter into it. With rowBase 40, an offset of 5 and a box 16
            // high it runs from 45 to 61.
            row.rcCheck = CRect(0, offset + rowBase, check.frameWidth, offset + rowBase + check.height);
            x = check.frameWidth + 3;
        }
        // 4, 5. Row images.
        if (row.leftImage != nullptr) {
            const int offset = ImageTop(h, row.leftImageHeight, middle);
            if (rowShows) {
                graphics.DrawImage(row.leftImage.get(),
                                   Gdiplus::Rect(x, top + offset, row.leftImageWidth, row.leftImageHeight), 0,
                                   0, row.leftImageWidth, row.leftImageHeight, Gdiplus::UnitPixel);
            }
            x += row.leftImageWidth + 3;
        } else if (row.leftImageIndex != -1 && m_pImage != nullptr) {
            const int offset = ImageTop(h, m_sizeImage.cy, middle);
            if (rowShows) {
                DrawFrame(graphics, m_pImage, row.leftImageIndex, m_sizeImage.cx, m_sizeImage.cy, x,
                          top + offset);
            }
            x += m_sizeImage.cx + 3;
        }
        if (rowShows) {
            if (row.rightImage != nullptr) {
                const int offset = ImageTop(h, row.rightImageHeight, middle);
                // Placed from the right end of the content, not of the view, so the image scrolls
                // together with the columns.
                graphics.DrawImage(row.rightImage.get(),
                                   Gdiplus::Rect(contentWidth - row.rightImageWidth - 1, top + offset,
                                                 row.rightImageWidth, row.rightImageHeight),
                                   0, 0, row.rightImageWidth, row.rightImageHeight, Gdiplus::UnitPixel);
            } else if (row.rightImageIndex != -1 && m_pImage != nullptr) {
                const int offset = ImageTop(h, m_sizeImage.cy, middle);
                DrawFrame(graphics, m_pImage, row.rightImageIndex, m_sizeImage.cx, m_sizeImage.cy,
                          contentWidth - m_sizeImage.cx - 1, top + offset);
            }
        }
        // 6.
        if (m_nLeftPos != 0) {
            x = m_nLeftPos;
        }
        // 7. Cells.
        const int cells = static_cast<int>(std::min(row.items.size(), m_vecColumnInfo.size()));
        for (int j = 0; j < cells; ++j) {
            GridItemInfo& item = row.items[j];
            // A cell has a second line only when it has content and no link; a link takes the cell
            // for itself.
            const bool oneLine = item.content.IsEmpty() || !item.link.IsEmpty();
            int width = item.rc.Width();
            // A spanning cell takes the widths of the cells it covers, stopping at the row's last
            // one: widths of 50, 60 and 70 with a span of 3 give 180.
            for (int s = 1; s < item.span && j + s < cells; ++s) {
                width += row.items[j + s].rc.Width();
            }
            // In the first cell x already includes the check box and images, so it is taken off
            // the width to keep the right edge on the column. In a row 40 high a single line is 38
            // high, while the first of two is 18.
            Gdiplus::Rect area(x, top + 1, j == 0 ? width - x : width, oneLine ? h - 2 : h / 2 - 2);
            area.X += m_nLeftPadding;
            area.Width -= m_nLeftPadding + m_nRightPadding;
            if (area.X + area.Width > contentWidth) {
                area.Width -= scrollWidth;
            }
            // What the cell draws lies between its start and the end of its
            // text area or of its image.
            const int cellRight = std::max({area.X + area.Width, x + item.imageWidth, x + m_sizeImage.cx});
            const bool cellShows = rowShows && ReachesDrawnPart(std::min(x, area.X), cellRight);
            // A cell image sits at the cell's start, before the padding.
            if (item.image != nullptr) {
                const int offset = ImageTop(h, item.imageHeight, middle);
                if (cellShows) {
                    graphics.DrawImage(item.image.get(),
                                       Gdiplus::Rect(x, top + offset, item.imageWidth, item.imageHeight), 0,
                                       0, item.imageWidth, item.imageHeight, Gdiplus::UnitPixel);
                }
                // The text area shrinks even when nothing is drawn, because the cut flags and the
                // place of the cell controls depend on it.
                area.X += item.imageWidth + 3;
                area.Width -= item.imageWidth + 3;
            } else if (item.imageIndex != -1 && m_pImage != nullptr) {
                const int offset = ImageTop(h, m_sizeImage.cy, middle);
                if (cellShows) {
                    DrawFrame(graphics, m_pImage, item.imageIndex, m_sizeImage.cx, m_sizeImage.cy, x,
                              top + offset);
                }
                area.X += m_sizeImage.cx + 3;
                area.Width -= m_sizeImage.cx + 3;
            }
            DWORD colour = m_clrText.GetColor();
            // The order is hover, pressed row, cell, row, then the grid's text colour, and a value
            // of 0 passes the choice on in the first three.
            if (i == m_nHoverRow && hoverText != 0) {
                colour = hoverText;
            } else if (i == m_nDownRow && downText != 0) {
                colour = downText;
            } else if (item.textColor != 0) {
                colour = item.textColor;
            } else if (row.useTextColor) {
                colour = row.textColor;
            }
            // Text is measured again only when the font generation has moved on. A changed title
            // or content keeps its old width here unless its stored generation is changed as well.
            if (item.measuredFontGeneration != m_nFontGeneration) {
                item.titleWidth = PlainWidth(*m_fontBody, item.title);
                item.contentWidth = PlainWidth(*m_fontBody, item.content);
                item.measuredFontGeneration = m_nFontGeneration;
            }
            item.titleCut = area.Width < item.titleWidth ? TRUE : FALSE;
            item.contentCut = area.Width < item.contentWidth ? TRUE : FALSE;
            CString first = item.title;
            DWORD firstColour = colour;
            if (!item.link.IsEmpty()) {
                first = item.link;
                // A link takes the hover colour only while it is itself the hovered item.
                // Otherwise it uses the cell's or the grid's colour and ignores the colours of the
                // hovered, pressed or coloured row.
                if (i == m_nHoverRow && row.hoverItem == j) {
                    firstColour = hoverText;
                } else {
                    firstColour = item.textColor != 0 ? item.textColor : m_clrText.GetColor();
                }
            }
            const Gdiplus::RectF firstRect(area);
            if (cellShows) {
                // The title font comes first: it overrides the underline and uses the title colour
                // in place of the one worked out above, for links too.
                if (item.titleFont) {
                    DrawString(graphics, first, m_fontTitle.get(), firstRect, formats[j],
                               m_clrTitle.GetColor());
                } else {
                    DrawString(graphics, first, item.underline == 1 ? &underlined : m_fontBody.get(),
                               firstRect, formats[j], firstColour);
                }
            }
            if (!oneLine && cellShows) {
                // The second line starts just under the middle of the row. In a row 40 high it
                // begins 22 pixels below the first line's top and is 16 high.
                const Gdiplus::RectF second(static_cast<float>(area.X),
                                            static_cast<float>(area.Y + h / 2 + 2),
                                            static_cast<float>(area.Width), static_cast<float>(h / 2 - 4));
                DrawString(graphics, item.content, m_fontBody.get(), second, formats[j], colour);
            }
            // 10. Cell controls over the text area, in window coordinates.
            if (!item.controls.empty() && m_bFirstDrawPass) {
                int right = area.X + area.Width;
                const bool fixedColumn = j < m_nFixedColumnCount;
                // Image x becomes window x by adding the grid's left side and, for scrolled
                // columns, taking off the scroll offset. With the grid at 10 and an offset of 100,
                // a text area at 250 puts the control at 160, or at 260 in a fixed column.
                const int dx = fixedColumn ? m_rc.left : m_rc.left - m_nVirtualLeft;
                const int dy = m_rc.top - m_nPartialOffset;
                CRect place(area.X + dx, top + 1 + dy, right + dx, top + h - 1 + dy);
                const CRect rowArea(m_rc.left, m_rc.top + hh, m_rc.right, m_rc.bottom);
                bool show = false;
                // A control in a single cell is shown only when it fits wholly into the row area
                // and, in a scrolled column, starts to the right of the fixed ones; otherwise it
                // would draw over the header or over fixed cells. For a cell with a span of two or
                // more an overlap with the row area is enough.
                if (item.span < 2) {
                    show = place.left >= rowArea.left && place.right <= rowArea.right &&
                           place.top >= rowArea.top && place.bottom <= rowArea.bottom &&
                           (fixedColumn || m_nFixedHeaderRight <= 0 ||
                            place.left >= m_rc.left + m_nFixedHeaderRight);
                } else {
                    CRect overlap;
                    show = overlap.IntersectRect(&place, &rowArea) != FALSE;
                }
                for (CControlBase* control : item.controls) {
                    control->SetRect(place.left, place.top, place.right, place.bottom);
                    control->SetVisible(show ? TRUE : FALSE);
                    // The place and visibility just given to the control are noted along with it,
                    // so the record matches what the control was told.
                    m_cellPlaces[control] = CellPlace{place, show};
                }
            }
            // 11. Next x.
            const int next = item.rc.right + (j > 0 ? x - item.rc.left : 0);
            x = next;
            if (fixedOffset && j == m_nFixedColumnCount - 1) {
                // Each row that reaches the last fixed column sets this, and it becomes the width
                // of the fixed rows' copy. A row with fewer cells leaves the value alone.
                m_nFixedRowRight = x;
            }
        }
        // 8. Row separator.
        if (rowShows) {
            if (sep.image != nullptr) {
                graphics.DrawImage(sep.image, Gdiplus::Rect(0, top + h, contentWidth - 2, sep.height), 0, 0,
                                   static_cast<INT>(sep.image->GetWidth()), sep.height, Gdiplus::UnitPixel);
            } else if (m_clrSeperator.GetColor() != 0) {
                // The row separator colour replaces the general one only when row colours are
                // enabled and it is not 0. The line takes the last pixel of the row's own height.
                const DWORD colour = m_bEnableRowColor && m_clrRowSeperator != 0 ? m_clrRowSeperator
                                                                                 : m_clrSeperator.GetColor();
                FillArgb(graphics, colour, 0, top + h - 1, contentWidth - 2, 1);
            }
        }
        y += h;
        rowBase += h;
    }
}

// ---- Step 2c: column separators through the rows ------------------------------------------------

void CDuiGridCtrl::DrawColumnSeparators(Gdiplus::Graphics& graphics, int imageHeight) {
    const int columns = GetColumnCount();
    const GridImageSlot& colsep = m_images[ImgColSep];
    const GridImageSlot& data = m_images[ImgColSepData];
    const int height = imageHeight - m_nHeaderHeight;
    if (height <= 0) {
        return;
    }
    if (!ReachesDrawnRows(m_nHeaderHeight, imageHeight)) {
        return;
    }
    // The last column gets no separator, as in the header.
    for (int i = 0; i + 1 < columns; ++i) {
        const GridColumnInfo& column = m_vecColumnInfo[i];
        // On the column's last pixel, the same distance from the edge as the header's separators.
        const int x = column.rc.right - 1;
        if (!ReachesDrawnPart(x, x + std::max(colsep.frameWidth, 1))) {
            continue;
        }
        if (m_bColumnSep && colsep.image != nullptr) {
            DrawFrame(graphics, colsep.image, 0, colsep.frameWidth, height, x, m_nHeaderHeight);
        }
        if (m_bDataColumnSep && column.separatorMark == L"1") {
            const int sepWidth = colsep.image != nullptr ? colsep.frameWidth : 0;
            if (data.image != nullptr) {
                graphics.DrawImage(data.image, Gdiplus::Rect(x, m_nHeaderHeight, sepWidth, height), 0, 0,
                                   data.frameWidth, data.height, Gdiplus::UnitPixel);
            } else {
                FillArgb(graphics, m_clrDataColumnSep.GetColor(), x, m_nHeaderHeight, sepWidth, height);
            }
        }
    }
}

void CDuiGridCtrl::HideControlsOutsideView() {
    if (m_nCellControlCount == 0) {
        return;
    }
    // This goes through the rows of all pages, since a control may have been shown on a page that
    // is no longer current.
    for (int i = 0; i < GetRowCount(); ++i) {
        if (i >= m_nFirstViewRow && i <= m_nLastViewRow) {
            continue;
        }
        for (GridItemInfo& item : m_vecRowInfo[i].items) {
            for (CControlBase* control : item.controls) {
                control->SetVisible(FALSE);
                // The control keeps its rectangle, and only its visibility is recorded as gone.
                // DrawRows sets both when the row comes back into view.
                m_cellPlaces[control] = CellPlace{control->GetRect(), false};
            }
        }
    }
}

// ---- Step 4: the pager -------------------------------------------------------------------------

void CDuiGridCtrl::DrawPager(CDC& dc) {
    const COLORREF grey = RGB(0x80, 0x80, 0x80);
    const COLORREF light = RGB(0xC0, 0xC0, 0xC0);
    // Fills the button and draws its arrow: black when active, else grey with a light outline. The
    // button's area is painted afresh each time, so an arrow that turns inactive leaves nothing
    // black behind.
    const auto triangle = [&dc](const CRect& rect, bool up, bool active) {
        dc.FillSolidRect(&rect, grey);
        POINT points[3];
        if (up) {
            points[0] = POINT{rect.left + 1, rect.bottom - 3};
            points[1] = POINT{rect.right - 1, rect.bottom - 3};
            points[2] = POINT{(rect.left + rect.right) / 2, rect.top + 3};
        } else {
            points[0] = POINT{rect.left + 1, rect.top + 3};
            points[1] = POINT{rect.right - 1, rect.top + 3};
            points[2] = POINT{(rect.left + rect.right) / 2, rect.bottom - 3};
        }
        CPen pen(PS_SOLID, 1, active ? RGB(0, 0, 0) : light);
        CBrush brush(active ? RGB(0, 0, 0) : grey);
        CGdiObject* oldPen = dc.SelectObject(&pen);
        CGdiObject* oldBrush = dc.SelectObject(&brush);
        dc.Polygon(points, 3);
        // The old pen and brush go back before the new ones are destroyed at the end of the call,
        // because GDI does not delete an object that is still selected into a DC.
        dc.SelectObject(oldPen);
        dc.SelectObject(oldBrush);
    };
    triangle(m_rcPageButtons[0], true, m_nCurPage > 1);
    // The down arrow is active while rows remain after the current page. With 45 rows and 20 to a
    // page, page 2 leaves 5 and page 3 leaves -15.
    triangle(m_rcPageButtons[2], false, GetRowCount() - m_nPageRowSize * m_nCurPage >= 1);

    const CRect& text = m_rcPageButtons[1];
    dc.FillSolidRect(&text, RGB(0, 0, 0xFF));
    CFont font;
    font.CreateFont(16, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                    CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"微軟正黑體");
    CGdiObject* oldFont = dc.SelectObject(&font);
    dc.SetTextColor(RGB(0, 0xFF, 0));
    dc.SetBkMode(TRANSPARENT);
    CString page;
    page.Format(L"%d", m_nCurPage);
    int y = text.top;
    // The page number is written downwards, one digit to a line of m_nPagerLine pixels, and y ends
    // below the last digit. Page 12 takes two lines, and the character after the loop is centred
    // in the space that is left.
    for (int i = 0; i < page.GetLength(); ++i) {
        CRect line(text.left, y, text.right, y + m_nPagerLine);
        const wchar_t character = page[i];
        dc.DrawText(&character, 1, &line, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        y += m_nPagerLine;
    }
    CRect rest(text.left, y, text.right, text.bottom);
    dc.DrawText(L"頁", 1, &rest, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    // The font has to leave the DC before its destructor runs at the end of this method.
    dc.SelectObject(oldFont);
}

// ---- Children ----------------------------------------------------------------------------------

BOOL CDuiGridCtrl::DrawSubControls(CDC& dc, CRect rcUpdate) {
    // Drawing clears the marks of the children it draws.
    m_bChildrenMarked = FALSE;
    if (m_nCellControlCount == 0) {
        // Only the scroll bars: they draw straight onto the window's DC.
        const int saved = dc.SaveDC();
        CControlBaseFont::DrawSubControls(dc, rcUpdate);
        dc.RestoreDC(saved);
        return TRUE;
    }
    // The cell controls draw over a copy of the part of the grid the target
    // shows, which then goes back: what they draw outside the grid is cut.
    CRect visible;
    const int clip = dc.GetClipBox(&visible);
    // Without a clip box the whole area up to the grid's far corner counts as visible, so the
    // intersection below yields the grid itself.
    if (clip == ERROR) {
        visible = CRect(0, 0, m_rc.right, m_rc.bottom);
    }
    CRect shown;
    if (clip == NULLREGION || !shown.IntersectRect(&m_rc, &visible)) {
        shown.SetRectEmpty();
    }
    // Nothing shown still draws the controls, into one pixel.
    const CRect drawn = shown.IsRectEmpty() ? CRect(CPoint(m_rc.left, m_rc.top), CSize(1, 1)) : shown;
    // Made at every paint, and nested as deep as grids are: the target's
    // own pixels under the grid where its clip lets them all through, else
    // scratch memory reused from paint to paint (given back after the
    // bitmap).
    CScratchPicture scratch;
    CDC memory;
    memory.CreateCompatibleDC(&dc);
    CBitmap bitmap;
    bool inPlace = false;
    if (shown.IsRectEmpty()) {
        scratch.MakeBitmap(bitmap, dc, drawn.Width(), drawn.Height());
    } else {
        // The result tells whether the bitmap is the target's own memory. If so, both copies below
        // are skipped, as the controls draw straight into the target's pixels.
        inPlace = scratch.MakeInPlace(bitmap, dc, shown);
    }
    CGdiObject* previous = memory.SelectObject(static_cast<CGdiObject*>(&bitmap));
    // The controls draw in window coordinates while the bitmap starts at the drawn part's corner.
    // With that corner at x 50, window x 50 lands on bitmap x 0.
    memory.SetViewportOrg(-drawn.left, -drawn.top);
    // The controls draw over what the grid has already painted, so scratch memory needs those
    // pixels first, or the copy back would wipe the grid around the controls.
    if (!shown.IsRectEmpty() && !inPlace) {
        memory.BitBlt(shown.left, shown.top, shown.Width(), shown.Height(), &dc, shown.left, shown.top,
                      SRCCOPY);
    }
    const int saved = memory.SaveDC();
    CControlBaseFont::DrawSubControls(memory, rcUpdate);
    // The copy back relies on the origin set above and on an open clip, so whatever the children
    // changed in the DC has to be undone first.
    memory.RestoreDC(saved);
    if (!shown.IsRectEmpty() && !inPlace) {
        dc.BitBlt(shown.left, shown.top, shown.Width(), shown.Height(), &memory, shown.left, shown.top,
                  SRCCOPY);
    }
    // The bitmap leaves the DC before either is deleted, and it is deleted before the scratch
    // object gives back its memory at the end of the method.
    memory.SelectObject(previous);
    memory.DeleteDC();
    bitmap.DeleteObject();
    return TRUE;
}
