// CDuiPanel geometry and scrolling: the scroll bars' places, the content
// area, panel and content coordinates, the off-screen scrolled drawing, the
// repaint requests of children, and mouse and wheel dispatch.

#include <algorithm>
#include <functional>

#include "platform/gdi/GdiObject.h"
#include "ui/controls/DuiScrollHorizontal.h"
#include "ui/controls/DuiScrollVertical.h"
#include "ui/toolkit/DlgBase.h"
#include "ui/toolkit/DuiPanel.h"
#include "ui/toolkit/DuiPanelChildNodes.h"
#include "ui/toolkit/ScratchPicture.h"

namespace {

constexpr COLORREF kDropHighlight = RGB(13, 144, 214);

bool IsScrollBarId(CControlBase* control) {
    return control->GetID() == 1 || control->GetID() == 2;
}

// (content - visible) * position / range, truncating towards zero; 0 without
// a range.
int ScrollTerm(int content, int visible, int position, int range) {
    if (range < 1) {
        return 0;
    }
    return static_cast<int>(static_cast<long long>(content - visible) * position / range);
}

bool Intersects(const RECT& a, const RECT& b) {
    RECT overlap{};
    return ::IntersectRect(&overlap, &a, &b) != FALSE;
}

// The panel whose children are being placed one after another, and whether
// any reported meanwhile: the panel repaints once after the last child
// instead of walking its later children at every report, which made placing
// n children cost n * n.
thread_local CDuiPanel* t_placingPanel = nullptr;
thread_local bool t_childReported = false;

}  // namespace

// ---- Geometry -------------------------------------------------------------------------------

void CDuiPanel::SetControlRect(int left, int top, int right, int bottom) {
    CControlBase::SetControlRect(left, top, right, bottom);
    const int width = m_nScrollWidth;
    const bool verticalShown = bottom - top < m_nVirtualHeight;
    // Any child with id 1 or 2 is placed as a bar (the bars are the first two).
    const std::vector<CControlBase*> children = m_vecControl;
    for (CControlBase* child : children) {
        if (child->GetID() == 1) {
            child->SetRect(right - width, top, right, bottom);
        } else if (child->GetID() == 2) {
            child->SetRect(left, bottom - width, verticalShown ? right - width : right, bottom);
        }
    }
    UpdateScrollBars();
}

void CDuiPanel::UpdateScrollBars() {
    if (m_pVScroll == nullptr || m_pHScroll == nullptr) {
        return;
    }
    const int width = m_rc.right - m_rc.left;
    const int height = m_rc.bottom - m_rc.top;
    m_pVScroll->SetControlVisible(height < m_nVirtualHeight ? TRUE : FALSE);
    m_pVScroll->SetScrollMaxRange(m_nVirtualHeight);
    m_pHScroll->SetControlVisible(width < m_nVirtualWidth ? TRUE : FALSE);
    m_pHScroll->SetScrollMaxRange(m_nVirtualWidth);
}

void CDuiPanel::OnPositionChange() {
    SetPosStr(m_strPos, FALSE);
    PlaceChildren();
}

void CDuiPanel::PlaceChildren() {
    const int width = m_rc.right - m_rc.left;
    const int height = m_rc.bottom - m_rc.top;
    const int virtualWidth = m_nVirtualWidth;
    const int virtualHeight = m_nVirtualHeight;
    if (m_nWheelScroll == 0 || (virtualHeight <= height && virtualWidth <= width)) {
        m_bContentOverflow = 0;
        SetLayoutRect(0, 0, 0, 0);
    } else {
        m_bContentOverflow = 1;
        CRect layout(m_rc);
        if (virtualHeight > height) {
            layout.bottom = layout.top + virtualHeight;
        }
        if (virtualWidth > width) {
            layout.right = layout.left + virtualWidth;
            layout.bottom -= m_nScrollWidth;
        }
        if (virtualHeight > layout.bottom - layout.top) {
            layout.right -= m_nScrollWidth;
        }
        SetLayoutRect(layout.left, layout.top, layout.right, layout.bottom);
    }
    const std::vector<CControlBase*> children = m_vecControl;
    CDuiPanel* const outerPanel = t_placingPanel;
    const bool outerReported = t_childReported;
    t_placingPanel = this;
    t_childReported = false;
    for (CControlBase* child : children) {
        child->OnPositionChange();
    }
    const bool reported = t_childReported;
    t_placingPanel = outerPanel;
    t_childReported = outerReported;
    if (reported) {
        // Every child may have moved under another: all render again.
        for (CControlBase* child : m_vecControl) {
            child->SetUpdate(FALSE);
        }
        // Shown only within the panel: the whole panel is asked for.
        ReportChildArea(m_rc);
    }
    CallDuiHandler(MSG_CONTROL_SIZE, static_cast<WPARAM>(width), static_cast<LPARAM>(height));
    // A panel placed within an enclosing panel's placing gets its drawing
    // offset from that panel, which sets it for its whole subtree once its
    // children are placed: setting it here too walked each subtree once per
    // panel above it (n * n for panels nested n deep).
    if (!IsWithin(outerPanel)) {
        SetOffset(CPoint(GetScrollOffsetX(), GetScrollOffsetY()));
    }
}

