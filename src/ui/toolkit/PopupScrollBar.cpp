/*
 * Maps a scroll position to a thumb on the track and back. Painting and hit testing both take the
 * thumb from GetThumbRect, so they agree on its place. Pressing the thumb records the start point
 * and position, moves derive a new position from them, and release ends the drag; a press
 * elsewhere moves by one page.
 */
#include "ui/toolkit/PopupScrollBar.h"

#include <algorithm>

#include "platform/gdiplus/Gdiplus.h"
#include "ui/toolkit/DuiImageDraw.h"

namespace {

constexpr COLORREF kTrackColour = RGB(0xEE, 0xEF, 0xF1);
constexpr COLORREF kThumbColour = RGB(0xB4, 0xB8, 0xBE);
constexpr int kMinimumThumb = 12;

}  // namespace

CPopupScrollBar::CPopupScrollBar(HWND hWnd, CDuiObject* parent, UINT id, CRect rect, BOOL visible)
    : CControlBaseFont(hWnd, parent, id, rect.left, rect.top, rect.right, rect.bottom, CString(), visible) {
    m_nImagePicCount = 1;
}

BOOL CPopupScrollBar::IsClassName(LPCTSTR className) {
    if (className != nullptr && CString(className) == L"scroll") {
        return TRUE;
    }
    return CControlBaseFont::IsClassName(className);
}

int CPopupScrollBar::SetScrollCurrentPos(int position) {
    m_nCurrentPos = position;
    UpdateControl(TRUE);
    return m_nCurrentPos;
}

int CPopupScrollBar::SetScrollMaxRange(int maximum) {
    m_nMaxRange = maximum;
    UpdateControl(TRUE);
    return 1;
}

int CPopupScrollBar::SetScrollPageRange(int page) {
    m_nPageRange = page;
    UpdateControl(TRUE);
    return 1;
}

int CPopupScrollBar::GetScrollPageRange() const {
    // The automatic page is worked out at each call, so it follows the bar's rectangle.
    return m_nPageRange != 0 ? m_nPageRange : std::max(0, static_cast<int>(m_rc.bottom - m_rc.top));
}

int CPopupScrollBar::TrackLength() const { return std::max(0, static_cast<int>(m_rc.bottom - m_rc.top)); }

int CPopupScrollBar::ThumbLength() const {
    const int track = TrackLength();
    if (m_nMaxRange <= 0) {
        return track;
    }
    // Track 200, page 200 and range 1000 give a thumb of 40. The lower limit shrinks with a track
    // shorter than 12, because std::clamp needs its low bound not above its high one.
    const long long length = static_cast<long long>(track) * GetScrollPageRange() / m_nMaxRange;
    return static_cast<int>(std::clamp<long long>(length, std::min(kMinimumThumb, track), track));
}

CRect CPopupScrollBar::GetThumbRect() const {
    const int track = TrackLength();
    const int thumb = ThumbLength();
    // The setter stores positions unclamped, so the limit is applied here to keep the thumb on the
    // track.
    const int position = std::clamp(m_nCurrentPos, 0, std::max(0, m_nMaxRange));
    // The position scales over the free track: with track 200 and thumb 40, position 500 of 1000
    // gives 80, and 1000 gives 160, where the thumb ends with the track.
    const int top = m_nMaxRange > 0
                        ? static_cast<int>(static_cast<long long>(track - thumb) * position / m_nMaxRange)
                        : 0;
    return CRect(m_rc.left, m_rc.top + top, m_rc.right, m_rc.top + top + thumb);
}

void CPopupScrollBar::DrawControl(CDC& dc, CRect) {
    const CRect bar(m_rc);
    if (bar.IsRectEmpty()) {
        return;
    }
    dc.FillSolidRect(&bar, kTrackColour);
    CRect thumb = GetThumbRect();
    if (m_pImage != nullptr) {
        Gdiplus::Graphics graphics(dc.GetSafeHdc());
        const int corner = std::min(4, std::min(m_sizeImage.cx, m_sizeImage.cy) / 2);
        DrawImageNineGrid(graphics, m_pImage, thumb, 0, 0, m_sizeImage.cx, m_sizeImage.cy, corner);
        return;
    }
    thumb.DeflateRect(1, 0);
    dc.FillSolidRect(&thumb, kThumbColour);
}

BOOL CPopupScrollBar::OnControlLButtonDown(UINT, CPoint point) {
    const CRect thumb = GetThumbRect();
    if (thumb.PtInRect(point)) {
        m_bDragging = TRUE;
        m_nDragStartY = point.y;
        m_nDragStartPos = m_nCurrentPos;
        return TRUE;
    }
    // A click on the track moves one page towards the point.
    const int page = GetScrollPageRange();
    const int next = point.y < thumb.top ? m_nCurrentPos - page : m_nCurrentPos + page;
    SetScrollCurrentPos(std::clamp(next, 0, std::max(0, m_nMaxRange)));
    return TRUE;
}

BOOL CPopupScrollBar::OnControlMouseMove(UINT, CPoint point) {
    if (!m_bDragging) {
        return FALSE;
    }
    const int free = TrackLength() - ThumbLength();
    // A thumb that fills the track leaves nothing to drag, and the division below would be by
    // zero.
    if (free <= 0) {
        return FALSE;
    }
    // Measured from the start of the drag, so rounding does not add up over moves: with 160 free
    // pixels and range 1000, 16 pixels down add 100.
    const long long moved = static_cast<long long>(point.y - m_nDragStartY) * m_nMaxRange / free;
    const int position =
        std::clamp(static_cast<int>(m_nDragStartPos + moved), 0, std::max(0, m_nMaxRange));
    if (position != m_nCurrentPos) {
        SetScrollCurrentPos(position);
        return TRUE;
    }
    return FALSE;
}

BOOL CPopupScrollBar::OnControlLButtonUp(UINT, CPoint) {
    const BOOL was = m_bDragging;
    m_bDragging = FALSE;
    return was;
}
