#pragma once
// The month calendar class ("SysMonthCal32"), drawn with the platform's GDI:
// a title with the month and arrows to the months before and after, the
// weekday names, and six weeks of days. A click on a day selects it (days of
// the months around switch to their month) and raises MCN_SELCHANGE then
// MCN_SELECT; the pointer is captured from press to release and the press
// takes the keyboard focus. Keys: the arrows move the selection by a day or a
// week, Page Up and Page Down by a month, Home and End to the first and last
// day of the month (each raising MCN_SELCHANGE); Enter raises MCN_SELECT for
// the selected day. Escape is left to the window that shows the calendar.
//
// Notifications go to the parent as WM_NOTIFY, offered to the calendar
// itself first as OCM_NOTIFY (a non-zero answer keeps them from the parent),
// as the edit class does.

#include "platform/window/CommCtrl.h"
#include "platform/window/EditControl.h"
#include "platform/window/WinUser.h"

#define MONTHCAL_CLASSW L"SysMonthCal32"

struct NMSELCHANGE {
    NMHDR nmhdr;
    SYSTEMTIME stSelStart;
    SYSTEMTIME stSelEnd;
};

constexpr DWORD MCS_NOTODAYCIRCLE = 0x0008;
constexpr DWORD MCS_NOTODAY = 0x0010;

constexpr UINT MCM_FIRST = 0x1000;
constexpr UINT MCM_GETCURSEL = MCM_FIRST + 1;
constexpr UINT MCM_SETCURSEL = MCM_FIRST + 2;
constexpr UINT MCM_SETCOLOR = MCM_FIRST + 10;
constexpr UINT MCM_GETCOLOR = MCM_FIRST + 11;

// MCM_SETCOLOR parts.
constexpr int MCSC_BACKGROUND = 0;
constexpr int MCSC_TEXT = 1;
constexpr int MCSC_TITLEBK = 2;
constexpr int MCSC_TITLETEXT = 3;
constexpr int MCSC_MONTHBK = 4;
constexpr int MCSC_TRAILINGTEXT = 5;

constexpr UINT MCN_FIRST = 0U - 746U;
constexpr UINT MCN_SELCHANGE = MCN_FIRST - 3;
constexpr UINT MCN_SELECT = MCN_FIRST;

namespace platform {

// The calendar's window procedure (MonthCalendarWindow.cpp).
LRESULT MonthCalendarWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Civil dates: days in a month, and the weekday of a date (0 Sunday).
int DaysInMonth(int year, int month);
int DayOfWeek(int year, int month, int day);
// The date `days` days after (or before) a date; its weekday filled in.
SYSTEMTIME AddDays(const SYSTEMTIME& date, int days);

}  // namespace platform
