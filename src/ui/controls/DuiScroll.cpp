/*
 * Turns range, position and page numbers into a thumb, and thumb movement back into a position,
 * for vertical and horizontal bars alike. RefreshScrollBar derives the thumb rectangle and the
 * active flag from the stored numbers; MoveScrollThumb goes the other way. Arrow clicks, drags and
 * presses beside the thumb use MoveScrollThumb, while the position, maximum and page setters and
 * ScrollRows use RefreshScrollBar. Both routes end in TellOwnerIfMoved. An owner may set the
 * position again from inside a report, so the bar's fields must be up to date before it reports.
 */
#include "ui/controls/DuiScroll.h"

#include <algorithm>

#include "platform/gdiplus/Gdiplus.h"
#include "platform/string/Numeric.h"
#include "ui/controls/DuiButton.h"
#include "ui/toolkit/DuiAttributeGrammar.h"
#include "ui/toolkit/DuiImageDraw.h"
#include "ui/toolkit/DuiPosItem.h"
#include "ui/toolkit/DuiSystem.h"

CDuiScroll::CDuiScroll(HWND hWnd, CDuiObject* parent) : CControlBaseFont(hWnd, parent) {}

CDuiScroll::CDuiScroll(HWND hWnd, CDuiObject* parent, UINT id, CRect rc, BOOL visible)
    : CControlBaseFont(hWnd, parent, id, rc.left, rc.top, rc.right, rc.bottom, CString(), visible, FALSE,
                       TRUE, CString(), 12, 0) {}

CDuiScroll::~CDuiScroll() {
    // A bar that goes while its thumb is held must not stay the dialog's
    // captured control.
    if (IDuiDialog* dialog = OwningDialog()) {
        dialog->SetCapturedControl(nullptr);
    }
}

BOOL CDuiScroll::IsClassName(LPCTSTR className) {
    if (className != nullptr && CString(className) == L"scroll") {
        return TRUE;
    }
    return CControlBaseFont::IsClassName(className);
}

// The ids are more than labels: PlaceArrows picks a button's end of the bar by its id, and
// OnControlEvent picks the direction. Until this runs both pointers are null, which the arrow
// loops skip.
void CDuiScroll::CreateArrows(UINT firstId, UINT secondId) {
    m_pArrowUp = MakeArrow(firstId);
    m_pArrowDown = MakeArrow(secondId);
}

// The child list owns the button; the returned pointer is for reference. The rectangle stays empty
// until PlaceArrows sets it.
CDuiButton* CDuiScroll::MakeArrow(UINT id) {
    auto* arrow = new CDuiButton(m_hWnd, this, id, CRect());
    // An arrow never takes the keyboard focus from the content it scrolls.
    arrow->SetTabStop(FALSE);
    arrow->SetAttribute(L"showfocus", L"0", TRUE);
    AddControl(arrow);
    return arrow;
}

LRESULT CDuiScroll::OnMessage(UINT childId, UINT message, WPARAM wParam, LPARAM lParam) {
    OnControlEvent(childId, message, wParam, lParam);
    return 0;
}

// The row range counts as thumb pixels here, not as position units. With a row range of 40, a
// maximum of 400 and 100 pixels of thumb travel, one click adds 400 * 40 / 100 = 160 to the
// position, unless the track ends sooner.
LRESULT CDuiScroll::OnControlEvent(UINT id, UINT message, WPARAM, LPARAM) {
    if (message != MSG_BUTTON_UP) {
        return 0;
    }
    // An arrow click moves the thumb by the row range in pixels.
    if (id == SCROLL_ARROW_UP || id == SCROLL_ARROW_LEFT) {
        MoveScrollThumb(-m_nRowRange);
    } else if (id == SCROLL_ARROW_DOWN || id == SCROLL_ARROW_RIGHT) {
        MoveScrollThumb(m_nRowRange);
    }
    return 0;
}