bool CDuiPanel::IsWithin(const CDuiPanel* ancestor) {
    if (ancestor == nullptr) {
        return false;
    }
    for (CDuiObject* object = m_pParent; object != nullptr; object = object->GetParent()) {
        if (object == ancestor) {
            return true;
        }
    }
    return false;
}

int CDuiPanel::GetScrollOffsetY() {
    if (m_pVScroll == nullptr) {
        return 0;
    }
    const int height = m_rc.bottom - m_rc.top;
    const int range = m_pVScroll->GetScrollMaxRange();
    if (range <= 0 || height >= m_nVirtualHeight) {
        return 0;
    }
    return ScrollTerm(m_nVirtualHeight, height, m_pVScroll->GetScrollCurrentPos(), range);
}

int CDuiPanel::GetScrollOffsetX() {
    if (m_pHScroll == nullptr) {
        return 0;
    }
    const int width = m_rc.right - m_rc.left;
    const int range = m_pHScroll->GetScrollMaxRange();
    if (range <= 0 || width >= m_nVirtualWidth) {
        return 0;
    }
    return ScrollTerm(m_nVirtualWidth, width, m_pHScroll->GetScrollCurrentPos(), range);
}

void CDuiPanel::TransformPoint(CPoint& point) {
    const int width = m_rc.right - m_rc.left;
    const int height = m_rc.bottom - m_rc.top;
    if (m_nWheelScroll == 0 || (height >= m_nVirtualHeight && width >= m_nVirtualWidth)) {
        return;
    }
    if (m_pHScroll != nullptr) {
        point.x += ScrollTerm(m_nVirtualWidth, width, m_pHScroll->GetScrollCurrentPos(),
                              m_pHScroll->GetScrollMaxRange());
    }
    if (m_pVScroll != nullptr) {
        point.y += ScrollTerm(m_nVirtualHeight, height, m_pVScroll->GetScrollCurrentPos(),
                              m_pVScroll->GetScrollMaxRange());
    }
}

void CDuiPanel::SyncScrollOffset(int) {
    SetOffset(CPoint(GetScrollOffsetX(), GetScrollOffsetY()));
}

void CDuiPanel::OnScrollBarMoved(CControlBase*) {
    // A thumb move does not refresh the bar with notification: the offsets
    // are pushed here for every move.
    SyncScrollOffset(0);
    if (DrawsScrolled()) {
        UpdateControl(TRUE);
    }
}

void CDuiPanel::InvalidateIfScrolling() {
    if (m_bContentOverflow) {
        InvalidateRect(&m_rc, TRUE);
    }
}

// ---- Drawing --------------------------------------------------------------------------------

CDlgBase* CDuiPanel::DraggingDialogOverPanel() {
    if (!m_bDropTarget) {
        return nullptr;
    }
    auto* dialog = dynamic_cast<CDlgBase*>(GetParentDialog(TRUE));
    if (dialog == nullptr || !dialog->IsItemDragging() || !DuiPtInRect(this, dialog->GetDragPoint())) {
        return nullptr;
    }
    return dialog;
}

