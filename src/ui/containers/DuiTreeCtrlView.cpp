// CDuiTreeCtrl painting and interaction: the shown nodes from the first to
// the last in view are rendered into the memory picture (content x across
// all columns, y from the first drawn node) only while it is marked stale,
// then copied to the window; the mouse, the wheel and the keys move the hover
// and current rows, expand and collapse nodes and report events.

#include <algorithm>
#include <cstdint>

#include "platform/gdiplus/Gdiplus.h"
#include "ui/containers/DuiListCtrl.h"
#include "ui/containers/DuiRowLink.h"
#include "ui/containers/DuiRowPaint.h"
#include "ui/containers/DuiRowScroll.h"
#include "ui/containers/DuiTreeCtrl.h"
#include "ui/controls/DuiScrollHorizontal.h"
#include "ui/controls/DuiScrollVertical.h"
#include "ui/toolkit/DuiImageDraw.h"
#include "ui/toolkit/DuiPosItem.h"
#include "ui/toolkit/DuiSystem.h"
#include "ui/toolkit/DuiTextMeasure.h"

using namespace DuiRowPaint;

// ---- Hit tests -------------------------------------------------------------------------------

BOOL CDuiTreeCtrl::PtInNodeRow(CPoint point, const TreeNodeInfo& node) const {
    // A hidden node keeps the row of an earlier layout, so the flag has to be tested before the
    // rectangle; otherwise a collapsed child could still answer for a place that another row now
    // takes.
    if (node.bHide) {
        return FALSE;
    }
    CRect rect = node.rcRow;
    // Rows are kept in content coordinates. Only the vertical scroll is taken off, so scrolling
    // sideways does not change which row is hit: with the control's top at 20 and the view
    // scrolled by 100, a row from 150 to 200 is tested from 70 to 120.
    rect.OffsetRect(m_rc.left, m_rc.top - m_nVirtualTop);
    return rect.PtInRect(point);
}

// Tests the rectangle that DrawNode writes while it paints, so the answer follows the box as last
// drawn. Unlike the row, the box moves with the horizontal scroll too.
BOOL CDuiTreeCtrl::PtInNodeCheck(CPoint point, const TreeNodeInfo& node) const {
    if (node.bHide) {
        return FALSE;
    }
    CRect rect = node.rcCheck;
    rect.OffsetRect(m_rc.left - m_nVirtualLeft, m_rc.top - m_nVirtualTop);
    return rect.PtInRect(point);
}

// TRUE over the toggle strip's cell of a node with children, and also over any of the node's
// items, whether or not that item is marked as a toggle. Callers use it as one test for both.
BOOL CDuiTreeCtrl::PtInNodeToggle(CPoint point, const TreeNodeInfo& node) const {
    if (node.bHide) {
        return FALSE;
    }
    const int unit = GetToggleUnit();
    if (m_pImageToggle != nullptr && unit > 0 && HasChildren(node.nId)) {
        // The cell is one unit wide at the node's indentation and takes the whole row height, not
        // just the image: at level 2 with a unit of 16 it runs from 32 to 48. DrawNode indents by
        // the same product, so the two must change together.
        const int x = GetNodeLevel(node.nId) * unit;
        CRect area(x, node.rcRow.top, x + unit, node.rcRow.bottom);
        area.OffsetRect(m_rc.left - m_nVirtualLeft, m_rc.top - m_nVirtualTop);
        if (area.PtInRect(point)) {
            return TRUE;
        }
    }
    return GetItemAt(point, node) != -1 ? TRUE : FALSE;
}

// Answers the index of the first item containing the point, or -1 when there is none or the node
// is hidden. When items overlap, the lower index wins.
int CDuiTreeCtrl::GetItemAt(CPoint point, const TreeNodeInfo& node) const {
    if (node.bHide) {
        return -1;
    }
    for (int j = 0; j < static_cast<int>(node.items.size()); ++j) {
        CRect rect = node.items[j].rcItem;
        // Item rectangles do not include the left position, so it is added here besides the scroll
        // offsets.
        rect.OffsetRect(m_nLeftPos + m_rc.left - m_nVirtualLeft, m_rc.top - m_nVirtualTop);
        if (rect.PtInRect(point)) {
            return j;
        }
    }
    return -1;
}

BOOL CDuiTreeCtrl::InToggleOrItems(CPoint point, const TreeNodeInfo& node) const {
    // The item half of the test is already inside PtInNodeToggle, which falls back to GetItemAt.
    return PtInNodeToggle(point, node);
}

// ---- Scroll mapping --------------------------------------------------------------------------

