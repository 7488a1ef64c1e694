#include "ui/controls/Area.h"

#include "platform/gdi/GdiObject.h"
#include "platform/string/Numeric.h"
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
    const int width = m_rc.right - m_rc.left;
    const int height = m_rc.bottom - m_rc.top;
    if (!m_bUpdate) {
        PrepareMemDC(dc, width, height);
        m_memDC.BitBlt(0, 0, width, height, &dc, m_rc.left, m_rc.top, SRCCOPY);

        CDC colorDC;
        colorDC.CreateCompatibleDC(&dc);
        CBitmap colorBitmap;
        colorBitmap.CreateCompatibleBitmap(&dc, width, height);
        CGdiObject* previous = colorDC.SelectObject(static_cast<CGdiObject*>(&colorBitmap));
        colorDC.FillSolidRect(0, 0, width, height, m_clr.GetColor());

        const RECT area{0, 0, width, height};
        if (m_nTransparentType == 1) {
            AlphaGradientV(m_memDC, colorDC, area, POINT{0, 0}, m_nBeginTransparent, m_nEndTransparent);
        } else {
            AlphaGradientH(m_memDC, colorDC, area, POINT{0, 0}, m_nBeginTransparent, m_nEndTransparent);
        }
        colorDC.SelectObject(previous);
    }
    dc.BitBlt(m_rc.left, m_rc.top, width, height, &m_memDC, 0, 0, SRCCOPY);
}
