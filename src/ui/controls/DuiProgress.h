#pragma once
// CDuiProgress ("progress"): a horizontal progress bar drawn from a back and
// a fore image (stretched between ends of "head-len") or the control
// image's two cells, with the value as text when "show-text" is on. With
// "run" "true" it loops by itself on the dialog's animation timer, one step
// every "timer-count" ticks. UI thread only.

#include "core/color/Color.h"
#include "ui/controls/BarImage.h"
#include "ui/toolkit/ControlBaseFont.h"

class CDuiProgress : public CControlBaseFont {
public:
    CDuiProgress(HWND hWnd, CDuiObject* parent);
    ~CDuiProgress() override;

    static LPCTSTR GetClassNameStatic() { return L"progress"; }
    BOOL IsClassName(LPCTSTR className) override;
    LPCTSTR GetClassName() override { return L"progress"; }
    LPCTSTR GetBaseClassName() override { return L"controlfont"; }
    HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;

    void DrawControl(CDC& dc, CRect rcUpdate) override;
    BOOL OnControlTimer() override;

    HRESULT SetBackImage(const CString& value, BOOL loading);
    HRESULT SetForeImage(const CString& value, BOOL loading);

    int GetValue() const { return m_nValue; }
    int GetMaxValue() const { return m_nMaxValue; }
    int GetTimerCount() const { return m_nTimerCount; }
    BOOL IsRunning() const { return m_bRunTime; }

private:
    int m_nValue = 0;
    int m_nMaxValue = 100;
    int m_nCount = 0;  // ticks since the last step
    int m_nTimerCount = 3;
    BOOL m_bRunTime = FALSE;
    int m_nHeadLength = 0;
    CColor m_clrText{0xFE808080};
    BOOL m_bShowText = FALSE;
    BarImage m_back;
    BarImage m_fore;
};
