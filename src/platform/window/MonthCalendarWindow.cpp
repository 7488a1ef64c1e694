// The month calendar's window procedure.
#include <algorithm>
#include <array>
#include <memory>
#include <string>

#include "platform/base/Clock.h"
#include "platform/gdi/Rect.h"
#include "platform/gdi/WinGdi.h"
#include "platform/window/CalendarControlsInternal.h"
#include "platform/window/Input.h"
#include "platform/window/Message.h"
#include "platform/window/MonthCalendar.h"
#include "platform/window/Paint.h"
#include "platform/window/Window.h"

namespace platform {

// Gregorian leap years: February has 29 days in 2000 and 2024 but 28 in 1900. A month outside
// 1..12 gives 0 and never reaches the table.
int DaysInMonth(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) {
        return 0;
    }
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return days[month - 1] + (month == 2 && leap ? 1 : 0);
}

namespace {

// Days since 1970-01-01 of a civil date, and back.
long long DaysFromCivil(int year, int month, int day) {
    // Years are counted from March here, so January and February belong to the year before and a
    // leap day comes last, where it shifts no other month.
    year -= month <= 2 ? 1 : 0;
    // An era is 400 years, after which the calendar repeats. Taking off 399 first makes the
    // division round down for negative years, which keeps yearOfEra within 0..399.
    const long long era = (year >= 0 ? year : year - 399) / 400;
    const long long yearOfEra = year - era * 400;
    // With March as month 0, (153 * m + 2) / 5 is the number of days before month m: April, m = 1,
    // gives 155 / 5 = 31.
    const long long dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const long long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // An era has 146097 days, and 719468 days lie between 0000-03-01, where the eras start, and
    // 1970-01-01.
    return era * 146097 + dayOfEra - 719468;
}

// Undoes DaysFromCivil step by step, on the same years from March.
SYSTEMTIME CivilFromDays(long long days) {
    days += 719468;
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const long long dayOfEra = days - era * 146097;
    // The leap days passed so far are taken out first, so that dividing by 365 gives the whole
    // years even on the last day of a leap year or of the era.
    const long long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // The month counted from March: day 31 of the year gives 157 / 153 = 1, April, and the next
    // line gives 31 - 31 + 1, the 1st.
    const long long mp = (5 * dayOfYear + 2) / 153;
    SYSTEMTIME date;
    date.wDay = static_cast<WORD>(dayOfYear - (153 * mp + 2) / 5 + 1);
    date.wMonth = static_cast<WORD>(mp < 10 ? mp + 3 : mp - 9);
    // January and February closed the year from March, so their civil year is one later.
    date.wYear = static_cast<WORD>(yearOfEra + era * 400 + (date.wMonth <= 2 ? 1 : 0));
    date.wDayOfWeek = static_cast<WORD>(DayOfWeek(date.wYear, date.wMonth, date.wDay));
    return date;
}

}  // namespace

// The remainder is negative for dates before 1970, down to -6; 11 is Thursday's 4 plus 7, which
// keeps the sum positive. Day 0 gives 4, and day -1 gives 10 % 7 = 3, a Wednesday.
int DayOfWeek(int year, int month, int day) {
    const long long days = DaysFromCivil(year, month, day);
    // 1970-01-01 was a Thursday.
    return static_cast<int>(((days % 7) + 11) % 7);
}

// Going through the day count settles month ends, year ends and leap days: 2024-02-28 plus 2 is
// 2024-03-01. Only the year, month and day of `date` are read; its time isn't carried over.
SYSTEMTIME AddDays(const SYSTEMTIME& date, int days) {
    return CivilFromDays(DaysFromCivil(date.wYear, date.wMonth, date.wDay) + days);
}