void CDuiTreeCtrl::ComputeOffsets() {
    // GetNodeCount includes the nodes still waiting to be placed, while the loop below indexes
    // m_vecNodes alone; without this call it could run past the vector's end.
    PlacePendingNodes();
    const int width = ContentWidth();
    const int controlHeight = m_rc.bottom - m_rc.top;
    const int picture = std::max(GetColumnsWidth(), width);
    const int hRange = m_pHScroll->GetScrollMaxRange();
    m_nVirtualLeft = 0;
    // A range below 1 leaves the view at the left edge and keeps the division away from zero.
    if (hRange >= 1) {
        // Maps the bar's position onto the hidden width: a picture of 1000 in a view of 600, with
        // the bar at 50 of 100, gives 400 * 50 / 100 = 200. The product is formed in double, so
        // large widths do not overflow an int.
        m_nVirtualLeft = std::max(0, static_cast<int>(static_cast<double>(picture - width) *
                                                      m_pHScroll->GetScrollCurrentPos() / hRange));
    }
    const int vRange = m_pVScroll->GetScrollMaxRange();
    m_nVirtualTop = 0;
    if (vRange >= 1) {
        // The same mapping for the height: content of 2000 in a control of 500, with the bar at 40
        // of 100, starts the view at 1500 * 40 / 100 = 600.
        m_nVirtualTop = ClampPosCoordinate(static_cast<double>(m_nContentHeight - controlHeight) *
                                           m_pVScroll->GetScrollCurrentPos() / vRange);
        // Content shorter than the control makes the product negative once the bar stands above 0:
        // 300 in 500 at 10 of 100 gives -20. The bar is reset along with the offset so that both
        // agree.
        if (m_nVirtualTop < 0) {
            m_nVirtualTop = 0;
            m_pVScroll->SetScrollCurrentPos(0);
        }
    }
    // The first node in view and the last: from the layout's running
    // bottoms when they stand for the rows, so a paint costs what the view
    // shows; otherwise by the rows as they stand.
    const std::int64_t viewBottom = std::int64_t{m_nVirtualTop} + controlHeight;
    // Both stay at -1 when no node is in view; DrawControl and EnsureNodeVisible test the first
    // one for that.
    m_nFirstViewRow = -1;
    m_nLastViewRow = -1;
    if (RowsSearchable()) {
        m_nFirstViewRow = FirstNodeEndingBelow(m_nVirtualTop);
        if (m_nFirstViewRow >= 0) {
            // The last row is the one that crosses the view's bottom. With bottoms at 50, 100, 150
            // and 200, a view from 60 to 140 gives index 1 as the first and index 2 as the last.
            m_nLastViewRow = FirstNodeEndingBelow(viewBottom);
        }
        // No row ends below the view, so the range closes at the last shown node. Hidden nodes
        // repeat the count before them, which is why the first match is wanted: counts of 1, 2, 2,
        // 3, 3 with 3 shown nodes give index 3, not the hidden node at 4.
        if (m_nFirstViewRow >= 0 && m_nLastViewRow < 0) {
            // The last shown node: where the shown count reaches its end.
            const auto last =
                std::lower_bound(m_vecNodeLayout.begin(), m_vecNodeLayout.end(), m_nShownCount,
                                 [](const NodeLayoutState& state, int shown) { return state.shown < shown; });
            m_nLastViewRow = static_cast<int>(last - m_vecNodeLayout.begin());
        }
        return;
    }
    // The same range found by walking: the first shown row that ends below the view's top opens
    // it, and each later shown row extends it until one ends below the view's bottom.
    for (int i = 0; i < GetNodeCount(); ++i) {
        const TreeNodeInfo& node = m_vecNodes[i];
        if (node.bHide) {
            continue;
        }
        if (m_nFirstViewRow < 0) {
            if (node.rcRow.bottom > m_nVirtualTop) {
                m_nFirstViewRow = i;
            } else {
                continue;
            }
        }
        m_nLastViewRow = i;
        if (node.rcRow.bottom > viewBottom) {
            break;
        }
    }
}

// A layout start at or past the node count means that no node waits for a new layout. The height
// tests matter because a negative height would let the bottoms fall, and the binary searches need
// them in ascending order.
bool CDuiTreeCtrl::RowsSearchable() const {
    return m_nLayoutFrom >= GetNodeCount() && m_nRowHeight >= 0 && m_nHeaderHeight >= 0;
}

// The y is 64 bits wide because the view's top plus its height can exceed an int. The comparison
// is strict, so a row ending exactly at the y is passed over: bottoms of 50, 100, 150 and a y of
// 100 give index 2.
int CDuiTreeCtrl::FirstNodeEndingBelow(std::int64_t y) const {
    // The bottoms grow with the shown nodes and stay with the hidden ones,
    // so the first node whose bottom passes the y is a shown node whose row
    // ends below it.
    const auto found = std::upper_bound(
        m_vecNodeLayout.begin(), m_vecNodeLayout.end(), y,
        [](std::int64_t value, const NodeLayoutState& state) { return value < state.bottom; });
    return found == m_vecNodeLayout.end() ? -1 : static_cast<int>(found - m_vecNodeLayout.begin());
}

// ---- Painting --------------------------------------------------------------------------------

