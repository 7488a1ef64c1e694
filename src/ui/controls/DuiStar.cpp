/*
 * Paints one star as a polygon of ten corners, filled and outlined in a single colour. The star is
 * rendered into the memory DC when PrepareShownFrames asks for it, and every paint of the control
 * ends by showing that frame. Its size and place follow from the control's rectangle alone.
 */
#include "ui/controls/DuiStar.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/gdiplus/Gdiplus.h"
#include "ui/controls/ShownPicture.h"
#include "ui/toolkit/DuiAttributeGrammar.h"
#include "ui/toolkit/DuiControlFactory.h"
#include "ui/toolkit/DuiImageDraw.h"

namespace {
DuiControlRegistration<CDuiStar> g_starSlot(DuiControlTable::Builtin);
}  // namespace

CDuiStar::CDuiStar(HWND hWnd, CDuiObject* parent) : CControlBase(hWnd, parent) {}

BOOL CDuiStar::IsClassName(LPCTSTR className) {
    if (className != nullptr && CString(className) == L"star") {
        return TRUE;
    }
    return CControlBase::IsClassName(className);
}

HRESULT CDuiStar::SetAttribute(const CString& name, const CString& value, BOOL loading) {
    const HRESULT hr = CControlBase::SetAttribute(name, value, loading);
    if (hr != E_FAIL) {
        return hr;
    }
    if (name == L"color") {
        m_clr = ParseColor(value, 0xFFFFFFFF);
        return 0;
    }
    if (name == L"radius") {
        m_nRadius = ParseLayoutNumber(value);
        return 0;
    }
    return E_FAIL;
}

void CDuiStar::DrawControl(CDC& dc, CRect) {
    const int width = m_rc.right - m_rc.left;
    const int height = m_rc.bottom - m_rc.top;
    DrawFrameStraightPastBudget(0);
    if (PrepareShownFrames(dc)) {
        SelectShownFrame(0);
        Gdiplus::Graphics graphics(m_memDC.GetSafeHdc());
        graphics.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
        AlphaGradientVShown(m_memDC, dc, RECT{0, 0, width, height}, POINT{m_rc.left, m_rc.top}, 0, 0,
                            GetShownFramePart());

        const float centreX = static_cast<float>(width) / 2;
        const float centreY = static_cast<float>(height) / 2;
        // The shorter side sets the size, so the star keeps its shape: a control of 100 by 60
        // gives an outer radius of 30 and an inner one of 15 around (50, 30).
        const float side = static_cast<float>(std::min(width, height));
        const float outer = side / 2;
        const float inner = side / 4;
        Gdiplus::PointF points[10];
        for (int i = 0; i < 10; ++i) {
            // Corners lie 36 degrees apart, starting at -90 degrees, which is straight up because
            // y grows downwards. Even corners take the outer radius and odd ones the inner: in a
            // control of 100 by 60, corner 0 is (50, 0) and corner 5 is (50, 45).
            const double angle = i * 2 * std::numbers::pi / 10 - std::numbers::pi / 2;
            const double radius = (i % 2 == 0) ? outer : inner;
            points[i] = Gdiplus::PointF(static_cast<Gdiplus::REAL>(centreX + std::cos(angle) * radius),
                                        static_cast<Gdiplus::REAL>(centreY + std::sin(angle) * radius));
        }
        const Gdiplus::Color color(m_clr.GetColor());
        Gdiplus::SolidBrush brush(color);
        graphics.FillPolygon(&brush, points, 10, Gdiplus::FillModeAlternate);
        // The outline is centred on the polygon's edge, so about half its width falls outside the
        // corners computed above.
        Gdiplus::Pen pen(color, 2.0f);
        graphics.DrawPolygon(&pen, points, 10);
    }
    DrawShownFrame(dc, 0);
}
