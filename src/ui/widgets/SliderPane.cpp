/*
 * Implements a scrolling pane whose entries are copies of one template, and a variant of it that
 * also reports where in an item a click fell. Loading keeps the template, measures and removes its
 * on-screen child, then makes the items through AcquireItem; each panel made is a child control,
 * and a record made by the owner's function refers to it. Mouse handlers turn window points into
 * content points, find the item through its record, call the owner's function and then move the
 * selection mark. A drag starts with BeginDrag, swaps neighbours as the mouse moves and ends on
 * button release. Drawing takes the panel's plain path unless the content overflows or a dialog is
 * dragged over the pane; then the items go through an off-screen picture.
 */
#include "ui/widgets/SliderPane.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "platform/gdi/GdiObject.h"
#include "platform/string/Numeric.h"
#include "platform/window/Input.h"
#include "platform/window/Window.h"
#include "ui/controls/DuiScrollHorizontal.h"
#include "ui/controls/DuiScrollVertical.h"
#include "ui/toolkit/DlgBase.h"
#include "ui/toolkit/DuiAttributeGrammar.h"
#include "ui/toolkit/DuiBoundLog.h"
#include "ui/toolkit/DuiControlFactory.h"
#include "ui/toolkit/DuiLogger.h"
#include "ui/toolkit/DuiPanelChildNodes.h"
#include "ui/toolkit/DuiSystem.h"
#include "ui/widgets/ShownContentDC.h"
#include "ui/widgets/WidgetResourceName.h"

namespace {

// Static objects: constructing them enters the two pane classes in the application's control
// table, with no call needed from elsewhere.
DuiControlRegistration<CSliderPane> g_sliderPaneSlot(DuiControlTable::Application);
DuiControlRegistration<CObjectPane> g_objectPaneSlot(DuiControlTable::Application);

// The control and every control below it.
int CountControls(const CControlBase& control) {
    // The control itself counts too, so the result is at least 1. A div with two labels, one of
    // which holds an image, gives 1 + 1 + 2 = 4.
    int count = 1;
    for (const CControlBase* child : control.GetControls()) {
        count += CountControls(*child);
    }
    return count;
}

// ParseDuiString changes its argument in place, so it works on a copy and the caller's attribute
// value stays as it was.
CString Substituted(const CString& value) {
    CString text = value;
    ParseDuiString(text);
    return text;
}

}  // namespace

CSliderPane::CSliderPane(HWND hWnd, CDuiObject* parent) : CDuiPanel(hWnd, parent) {}

CSliderPane::~CSliderPane() {
    // The owner's records go first, while their item panels still live.
    m_vecItem.clear();
    m_queSpareItem.clear();
}

// Names not matched here, and a null name, go on to the base class, so a pane also answers to the
// names its base accepts.
BOOL CSliderPane::IsClassName(LPCTSTR className) {
    if (className != nullptr && CString(className) == L"slider_pane") {
        return TRUE;
    }
    return CDuiPanel::IsClassName(className);
}

// Gives null for an index out of range, and also for a slot whose record is null. Callers have to
// test the record and then its pPanel before use.
SSliderItem* CSliderPane::GetItem(int index) const {
    if (index < 0 || index >= GetItemCount()) {
        return nullptr;
    }
    return m_vecItem[static_cast<std::size_t>(index)].get();
}

// An index out of range is stored but starts no drag, so m_bDragging is the flag to test, not
// m_nDragIndex. The note started here runs until OnLButtonUp stops it.
void CSliderPane::BeginDrag(int index) {
    m_nDragIndex = index;
    m_bDragging = index >= 0 && index < GetItemCount();
    if (m_bDragging) {
        m_dragNote.Start(*this);
    }
}

// ---- Attributes and loading ------------------------------------------------------------