int CDuiScroll::OnControlUpdate(int left, int top, int right, int bottom, BOOL, CControlBase*) {
    return ReportChildArea(RECT{left, top, right, bottom});
}

// The base class is asked first, and E_FAIL from it lets the name reach the bar's own four
// numbers. An empty value for one of these fails and leaves the field as it was.
HRESULT CDuiScroll::SetAttribute(const CString& name, const CString& value, BOOL loading) {
    const HRESULT hr = CControlBaseFont::SetAttribute(name, value, loading);
    if (hr != E_FAIL) {
        return hr;
    }
    int* field = nullptr;
    if (name == L"maxrange") {
        field = &m_nMaxRange;
    } else if (name == L"curpos") {
        field = &m_nCurrentPos;
    } else if (name == L"pagerange") {
        field = &m_nPageRange;
    } else if (name == L"rowrange") {
        field = &m_nRowRange;
    }
    if (field == nullptr || value.IsEmpty()) {
        return E_FAIL;
    }
    *field = ParseLayoutNumber(value);
    // A non-zero page stays fixed when the bar is resized or gets a new maximum. With a page of 0
    // the refresh below computes one and turns the automatic flag on.
    if (field == &m_nPageRange && m_nPageRange != 0) {
        m_bAutoPage = FALSE;
    }
    RefreshScrollBar(TRUE);
    return loading ? 1 : 0;
}

void CDuiScroll::SetControlRect(int left, int top, int right, int bottom) {
    StoreRect(RECT{left, top, right, bottom});
    // A page the bar computed itself follows the bar's new length.
    if (m_bAutoPage) {
        m_nPageRange = 0;
    }
    // The refresh must come first: PlaceArrows shows or hides the arrows by the active flag it
    // works out.
    RefreshScrollBar(TRUE);
    PlaceArrows();
}

// Lays an arrow against the end of the bar that its id names, as thick as the bar and
// m_nArrowLength long. A length of 0 gives an empty rectangle.
void CDuiScroll::PlaceArrows() {
    const int length = m_nArrowLength;
    for (CControlBaseFont* arrow : {m_pArrowUp, m_pArrowDown}) {
        if (arrow == nullptr) {
            continue;
        }
        arrow->SetControlVisible(m_bActive);
        switch (arrow->GetID()) {
            case SCROLL_ARROW_UP:
                arrow->SetRect(m_rc.left, m_rc.top, m_rc.right, m_rc.top + length);
                break;
            case SCROLL_ARROW_DOWN:
                arrow->SetRect(m_rc.left, m_rc.bottom - length, m_rc.right, m_rc.bottom);
                break;
            case SCROLL_ARROW_LEFT:
                arrow->SetRect(m_rc.left, m_rc.top, m_rc.left + length, m_rc.bottom);
                break;
            case SCROLL_ARROW_RIGHT:
                arrow->SetRect(m_rc.right - length, m_rc.top, m_rc.right, m_rc.bottom);
                break;
            default:
                break;
        }
    }
}

void CDuiScroll::ShowArrows(BOOL visible) {
    for (CControlBaseFont* arrow : {m_pArrowUp, m_pArrowDown}) {
        if (arrow != nullptr) {
            arrow->SetControlVisible(visible);
        }
    }
}

// Scales the track by page / maximum, then applies a lower bound. A track of 200 with a page of
// 200 and a maximum of 1000 gives 40, which the default minimum raises to min(100, max(200 - 50,
// 15)) = 100. On a track of 60 the result is max(10, 15) = 15, so a short bar keeps room for its
// thumb to travel.
int CDuiScroll::ThumbLength() const {
    const int track = TrackLength();
    // Without a maximum there is nothing to page through: the thumb fills
    // the track.
    const double ratio = m_nMaxRange > 0 ? static_cast<double>(m_nPageRange) / m_nMaxRange : 1.0;
    // A page far larger than the range on a very long bar: the length stays
    // a coordinate.
    int length = ClampPosCoordinate(std::max(static_cast<double>(m_nArrowLength / 2), ratio * track));
    if (length < MinThumbLength()) {
        length = std::min(MinThumbLength(), std::max(track - 50, 15));
    }
    return length;
}

