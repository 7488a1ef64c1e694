// The date-time picker's window procedure.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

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
// Size of the calendar popup in pixels, border included, since CreateWindowExW takes the outer
// size.
constexpr int kDropDownWidth = 210;
constexpr int kDropDownHeight = 170;
constexpr int kButtonWidth = 20;
// Asks the picker to close its drop-down after the message that led to it.
constexpr UINT kCloseDropDown = WM_USER + 1;
// The window property through which DropDownProc finds the picker a calendar belongs to.
constexpr wchar_t kPickerProperty[] = L"DateTimePicker.Owner";

// The selected field on a focused picker.
constexpr COLORREF kSelectionColour = RGB(0, 120, 215);
constexpr COLORREF kSelectionTextColour = RGB(255, 255, 255);

// One piece of a display format: a field of the date or time, or text.
enum class Part { Text, Year, ShortYear, Month, Day, Hour, Hour12, Minute, Second, AmPm };

struct Piece {
    Part part = Part::Text;
    int width = 1;      // digits shown at least
    std::wstring text;  // the text of a Text piece
};

// What one picker remembers between messages, from WM_CREATE to WM_NCDESTROY. The parsed format is
// not kept: painting, hit testing and keys each parse it again, so a new format only needs the
// field and the typed digits reset.
struct PickerState {
    SYSTEMTIME date;
    std::wstring format;  // empty: the default
    // Borrowed from the sender of WM_SETFONT and not deleted here; null means the stock GUI font.
    HFONT font = nullptr;
    // Null while closed. CloseDropDown clears it before destroying the window, and DropDownProc
    // relies on that.
    HWND dropDown = nullptr;
    // The procedure the calendar had before DropDownProc replaced it.
    WNDPROC calendarProc = nullptr;
    int field = 0;  // the selected field, counted among the fields of the format
    int typed = 0;  // digits typed into the selected field so far
    int typedDigits = 0;
};

calendar_controls::WindowStates<PickerState> g_pickers;

PickerState* PickerStateOf(HWND hwnd) {
    return g_pickers.Find(hwnd);
}

// Pads with zeros on the left but never cuts: 7 at width 2 is "07", 2024 at width 2 stays "2024".
std::wstring Digits(int value, int width) {
    std::wstring text = std::to_wstring(value);
    if (static_cast<int>(text.size()) < width) {
        text.insert(0, static_cast<std::size_t>(width) - text.size(), L'0');
    }
    return text;
}

// Splits a format into fields and text. A run of one letter makes one field, and neighbouring text
// is merged into one piece: "yyyy-MM-dd" gives Year, "-", Month, "-", Day, and "'at' HH" gives "at
// " and Hour.
std::vector<Piece> ParseFormat(const std::wstring& format) {
    std::vector<Piece> pieces;
    const auto addText = [&](const std::wstring& text) {
        if (!pieces.empty() && pieces.back().part == Part::Text) {
            pieces.back().text += text;
        } else {
            pieces.push_back(Piece{Part::Text, 0, text});
        }
    };
    std::size_t at = 0;
    while (at < format.size()) {
        const wchar_t letter = format[at];
        if (letter == L'\'') {
            const std::size_t end = format.find(L'\'', at + 1);
            // Without a closing quote the rest of the format is text; the position then ends one
            // past the size, which the loop condition copes with.
            const std::size_t stop = end == std::wstring::npos ? format.size() : end;
            addText(format.substr(at + 1, stop - at - 1));
            at = stop + 1;
            continue;
        }
        std::size_t run = 1;
        while (at + run < format.size() && format[at + run] == letter) {
            ++run;
        }
        const int width = run >= 2 ? 2 : 1;
        switch (letter) {
            case L'y':
                // Three or more letters mean the full year, one or two the short one, which is
                // always shown with two digits.
                pieces.push_back(run >= 3 ? Piece{Part::Year, 4, {}} : Piece{Part::ShortYear, 2, {}});
                break;
            case L'M':
                pieces.push_back(Piece{Part::Month, width, {}});
                break;
            case L'd':
                pieces.push_back(Piece{Part::Day, width, {}});
                break;
            case L'H':
                pieces.push_back(Piece{Part::Hour, width, {}});
                break;
            case L'h':
                pieces.push_back(Piece{Part::Hour12, width, {}});
                break;
            case L'm':
                pieces.push_back(Piece{Part::Minute, width, {}});
                break;
            case L's':
                pieces.push_back(Piece{Part::Second, width, {}});
                break;
            case L't':
                pieces.push_back(Piece{Part::AmPm, run >= 2 ? 2 : 1, {}});
                break;
            default:
                addText(std::wstring(run, letter));
                break;
        }
        at += run;
    }
    return pieces;
}

