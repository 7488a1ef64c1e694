/*
 * Draws a filled triangle in one of eight shapes and registers the control in the application's
 * table. SetAttribute turns a type name into an index and DrawControl picks three corners by that
 * index, so the name table and the corner table must keep the same order. Colour and type wait in
 * members for the next paint; the return value tells a load (1) from a later change (0).
 */
#include "ui/widgets/DuiTriangle.h"

#include "platform/gdiplus/Gdiplus.h"
#include "ui/toolkit/DuiAttributeGrammar.h"
#include "ui/toolkit/DuiControlFactory.h"

namespace {

DuiControlRegistration<CDuiTriangle> g_triangleSlot(DuiControlTable::Application);

constexpr const wchar_t* kTypes[] = {L"top",      L"bottom",      L"left",      L"right",
                                     L"left-top", L"left-bottom", L"right-top", L"right-bottom"};

}  // namespace

CDuiTriangle::CDuiTriangle(HWND hWnd, CDuiObject* parent) : CControlBase(hWnd, parent) {}

BOOL CDuiTriangle::IsClassName(LPCTSTR className) {
    if (className != nullptr && CString(className) == L"triangle") {
        return TRUE;
    }
    return CControlBase::IsClassName(className);
}

HRESULT CDuiTriangle::SetAttribute(const CString& name, const CString& value, BOOL loading) {
    const HRESULT hr = CControlBase::SetAttribute(name, value, loading);
    // Names the base class knows end here; only one it answers with E_FAIL is tried below.
    if (hr != E_FAIL) {
        return hr;
    }
    if (name == L"color") {
        m_clr = ParseColor(value, 0);
        return loading ? 1 : 0;
    }
    if (name == L"type") {
        for (int i = 0; i < 8; ++i) {
            if (value == kTypes[i]) {
                m_nType = i;
                return loading ? 1 : 0;
            }
        }
    }
    // An unknown type name ends here too and leaves m_nType as it was.
    return E_FAIL;
}

void CDuiTriangle::DrawControl(CDC& dc, CRect) {
    const int w = m_rc.right - m_rc.left;
    const int h = m_rc.bottom - m_rc.top;
    // The picture holds only what the target shows of the triangle.
    DrawFrameStraightPastBudget(0);
    if (PrepareShownFrames(dc)) {
        CopyShownBackground(dc, 0);
        SelectShownFrame(0);
        Gdiplus::Graphics graphics(m_memDC.GetSafeHdc());
        graphics.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
        graphics.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
        const int m = w / 2;
        const int n = h / 2;
        // The apex or the right-angled corner comes first. At 20 by 10, index 0 gives (10,0),
        // (0,10) and (20,10).
        const Gdiplus::Point corners[8][3] = {
            {{m, 0}, {0, h}, {w, h}}, {{m, h}, {0, 0}, {w, 0}}, {{0, n}, {w, 0}, {w, h}},
            {{w, n}, {0, 0}, {0, h}}, {{0, 0}, {w, 0}, {0, h}}, {{0, h}, {0, 0}, {w, h}},
            {{w, 0}, {w, h}, {0, 0}}, {{w, h}, {0, h}, {w, 0}},
        };
        Gdiplus::SolidBrush brush{Gdiplus::Color(m_clr.GetColor())};
        // An index outside 0 to 7 falls back to 4, the default shape.
        graphics.FillPolygon(&brush, corners[m_nType >= 0 && m_nType < 8 ? m_nType : 4], 3,
                             Gdiplus::FillModeAlternate);
    }
    DrawShownFrame(dc, 0);
}
