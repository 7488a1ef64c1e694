// The date field on a headless dialog window: its attributes and start
// values, and a day picked from its month calendar by clicks; the calendar
// is kept as Calendar.png in the build folder for a person to look at.
#include <gtest/gtest.h>

#include <string>

#include "platform/base/Clock.h"
#include "platform/window/Input.h"
#include "platform/window/MonthCalendar.h"
#include "platform/window/Window.h"
#include "support/ControlWindowTest.h"
#include "ui/controls/MFCDateTime.h"
#include "ui/controls/MFCMonthCalCtrl.h"
#include "ui/toolkit/DuiControlFactory.h"

using testsupport::ControlWindowTest;

namespace {

// A four-digit year gives 10 characters and the terminator, which fits in 16. %4d pads with
// blanks, so a year below 1000 would not get leading zeros.
std::wstring DateText(const SYSTEMTIME& date) {
    wchar_t text[16];
    std::swprintf(text, 16, L"%4d-%02d-%02d", date.wYear, date.wMonth, date.wDay);
    return text;
}

class MFCDateTimeUiTest : public ControlWindowTest {
protected:
    void SetUp() override {
        ControlWindowTest::SetUp();
        // The layouts below use the mfcdatetime tag, so the application's controls are registered
        // before a test loads one.
        DuiRegisterApplicationControls();
    }
    // Starts a new dialog on each call, so a pointer from an earlier call must not be used
    // afterwards. The attributes go into the XML as they are and have to be well formed, quotes
    // included.
    CMFCDateTime* LoadDate(const std::wstring& attributes) {
        m_dialog = std::make_unique<testsupport::TestDialog>(m_hwnd);
        m_dialog->SetRect(0, 0, 400, 300);
        m_dialog->SetDuiHandler(&m_handler);
        const std::wstring xml =
            L"<layout><mfcdatetime name=\"d\" pos=\"10,10,150,40\" " + attributes + L"/></layout>";
        auto* date = dynamic_cast<CMFCDateTime*>(Load(xml.c_str(), L"d"));
        // A fatal ASSERT needs a function returning void, so this one records the failure and
        // hands the null back to the caller.
        EXPECT_NE(date, nullptr);
        if (date != nullptr) {
            // Brings the start value from the attributes into the title, so a test can read the
            // title straight after loading.
            date->OnInit();
        }
        return date;
    }
    std::wstring Title(CMFCDateTime* date) { return date->GetTitle().GetString(); }
};

TEST_F(MFCDateTimeUiTest, DatetimeValuesAreWrittenAsYearMonthDay) {
    struct Case {
        const wchar_t* value;
        bool accepted;
        const wchar_t* title;
    };
    const Case cases[] = {
        {L"2024-3-5 9:30:00", true, L"2024-03-05"},
        {L"2024-12-31", true, L"2024-12-31"},
        {L"2024-02-29", true, L"2024-02-29"},
        {L"2023-02-29", false, L"keep"},
        {L"2024-05", false, L"keep"},  // a partial date is refused, never shown as day 00
        {L"", false, L"keep"},
    };
    for (const Case& c : cases) {
        CMFCDateTime* date = LoadDate(L"title=\"keep\"");
        const HRESULT hr = date->SetAttribute(L"datetime", c.value, TRUE);
        // An HRESULT of zero or more means success, so the test does not fix which success code
        // comes back.
        EXPECT_EQ(hr >= 0, c.accepted) << c.value;
        // Called a second time because LoadDate ran it before datetime was set. For a refused
        // value it also shows that the old title survives.
        date->OnInit();
        EXPECT_EQ(Title(date), c.title) << c.value;
    }
}

TEST_F(MFCDateTimeUiTest, StartValuesShiftFromToday) {
    SYSTEMTIME today;
    GetLocalTime(&today);
    struct Case {
        const wchar_t* value;
        int shift;
    };
    // "yestoday" is the spelling the control accepts and must stay as it is.
    for (const Case& c : {Case{L"now", 0}, Case{L"yestoday", -1}, Case{L"tomorrow", 1}}) {
        CMFCDateTime* date = LoadDate(std::wstring(L"value=\"") + c.value + L"\"");
        EXPECT_EQ(Title(date), DateText(platform::AddDays(today, c.shift))) << c.value;
    }
    CMFCDateTime* plain = LoadDate(L"title=\"交易日\"");
    EXPECT_EQ(Title(plain), L"交易日");
    EXPECT_EQ(plain->SetAttribute(L"value", L"later", TRUE), E_FAIL);
}

// No readonly attribute is given, so this also fixes the default: a field is read-only until
// readonly="false", both for a click and for a direct ShowCalendar call.
TEST_F(MFCDateTimeUiTest, AReadOnlyFieldOpensNoCalendar) {
    CMFCDateTime* date = LoadDate(L"datetime=\"2024-03-05\"");
    Display().Click(Screen(50, 25));
    date->ShowCalendar();
    EXPECT_EQ(date->GetCalendar(), nullptr);
    EXPECT_EQ(date->GetEditWnd(), nullptr);
}

TEST_F(MFCDateTimeUiTest, ADayPickedFromTheCalendarByClicksBecomesTheDate) {
    CMFCDateTime* date = LoadDate(L"readonly=\"false\" datetime=\"2024-03-05\"");
    Display().Click(Screen(50, 25));
    ASSERT_NE(date->GetCalendar(), nullptr);
    HWND calendar = date->GetCalendar()->GetSafeHwnd();
    EXPECT_TRUE(IsWindowVisible(calendar));
    const CRect place = date->GetCalendarRect();
    // The field ends at y = 40, so the calendar opens at 38 and overlaps it by two pixels.
    EXPECT_EQ(place.top, 40 - 4 + 2);

    // Show March 2024, then pick the 20th: March 1st 2024 is a Friday, so the
    // 20th is a Wednesday in the fourth week row.
    SYSTEMTIME march{};
    march.wYear = 2024;
    march.wMonth = 3;
    march.wDay = 5;
    date->GetCalendar()->SetCurSel(march);
    RECT client;
    GetClientRect(calendar, &client);
    // The grid has seven columns and six week rows below a heading of 46 pixels.
    const int cellWidth = client.right / 7;
    const int cellHeight = (client.bottom - 46) / 6;
    // Weeks start on Sunday. March 1st is in column 5 of row 0, so the 20th is cell 5 + 19 = 24:
    // row 24 / 7 = 3 and column 24 % 7 = 3. The half cell aims at its centre.
    const POINT day20{kLeft + place.left + 3 * cellWidth + cellWidth / 2,
                      kTop + place.top + 46 + 3 * cellHeight + cellHeight / 2};
    Display().Click(day20);
    EXPECT_EQ(Title(date), L"2024-03-20");
    EXPECT_EQ(date->GetDate().wDay, 20);
    // The picked date carries no time of day.
    EXPECT_EQ(date->GetDate().wHour, 0);

    // The arrow moves to April; a click on its 1st (a Monday) takes it.
    Display().AdvanceTime(1000);
    // Twelve pixels in from the top right corner. Nothing reopened the calendar after the pick, so
    // this click also relies on it staying open.
    Display().Click(POINT{kLeft + place.right - 12, kTop + place.top + 12});
    Display().AdvanceTime(1000);
    // Monday is column 1, and the 1st lies in row 0, so no row offset is added.
    const POINT april1{kLeft + place.left + 1 * cellWidth + cellWidth / 2,
                       kTop + place.top + 46 + cellHeight / 2};
    Display().Click(april1);
    EXPECT_EQ(Title(date), L"2024-04-01");

    EXPECT_TRUE(Display().CaptureToPng(m_hwnd, "Calendar.png"));
}

TEST_F(MFCDateTimeUiTest, KeysInTheCalendarMoveTheDayAndEnterTakesIt) {
    CMFCDateTime* date = LoadDate(L"readonly=\"false\" datetime=\"2024-03-05\"");
    Display().Click(Screen(50, 25));
    ASSERT_NE(date->GetCalendar(), nullptr);
    SYSTEMTIME march{};
    march.wYear = 2024;
    march.wMonth = 3;
    march.wDay = 5;
    date->GetCalendar()->SetCurSel(march);
    // A press on the month's name only gives the calendar the keyboard.
    const CRect place = date->GetCalendarRect();
    Display().AdvanceTime(1000);
    Display().Click(POINT{kLeft + place.CenterPoint().x, kTop + place.top + 12});
    EXPECT_EQ(GetFocus(), date->GetCalendar()->GetSafeHwnd());
    // Down adds a week and Right a day: 5 + 7 + 1 = 13, the day that Enter takes below.
    Display().PressKey(VK_DOWN);
    Display().PressKey(VK_RIGHT);
    EXPECT_EQ(Title(date), L"2024-03-05");  // moving picks nothing
    // Enter picks, wherever the pointer is.
    Display().MoveMouse(POINT{kLeft + 390, kTop + 290});
    Display().PressKey(VK_RETURN);
    EXPECT_EQ(Title(date), L"2024-03-13");
}

// Checks the date functions without a window. Weekdays count from Sunday = 0, so Friday is 5 and
// Monday is 1.
TEST(MonthCalendarDatesTest, WeekdaysMonthLengthsAndDayArithmetic) {
    EXPECT_EQ(platform::DayOfWeek(2024, 3, 1), 5);
    EXPECT_EQ(platform::DayOfWeek(2026, 12, 14), 1);
    EXPECT_EQ(platform::DaysInMonth(2024, 2), 29);
    // A century year is a leap year only if 400 divides it, hence 28 days for 1900 and 29 for
    // 2000.
    EXPECT_EQ(platform::DaysInMonth(1900, 2), 28);
    EXPECT_EQ(platform::DaysInMonth(2000, 2), 29);
    SYSTEMTIME newYear{};
    newYear.wYear = 2025;
    newYear.wMonth = 1;
    newYear.wDay = 1;
    // One day back crosses a month and a year at once.
    const SYSTEMTIME eve = platform::AddDays(newYear, -1);
    EXPECT_EQ(DateText(eve), L"2024-12-31");
    // newYear.wDayOfWeek was left at 0, so the Tuesday must be worked out from the date and not
    // from that field.
    EXPECT_EQ(eve.wDayOfWeek, 2);
}

}  // namespace