void CDuiTreeCtrl::DrawControl(CDC& dc, CRect) {
    // Waiting nodes go into the flat vector first, since the offsets, the row range and the
    // drawing below all work by flat index.
    PlacePendingNodes();
    const int width = ContentWidth();
    const int controlHeight = m_rc.bottom - m_rc.top;
    if (width <= 0 || controlHeight <= 0) {
        return;
    }
    // Has to run before the stale test, which compares these offsets with those of the last
    // picture, and before m_nLastViewRow is used as an index.
    ComputeOffsets();
    if (m_nFirstViewRow < 0) {
        // Nothing shown: the window's own background stays.
        m_bPlacingHosted = TRUE;
        // With the first row at -1 no node counts as drawn, so the controls of every node are
        // hidden. The flag marks this as the paint's own doing, and PlacedHostedControls then
        // deals with what the controls reported meanwhile.
        HideControlsOfUndrawnNodes();
        m_bPlacingHosted = FALSE;
        PlacedHostedControls();
        return;
    }
    // The picture holds what the view shows: the view's width, and from the
    // view's top down to its bottom or to the end of the last row in view, so
    // that rows and columns far larger than the view cost no more to paint
    // than the view. Rows are drawn at their place in the content, moved by
    // the view's top left corner.
    const int columns = GetColumnsWidth();
    const std::int64_t shownBottom = m_vecNodes[m_nLastViewRow].rcRow.bottom;
    // From the view's top to the end of the last row, kept between 1 and the control's height: a
    // last row ending at 230 in a view that starts at 200 needs 30 lines. The subtraction is done
    // in 64 bits.
    const int pictureHeight =
        static_cast<int>(std::clamp<std::int64_t>(shownBottom - m_nVirtualTop, 1, controlHeight));

    // The memory picture holds only the part of that picture the target can
    // show (a tree reaching past its window keeps no more than the window);
    // the picture is drawn in its own coordinates all the same.
    const bool stale = !m_bUpdate || m_nPaintedTop != m_nVirtualTop || m_nPaintedLeft != m_nVirtualLeft;
    // The answer says whether the kept part needs drawing for its own reasons; a scrolled view or
    // a control marked for update forces the drawing further down whatever the answer is.
    bool redraw = PrepareShownFrames(dc, 1, CSize(width, pictureHeight));
    if (GetShownFramePart().IsRectEmpty()) {
        // Nothing shows, but the rows in view still place and show their
        // hosted controls: drawn into a pixel that is never copied.
        redraw = stale;
        // With no part to show, only a stale view leads to drawing, so repeated paints of a
        // covered tree do not place its hosted controls again each time.
        if (redraw) {
            PrepareMemDC(dc, 1, 1);
        }
    } else if (stale) {
        redraw = true;  // the kept part, for the view as it is now
    }

    if (redraw) {
        // Remembered for the next paint: a scroll that moves either offset makes the picture stale
        // even when nobody marked the control for update.
        m_nPaintedTop = m_nVirtualTop;
        m_nPaintedLeft = m_nVirtualLeft;
        if (!GetShownFramePart().IsRectEmpty()) {
            SelectShownFrame(0);
        }
        {
            // White goes in with source copy, replacing whatever the last paint left instead of
            // blending with it. The block ends this Graphics object before the next call uses the
            // same device context through its handle.
            Gdiplus::Graphics fill(m_memDC.GetSafeHdc());
            fill.SetCompositingMode(Gdiplus::CompositingModeSourceCopy);
            FillArgb(fill, 0xFFFFFFFFu, 0, 0, width, pictureHeight);
        }
        AlphaGradientV(m_memDC.GetSafeHdc(), dc.GetSafeHdc(), RECT{0, 0, width, pictureHeight},
                       POINT{m_rc.left, m_rc.top}, m_nBkTransparent, m_nBkTransparent);

        Gdiplus::Graphics graphics(m_memDC.GetSafeHdc());
        // Only x goes through the transform. DrawNode works with content x, but its y arrives
        // already relative to the view, so adding a vertical shift here would count the scroll
        // twice.
        graphics.TranslateTransform(static_cast<Gdiplus::REAL>(-m_nVirtualLeft), 0);
        graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
        const Gdiplus::Font titleFont(DuiSystem::GetDefaultFont(m_strFontTitle).GetString(),
                                      static_cast<Gdiplus::REAL>(m_nFontTitleWidth), m_fontTitleStyle,
                                      Gdiplus::UnitPixel);
        const Gdiplus::Font textFont(DuiSystem::GetDefaultFont(m_strFont).GetString(),
                                     static_cast<Gdiplus::REAL>(m_nFontWidth), m_fontStyle,
                                     Gdiplus::UnitPixel);
        Gdiplus::StringFormat format(m_bTextWrap ? 0 : kNoWrapFlags);
        format.SetAlignment(HorizontalOf(m_uAlignment));
        format.SetLineAlignment(VerticalOf(m_uVAlignment));
        format.SetTrimming(Gdiplus::StringTrimmingEllipsisWord);
        m_bPlacingHosted = TRUE;
        for (int i = m_nFirstViewRow; i <= m_nLastViewRow; ++i) {
            if (!m_vecNodes[i].bHide) {
                // The top is negative for a first row that is partly scrolled out: a row at 150 in
                // a view starting at 170 is drawn from -20 and cut by the picture's edge.
                DrawNode(graphics, i, m_vecNodes[i].rcRow.top - m_nVirtualTop, titleFont, textFont, format);
            }
        }
        // Runs inside the same flagged stretch as the row drawing, so that showing the controls of
        // drawn rows and hiding the others lead to one round of marking in PlacedHostedControls,
        // not one for each control.
        HideControlsOfUndrawnNodes();
        m_bPlacingHosted = FALSE;
        PlacedHostedControls();
    }
    ResetShownFrame();
    // The horizontal bar, when shown, keeps its own place at the bottom.
    const int copiedHeight = std::min(controlHeight - (columns > width ? m_nScrollWidth : 0), pictureHeight);
    const CRect& shown = GetShownFramePart();
    CRect copied(0, 0, width, copiedHeight);
    if (copiedHeight > 0 && copied.IntersectRect(&copied, &shown)) {
        // The memory picture starts at the kept part's corner, so the source is taken relative to
        // that part and the target relative to the control. A part starting at x = 100 is read
        // from 0 and copied to 100 right of the control's left edge.
        dc.BitBlt(m_rc.left + copied.left, m_rc.top + copied.top, copied.Width(), copied.Height(), &m_memDC,
                  copied.left - shown.left, copied.top - shown.top, SRCCOPY);
    }
}

