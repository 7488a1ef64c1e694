#pragma once
// CDuiPieChart ("pie_chart"): a pie or donut of coloured slices laid out
// clockwise from three o'clock, an optional hole in its own colour, an
// outline round the selected slice with its label in the hole, the other
// slices dimmed while the mouse hovers one, and a hint box for the hovered
// slice. The owning view supplies the slices and the selection. UI thread
// only.

#include <vector>

#include "core/color/Color.h"
#include "ui/toolkit/ControlBase.h"

namespace Gdiplus {
class Graphics;
}

// One slice as the owner supplies it.
struct PieSliceInfo {
    DWORD clr = 0;        // ARGB fill
    float fValue = 0.0f;  // a percentage, or a weight when normalised
    CString strLabel;     // shown in the hole while selected
    CString strHint;      // shown in the hint box while hovered
};

// One laid-out slice: angles in degrees, clockwise from the positive x axis.
struct PieSlice : PieSliceInfo {
    float fStartAngle = 0.0f;
    float fSweepAngle = 0.0f;
};

class CDuiPieChart : public CControlBase {
public:
    CDuiPieChart(HWND hWnd, CDuiObject* parent);
    ~CDuiPieChart() override = default;

    static LPCTSTR GetClassNameStatic() { return L"pie_chart"; }
    BOOL IsClassName(LPCTSTR className) override;
    LPCTSTR GetClassName() override { return L"pie_chart"; }
    LPCTSTR GetBaseClassName() override { return L"control"; }
    HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;
    void DrawControl(CDC& dc, CRect rcUpdate) override;
    BOOL OnControlMouseMove(UINT flags, CPoint point) override;

    // ---- What the owner supplies ----------------------------------------------
    // The input slices; LayoutSlices must run after they change.
    std::vector<PieSliceInfo>& Slices() { return m_vecSliceInfo; }
    void SetSelectIndex(int index) {
        m_nSelectIndex = index;
        UpdateControl(TRUE);
    }
    int GetSelectIndex() const { return m_nSelectIndex; }
    // Lays the input slices out round the circle.
    void LayoutSlices();

    const std::vector<PieSlice>& GetLaidOutSlices() const { return m_vecSlice; }
    int GetHoverIndex() const { return m_nHoverIndex; }
    // The hole inside the pie rectangle (x, y, d); empty when there is none.
    CRect GetInnerRect(int x, int y, int d) const;

protected:
    // The pie rectangle: left, top and diameter.
    void GetPieRect(int& x, int& y, int& d) const;
    // A colour with the hover-other alpha in place of its own.
    DWORD Dimmed(DWORD argb) const;
    void DrawSelectFrame(Gdiplus::Graphics& graphics, int x, int y, int d, const CRect& inner);
    void DrawSelectText(Gdiplus::Graphics& graphics, const CRect& inner);
    void DrawHint(Gdiplus::Graphics& graphics, int x, int y, int d, const CRect& inner);
    // "select-font", "hint-font": face, size and style from the font table.
    HRESULT SetFontKey(const CString& key, CString& face, int& size, int& style, BOOL loading);

    std::vector<PieSliceInfo> m_vecSliceInfo;
    std::vector<PieSlice> m_vecSlice;
    int m_nSelectIndex = -1;
    BOOL m_bNormalize = FALSE;
    CString m_strInnerWidth = L"0";
    DWORD m_clrInner = 0xFF000000;
    int m_nSelectFrameWidth = 0;
    DWORD m_clrSelect = 0xFF000000;
    int m_nHoverIndex = -1;
    BYTE m_byHoverOtherAlpha = 255;
    CString m_strSelectFont;
    int m_nSelectFontSize = 14;
    int m_nSelectFontStyle = 0;
    CColor m_clrSelectText;
    int m_nHintWidth = 0;
    int m_nHintHeight = 0;
    CColor m_clrHintBk;
    int m_nHintBorderWidth = 0;
    CColor m_clrHintBorder;
    CString m_strHintFont;
    int m_nHintFontSize = 14;
    int m_nHintFontStyle = 0;
    CColor m_clrHintText;
    int m_nHintAlign = 0;   // 0 near, 1 centre, 2 far
    int m_nHintVAlign = 0;  // 0 near, 1 centre, 2 far
};
