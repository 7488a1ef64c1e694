// The calendar controls in the headless window: a month panel laid out by a
// small owner (weekday columns, the days the month has, today, selectable
// days), single days and ranges picked with the mouse, hover markers and
// preview bands, and the year grid with its selection. The owner moves from
// month to month, so days are picked across month and year ends.

#include <gtest/gtest.h>

#include <algorithm>
#include <boost/date_time/gregorian/gregorian.hpp>
#include <cstdlib>
#include <limits>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/string/Encoding.h"
#include "platform/window/Input.h"
#include "support/ColourProbes.h"
#include "support/StyledWidgetsKit.h"
#include "ui/controls/DuiButton.h"
#include "ui/widgets/DuiCalendarADate.h"
#include "ui/widgets/DuiCalendarDates.h"
#include "ui/widgets/DuiCalendarYears.h"
#include "ui/widgets/DuiStyledButton.h"

namespace {

using boost::gregorian::date;
using testsupport::kBand;
using testsupport::kHover;
using testsupport::kMark;
using testsupport::kWhite;
using testsupport::NearColor;
using testsupport::TokenColor;

// The side of a day cell in pixels, equal to the panel's own default date size checked below.
// Seven columns take 7 x 45 = 315 and six rows 270, which is exactly the area from 10,10 to
// 325,280 that the month panel is given.
constexpr int kSize = 45;

// Stands in for the owner of a month panel. A test calls LoadMonth first, then ShowMonth for each
// month it needs, and only then drives the mouse; the other helpers reach the cells through
// m_month and have no null check of their own.
class CalendarUiTest : public testsupport::StyledWidgetTest {
protected:
    // Replaces the whole layout with one month panel. The result is null when the control is not
    // found or has another type, so each test asserts on it before going on.
    CDuiCalendarDates* LoadMonth(int maxSelect) {
        ClearLayout();
        const std::wstring layout = L"<layout><dates name=\"month\" pos=\"10,10,325,280\" max-select=\"" +
                                    std::to_wstring(maxSelect) + L"\"/></layout>";
        m_dialog->LoadLayout(layout.c_str());
        m_month = dynamic_cast<CDuiCalendarDates*>(m_dialog->Find(L"month"));
        return m_month;
    }
    // What the owner of a month grid does: weekday columns, the days of the
    // month shown, today marked, the selectable days enabled.
    void ShowMonth(int year, int month, std::set<int> selectable = {}, int today = 0) {
        // The set of selectable days is taken by value because it may be filled in below; an empty
        // one stands for every day of the month.
        m_month->SetAttribute(L"year", CString(std::to_wstring(year).c_str()), FALSE);
        m_month->SetAttribute(L"month", CString(std::to_wstring(month).c_str()), FALSE);
        // The same 31 cells serve every month, so the marks of the month shown before have to go
        // before the cells are placed again.
        m_month->ResetCells();
        // Sunday counts as 0, so this is the column of the first day: 2 for December 2026, which
        // starts on a Tuesday, and 5 for January 2027.
        const int firstColumn = date(year, month, 1).day_of_week().as_number();
        const int days = boost::gregorian::gregorian_calendar::end_of_month_day(year, month);
        // Decided before the loop, since the loop itself fills the set. Asked again on each pass,
        // it would be false from day 2 on and only day 1 would be selectable.
        const bool everyDay = selectable.empty();
        // Runs over all 31 cells even in a short month, so that the surplus ones are hidden and
        // those hidden by an earlier short month are shown again.
        for (int day = 1; day <= 31; ++day) {
            CDuiCalendarADate* cell = m_month->GetDateCell(day);
            // A fatal assertion leaves only this helper: the days would stay unapplied while the
            // calling test carries on.
            ASSERT_NE(cell, nullptr);
            cell->SetVisible(day <= days ? TRUE : FALSE);
            // Cells are counted from the first column of the first row. 10 January 2027 has index
            // 5 + 9 = 14, so column 0 and row 2, at 0,90. The highest index is 6 + 30 = 36, in the
            // sixth row.
            const int index = firstColumn + day - 1;
            const int x = (index % 7) * kSize;
            const int y = (index / 7) * kSize;
            // The position is relative to the panel, while GetRect answers in dialog coordinates:
            // a cell at x = 225 reports its left edge as 235.
            cell->SetPosStr(CString((std::to_wstring(x) + L"," + std::to_wstring(y) + L"," +
                                     std::to_wstring(x + kSize) + L"," + std::to_wstring(y + kSize))
                                        .c_str()),
                            FALSE);
            // PointOf and the pixel checks go by the cell's rectangle, so the new position is
            // carried out here, before a test can aim at the cell.
            cell->OnPositionChange();
            // The default of 0 matches no day, so a month shown without it has no today marker.
            cell->SetToday(day == today);
            if (everyDay && day <= days) {
                selectable.insert(day);
            }
        }
        // Cells start out disabled. The set is handed over first and then applied, which is what
        // lets the listed days take clicks.
        m_month->SetSelectableDays(std::unordered_set<int>(selectable.begin(), selectable.end()));
        m_month->ApplySelectableDays();
        // Drops what was recorded so far, so that ClickedDays holds only clicks made in the month
        // now shown.
        m_handler.events.clear();
    }
    CDuiCalendarADate* Cell(int day) { return m_month->GetDateCell(day); }
    // A point of the day's cell in dialog coordinates, left of its number.
    POINT PointOf(int day) {
        // The point is 10 from the left edge and about halfway down, where a marker covers the
        // cell but the number does not. For 9 December 2026 (column 3, row 1) the cell starts at
        // 145,55 and the point is 155,77.
        const RECT rc = Cell(day)->GetRect();
        return POINT{rc.left + 10, rc.top + 22};
    }
    void Hover(int day) { Display().MoveMouse(Screen(PointOf(day).x, PointOf(day).y)); }
    // Moves onto the day before clicking, as a real pointer would, and leaves the pointer there.
    // Expectations after a click therefore include the effect of hovering over that day.
    void ClickDay(int day) {
        Hover(day);
        Display().Click(Screen(PointOf(day).x, PointOf(day).y));
    }
    // A point right of and below the panel, so the day last hovered sees the pointer leave.
    void Away() { Display().MoveMouse(Screen(395, 295)); }
    // The marker of each day in the span, both ends included: 0 for none, 1 for selected, 2 for
    // hovered.
    std::vector<int> Circles(int from, int to) {
        std::vector<int> states;
        for (int day = from; day <= to; ++day) {
            states.push_back(Cell(day)->GetCircleState());
        }
        return states;
    }
    // The band of each day in the span: 1, 2 and 3 are the start, inside and end of a picked
    // range, 4, 5 and 6 the same parts of a preview, and 0 is no band.
    std::vector<int> Bands(int from, int to) {
        std::vector<int> states;
        for (int day = from; day <= to; ++day) {
            states.push_back(Cell(day)->GetBandState());
        }
        return states;
    }
    std::uint32_t PaintedAt(POINT point) {
        // Painting starts from a white canvas, so a pixel that the panel leaves alone reads as
        // kWhite, and nothing from an earlier call shows through.
        m_canvas.Fill(kWhite);
        Paint(m_month, m_canvas);
        return m_canvas.At(point.x, point.y);
    }
    // The days the owner saw clicked, as dates of the month shown at the time.
    std::vector<std::wstring> ClickedDays() const {
        std::vector<std::wstring> days;
        for (const auto& event : m_handler.events) {
            // Message 2 is the click. The search is pinned to position 0, so it accepts only names
            // that begin with the prefix, such as "date.05".
            if (event.message == 2 && event.name.rfind(L"date.", 0) == 0) {
                days.push_back(event.name);
            }
        }
        return days;
    }