HRESULT CSliderPane::SetAttribute(const CString& name, const CString& value, BOOL loading) {
    // The base class gets the first say: the names below are tried only when it answers E_FAIL, so
    // an attribute it accepts cannot be given a second meaning here.
    const HRESULT hr = CDuiPanel::SetAttribute(name, value, loading);
    if (hr != E_FAIL) {
        return hr;
    }
    if (name == L"direction") {
        if (value == L"vertical") {
            m_nDirection = 0;
        } else if (value == L"horizontal") {
            m_nDirection = 1;
        } else {
            // An unknown direction fails and leaves the earlier one in force.
            return E_FAIL;
        }
    } else if (name == L"template") {
        m_strTemplateName = Substituted(value);
    } else if (name == L"template-xml") {
        // Substitution comes before the check, so that the name tested is the very one stored and
        // loaded later, not the text with its placeholders.
        const CString layout = Substituted(value);
        // A layout reference from XML names a resource, never a place on disk.
        if (!IsWidgetResourceName(layout)) {
            DuiSystem::LogEvent(DuiLogger::LevelError, L"CSliderPane template-xml %s is not a resource name",
                                layout);
            return E_FAIL;
        }
        m_strTemplateXml = layout;
    } else if (name == L"item-count") {
        // The number takes effect in LoadChildren, where zero or a negative count makes no items.
        m_nItemCount = ParseLayoutNumber(value);
    } else if (name == L"fit-item-size") {
        // True for text that starts with a positive number or is exactly "true": "1" and "2"
        // switch it on, while "0", "-1" and "yes" switch it off.
        m_bFitItemSize = (_wtoi(value.GetString()) > 0 || value == L"true") ? TRUE : FALSE;
    } else if (name == L"space") {
        m_nSpace = ParseLayoutNumber(value);
    } else if (name == L"item-bk-name") {
        m_strItemBkName = Substituted(value);
    } else if (name == L"item-hover") {
        m_strItemHoverName = Substituted(value);
    } else {
        return E_FAIL;
    }
    return LoadingResult(loading);
}

void CSliderPane::LoadChildren(const CRect& rect, DuiXmlNode node) {
    // The template node, kept in a document of our own: the first child of
    // the template's name, taken as the panel's walk reads the children, so
    // that each child is read (and counted by the load) once.
    bool templateTaken = false;
    {
        // The search is active only inside this block, around the base class's walk. It captures
        // the local templateTaken by reference and so must not outlive this call.
        const CDuiPanelChildNodeScope templateSearch(this, [this, &templateTaken](DuiXmlNode child) {
            const DuiXmlNode nameAttribute = child.Attribute(L"name");
            if (templateTaken || !nameAttribute.IsValid() ||
                CString(nameAttribute.Value()) != m_strTemplateName) {
                return;
            }
            // The node refers into its document, so both are kept as members. Moving the pointer
            // does not move the document itself, which keeps the node valid; on a repeated load
            // the old document goes only after the node has been pointed at the new one.
            auto document = std::make_unique<DuiXmlDocument>();
            m_templateNode = document->LoadCopy(child);
            m_templateDocument = std::move(document);
            templateTaken = true;
        });
        CDuiPanel::LoadChildren(rect, node);
    }

    // Items stand where the node's children do, whenever they are made.
    m_nItemDepth = DuiSystem::GetXmlChildDepth() + 1;

    // The template div gives its size and never shows as an item itself.
    const std::vector<CControlBase*> children = m_vecControl;
    // The size is read before the child is removed, and the first match ends the search. Without a
    // matching div the width and height keep their earlier values.
    for (CControlBase* child : children) {
        if (child->IsClassName(L"div") && child->GetName() == m_strTemplateName) {
            const RECT templateRect = child->GetRect();
            m_nTemplateWidth = templateRect.right - templateRect.left;
            m_nTemplateHeight = templateRect.bottom - templateRect.top;
            RemoveControl(child);
            break;
        }
    }

    if (m_nDirection == 0 && m_pVScroll != nullptr) {
        // The page range is a third of the pane's extent along its direction: a pane 300 high
        // gives 100.
        m_pVScroll->SetScrollPageRange(0, (m_rc.bottom - m_rc.top) / 3);
    } else if (m_nDirection == 1 && m_pHScroll != nullptr) {
        m_pHScroll->SetScrollPageRange(0, (m_rc.right - m_rc.left) / 3);
    }

    // Each item is a copy of the template: the count is bounded by what the
    // copies hold together, and a failed creation counts as one control.
    int controls = 0;
    // Panels that already exist count towards item-count. With 4 present and a count of 10,
    // indices 0 to 3 are skipped and 4 to 9 each ask for one more.
    for (int i = 0; i < m_nItemCount; ++i) {
        if (i < static_cast<int>(m_vecItemPanel.size())) {
            continue;
        }
        // The limit is tested before an item is made, so the last one may go past it. Were the
        // limit 100 and a copy 30 controls, items would be made at 0, 30, 60 and 90, which makes
        // four items with 120 controls.
        if (controls >= kMaxLoadedControls) {
            CDuiBoundLog::Cut(DuiLogger::LevelError, L"slider pane items",
                              L"CSliderPane %s: item-count %d would hold too many controls; %d items made",
                              GetName().GetString(), m_nItemCount, static_cast<int>(m_vecItemPanel.size()));
            break;
        }
        const CControlBase* panel = AcquireItem();
        controls += panel != nullptr ? CountControls(*panel) : 1;
    }
}