std::wstring PieceText(const Piece& piece, const SYSTEMTIME& date) {
    switch (piece.part) {
        case Part::Text:
            return piece.text;
        case Part::Year:
            return Digits(date.wYear, 4);
        case Part::ShortYear:
            return Digits(date.wYear % 100, 2);
        case Part::Month:
            return Digits(date.wMonth, piece.width);
        case Part::Day:
            return Digits(date.wDay, piece.width);
        case Part::Hour:
            return Digits(date.wHour, piece.width);
        case Part::Hour12:
            // Hours 0 and 12 both show as 12, and 13 shows as 1.
            return Digits(date.wHour % 12 == 0 ? 12 : date.wHour % 12, piece.width);
        case Part::Minute:
            return Digits(date.wMinute, piece.width);
        case Part::Second:
            return Digits(date.wSecond, piece.width);
        case Part::AmPm: {
            const std::wstring mark = date.wHour < 12 ? L"AM" : L"PM";
            return piece.width >= 2 ? mark : mark.substr(0, 1);
        }
    }
    return {};
}

std::vector<Piece> PiecesOf(const PickerState& state) {
    return ParseFormat(state.format.empty() ? std::wstring(kDefaultFormat) : state.format);
}

// The piece index of the selected field; -1 when the format has no field.
int SelectedPiece(const PickerState& state, const std::vector<Piece>& pieces) {
    // Counts only fields, while the result counts all pieces: in "yyyy-MM-dd" field 1 is the
    // month, which is piece 2.
    int fields = 0;
    int first = -1;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (pieces[i].part == Part::Text) {
            continue;
        }
        if (first < 0) {
            first = static_cast<int>(i);
        }
        if (fields++ == state.field) {
            return static_cast<int>(i);
        }
    }
    // Reached when state.field is beyond the last field, giving the first one, or when there are
    // no fields, giving -1.
    return first;
}

int FieldCount(const std::vector<Piece>& pieces) {
    return static_cast<int>(
        std::count_if(pieces.begin(), pieces.end(), [](const Piece& p) { return p.part != Part::Text; }));
}

// Keeps the day inside its month after the month or year moved.
void ClampDay(SYSTEMTIME& date) {
    const int last = DaysInMonth(date.wYear, date.wMonth);
    if (date.wDay > last) {
        date.wDay = static_cast<WORD>(last);
    }
}

// Brings a value back into low..high from either side. The span is added because % keeps the sign
// of a negative number: for 0 in 1..12, -1 % 12 is -1, plus 12 is 11, giving 12; 13 gives 1.
int Wrap(int value, int low, int high) {
    const int span = high - low + 1;
    return low + ((value - low) % span + span) % span;
}

// The date with one field stepped by `delta`, wrapping inside the field's
// range (the year stays within the calendar's years).
SYSTEMTIME StepField(SYSTEMTIME date, Part part, int delta) {
    switch (part) {
        case Part::Year:
        case Part::ShortYear:
            // Stops at the ends instead of wrapping: one up from 9999 stays 9999. Windows system
            // times begin with the year 1601.
            date.wYear = static_cast<WORD>(std::clamp(date.wYear + delta, 1601, 9999));
            break;
        case Part::Month:
            date.wMonth = static_cast<WORD>(Wrap(date.wMonth + delta, 1, 12));
            break;
        case Part::Day:
            date.wDay = static_cast<WORD>(Wrap(date.wDay + delta, 1, DaysInMonth(date.wYear, date.wMonth)));
            break;
        case Part::Hour:
        case Part::Hour12:
            // The 12-hour field steps through the whole day as well, so going up from 11 AM gives
            // 12 PM and changes the AM/PM mark with it.
            date.wHour = static_cast<WORD>(Wrap(date.wHour + delta, 0, 23));
            break;
        case Part::Minute:
            date.wMinute = static_cast<WORD>(Wrap(date.wMinute + delta, 0, 59));
            break;
        case Part::Second:
            date.wSecond = static_cast<WORD>(Wrap(date.wSecond + delta, 0, 59));
            break;
        case Part::AmPm:
            // With two halves of the day, up and down come to the same thing, so the delta is not
            // used.
            date.wHour = static_cast<WORD>((date.wHour + 12) % 24);
            break;
        case Part::Text:
            break;
    }
    // A changed month or year can leave the day too large: 31 March with the month stepped up
    // becomes 30 April, and 29 February 2024 a year on becomes 28 February 2025.
    ClampDay(date);
    return date;
}

