/*
 * Couples a native multiline edit to a scroll bar drawn by the toolkit. The bar's range is the
 * line count times the line height, and SyncScrollBar recomputes it after text, layout or window
 * changes. Keys and the wheel move the bar through MoveBarTo, while bar movements reach the text
 * through FollowBar. Line counts and scrolling need the native window, so these paths check
 * HasLiveEdit first.
 */
#include "ui/controls/DuiScrollEdit.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "platform/window/Input.h"
#include "platform/window/Window.h"
#include "ui/controls/DuiScrollVertical.h"
#include "ui/controls/VornelEdit4Dui.h"
#include "ui/toolkit/DuiAttributeGrammar.h"
#include "ui/toolkit/DuiControlFactory.h"
#include "ui/toolkit/DuiPosItem.h"

namespace {

DuiControlRegistration<CDuiScrollEdit> g_scrollEditSlot(DuiControlTable::Application);

// Identifies the bar among this control's children, both for finding it at layout and for
// recognising its scroll messages.
constexpr UINT kEditScrollBarId = 1;

}  // namespace

// The bar's rectangle here is provisional; SetControlRect places it at the right edge. AddControl
// makes it a child, which is how GetControlById finds it.
CDuiScrollEdit::CDuiScrollEdit(HWND hWnd, CDuiObject* parent) : CDuiEdit(hWnd, parent) {
    m_bScrollEdit = TRUE;
    m_pScrollBar = new CDuiScrollVertical(hWnd, this, kEditScrollBarId, CRect(-8, 0, 0, 0), TRUE);
    m_pScrollBar->SetTrackInset(4);
    m_pScrollBar->SetMinThumbLength(20);
    AddControl(m_pScrollBar);
}

// The accepted names are written out and the base class is not asked, so a name added there is not
// accepted here by itself.
BOOL CDuiScrollEdit::IsClassName(LPCTSTR className) {
    if (className == nullptr) {
        return FALSE;
    }
    const CString name(className);
    return (name == L"scrolledit" || name == L"edit" || name == L"controlfont" || name == L"control") ? TRUE
                                                                                                      : FALSE;
}

LRESULT CDuiScrollEdit::OnMessage(UINT childId, UINT message, WPARAM wParam, LPARAM lParam) {
    return OnControlEvent(childId, message, wParam, lParam);
}

// A non-negative answer from the base class ends the search. The three numbers are merely stored
// and answer 1 whether loading or not; they take effect when the range or layout is next computed.
HRESULT CDuiScrollEdit::SetAttribute(const CString& name, const CString& value, BOOL loading) {
    const HRESULT hr = CDuiEdit::SetAttribute(name, value, loading);
    if (hr >= 0) {
        return hr;
    }
    if (name == L"img-scroll") {
        if (value.IsEmpty() || m_pScrollBar->SetAttribute(L"image", value, loading) < 0) {
            return E_FAIL;
        }
        return loading ? 1 : 0;
    }
    if (name == L"scroll-width") {
        m_nScrollWidth = ParseLayoutNumber(value);
        return 1;
    }
    if (name == L"line-height") {
        m_nLineHeight = ParseLayoutNumber(value);
        return 1;
    }
    if (name == L"limit-height") {
        m_nLimitHeight = ParseLayoutNumber(value);
        return 1;
    }
    return E_FAIL;
}

// The edit object can exist without a window, so both are checked.
bool CDuiScrollEdit::HasLiveEdit() const {
    return m_pEdit && ::IsWindow(m_pEdit->GetSafeHwnd());
}

int CDuiScrollEdit::LineCount() const {
    return HasLiveEdit() ? m_pEdit->GetLineCount() : 0;
}

// Counts the lines that do not fit into the limit height. With 12 lines of 20 pixels and a limit
// of 100, 12 - 100 / 20 = 7 are hidden. The early exit also keeps the division from meeting a zero
// line height.
int CDuiScrollEdit::HiddenLines() const {
    if (m_nLineHeight <= 0) {
        return 0;
    }
    return std::max(0, LineCount() - m_nLimitHeight / m_nLineHeight);
}

void CDuiScrollEdit::SetContentHeight(int height) {
    m_nScrollRange = std::max(0, height);
    m_pScrollBar->SetScrollMaxRange(m_nScrollRange > m_nLimitHeight ? m_nScrollRange : 0);
    UpdateControl(TRUE);  // the bar shows or goes with the range
}