// Draws one row from left to right, with x as the running edge that each element pushes on. It
// also writes to the node: the check rectangle, the items' cut flags and the places of hosted
// controls come from here, so hit tests and tips depend on the last paint.
void CDuiTreeCtrl::DrawNode(Gdiplus::Graphics& graphics, int index, int top, const Gdiplus::Font& titleFont,
                            const Gdiplus::Font& textFont, const Gdiplus::StringFormat& format) {
    TreeNodeInfo& node = m_vecNodes[index];
    const int R = node.rcRow.Height();
    const int width = ContentWidth();
    const int picture = std::max(GetColumnsWidth(), width);
    const int unit = GetToggleUnit();
    const int level = GetNodeLevel(node.nId);
    const bool hover = index == m_nHoverRow;
    const bool current = index == m_nDownRow;
    const bool middle = m_uVAlignment == 0x1000;
    const auto imageTop = [R, middle](int imageHeight) { return ImageTop(R, imageHeight, middle); };

    // 1. Toggle.
    int x = 0;
    if (m_pImageToggle != nullptr) {
        // Indentation applies whether or not a toggle is drawn. With a unit of 16, a level 2 node
        // starts at 32 without children and at 48 with them, after its toggle.
        x = level * unit;
        if (HasChildren(node.nId) || level == 0) {
            // Collapsed nodes use frame 0, or 1 under the mouse; open ones use 3, or 4 under the
            // mouse.
            const int frame = (hover ? 1 : 0) + (node.bCollapse ? 0 : 3);
            DrawFrame(graphics, m_pImageToggle.get(), frame, unit, m_sizeToggle.cy, x,
                      top + (R - m_sizeToggle.cy) / 2);
            x += unit;
        }
    }
    // 2. Background.
    if (hover && m_clrRowHover.GetColor() != 0) {
        // At most one fill is made, in the order hover, current, the node's own colour; a hover or
        // current colour of zero counts as unset and lets the next one through. The fill starts at
        // x, so the indentation and the toggle keep the background behind them.
        FillArgb(graphics, m_clrRowHover.GetColor(), x, top, picture - x, R);
    } else if (current && m_clrRowCurrent.GetColor() != 0) {
        FillArgb(graphics, m_clrRowCurrent.GetColor(), x, top, picture - x, R);
    } else if (node.bRowBackColor) {
        FillArgb(graphics, node.clrBack, x, top, picture - x, R);
    }
    // 4. Check box. Its hit rectangle follows the box as drawn, so that a
    // top-level node without children (whose toggle still shows) is checked
    // where its box is seen.
    if (node.nCheck != -1 && m_pImageCheckBox != nullptr) {
        const int c = imageTop(m_sizeCheck.cy);
        // Frames 0 and 1 are the unchecked box without and with hover, 2 and 4 the checked one.
        // Any state other than 1 is drawn as unchecked.
        const int frame = node.nCheck == 1 ? (hover ? 4 : 2) : (hover ? 1 : 0);
        DrawFrame(graphics, m_pImageCheckBox.get(), frame, m_sizeCheck.cx, m_sizeCheck.cy, x, top + c);
        // Kept in content coordinates, from the row's own top and not from the view-relative one,
        // because PtInNodeCheck takes the scroll off itself. A row at 400 with the box 17 down
        // stores 417 wherever the view stands.
        node.rcCheck = CRect(x, node.rcRow.top + c, x + m_sizeCheck.cx, node.rcRow.top + c + m_sizeCheck.cy);
        x += m_sizeCheck.cx + 3;
    }
    // 5. Left image.
    if (node.pImage != nullptr) {
        // An image of the node's own takes precedence over an index into the control's shared
        // strip; either one moves the running edge by its width and a gap of 3.
        graphics.DrawImage(node.pImage.get(), x, top + imageTop(node.sizeImage.cy),
                           static_cast<int>(node.sizeImage.cx), static_cast<int>(node.sizeImage.cy));
        x += node.sizeImage.cx + 3;
    } else if (node.nImageIndex != -1 && m_pImage != nullptr) {
        DrawFrame(graphics, m_pImage, node.nImageIndex, m_sizeImage.cx, m_sizeImage.cy, x,
                  top + imageTop(m_sizeImage.cy));
        x += m_sizeImage.cx + 3;
    }
    // 6. Right image.
    if (node.pRightImage != nullptr) {
        // Placed from the right edge of the full picture, not of the view, so it scrolls sideways
        // with the columns. It takes no room from the items.
        graphics.DrawImage(node.pRightImage.get(), picture - node.sizeRightImage.cx - 1,
                           top + imageTop(node.sizeRightImage.cy), static_cast<int>(node.sizeRightImage.cx),
                           static_cast<int>(node.sizeRightImage.cy));
    } else if (node.nRightImageIndex != -1 && m_pImage != nullptr) {
        DrawFrame(graphics, m_pImage, node.nRightImageIndex, m_sizeImage.cx, m_sizeImage.cy,
                  picture - m_sizeImage.cx - 1, top + imageTop(m_sizeImage.cy));
    }
    // 7. Items.
    int X = m_nLeftPos != 0 ? m_nLeftPos : x;
    // The first item starts after the images, or at the left position when one is set, but the
    // next always starts at the first item's right edge. Later columns therefore line up whatever
    // the node's depth: with a first item ending at 200 and a second 80 wide, the second runs from
    // 200 to 280 at every level.
    for (int j = 0; j < static_cast<int>(node.items.size()); ++j) {
        TreeItemInfo& item = node.items[j];
        const bool twoLines = !item.strContent.IsEmpty() && item.strLink.IsEmpty();
        int boxLeft = X;
        // Only the first item loses the room taken by indentation, toggle and images: a width of
        // 200 with X at 48 leaves 152 for it.
        int boxWidth = item.rcItem.Width() - (j == 0 ? X : 0);
        // An item reaching past the picture's right edge gives up the width of a scroll bar.
        if (X + boxWidth > picture) {
            boxWidth -= m_nScrollWidth;
        }
        // A row of 50 gives 48 for a single line, or 23 for the first of two. An item with a link
        // counts as a single line even when it has content.
        const int boxHeight = (twoLines ? R / 2 : R) - 2;
        // Image.
        int moved = 0;
        // An image with more than one frame is a toggle strip and is left to the toggle step
        // below.
        if (item.pImage != nullptr && item.nImageCount <= 1) {
            graphics.DrawImage(item.pImage.get(), X, top + imageTop(item.nImageHeight), item.nImageWidth,
                               item.nImageHeight);
            moved = item.nImageWidth + 3;
        } else if (item.nImageIndex != -1 && m_pImage != nullptr) {
            DrawFrame(graphics, m_pImage, item.nImageIndex, m_sizeImage.cx, m_sizeImage.cy, X,
                      top + imageTop(m_sizeImage.cy));
            moved = m_sizeImage.cx + 3;
        }
        boxLeft += moved;
        boxWidth -= moved;
        // Toggle item.
        if (item.bCollapse) {
            if (item.pImage != nullptr && item.nImageCount > 1) {
                // The first half of the strip is for the collapsed state and the second for the
                // open one: with 4 frames, an open node under the mouse shows 1 + 2 = 3.
                const int frame = (hover ? 1 : 0) + (node.bCollapse ? 0 : item.nImageCount / 2);
                DrawFrame(graphics, item.pImage.get(), frame, item.nImageWidth, item.nImageHeight, X + moved,
                          top + (R - item.nImageHeight) / 2);
            } else if (m_pImageCollapse != nullptr) {
                const int frame = (hover ? 1 : 0) + (node.bCollapse ? 0 : 4);
                DrawFrame(graphics, m_pImageCollapse.get(), frame, m_sizeCollapse.cx, m_sizeCollapse.cy,
                          X + moved, top + (R - m_sizeCollapse.cy) / 2);
            }
        }
        // Colour.
        DWORD colour = m_clrText.GetColor();
        // The order is hover, current, the item's colour, the row's colour, then the control's
        // default. For the first three, zero means unset.
        if (hover && m_clrTextHover.GetColor() != 0) {
            colour = m_clrTextHover.GetColor();
        } else if (current && m_clrTextDown.GetColor() != 0) {
            colour = m_clrTextDown.GetColor();
        } else if (item.clrText != 0) {
            colour = item.clrText;
        } else if (node.bRowColor) {
            colour = node.clrText;
        }
        CString text = item.strTitle;
        if (!item.strLink.IsEmpty()) {
            text = item.strLink;
            // A link ignores the current and row colours and takes the hover colour only while the
            // mouse is on this very item, not just anywhere on the row.
            colour = (hover && node.nHoverItem == j) ? m_clrTextHover.GetColor()
                     : item.clrText != 0             ? item.clrText
                                                     : m_clrText.GetColor();
        }
        // Cut flags and texts.
        item.bNeedTitleTip = PlainWidth(textFont, item.strTitle) > boxWidth ? TRUE : FALSE;
        // Both flags are measured against the box left after the image and the bar are taken off.
        // UpdateItemTip reads them, so an item offers a tip for cut text only once it has been
        // painted.
        item.bNeedContentTip = PlainWidth(textFont, item.strContent) > boxWidth ? TRUE : FALSE;
        const Gdiplus::RectF box(static_cast<float>(boxLeft), static_cast<float>(top + 1),
                                 static_cast<float>(boxWidth), static_cast<float>(boxHeight));
        // Text in the title font keeps the title colour under hover and in the current row.
        if (item.bUseTitleFont) {
            DrawString(graphics, text, &titleFont, box, format, m_clrTitle.GetColor());
        } else {
            DrawString(graphics, text, &textFont, box, format, colour);
        }
        if (twoLines) {
            // With a row of 50 the first line starts at 1 and the second at 1 + 25 + 2 = 28, with
            // a height of 21, ending 1 above the row's end.
            DrawString(graphics, item.strContent, &textFont,
                       Gdiplus::RectF(box.X, box.Y + R / 2 + 2, box.Width, static_cast<float>(R / 2 - 4)),
                       format, colour);
        }
        // Hosted controls over the item, in window coordinates.
        if (!item.vecControl.empty()) {
            CRect place(X, top + 1, boxLeft + boxWidth, top + R - 1);
            // The top is already relative to the view, so only the horizontal scroll is taken off
            // here.
            place.OffsetRect(m_rc.left - m_nVirtualLeft, m_rc.top);
            for (CControlBase* control : item.vecControl) {
                control->GetPosRectIn(place.left, place.top, place.right, place.bottom);
                const CRect rect = control->GetRect();
                // A control cut by the control's top or bottom edge is hidden whole. The test
                // reads the rectangle back after the placing, as the control may not fill the
                // place it was given.
                ShowHosted(control, rect.top >= m_rc.top && rect.bottom <= m_rc.bottom);
            }
        }
        // Next item start.
        X = j == 0 ? item.rcItem.right : X + item.rcItem.Width();
    }
    // 8. Separator.
    if (m_pImageSeperator != nullptr) {
        // Stretched over the picture's width less 2, starting right below the row.
        graphics.DrawImage(m_pImageSeperator.get(),
                           Gdiplus::Rect(0, top + R, picture - 2, static_cast<int>(m_sizeSeperator.cy)), 0, 0,
                           static_cast<int>(m_sizeSeperator.cx), static_cast<int>(m_sizeSeperator.cy),
                           Gdiplus::UnitPixel);
    }
}