void CDuiPanel::Draw(CDC& dc, CRect rcUpdate) {
    ServeRepaintRequests(dc, rcUpdate);
    CControlBaseFont::Draw(dc, rcUpdate);
    if (m_vecRedrawNext.empty()) {
        return;
    }
    // Looked up among the area controls and the children, one walk for all
    // of them.
    std::sort(m_vecRedrawNext.begin(), m_vecRedrawNext.end(), std::less<>());
    for (auto* list : {&m_vecArea, &m_vecControl}) {
        for (CControlBase* child : *list) {
            if (std::binary_search(m_vecRedrawNext.begin(), m_vecRedrawNext.end(), child, std::less<>())) {
                child->SetUpdate(FALSE);
            }
        }
    }
    m_vecRedrawNext.clear();
}

void CDuiPanel::ServeRepaintRequests(CDC& dc, const CRect& rcUpdate) {
    if (m_damage.IsEmpty()) {
        return;
    }
    // Drawn unscrolled, a child lies in the window at its own rectangle and
    // may reach past the panel, whose rectangle each request invalidated.
    const bool unscrolled = m_bIsVisible && DraggingDialogOverPanel() == nullptr && !m_bContentOverflow;
    // Walked in drawing order (the area controls first, the scroll bars
    // last), so that an area or a bar over a requester renders again; a
    // requester no longer among the children is served by the second walk.
    // Drawn scrolled, the area controls and the bars lie in the window and
    // the other children in the content: each is compared where it shows.
    const CPoint scrolled = GetContentShift();
    bool walkingAreas = false;
    m_damage.Walk(
        [&](const auto& visit) {
            walkingAreas = true;
            for (CControlBase* area : m_vecArea) {
                visit(area);
            }
            walkingAreas = false;
            ForEachChildInDrawingOrder(visit);
        },
        [&](CControlBase* child) {
            child->SetUpdate(FALSE);
            if (!unscrolled) {
                return;  // shown only within the panel's visible part
            }
            // A child renders over what is painted beneath it: the part of it the
            // target shows must lie in the paint, or its picture keeps unpainted
            // pixels; a later paint over all of it renders it again.
            CRect shown = child->GetShownPart(dc);
            const RECT rect = child->GetRect();
            shown.OffsetRect(rect.left, rect.top);
            CRect covered;
            covered.IntersectRect(&shown, &rcUpdate);
            if (!shown.IsRectEmpty() && covered != shown) {
                m_vecRedrawNext.push_back(child);
                InvalidateRect(&rect, TRUE);
            }
        },
        [&](CControlBase* child) {
            CRect place(child->GetRect());
            if (!walkingAreas && !IsOwnBar(child)) {
                place.OffsetRect(-scrolled.x, -scrolled.y);
            }
            return place;
        });
}

bool CDuiPanel::DrawsScrolled() {
    return m_bContentOverflow || DraggingDialogOverPanel() != nullptr;
}

CPoint CDuiPanel::GetContentShift() {
    return DrawsScrolled() ? CPoint(GetScrollOffsetX(), GetScrollOffsetY()) : CPoint(0, 0);
}

bool CDuiPanel::IsOwnBar(const CControlBase* child) const {
    return child != nullptr && (child == m_pVScroll || child == m_pHScroll);
}

CRect CDuiPanel::ShownPlace(CControlBase* child, const CRect& area) {
    CRect place = area;
    if (child == this || IsOwnBar(child) ||
        std::find(m_vecArea.begin(), m_vecArea.end(), child) != m_vecArea.end()) {
        return place;
    }
    const CPoint shift = GetContentShift();
    place.OffsetRect(-shift.x, -shift.y);
    return place;
}

BOOL CDuiPanel::DrawSubControls(CDC& dc, CRect rcUpdate) {
    if (DraggingDialogOverPanel() == nullptr && !m_bContentOverflow) {
        return CControlBaseFont::DrawSubControls(dc, rcUpdate);
    }
    return DrawScrolledSubControls(dc, rcUpdate);
}

