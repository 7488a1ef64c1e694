// The date-time picker control in a real toolkit dialog on the headless
// display: its attributes, the picker window it hosts, a blank start that
// ends with the first day picked from the drop-down calendar by clicks, the
// keyboard of the picker and its drop-down, and the keys reported to the
// handler. DateTimePicker.png and DateTimePickerDropDown.png are written
// beside the program folder for a person to look at.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/window/DateTimePicker.h"
#include "platform/window/Input.h"
#include "platform/window/Window.h"
#include "support/ContainerDialogTest.h"
#include "support/ControlTestDoubles.h"
#include "support/DateSamples.h"
#include "ui/controls/DateTimeCtrlDui.h"
#include "ui/controls/DuiDateTimeCtrl.h"
#include "ui/toolkit/DlgBase.h"

namespace {

using testsupport::Date;
using testsupport::DateText;

bool IsInk(std::uint32_t pixel) {
    return ((pixel >> 16) & 0xFF) < 0x80 && ((pixel >> 8) & 0xFF) < 0x80 && (pixel & 0xFF) < 0x80;
}

class DuiDateTimeCtrlUiTest : public testsupport::ContainerDialogTest {
protected:
    CDuiDateTimeCtrl* Open(const std::wstring& attributes) {
        const std::wstring layout =
            L"<dlg width=\"400\" height=\"300\" crbk=\"FFFFFF\"><body>"
            L"<datetimectrl name=\"d\" pos=\"20,30,180,56\" " +
            attributes + L"/></body></dlg>";
        if (OpenDialog(layout) == nullptr) {
            return nullptr;
        }
        m_dialog->SetDuiHandler(&m_handler);
        auto* control = FindAs<CDuiDateTimeCtrl>(L"d");
        if (control != nullptr) {
            control->SetWindowVisible(TRUE);
            m_picker = control->GetNativeHwnd();
        }
        return control;
    }
    SYSTEMTIME Shown() const {
        SYSTEMTIME date{};
        SendMessageW(m_picker, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&date));
        return date;
    }
    void Set(const SYSTEMTIME& date) {
        SendMessageW(m_picker, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&date));
    }
    HWND DropDown() const { return reinterpret_cast<HWND>(SendMessageW(m_picker, DTM_GETMONTHCAL, 0, 0)); }
    // Ink of the date text, left of the drop-down button.
    int TextInk() {
        const platform::Surface picture = Picture();
        int count = 0;
        for (int y = 32; y < 54; ++y) {
            for (int x = 22; x < 156; ++x) {
                count += IsInk(picture.Pixel(x, y)) ? 1 : 0;
            }
        }
        return count;
    }
    // The screen point of a day cell of the open drop-down (week row and
    // weekday column, the grid starting on a Sunday).
    POINT DayCell(int week, int weekday) const {
        HWND calendar = DropDown();
        RECT client;
        GetClientRect(calendar, &client);
        const int cellWidth = client.right / 7;
        const int cellHeight = (client.bottom - 46) / 6;
        POINT point{weekday * cellWidth + cellWidth / 2, 46 + week * cellHeight + cellHeight / 2};
        ClientToScreen(calendar, &point);
        return point;
    }
    std::vector<testsupport::RecordedEvent> KeyEvents() const {
        std::vector<testsupport::RecordedEvent> keys;
        for (const auto& event : m_handler.events) {
            if (event.message == MSG_KEY_DOWN) {
                keys.push_back(event);
            }
        }
        return keys;
    }

    testsupport::RecordingHandler m_handler;
    HWND m_picker = nullptr;
};