// Takes a spare record first and otherwise builds a new panel, adding it at the end of the lists
// in both cases. Null means that no panel could be created or that the spare record had none.
CControlBase* CSliderPane::AcquireItem() {
    if (!m_queSpareItem.empty()) {
        std::unique_ptr<SSliderItem> item = std::move(m_queSpareItem.front());
        m_queSpareItem.pop_front();
        CControlBase* panel = item ? item->pPanel : nullptr;
        // A reused panel is neither loaded nor passed to AddControl again. The panel list and the
        // record list grow together here, even for a null record.
        m_vecItemPanel.push_back(panel);
        m_vecItem.push_back(std::move(item));
        return panel;
    }
    CControlBase* panel = CreateChildControl(L"div");
    if (panel == nullptr) {
        return nullptr;
    }
    // Sets the depth noted by LoadChildren for the loading below, so that an item made later by
    // the owner counts its nesting from the same level as one made during the load.
    const DuiSystem::CXmlChildDepthScope placed(m_nItemDepth);
    // A layout named by template-xml takes precedence over the template node. With neither, the
    // item stays an empty div.
    if (m_strTemplateXml.IsEmpty()) {
        if (m_templateNode.IsValid()) {
            panel->Load(m_templateNode);
        }
    } else if (auto* itemPanel = dynamic_cast<CDuiPanel*>(panel)) {
        itemPanel->LoadXmlFile(m_strTemplateXml);
    }
    AddControl(panel);
    m_vecItemPanel.push_back(panel);
    // The owner's function runs last, so it receives a panel that is already loaded and added.
    // Without the function there is a panel but no record, and hit testing and buffered drawing,
    // which walk the records, pass it over.
    if (CreateItemFunc) {
        m_vecItem.push_back(CreateItemFunc(panel));
    }
    return panel;
}

// ---- Items ------------------------------------------------------------------------------

CControlBase* CSliderPane::HitTestItem(CPoint point) {
    // Expects a window point. A point already in content coordinates belongs in
    // HitTestContentPoint; here it would be shifted for the scroll a second time.
    TransformPoint(point);
    return HitTestContentPoint(point);
}

CControlBase* CSliderPane::HitTestContentPoint(CPoint content) {
    const bool horizontalBar = m_pHScroll != nullptr && m_pHScroll->GetVisible();
    const bool verticalBar = m_pVScroll != nullptr && m_pVScroll->GetVisible();
    // The first record whose rectangle holds the point wins. PtInRect leaves out the right and
    // bottom edges, so a point on the border of two touching items belongs to the later one.
    for (const std::unique_ptr<SSliderItem>& item : m_vecItem) {
        if (!item || item->pPanel == nullptr) {
            continue;
        }
        RECT rect = item->pPanel->GetRect();
        // The strip under a visible bar belongs to the bar.
        if (horizontalBar && m_nDirection == 1) {
            rect.bottom -= m_nScrollWidth;
        } else if (verticalBar && m_nDirection == 0) {
            // With a bar 8 wide, an item whose right edge is 200 can be hit up to x = 191.
            rect.right -= m_nScrollWidth;
        }
        if (::PtInRect(&rect, content)) {
            return item->pPanel;
        }
    }
    return nullptr;
}

