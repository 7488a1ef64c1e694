#pragma once
// MFC's CDateTimeCtrl over the date-time picker class
// (platform/window/DateTimePicker.h). A derived class handles the picker's
// own notifications (DTN_DATETIMECHANGE, ...) by overriding OnChildNotify
// (TRUE keeps them from the parent).

#include "platform/mfc/Wnd.h"
#include "platform/window/DateTimePicker.h"

class CDateTimeCtrl : public CWnd {
public:
    using CWnd::Create;
    virtual BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    // The date shown; GDT_VALID, or GDT_ERROR without a window.
    DWORD GetTime(SYSTEMTIME& date) const;
    BOOL SetTime(const SYSTEMTIME& date);
    // The display format; null restores the default.
    BOOL SetFormat(LPCTSTR format);
    // The open drop-down calendar, null while closed.
    HWND GetMonthCalCtrl() const;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    virtual BOOL OnChildNotify(const NMHDR& header);
};