// The date with a typed value in a field; false when the value does not fit
// the field (yet).
bool TypeField(SYSTEMTIME& date, Part part, int value, int digits) {
    // The date is written only when the value fits, so on false the caller's copy is unchanged.
    // Month, day and time fields accept a single digit at once, which lets the shown date follow
    // the typing; the years wait for all their digits.
    switch (part) {
        case Part::Year:
            // While "199" of "1999" is typed the old year stays; the fourth digit sets it.
            if (digits < 4 || value < 1601) {
                return false;
            }
            date.wYear = static_cast<WORD>(value);
            break;
        case Part::ShortYear:
            if (digits < 2) {
                return false;
            }
            // The century is kept: 24 typed into 1987 gives 1924.
            date.wYear = static_cast<WORD>(date.wYear / 100 * 100 + value);
            break;
        case Part::Month:
            if (value < 1 || value > 12) {
                return false;
            }
            date.wMonth = static_cast<WORD>(value);
            break;
        case Part::Day:
            // Measured against the month now shown, so 31 is refused in April.
            if (value < 1 || value > DaysInMonth(date.wYear, date.wMonth)) {
                return false;
            }
            date.wDay = static_cast<WORD>(value);
            break;
        case Part::Hour:
            if (value > 23) {
                return false;
            }
            date.wHour = static_cast<WORD>(value);
            break;
        case Part::Hour12:
            if (value < 1 || value > 12) {
                return false;
            }
            // Keeps the half of the day: 12 typed at 9 AM gives hour 0, and 3 typed at 8 PM gives
            // hour 15.
            date.wHour = static_cast<WORD>(value % 12 + (date.wHour >= 12 ? 12 : 0));
            break;
        case Part::Minute:
        case Part::Second:
            if (value > 59) {
                return false;
            }
            (part == Part::Minute ? date.wMinute : date.wSecond) = static_cast<WORD>(value);
            break;
        case Part::Text:
        case Part::AmPm:
            return false;
    }
    ClampDay(date);
    return true;
}

// Most digits a field takes.
int FieldDigits(Part part) {
    return part == Part::Year ? 4 : 2;
}

// The button sits at the right edge over the full height. In a picker narrower than the button it
// starts at the client's left edge rather than outside it.
RECT ButtonRect(HWND hwnd) {
    RECT client;
    GetClientRect(hwnd, &client);
    return RECT{std::max(client.left, client.right - kButtonWidth), client.top, client.right, client.bottom};
}