// The position is not clamped; the limits below hold the thumb's start. For a bar from 0 to 228
// with arrows of 14, a page of 200 and a maximum of 400, the track is 200 and the thumb 100 long,
// so position 200 starts the thumb at 14 + 0.5 * (200 - 100) = 64.
int CDuiScroll::RefreshScrollBar(BOOL notify) {
    if (notify) {
        if (auto* parent = dynamic_cast<CControlBase*>(m_pParent)) {
            parent->SyncScrollOffset(m_nCurrentPos);
        }
    }
    // Zero means the page is still to be computed. It becomes the bar's length, or a tenth of the
    // maximum when that is more: 200 pixels against a maximum of 5000 give 500. The product is
    // 64-bit so that it cannot overflow.
    if (m_nPageRange == 0) {
        int page = BarEnd() - BarStart();
        if (static_cast<long long>(page) * 10 < m_nMaxRange) {
            page = m_nMaxRange / 10;
        }
        m_nPageRange = page;
        m_bAutoPage = TRUE;
    }
    const int arrow = m_nArrowLength;
    const int length = ThumbLength();
    double start = BarStart() + arrow;
    if (m_nMaxRange > 0) {
        start += static_cast<double>(m_nCurrentPos) / m_nMaxRange * (TrackLength() - length);
    }
    start = std::max(start, static_cast<double>(BarStart() + arrow));
    start = std::min(start, static_cast<double>(BarEnd() - arrow - arrow / 2));
    const int thumb = static_cast<int>(start);
    if (m_bHorizontal) {
        m_rcThumb = CRect(thumb, m_rc.top, thumb + length, m_rc.bottom);
    } else {
        m_rcThumb = CRect(m_rc.left + TrackInset(), thumb, m_rc.right - TrackInset(), thumb + length);
    }
    // A page that covers the whole range leaves nothing to scroll: the bar then takes no presses,
    // draws no thumb and hides its arrows. The arrows are touched here when the flag flips, not at
    // each refresh.
    const BOOL active = m_nPageRange < m_nMaxRange ? TRUE : FALSE;
    if (active != m_bActive) {
        m_bActive = active;
        ShowArrows(active);
    }
    // Comes last because the owner may read the thumb or set the position again while it is being
    // told.
    if (notify) {
        TellOwnerIfMoved();
    }
    return m_nCurrentPos;
}

void CDuiScroll::TellOwnerIfMoved() {
    // Compared here, with what this bar last told, whatever route moved it:
    // an owner comparing with what it saw last misses the moves it is not
    // told of, and offsets that an enclosing panel writes too would make
    // the marks chase each other.
    if (m_nCurrentPos == m_nToldPosition) {
        return;
    }
    // Stored before the owner is called: when the owner sets the same position from inside
    // OnScrollBarMoved, the nested refresh finds nothing new and the recursion ends.
    m_nToldPosition = m_nCurrentPos;
    UpdateControl(TRUE);  // the thumb stands elsewhere
    if (m_pParent != nullptr) {
        m_pParent->OnScrollBarMoved(this);
    }
}

