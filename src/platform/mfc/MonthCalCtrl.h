#pragma once
// MFC's CMonthCalCtrl over the month calendar class
// (platform/window/MonthCalendar.h). A derived class handles the calendar's
// own notifications by overriding OnChildNotify (TRUE keeps them from the
// parent).

#include "platform/mfc/Wnd.h"
#include "platform/window/MonthCalendar.h"

class CMonthCalCtrl : public CWnd {
public:
    using CWnd::Create;
    virtual BOOL Create(DWORD style, const RECT& rect, HWND parent, UINT id);

    BOOL GetCurSel(SYSTEMTIME& date) const;
    BOOL SetCurSel(const SYSTEMTIME& date);
    COLORREF SetColor(int part, COLORREF color);

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    virtual BOOL OnChildNotify(const NMHDR& header);
};