// Where the text of each piece stands, left of the drop-down button; the
// rectangles end at the text area's right edge.
std::vector<RECT> PiecePlaces(HDC dc, const RECT& client, const RECT& button,
                              const std::vector<Piece>& pieces, const SYSTEMTIME& date) {
    // Paint and FieldAt both take their positions from here, so a click finds the field where it
    // was drawn. The caller must have selected the picker's font into the DC, as the widths are
    // measured with it.
    std::vector<RECT> places;
    int left = client.left + 4;
    const int right = button.left - 2;
    for (const Piece& piece : pieces) {
        const std::wstring text = PieceText(piece, date);
        SIZE size{};
        GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
        places.push_back(
            RECT{left, client.top, std::min(left + static_cast<int>(size.cx), right), client.bottom});
        // Once the text area is full, left stays at its right edge and the pieces that follow get
        // empty rectangles.
        left = std::min(left + static_cast<int>(size.cx), right);
    }
    return places;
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

    // Piece by piece, the selected field marked while the picker has the focus.
    const std::vector<Piece> pieces = PiecesOf(state);
    // While the calendar is open it has the focus, so no field is marked then.
    const int selected = GetFocus() == hwnd ? SelectedPiece(state, pieces) : -1;
    const std::vector<RECT> places = PiecePlaces(dc, client, button, pieces, state.date);
    const HRGN clip = CreateRectRgn(client.left + 4, client.top, button.left - 2, client.bottom);
    // Keeps the text inside its area, off the frame at the left and the button at the right.
    SelectClipRgn(dc, clip);
    for (std::size_t i = 0; i < pieces.size() && places[i].left < places[i].right; ++i) {
        const std::wstring text = PieceText(pieces[i], state.date);
        RECT piece = places[i];
        if (static_cast<int>(i) == selected) {
            FillBox(dc, RECT{piece.left, client.top + 3, piece.right, client.bottom - 3}, kSelectionColour);
            SetTextColor(dc, kSelectionTextColour);
        } else {
            // Set for each piece, because the selected one before it may have left its own colour
            // in the DC.
            SetTextColor(dc, enabled ? GetSysColor(COLOR_WINDOWTEXT) : RGB(128, 128, 128));
        }
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &piece,
                  DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    // The DC works with a copy of the region, so the region can be deleted once the clipping is
    // reset.
    SelectClipRgn(dc, nullptr);
    DeleteObject(clip);
    SelectObject(dc, oldFont);
    EndPaint(hwnd, &paint);
}

// The field under a point of the text: the field whose text holds it, else
// the nearest field left of it (the first field for a point left of them
// all); -1 when the format has no field.
int FieldAt(HWND hwnd, const PickerState& state, int x) {
    const std::vector<Piece> pieces = PiecesOf(state);
    if (FieldCount(pieces) == 0) {
        return -1;
    }
    HDC dc = GetDC(hwnd);
    if (!dc) {
        return -1;
    }
    RECT client;
    GetClientRect(hwnd, &client);
    HGDIOBJ oldFont = SelectObject(dc, state.font ? state.font : GetStockObject(DEFAULT_GUI_FONT));
    const std::vector<RECT> places = PiecePlaces(dc, client, ButtonRect(hwnd), pieces, state.date);
    SelectObject(dc, oldFont);
    ReleaseDC(hwnd, dc);
    int field = -1;
    int nearest = 0;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (pieces[i].part == Part::Text) {
            continue;
        }
        ++field;
        // Fields run from left to right, so the last one starting at or before x is the nearest on
        // its left. In "yyyy-MM-dd" a press on the first dash selects the year.
        if (x >= places[i].left) {
            nearest = field;
        }
        if (x >= places[i].left && x < places[i].right) {
            return field;
        }
    }
    return nearest;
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
    // Worked out afresh, since the weekday in the given date may be missing or belong to another
    // day.
    state.date.wDayOfWeek = static_cast<WORD>(DayOfWeek(day.wYear, day.wMonth, day.wDay));
    InvalidateRect(hwnd, nullptr, FALSE);
    // Comes last: a handler that asks the picker with DTM_GETSYSTEMTIME already gets the new date.
    NotifyPickerDate(hwnd, DTN_DATETIMECHANGE, state.date);
}

// The user changed a field: date and time of day as given.
void TakeDateTime(HWND hwnd, PickerState& state, const SYSTEMTIME& date) {
    // The time goes in first, so that the single notification TakeDate sends carries both the new
    // time and the new date.
    state.date.wHour = date.wHour;
    state.date.wMinute = date.wMinute;
    state.date.wSecond = date.wSecond;
    TakeDate(hwnd, state, date);
}