void CDuiTreeCtrl::HideControlsOfUndrawnNodes() {
    // Only the controls shown are hidden: each hiding reports to the tree,
    // and hiding every hidden control of every node at each paint made a
    // paint cost the square of the nodes.
    for (int i = 0; i < GetNodeCount(); ++i) {
        // The first test matters when nothing is in view: the range is then -1 to -1, and no node
        // is spared.
        if (m_nFirstViewRow >= 0 && i >= m_nFirstViewRow && i <= m_nLastViewRow) {
            continue;
        }
        HideNodeControls(m_vecNodes[i]);
    }
}

// ---- Mouse -----------------------------------------------------------------------------------

BOOL CDuiTreeCtrl::OnControlMouseMove(UINT, CPoint point) {
    PlacePendingNodes();
    if (m_vecNodes.empty()) {
        return FALSE;
    }
    const int previousHover = m_nHoverRow;
    if (!DuiPtInRect(this, point)) {
        // Leaving the tree clears the hover row only; the current row stays. TRUE is answered just
        // once, as later moves outside find no hover left to clear.
        m_nHoverRow = -1;
        if (previousHover != -1) {
            UpdateControl(TRUE);
            return TRUE;
        }
        return FALSE;
    }
    if (m_nHoverRow >= 0 && m_nHoverRow < GetNodeCount()) {
        TreeNodeInfo& node = m_vecNodes[m_nHoverRow];
        // Still on the same row: answered here without a walk over the nodes, with a repaint only
        // when the item under the mouse changed.
        if (PtInNodeRow(point, node)) {
            const int item = GetItemAt(point, node);
            if (item != node.nHoverItem) {
                node.nHoverItem = item;
                UpdateControl(TRUE);
            }
            UpdateItemTip(m_nHoverRow);
            return FALSE;
        }
        // The old row is given up before the others are tried, while previousHover still holds it
        // so that the branches below can tell that the picture has to change.
        m_nHoverRow = -1;
    }
    if (m_nDownRow >= 0 && m_nDownRow < GetNodeCount()) {
        TreeNodeInfo& node = m_vecNodes[m_nDownRow];
        if (PtInNodeRow(point, node)) {
            const int item = GetItemAt(point, node);
            const bool changed = item != node.nHoverItem || previousHover != -1;
            node.nHoverItem = item;
            // The current row never becomes the hover row as well. PressOrRightPress relies on
            // this: presses on the current row reach its second branch because the hover index is
            // -1.
            m_nHoverRow = -1;
            UpdateItemTip(m_nDownRow);
            if (changed) {
                UpdateControl(TRUE);
            }
            return changed ? TRUE : FALSE;
        }
    }
    // Reached when the mouse is on neither the hover row nor the current one. The hover moves to
    // the row found here; its tip follows with the next move inside that row.
    for (int i = 0; i < GetNodeCount(); ++i) {
        TreeNodeInfo& node = m_vecNodes[i];
        if (PtInNodeRow(point, node)) {
            const int item = GetItemAt(point, node);
            const bool changed = i != previousHover || item != node.nHoverItem;
            m_nHoverRow = i;
            node.nHoverItem = item;
            if (changed) {
                UpdateControl(TRUE);
            }
            return changed ? TRUE : FALSE;
        }
    }
    // No row lies under the mouse, for example below the last one; a repaint is needed only when a
    // row has just lost its hover.
    if (previousHover != m_nHoverRow) {
        UpdateControl(TRUE);
        return TRUE;
    }
    return FALSE;
}

