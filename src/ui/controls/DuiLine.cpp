/*
 * Places and paints a straight line whose rectangle may be flat in one direction. Attributes set
 * the colour, dash style, direction and width; the position text is resolved against the parent's
 * area into the rectangle that painting later measures. Drawing goes through the control's memory
 * frame and from there to the target, followed by the areas and then the sub-controls, so those
 * end up on top of the line.
 */
#include "ui/controls/DuiLine.h"

#include "core/color/Color.h"
#include "platform/gdiplus/Gdiplus.h"
#include "ui/toolkit/DuiAttributeGrammar.h"
#include "ui/toolkit/DuiControlFactory.h"
#include "ui/toolkit/DuiPosItem.h"

namespace {

DuiControlRegistration<CDuiLine> g_lineSlot(DuiControlTable::Builtin);

// The index of a name is stored as the dash style and later cast straight to Gdiplus::DashStyle,
// so the order must follow that enum: "dash-dot" is 3, DashStyleDashDot. The search loop in
// SetAttribute repeats the length, 5.
constexpr const wchar_t* kLineStyles[] = {L"solid", L"dash", L"dot", L"dash-dot", L"dash-dot-dot"};

bool IsEmptyRect(const RECT& rc) {
    return rc.right <= rc.left || rc.bottom <= rc.top;
}

}  // namespace

CDuiLine::CDuiLine(HWND hWnd, CDuiObject* parent) : CControlBase(hWnd, parent) {}

BOOL CDuiLine::IsClassName(LPCTSTR className) {
    if (className != nullptr && CString(className) == L"line") {
        return TRUE;
    }
    return CControlBase::IsClassName(className);
}

HRESULT CDuiLine::SetAttribute(const CString& name, const CString& value, BOOL loading) {
    const HRESULT hr = CControlBase::SetAttribute(name, value, loading);
    if (hr != E_FAIL) {
        return hr;
    }
    if (name == L"color") {
        CColor color = ParseColor(value, 0);
        m_clr = color.GetColor();
        return 0;
    }
    if (name == L"style") {
        for (int i = 0; i < 5; ++i) {
            if (value == kLineStyles[i]) {
                m_nDashStyle = i;
                return 0;
            }
        }
        return E_FAIL;
    }
    if (name == L"direction") {
        if (value == L"vertical") {
            m_nDirection = 0;
        } else if (value == L"horizontal") {
            m_nDirection = 1;
        } else {
            return E_FAIL;
        }
        return 0;
    }
    if (name == L"line-width") {
        m_nLineWidth = ParseLayoutNumber(value);
        return 0;
    }
    return E_FAIL;
}

HRESULT CDuiLine::SetPosStr(const CString& text, BOOL loading) {
    if (text.IsEmpty()) {
        return E_FAIL;
    }
    m_strPos = text;
    RECT reference{};
    if (m_pParent != nullptr) {
        // Positions are relative to the parent's layout rectangle, or to its whole rectangle while
        // the layout one is empty. Without a parent the reference stays all zero.
        reference = m_pParent->GetLayoutRect();
        if (IsEmptyRect(reference)) {
            reference = m_pParent->GetRect();
        }
    }
    DuiPosItem items[4];
    const int count = ParsePosText(text, items, 4);
    if (count == 2) {
        const int left = ResolvePosItem(items[0], reference.left, reference.right);
        const int top = ResolvePosItem(items[1], reference.top, reference.bottom);
        const int width = GetPercentWidth();
        const int height = GetPercentHeight();
        // Two items give only the corner, and the size comes from the percent width and height. A
        // corner of 10, 20 with width 100 and height 0 becomes 10, 20, 110, 20, a flat rectangle.
        SetRect(left, top, width != 0 ? left + width : left, height != 0 ? top + height : top);
    } else if (count == 4) {
        const int left = ResolvePosItem(items[0], reference.left, reference.right);
        const int top = ResolvePosItem(items[1], reference.top, reference.bottom);
        const int right = ResolvePosItem(items[2], reference.left, reference.right);
        const int bottom = ResolvePosItem(items[3], reference.top, reference.bottom);
        // One positive extent is enough, so 10, 20, 110, 20 is accepted for a horizontal line. If
        // neither is positive, the previous rectangle stays, yet the call still reports success.
        if (right - left > 0 || bottom - top > 0) {
            SetRect(left, top, right, bottom);
        }
    }
    return loading ? 1 : 0;
}

// A line of zero width or height never meets the update rectangle, so it is
// drawn whenever it is visible.
void CDuiLine::Draw(CDC& dc, CRect rcUpdate) {
    if (!m_bIsVisible) {
        return;
    }
    DrawOwnPicture(dc, rcUpdate);
    for (CControlBase* area : m_vecArea) {
        area->Draw(dc, rcUpdate);
    }
    DrawSubControls(dc, rcUpdate);
}

void CDuiLine::DrawControl(CDC& dc, CRect) {
    const int width = m_rc.right - m_rc.left;
    const int height = m_rc.bottom - m_rc.top;
    if (width == 0 && height == 0) {
        return;
    }
    if (PrepareShownFrames(dc)) {
        // No background copy: the line control is as thick as its line.
        SelectShownFrame(0);
        Gdiplus::Graphics graphics(m_memDC.GetSafeHdc());
        Gdiplus::Pen pen(Gdiplus::Color(m_clr), static_cast<Gdiplus::REAL>(m_nLineWidth));
        pen.SetDashStyle(static_cast<Gdiplus::DashStyle>(m_nDashStyle));
        // The direction decides, not the shape of the rectangle: a vertical line runs down the
        // left edge for the full height, a horizontal one along the top edge for the full width.
        if (m_nDirection == 0) {
            graphics.DrawLine(&pen, 0, 0, 0, height);
        } else {
            graphics.DrawLine(&pen, 0, 0, width, 0);
        }
    }
    DrawShownFrame(dc, 0);
}