// Trims the movement to what the track allows, then works the position back from the thumb's new
// start. With the numbers given at RefreshScrollBar, moving the thumb from 64 to 74 gives 400 *
// (74 - 14) / 100 = 240. MoveOverBar relies on the answer being the distance really moved, 0 when
// blocked.
int CDuiScroll::MoveScrollThumb(int pixels) {
    if (pixels == 0) {
        return 0;
    }
    const int lowest = BarStart() + m_nArrowLength;
    const int highest = BarEnd() - m_nArrowLength;
    if (pixels < 0 && ThumbStart() + pixels < lowest) {
        pixels = lowest - ThumbStart();
    } else if (pixels > 0 && ThumbEnd() + pixels > highest) {
        pixels = highest - ThumbEnd();
    }
    if (pixels == 0) {
        return 0;
    }
    // A bar without a range, or too short for its thumb to travel, has no
    // position to move to.
    const int travel = TrackLength() - ThumbLength();
    if (m_nMaxRange <= 0 || travel <= 0) {
        return 0;
    }
    if (m_bHorizontal) {
        m_rcThumb.OffsetRect(pixels, 0);
    } else {
        m_rcThumb.OffsetRect(0, pixels);
    }
    // The product is taken in 64 bits because a large maximum times the pixels can exceed an int.
    // The division drops the fraction.
    m_nCurrentPos = static_cast<int>(static_cast<long long>(m_nMaxRange) * (ThumbStart() - lowest) / travel);
    UpdateControl(TRUE);
    SendMessage(MSG_SCROLL_CHANGE, static_cast<WPARAM>(m_nCurrentPos), 0);
    // After the report: an owner that followed it is told nothing new.
    TellOwnerIfMoved();
    return pixels;
}

int CDuiScroll::SetScrollCurrentPos(int position) {
    m_nCurrentPos = position;
    RefreshScrollBar(TRUE);
    return 1;
}

// Clearing an automatic page makes the refresh compute it for the new maximum. The position is not
// pulled down when the maximum falls below it.
int CDuiScroll::SetScrollMaxRange(int maximum) {
    m_nMaxRange = maximum;
    if (m_bAutoPage) {
        m_nPageRange = 0;
    }
    RefreshScrollBar(TRUE);
    return 1;
}

int CDuiScroll::SetScrollPageRange(int page, int row) {
    m_nPageRange = page;
    if (page != 0) {
        m_bAutoPage = FALSE;
    }
    if (row != 0) {
        m_nRowRange = row;
    }
    RefreshScrollBar(TRUE);
    return 1;
}

// The sum is 64-bit so that a large count cannot wrap before the clamp. At position 30 with rows
// of 40, a count of -1 gives -10, which becomes 0 with end code 1; code 2 means the maximum was
// passed. Landing exactly on an end sends no MSG_SCROLL_END, but a further step there sends it and
// answers false.
bool CDuiScroll::ScrollRows(int count) {
    long long position = static_cast<long long>(m_nCurrentPos) + static_cast<long long>(count) * m_nRowRange;
    LPARAM end = 0;
    if (position < 0) {
        position = 0;
        end = 1;
    } else if (position > m_nMaxRange) {
        position = m_nMaxRange;
        end = 2;
    }
    const bool changed = position != m_nCurrentPos;
    m_nCurrentPos = static_cast<int>(position);
    RefreshScrollBar(TRUE);
    if (end != 0) {
        SendMessage(MSG_SCROLL_END, 0, end);
    }
    return changed;
}

HRESULT CDuiScroll::SetArrowUpImage(const CString& value, BOOL loading) {
    return SetArrowImage(m_pArrowUp, value, loading);
}

HRESULT CDuiScroll::SetArrowDownImage(const CString& value, BOOL loading) {
    return SetArrowImage(m_pArrowDown, value, loading);
}

HRESULT CDuiScroll::SetArrowImage(CControlBaseFont* arrow, const CString& value, BOOL loading) {
    return MarkAfterLoad(TakeArrowImage(arrow, value, loading), loading);
}

// The dot in the resolved name decides: "12" is read as a resource number, "up.png" as a file. The
// arrow length changes after a successful load, so a failed one leaves the layout alone.
HRESULT CDuiScroll::TakeArrowImage(CControlBaseFont* arrow, const CString& value, BOOL loading) {
    if (arrow == nullptr || value.IsEmpty()) {
        return E_FAIL;
    }
    CString file;
    if (!DuiSystem::ResolveImageReference(value, file)) {
        return E_FAIL;
    }
    BOOL loaded = FALSE;
    if (file.Find(L'.') < 0) {
        const UINT id = static_cast<UINT>(_wtoi(file.GetString()));
        loaded = arrow->SetImageResource(id, L"PNG") || arrow->SetImageResource(id, L"BMP");
    } else {
        loaded = arrow->SetImage(file);
    }
    if (!loaded) {
        return E_FAIL;
    }
    m_nArrowLength = 14;
    return loading ? 1 : 0;
}