// While the content is higher than the limit the bar is drawn in place of the base class's
// sub-controls, not in addition to them.
BOOL CDuiScrollEdit::DrawSubControls(CDC& dc, CRect rcUpdate) {
    if (m_nScrollRange > m_nLimitHeight) {
        m_pScrollBar->Draw(dc, rcUpdate);
        return TRUE;
    }
    return CDuiEdit::DrawSubControls(dc, rcUpdate);
}

// Without a native window there are no lines to measure, so the bar is hidden and its maximum set
// to 0. Otherwise 12 lines of 20 pixels give a range of 240, shown when the limit is below that.
void CDuiScrollEdit::SyncScrollBar() {
    if (!HasLiveEdit()) {
        m_pScrollBar->SetVisible(FALSE);
        m_pScrollBar->SetScrollMaxRange(0);
        return;
    }
    const int lines = LineCount();
    // Any number of lines: the range is held as a position is.
    m_nScrollRange = ClampPosCoordinate(std::int64_t{lines} * std::max(0, m_nLineHeight));
    const bool visible = m_nLimitHeight < m_nScrollRange;
    m_pScrollBar->SetControlVisible(visible ? TRUE : FALSE);
    if (!visible) {
        m_pScrollBar->SetScrollMaxRange(0);
        return;
    }
    m_pScrollBar->SetScrollMaxRange(m_nScrollRange);
    int start = 0;
    int end = 0;
    m_pEdit->GetSel(start, end);
    // A caret at the very end of the text, as while typing there, sends the bar to its end. With
    // the caret elsewhere or a selection the position stays as it is.
    if (start == end && start == m_strTitle.GetLength()) {
        m_pScrollBar->SetScrollCurrentPos(m_nScrollRange);
    }
}

void CDuiScrollEdit::SetControlRect(int left, int top, int right, int bottom) {
    // Compared before the base call, which stores the new rectangle.
    const bool changed = m_rc.left != left || m_rc.top != top || m_rc.right != right || m_rc.bottom != bottom;
    // 1-2: the text leaves room for the bar, which stands at the right edge.
    CControlBase::SetControlRect(left, top, right, bottom);
    m_rcText = RECT{left + m_sizeLeftImage.cx + 6, top + 4, right - m_sizeSmallImage.cx - m_nScrollWidth - 3,
                    bottom - 4};
    // Placed after m_rcText, whose top and bottom it shares. With a right edge of 300, a scroll
    // width of 8 and no small image, the text ends at 289 and the bar runs from 292 to 300.
    if (CControlBase* bar = GetControlById(kEditScrollBarId)) {
        bar->SetControlRect(right - m_nScrollWidth, m_rcText.top, right, m_rcText.bottom);
    }
    // 3-4.
    SyncScrollBar();
    // A native window made for the old rectangle is not moved but destroyed.
    if (changed && m_pEdit) {
        DestroyEditWnd();
    }
}

void CDuiScrollEdit::OnEditTextChanged() {
    SyncScrollBar();
    UpdateControl(TRUE);
}

void CDuiScrollEdit::SetTitleText(const CString& title) {
    CDuiEdit::SetTitleText(title);
    // A multiline native edit tells no change when its text is set.
    SyncScrollBar();
}

// std::clamp needs an upper bound that is not below 0; SetContentHeight and SyncScrollBar both
// keep the range so.
void CDuiScrollEdit::MoveBarTo(int position) {
    m_pScrollBar->SetScrollCurrentPos(std::clamp(position, 0, m_nScrollRange));
    m_pScrollBar->SetUpdate(FALSE);
    const RECT bar = m_pScrollBar->GetRect();
    InvalidateRect(&bar, FALSE);
    InvalidateRect(&m_rc, FALSE);
}

BOOL CDuiScrollEdit::OnControlKeyDown(UINT key, UINT, UINT) {
    if (!HasLiveEdit()) {
        return FALSE;
    }
    if (key == VK_RETURN) {
        return TRUE;
    }
    if (key == VK_UP || key == VK_DOWN) {
        const int hidden = HiddenLines();
        if (hidden > 0) {
            MoveBarTo(m_pEdit->GetFirstVisibleLine() * (m_nScrollRange / hidden));
        }
    }
    return FALSE;
}

// Code 1 scrolls one line down, any other code one line up. The text moves first and the bar
// follows by one line's share, for example from 102 to 136.
BOOL CDuiScrollEdit::OnControlScroll(BOOL, UINT code, CPoint, UINT) {
    if (!HasLiveEdit()) {
        return TRUE;
    }
    const int direction = code == 1 ? 1 : -1;
    m_pEdit->LineScroll(direction);
    const int hidden = HiddenLines();
    if (hidden > 0) {
        MoveBarTo(m_pScrollBar->GetScrollCurrentPos() + direction * (m_nScrollRange / hidden));
    }
    return TRUE;
}

