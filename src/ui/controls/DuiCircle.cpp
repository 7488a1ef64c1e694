/*
 * Paints an ellipse into the control's memory DC and then shows that on the target DC.
 * SetAttribute keeps a colour and an on/off flag for the fill and for the frame, and DrawControl
 * reads these four fields when it renders.
 */
#include "ui/controls/DuiCircle.h"

#include "platform/gdiplus/Gdiplus.h"
#include "ui/controls/ShownPicture.h"
#include "ui/toolkit/DuiAttributeGrammar.h"
#include "ui/toolkit/DuiControlFactory.h"
#include "ui/toolkit/DuiImageDraw.h"

namespace {
DuiControlRegistration<CDuiCircle> g_circleSlot(DuiControlTable::Builtin);
}  // namespace

CDuiCircle::CDuiCircle(HWND hWnd, CDuiObject* parent) : CControlBase(hWnd, parent) {}

BOOL CDuiCircle::IsClassName(LPCTSTR className) {
    if (className != nullptr && CString(className) == L"circle") {
        return TRUE;
    }
    return CControlBase::IsClassName(className);
}

HRESULT CDuiCircle::SetAttribute(const CString& name, const CString& value, BOOL loading) {
    const HRESULT hr = CControlBase::SetAttribute(name, value, loading);
    // Only E_FAIL lets a name through to the code below; any other result from the base class,
    // success or not, is final.
    if (hr != E_FAIL) {
        return hr;
    }
    const bool fill = name == L"color";
    if (!fill && name != L"crframe") {
        return E_FAIL;
    }
    CColor& color = fill ? m_clrFill : m_clrFrame;
    bool& flag = fill ? m_bFill : m_bFrame;
    // An empty value switches that part off again.
    flag = !value.IsEmpty();
    if (flag) {
        color = ParseColor(value, 0xFFFFFFFF);
    }
    return loading ? 1 : 0;
}

void CDuiCircle::DrawControl(CDC& dc, CRect) {
    const int width = m_rc.right - m_rc.left;
    const int height = m_rc.bottom - m_rc.top;
    DrawFrameStraightPastBudget(0);
    // The ellipse is rendered only when this asks for it; otherwise the frame already in the
    // memory DC is shown again by the last call.
    if (PrepareShownFrames(dc)) {
        SelectShownFrame(0);
        Gdiplus::Graphics graphics(m_memDC.GetSafeHdc());
        graphics.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
        // Covers the whole rectangle, so it has to come before the ellipse.
        AlphaGradientVShown(m_memDC, dc, RECT{0, 0, width, height}, POINT{m_rc.left, m_rc.top}, 0, 0,
                            GetShownFramePart());
        // One less than the size keeps the one-pixel outline inside: a width of 20 puts its right
        // edge at 19, the last column.
        const auto w = static_cast<Gdiplus::REAL>(width - 1);
        const auto h = static_cast<Gdiplus::REAL>(height - 1);
        if (m_bFill) {
            Gdiplus::SolidBrush brush(Gdiplus::Color(m_clrFill.GetColor()));
            graphics.FillEllipse(&brush, 0.0f, 0.0f, w, h);
        }
        if (m_bFrame) {
            Gdiplus::Pen pen(Gdiplus::Color(m_clrFrame.GetColor()), 1.0f);
            graphics.DrawEllipse(&pen, 0.0f, 0.0f, w, h);
        }
    }
    DrawShownFrame(dc, 0);
}