// Does nothing when no drop-down is open, so callers need not check, and a posted close that
// arrives after another one is harmless. With refocus the picker gets the focus back, but only if
// the calendar had it.
void CloseDropDown(HWND hwnd, PickerState& state, bool refocus) {
    HWND dropDown = state.dropDown;
    if (!dropDown) {
        return;
    }
    // Cleared before DestroyWindow: the messages sent while the calendar goes away then pass
    // DropDownProc by, and a nested call returns at once.
    state.dropDown = nullptr;
    // Has to be asked before the calendar is destroyed, which takes the focus from it.
    const bool hadFocus = GetFocus() == dropDown;
    if (IsWindow(dropDown)) {
        DestroyWindow(dropDown);
    }
    if (refocus && hadFocus && IsWindow(hwnd)) {
        SetFocus(hwnd);
    }
    // Destroying the calendar and moving the focus both run other window procedures, so the picker
    // is checked again before it notifies.
    if (IsWindow(hwnd)) {
        NotifyPickerDate(hwnd, DTN_CLOSEUP, state.date);
    }
}

// True while the left button is down with the pointer over the picker.
bool PressOnPicker(HWND picker) {
    // The high bit of GetKeyState is set while the button is down; the cursor and the window
    // rectangle are both in screen coordinates.
    POINT cursor;
    RECT place;
    return (GetKeyState(VK_LBUTTON) & 0x8000) != 0 && GetCursorPos(&cursor) &&
           GetWindowRect(picker, &place) && PtInRect(&place, cursor);
}