// Without a native window the bar's message ends here with 1; otherwise the text follows the bar
// and the base class still gets the message.
LRESULT CDuiScrollEdit::OnControlEvent(UINT id, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == MSG_SCROLL_CHANGE && id == kEditScrollBarId) {
        if (!HasLiveEdit()) {
            return 1;
        }
        FollowBar(static_cast<int>(wParam));
    }
    return CDuiEdit::OnControlEvent(id, message, wParam, lParam);
}

void CDuiScrollEdit::OnScrollBarMoved(CControlBase* bar) {
    if (bar != m_pScrollBar || !HasLiveEdit()) {
        CDuiEdit::OnScrollBarMoved(bar);
        return;
    }
    FollowBar(m_pScrollBar->GetScrollCurrentPos());
}

// Turns a bar position into a line. With 12 lines of 20, 7 of them hidden, a step is 240 / 7 = 34:
// positions below 34 show the first line and those above 206 the last ones, so rounding cannot
// keep an end out of reach. LineScroll is relative, hence the subtraction of the first visible
// line.
void CDuiScrollEdit::FollowBar(int position) {
    const int hidden = HiddenLines();
    // The pixels of one line on the bar; nothing scrolls while no line is hidden.
    const int step = hidden > 0 ? ClampPosCoordinate(std::int64_t{LineCount()} * m_nLineHeight / hidden) : 0;
    if (step > 0) {
        const int first = m_pEdit->GetFirstVisibleLine();
        if (position >= 0 && position < step) {
            m_pEdit->LineScroll(-first);
        } else if (position > m_nScrollRange - step && position <= m_nScrollRange) {
            m_pEdit->LineScroll(LineCount() - m_nLimitHeight / m_nLineHeight - first);
        } else if (m_pScrollBar->GetPressPosition() != -1) {
            // A drag scrolls by whole steps from the press position, which moves on once a line
            // has scrolled, so small movements add up.
            const int lines = std::abs(m_pScrollBar->GetPressPosition() - position) / step;
            if (lines > 0) {
                m_pEdit->LineScroll(position > m_pScrollBar->GetPressPosition() ? lines : -lines);
                m_pScrollBar->SetPressPosition(position);
            }
        } else if (position > 0 && position <= m_nScrollRange) {
            // Moved by a program or the wheel: the line the bar stands at.
            m_pEdit->LineScroll(std::min(position / step, hidden) - first);
        }
    }
    // Setting the bar reports back to this control when the position is new to it; the bar's own
    // check on the last told position stops the loop.
    MoveBarTo(position);
}

void CDuiScrollEdit::ShowEditWnd() {
    CDuiEdit::ShowEditWnd();
    // Must follow the base call, since lines can be counted once the native window exists.
    SyncScrollBar();
    SendMessage(MSG_EDIT_SHOWN, 0, 0);
}

// Hides the window when the text is empty or equals the default text; other text stays visible in
// it. MSG_EDIT_HIDDEN is sent in either case.
void CDuiScrollEdit::HideEditWnd() {
    const bool empty =
        m_strTitle.IsEmpty() || (!m_strDefaultText.IsEmpty() && m_strTitle == m_strDefaultText);
    if (HasLiveEdit() && empty) {
        TestMainThread();
        m_pEdit->ShowWindow(SW_HIDE);
    } else if (HasLiveEdit() && ::GetFocus() == m_pEdit->GetSafeHwnd()) {
        // Its text stays on show, but the keys go where the dialog's focus
        // went, as after a click elsewhere.
        ::SetFocus(::GetParent(m_pEdit->GetSafeHwnd()));
    }
    SendMessage(MSG_EDIT_HIDDEN, 0, 0);
}

// Sends MSG_KEY_UP if that event is switched on, then calls CControlBase directly, passing over
// CDuiEdit.
BOOL CDuiScrollEdit::OnKeyUp(UINT key, UINT repeat, UINT flags) {
    if (m_events[EventKeyUp]) {
        SendMessage(MSG_KEY_UP, key, flags);
    }
    return CControlBase::OnControlKeyUp(key, repeat, flags);
}

BOOL CDuiScrollEdit::OnControlLButtonDown(UINT flags, CPoint point) {
    return CDuiEdit::OnControlLButtonDown(flags, point);
}