// Moves the selection mark. A null panel, or an item without the named child, takes the mark away
// altogether.
void CSliderPane::SetCurrentItem(CControlBase* itemPanel) {
    // Without a background name there is no mark: an empty name would match
    // any unnamed child of the item.
    CControlBase* background =
        itemPanel != nullptr && !m_strItemBkName.IsEmpty() ? itemPanel->GetControl(m_strItemBkName) : nullptr;
    // Selecting the same item again changes nothing and asks for no repaint.
    if (background == m_pCurrentBk) {
        return;
    }
    if (background != nullptr) {
        background->SetControlVisible(TRUE);
    }
    if (m_pCurrentBk != nullptr) {
        m_pCurrentBk->SetControlVisible(FALSE);
    }
    m_pCurrentBk = background;
    UpdateControl();
    // Besides the update just requested, the next timer tick requests one more.
    m_bRepaintPending = TRUE;
}

void CSliderPane::UpdateHoverItem(CPoint content) {
    if (m_strItemHoverName.IsEmpty()) {
        return;
    }
    CControlBase* itemPanel = HitTestContentPoint(content);
    // Between items or outside them the last hover element stays shown; it changes when another
    // item is reached.
    if (itemPanel == nullptr) {
        return;
    }
    CControlBase* hover = itemPanel->GetControl(m_strItemHoverName);
    // Nothing is done when the element already is the hover element or is the selected item's
    // mark, which can happen when both attributes name the same child.
    if (hover == m_pCurrentHover || hover == m_pCurrentBk) {
        return;
    }
    if (hover != nullptr) {
        hover->SetControlVisible(TRUE);
    }
    if (m_pCurrentHover != nullptr) {
        m_pCurrentHover->SetControlVisible(FALSE);
    }
    m_pCurrentHover = hover;
    UpdateControl();
    m_bRepaintPending = TRUE;
}

// Exchanges two items both on screen and in m_vecItem, so that the record order follows the
// positions. The order of m_vecItemPanel is left alone, so an index into one list need not fit the
// other.
void CSliderPane::SwapItems(int first, int second) {
    if (first < 0 || second < 0 || first >= GetItemCount() || second >= GetItemCount()) {
        return;
    }
    SSliderItem* a = m_vecItem[static_cast<std::size_t>(first)].get();
    SSliderItem* b = m_vecItem[static_cast<std::size_t>(second)].get();
    if (a != nullptr && b != nullptr && a->pPanel != nullptr && b->pPanel != nullptr) {
        // The position texts trade places before either panel is told to lay itself out again. If
        // a record or panel is missing, only the records are exchanged.
        const CString firstPos = a->pPanel->GetPosText();
        a->pPanel->SetPosText(b->pPanel->GetPosText());
        b->pPanel->SetPosText(firstPos);
        a->pPanel->OnPositionChange();
        b->pPanel->OnPositionChange();
    }
    std::swap(m_vecItem[static_cast<std::size_t>(first)], m_vecItem[static_cast<std::size_t>(second)]);
    // Called after the exchange, so the owner's function already finds the records in their new
    // order.
    if (ItemsSwappedFunc) {
        ItemsSwappedFunc(first, second);
    }
}

// ---- Mouse, wheel and timer ------------------------------------------------------------------

