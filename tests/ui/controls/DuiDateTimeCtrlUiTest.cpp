// The date-time picker control in a real toolkit dialog on the headless
// display: its attributes, the picker window it hosts, a blank start that
// ends with the first day picked from the drop-down calendar by clicks, the
// keyboard of the picker (fields of the date and time stepped by the arrows
// and typed digits) and its drop-down, and the keys reported to the
// handler. DateTimePicker.png and DateTimePickerDropDown.png are written
// beside the program folder for a person to look at.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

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

// The drop-down button of the picker placed at "20,30,180,56".
constexpr int kButtonX = 170;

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
    // The leftmost and rightmost columns of the picker marked as the
    // selected field, -1 when none.
    std::pair<int, int> Marked() {
        const platform::Surface picture = Picture();
        int left = -1;
        int right = -1;
        for (int x = 20; x < 180; ++x) {
            if ((picture.Pixel(x, 43) & 0xffffff) == 0x0078d7) {
                left = left < 0 ? x : left;
                right = x;
            }
        }
        return {left, right};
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

    Click(kButtonX, 43);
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

    // Showing nothing, the picker has no fields: Up moves the date by a day.
    Display().PressKey(VK_UP);
    EXPECT_EQ(DateText(Shown()), L"2024-02-29");
    EXPECT_GT(TextInk(), 20);  // a date taken by a key ends the blank too
    // Now the year is selected; two fields on, the day.
    Display().PressKey(VK_RIGHT);
    Display().PressKey(VK_RIGHT);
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
        // Up stepped the year; one digit is no year yet.
        EXPECT_EQ(DateText(Shown()), L"2025-03-05") << c.attributes;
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

SYSTEMTIME DateTime(int year, int month, int day, int hour, int minute, int second) {
    SYSTEMTIME date = Date(year, month, day);
    date.wHour = static_cast<WORD>(hour);
    date.wMinute = static_cast<WORD>(minute);
    date.wSecond = static_cast<WORD>(second);
    return date;
}

TEST_F(DuiDateTimeCtrlUiTest, FieldsAreSteppedByTheArrowsAndTypedDigits) {
    struct Case {
        const wchar_t* format;  // null: the default
        SYSTEMTIME start;
        const wchar_t* input;  // arrows are keys, digits are typed
        const wchar_t* shown;  // "yyyy-MM-dd HH:mm:ss" of the result
    };
    const Case cases[] = {
        {nullptr, DateTime(2024, 3, 5, 9, 30, 0), L"\u2191", L"2025-03-05 09:30:00"},
        {nullptr, DateTime(2024, 1, 31, 0, 0, 0), L"\u2192\u2191", L"2024-02-29 00:00:00"},
        {nullptr, DateTime(2024, 12, 15, 0, 0, 0), L"\u2192\u2191", L"2024-01-15 00:00:00"},
        {nullptr, DateTime(2024, 3, 31, 0, 0, 0), L"\u2192\u2192\u2191", L"2024-03-01 00:00:00"},
        {nullptr, DateTime(2024, 3, 1, 0, 0, 0), L"\u2190\u2193", L"2024-03-31 00:00:00"},
        {nullptr, DateTime(2024, 3, 5, 0, 0, 0), L"2023\u219211\u21929", L"2023-11-09 00:00:00"},
        {nullptr, DateTime(2024, 11, 5, 0, 0, 0), L"\u2192\u219231", L"2024-11-01 00:00:00"},
        {nullptr, DateTime(2024, 3, 5, 0, 0, 0), L"\u219213\u21921", L"2024-03-01 00:00:00"},
        {L"yyyy-MM-dd HH:mm:ss", DateTime(2024, 3, 5, 23, 30, 0),
         L"\u2190\u2190\u2190\u2191\u2192\u2193\u219245", L"2024-03-05 00:29:45"},
        {L"yyyy-MM-dd HH:mm:ss", DateTime(2024, 3, 5, 9, 30, 0), L"\u2190\u219007", L"2024-03-05 09:07:00"},
        {L"hh:mm tt", DateTime(2024, 3, 5, 11, 0, 0), L"\u2191", L"2024-03-05 12:00:00"},
        {L"hh:mm tt", DateTime(2024, 3, 5, 11, 0, 0), L"\u2190\u2191", L"2024-03-05 23:00:00"},
        {L"hh:mm tt", DateTime(2024, 3, 5, 15, 0, 0), L"04", L"2024-03-05 16:00:00"},
        {L"yy/M/d", DateTime(2024, 3, 5, 0, 0, 0), L"19", L"2019-03-05 00:00:00"},
    };
    ASSERT_NE(Open(L""), nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.format != nullptr ? c.format : L"default") << " " << c.input);
        SetFocus(m_dialog->GetSafeHwnd());
        SendMessageW(m_picker, DTM_SETFORMATW, 0, reinterpret_cast<LPARAM>(c.format));
        Set(c.start);
        SetFocus(m_picker);
        for (const wchar_t* key = c.input; *key != 0; ++key) {
            switch (*key) {
                case L'\u2190':
                    Display().PressKey(VK_LEFT);
                    break;
                case L'\u2192':
                    Display().PressKey(VK_RIGHT);
                    break;
                case L'\u2191':
                    Display().PressKey(VK_UP);
                    break;
                case L'\u2193':
                    Display().PressKey(VK_DOWN);
                    break;
                default:
                    Display().TypeText(std::wstring(1, *key));
                    break;
            }
        }
        EXPECT_EQ(platform::FormatPickerDate(L"yyyy-MM-dd HH:mm:ss", Shown()), c.shown);
    }
}

