/*
 * Draws an arrow in three colour states and reports presses and releases on it. SetAttribute turns
 * attribute words into indexes and colours; DrawControl turns those into three points and paints
 * the same shape into three frames side by side, one for each value of m_nState. The mouse
 * handlers work out the new state, let ChangeState store it, and redraw only when it changed.
 */
#include "ui/widgets/DuiArrow.h"

#include "platform/gdiplus/Gdiplus.h"
#include "platform/string/Numeric.h"
#include "ui/toolkit/DuiAttributeGrammar.h"
#include "ui/toolkit/DuiControlFactory.h"

namespace {

DuiControlRegistration<CDuiArrow> g_arrowSlot(DuiControlTable::Application);

// Main-axis inset and half-depth of each size.
struct ArrowSize {
    float inset;
    float halfDepth;
};
// Indexed by m_nSize: mini, default, big. A larger inset leaves a shorter arrow: in a box 20 wide,
// mini spans 2 and big 12 before the pen is taken off.
constexpr ArrowSize kSizes[] = {{9.0f, 2.0f}, {7.0f, 3.3f}, {4.0f, 5.0f}};

}  // namespace

CDuiArrow::CDuiArrow(HWND hWnd, CDuiObject* parent) : CControlBase(hWnd, parent) {}

BOOL CDuiArrow::IsClassName(LPCTSTR className) {
    if (className != nullptr && CString(className) == L"arrow") {
        return TRUE;
    }
    return CControlBase::IsClassName(className);
}

HRESULT CDuiArrow::SetAttribute(const CString& name, const CString& value, BOOL loading) {
    // The base class goes first; only a name it answers with E_FAIL is looked at here.
    const HRESULT hr = CControlBase::SetAttribute(name, value, loading);
    if (hr != E_FAIL) {
        return hr;
    }
    if (name == L"color") {
        m_clr = ParseColor(value, 0);
    } else if (name == L"direction") {
        // The positions match the cases in DrawControl, so the order must not change on one side
        // alone. An unknown word keeps the old direction and returns E_FAIL.
        const wchar_t* const names[] = {L"up", L"down", L"left", L"right"};
        int found = -1;
        for (int i = 0; i < 4; ++i) {
            if (value == names[i]) {
                found = i;
            }
        }
        if (found < 0) {
            return E_FAIL;
        }
        m_nDirection = found;
    } else if (name == L"size") {
        const wchar_t* const names[] = {L"mini", L"default", L"big"};
        int found = -1;
        for (int i = 0; i < 3; ++i) {
            if (value == names[i]) {
                found = i;
            }
        }
        if (found < 0) {
            return E_FAIL;
        }
        m_nSize = found;
    } else if (name == L"filled") {
        // Text that is not a number converts to 0, so the word true needs its own test. Other
        // words, 0 and negative numbers give FALSE.
        m_bFilled = (StrToIntW(value.GetString()) > 0 || value == L"true") ? TRUE : FALSE;
    } else if (name == L"crhover") {
        if (value.IsEmpty()) {
            return E_FAIL;
        }
        SetHoverColor(value);
    } else if (name == L"crdown") {
        if (value.IsEmpty()) {
            return E_FAIL;
        }
        SetDownColor(value);
    } else if (name == L"pen-width") {
        m_nPenWidth = ParseLayoutNumber(value);
    } else {
        return E_FAIL;
    }
    return LoadingResult(loading);
}

void CDuiArrow::SetHoverColor(const CString& value) {
    m_clrHover = ParseColor(value, 0);
    // Lets FrameColor tell a colour that was set from one that was not, whatever its value.
    m_bHoverColorSet = TRUE;
    UpdateControl(TRUE);
}

void CDuiArrow::SetDownColor(const CString& value) {
    m_clrDown = ParseColor(value, 0);
    m_bDownColorSet = TRUE;
    UpdateControl(TRUE);
}

// Falls back step by step: frame 2 takes the down colour, else the hover colour, else the normal
// one; frame 1 starts at the hover colour.
DWORD CDuiArrow::FrameColor(int frame) {
    if (frame == 2 && m_bDownColorSet) {
        return m_clrDown.GetColor();
    }
    if (frame >= 1 && m_bHoverColorSet) {
        return m_clrHover.GetColor();
    }
    return m_clr.GetColor();
}