BOOL CSliderPane::OnMouseMove(UINT flags, CPoint point) {
    if (m_bDragging) {
        SSliderItem* dragged = GetItem(m_nDragIndex);
        if (dragged != nullptr && dragged->pPanel != nullptr) {
            const RECT rect = dragged->pPanel->GetRect();
            // Distance from the dragged item's centre to the mouse, in content coordinates. For an
            // item from 100 to 140, a scroll offset of 50 and a mouse at y = 95 it is 50 + 95 -
            // 120 = 25; that reaches half the height, 20, so the item moves one place down.
            const int distance = GetScrollOffsetY() + point.y - (rect.top + rect.bottom) / 2;
            if (std::abs(distance) >= (rect.bottom - rect.top) / 2) {
                if (distance < 0 && m_nDragIndex > 0) {
                    // One mouse move shifts the item by at most one place. The index changes along
                    // with the swap, so that it keeps naming the same record.
                    SwapItems(m_nDragIndex - 1, m_nDragIndex);
                    --m_nDragIndex;
                } else if (distance > 0 && m_nDragIndex < GetItemCount() - 1) {
                    SwapItems(m_nDragIndex, m_nDragIndex + 1);
                    ++m_nDragIndex;
                }
            }
        }
    }
    // Kept for OnControlTimer, which scrolls by it while the mouse rests outside the pane during a
    // drag.
    m_ptLastMouse = point;
    CPoint content = point;
    TransformPoint(content);
    UpdateHoverItem(content);
    return CDuiPanel::OnMouseMove(flags, point);
}

BOOL CSliderPane::OnControlMouseMove(UINT, CPoint point) {
    // The point arrives in content coordinates already.
    UpdateHoverItem(point);
    return FALSE;
}

BOOL CSliderPane::OnLButtonDown(UINT flags, CPoint point) {
    // The base class handles the press before the item does. The point goes on in window
    // coordinates, because OnItemClick is overridden and converts it itself.
    const BOOL result = CDuiPanel::OnLButtonDown(flags, point);
    OnItemClick(point.x, point.y);
    return result;
}

void CSliderPane::OnItemClick(int x, int y) {
    CControlBase* itemPanel = HitTestItem(CPoint(x, y));
    if (itemPanel == nullptr) {
        return;
    }
    // The owner's function runs before the mark moves, and the panel is used again afterwards, so
    // the function must leave it alive.
    if (ItemClickFunc) {
        ItemClickFunc(itemPanel);
    }
    SetCurrentItem(itemPanel);
}

BOOL CSliderPane::OnLButtonUp(UINT flags, CPoint point) {
    // The drag ends before the base class sees the release, so anything called from there finds
    // the pane no longer dragging.
    m_bDragging = FALSE;
    m_nDragIndex = -1;
    m_dragNote.Stop();
    return CDuiPanel::OnLButtonUp(flags, point);
}

BOOL CSliderPane::OnLButtonDblClk(UINT flags, CPoint point) {
    const BOOL result = CDuiPanel::OnLButtonDblClk(flags, point);
    if (CControlBase* itemPanel = HitTestItem(point)) {
        if (ItemDblClickFunc) {
            ItemDblClickFunc(itemPanel);
        }
        SetCurrentItem(itemPanel);
    }
    return result;
}

BOOL CSliderPane::OnRButtonDown(UINT flags, CPoint point) {
    const BOOL result = CDuiPanel::OnRButtonDown(flags, point);
    // Without an owner function a right press leaves the selection alone, unlike a left press or
    // double click, which mark the item in any case.
    if (!ItemRClickFunc) {
        return result;
    }
    if (CControlBase* itemPanel = HitTestItem(point)) {
        ItemRClickFunc(itemPanel);
        SetCurrentItem(itemPanel);
    }
    return result;
}

BOOL CSliderPane::OnScroll(BOOL vertical, UINT direction, CPoint point, UINT steps) {
    // The wheel is taken and ignored during a drag; scrolling then comes from OnControlTimer.
    if (m_bDragging) {
        return TRUE;
    }
    // The wheel goes to whatever lies under the point now.
    m_pControl = nullptr;
    return CDuiPanel::OnScroll(vertical, direction, point, steps);
}