BOOL CDuiPanel::DrawScrolledSubControls(CDC& dc, CRect rcUpdate) {
    const int offsetY = GetScrollOffsetY();
    const int offsetX = GetScrollOffsetX();
    const int left = m_rc.left;
    const int top = m_rc.top;
    const int width = m_rc.right - m_rc.left;
    const int height = m_rc.bottom - m_rc.top;
    const int horizontalBar = width < m_nVirtualWidth ? m_nScrollWidth : 0;
    const int verticalBar = height < m_nVirtualHeight ? m_nScrollWidth : 0;
    const int visibleWidth = width - verticalBar;
    const int visibleHeight = height - horizontalBar;

    // The content bitmap holds only what the target shows of the visible
    // area; its origin puts the content's coordinates on it, so that children
    // draw at their own rectangles and see no more of it than shows.
    CRect shown = GetShownPart(dc);
    shown.OffsetRect(left, top);
    CRect drawn;
    drawn.IntersectRect(&shown, CRect(left, top, left + visibleWidth, top + visibleHeight));
    CRect content = drawn;
    content.OffsetRect(offsetX, offsetY);
    // Made at every paint, and nested as deep as the panels are: the
    // target's own pixels under the panel where its clip lets them all
    // through, else scratch memory reused from paint to paint (given back
    // after the bitmap).
    CScratchPicture scratch;
    CDC memory;
    CBitmap bitmap;
    CGdiObject* previous = nullptr;
    bool inPlace = false;
    if (!drawn.IsRectEmpty()) {
        memory.CreateCompatibleDC(&dc);
        inPlace = scratch.MakeInPlace(bitmap, dc, drawn);
        previous = memory.SelectObject(static_cast<CGdiObject*>(&bitmap));
        memory.SetViewportOrg(-content.left, -content.top);
        // What the window shows under the panel is the background of the content.
        if (!inPlace) {
            memory.BitBlt(content.left, content.top, drawn.Width(), drawn.Height(), &dc, drawn.left,
                          drawn.top, SRCCOPY);
        }
    }
    // The bars lie in the window, not in the content: they take the paint's
    // own rectangle.
    const CRect windowUpdate = rcUpdate;
    rcUpdate.OffsetRect(offsetX, offsetY);
    const bool offsetChanged = offsetY != m_nDrawnOffsetY;
    const std::vector<CControlBase*> children = m_vecControl;
    for (CControlBase* child : children) {
        if (child == m_pVScroll || child == m_pHScroll || !child->IsControlVisible()) {
            continue;
        }
        if (offsetChanged) {
            m_bMarkingAllChildren = true;
            child->UpdateControl(TRUE, FALSE);
            m_bMarkingAllChildren = false;
        }
        // A child out of view is not drawn: it renders when it comes into view.
        const RECT rect = child->GetRect();
        if (!content.IsRectEmpty() && Intersects(rect, content)) {
            child->Draw(memory, rcUpdate);
        }
    }
    m_nDrawnOffsetY = offsetY;
    m_nDrawnOffsetX = offsetX;
    if (!drawn.IsRectEmpty()) {
        if (!inPlace) {
            dc.BitBlt(drawn.left, drawn.top, drawn.Width(), drawn.Height(), &memory, content.left,
                      content.top, SRCCOPY);
        }
        memory.SelectObject(previous);
        memory.DeleteDC();
        bitmap.DeleteObject();
    }
    // The bars lie beside the content, never over it: drawn once it is in.
    for (CControlBase* bar :
         {static_cast<CControlBase*>(m_pVScroll), static_cast<CControlBase*>(m_pHScroll)}) {
        if (bar != nullptr) {
            bar->Draw(dc, windowUpdate);
        }
    }

    if (DraggingDialogOverPanel() != nullptr) {
        CBrush frame(kDropHighlight);
        dc.FrameRect(&m_rc, &frame);
    }
    return TRUE;
}

int CDuiPanel::OnControlUpdate(int left, int top, int right, int bottom, BOOL update, CControlBase* child) {
    if (child == nullptr) {
        return 0;
    }
    if (update) {
        child->SetUpdate(FALSE);
    }
    if (t_placingPanel == this) {
        // Placed with its siblings: the panel repaints once afterwards.
        t_childReported = true;
        return 0;
    }
    const CRect given(left, top, right, bottom);
    // A child still loading is not in the list yet: no child lies over it.
    // Later children drawn over the reported one are drawn again too: found
    // once, by the panel's next drawing, for every request made before it
    // (a walk per request cost n * n for n children asking).
    if (m_bChildrenLoaded && !m_bMarkingAllChildren &&
        (g_duiPanelLoadingChild.panel != this || g_duiPanelLoadingChild.child != child)) {
        m_damage.Add(child, ShownPlace(child, given));
    }
    return ReportChildArea(ShownChildArea(given));
}