    // Points into the dialog's current layout and is set again by each LoadMonth; null before the
    // first load.
    CDuiCalendarDates* m_month = nullptr;
};

TEST_F(CalendarUiTest, MonthPanelBuildsThirtyOneDisabledCells) {
    ASSERT_NE(LoadMonth(1), nullptr);
    EXPECT_EQ(CString(m_month->GetClassName()), CString(L"dates"));
    EXPECT_TRUE(m_month->IsClassName(L"div"));
    // ShowMonth has not run yet: the cells must exist from loading the layout alone, and none may
    // take a click until an owner names the selectable days.
    for (int day = 1; day <= 31; ++day) {
        CDuiCalendarADate* cell = Cell(day);
        ASSERT_NE(cell, nullptr) << day;
        EXPECT_TRUE(cell->GetDisable());
        EXPECT_EQ(CDuiCalendarDates::DayOfCell(cell), day);
    }
    EXPECT_EQ(Cell(32), nullptr);
    EXPECT_EQ(CDuiCalendarDates::DayOfCell(m_month), 0);
    // The layout names no year, so the panel has to start with the one on the local clock.
    const date today = boost::gregorian::day_clock::local_day();
    EXPECT_EQ(m_month->GetYear(), today.year());
    EXPECT_EQ(m_month->GetDateSize(), 45);
}

TEST_F(CalendarUiTest, SingleDayClicksHoverAndKeys) {
    ASSERT_NE(LoadMonth(1), nullptr);
    std::set<int> selectable;
    for (int day = 1; day <= 31; ++day) {
        // Day 20 is left out to have one disabled day among enabled ones.
        if (day != 20) {
            selectable.insert(day);
        }
    }
    ShowMonth(2026, 12, selectable);
    struct Case {
        const char* what;
        std::function<void()> drive;
        std::vector<int> circles;  // days 4 .. 13
    };
    // The steps build on each other, so their order matters: each row gives the markers left by
    // all the steps up to it. Position 0 is day 4, so a mark on day 9 stands at position 5.
    const std::vector<Case> cases = {
        {"at rest", [] {}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"hover 12", [&] { Hover(12); }, {0, 0, 0, 0, 0, 0, 0, 0, 2, 0}},
        {"hover 13 leaves 12", [&] { Hover(13); }, {0, 0, 0, 0, 0, 0, 0, 0, 0, 2}},
        {"click 5", [&] { ClickDay(5); }, {0, 1, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"click 9: only 9 stays marked", [&] { ClickDay(9); }, {0, 0, 0, 0, 0, 1, 0, 0, 0, 0}},
        {"hover and leave the selected day",
         [&] {
             // Hovering over a selected day and leaving it again must bring back 1, not 0, and day
             // 4, crossed on the way, must end up clear.
             Hover(9);
             Hover(4);
             Away();
         },
         {0, 0, 0, 0, 0, 1, 0, 0, 0, 0}},
        {"keys change nothing",
         [&] {
             Display().PressKey(VK_RIGHT);
             Display().PressKey(VK_SPACE);
         },
         {0, 0, 0, 0, 0, 1, 0, 0, 0, 0}},
        {"a disabled day takes no click", [&] { ClickDay(20); }, {0, 0, 0, 0, 0, 1, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.drive();
        EXPECT_EQ(Circles(4, 13), c.circles);
    }
    // Day 20 lies outside the span compared above, so it is checked by itself. The pointer still
    // rests on it, yet a disabled day shows no hover marker.
    EXPECT_EQ(Cell(20)->GetCircleState(), 0);
    EXPECT_EQ(ClickedDays(), (std::vector<std::wstring>{L"date.05", L"date.09"}));
    EXPECT_EQ(m_month->GetAnchorDay(), 9);
    EXPECT_EQ(m_month->GetRangeLength(), 1);
    // Drawn: the selected marker, the hover marker, nothing on the others.
    Hover(13);
    EXPECT_EQ(PaintedAt(PointOf(9)), kMark);
    EXPECT_EQ(PaintedAt(PointOf(13)), kHover);
    EXPECT_EQ(PaintedAt(PointOf(5)), kWhite);
}

TEST_F(CalendarUiTest, RangeOfUpToSevenDays) {
    ASSERT_NE(LoadMonth(7), nullptr);
    std::set<int> selectable;
    for (int day = 1; day <= 31; ++day) {
        // Day 25 is not selectable, which later shows whether ending a range restores the disabled
        // days or just enables everything.
        if (day != 25) {
            selectable.insert(day);
        }
    }
    ShowMonth(2026, 12, selectable);
    ClickDay(10);
    EXPECT_TRUE(m_month->IsPicking());
    // With day 10 as the anchor and at most seven days, the end can be 10 + 7 - 1 = 16 at the
    // latest. Days before the anchor are closed as well, so a range only grows forward.
    for (int day : {1, 9, 17, 31}) {
        EXPECT_TRUE(Cell(day)->GetDisable()) << day;
    }
    for (int day = 10; day <= 16; ++day) {
        EXPECT_FALSE(Cell(day)->GetDisable()) << day;
    }
    // Over the anchor itself the preview is a range of one day: it ends
    // there, on the left half of the anchor, which stays selected.
    Display().MoveMouse(Screen(PointOf(10).x + 5, PointOf(10).y));
    EXPECT_EQ(Bands(10, 16), (std::vector<int>{6, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Circles(10, 16), (std::vector<int>{1, 0, 0, 0, 0, 0, 0}));
    const RECT anchor = Cell(10)->GetRect();
    // Points 3 below the top edge show the band alone. The corner at 3,3 is about 27 from the
    // centre of the cell, while a circle that fits into 45 reaches only 22.5.
    EXPECT_EQ(PaintedAt(POINT{anchor.left + 3, anchor.top + 3}), kHover);
    EXPECT_EQ(PaintedAt(POINT{anchor.left + 40, anchor.top + 3}), kWhite);
    struct Case {
        const char* what;
        std::function<void()> drive;
        std::vector<int> bands;    // days 10 .. 16
        std::vector<int> circles;  // days 10 .. 16
    };
    // Steps run in order on one open range. A preview gives its end the hover marker and no marker
    // to the days between; going back from 15 to 13 must also clear 14 and 15. The final click
    // turns 4, 5, 5, 6 into 1, 2, 2, 3.
    const std::vector<Case> cases = {
        {"over 13: the preview", [&] { Hover(13); }, {4, 5, 5, 6, 0, 0, 0}, {1, 0, 0, 2, 0, 0, 0}},
        {"on to 15", [&] { Hover(15); }, {4, 5, 5, 5, 5, 6, 0}, {1, 0, 0, 0, 0, 2, 0}},
        {"back to 13", [&] { Hover(13); }, {4, 5, 5, 6, 0, 0, 0}, {1, 0, 0, 2, 0, 0, 0}},
        {"leaving 13 clears it", [&] { Away(); }, {0, 0, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0, 0}},
        {"click 13 ends the range", [&] { ClickDay(13); }, {1, 2, 2, 3, 0, 0, 0}, {1, 0, 0, 1, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.drive();
        EXPECT_EQ(Bands(10, 16), c.bands);
        EXPECT_EQ(Circles(10, 16), c.circles);
    }
    EXPECT_FALSE(m_month->IsPicking());
    EXPECT_EQ(m_month->GetAnchorDay(), 10);
    // Both ends count: 13 - 10 + 1 = 4.
    EXPECT_EQ(m_month->GetRangeLength(), 4);
    // The cells are enabled again exactly as the selectable days say.
    for (int day = 1; day <= 31; ++day) {
        EXPECT_EQ(Cell(day)->GetDisable() != FALSE, day == 25) << day;
    }
    // The band: the right half of the start, whole cells inside, the left half of the end.
    Away();
    const RECT start = Cell(10)->GetRect();
    EXPECT_EQ(PaintedAt(POINT{start.left + 40, start.top + 3}), kBand);
    EXPECT_EQ(PaintedAt(POINT{start.left + 3, start.top + 3}), kWhite);
    const RECT inside = Cell(11)->GetRect();
    EXPECT_EQ(PaintedAt(POINT{inside.left + 3, inside.top + 3}), kBand);
    const RECT end = Cell(13)->GetRect();
    EXPECT_EQ(PaintedAt(POINT{end.left + 3, end.top + 3}), kBand);
    EXPECT_EQ(PaintedAt(POINT{end.left + 40, end.top + 3}), kWhite);
}

TEST_F(CalendarUiTest, ASecondClickOnTheAnchorEndsARangeOfOneDay) {
    ASSERT_NE(LoadMonth(5), nullptr);
    ShowMonth(2027, 1);
    ClickDay(10);
    ClickDay(10);
    EXPECT_FALSE(m_month->IsPicking());
    EXPECT_EQ(m_month->GetRangeLength(), 1);
    // A finished range of one day has no band at all, unlike the preview over the anchor, which
    // shows state 6 there.
    EXPECT_EQ(Bands(9, 15), (std::vector<int>{0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Cell(10)->GetCircleState(), 1);
    // Day 20 was out of reach while picking, as five days from 10 end at 14. Ending the range must
    // open it again.
    EXPECT_FALSE(Cell(20)->GetDisable());
}

TEST_F(CalendarUiTest, TodayMarkerAndEmptyParameters) {
    ASSERT_NE(LoadMonth(7), nullptr);
    ShowMonth(2026, 12, {}, 14);
    // Today without a selection: a frame, no fill.
    const RECT today = Cell(14)->GetRect();
    EXPECT_EQ(PaintedAt(PointOf(14)), kWhite);
    // Halfway along the top edge of the cell, where the frame touches it. The wide tolerance
    // allows for the smoothing of a thin curved line.
    EXPECT_TRUE(NearColor(PaintedAt(POINT{today.left + 22, today.top}), kMark, 40));
    // Without parameter 10 a picked range shows no band.
    WriteParams("6|0.4\n9|FF1E88E5\n11|FF60D090\n12|FF202020\n13|FFB4B4B4\n");
    ClickDay(2);
    ClickDay(4);
    // The states are still set as for any range; only the drawing of the band is held back, as the
    // next checks show.
    EXPECT_EQ(Bands(2, 4), (std::vector<int>{1, 2, 3}));
    EXPECT_FALSE(Cell(3)->GetBand()->GetVisible());
    Away();
    const RECT inside = Cell(3)->GetRect();
    EXPECT_EQ(PaintedAt(POINT{inside.left + 3, inside.top + 3}), kWhite);
}

TEST_F(CalendarUiTest, NoSelectionBelowOneStillHovers) {
    ASSERT_NE(LoadMonth(0), nullptr);
    ShowMonth(2026, 12);
    ClickDay(8);
    // The pointer still rests on the day after the click, hence the 2. A selection would have
    // shown 1, which outranks hovering.
    EXPECT_EQ(Cell(8)->GetCircleState(), 2);  // the hover marker only
    EXPECT_FALSE(m_month->IsPicking());
    EXPECT_EQ(m_month->GetRangeLength(), 0);
    EXPECT_EQ(ClickedDays(), (std::vector<std::wstring>{L"date.08"}));  // the owner still hears it
}

TEST_F(CalendarUiTest, DaysArePickedAcrossMonthAndYearEnds) {
    ASSERT_NE(LoadMonth(1), nullptr);
    std::vector<date> picked;
    auto pick = [&](int day) {
        ClickDay(day);
        for (const std::wstring& name : ClickedDays()) {
            // The event name carries only the day, so the date is completed from the panel's
            // present year and month. Skipping the five characters of the prefix turns "date.05"
            // into 5.
            picked.emplace_back(m_month->GetYear(), m_month->GetMonth(), std::stoi(name.substr(5)));
        }
        // Without this, a second pick in the same month would add the earlier day once more.
        m_handler.events.clear();
    };
    ShowMonth(2026, 12);
    pick(31);
    ShowMonth(2027, 1);  // the next month: nothing carried over
    // Day 31 was selected in December and its cell is used again for January, so a leftover mark
    // would show here.
    EXPECT_EQ(Circles(29, 31), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(Cell(1)->GetRect().left, 10 + 5 * kSize);  // the first of January 2027 is a Friday
    pick(1);
    ShowMonth(2028, 2);  // a leap February: 29 shown, 30 and 31 not
    EXPECT_TRUE(Cell(29)->GetVisible());
    EXPECT_FALSE(Cell(30)->GetVisible());
    pick(29);
    ShowMonth(2028, 3);
    pick(1);
    // Fatal, because the checks below index the list; a click that was not reported would leave it
    // short.
    ASSERT_EQ(picked.size(), 4u);
    EXPECT_EQ(picked[0], date(2026, 12, 31));
    EXPECT_EQ(picked[1], date(2027, 1, 1));
    EXPECT_EQ(picked[1] - picked[0], boost::gregorian::date_duration(1));
    EXPECT_EQ(picked[2], date(2028, 2, 29));
    EXPECT_EQ(picked[3] - picked[2], boost::gregorian::date_duration(1));
}

class YearGridUiTest : public testsupport::StyledWidgetTest {
protected:
    // The attributes are pasted into the layout text as they are, so callers write them with their
    // own quotes.
    CDuiCalendarYears* LoadYears(const std::wstring& attributes) {
        ClearLayout();
        const std::wstring layout =
            L"<layout><years name=\"years\" pos=\"10,10,360,290\" " + attributes + L"/></layout>";
        m_dialog->LoadLayout(layout.c_str());
        return dynamic_cast<CDuiCalendarYears*>(m_dialog->Find(L"years"));
    }
    CDuiButton* Year(CDuiCalendarYears* grid, int year) {
        CString name;
        // Names have at least four digits, so year 27 is "year.0027". A year that the grid does
        // not show gives null.
        name.Format(L"year.%04d", year);
        return dynamic_cast<CDuiButton*>(grid->GetControl(name));
    }
    void ClickYear(CDuiButton* button) {
        const RECT rc = button->GetRect();
        Display().MoveMouse(Screen(rc.left + 10, rc.top + 5));
        Display().Click(Screen(rc.left + 10, rc.top + 5));
    }
    std::vector<LPARAM> ReportedYears() const {
        std::vector<LPARAM> years;
        for (const auto& event : m_handler.events) {
            // The click is reported under the name of the grid, not of the cell, and the year
            // travels in lParam.
            if (event.name == L"years" && event.message == 2) {
                years.push_back(event.lParam);
            }
        }
        return years;
    }
};

TEST_F(YearGridUiTest, YearsFromThisYearBackToTheEndYear) {
    CDuiCalendarYears* grid = LoadYears(L"end-year=\"2014\"");
    ASSERT_NE(grid, nullptr);
    // Taken from the grid rather than written down, so the expected counts move along with the
    // calendar.
    const int thisYear = grid->GetThisYear();
    const int count = thisYear - 2014 + 1;
    EXPECT_EQ(grid->GetYearCount(), count);
    // Rows are rounded up, and each one counts its height of 29 and its space of 16, the last row
    // too. Thirteen years make (13 + 2) / 3 = 5 rows and a height of 225.
    EXPECT_EQ(grid->GetVirtualHeight(), (count + 2) / 3 * (16 + 29));
    for (int i = 0; i < count; ++i) {
        CDuiButton* button = Year(grid, thisYear - i);
        ASSERT_NE(button, nullptr) << thisYear - i;
        const RECT rc = button->GetRect();
        EXPECT_EQ(rc.left, 10 + (i % 3) * 108);
        EXPECT_EQ(rc.top, 10 + (i / 3) * 45);
        EXPECT_EQ(rc.bottom - rc.top, 29);
        EXPECT_EQ(button->GetTitle(), CString(std::to_wstring(thisYear - i).c_str()));
    }
    EXPECT_EQ(Year(grid, 2013), nullptr);
    // The current year's frame lies under its button: a rectangle, added first.
    const auto& children = grid->GetControls();
    auto frame = std::find_if(children.begin(), children.end(),
                              [](CControlBase* c) { return c->IsClassName(L"rect"); });
    ASSERT_NE(frame, children.end());
    EXPECT_EQ(CRect((*frame)->GetRect()), CRect(Year(grid, thisYear)->GetRect()));
    // Compares positions in the list of children: the earlier child is painted first and so ends
    // up underneath.
    EXPECT_LT(frame - children.begin(),
              std::find(children.begin(), children.end(), Year(grid, thisYear)) - children.begin());
}

TEST_F(YearGridUiTest, ClicksHoverAndKeysMoveTheSelection) {
    CDuiCalendarYears* grid = LoadYears(L"end-year=\"2014\"");
    ASSERT_NE(grid, nullptr);
    CDuiButton* a = Year(grid, 2020);
    CDuiButton* b = Year(grid, 2018);
    CDuiButton* c = Year(grid, 2016);
    ASSERT_TRUE(a && b && c);
    struct Case {
        const char* what;
        std::function<void()> drive;
        std::vector<int> shown;  // shown frames of 2020, 2018, 2016
        std::vector<LPARAM> reported;
    };
    // Steps run in order and the reported years pile up. A frame is 0 for none, 1 for hovered and
    // 2 for selected, and selected wins where both apply. In the last step 2018 loses the
    // selection to 2016 and falls back to 1.
    const std::vector<Case> cases = {
        {"at rest", [] {}, {0, 0, 0}, {}},
        {"hover 2018",
         [&] {
             const RECT rc = b->GetRect();
             Display().MoveMouse(Screen(rc.left + 10, rc.top + 5));
         },
         {0, 1, 0},
         {}},
        {"click 2020", [&] { ClickYear(a); }, {2, 0, 0}, {2020}},
        {"click 2018 moves the selection", [&] { ClickYear(b); }, {0, 2, 0}, {2020, 2018}},
        {"space on 2016",
         [&] {
             a->SetControlFocus(FALSE);  // the dialog moves the focus
             b->SetControlFocus(FALSE);
             c->SetControlFocus(TRUE);
             Display().PressKey(VK_SPACE);
         },
         {0, 1, 2},
         {2020, 2018, 2016}},  // the pointer still rests on 2018
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        k.drive();
        EXPECT_EQ((std::vector<int>{a->GetShownFrame(), b->GetShownFrame(), c->GetShownFrame()}), k.shown);
        EXPECT_EQ(ReportedYears(), k.reported);
    }
    EXPECT_EQ(grid->GetSelectedCell(), c);
    // The kept year shows the calendar preset's pressed fill and its text.
    EXPECT_EQ(StripPixel(c, 2, 54, 14), TokenColor(L"按鈕 Button/TextButton/Default"));
    EXPECT_EQ(c->GetStateTextColor(0), TokenColor(L"文字 Text/Default"));
}

TEST_F(YearGridUiTest, HostileAttributesKeepTheGridBoundedAndInOrder) {
    struct Case {
        const wchar_t* attributes;
        int oldest;  // the oldest year shown; 0: as many years as a grid shows
    };
    // Extreme numbers for the count of years, the cells in a row and the cell sizes. Plain int
    // arithmetic on them would overflow, for example when the lowest int is subtracted from this
    // year.
    const Case cases[] = {
        {L"end-year=\"-2147483648\"", 0},
        {L"end-year=\"1\" item-per-row=\"2147483647\"", 0},
        {L"end-year=\"2000\" item-width=\"2147483647\" item-height=\"2147483647\" row-space=\"2147483647\"",
         2000},
    };
    constexpr int kBound = 1 << 24;
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::ToUtf8(c.attributes));
        CDuiCalendarYears* grid = LoadYears(c.attributes);
        ASSERT_NE(grid, nullptr);
        // With the count capped, the oldest year follows from the cap; both ends are included,
        // hence the + 1.
        const int oldest = c.oldest > 0 ? c.oldest : grid->GetThisYear() - CDuiCalendarYears::kMaxYears + 1;
        EXPECT_EQ(grid->GetYearCount(), grid->GetThisYear() - oldest + 1);
        EXPECT_GE(grid->GetVirtualHeight(), 0);
        EXPECT_LE(grid->GetVirtualHeight(), kBound);
        ASSERT_NE(Year(grid, oldest), nullptr);
        CString title;
        title.Format(L"%04d", oldest);
        EXPECT_EQ(Year(grid, oldest)->GetTitle(), title);
        EXPECT_EQ(Year(grid, oldest - 1), nullptr);
        // Cells follow each other in reading order, none wrapped around.
        int previousTop = std::numeric_limits<int>::min();
        for (int year = grid->GetThisYear(); year >= oldest; --year) {
            const CRect rc(Year(grid, year)->GetRect());
            // Equal tops are allowed because cells of one row share theirs. A product that
            // overflowed would show up as a top above the previous one.
            EXPECT_GE(rc.top, previousTop) << year;
            // The extra 10 is the left edge of the grid, which is added to the bounded offset of
            // the cell.
            EXPECT_LE(std::abs(rc.left), kBound + 10) << year;
            previousTop = rc.top;
        }
    }
}

TEST_F(YearGridUiTest, OnlyTheYearsInViewDrawTheirPictures) {
    // Wide cells, most of them beyond the view: each cell's picture is four
    // times its size, so drawing them all at layout cost seconds.
    CDuiCalendarYears* grid = LoadYears(L"end-year=\"1\" item-width=\"2147\"");
    ASSERT_NE(grid, nullptr);
    const int thisYear = grid->GetThisYear();
    const int oldest = thisYear - CDuiCalendarYears::kMaxYears + 1;
    const auto rendered = [&] {
        std::vector<int> counts;
        for (int year = thisYear; year >= oldest; --year) {
            auto* cell = dynamic_cast<CDuiStyledButton*>(Year(grid, year));
            // The -1 stands for a missing cell or one of another type; it matches neither 0 nor 1,
            // so the comparison fails instead of passing over it.
            counts.push_back(cell != nullptr ? cell->GetRenderCount() : -1);
        }
        return counts;
    };
    // Loading and laying out the grid must not have drawn a single picture yet.
    EXPECT_EQ(rendered(), std::vector<int>(CDuiCalendarYears::kMaxYears, 0));
    Paint(grid, m_canvas);
    // The second paint has to reuse the pictures of the first: the counts expected below stay at
    // 1.
    Paint(grid, m_canvas);
    std::vector<int> expected;
    const CRect canvas(0, 0, m_canvas.Width(), m_canvas.Height());
    for (int year = thisYear; year >= oldest; --year) {
        CRect shown;
        expected.push_back(shown.IntersectRect(canvas, CRect(Year(grid, year)->GetRect())) ? 1 : 0);
    }
    EXPECT_EQ(rendered(), expected);
    // Rows start at 10, 55 and so on up to 280, which makes seven. The second column begins 2147
    // or more to the right, far outside the canvas.
    EXPECT_EQ(std::count(expected.begin(), expected.end(), 1), 7);  // the first column's rows
}

TEST_F(YearGridUiTest, EmptyGridsAndRowsOfOne) {
    CDuiCalendarYears* grid = LoadYears(L"end-year=\"9999\"");
    ASSERT_NE(grid, nullptr);
    // The end year lies ahead of this year, so the plain count would be negative; it has to stop
    // at 0.
    EXPECT_EQ(grid->GetYearCount(), 0);
    EXPECT_EQ(grid->GetVirtualHeight(), 0);
    int years = 0;
    for (CControlBase* child : grid->GetControls()) {
        years += child->IsClassName(L"tag_button");
    }
    EXPECT_EQ(years, 0);

    grid = LoadYears(L"end-year=\"2020\" item-per-row=\"0\" row-space=\"4\" item-height=\"20\"");
    ASSERT_NE(grid, nullptr);
    // A row of 0 cells is raised to 1, since the row and column of a cell come from dividing by
    // this number.
    EXPECT_EQ(grid->GetItemsPerRow(), 1);
    const int count = grid->GetThisYear() - 2020 + 1;
    // One year per row, each 20 high with a space of 4. Seven years would give 168, with the last
    // row, for 2020, starting at 10 + 6 x 24 = 154.
    EXPECT_EQ(grid->GetVirtualHeight(), count * 24);
    EXPECT_EQ(CRect(Year(grid, 2020)->GetRect()).top, 10 + (count - 1) * 24);
}

}  // namespace
