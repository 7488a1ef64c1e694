#pragma once
// The date-time picker class ("SysDateTimePick32"), drawn with the
// platform's GDI: the date as text in the picker's display format, and a
// drop-down button that opens a month calendar (the "SysMonthCal32" class,
// as a popup below the picker) to pick a day from.
//
// The display format (DTM_SETFORMATW; null restores the default
// "yyyy-MM-dd") knows the fields "yyyy", "yy", "MM", "M", "dd", "d", "HH",
// "H" (24-hour), "hh", "h" (12-hour), "mm", "m", "ss", "s" and "tt", "t"
// (AM/PM); text in single quotes and every other character stand for
// themselves, so " " shows nothing at all.
//
// Input: a press takes the focus and opens or closes the drop-down; F4 or
// Alt+Down opens it. One field is selected (marked while the picker has the
// focus; the first at the start and after a format change): Left and Right
// move between the fields, Up and Down step the selected one within its
// range (a month or day wraps without touching the others; a day past the
// month's end becomes its last day), and digits typed into it become its
// value once they fit (a year takes four digits, the other fields two).
// A format without fields moves the whole date by a day on Up and Down. In
// the open drop-down the calendar has the focus and its keys (arrows, page
// keys, Home, End); Enter or a click on a day takes that day (the time of
// day stays) and closes it, Escape closes it without a change, and so does
// the focus going elsewhere.
//
// Every date the user takes raises DTN_DATETIMECHANGE (also when the day is
// the one shown, so that a picker showing nothing shows it); dates set with
// DTM_SETSYSTEMTIME raise nothing. Notifications are offered to the picker
// itself first as OCM_NOTIFY (a non-zero answer keeps them from the parent),
// as the month calendar does.

#include <string>

#include "platform/window/CommCtrl.h"
#include "platform/window/MonthCalendar.h"
#include "platform/window/WinUser.h"

#define DATETIMEPICK_CLASSW L"SysDateTimePick32"

struct NMDATETIMECHANGE {
    NMHDR nmhdr;
    DWORD dwFlags = 0;
    SYSTEMTIME st;
};

constexpr DWORD GDT_ERROR = static_cast<DWORD>(-1);
constexpr DWORD GDT_VALID = 0;
constexpr DWORD GDT_NONE = 1;

constexpr UINT DTM_FIRST = 0x1000;
constexpr UINT DTM_GETSYSTEMTIME = DTM_FIRST + 1;
constexpr UINT DTM_SETSYSTEMTIME = DTM_FIRST + 2;
constexpr UINT DTM_GETMONTHCAL = DTM_FIRST + 8;
constexpr UINT DTM_SETFORMATW = DTM_FIRST + 50;

constexpr UINT DTN_FIRST2 = 0U - 753U;
constexpr UINT DTN_CLOSEUP = DTN_FIRST2;
constexpr UINT DTN_DROPDOWN = DTN_FIRST2 - 1;
constexpr UINT DTN_DATETIMECHANGE = DTN_FIRST2 - 6;

namespace platform {

// The picker's window procedure (DateTimePickerWindow.cpp).
LRESULT DateTimePickerWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// A date in a picker display format.
std::wstring FormatPickerDate(const std::wstring& format, const SYSTEMTIME& date);

}  // namespace platform