CRect CDuiPanel::ShownChildArea(const CRect& area) {
    // Drawn scrolled, the whole visible part is drawn again from one content
    // picture whose background is what the paint shows there; unscrolled, a
    // child shows at its own rectangle.
    if (DrawsScrolled()) {
        return CRect(m_rc);
    }
    return area;
}

int CDuiPanel::RemoveControl(CControlBase* control) {
    m_damage.Forget(control);
    return CControlBase::RemoveControl(control);
}

bool CDuiPanel::DetachControl(CControlBase* control) {
    m_damage.Forget(control);
    return CControlBase::DetachControl(control);
}

// ---- Mouse, keys and wheel -------------------------------------------------------------------------

BOOL CDuiPanel::OnMouseMove(UINT flags, CPoint point) {
    const BOOL result = CControlBaseFont::OnMouseMove(flags, point);
    InvalidateIfScrolling();
    return result;
}

BOOL CDuiPanel::OnLButtonUp(UINT flags, CPoint point) {
    const BOOL result = CControlBaseFont::OnLButtonUp(flags, point);
    InvalidateIfScrolling();
    return result;
}

BOOL CDuiPanel::OnKeyDown(UINT key, UINT repeat, UINT modifier) {
    const BOOL result = CControlBaseFont::OnKeyDown(key, repeat, modifier);
    InvalidateIfScrolling();
    return result;
}

BOOL CDuiPanel::OnKeyUp(UINT key, UINT repeat, UINT modifier) {
    const BOOL result = CControlBaseFont::OnKeyUp(key, repeat, modifier);
    InvalidateIfScrolling();
    return result;
}

BOOL CDuiPanel::OnRButtonDown(UINT flags, CPoint point) {
    const BOOL result = CControlBaseFont::OnRButtonDown(flags, point);
    InvalidateIfScrolling();
    return result;
}

BOOL CDuiPanel::OnRButtonUp(UINT flags, CPoint point) {
    const BOOL result = CControlBaseFont::OnRButtonUp(flags, point);
    InvalidateIfScrolling();
    return result;
}

BOOL CDuiPanel::OnRButtonDblClk(UINT flags, CPoint point) {
    const BOOL result = CControlBaseFont::OnRButtonDblClk(flags, point);
    InvalidateIfScrolling();
    return result;
}

BOOL CDuiPanel::OnLButtonDown(UINT flags, CPoint point) {
    if (!m_bIsVisible || !m_bRresponse) {
        return FALSE;
    }
    const CPoint raw = point;
    TransformPoint(point);
    if (m_bContentOverflow) {
        const RECT layout = m_rcLayout;
        m_bMouseDown = ::PtInRect(&layout, point);
    } else {
        m_bMouseDown = DuiPtInRect(this, point);
    }
    if (m_bMouseDown) {
        m_ptLast = point;
    }
    for (auto it = m_vecControl.rbegin(); it != m_vecControl.rend(); ++it) {
        CControlBase* child = *it;
        if (child->PtInRect(point) && child->IsControlVisible() && !child->GetDisable() &&
            child->IsResponse()) {
            m_pControl = child;
            break;
        }
    }
    // The bars lie over the scrolled content: a press on a bar is the bar's.
    if (m_nWheelScroll != 0 && m_vecControl.size() >= 2) {
        for (int index = 0; index < 2; ++index) {
            CControlBase* bar = m_vecControl[index];
            const RECT rect = bar->GetRect();
            if (::PtInRect(&rect, raw) && IsScrollBarId(bar) && bar->IsControlVisible() &&
                !bar->GetDisable() && bar->IsResponse()) {
                m_pControl = bar;
                break;
            }
        }
    }
    BOOL result = FALSE;
    if (m_pControl != nullptr) {
        result = m_pControl->OnLButtonDown(flags, IsScrollBarId(m_pControl) ? raw : point) ? TRUE : FALSE;
    } else {
        if (IDuiDialog* dialog = GetParentDialog(FALSE)) {
            dialog->SetFocusControl(this);
        }
        if (m_events[EventLButtonDown] && IsPointInside(point)) {
            SendMessage(MSG_MOUSE_LDOWN, flags, reinterpret_cast<LPARAM>(&point));
        }
        result = OnControlLButtonDown(flags, point);
    }
    InvalidateIfScrolling();
    return result;
}