// Shared by both buttons. The left one passes TRUE for requireNoItems and so does not act on a
// hover row that has items; the right one does. The message carries the node's id and the item
// index, -1 for none.
BOOL CDuiTreeCtrl::PressOrRightPress(CPoint point, UINT message, BOOL requireNoItems) {
    PlacePendingNodes();
    if (m_vecNodes.empty()) {
        return FALSE;
    }
    // Taken before any row is tested, since the arrow keys in OnControlKeyDown work only while the
    // tree has the focus.
    SetWindowFocus();
    if (m_nHoverRow >= 0 && m_nHoverRow < GetNodeCount()) {
        TreeNodeInfo& node = m_vecNodes[m_nHoverRow];
        // Check boxes, toggles and items of the hover row are left alone here, because
        // OnControlLButtonUp acts on them when the button is released.
        if (!PtInNodeRow(point, node) || PtInNodeCheck(point, node) || InToggleOrItems(point, node)) {
            return FALSE;
        }
        node.nHoverItem = GetItemAt(point, node);
        if (m_nHoverRow == m_nDownRow || (requireNoItems && !node.items.empty())) {
            return FALSE;
        }
        // Copied out before the message goes, so that nothing after it needs the node reference,
        // which a handler that adds nodes could leave dangling.
        const int id = node.nId;
        const int item = node.nHoverItem;
        if (m_bEnableDownRow) {
            // The current row changes before the message is sent, so a handler asking for it
            // already gets the new one. The hover is cleared to keep the two rows apart.
            m_nDownRow = m_nHoverRow;
            m_nHoverRow = -1;
        }
        SendMessage(message, static_cast<WPARAM>(id), static_cast<LPARAM>(item));
        UpdateControl(TRUE);
        return TRUE;
    }
    if (m_nDownRow >= 0 && m_nDownRow < GetNodeCount()) {
        TreeNodeInfo& node = m_vecNodes[m_nDownRow];
        // A press on the row that is already current changes no row but still reports, with the
        // item under the mouse; OnControlEvent needs that index to find a link's action.
        if (PtInNodeRow(point, node) && !PtInNodeCheck(point, node)) {
            node.nHoverItem = GetItemAt(point, node);
            SendMessage(message, static_cast<WPARAM>(node.nId), static_cast<LPARAM>(node.nHoverItem));
            return TRUE;
        }
    }
    return FALSE;
}

BOOL CDuiTreeCtrl::OnControlLButtonDown(UINT, CPoint point) {
    return PressOrRightPress(point, MSG_BUTTON_DOWN, TRUE);
}

BOOL CDuiTreeCtrl::OnControlRButtonDown(UINT, CPoint point) {
    return PressOrRightPress(point, MSG_MOUSE_RDOWN, FALSE);
}