TEST_F(DuiDateTimeCtrlUiTest, TheSelectedFieldIsMarkedWhileThePickerHasTheFocus) {
    ASSERT_NE(Open(L""), nullptr);
    const std::wstring format = L"yyyy-MM-dd HH:mm";
    SendMessageW(m_picker, DTM_SETFORMATW, 0, reinterpret_cast<LPARAM>(format.c_str()));
    Set(DateTime(2024, 3, 5, 9, 30, 0));
    const auto marked = [&] { return Marked(); };
    EXPECT_EQ(marked().first, -1);
    SetFocus(m_picker);
    Display().RunUntilIdle();
    const auto year = marked();
    ASSERT_GT(year.first, 20);
    Display().PressKey(VK_RIGHT);
    const auto month = marked();
    EXPECT_GT(month.first, year.second);
    EXPECT_LT(month.second - month.first, year.second - year.first);
    Display().PressKey(VK_LEFT);
    Display().PressKey(VK_LEFT);
    const auto minute = marked();
    EXPECT_GT(minute.first, month.second);
    EXPECT_TRUE(WritePicture("DateTimePickerFields"));
    SetFocus(m_dialog->GetSafeHwnd());
    Display().RunUntilIdle();
    EXPECT_EQ(marked().first, -1);
}

TEST_F(DuiDateTimeCtrlUiTest, AClickOnTheTextSelectsTheFieldUnderThePointerAndOnlyTheButtonDropsDown) {
    ASSERT_NE(Open(L""), nullptr);
    const std::wstring format = L"yyyy-MM-dd HH:mm";
    SendMessageW(m_picker, DTM_SETFORMATW, 0, reinterpret_cast<LPARAM>(format.c_str()));
    const SYSTEMTIME start = DateTime(2024, 3, 5, 9, 30, 0);
    Set(start);
    // Where each field stands, as the keys select them in turn.
    SetFocus(m_picker);
    std::vector<std::pair<int, int>> fields;
    for (int i = 0; i < 5; ++i) {
        fields.push_back(Marked());
        ASSERT_GT(fields.back().first, 20) << i;
        Display().PressKey(VK_RIGHT);
    }
    ASSERT_LT(fields[4].second + 4, 158);  // text ends before the button
    const auto middle = [&](int field) { return (fields[field].first + fields[field].second) / 2; };

    struct Case {
        int x;
        int field;  // the field the click selects
        UINT key;
        const wchar_t* shown;
    };
    const Case cases[] = {
        {middle(1), 1, VK_UP, L"2024-04-05 09:30:00"},
        {middle(2), 2, VK_DOWN, L"2024-03-04 09:30:00"},
        {middle(0), 0, VK_UP, L"2025-03-05 09:30:00"},
        {middle(3), 3, VK_UP, L"2024-03-05 10:30:00"},
        {middle(4), 4, VK_DOWN, L"2024-03-05 09:29:00"},
        // The "-" after the year, the space before the hour, past the end.
        {(fields[0].second + fields[1].first) / 2, 0, VK_UP, L"2025-03-05 09:30:00"},
        {(fields[2].second + fields[3].first) / 2, 2, VK_UP, L"2024-03-06 09:30:00"},
        {fields[4].second + 3, 4, VK_UP, L"2024-03-05 09:31:00"},
        {22, 0, VK_DOWN, L"2023-03-05 09:30:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "x " << c.x);
        SetFocus(m_dialog->GetSafeHwnd());
        Set(start);
        Click(c.x, 43);
        EXPECT_EQ(DropDown(), nullptr);
        EXPECT_EQ(GetFocus(), m_picker);
        EXPECT_EQ(Marked(), fields[c.field]);
        Display().PressKey(c.key);
        EXPECT_EQ(platform::FormatPickerDate(L"yyyy-MM-dd HH:mm:ss", Shown()), c.shown);
    }

    // A click on the text also starts typing afresh in the field.
    Set(start);
    Click(middle(1), 43);
    Display().TypeText(L"1");
    Click(middle(1), 43);
    Display().TypeText(L"2");
    EXPECT_EQ(platform::FormatPickerDate(L"yyyy-MM-dd", Shown()), L"2024-02-05");

    // The button drops the calendar down and takes it up again; a click on
    // the text while it is down closes it and selects the field.
    Click(kButtonX, 43);
    ASSERT_NE(DropDown(), nullptr);
    EXPECT_EQ(GetFocus(), DropDown());
    Click(kButtonX, 43);
    Display().RunUntilIdle();
    EXPECT_EQ(DropDown(), nullptr);
    Click(kButtonX, 43);
    HWND calendar = DropDown();
    ASSERT_NE(calendar, nullptr);
    Click(middle(3), 43);
    Display().RunUntilIdle();
    EXPECT_EQ(DropDown(), nullptr);
    EXPECT_FALSE(IsWindow(calendar));
    EXPECT_EQ(GetFocus(), m_picker);
    EXPECT_EQ(Marked(), fields[3]);
}

TEST_F(DuiDateTimeCtrlUiTest, AnOpenDropDownEndsWithTheControl) {
    ASSERT_NE(Open(L""), nullptr);
    Click(kButtonX, 43);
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
        {L"yyyy-MM-dd", L"2024-03-05"},
        {L"yy/M/d", L"24/3/5"},
        {L" ", L" "},
        {L"yyyy'年'M'月'd'日'", L"2024年3月5日"},
        {L"'dd' d", L"dd 5"},
        {L"", L""},
        {L"H:mm:ss", L"0:00:00"},
        {L"hh tt", L"12 AM"},
        {L"h t", L"12 A"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::FormatPickerDate(c.format, date), c.text) << c.format;
    }
}

}  // namespace
