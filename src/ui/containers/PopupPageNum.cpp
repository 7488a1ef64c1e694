// CPopupPageNum: painting and mouse of the grid's page picker.

#include "ui/containers/PopupPageNum.h"

#include <algorithm>
#include <cmath>

#include "platform/gdi/GdiObject.h"
#include "ui/containers/DuiGridCtrl.h"

namespace {

constexpr COLORREF kFrame = 0x707070;
constexpr COLORREF kBack = 0x1F1F1F;
// COLORREF holds its bytes as 0x00BBGGRR, so 0xC08000 is blue 0xC0, green 0x80 and no red.
constexpr COLORREF kThumb = 0xC08000;
constexpr COLORREF kThumbDragged = 0xFFA000;
constexpr COLORREF kWhite = 0xFFFFFF;
constexpr int kThumbRadius = 15;

void DrawCentred(CDC& dc, const CString& text, int centreX, int top, int height) {
    CRect box(centreX - 40, top, centreX + 40, top + height);
    dc.DrawText(text, &box, DT_CENTER | DT_TOP | DT_SINGLELINE);
}

}  // namespace

// After ForgetGrid the parent is null and dynamic_cast of null gives null, so the grid is told of
// the picker's end only while it still exists.
CPopupPageNum::~CPopupPageNum() {
    if (auto* grid = dynamic_cast<CDuiGridCtrl*>(m_pParent)) {
        grid->ForgetPagePicker();
    }
}

void CPopupPageNum::ForgetGrid() {
    m_pParent = nullptr;
}

// Inverse of the tick and thumb placement in DrawWindow. It reads the track ends stored by the
// last paint, so its answer fits what is on the screen; an x beyond either end gives the first or
// last page.
int CPopupPageNum::PageFromX(int x) const {
    const int left = m_ptTrackStart.x;
    const int right = m_ptTrackEnd.x;
    if (x < left) {
        return 1;
    }
    if (x > right) {
        return m_nPageCount;
    }
    if (m_nPageCount <= 1 || right <= left) {
        return 1;
    }
    // The gap between neighbouring pages, in fractional pixels. With a track from 35 to 235 and 11
    // pages it is 20; x = 84 gives 49 / 20 = 2.45, rounded to 2, so page 3. The check above keeps
    // the divisor from being 0.
    const double step = static_cast<double>(right - left) / (m_nPageCount - 1);
    const int page = static_cast<int>(std::lround((x - left) / step)) + 1;
    return std::clamp(page, 1, m_nPageCount);
}

