// The date-time picker's window procedure.
#include <algorithm>
#include <memory>
#include <string>

#include "platform/base/Clock.h"
#include "platform/gdi/Rect.h"
#include "platform/gdi/WinGdi.h"
#include "platform/window/CalendarControlsInternal.h"
#include "platform/window/DateTimePicker.h"
#include "platform/window/Input.h"
#include "platform/window/Message.h"
#include "platform/window/Metrics.h"
#include "platform/window/Paint.h"
#include "platform/window/Window.h"

namespace platform {

namespace {

using calendar_controls::FillBox;
using calendar_controls::IsValidDate;

constexpr wchar_t kDefaultFormat[] = L"yyyy-MM-dd";
constexpr int kDropDownWidth = 210;
constexpr int kDropDownHeight = 170;
constexpr int kButtonWidth = 20;
// Asks the picker to close its drop-down after the message that led to it.
constexpr UINT kCloseDropDown = WM_USER + 1;
constexpr wchar_t kPickerProperty[] = L"DateTimePicker.Owner";

struct PickerState {
    SYSTEMTIME date;
    std::wstring format;  // empty: the default
    HFONT font = nullptr;
    HWND dropDown = nullptr;
    WNDPROC calendarProc = nullptr;
};

calendar_controls::WindowStates<PickerState> g_pickers;

PickerState* PickerStateOf(HWND hwnd) {
    return g_pickers.Find(hwnd);
}

std::wstring Digits(int value, int width) {
    std::wstring text = std::to_wstring(value);
    if (static_cast<int>(text.size()) < width) {
        text.insert(0, static_cast<std::size_t>(width) - text.size(), L'0');
    }
    return text;
}

RECT ButtonRect(HWND hwnd) {
    RECT client;
    GetClientRect(hwnd, &client);
    return RECT{std::max(client.left, client.right - kButtonWidth), client.top, client.right, client.bottom};
}

void Paint(HWND hwnd, const PickerState& state) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(hwnd, &paint);
    if (!dc) {
        return;
    }
    RECT client;
    GetClientRect(hwnd, &client);
    const bool enabled = IsWindowEnabled(hwnd) != FALSE;
    FillBox(dc, client, enabled ? GetSysColor(COLOR_WINDOW) : GetSysColor(COLOR_BTNFACE));
    HBRUSH frame = CreateSolidBrush(RGB(160, 160, 160));
    FrameRect(dc, &client, frame);
    DeleteObject(frame);

    const RECT button = ButtonRect(hwnd);
    FillBox(dc, RECT{button.left, button.top + 1, button.right - 1, button.bottom - 1}, RGB(230, 230, 230));
    HGDIOBJ oldFont = SelectObject(dc, state.font ? state.font : GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, enabled ? GetSysColor(COLOR_WINDOWTEXT) : RGB(128, 128, 128));
    RECT arrow = button;
    DrawTextW(dc, L"\u25BC", 1, &arrow, DT_CENTER | DT_VCENTER | DT_SINGLELINE);

    const std::wstring text =
        FormatPickerDate(state.format.empty() ? std::wstring(kDefaultFormat) : state.format, state.date);
    RECT place{client.left + 4, client.top, button.left - 2, client.bottom};
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &place,
              DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, oldFont);
    EndPaint(hwnd, &paint);
}

// Offers a notification to the picker itself, then to its parent.
void NotifyPickerDate(HWND hwnd, UINT code, const SYSTEMTIME& date) {
    NMDATETIMECHANGE change;
    change.dwFlags = GDT_VALID;
    change.st = date;
    calendar_controls::OfferNotification(hwnd, code, change);
}

// The user took a day: the time of day stays; the change is always told.
void TakeDate(HWND hwnd, PickerState& state, const SYSTEMTIME& day) {
    state.date.wYear = day.wYear;
    state.date.wMonth = day.wMonth;
    state.date.wDay = day.wDay;
    state.date.wDayOfWeek = static_cast<WORD>(DayOfWeek(day.wYear, day.wMonth, day.wDay));
    InvalidateRect(hwnd, nullptr, FALSE);
    NotifyPickerDate(hwnd, DTN_DATETIMECHANGE, state.date);
}