BOOL CDuiPanel::OnLButtonDblClk(UINT flags, CPoint point) {
    if (!m_bIsVisible || !m_bRresponse) {
        return FALSE;
    }
    const CPoint raw = point;
    TransformPoint(point);
    for (auto it = m_vecControl.rbegin(); it != m_vecControl.rend(); ++it) {
        CControlBase* child = *it;
        if (child->PtInRect(point) && child->IsControlVisible() && !child->GetDisable() &&
            child->IsResponse()) {
            m_pControl = child;
            break;
        }
    }
    BOOL result = FALSE;
    if (m_pControl != nullptr) {
        result = m_pControl->OnLButtonDblClk(flags, IsScrollBarId(m_pControl) ? raw : point) ? TRUE : FALSE;
    } else {
        result = CControlBaseFont::OnLButtonDblClk(flags, raw);
    }
    InvalidateIfScrolling();
    return result;
}

BOOL CDuiPanel::OnScroll(BOOL vertical, UINT direction, CPoint point, UINT steps) {
    if (!m_bIsVisible || !m_bRresponse) {
        return FALSE;
    }
    // A hot child that does not take the wheel leaves it to the panel.
    if (m_pControl != nullptr && m_pControl->PtInRect(point) &&
        m_pControl->OnCheckMouseResponse(direction, point) &&
        m_pControl->OnScroll(vertical, direction, point, steps)) {
        return TRUE;
    }
    if (!PtInRect(point)) {
        return FALSE;
    }
    if (OnControlScroll(vertical, direction, point, steps)) {
        return TRUE;
    }
    const std::vector<CControlBase*> children = m_vecControl;
    for (CControlBase* child : children) {
        if (child->PtInRect(point) && child->OnScroll(vertical, direction, point, steps)) {
            return TRUE;
        }
    }
    return FALSE;
}

BOOL CDuiPanel::OnScrollStep(UINT code, UINT flags, CPoint point) {
    if (!m_bIsVisible || !m_bRresponse) {
        return FALSE;
    }
    if (m_pControl != nullptr && m_pControl->PtInRect(point) &&
        m_pControl->OnCheckMouseResponse(flags, point) && m_pControl->OnScrollStep(code, flags, point)) {
        return TRUE;
    }
    if (!PtInRect(point)) {
        return FALSE;
    }
    if (OnControlScroll(code, flags, point, 0)) {
        return TRUE;
    }
    const std::vector<CControlBase*> children = m_vecControl;
    for (CControlBase* child : children) {
        if (child->PtInRect(point) && child->OnScrollStep(code, flags, point)) {
            return TRUE;
        }
    }
    return FALSE;
}

BOOL CDuiPanel::OnControlScroll(BOOL, UINT direction, CPoint, UINT) {
    const int height = m_rc.bottom - m_rc.top;
    if (m_nWheelScroll == 0 || m_nVirtualHeight < height || m_pVScroll == nullptr) {
        return FALSE;
    }
    if (m_pVScroll->ScrollRows(direction == 1 ? 1 : -1)) {
        UpdateControl(TRUE, FALSE);
        m_pVScroll->UpdateControl(TRUE, FALSE);
        CallDuiHandler(MSG_SCROLL_CHANGE, static_cast<WPARAM>(m_pVScroll->GetScrollCurrentPos()), 1);
    }
    return TRUE;
}

BOOL CDuiPanel::OnMouseHover(UINT flags, CPoint point) {
    if (!m_bDropTarget) {
        return CControlBaseFont::OnMouseHover(flags, point);
    }
    const BYTE inside = PtInRect(point) ? 1 : 0;
    if (inside != m_bDragHover) {
        m_bDragHover = inside;
        OnControlUpdate(m_rc.left, m_rc.top, m_rc.right, m_rc.bottom, TRUE, this);
    }
    return TRUE;
}