// The drop-down calendar's subclass: a picked day goes to the picker, and
// Escape or the focus leaving closes it.
LRESULT DropDownProc(HWND calendar, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND picker = static_cast<HWND>(GetPropW(calendar, kPickerProperty));
    PickerState* state = picker ? PickerStateOf(picker) : nullptr;
    WNDPROC original = state ? state->calendarProc : MonthCalendarWindowProc;
    // The calendar is no longer, or not yet, this picker's drop-down: it behaves as a plain month
    // calendar. This covers its destruction in CloseDropDown as well as a picker whose state is
    // already gone.
    if (!state || state->dropDown != calendar) {
        return CallWindowProcW(original ? original : MonthCalendarWindowProc, calendar, message, wParam,
                               lParam);
    }
    switch (message) {
        case OCM_NOTIFY: {
            const auto* change = reinterpret_cast<const NMSELCHANGE*>(lParam);
            if (change != nullptr && change->nmhdr.code == MCN_SELECT) {
                TakeDate(picker, *state, change->stSelStart);
                // Posted, not closed here: the calendar is still in the middle of sending this
                // notification, and closing would destroy it under its own call. TRUE asks for the
                // focus to return to the picker.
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
            // A press on the picker itself takes the focus on its way in:
            // the press closes the drop-down (and on the button it must not
            // open it again).
            if (reinterpret_cast<HWND>(wParam) != calendar && !PressOnPicker(picker)) {
                // FALSE leaves the focus where the user just moved it.
                PostMessageW(picker, kCloseDropDown, FALSE, 0);
            }
            break;
        default:
            break;
    }
    // The calendar still has to see the key or the loss of focus itself.
    return CallWindowProcW(original, calendar, message, wParam, lParam);
}

void OpenDropDown(HWND hwnd, PickerState& state) {
    if (state.dropDown) {
        return;
    }
    RECT place;
    GetWindowRect(hwnd, &place);
    // The picker is passed as the popup's owner, and the popup's top left corner goes to the
    // picker's bottom left corner.
    HWND calendar =
        CreateWindowExW(WS_EX_TOOLWINDOW, MONTHCAL_CLASSW, L"", WS_POPUP | WS_BORDER, place.left,
                        place.bottom, kDropDownWidth, kDropDownHeight, hwnd, nullptr, nullptr, nullptr);
    if (!calendar) {
        return;
    }
    // The property is set before the procedure is replaced, so DropDownProc can find the picker
    // from its first message on.
    SetPropW(calendar, kPickerProperty, hwnd);
    state.calendarProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(calendar, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&DropDownProc)));
    state.dropDown = calendar;
    if (state.font) {
        SendMessageW(calendar, WM_SETFONT, reinterpret_cast<WPARAM>(state.font), FALSE);
    }
    // The calendar starts on the picker's date rather than on its own.
    SendMessageW(calendar, MCM_SETCURSEL, 0, reinterpret_cast<LPARAM>(&state.date));
    NotifyPickerDate(hwnd, DTN_DROPDOWN, state.date);
    // A handler of DTN_DROPDOWN may have closed the drop-down or destroyed the calendar; showing
    // it comes after this check.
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

// Returns true when the key was used; otherwise the window procedure passes it on to
// DefWindowProcW. alt is true for keys that arrive as WM_SYSKEYDOWN, which is how Alt+Down gets
// here.
bool OnKey(HWND hwnd, PickerState& state, UINT key, bool alt) {
    if (key == static_cast<UINT>(VK_F4) || (alt && key == static_cast<UINT>(VK_DOWN))) {
        ToggleDropDown(hwnd, state);
        return true;
    }
    const std::vector<Piece> pieces = PiecesOf(state);
    const int fields = FieldCount(pieces);
    if (key == static_cast<UINT>(VK_UP) || key == static_cast<UINT>(VK_DOWN)) {
        const int delta = key == static_cast<UINT>(VK_UP) ? 1 : -1;
        // Stepping ends any typing, so the next digit starts a new value.
        state.typedDigits = 0;
        if (fields == 0) {
            // A format without fields (a picker showing nothing): a day on.
            TakeDate(hwnd, state, AddDays(state.date, delta));
            return true;
        }
        // There is at least one field here, so SelectedPiece cannot return -1.
        TakeDateTime(hwnd, state, StepField(state.date, pieces[SelectedPiece(state, pieces)].part, delta));
        return true;
    }
    if ((key == static_cast<UINT>(VK_LEFT) || key == static_cast<UINT>(VK_RIGHT)) && fields > 0) {
        // Goes round at both ends: with three fields, Right on field 2 selects field 0 and Left on
        // field 0 selects field 2.
        state.field = Wrap(state.field + (key == static_cast<UINT>(VK_RIGHT) ? 1 : -1), 0, fields - 1);
        state.typedDigits = 0;
        InvalidateRect(hwnd, nullptr, FALSE);
        return true;
    }
    return false;
}

// A digit typed into the selected field: the digits typed so far make its
// value once they fit; a full field starts over with the next digit, and
// so does a full field whose digits do not fit (a month of "13" becomes 3).
bool OnDigit(HWND hwnd, PickerState& state, wchar_t character) {
    const std::vector<Piece> pieces = PiecesOf(state);
    const int selected = SelectedPiece(state, pieces);
    if (character < L'0' || character > L'9' || selected < 0) {
        return false;
    }
    const Part part = pieces[selected].part;
    // The digit is used up without effect, as the AM/PM mark has no number.
    if (part == Part::AmPm) {
        return true;
    }
    if (state.typedDigits >= FieldDigits(part)) {
        state.typedDigits = 0;
    }
    // Digits move up one place as they come: 2 and then 5 give 25.
    state.typed = (state.typedDigits == 0 ? 0 : state.typed * 10) + (character - L'0');
    ++state.typedDigits;
    // TypeField works on a copy, which becomes the picker's date only through TakeDateTime.
    SYSTEMTIME date = state.date;
    if (TypeField(date, part, state.typed, state.typedDigits)) {
        TakeDateTime(hwnd, state, date);
    } else if (state.typedDigits >= FieldDigits(part)) {
        // Out of range: the last digit starts the field afresh.
        state.typed = character - L'0';
        // In April, "3" sets the 3rd, then "1" makes 31, which does not fit, so the 1 counts as a
        // first digit and sets the 1st. A further 5 then gives 15.
        state.typedDigits = 1;
        date = state.date;
        if (TypeField(date, part, state.typed, state.typedDigits)) {
            TakeDateTime(hwnd, state, date);
        }
    }
    return true;
}

}  // namespace

// Uses the same pieces as the painting, so the text equals what a picker with this format shows.
// The format is taken as given: an empty one gives empty text, not the default format.
std::wstring FormatPickerDate(const std::wstring& format, const SYSTEMTIME& date) {
    std::wstring text;
    for (const Piece& piece : ParseFormat(format)) {
        text += PieceText(piece, date);
    }
    return text;
}

