#pragma once
// CDuiSlider ("slider"): a horizontal slider drawn from images, a back and
// a fore bar (stretched between ends of "head-len") or the control image's
// two cells, and a thumb of four cells, one per state row. The user drags
// the thumb or clicks the bar; each new value goes to the parent as
// message 5 (wParam the value). Four rows (one per state) are rendered
// together into the memory DC. UI thread only.

#include "core/color/Color.h"
#include "ui/controls/BarImage.h"
#include "ui/toolkit/ControlBaseFont.h"

class CDuiSlider : public CControlBaseFont {
public:
    CDuiSlider(HWND hWnd, CDuiObject* parent);
    ~CDuiSlider() override;

    static LPCTSTR GetClassNameStatic() { return L"slider"; }
    BOOL IsClassName(LPCTSTR className) override;
    LPCTSTR GetClassName() override { return L"slider"; }
    LPCTSTR GetBaseClassName() override { return L"controlfont"; }
    HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;

    void DrawControl(CDC& dc, CRect rcUpdate) override;
    void SetControlRect(int left, int top, int right, int bottom) override;
    BOOL OnControlMouseMove(UINT flags, CPoint point) override;
    BOOL OnControlLButtonDown(UINT flags, CPoint point) override;
    BOOL OnControlLButtonUp(UINT flags, CPoint point) override;

    HRESULT SetBackImage(const CString& value, BOOL loading);
    HRESULT SetForeImage(const CString& value, BOOL loading);
    HRESULT SetThumbImage(const CString& value, BOOL loading);
    // The value of a dialog x; a change is stored, drawn and sent as
    // message 5. Answers the value.
    int SetValueFromPoint(int x);

    int GetValue() const { return m_nValue; }
    int GetMaxValue() const { return m_nMaxValue; }
    int GetState() const { return m_enButtonState; }
    CRect GetThumbRect() const { return m_rcThumb; }

private:
    void PlaceThumb();
    int ThumbX(int width) const;

    int m_enButtonState = 0;  // 0 normal, 1 over the thumb, 2 dragging
    BOOL m_bMouseInside = FALSE;
    int m_nValue = 0;
    int m_nMaxValue = 100;
    int m_nSliderHeight = 0;
    int m_nThumbWidth = 0;
    int m_nThumbHeight = 0;
    int m_nThumbTop = 0;
    int m_nHeadLength = 0;
    CRect m_rcThumb;
    CColor m_clrText{0xFE808080};
    BOOL m_bShowText = FALSE;
    BarImage m_back;
    BarImage m_fore;
    BarImage m_thumb;
};