BOOL CDuiTreeCtrl::OnControlLButtonUp(UINT, CPoint point) {
    PlacePendingNodes();
    int row = -1;
    // The hover row comes first; the current row is used when there is no hover, which is the
    // normal state while the mouse is over the current row.
    if (m_nHoverRow >= 0 && m_nHoverRow < GetNodeCount()) {
        row = m_nHoverRow;
    } else if (m_nDownRow >= 0 && m_nDownRow < GetNodeCount()) {
        row = m_nDownRow;
    }
    if (row < 0) {
        return FALSE;
    }
    TreeNodeInfo& node = m_vecNodes[row];
    if (!PtInNodeRow(point, node)) {
        return FALSE;
    }
    if (PtInNodeCheck(point, node)) {
        // Only this node's box changes: checks do not pass to children or
        // parents.
        node.nCheck = node.nCheck == 1 ? 0 : 1;
        // Sent once the new state is stored, with the node's id and that state: a box at 0 reports
        // 1, and the next click reports 0.
        SendMessage(kMsgRowCheckChange, static_cast<WPARAM>(node.nId), static_cast<LPARAM>(node.nCheck));
        UpdateControl(TRUE);
        return TRUE;
    }
    if (InToggleOrItems(point, node)) {
        node.bCollapse = node.bCollapse ? FALSE : TRUE;
        // The flag is changed directly in the record, without marking the node as changed, so the
        // layout has to run from the first node to give the descendants their new hidden flags and
        // rows.
        LayoutNodes();
        return TRUE;
    }
    return FALSE;
}

BOOL CDuiTreeCtrl::OnControlLButtonDblClk(UINT, CPoint point) {
    PlacePendingNodes();
    // Rows scrolled out of view still have places above or below the control, so the point is
    // checked against the control before any row is.
    if (!DuiPtInRect(this, point)) {
        return FALSE;
    }
    for (const TreeNodeInfo& node : m_vecNodes) {
        if (PtInNodeRow(point, node) && !PtInNodeCheck(point, node) && !InToggleOrItems(point, node)) {
            // The loop ends right after the message, so a handler that changes the tree does not
            // leave it walking a changed vector.
            SendMessage(MSG_BUTTON_DBLCLK, static_cast<WPARAM>(node.nId), static_cast<LPARAM>(-1));
            return TRUE;
        }
    }
    return FALSE;
}

// ---- Wheel and keys --------------------------------------------------------------------------

BOOL CDuiTreeCtrl::ScrollByRows(UINT direction, int rows) {
    // Nothing to scroll when all shown rows fit: 10 rows of 50 in a control of 500 answer FALSE.
    // The product is formed in 64 bits, as many rows could overflow an int.
    if (std::int64_t{m_nShownCount} * m_nRowHeight <= m_rc.bottom - m_rc.top) {
        return FALSE;
    }
    // Direction 1 moves towards higher positions, any other value back. A repaint is asked for
    // only when the bar reports a move, but the answer is TRUE even at either end.
    if (m_pVScroll->ScrollRows(direction == 1 ? rows : -rows)) {
        UpdateControl(TRUE);
    }
    return TRUE;
}

BOOL CDuiTreeCtrl::OnControlScroll(BOOL, UINT direction, CPoint, UINT steps) {
    // A step count of zero still moves one row.
    return ScrollByRows(direction, std::max(1, static_cast<int>(steps)));
}

BOOL CDuiTreeCtrl::OnControlScrollStep(UINT, UINT direction, CPoint) {
    return ScrollByRows(direction, 1);
}

BOOL CDuiTreeCtrl::OnControlKeyDown(UINT key, UINT repeat, UINT modifier) {
    PlacePendingNodes();
    if ((key == VK_UP || key == VK_DOWN) && IsFocusControl() && m_bEnableDownRow && modifier == 0) {
        // Moves through the flat order, hidden nodes included. From -1, Down goes to the first
        // node; at either end the key is still answered with TRUE but nothing changes.
        if (key == VK_UP && m_nDownRow > 0) {
            --m_nDownRow;
        } else if (key == VK_DOWN && m_nDownRow < GetNodeCount() - 1) {
            ++m_nDownRow;
        } else {
            return TRUE;
        }
        // Opens the ancestors of the new current row, so Down on a collapsed node moves to its
        // first child and shows it. A node with children that is reached this way is opened too.
        EnsureNodeVisible(m_vecNodes[m_nDownRow].nId);
        UpdateControl(TRUE);
        return TRUE;
    }
    return CDuiPanel::OnControlKeyDown(key, repeat, modifier);
}

