/*
 * Lays a colour over the control's backdrop with a transparency that changes along one direction.
 * SetAttribute stores the colour, the direction and the two end values, and DrawControl blends
 * them into the memory DC before the frame goes to the target.
 */
#include "ui/controls/Area.h"

#include "platform/gdi/GdiObject.h"
#include "platform/string/Numeric.h"
#include "ui/controls/ShownPicture.h"
#include "ui/toolkit/DuiAttributeGrammar.h"
#include "ui/toolkit/DuiControlFactory.h"
#include "ui/toolkit/DuiImageDraw.h"

namespace {
DuiControlRegistration<CArea> g_areaSlot(DuiControlTable::Builtin);
}  // namespace

CArea::CArea(HWND hWnd, CDuiObject* parent) : CControlBase(hWnd, parent) {}

BOOL CArea::IsClassName(LPCTSTR className) {
    if (className != nullptr && CString(className) == L"area") {
        return TRUE;
    }
    return CControlBase::IsClassName(className);
}

HRESULT CArea::SetAttribute(const CString& name, const CString& value, BOOL loading) {
    const HRESULT hr = CControlBase::SetAttribute(name, value, loading);
    // Only E_FAIL lets the names below be tried; any other result of the base class, success or
    // not, is final.
    if (hr != E_FAIL) {
        return hr;
    }
    if (name == L"color") {
        m_clr = ParseColorRef(value);
        return 1;
    }
    if (name == L"transparent-type") {
        if (value == L"horizontal") {
            m_nTransparentType = 0;
        } else if (value == L"vertical") {
            m_nTransparentType = 1;
        } else {
            // An unknown direction leaves the earlier one in force.
            return E_FAIL;
        }
        return 0;
    }
    if (name == L"begin-transparent") {
        m_nBeginTransparent = StrToIntW(value.GetString());
        return 1;
    }
    if (name == L"end-transparent") {
        m_nEndTransparent = StrToIntW(value.GetString());
        return 1;
    }
    return E_FAIL;
}

void CArea::DrawControl(CDC& dc, CRect) {
    DrawFrameStraightPastBudget(0);
    if (PrepareShownFrames(dc)) {
        // The colour and the background blend only over the shown part; a
        // column's (row's) transparency runs over the whole area as before.
        const CRect& shown = GetShownFramePart();
        // Must come before the gradient, which blends with the pixels already in the memory DC.
        CopyShownBackground(dc, 0);
        SelectShownFrame(0);
        // Sized to the whole control with its origin at 0: a control from y = 100 to 300 gives 0
        // to 200, however little of it is shown.
        const RECT area{0, 0, m_rc.right - m_rc.left, m_rc.bottom - m_rc.top};
        if (m_nTransparentType == 1) {
            AlphaGradientColorVShown(m_memDC, m_clr.GetColor(), area, m_nBeginTransparent, m_nEndTransparent,
                                     shown);
        } else {
            AlphaGradientColorHShown(m_memDC, m_clr.GetColor(), area, m_nBeginTransparent, m_nEndTransparent,
                                     shown);
        }
    }
    // Runs even when PrepareShownFrames returned false and nothing was blended in this pass.
    DrawShownFrame(dc, 0);
}
