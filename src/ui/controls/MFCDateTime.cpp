/*
 * Keeps a date in m_date, writes it into the edit's title and creates the calendar window only
 * when it is first to be shown. The date comes from the "datetime" attribute, from a day relative
 * to today chosen by "value" and worked out in OnInit, or from a pick in the calendar. The
 * calendar reports back through OnControlEvent, which either shows it or takes the picked day. A
 * change of the control's rectangle destroys the calendar, and the next ShowCalendar builds it at
 * the new place.
 */
#include "ui/controls/MFCDateTime.h"

#include <cwchar>

#include "platform/base/Clock.h"
#include "platform/window/MonthCalendar.h"
#include "ui/controls/MFCMonthCalCtrl.h"
#include "ui/toolkit/DuiControlFactory.h"

namespace {

DuiControlRegistration<CMFCDateTime> g_dateTimeSlot(DuiControlTable::Application);

constexpr DWORD kCalendarStyle = 0x44800018;  // child, clip siblings, border, no today, no today circle

SYSTEMTIME Today() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    return now;
}

bool IsWholeDate(int year, int month, int day) {
    // These years are the limits of SYSTEMTIME. The month is tested before DaysInMonth is called,
    // so that call only gets 1 to 12. For 2023-02-30 the year and month pass and the day fails
    // against 28.
    return year >= 1601 && year <= 30827 && month >= 1 && month <= 12 && day >= 1 &&
           day <= platform::DaysInMonth(year, month);
}

}  // namespace

CMFCDateTime::CMFCDateTime(HWND hWnd, CDuiObject* parent) : CDuiEdit(hWnd, parent), m_date(Today()) {
    // A date field shows no native edit unless its layout says otherwise.
    m_bReadOnly = TRUE;
}

CMFCDateTime::~CMFCDateTime() {
    // The calendar holds a plain pointer to this field, so it has to go while the field is still
    // whole.
    DestroyCalendar();
}

BOOL CMFCDateTime::IsClassName(LPCTSTR className) {
    // "edit" is matched here because the fallback goes straight to CControlBaseFont and does not
    // ask CDuiEdit.
    if (className != nullptr && (CString(className) == L"mfcdatetime" || CString(className) == L"edit")) {
        return TRUE;
    }
    return CControlBaseFont::IsClassName(className);
}

CString CMFCDateTime::FormatDate() const {
    CString text;
    text.Format(L"%4d-%02d-%02d", m_date.wYear, m_date.wMonth, m_date.wDay);
    return text;
}

HRESULT CMFCDateTime::SetAttribute(const CString& name, const CString& value, BOOL loading) {
    const HRESULT hr = CDuiEdit::SetAttribute(name, value, loading);
    if (hr >= 0) {
        return hr;
    }
    if (name == L"value") {
        // Only the mode is stored; OnInit turns it into a date. The layout must use the spelling
        // "yestoday", as the comparison is exact.
        if (value == L"yestoday") {
            m_nValueMode = 1;
        } else if (value == L"now") {
            m_nValueMode = 2;
        } else if (value == L"tomorrow") {
            m_nValueMode = 3;
        } else {
            return E_FAIL;
        }
        return 0;
    }
    if (name == L"datetime") {
        if (value.IsEmpty()) {
            return E_FAIL;
        }
        int fields[6] = {0, 0, 0, 0, 0, 0};
        // The count of fields read decides what is taken: "2024-02-29 13:45" gives 5, so hour and
        // minute are set, the seconds become 0 and the title reads "2024-02-29".
        const int read = std::swscanf(value.GetString(), L"%d-%d-%d %d:%d:%d", &fields[0], &fields[1],
                                      &fields[2], &fields[3], &fields[4], &fields[5]);
        // A date without its day (or an impossible one) would show as day 00: refused.
        if (read < 3 || !IsWholeDate(fields[0], fields[1], fields[2])) {
            return E_FAIL;
        }
        m_date = SYSTEMTIME{};
        m_date.wYear = static_cast<WORD>(fields[0]);
        m_date.wMonth = static_cast<WORD>(fields[1]);
        m_date.wDay = static_cast<WORD>(fields[2]);
        m_date.wHour = static_cast<WORD>(read > 3 ? fields[3] : 0);
        m_date.wMinute = static_cast<WORD>(read > 4 ? fields[4] : 0);
        m_date.wSecond = static_cast<WORD>(read > 5 ? fields[5] : 0);
        // The text carries no weekday, so it is computed to keep the structure consistent.
        m_date.wDayOfWeek = static_cast<WORD>(platform::DayOfWeek(fields[0], fields[1], fields[2]));
        // From here on OnInit ignores "value", whichever of the two attributes came first.
        m_bDateNotGiven = FALSE;
        SetTitleText(FormatDate());
        return loading ? 1 : 0;
    }
    return E_FAIL;
}

int CMFCDateTime::OnInit() {
    if (m_bDateNotGiven) {
        switch (m_nValueMode) {
            // Neither attribute was given: m_date stays at the moment of construction and the
            // title is left as it is.
            case 0:
                return 1;
            case 1:
                m_date = platform::AddDays(Today(), -1);
                break;
            case 2:
                m_date = Today();
                break;
            case 3:
                m_date = platform::AddDays(Today(), 1);
                break;
            default:
                break;
        }
    }
    SetTitleText(FormatDate());
    return 1;
}

bool CMFCDateTime::IsCalendarLive() const {
    // The object can exist without a window, while Create is running or after the window was
    // destroyed along with its parent, so pointer and handle are both tested.
    return m_pCalendar && ::IsWindow(m_pCalendar->GetSafeHwnd());
}

