#pragma once
// CMFCDateTime ("mfcdatetime"): an edit that shows a date as "YYYY-MM-DD"
// and opens a month calendar below itself; a day picked there becomes the
// field's date. Read-only by default, so that it shows no native edit
// unless the layout asks for one. UI thread only.

#include <memory>

#include "ui/controls/DuiEdit.h"

class CMFCMonthCalCtrl;

class CMFCDateTime : public CDuiEdit {
public:
    CMFCDateTime(HWND hWnd, CDuiObject* parent);
    ~CMFCDateTime() override;

    static LPCTSTR GetClassNameStatic() { return L"mfcdatetime"; }
    BOOL IsClassName(LPCTSTR className) override;
    LPCTSTR GetClassName() override { return L"mfcdatetime"; }
    LPCTSTR GetBaseClassName() override { return L"edit"; }
    HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;
    int OnInit() override;
    void SetControlRect(int left, int top, int right, int bottom) override;
    void SetWindowVisible(BOOL visible) override;
    BOOL SetControlFocus(BOOL focus) override;
    BOOL OnControlLButtonDown(UINT flags, CPoint point) override;
    LRESULT OnControlEvent(UINT id, UINT message, WPARAM wParam, LPARAM lParam) override;
    void SetTitleText(const CString& title) override;

    void ShowCalendar();
    void DestroyCalendar();

    const SYSTEMTIME& GetDate() const { return m_date; }
    CMFCMonthCalCtrl* GetCalendar() const { return m_pCalendar.get(); }
    const CRect& GetCalendarRect() const { return m_rcCalendar; }
    int GetValueMode() const { return m_nValueMode; }

private:
    // The date as the field writes it.
    CString FormatDate() const;
    bool IsCalendarLive() const;
    void TakeCalendarDay();
    void SyncCalendarText();

    CRect m_rcCalendar{0, 0, 0, 0};
    SYSTEMTIME m_date;
    std::unique_ptr<CMFCMonthCalCtrl> m_pCalendar;
    BOOL m_bFocusSeen = FALSE;
    int m_nValueMode = 0;  // 1 "yestoday", 2 "now", 3 "tomorrow"
    int m_nCalendarHeight = 170;
    int m_nCalendarWidth = 210;
    BOOL m_bPressInCalendar = FALSE;
    BOOL m_bDateNotGiven = TRUE;
    bool m_bCreatingCalendar = false;
};