BOOL CSliderPane::OnControlTimer() {
    // Each tick scrolls one row while the mouse was last seen above or below the pane. A mouse
    // exactly on the top or bottom edge does not scroll.
    if (m_bDragging && m_pVScroll != nullptr) {
        if (m_ptLastMouse.y < m_rc.top) {
            m_pVScroll->ScrollRows(-1);
            m_pVScroll->UpdateControl(TRUE, FALSE);
        } else if (m_ptLastMouse.y > m_rc.bottom) {
            m_pVScroll->ScrollRows(1);
            m_pVScroll->UpdateControl(TRUE, FALSE);
        }
    }
    if (m_bRepaintPending) {
        // Cleared before the update, so a request made during that update stays for the next tick.
        m_bRepaintPending = FALSE;
        UpdateControl();
    }
    return CDuiPanel::OnControlTimer();
}

LRESULT CSliderPane::OnMessage(UINT childId, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == MSG_SCROLL_END) {
        // The end of scrolling is sent on as the pane's own message, with wParam 0 and lParam
        // unchanged, and the base class still handles the original.
        SendMessage(MSG_SCROLL_END, 0, lParam);
    }
    return CDuiPanel::OnMessage(childId, message, wParam, lParam);
}

// ---- Drawing ----------------------------------------------------------------------------

BOOL CSliderPane::DrawSubControls(CDC& dc, CRect rcUpdate) {
    // Held for the whole drawing on both paths. The mutex is not recursive, so nothing called from
    // here may draw this pane's sub-controls again.
    std::lock_guard<std::mutex> lock(m_mutexDraw);
    if (DraggingDialogOverPanel() == nullptr && !m_bContentOverflow) {
        return CDuiPanel::DrawSubControls(dc, rcUpdate);
    }
    return DrawItemsBuffered(dc, rcUpdate);
}

// Reads the cursor at the moment of drawing instead of using the last mouse move, so a dragged
// item stays under it when the content scrolls by timer.
int CSliderPane::CursorClientY() {
    POINT cursor{0, 0};
    ::GetCursorPos(&cursor);
    ::ScreenToClient(GetHWND(), &cursor);
    return cursor.y;
}