void CPopupPageNum::DrawWindow(CDC& dc, CRect rcClient) {
    // The frame colour fills everything and the inset fill covers all but a one-pixel border.
    dc.FillSolidRect(&rcClient, kFrame);
    CRect inner = rcClient;
    inner.DeflateRect(1, 1);
    dc.FillSolidRect(&inner, kBack);

    CFont font;
    font.CreateFont(14, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                    CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"微軟正黑體");
    // The previous font is selected back at the end, before the local font goes out of scope,
    // because GDI objects must not be deleted while selected in a DC. The pens and the brush below
    // follow the same rule.
    CGdiObject* oldFont = dc.SelectObject(&font);
    dc.SetBkMode(TRANSPARENT);

    const int middle = (rcClient.top + rcClient.bottom) / 2;
    // Kept in members since PageFromX maps the mouse with them. The 35-pixel margin leaves room
    // for the thumb's radius of 15 at both ends.
    m_ptTrackStart = CPoint(rcClient.left + 35, middle);
    m_ptTrackEnd = CPoint(rcClient.right - 35, middle);
    const int length = m_ptTrackEnd.x - m_ptTrackStart.x;
    {
        CPen track(PS_SOLID, 3, kFrame);
        CGdiObject* oldPen = dc.SelectObject(&track);
        dc.MoveTo(m_ptTrackStart);
        dc.LineTo(m_ptTrackEnd);
        dc.SelectObject(oldPen);
    }
    const int count = m_nPageCount;
    if (count > 1) {
        CPen tickPen(PS_SOLID, 2, kFrame);
        CGdiObject* oldPen = dc.SelectObject(&tickPen);
        dc.SetTextColor(kFrame);
        const int labelTop = rcClient.bottom - 16;
        // Needs count > 1 for its division. The cast drops less than a pixel of the position.
        const auto tick = [&](int page) {
            const int x =
                m_ptTrackStart.x + static_cast<int>(static_cast<double>(page - 1) / (count - 1) * length);
            dc.MoveTo(x, middle - 2);
            dc.LineTo(x, middle + 3);
            CString label;
            label.Format(L"%d", page);
            DrawCentred(dc, label, x, labelTop, 16);
        };
        tick(1);
        tick(count);
        // Rounds (count - 1) / 13 up, so at most 12 ticks stand between the first and the last. 30
        // pages give 41 / 13 = 3 and ticks at 4, 7 and so on to 28; up to 14 pages the step is 1
        // and each page has its tick.
        const int step = (count - 1 + 12) / 13;
        for (int page = 1 + step; page < count; page += step) {
            tick(page);
        }
        dc.SelectObject(oldPen);
    }
    // A page outside 1 to count gets no thumb. With a single page the fraction is 0, which avoids
    // 0 / 0 and puts the thumb at the left end.
    if (m_nCurrentPage >= 1 && m_nCurrentPage <= count) {
        const double fraction = count > 1 ? static_cast<double>(m_nCurrentPage - 1) / (count - 1) : 0.0;
        const int x = m_ptTrackStart.x + static_cast<int>(fraction * length);
        const COLORREF colour = m_bDragging ? kThumbDragged : kThumb;
        CPen pen(PS_SOLID, 1, colour);
        CBrush brush(colour);
        CGdiObject* oldPen = dc.SelectObject(&pen);
        CGdiObject* oldBrush = dc.SelectObject(&brush);
        // Stored for the hit test in OnPopupLButtonDown, which takes the whole square, corners
        // outside the circle included.
        m_rcThumb = CRect(x - kThumbRadius, middle - kThumbRadius, x + kThumbRadius, middle + kThumbRadius);
        dc.Ellipse(&m_rcThumb);
        dc.SelectObject(oldPen);
        dc.SelectObject(oldBrush);
        dc.SetTextColor(kWhite);
        CString label;
        label.Format(L"%d", m_nCurrentPage);
        DrawCentred(dc, label, x, middle - 7, 16);
    }
    dc.SelectObject(oldFont);
}

// Does no range check, so callers pass a page already limited. The new page is stored before the
// message goes out, so an owner that asks for the current page while handling it gets the new one.
// Repeats are dropped, so a drag within one page's stretch sends nothing.
BOOL CPopupPageNum::PickPage(int page) {
    if (page == m_nCurrentPage) {
        return FALSE;
    }
    m_nCurrentPage = page;
    SendMessageToOwner(MSG_GRID_PAGE_PICKED, static_cast<WPARAM>(page), 0);
    return TRUE;
}

// A press on the thumb only starts a drag and leaves the page alone; a press elsewhere jumps to
// the page there without starting one.
BOOL CPopupPageNum::OnPopupLButtonDown(CPoint point) {
    if (m_rcThumb.PtInRect(point)) {
        m_bDragging = TRUE;
        return TRUE;
    }
    PickPage(PageFromX(point.x));
    return TRUE;
}

// TRUE only when the drag has reached another page.
BOOL CPopupPageNum::OnPopupMouseMove(CPoint point) {
    if (!m_bDragging) {
        return FALSE;
    }
    return PickPage(PageFromX(point.x));
}

// Nothing is sent here, as each page passed in the drag was reported on the way.
BOOL CPopupPageNum::OnPopupLButtonUp(CPoint) {
    if (!m_bDragging) {
        return FALSE;
    }
    m_bDragging = FALSE;
    return TRUE;
}

// Ends the drag, so moving back in with the button still held does not resume it; the repaint
// gives the thumb its normal colour again.
void CPopupPageNum::OnMouseLeave() {
    CDlgPopup::OnMouseLeave();
    m_bDragging = FALSE;
    Invalidate();
}

// Only the sign of delta counts: on page 5, a delta of 240 leads to page 4 and one of -120 to page
// 6. The inner max keeps clamp's upper bound from falling below its lower one. At either end the
// page stays the same, so nothing is sent or repainted.
BOOL CPopupPageNum::OnMouseWheel(UINT, short delta, CPoint) {
    const int page =
        std::clamp(delta <= 0 ? m_nCurrentPage + 1 : m_nCurrentPage - 1, 1, std::max(1, m_nPageCount));
    if (PickPage(page)) {
        RepaintNow();
    }
    return TRUE;
}