void CloseDropDown(HWND hwnd, PickerState& state, bool refocus) {
    HWND dropDown = state.dropDown;
    if (!dropDown) {
        return;
    }
    state.dropDown = nullptr;
    const bool hadFocus = GetFocus() == dropDown;
    if (IsWindow(dropDown)) {
        DestroyWindow(dropDown);
    }
    if (refocus && hadFocus && IsWindow(hwnd)) {
        SetFocus(hwnd);
    }
    if (IsWindow(hwnd)) {
        NotifyPickerDate(hwnd, DTN_CLOSEUP, state.date);
    }
}

// The drop-down calendar's subclass: a picked day goes to the picker, and
// Escape or the focus leaving closes it.
LRESULT DropDownProc(HWND calendar, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND picker = static_cast<HWND>(GetPropW(calendar, kPickerProperty));
    PickerState* state = picker ? PickerStateOf(picker) : nullptr;
    WNDPROC original = state ? state->calendarProc : MonthCalendarWindowProc;
    if (!state || state->dropDown != calendar) {
        return CallWindowProcW(original ? original : MonthCalendarWindowProc, calendar, message, wParam,
                               lParam);
    }
    switch (message) {
        case OCM_NOTIFY: {
            const auto* change = reinterpret_cast<const NMSELCHANGE*>(lParam);
            if (change != nullptr && change->nmhdr.code == MCN_SELECT) {
                TakeDate(picker, *state, change->stSelStart);
                PostMessageW(picker, kCloseDropDown, TRUE, 0);
            }
            return TRUE;  // the calendar's notifications stay with the picker
        }
        case WM_KEYDOWN:
            if (wParam == static_cast<WPARAM>(VK_ESCAPE)) {
                PostMessageW(picker, kCloseDropDown, TRUE, 0);
                return 0;
            }
            break;
        case WM_KILLFOCUS:
            if (reinterpret_cast<HWND>(wParam) != calendar) {
                PostMessageW(picker, kCloseDropDown, FALSE, 0);
            }
            break;
        default:
            break;
    }
    return CallWindowProcW(original, calendar, message, wParam, lParam);
}

void OpenDropDown(HWND hwnd, PickerState& state) {
    if (state.dropDown) {
        return;
    }
    RECT place;
    GetWindowRect(hwnd, &place);
    HWND calendar =
        CreateWindowExW(WS_EX_TOOLWINDOW, MONTHCAL_CLASSW, L"", WS_POPUP | WS_BORDER, place.left,
                        place.bottom, kDropDownWidth, kDropDownHeight, hwnd, nullptr, nullptr, nullptr);
    if (!calendar) {
        return;
    }
    SetPropW(calendar, kPickerProperty, hwnd);
    state.calendarProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(calendar, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&DropDownProc)));
    state.dropDown = calendar;
    if (state.font) {
        SendMessageW(calendar, WM_SETFONT, reinterpret_cast<WPARAM>(state.font), FALSE);
    }
    SendMessageW(calendar, MCM_SETCURSEL, 0, reinterpret_cast<LPARAM>(&state.date));
    NotifyPickerDate(hwnd, DTN_DROPDOWN, state.date);
    if (!IsWindow(calendar) || state.dropDown != calendar) {
        return;
    }
    ShowWindow(calendar, SW_SHOW);
    SetFocus(calendar);
}

void ToggleDropDown(HWND hwnd, PickerState& state) {
    if (state.dropDown) {
        CloseDropDown(hwnd, state, true);
    } else {
        OpenDropDown(hwnd, state);
    }
}

bool OnKey(HWND hwnd, PickerState& state, UINT key, bool alt) {
    if (key == static_cast<UINT>(VK_F4) || (alt && key == static_cast<UINT>(VK_DOWN))) {
        ToggleDropDown(hwnd, state);
        return true;
    }
    if (key == static_cast<UINT>(VK_UP) || key == static_cast<UINT>(VK_DOWN)) {
        TakeDate(hwnd, state, AddDays(state.date, key == static_cast<UINT>(VK_UP) ? 1 : -1));
        return true;
    }
    return false;
}

}  // namespace