TEST_F(DuiDateTimeCtrlUiTest, AttributesAndClassNames) {
    CDuiDateTimeCtrl* control = Open(L"notify_duimsg=\"true\" default_empty=\"1\"");
    ASSERT_NE(control, nullptr);
    EXPECT_TRUE(control->IsNotify());
    EXPECT_TRUE(control->IsDefaultEmpty());
    EXPECT_EQ(CString(control->GetClassName()), CString(L"datetimectrl"));
    EXPECT_EQ(CString(control->GetBaseClassName()), CString(L"nativewnd"));
    EXPECT_TRUE(control->IsClassName(L"datetimectrl"));
    EXPECT_TRUE(control->IsClassName(L"nativewnd"));
    EXPECT_FALSE(control->IsClassName(L"edit"));

    struct Case {
        const wchar_t* name;
        const wchar_t* value;
        HRESULT result;
    };
    const Case cases[] = {
        {L"notify_duimsg", L"false", 1},
        {L"default_empty", L"0", 1},
        {L"title", L"交割日", 1},
        {L"value", L"now", E_FAIL},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(control->SetAttribute(c.name, c.value, TRUE), c.result) << c.name;
    }
    EXPECT_FALSE(control->IsNotify());
    EXPECT_FALSE(control->IsDefaultEmpty());
}

TEST_F(DuiDateTimeCtrlUiTest, ThePickerIsAChildOfTheDialogAtThePlaceWithItsFont) {
    CDuiDateTimeCtrl* control = Open(L"");
    ASSERT_NE(control, nullptr);
    ASSERT_NE(control->GetPicker(), nullptr);
    EXPECT_EQ(GetParent(m_picker), m_dialog->GetSafeHwnd());
    EXPECT_EQ(static_cast<UINT>(GetDlgCtrlID(m_picker)), static_cast<UINT>(control->GetID()));
    RECT rect;
    GetWindowRect(m_picker, &rect);
    POINT origin{rect.left, rect.top};
    ScreenToClient(m_dialog->GetSafeHwnd(), &origin);
    EXPECT_EQ(origin.x, 20);
    EXPECT_EQ(origin.y, 30);
    EXPECT_EQ(rect.right - rect.left, 160);
    EXPECT_EQ(rect.bottom - rect.top, 26);
    EXPECT_NE(SendMessageW(m_picker, WM_GETFONT, 0, 0), 0);

    SYSTEMTIME today;
    GetLocalTime(&today);
    EXPECT_EQ(DateText(Shown()), DateText(today));
    EXPECT_GT(TextInk(), 20);
}

TEST_F(DuiDateTimeCtrlUiTest, ABlankPickerShowsTheFirstDayPickedFromItsCalendarByClicks) {
    CDuiDateTimeCtrl* control = Open(L"default_empty=\"true\"");
    ASSERT_NE(control, nullptr);
    Set(Date(2024, 3, 5));  // a date set by the program is no pick
    EXPECT_TRUE(control->GetPicker()->IsBlank());
    EXPECT_EQ(TextInk(), 0);

    Click(100, 43);
    HWND calendar = DropDown();
    ASSERT_NE(calendar, nullptr);
    EXPECT_TRUE(IsWindowVisible(calendar));
    RECT pickerRect;
    RECT calendarRect;
    GetWindowRect(m_picker, &pickerRect);
    GetWindowRect(calendar, &calendarRect);
    EXPECT_EQ(calendarRect.left, pickerRect.left);
    EXPECT_EQ(calendarRect.top, pickerRect.bottom);
    EXPECT_TRUE(Display().CaptureToPng(
        calendar,
        std::filesystem::path(LUMORA_PROGRAM_DIR).parent_path().string() + "/DateTimePickerDropDown.png"));

    // March 1st 2024 is a Friday: the 20th is a Wednesday in the fourth row.
    Display().Click(DayCell(3, 3));
    Display().RunUntilIdle();
    EXPECT_EQ(DropDown(), nullptr);
    EXPECT_FALSE(IsWindow(calendar));
    EXPECT_EQ(DateText(Shown()), L"2024-03-20");
    EXPECT_FALSE(control->GetPicker()->IsBlank());
    EXPECT_GT(TextInk(), 20);
    EXPECT_TRUE(WritePicture("DateTimePicker"));
    // The change stays with the picker: the handler hears nothing of it.
    EXPECT_TRUE(m_handler.events.empty());
}