// Both counts must be non-zero, and the division drops any remainder. An image of 32 x 30 in 4
// columns and 3 rows gives cells of 8 x 10. Without an image the old size stays.
void CDuiScroll::SetCellGrid(int columns, int rows) {
    if (m_pImage == nullptr) {
        return;
    }
    m_sizeImage.cx = static_cast<int>(m_pImage->GetWidth()) / columns;
    m_sizeImage.cy = static_cast<int>(m_pImage->GetHeight()) / rows;
}

BOOL CDuiScroll::PressBar(CPoint point) {
    if (!m_bActive || m_bIsDisable) {
        return FALSE;
    }
    if (m_rcThumb.PtInRect(point)) {
        const int old = m_nThumbState;
        m_nThumbState = 2;
        // The drag is measured from the grabbed point, so the thumb does not jump to the pointer
        // when it is first moved.
        m_nDragCoordinate = Along(point);
        if (IDuiDialog* dialog = OwningDialog()) {
            dialog->SetCapturedControl(this);
        }
        if (old != m_nThumbState) {
            UpdateControl(TRUE);
        }
        return TRUE;
    }
    // A press beside the thumb pages towards the press.
    const int pagePixels =
        m_nMaxRange > 0 ? static_cast<int>(static_cast<long long>(TrackLength()) * m_nPageRange / m_nMaxRange)
                        : 0;
    // One page is measured on the track: 200 pixels of track, a page of 200 and a maximum of 400
    // give 100 pixels. A press towards an end where the thumb already stands moves nothing and
    // answers FALSE.
    return MoveScrollThumb(Along(point) < ThumbStart() ? -pagePixels : pagePixels) != 0 ? TRUE : FALSE;
}

BOOL CDuiScroll::MoveOverBar(CPoint point) {
    if (!m_bActive || m_bIsDisable) {
        return FALSE;
    }
    if (m_nThumbState == 2) {
        // Advances by the pixels really moved, not by the pointer's travel. If the pointer goes
        // from 100 to 130 with 10 pixels left, the coordinate becomes 110, and the thumb stays at
        // the end until the pointer comes back below 110.
        m_nDragCoordinate += MoveScrollThumb(Along(point) - m_nDragCoordinate);
        return TRUE;
    }
    const int oldState = m_nThumbState;
    const BOOL oldHover = m_bHover;
    if (!m_bMouseDown) {
        if (CRect(m_rc).PtInRect(point)) {
            m_bHover = TRUE;
            m_nThumbState = m_rcThumb.PtInRect(point) ? 1 : 0;
        } else {
            m_bHover = FALSE;
            m_nThumbState = 0;
        }
    }
    // Unchanged states end the call when m_bUpdate is set; while it is clear the bar is repainted
    // anyway.
    if (oldState == m_nThumbState && oldHover == m_bHover && m_bUpdate) {
        return FALSE;
    }
    m_bUpdate = FALSE;
    UpdateControl(TRUE);
    InvalidateRect(&m_rc, TRUE);
    return TRUE;
}

// The capture is given up before the disabled and inactive exits, so a bar disabled in mid-drag
// does not stay the captured control.
BOOL CDuiScroll::ReleaseBar(CPoint point) {
    if (IDuiDialog* dialog = OwningDialog()) {
        dialog->SetCapturedControl(nullptr);
    }
    if (m_bIsDisable) {
        return FALSE;
    }
    m_nDragCoordinate = -1;
    if (!m_bActive) {
        m_nThumbState = 0;
        return FALSE;
    }
    const int old = m_nThumbState;
    // Ending a drag takes the state from 2 to 1 or 0, which repaints. After a press beside the
    // thumb the state may be unchanged, and the answer is then FALSE.
    m_nThumbState = m_rcThumb.PtInRect(point) ? 1 : 0;
    if (old == m_nThumbState) {
        return FALSE;
    }
    UpdateControl(TRUE);
    return TRUE;
}