BOOL CSliderPane::DrawItemsBuffered(CDC& dc, CRect rcUpdate) {
    const int offsetY = GetScrollOffsetY();
    const int offsetX = GetScrollOffsetX();
    const int left = m_rc.left;
    const int top = m_rc.top;
    const int width = m_rc.right - m_rc.left;
    const int height = m_rc.bottom - m_rc.top;
    // A bar takes room only where the content is larger than the pane, and the bar for one
    // direction narrows the other. For a pane of 300 by 400, content 300 wide and 900 high and a
    // bar of 8, the visible part is 292 by 400.
    const int horizontalBar = width < m_nVirtualWidth ? m_nScrollWidth : 0;
    const int verticalBar = height < m_nVirtualHeight ? m_nScrollWidth : 0;
    const int visibleWidth = width - verticalBar;
    const int visibleHeight = height - horizontalBar;
    // The content reaches the virtual size; only what shows of it is drawn.
    const CRect extent = CShownContentDC::Extent(
        width < m_nVirtualWidth ? std::int64_t{m_nVirtualWidth} + left : m_rc.right - verticalBar,
        height < m_nVirtualHeight ? std::int64_t{m_nVirtualHeight} + top : m_rc.bottom - horizontalBar);
    const CSize view(visibleWidth, visibleHeight);
    const CPoint shift(offsetX, offsetY);
    CShownContentDC content(dc, *this, view, shift, extent);
    CDC& memory = content.Dc();
    // What is already painted behind the pane is copied in first, so parts the items leave
    // unpainted keep the background. The target is shifted by the scroll offset because this
    // picture is addressed in content coordinates.
    memory.BitBlt(left + offsetX, top + offsetY, visibleWidth, visibleHeight, &dc, left, top, SRCCOPY);

    // While dragging, the dragged item is drawn apart and laid over the rest
    // centred on the cursor; its picture holds what lands in the shown part.
    SSliderItem* dragged = m_bDragging ? GetItem(m_nDragIndex) : nullptr;
    std::unique_ptr<CShownContentDC> dragContent;
    int follow = 0;
    if (dragged != nullptr && dragged->pPanel != nullptr) {
        const RECT rect = dragged->pPanel->GetRect();
        // How far the item is drawn below its own place. For an item from 100 to 140, an offset of
        // 50 and a cursor at y = 200 it is 200 + 50 - 120 = 130. The drag picture's shift is then
        // 50 - 130 = -80, which puts the item 180 below the start of the view, just where its
        // moved top of 230 falls at offset 50.
        follow = CursorClientY() + offsetY - (rect.top + rect.bottom) / 2;
        dragContent =
            std::make_unique<CShownContentDC>(dc, *this, view, CPoint(offsetX, offsetY - follow), extent);
        dragContent->Dc().BitBlt(left + offsetX, top + offsetY, visibleWidth, visibleHeight, &dc, left, top,
                                 SRCCOPY);
    }

    const CRect windowUpdate = rcUpdate;  // the bars lie in the window
    rcUpdate.OffsetRect(offsetX, offsetY);
    for (const std::unique_ptr<SSliderItem>& item : m_vecItem) {
        CControlBase* panel = item ? item->pPanel : nullptr;
        if (panel == nullptr || panel == m_pVScroll || panel == m_pHScroll || !panel->IsControlVisible()) {
            continue;
        }
        // The drawn offset is stored after the loop, so the items are compared with the same old
        // value and none misses the update after a scroll.
        if (offsetY != m_nDrawnOffsetY) {
            panel->UpdateControl(TRUE, FALSE);
        }
        if (dragContent != nullptr && item.get() == dragged) {
            panel->Draw(dragContent->Dc(), rcUpdate);
        } else {
            panel->Draw(memory, rcUpdate);
        }
    }
    // Laid on after the other items have been drawn, so the dragged one covers its neighbours.
    if (dragContent != nullptr) {
        const RECT rect = dragged->pPanel->GetRect();
        memory.BitBlt(rect.left, rect.top + follow, rect.right - rect.left, rect.bottom - rect.top,
                      &dragContent->Dc(), rect.left, rect.top, SRCCOPY);
        dragContent.reset();
    }

    for (CControlBase* bar :
         {static_cast<CControlBase*>(m_pVScroll), static_cast<CControlBase*>(m_pHScroll)}) {
        if (bar != nullptr) {
            bar->Draw(dc, windowUpdate);
        }
    }
    m_nDrawnOffsetY = offsetY;
    m_nDrawnOffsetX = offsetX;
    // Copies just the visible part, without the strips kept for the bars, which were drawn
    // straight to the window's DC above.
    dc.BitBlt(left, top, visibleWidth, visibleHeight, &memory, left + offsetX, top + offsetY, SRCCOPY);

    // The frame goes on last, as the copy above would otherwise paint over it. A pane that is here
    // merely because its content overflows gets none.
    if (DraggingDialogOverPanel() != nullptr) {
        CBrush frame(RGB(13, 144, 214));
        dc.FrameRect(&m_rc, &frame);
    }
    return TRUE;
}

// ---- Object pane ------------------------------------------------------------------------

CObjectPane::CObjectPane(HWND hWnd, CDuiObject* parent) : CSliderPane(hWnd, parent) {}

BOOL CObjectPane::IsClassName(LPCTSTR className) {
    if (className != nullptr && CString(className) == L"object_spane") {
        return TRUE;
    }
    return CSliderPane::IsClassName(className);
}

// Replaces the base class's click handling: ObjectClickFunc is called and ItemClickFunc is not.
// The point is converted here, once, because the owner's function needs it in content coordinates
// along with the panel.
void CObjectPane::OnItemClick(int x, int y) {
    CPoint content(x, y);
    TransformPoint(content);
    CControlBase* itemPanel = HitTestContentPoint(content);
    if (itemPanel == nullptr) {
        return;
    }
    if (ObjectClickFunc) {
        ObjectClickFunc(itemPanel, content);
    }
    SetCurrentItem(itemPanel);
}