TEST_F(DuiDateTimeCtrlUiTest, TheKeyboardMovesTheDateAndWorksTheDropDown) {
    ASSERT_NE(Open(L"default_empty=\"true\""), nullptr);
    Set(Date(2024, 2, 28));
    SetFocus(m_picker);

    Display().PressKey(VK_UP);
    EXPECT_EQ(DateText(Shown()), L"2024-02-29");
    EXPECT_GT(TextInk(), 20);  // a date taken by a key ends the blank too
    Display().PressKey(VK_DOWN);
    Display().PressKey(VK_DOWN);
    EXPECT_EQ(DateText(Shown()), L"2024-02-27");

    // F4 opens the drop-down with the focus in it; a week on and Enter.
    Display().PressKey(VK_F4);
    ASSERT_NE(DropDown(), nullptr);
    EXPECT_EQ(GetFocus(), DropDown());
    Display().PressKey(VK_DOWN);
    Display().PressKey(VK_RETURN);
    Display().RunUntilIdle();
    EXPECT_EQ(DropDown(), nullptr);
    EXPECT_EQ(DateText(Shown()), L"2024-03-05");
    EXPECT_EQ(GetFocus(), m_picker);

    // Alt+Down opens it; Escape closes it with nothing taken.
    Display().KeyDown(VK_MENU);
    Display().PressKey(VK_DOWN);
    Display().KeyUp(VK_MENU);
    ASSERT_NE(DropDown(), nullptr);
    Display().PressKey(VK_NEXT);
    Display().PressKey(VK_ESCAPE);
    Display().RunUntilIdle();
    EXPECT_EQ(DropDown(), nullptr);
    EXPECT_EQ(DateText(Shown()), L"2024-03-05");

    // The focus going elsewhere closes it too.
    Display().PressKey(VK_F4);
    ASSERT_NE(DropDown(), nullptr);
    SetFocus(m_dialog->GetSafeHwnd());
    Display().RunUntilIdle();
    EXPECT_EQ(DropDown(), nullptr);
}

TEST_F(DuiDateTimeCtrlUiTest, KeysAreReportedAfterThePickerProcessedThemOnlyWhenAsked) {
    struct Case {
        const wchar_t* attributes;
        bool reported;
    };
    for (const Case& c : {Case{L"notify_duimsg=\"true\"", true}, Case{L"", false}}) {
        ASSERT_NE(Open(c.attributes), nullptr);
        m_handler.events.clear();
        Set(Date(2024, 3, 5));
        SetFocus(m_picker);
        Display().PressKey(VK_UP);
        Display().PressKey('7');
        EXPECT_EQ(DateText(Shown()), L"2024-03-06") << c.attributes;
        const auto keys = KeyEvents();
        if (c.reported) {
            ASSERT_EQ(keys.size(), 2u);
            EXPECT_EQ(keys[0].wParam, static_cast<WPARAM>(VK_UP));
            EXPECT_EQ(keys[0].name, L"d");
            EXPECT_EQ(keys[1].wParam, static_cast<WPARAM>('7'));
        } else {
            EXPECT_TRUE(keys.empty());
        }
        m_dialog->DestroyWindow();
        Display().RunUntilIdle();
    }
}

TEST_F(DuiDateTimeCtrlUiTest, AnOpenDropDownEndsWithTheControl) {
    ASSERT_NE(Open(L""), nullptr);
    Click(100, 43);
    HWND calendar = DropDown();
    ASSERT_NE(calendar, nullptr);
    m_dialog->DestroyWindow();
    Display().RunUntilIdle();
    EXPECT_FALSE(IsWindow(calendar));
    EXPECT_FALSE(IsWindow(m_picker));
}

TEST(DateTimePickerFormatTest, FormatsKnowYearMonthDayAndQuotedText) {
    const SYSTEMTIME date = Date(2024, 3, 5);
    struct Case {
        const wchar_t* format;
        const wchar_t* text;
    };
    const Case cases[] = {
        {L"yyyy-MM-dd", L"2024-03-05"},           {L"yy/M/d", L"24/3/5"}, {L" ", L" "},
        {L"yyyy'年'M'月'd'日'", L"2024年3月5日"}, {L"'dd' d", L"dd 5"},   {L"", L""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::FormatPickerDate(c.format, date), c.text) << c.format;
    }
}

}  // namespace