void CDuiArrow::DrawControl(CDC& dc, CRect) {
    const int width = m_rc.right - m_rc.left;
    const int height = m_rc.bottom - m_rc.top;
    // The three frames hold only what the target shows of the arrow.
    if (m_nState >= 0 && m_nState < 3) {
        DrawFrameStraightPastBudget(m_nState);
    }
    if (PrepareShownFrames(dc, 3)) {
        m_memDC.SetBkMode(TRANSPARENT);

        const ArrowSize size = kSizes[m_nSize >= 0 && m_nSize <= 2 ? m_nSize : 1];
        const float w = static_cast<float>(width);
        const float h = static_cast<float>(height);
        // From width 25 on, the inset grows with the box: 7 becomes 14 at width 50. The depth
        // stays fixed.
        const float inset = width < 25 ? size.inset : size.inset * w / 25.0f;
        const float depth = size.halfDepth;
        // GDI+ centres the stroke on the path, so the points move in by half the pen width. A down
        // arrow of default size in a 20 x 20 box with pen width 1 gets (7.5, 7.2), (10, 12.8) and
        // (12.5, 7.2).
        const float pen = static_cast<float>(m_nPenWidth) / 2.0f;
        // Halves of odd sizes kept: the tip sits on the middle of the box.
        const float cx = w / 2.0f;
        const float cy = h / 2.0f;
        Gdiplus::PointF points[3];
        switch (m_nDirection) {
            case 1:  // down
                points[0] = {inset + pen, cy - depth + pen};
                points[1] = {cx, cy + depth - pen};
                points[2] = {w - inset - pen, cy - depth + pen};
                break;
            case 2:  // left
                points[0] = {cx + depth - pen, inset + pen};
                points[1] = {cx - depth + pen, cy};
                points[2] = {cx + depth - pen, h - inset - pen};
                break;
            case 3:  // right
                points[0] = {cx - depth + pen, inset + pen};
                points[1] = {cx + depth - pen, cy};
                points[2] = {cx - depth + pen, h - inset - pen};
                break;
            default:  // up
                points[0] = {inset + pen, cy + depth - pen};
                points[1] = {cx, cy - depth + pen};
                points[2] = {w - inset - pen, cy + depth - pen};
                break;
        }

        for (int frame = 0; frame < 3; ++frame) {
            if (!DrawsFrame(frame)) {
                continue;
            }
            const float shift = static_cast<float>(frame * width);
            CopyShownBackground(dc, frame);
            SelectShownFrame(frame);
            Gdiplus::Graphics graphics(m_memDC.GetSafeHdc());
            graphics.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
            graphics.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
            const Gdiplus::PointF p0(points[0].X + shift, points[0].Y);
            const Gdiplus::PointF p1(points[1].X + shift, points[1].Y);
            const Gdiplus::PointF p2(points[2].X + shift, points[2].Y);
            Gdiplus::GraphicsPath path;
            // The two lines share p1 and form one open figure, so the pen joins them at the tip.
            // The filled arrow adds the third side and is stroked as well as filled.
            path.AddLine(p0, p1);
            path.AddLine(p1, p2);
            const Gdiplus::Color colour(FrameColor(frame));
            Gdiplus::Pen linePen(colour, static_cast<float>(m_nPenWidth));
            Gdiplus::SolidBrush brush(colour);
            if (m_bFilled) {
                path.AddLine(p2, p0);
                graphics.DrawPath(&linePen, &path);
                graphics.FillPath(&brush, &path);
            } else {
                graphics.DrawPath(&linePen, &path);
            }
        }
    }
    DrawShownFrame(dc, m_nState);
}

bool CDuiArrow::ChangeState(int state) {
    if (state == m_nState) {
        return false;
    }
    m_nState = state;
    return true;
}

BOOL CDuiArrow::OnControlMouseMove(UINT, CPoint point) {
    if (!ChangeState(DuiPtInRect(this, point) ? 1 : 0)) {
        return FALSE;
    }
    UpdateControl(FALSE, FALSE);
    return TRUE;
}

BOOL CDuiArrow::OnControlLButtonDown(UINT, CPoint point) {
    if (m_bIsDisable || !DuiPtInRect(this, point)) {
        return FALSE;
    }
    // MSG_BUTTON_DOWN goes out for each press inside, while the redraw and the TRUE result depend
    // on the state having changed.
    const bool changed = ChangeState(2);
    SendMessage(MSG_BUTTON_DOWN, 0, 0);
    if (!changed) {
        return FALSE;
    }
    UpdateControl(FALSE, FALSE);
    return TRUE;
}

BOOL CDuiArrow::OnControlLButtonUp(UINT, CPoint point) {
    if (m_bIsDisable) {
        return FALSE;
    }
    // Read before ChangeState overwrites it. MSG_BUTTON_UP needs a release inside while the state
    // was still 2; a release outside sets the state to 0 and sends nothing.
    const int previous = m_nState;
    const bool inside = DuiPtInRect(this, point) != FALSE;
    if (!ChangeState(inside ? 1 : 0)) {
        return FALSE;
    }
    UpdateControl(FALSE, FALSE);
    if (inside && previous == 2) {
        SendMessage(MSG_BUTTON_UP, 0, 0);
    }
    return TRUE;
}
