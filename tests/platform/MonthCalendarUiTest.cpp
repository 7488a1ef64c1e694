// The month calendar class's keyboard on the headless display: the arrows,
// page keys, Home and End move the selection and report a change; Enter
// picks the selected day; Escape is left to whoever shows the calendar.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/window/Input.h"
#include "platform/window/Message.h"
#include "platform/window/MonthCalendar.h"
#include "platform/window/Window.h"
#include "support/DateSamples.h"
#include "support/HeadlessTest.h"

using testsupport::HeadlessTest;
using testsupport::MessageLog;
using testsupport::TestWindow;

namespace {

// For a child window, the menu argument of CreateWindowExW carries this id.
constexpr int kCalendarId = 7;

using testsupport::Date;
using testsupport::DateText;

// The parent window's handler stores the code and date of each notification, and Selected asks the
// calendar itself. Tests can so compare what was reported with what is really selected.
class MonthCalendarUiTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        m_parent = m_window.Create(WS_POPUP | WS_VISIBLE, 0, RECT{0, 0, 400, 300});
        m_window.SetHandler([this](HWND, UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
            if (message == WM_NOTIFY) {
                // Each WM_NOTIFY is read as an NMSELCHANGE, which holds while the calendar is the
                // only child. A control with another notification structure would need a check of
                // the sender first.
                const auto* change = reinterpret_cast<const NMSELCHANGE*>(lParam);
                m_codes.push_back(change->nmhdr.code);
                m_dates.push_back(DateText(change->stSelStart));
            }
            return std::nullopt;
        });
        m_calendar =
            CreateWindowExW(0, MONTHCAL_CLASSW, L"", WS_CHILD | WS_VISIBLE, 10, 10, 210, 170, m_parent,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(kCalendarId)), nullptr, nullptr);
        ASSERT_NE(m_calendar, nullptr);
    }
    std::wstring Selected() const {
        SYSTEMTIME date{};
        SendMessageW(m_calendar, MCM_GETCURSEL, 0, reinterpret_cast<LPARAM>(&date));
        return DateText(date);
    }
    // Gives the calendar the focus, as key presses go to the focused window. The lists are cleared
    // last, so they hold only what the following keys cause.
    void Start(const SYSTEMTIME& date) {
        SendMessageW(m_calendar, MCM_SETCURSEL, 0, reinterpret_cast<LPARAM>(&date));
        SetFocus(m_calendar);
        Display().RunUntilIdle();
        m_codes.clear();
        m_dates.clear();
    }

    // Declared before m_window, which keeps its address, so the log is built first and destroyed
    // last.
    MessageLog m_log;
    TestWindow m_window{"parent", &m_log};
    HWND m_parent = nullptr;
    HWND m_calendar = nullptr;
    std::vector<UINT> m_codes;
    std::vector<std::wstring> m_dates;
};

TEST_F(MonthCalendarUiTest, NavigationKeysMoveTheSelectionAndReportEachChange) {
    struct Case {
        SYSTEMTIME start;
        UINT key;
        const wchar_t* selected;
    };
    // Up and Down move by seven days: 5 March 2024 goes back to 27 February, as that February has
    // 29 days. Page keys keep the day but cut it to the month's length, so 31 January becomes 29
    // February.
    const Case cases[] = {
        {Date(2024, 3, 5), VK_LEFT, L"2024-03-04"},    {Date(2024, 3, 1), VK_LEFT, L"2024-02-29"},
        {Date(2024, 12, 31), VK_RIGHT, L"2025-01-01"}, {Date(2024, 3, 5), VK_UP, L"2024-02-27"},
        {Date(2024, 3, 28), VK_DOWN, L"2024-04-04"},   {Date(2024, 1, 31), VK_NEXT, L"2024-02-29"},
        {Date(2024, 3, 31), VK_PRIOR, L"2024-02-29"},  {Date(2024, 1, 15), VK_PRIOR, L"2023-12-15"},
        {Date(2023, 2, 10), VK_HOME, L"2023-02-01"},   {Date(2023, 2, 10), VK_END, L"2023-02-28"},
    };
    for (const Case& c : cases) {
        Start(c.start);
        Display().PressKey(c.key);
        EXPECT_EQ(Selected(), c.selected) << DateText(c.start) << " key " << c.key;
        // Exactly one report per key, even when the move crosses into another month or year.
        EXPECT_EQ(m_codes, std::vector<UINT>{MCN_SELCHANGE}) << DateText(c.start) << " key " << c.key;
        EXPECT_EQ(m_dates, std::vector<std::wstring>{c.selected});
    }
}

TEST_F(MonthCalendarUiTest, EnterPicksTheSelectedDayAndEscapeDoesNothing) {
    Start(Date(2024, 3, 5));
    Display().PressKey(VK_ESCAPE);
    EXPECT_TRUE(m_codes.empty());
    Display().PressKey(VK_RIGHT);
    Display().PressKey(VK_RETURN);
    // Right reports the change, and Enter adds only the pick, with the same date.
    EXPECT_EQ(m_codes, (std::vector<UINT>{MCN_SELCHANGE, MCN_SELECT}));
    EXPECT_EQ(m_dates.back(), L"2024-03-06");
    EXPECT_EQ(Selected(), L"2024-03-06");
}

TEST_F(MonthCalendarUiTest, APressTakesTheKeyboardFocus) {
    // Focus starts on the parent, so the check can pass only if the press moves it. The point (20,
    // 100) lies inside the calendar, which begins at (10, 10) and is 210 by 170.
    SetFocus(m_parent);
    Display().Click(POINT{20, 100});
    EXPECT_EQ(GetFocus(), m_calendar);
}

}  // namespace