std::wstring FormatPickerDate(const std::wstring& format, const SYSTEMTIME& date) {
    std::wstring text;
    std::size_t at = 0;
    while (at < format.size()) {
        const wchar_t letter = format[at];
        if (letter == L'\'') {
            const std::size_t end = format.find(L'\'', at + 1);
            const std::size_t stop = end == std::wstring::npos ? format.size() : end;
            text.append(format, at + 1, stop - at - 1);
            at = stop + 1;
            continue;
        }
        std::size_t run = 1;
        while (at + run < format.size() && format[at + run] == letter) {
            ++run;
        }
        if (letter == L'y') {
            text += run >= 3 ? Digits(date.wYear, 4) : Digits(date.wYear % 100, 2);
        } else if (letter == L'M') {
            text += Digits(date.wMonth, run >= 2 ? 2 : 1);
        } else if (letter == L'd') {
            text += Digits(date.wDay, run >= 2 ? 2 : 1);
        } else {
            text.append(run, letter);
        }
        at += run;
    }
    return text;
}

LRESULT DateTimePickerWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE) {
        auto state = std::make_unique<PickerState>();
        GetLocalTime(&state->date);
        g_pickers.Add(hwnd, std::move(state));
        return 0;
    }
    PickerState* state = PickerStateOf(hwnd);
    if (!state) {
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    switch (message) {
        case WM_DESTROY:
            CloseDropDown(hwnd, *state, false);
            break;
        case WM_NCDESTROY: {
            const std::unique_ptr<PickerState> gone = g_pickers.Take(hwnd);
            return DefWindowProcW(hwnd, message, wParam, lParam);
        }
        case WM_ERASEBKGND:
            return 1;
        case WM_PAINT:
            Paint(hwnd, *state);
            return 0;
        case WM_ENABLE:
            InvalidateRect(hwnd, nullptr, FALSE);
            return 0;
        case WM_SETFONT:
            state->font = reinterpret_cast<HFONT>(wParam);
            if (LOWORD(lParam)) {
                InvalidateRect(hwnd, nullptr, FALSE);
            }
            return 0;
        case WM_GETFONT:
            return reinterpret_cast<LRESULT>(state->font);
        case WM_LBUTTONDOWN:
            if (GetFocus() != hwnd && !state->dropDown) {
                SetFocus(hwnd);
            }
            ToggleDropDown(hwnd, *state);
            return 0;
        case WM_KEYDOWN:
            if (OnKey(hwnd, *state, static_cast<UINT>(wParam), false)) {
                return 0;
            }
            break;
        case WM_SYSKEYDOWN:
            if (OnKey(hwnd, *state, static_cast<UINT>(wParam), true)) {
                return 0;
            }
            break;
        case kCloseDropDown:
            CloseDropDown(hwnd, *state, wParam != 0);
            return 0;
        case DTM_GETSYSTEMTIME:
            if (auto* out = reinterpret_cast<SYSTEMTIME*>(lParam)) {
                *out = state->date;
                return GDT_VALID;
            }
            return static_cast<LRESULT>(GDT_ERROR);
        case DTM_SETSYSTEMTIME: {
            const auto* in = reinterpret_cast<const SYSTEMTIME*>(lParam);
            if (static_cast<DWORD>(wParam) != GDT_VALID || !in || !IsValidDate(*in)) {
                return FALSE;
            }
            state->date = *in;
            state->date.wDayOfWeek = static_cast<WORD>(DayOfWeek(in->wYear, in->wMonth, in->wDay));
            InvalidateRect(hwnd, nullptr, FALSE);
            return TRUE;
        }
        case DTM_GETMONTHCAL:
            return reinterpret_cast<LRESULT>(state->dropDown);
        case DTM_SETFORMATW: {
            const auto* format = reinterpret_cast<const wchar_t*>(lParam);
            state->format = format ? format : L"";
            InvalidateRect(hwnd, nullptr, FALSE);
            return TRUE;
        }
        default:
            break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace platform