// Renders into cached frame 0 when PrepareShownFrames asks for it, then draws that frame to dc.
// Image cell 0 is the track; the thumb takes its state plus one, so 1 is normal, 2 hovered and 3
// dragged. An inactive bar gets the background alone.
void CDuiScroll::DrawBar(CDC& dc) {
    const int width = m_rc.right - m_rc.left;
    const int height = m_rc.bottom - m_rc.top;
    if (width <= 0 || height <= 0) {
        return;
    }
    DrawFrameStraightPastBudget(0);
    if (PrepareShownFrames(dc)) {
        CopyShownBackground(dc, 0);
        SelectShownFrame(0);
        if (m_bActive && m_pImage != nullptr && m_sizeImage.cx > 0 && m_sizeImage.cy > 0) {
            const int arrow = m_nArrowLength;
            if (m_bHover) {
                DrawPiece(m_bHorizontal ? CRect(arrow, 0, width - arrow, height)
                                        : CRect(0, arrow, width, height - arrow),
                          0);
            }
            // The frame begins at the bar's own corner, while the thumb is kept in window
            // coordinates: a thumb at y 64 in a bar whose top is 50 is drawn at 14.
            CRect thumb = m_rcThumb;
            thumb.OffsetRect(-m_rc.left, -m_rc.top);
            DrawPiece(thumb, m_nThumbState + 1);
        }
    }
    DrawShownFrame(dc, 0);
}

// The cell index runs across the image for a vertical bar and down it for a horizontal one; the
// other axis holds first cap, middle and last cap. With cells of 8 x 10, vertical cell 2 reads
// from x 16 at y 0, 10 and 20. A piece 100 high gets caps of 10 and a middle stretched to 80; when
// the caps leave no room the middle is skipped.
void CDuiScroll::DrawPiece(const CRect& piece, int cell) {
    Gdiplus::Graphics graphics(m_memDC.GetSafeHdc());
    const int cellWidth = m_sizeImage.cx;
    const int cellHeight = m_sizeImage.cy;
    if (m_bHorizontal) {
        const int y = cell * cellHeight;
        DrawImageNineGrid(graphics, m_pImage,
                          RECT{piece.left, piece.top, piece.left + cellWidth, piece.bottom}, 0, y, cellWidth,
                          cellHeight, 2);
        if (piece.right - cellWidth > piece.left + cellWidth) {
            const Gdiplus::Rect middle(piece.left + cellWidth, piece.top, piece.Width() - 2 * cellWidth,
                                       piece.Height());
            graphics.DrawImage(m_pImage, middle, cellWidth, y, cellWidth, cellHeight, Gdiplus::UnitPixel);
        }
        DrawImageNineGrid(graphics, m_pImage,
                          RECT{piece.right - cellWidth, piece.top, piece.right, piece.bottom}, 2 * cellWidth,
                          y, cellWidth, cellHeight, 2);
        return;
    }
    const int x = cell * cellWidth;
    DrawImageNineGrid(graphics, m_pImage, RECT{piece.left, piece.top, piece.right, piece.top + cellHeight}, x,
                      0, cellWidth, cellHeight, 2);
    if (piece.bottom - cellHeight > piece.top + cellHeight) {
        const Gdiplus::Rect middle(piece.left, piece.top + cellHeight, piece.Width(),
                                   piece.Height() - 2 * cellHeight);
        graphics.DrawImage(m_pImage, middle, x, cellHeight, cellWidth, cellHeight, Gdiplus::UnitPixel);
    }
    DrawImageNineGrid(graphics, m_pImage,
                      RECT{piece.left, piece.bottom - cellHeight, piece.right, piece.bottom}, x,
                      2 * cellHeight, cellWidth, cellHeight, 2);
}