namespace {

using calendar_controls::FillBox;
using calendar_controls::IsValidDate;

// The layout in pixels, not scaled by DPI; what is left under the title and the weekday names is
// shared out among the weeks.
constexpr int kTitleHeight = 26;
constexpr int kWeekdayHeight = 20;
constexpr int kArrowWidth = 24;
// Six rows hold any month: 31 days that start on a Saturday need 6 + 31 = 37 cells, more than the
// 35 of five weeks.
constexpr int kWeeks = 6;

// What one calendar window keeps. The month shown is apart from the selected date, because the
// title's arrows turn the month and leave the selection alone.
struct CalendarState {
    SYSTEMTIME selected;
    int year = 1970;
    int month = 1;  // the month shown
    // Set by WM_SETFONT and still owned by its sender; null means the default GUI font.
    HFONT font = nullptr;
    // In the order of the MCSC_ numbers, which index it directly.
    std::array<COLORREF, 6> colors{RGB(255, 255, 255), RGB(0, 0, 0),       RGB(0, 120, 215),
                                   RGB(255, 255, 255), RGB(255, 255, 255), RGB(128, 128, 128)};
};

// Owns each window's state from WM_CREATE to WM_NCDESTROY.
calendar_controls::WindowStates<CalendarState> g_calendars;

CalendarState* CalendarStateOf(HWND hwnd) {
    return g_calendars.Find(hwnd);
}

// Where the parts lie in client coordinates. Painting and hit testing both work it out anew from
// the client area, so a press lands on what was drawn.
struct Grid {
    RECT client;
    RECT title;
    RECT previous;
    RECT next;
    int cellWidth = 0;
    int cellHeight = 0;
    int top = 0;  // of the first week
};

Grid GridOf(HWND hwnd) {
    Grid grid;
    GetClientRect(hwnd, &grid.client);
    const int width = grid.client.right - grid.client.left;
    grid.title = RECT{0, 0, width, kTitleHeight};
    grid.previous = RECT{0, 0, kArrowWidth, kTitleHeight};
    grid.next = RECT{width - kArrowWidth, 0, width, kTitleHeight};
    // At least 1, since OnPress divides by the cell sizes even in a tiny window. The rounding
    // leaves a strip outside the cells: 200 pixels give columns of 28 and 4 pixels over.
    grid.cellWidth = std::max(1, width / 7);
    grid.top = kTitleHeight + kWeekdayHeight;
    grid.cellHeight = std::max(1, static_cast<int>(grid.client.bottom - grid.top) / kWeeks);
    return grid;
}

// The date shown in a cell: the grid starts on the Sunday on or before the 1st.
SYSTEMTIME CellDate(const CalendarState& state, int week, int weekday) {
    SYSTEMTIME first;
    first.wYear = static_cast<WORD>(state.year);
    first.wMonth = static_cast<WORD>(state.month);
    first.wDay = 1;
    const int lead = DayOfWeek(state.year, state.month, 1);
    // With the 1st on a Wednesday `lead` is 3, so the first cell is three days before the 1st and
    // the fourth cell is the 1st.
    return AddDays(first, week * 7 + weekday - lead);
}

// Accepts a month outside 1..12 and carries it into the year: month 0 of 2024 becomes December
// 2023. Repainting is left to the caller.
void ShowMonthOf(CalendarState& state, int year, int month) {
    while (month < 1) {
        month += 12;
        --year;
    }
    while (month > 12) {
        month -= 12;
        ++year;
    }
    state.year = year;
    state.month = month;
}

// Counts on the font and the transparent background that Paint has set in `dc`, so the fill under
// the text stays visible.
void Text(HDC dc, const std::wstring& text, RECT rect, COLORREF color) {
    SetTextColor(dc, color);
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

// Must cover the whole client area, because WM_ERASEBKGND erases nothing. Each fill comes before
// the text that stands on it.
void Paint(HWND hwnd, const CalendarState& state) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(hwnd, &paint);
    if (!dc) {
        return;
    }
    const Grid grid = GridOf(hwnd);
    HGDIOBJ oldFont = SelectObject(dc, state.font ? state.font : GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    FillBox(dc, grid.client, state.colors[MCSC_BACKGROUND]);
    FillBox(dc, grid.title, state.colors[MCSC_TITLEBK]);
    Text(dc, std::to_wstring(state.year) + L"年" + std::to_wstring(state.month) + L"月", grid.title,
         state.colors[MCSC_TITLETEXT]);
    Text(dc, L"\u25C0", grid.previous, state.colors[MCSC_TITLETEXT]);
    Text(dc, L"\u25B6", grid.next, state.colors[MCSC_TITLETEXT]);

    const RECT month{0, kTitleHeight, grid.client.right, grid.client.bottom};
    FillBox(dc, month, state.colors[MCSC_MONTHBK]);
    // Sunday first, as in CellDate's columns and DayOfWeek's numbers.
    static const wchar_t* const weekdays[] = {L"日", L"一", L"二", L"三", L"四", L"五", L"六"};
    for (int day = 0; day < 7; ++day) {
        Text(dc, weekdays[day],
             RECT{day * grid.cellWidth, kTitleHeight, (day + 1) * grid.cellWidth,
                  kTitleHeight + kWeekdayHeight},
             state.colors[MCSC_TEXT]);
    }
    for (int week = 0; week < kWeeks; ++week) {
        for (int weekday = 0; weekday < 7; ++weekday) {
            const SYSTEMTIME date = CellDate(state, week, weekday);
            const RECT cell{weekday * grid.cellWidth, grid.top + week * grid.cellHeight,
                            (weekday + 1) * grid.cellWidth, grid.top + (week + 1) * grid.cellHeight};
            // Year and month count too, or the same day number in a neighbouring month would be
            // marked as well.
            const bool selected = date.wYear == state.selected.wYear &&
                                  date.wMonth == state.selected.wMonth && date.wDay == state.selected.wDay;
            // The grid spans 42 days, so the month number alone tells the shown month from its
            // neighbours.
            COLORREF color =
                date.wMonth == state.month ? state.colors[MCSC_TEXT] : state.colors[MCSC_TRAILINGTEXT];
            if (selected) {
                // The picked day in the month's colours turned round.
                FillBox(dc, RECT{cell.left + 1, cell.top + 1, cell.right - 1, cell.bottom - 1},
                        state.colors[MCSC_TEXT]);
                color = state.colors[MCSC_MONTHBK];
            }
            Text(dc, std::to_wstring(date.wDay), cell, color);
        }
    }
    // The font belongs to someone else, so it must not stay selected once painting ends.
    SelectObject(dc, oldFont);
    EndPaint(hwnd, &paint);
}

// Offers a notification to the calendar itself, then to its parent.
void NotifySelection(HWND hwnd, UINT code, const SYSTEMTIME& date) {
    NMSELCHANGE change;
    // The selection is a single day, so the range starts and ends on it.
    change.stSelStart = date;
    change.stSelEnd = date;
    calendar_controls::OfferNotification(hwnd, code, change);
}

void OnPress(HWND hwnd, CalendarState& state, POINT point) {
    const Grid grid = GridOf(hwnd);
    // Taken before the hit test, so it holds for presses on no day too; WM_LBUTTONUP gives it
    // back.
    SetCapture(hwnd);
    if (PtInRect(&grid.previous, point)) {
        // Only the month shown changes: the selection stays and no notification goes out.
        ShowMonthOf(state, state.year, state.month - 1);
        InvalidateRect(hwnd, nullptr, FALSE);
        return;
    }
    if (PtInRect(&grid.next, point)) {
        ShowMonthOf(state, state.year, state.month + 1);
        InvalidateRect(hwnd, nullptr, FALSE);
        return;
    }
    // The rest of the title and the weekday names do nothing; leaving here also keeps the week
    // below from being negative.
    if (point.y < grid.top) {
        return;
    }
    // With the weeks starting at 46 and rows of 25 pixels, y = 100 gives 54 / 25 = 2, the third
    // week.
    const int week = (point.y - grid.top) / grid.cellHeight;
    const int weekday = point.x / grid.cellWidth;
    // A press on the strip the rounding left at the right or the bottom hits no day.
    if (week >= kWeeks || weekday >= 7) {
        return;
    }
    const SYSTEMTIME date = CellDate(state, week, weekday);
    // The state is complete before anyone is told, so a handler that asks for the selection gets
    // the new one.
    state.selected = date;
    ShowMonthOf(state, date.wYear, date.wMonth);
    InvalidateRect(hwnd, nullptr, FALSE);
    NotifySelection(hwnd, MCN_SELCHANGE, date);
    // The handler of the first notification may have destroyed the window and with it `state`;
    // from here on only the local `date` is used.
    if (IsWindow(hwnd)) {
        NotifySelection(hwnd, MCN_SELECT, date);
    }
}

// The same day `months` months on, moved back to the month's last day when
// that month is shorter.
SYSTEMTIME AddMonths(const SYSTEMTIME& date, int months) {
    int year = date.wYear;
    // An int, because January less one month must reach 0 for the loop below to carry it into the
    // year before.
    int month = date.wMonth + months;
    while (month < 1) {
        month += 12;
        --year;
    }
    while (month > 12) {
        month -= 12;
        ++year;
    }
    SYSTEMTIME moved = date;
    moved.wYear = static_cast<WORD>(year);
    moved.wMonth = static_cast<WORD>(month);
    // 31 March back one month gives 29 February in 2024 and 28 February in 2023.
    moved.wDay = static_cast<WORD>(std::min<int>(date.wDay, DaysInMonth(year, month)));
    moved.wDayOfWeek = static_cast<WORD>(DayOfWeek(year, month, moved.wDay));
    return moved;
}

// The day a navigation key moves the selection to; false for other keys.
bool DayForKey(const SYSTEMTIME& selected, UINT key, SYSTEMTIME* day) {
    switch (key) {
        case VK_LEFT:
            *day = AddDays(selected, -1);
            return true;
        case VK_RIGHT:
            *day = AddDays(selected, 1);
            return true;
        case VK_UP:
            *day = AddDays(selected, -7);
            return true;
        case VK_DOWN:
            *day = AddDays(selected, 7);
            return true;
        case VK_PRIOR:
            *day = AddMonths(selected, -1);
            return true;
        case VK_NEXT:
            *day = AddMonths(selected, 1);
            return true;
        // Home and End stay within the month: on the 17th of a 30-day month they move by -16 and
        // by 13 days.
        case VK_HOME:
            *day = AddDays(selected, 1 - selected.wDay);
            return true;
        case VK_END:
            *day = AddDays(selected, DaysInMonth(selected.wYear, selected.wMonth) - selected.wDay);
            return true;
        // `day` is left unset here, so the caller may read it only after a true answer.
        default:
            return false;
    }
}

// Arrows move by a day or a week, the page keys by a month, Home and End to
// the month's first and last day, each a selection change; Enter picks the
// selected day.
bool OnKey(HWND hwnd, CalendarState& state, UINT key) {
    if (key == VK_RETURN) {
        // The date is copied into the notification before the handlers run, so passing a reference
        // into the state is enough.
        NotifySelection(hwnd, MCN_SELECT, state.selected);
        return true;
    }
    SYSTEMTIME day;
    if (!DayForKey(state.selected, key, &day)) {
        return false;
    }
    state.selected = day;
    // The month shown follows the selection, so stepping past the month's end turns the page.
    ShowMonthOf(state, day.wYear, day.wMonth);
    InvalidateRect(hwnd, nullptr, FALSE);
    // Comes last, since a handler may destroy the window and its state.
    NotifySelection(hwnd, MCN_SELCHANGE, day);
    return true;
}

}  // namespace

LRESULT MonthCalendarWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE) {
        auto state = std::make_unique<CalendarState>();
        GetLocalTime(&state->selected);
        // The selection is a date, so the current time of day is cleared.
        state->selected.wHour = state->selected.wMinute = state->selected.wSecond = 0;
        state->selected.wMilliseconds = 0;
        ShowMonthOf(*state, state->selected.wYear, state->selected.wMonth);
        g_calendars.Add(hwnd, std::move(state));
        return 0;
    }
    // Messages that come before WM_CREATE, such as WM_NCCREATE, find no state and get the default
    // handling.
    CalendarState* state = CalendarStateOf(hwnd);
    if (!state) {
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    switch (message) {
        case WM_NCDESTROY: {
            // Takes the state out of the table and frees it when this block ends, after the
            // default handling.
            const std::unique_ptr<CalendarState> gone = g_calendars.Take(hwnd);
            return DefWindowProcW(hwnd, message, wParam, lParam);
        }
        // Claims the background is erased, as Paint fills it all; a separate erase would flicker.
        case WM_ERASEBKGND:
            return 1;
        case WM_PAINT:
            Paint(hwnd, *state);
            return 0;
        case WM_SETFONT:
            state->font = reinterpret_cast<HFONT>(wParam);
            // The low word of lParam asks for a redraw at once.
            if (LOWORD(lParam)) {
                InvalidateRect(hwnd, nullptr, FALSE);
            }
            return 0;
        case WM_GETFONT:
            return reinterpret_cast<LRESULT>(state->font);
        case WM_KEYDOWN:
            if (OnKey(hwnd, *state, static_cast<UINT>(wParam))) {
                return 0;
            }
            break;
        case WM_LBUTTONDOWN:
            // Like the system's calendar, a press takes the keyboard focus.
            if (GetFocus() != hwnd) {
                SetFocus(hwnd);
            }
            OnPress(hwnd, *state, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
            return 0;
        case WM_LBUTTONUP:
            // Another window may have taken the capture since the press; its capture must be left
            // alone.
            if (GetCapture() == hwnd) {
                ReleaseCapture();
            }
            return 0;
        case MCM_GETCURSEL:
            if (auto* out = reinterpret_cast<SYSTEMTIME*>(lParam)) {
                *out = state->selected;
                return TRUE;
            }
            return FALSE;
        case MCM_SETCURSEL: {
            const auto* in = reinterpret_cast<const SYSTEMTIME*>(lParam);
            // A refused date leaves the selection and the month shown as they were.
            if (!in || !IsValidDate(*in)) {
                return FALSE;
            }
            state->selected = *in;
            // Worked out anew, so the caller need not fill in the weekday. Unlike a click or a
            // key, this message raises no notification.
            state->selected.wDayOfWeek = static_cast<WORD>(DayOfWeek(in->wYear, in->wMonth, in->wDay));
            ShowMonthOf(*state, in->wYear, in->wMonth);
            InvalidateRect(hwnd, nullptr, FALSE);
            return TRUE;
        }
        case MCM_SETCOLOR: {
            const int part = static_cast<int>(wParam);
            // A part outside the table is refused before it can index it; -1 is no colour that RGB
            // makes.
            if (part < 0 || part >= static_cast<int>(state->colors.size())) {
                return static_cast<LRESULT>(-1);
            }
            const COLORREF previous = state->colors[static_cast<std::size_t>(part)];
            state->colors[static_cast<std::size_t>(part)] = static_cast<COLORREF>(lParam);
            InvalidateRect(hwnd, nullptr, FALSE);
            return static_cast<LRESULT>(previous);
        }
        case MCM_GETCOLOR: {
            const int part = static_cast<int>(wParam);
            if (part < 0 || part >= static_cast<int>(state->colors.size())) {
                return static_cast<LRESULT>(-1);
            }
            return static_cast<LRESULT>(state->colors[static_cast<std::size_t>(part)]);
        }
        default:
            break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace platform