LRESULT DateTimePickerWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // A new picker starts at the current local date and time. Messages that arrive before this one
    // find no state and go to DefWindowProcW.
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
            // The calendar goes while the picker's state still exists. The picker is on its way
            // out, so it does not take the focus back.
            CloseDropDown(hwnd, *state, false);
            break;
        case WM_NCDESTROY: {
            // From here on lookups find nothing, while the state itself lives until DefWindowProcW
            // has returned.
            const std::unique_ptr<PickerState> gone = g_pickers.Take(hwnd);
            return DefWindowProcW(hwnd, message, wParam, lParam);
        }
        case WM_ERASEBKGND:
            // Paint fills the whole client area, so erasing it first would only cause flicker.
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
        case WM_LBUTTONDBLCLK: {
            // The drop-down button opens and closes the calendar; a press on
            // the text selects the field under the pointer. The second press
            // of a double click counts as a press of its own.
            const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            const RECT button = ButtonRect(hwnd);
            if (PtInRect(&button, point)) {
                if (state->dropDown) {
                    // The press that closes the calendar must not open it again, so this branch
                    // returns before OpenDropDown.
                    CloseDropDown(hwnd, *state, false);
                    SetFocus(hwnd);
                    return 0;
                }
                if (GetFocus() != hwnd) {
                    // The picker takes the focus first; OpenDropDown then hands it to the
                    // calendar.
                    SetFocus(hwnd);
                }
                OpenDropDown(hwnd, *state);
                return 0;
            }
            CloseDropDown(hwnd, *state, false);
            const int field = FieldAt(hwnd, *state, point.x);
            // A press ends any typing, even on the field that is already selected.
            state->typedDigits = 0;
            if (field >= 0 && field != state->field) {
                state->field = field;
                InvalidateRect(hwnd, nullptr, FALSE);
            }
            if (GetFocus() != hwnd) {
                SetFocus(hwnd);
            }
            return 0;
        }
        case WM_KEYDOWN:
            if (OnKey(hwnd, *state, static_cast<UINT>(wParam), false)) {
                return 0;
            }
            break;
        case WM_CHAR:
            if (OnDigit(hwnd, *state, static_cast<wchar_t>(wParam))) {
                return 0;
            }
            break;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            // Digits typed before the focus moved must not join those typed after it.
            state->typedDigits = 0;
            InvalidateRect(hwnd, nullptr, FALSE);
            break;
        case WM_SYSKEYDOWN:
            if (OnKey(hwnd, *state, static_cast<UINT>(wParam), true)) {
                return 0;
            }
            break;
        case kCloseDropDown:
            // wParam carries the refocus flag given by DropDownProc.
            CloseDropDown(hwnd, *state, wParam != 0);
            return 0;
        case DTM_GETSYSTEMTIME:
            if (auto* out = reinterpret_cast<SYSTEMTIME*>(lParam)) {
                *out = state->date;
                // The date is reported as valid whatever the format shows, even when that is
                // nothing.
                return GDT_VALID;
            }
            return static_cast<LRESULT>(GDT_ERROR);
        case DTM_SETSYSTEMTIME: {
            const auto* in = reinterpret_cast<const SYSTEMTIME*>(lParam);
            // Clearing the date with GDT_NONE is not supported: only GDT_VALID with a date that
            // exists is taken, and a refusal leaves the old date in place.
            if (static_cast<DWORD>(wParam) != GDT_VALID || !in || !IsValidDate(*in)) {
                return FALSE;
            }
            state->date = *in;
            // The caller's weekday is ignored and replaced by the one that matches the date.
            state->date.wDayOfWeek = static_cast<WORD>(DayOfWeek(in->wYear, in->wMonth, in->wDay));
            InvalidateRect(hwnd, nullptr, FALSE);
            return TRUE;
        }
        case DTM_GETMONTHCAL:
            // Null while the drop-down is closed.
            return reinterpret_cast<LRESULT>(state->dropDown);
        case DTM_SETFORMATW: {
            const auto* format = reinterpret_cast<const wchar_t*>(lParam);
            state->format = format ? format : L"";
            // The old selection counted the fields of the old format, so it means nothing in the
            // new one.
            state->field = 0;
            state->typedDigits = 0;
            InvalidateRect(hwnd, nullptr, FALSE);
            return TRUE;
        }
        default:
            break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace platform