void CMFCDateTime::SyncCalendarText() {
    if (IsCalendarLive()) {
        m_pCalendar->SetWindowText(m_strTitle.GetString());
    }
}

void CMFCDateTime::SetTitleText(const CString& title) {
    CDuiEdit::SetTitleText(title);
    SyncCalendarText();
}

void CMFCDateTime::SetControlRect(int left, int top, int right, int bottom) {
    CDuiEdit::SetControlRect(left, top, right, bottom);
    // The calendar hangs 2 pixels below the text area. With m_rcText.left 10 and m_rcText.bottom
    // 30 the rectangle is (10, 32, 220, 200), so it is 168 high, not 170.
    m_rcCalendar = CRect(m_rcText.left, m_rcText.bottom + 2, m_rcText.left + m_nCalendarWidth,
                         m_rcText.bottom + m_nCalendarHeight);
    DestroyCalendar();
}

void CMFCDateTime::SetWindowVisible(BOOL visible) {
    CDuiEdit::SetWindowVisible(visible);
    if (visible) {
        ShowCalendar();
    } else if (m_pCalendar) {
        SyncCalendarText();
        if (IsCalendarLive()) {
            m_pCalendar->ShowWindow(SW_SHOW);
        }
        m_bFocusSeen = FALSE;
    }
}

BOOL CMFCDateTime::SetControlFocus(BOOL focus) {
    CDuiEdit::SetControlFocus(focus);
    // The first call after m_bFocusSeen was cleared returns TRUE; later ones do so only if the
    // last left press fell in the calendar's rectangle. DestroyCalendar and the day-picked event
    // are among the places that clear it.
    const BOOL wasClear = !m_bFocusSeen;
    m_bFocusSeen = TRUE;
    return (wasClear || m_bPressInCalendar) ? TRUE : FALSE;
}

BOOL CMFCDateTime::OnControlLButtonDown(UINT flags, CPoint point) {
    // Stored before the base handler runs, so a focus change during that call already sees it.
    m_bPressInCalendar = m_rcCalendar.PtInRect(point) ? TRUE : FALSE;
    return CDuiEdit::OnControlLButtonDown(flags, point);
}

void CMFCDateTime::TakeCalendarDay() {
    SYSTEMTIME picked;
    // The callers must have checked that the calendar is live. If no selection can be read, date
    // and title stay unchanged.
    if (!m_pCalendar->GetCurSel(picked)) {
        return;
    }
    picked.wHour = picked.wMinute = picked.wSecond = picked.wMilliseconds = 0;
    m_date = picked;
    // This path goes round SetTitleText and so does not update the calendar's window text;
    // OnControlEvent does that after the pick.
    CControlBaseFont::SetTitle(FormatDate());
    UpdateControl(TRUE);
}

LRESULT CMFCDateTime::OnControlEvent(UINT id, UINT message, WPARAM wParam, LPARAM lParam) {
    const LRESULT result = CDuiEdit::OnControlEvent(id, message, wParam, lParam);
    // The calendar sends this event while its window is being created and again on later capture
    // changes.
    if (message == 7) {
        if (m_hWnd != nullptr) {
            ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_SHOWWINDOW);
        }
        ShowCalendar();
    } else if (message == MSG_EDIT_MOUSE && id == static_cast<UINT>(m_uID)) {
        if (wParam == 1 || wParam == 2) {
            ShowCalendar();
        } else if (wParam == static_cast<WPARAM>(m_uID)) {
            // The point belongs to the sender and is valid only during this call, so it must not
            // be kept.
            const auto* point = reinterpret_cast<const POINT*>(lParam);
            if (point != nullptr && m_rcCalendar.PtInRect(*point) && IsCalendarLive()) {
                TakeCalendarDay();
            }
            if (IsCalendarLive()) {
                SyncCalendarText();
                m_pCalendar->ShowWindow(SW_SHOW);
            }
            m_bFocusSeen = FALSE;
        }
    }
    return result;
}

void CMFCDateTime::ShowCalendar() {
    // Create sends WM_NCCREATE before it returns, and the calendar answers that with event 7,
    // which leads back here. The flag stops that inner call from raising and showing a window that
    // is still being made.
    if (m_bReadOnly || m_bIsDisable || m_bCreatingCalendar) {
        return;
    }
    if (!m_pCalendar) {
        m_pCalendar = std::make_unique<CMFCMonthCalCtrl>(6, m_uID, this);
        m_bCreatingCalendar = true;
        const BOOL created =
            m_pCalendar->Create(kCalendarStyle, m_rcCalendar, m_hWnd, static_cast<UINT>(m_uID));
        m_bCreatingCalendar = false;
        if (!created) {
            // Dropping the object lets the next call try again from the start.
            m_pCalendar.reset();
            return;
        }
        m_pCalendar->SetColor(MCSC_TITLEBK, 0x606060);
        m_pCalendar->SetColor(MCSC_MONTHBK, 0x606060);
        m_pCalendar->SetColor(MCSC_TITLETEXT, 0xFFFFFF);
        m_pCalendar->SetColor(MCSC_TEXT, 0xFFFFFF);
        if (m_hWnd != nullptr) {
            ::BringWindowToTop(m_hWnd);
            ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER);
        }
    }
    if (IsCalendarLive()) {
        m_pCalendar->BringWindowToTop();
        m_pCalendar->ShowWindow(SW_SHOW);
    }
}

void CMFCDateTime::DestroyCalendar() {
    if (!m_pCalendar) {
        return;
    }
    SyncCalendarText();
    // The calendar's destructor closes its window. The focus flag is cleared afterwards, so the
    // next SetControlFocus returns TRUE.
    m_pCalendar.reset();
    m_bFocusSeen = FALSE;
}