// Opens the way to the node, lays the tree out, then scrolls only if needed. Answers 0 for an
// unknown id and 1 otherwise, whether or not the view moved.
int CDuiTreeCtrl::EnsureNodeVisible(int nodeId, BOOL) {
    // 1. Its ancestors, and the node itself when it has children, open.
    int index = FindNodeIndex(nodeId);
    if (index < 0) {
        return 0;
    }
    if (HasChildren(nodeId)) {
        m_vecNodes[index].bCollapse = FALSE;
    }
    // Climbs by parent id until one is not found, as above a top-level node. The guard bounds the
    // climb by the node count, so parent ids that form a loop cannot keep it running.
    for (int guard = 0; index >= 0 && guard <= GetNodeCount(); ++guard) {
        index = FindNodeIndex(m_vecNodes[index].nParentId);
        if (index >= 0) {
            m_vecNodes[index].bCollapse = FALSE;
        }
    }
    // Opening nodes moves the rows below them and changes the content height, so the layout must
    // come before the offsets and rows are read.
    LayoutNodes();
    // 2. Where the node stands now.
    const int i = FindNodeIndex(nodeId);
    const int controlHeight = m_rc.bottom - m_rc.top;
    ComputeOffsets();
    const TreeNodeInfo& target = m_vecNodes[i];
    // 3., 4. Counted over the shown nodes: hidden ones keep stale rows. The
    // node must end inside the view to count as visible.
    int position = -1;
    // Above the view, the node's top becomes the view's top. A row merely cut by the top edge is
    // itself the first in view and is not moved by this branch.
    if (m_nFirstViewRow < 0 || i < m_nFirstViewRow) {
        position = target.rcRow.top;
    } else if (target.rcRow.bottom > m_nVirtualTop + controlHeight) {
        std::vector<int> shown;
        for (int k = 0; k <= i; ++k) {
            if (!m_vecNodes[k].bHide) {
                shown.push_back(k);
            }
        }
        // Counts the shown rows, from the target on, that would fit in one view starting at the
        // target's top.
        int fitting = 0;
        for (int k = i; k < GetNodeCount(); ++k) {
            if (m_vecNodes[k].bHide) {
                continue;
            }
            if (m_vecNodes[k].rcRow.bottom > target.rcRow.top + controlHeight) {
                break;
            }
            ++fitting;
        }
        if (fitting == 0) {
            // Reached when not even the target fits; the count is then estimated from the row
            // height, with at least 1 as the divisor.
            fitting = controlHeight / std::max(1, m_nRowHeight);
        }
        // Steps back from the target so that rows before it stay in view. With rows of 50 from 0,
        // a view of 200 and the target at place 10 with more rows after it, 4 fit, 10 - 4 + 2 = 8,
        // and the view starts at 400 with the target at 500 to 550. The clamp covers targets near
        // either end of the list.
        const int back = std::clamp(static_cast<int>(shown.size()) - 1 - fitting + 2, 0,
                                    static_cast<int>(shown.size()) - 1);
        position = m_vecNodes[shown[back]].rcRow.top;
        // Never so far that the node's bottom is still below the view.
        position = std::max(position, target.rcRow.bottom - controlHeight);
    }
    // Still -1: the node already ends inside the view, so the bar stays where it is.
    if (position < 0) {
        return 1;
    }
    // The bar's range maps onto the scrollable height, not onto pixels.
    const int range = m_pVScroll->GetScrollMaxRange();
    const int scrollable = m_nContentHeight - controlHeight;
    // The reverse of the mapping in ComputeOffsets: with 1500 to scroll and a range of 100, a
    // position of 600 comes to about 40.
    position = ScaleToScrollRange(position, range, scrollable);
    m_pVScroll->SetScrollCurrentPos(position);
    UpdateControl(TRUE);
    return 1;
}

// ---- Tooltips --------------------------------------------------------------------------------

void CDuiTreeCtrl::UpdateItemTip(int index) {
    if (!m_bGridTooltip) {
        return;
    }
    const TreeNodeInfo& node = m_vecNodes[index];
    const int item = node.nHoverItem;
    // Covers -1, for no item under the mouse, as well as an index left from before the node's
    // items became fewer.
    if (item < 0 || item >= static_cast<int>(node.items.size())) {
        HideItemTip();
    } else if (node.items[item].bNeedTitleTip) {
        // When both texts are cut the title wins, as only one tip is shown.
        ShowItemTip(node.nId, item, node.items[item].strTitle);
    } else if (node.items[item].bNeedContentTip) {
        ShowItemTip(node.nId, item, node.items[item].strContent);
    } else {
        HideItemTip();
    }
}

void CDuiTreeCtrl::ShowItemTip(int nodeId, int item, const CString& text) {
    const TreeNodeInfo* node = NodeById(nodeId);
    // This runs on mouse moves within a row, so a tip for the same node, item and scroll position
    // is not set again. The scroll position is part of the test because the tip's rectangle moves
    // with it.
    if (node == nullptr ||
        (nodeId == m_nTipNode && item == m_nTipItem && m_nVirtualTop == m_nTipVirtualTop)) {
        return;
    }
    const TreeItemInfo* info =
        item >= 0 && item < static_cast<int>(node->items.size()) ? &node->items[item] : nullptr;
    if (info != nullptr && (info->bNeedTitleTip || info->bNeedContentTip)) {
        CRect rect = info->rcItem;
        rect.OffsetRect(m_rc.left - m_nVirtualLeft, m_rc.top - m_nVirtualTop);
        ShowTooltip(this, text, rect, FALSE, rect.Width());
    } else {
        // An item that does not exist, or whose texts were not cut at the last paint, clears the
        // tip whatever text was passed.
        ClearTooltip();
    }
    m_nTipNode = nodeId;
    m_nTipItem = item;
    m_nTipVirtualTop = m_nVirtualTop;
}

void CDuiTreeCtrl::HideItemTip() {
    ClearTooltip();
    // Node ids start at 1, so 0 matches no node and the next ShowItemTip for the same item is
    // carried out again.
    m_nTipNode = 0;
    m_nTipItem = -1;
    m_nTipVirtualTop = 0;
}

// ---- Events ----------------------------------------------------------------------------------

LRESULT CDuiTreeCtrl::OnControlEvent(UINT id, UINT message, WPARAM wParam, LPARAM lParam) {
    if ((id == kVerticalBarId || id == kHorizontalBarId) && message == MSG_SCROLL_CHANGE) {
        // A repaint is enough: ComputeOffsets reads the bars' positions at each paint, so no
        // offset has to be updated here.
        UpdateControl(TRUE);
    } else if (id == static_cast<UINT>(GetID()) && message == MSG_BUTTON_DOWN &&
               static_cast<int>(lParam) != -1) {
        // The press message names the node by id and the item by index, so both are looked up
        // anew; null means that either no longer exists, and no action is queued.
        const TreeItemInfo* item = ItemById(static_cast<int>(wParam), static_cast<int>(lParam));
        if (item != nullptr) {
            QueueRowLinkAction(*this, wParam, lParam, item->strLinkAction);
        }
    }
    // The panel gets every message, including those acted on above.
    return CDuiPanel::OnControlEvent(id, message, wParam, lParam);
}
