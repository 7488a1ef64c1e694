// The AI-bot text box: its font and colours from the font table and the
// design tokens, its height following the lines of its text with a report
// to the handlers, the blinking "●" on the dialog's animation tick, and its
// text painted into the dialog's own surface.

#include <gtest/gtest.h>

#include <string>

#include "core/centres/ColorCenter.h"
#include "core/centres/SingletonManager.h"
#include "core/crypto/SettingsTableKey.h"
#include "core/tables/ColorQuery.h"
#include "core/tables/DBQueryManager.h"
#include "core/tables/ParamQuery.h"
#include "core/tables/SettingsTableReader.h"
#include "mainwnd/AIBotRichEditCtrl.h"
#include "mainwnd/DuiRichEditCtrl.h"
#include "platform/string/Encoding.h"
#include "platform/window/Input.h"
#include "platform/window/RichEditControl.h"
#include "platform/window/Window.h"
#include "support/ContainerDialogTest.h"
#include "support/ControlTestDoubles.h"

namespace {

// The two tokens' colours (RGB) in the standard theme.
constexpr std::uint32_t kTextColour = 0xF0E6C8u;
constexpr std::uint32_t kBackColour = 0x1E2A3Cu;

// Whether a pixel is within the blend of anti-aliased text of a colour.
bool Near(std::uint32_t pixel, std::uint32_t rgb) {
    for (int shift : {0, 8, 16}) {
        const int a = static_cast<int>((pixel >> shift) & 0xFF);
        const int b = static_cast<int>((rgb >> shift) & 0xFF);
        if (a - b > 48 || b - a > 48) {
            return false;
        }
    }
    return true;
}

constexpr wchar_t kRichEditLayout[] =
    LR"(<dlg width="400" height="300" crbk="FFFFFF"><body>
        <richeditctrl name="box" pos="20,20,220,40" width="200"/>
    </body></dlg>)";

class AIBotRichEditCtrlUiTest : public testsupport::ContainerDialogTest {
protected:
    void SetUp() override {
        ContainerDialogTest::SetUp();
        WriteIndex(
            "<res type=\"font\" name=\"big-14\" font=\"微軟正黑體\" size=\"14\"/>\n"
            "<res type=\"font\" name=\"big-20\" font=\"微軟正黑體\" size=\"20\" bold=\"true\"/>\n");
        WriteTable("color.ini",
                   "1|F0E6C8|202020|文字 Text/Default\n2|1E2A3C|FFFFFF|背景 Background/Background_1\n");
        WriteTable("Param.ini", "8|3\n");
        ASSERT_NE(OpenDialog(kRichEditLayout), nullptr);
        m_dialog->SetDuiHandler(&m_handler);
        m_box = FindAs<CAIBotRichEditCtrl>(L"box");
        ASSERT_NE(m_box, nullptr);
        ASSERT_NE(m_box->GetRichEdit(), nullptr);
    }
    void TearDown() override {
        if (m_dialog != nullptr) {
            m_dialog->SetDuiHandler(nullptr);
        }
        ContainerDialogTest::TearDown();
        WriteTable("color.ini", "");
        WriteTable("Param.ini", "");
    }
    void WriteTable(const std::string& name, const std::string& plain) {
        const SettingsTableKey key = DefaultSettingsTableKey();
        m_folder.Write("SYS/UPDATE/" + name, dbquery::AesCbcEncrypt(plain, key.key, key.iv));
        auto tables = CSingletonManager::GetInstance<dbquery::CDBQueryManager>();
        tables->ReloadQuery<dbquery::CColorQuery>();
        tables->ReloadQuery<dbquery::CParamQuery>();
        GetColorCenter().Load();
    }
    int HeightReports() const {
        int count = 0;
        for (const testsupport::RecordedEvent& event : m_handler.events) {
            count +=
                event.name == L"box" && event.message == CAIBotRichEditCtrl::kHeightChangedMessage ? 1 : 0;
        }
        return count;
    }
    int BoxHeight() const {
        const RECT rect = m_box->GetRect();
        return rect.bottom - rect.top;
    }
    // The dialog's animation ticks (30 ms each).
    void Ticks(int count) {
        for (int i = 0; i < count; ++i) {
            Display().AdvanceTime(30);
        }
    }

    testsupport::RecordingHandler m_handler;
    CAIBotRichEditCtrl* m_box = nullptr;
};

TEST_F(AIBotRichEditCtrlUiTest, FontAndColoursComeFromTheFontTableAndTheTokens) {
    const CHARFORMAT2W& format = m_box->GetCharFormat();
    EXPECT_EQ(format.dwMask, 0xE0000001u);
    EXPECT_EQ(format.dwEffects, 0u);
    EXPECT_EQ(format.yHeight, 14 * 15);
    EXPECT_EQ(format.crTextColor, RGB(0xF0, 0xE6, 0xC8));
    EXPECT_EQ(std::wstring(format.szFaceName), std::wstring(L"微軟正黑體"));
    const DWORD style = static_cast<DWORD>(GetWindowLongW(m_box->GetNativeHwnd(), GWL_STYLE));
    EXPECT_EQ(style & 0x0844u, 0x0844u);  // read-only, multiline, vertical scroll on demand
    EXPECT_TRUE(m_box->IsClassName(L"richeditctrl"));
    EXPECT_TRUE(m_box->IsClassName(L"nativewnd"));
    EXPECT_EQ(CString(m_box->GetBaseClassName()), CString(L"nativewnd"));
}

TEST_F(AIBotRichEditCtrlUiTest, Attributes) {
    struct Case {
        const wchar_t* name;
        const wchar_t* value;
        BOOL loading;
        HRESULT result;
    };
    const Case cases[] = {
        {L"font", L"big-20", TRUE, 1},
        {L"font", L"big-20", FALSE, 0},
        {L"font", L"no-such-font", TRUE, E_FAIL},
        {L"font", L"", TRUE, E_FAIL},
        {L"crtext", L"key:x", TRUE, 1},
        {L"crtext", L"", TRUE, E_FAIL},
        {L"crback", L"FF0000", FALSE, 0},
        {L"crback", L"", FALSE, E_FAIL},
        {L"nonsense", L"1", TRUE, E_FAIL},
    };
    for (const Case& c : cases) {
        CAIBotRichEditCtrl box(m_dialog->GetSafeHwnd(), m_dialog);
        EXPECT_EQ(box.SetAttribute(c.name, c.value, c.loading), c.result) << c.name << "=" << c.value;
    }
    // A refused font keeps the one before.
    CAIBotRichEditCtrl box(m_dialog->GetSafeHwnd(), m_dialog);
    box.SetAttribute(L"font", L"big-20", TRUE);
    box.SetAttribute(L"font", L"no-such-font", TRUE);
    EXPECT_EQ(box.GetFontKey(), CString(L"big-20"));
    EXPECT_EQ(box.GetTextToken(), CString(L"key:文字 Text/Default"));
    EXPECT_EQ(box.GetBackToken(), CString(L"key:背景 Background/Background_1"));
}

TEST_F(AIBotRichEditCtrlUiTest, TheHeightFollowsTheLinesOfTheText) {
    const int line = m_box->GetLineHeight();
    ASSERT_GT(line, 14);
    struct Case {
        const wchar_t* text;
        int lines;
    };
    const Case cases[] = {
        {L"一行", 1},
        {L"第一行\r\n第二行\r\n第三行", 3},
        {L"", 1},
        {L"a\r\nb", 2},
    };
    for (const Case& c : cases) {
        const int reports = HeightReports();
        m_box->SetText(c.text);
        EXPECT_EQ(BoxHeight(), c.lines * line) << platform::ToUtf8(c.text);
        EXPECT_GE(HeightReports(), reports + 1) << platform::ToUtf8(c.text);
        EXPECT_EQ(m_box->GetText(), CString(c.text));
    }
    // A line longer than the box wraps onto more lines.
    m_box->SetText(L"這是一段很長的說明文字，一行放不下，所以會換到下一行繼續顯示出來。");
    EXPECT_GE(BoxHeight(), 2 * line);
    // The rich edit's window follows the box.
    RECT window{};
    ::GetWindowRect(m_box->GetNativeHwnd(), &window);
    EXPECT_EQ(window.bottom - window.top, BoxHeight());
}

TEST_F(AIBotRichEditCtrlUiTest, WithTheFocusTheCaretGoesToTheEndAndNoSelectionShows) {
    m_box->SetText(L"你好嗎");
    const HWND edit = m_box->GetNativeHwnd();
    ::ShowWindow(edit, SW_SHOW);
    ::SendMessageW(edit, EM_SETSEL, 0, 1);
    ::SetFocus(edit);
    DWORD start = 99;
    DWORD end = 99;
    ::SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 3u);
    EXPECT_EQ(end, 3u);
    // A selection made now does not show: the box looks as before.
    const platform::Surface before = Picture();
    ::SendMessageW(edit, EM_SETSEL, 0, 3);
    const platform::Surface after = Picture();
    const RECT rect = m_box->GetRect();
    int changed = 0;
    for (int y = rect.top; y < rect.bottom; ++y) {
        for (int x = rect.left; x < rect.right; ++x) {
            changed += before.Pixel(x, y) != after.Pixel(x, y) ? 1 : 0;
        }
    }
    EXPECT_EQ(changed, 0);
}

TEST_F(AIBotRichEditCtrlUiTest, WhileAnimatedAnEmptyBoxBlinksEveryParameterEightTicks) {
    // Without the animation flag nothing blinks.
    Ticks(7);
    EXPECT_EQ(m_box->GetText(), CString());

    m_box->SetAnimation(TRUE);
    const std::vector<const wchar_t*> expected = {L"", L"", L"●", L"●", L"●", L"", L"", L"", L"●"};
    for (std::size_t tick = 0; tick < expected.size(); ++tick) {
        Ticks(1);
        EXPECT_EQ(m_box->GetText(), CString(expected[tick])) << "tick " << tick + 1;
    }

    // A box holding text is emptied at the next period.
    m_box->SetText(L"你好");
    Ticks(2);
    EXPECT_EQ(m_box->GetText(), CString(L"你好"));
    Ticks(1);
    EXPECT_EQ(m_box->GetText(), CString());

    // Hidden, it stops; switched off, too.
    m_box->SetVisible(FALSE);
    Ticks(6);
    EXPECT_EQ(m_box->GetText(), CString());
    m_box->SetVisible(TRUE);
    m_box->SetAnimation(FALSE);
    Ticks(6);
    EXPECT_EQ(m_box->GetText(), CString());
}

TEST_F(AIBotRichEditCtrlUiTest, TheTextIsPaintedIntoTheDialogsOwnSurface) {
    m_box->SetText(L"測試");
    // The real child window is not shown, as in a layered dialog.
    ::ShowWindow(m_box->GetNativeHwnd(), SW_HIDE);
    m_dialog->InvalidateRect(nullptr, FALSE);
    const platform::Surface picture = Picture();
    const RECT rect = m_box->GetRect();
    // The background token fills the box; some pixels carry the text colour.
    EXPECT_EQ(picture.Pixel(rect.right - 3, rect.bottom - 3) & 0xFFFFFFu, kBackColour);
    int textPixels = 0;
    for (int y = rect.top; y < rect.bottom; ++y) {
        for (int x = rect.left; x < rect.left + 60; ++x) {
            textPixels += Near(picture.Pixel(x, y), kTextColour) ? 1 : 0;
        }
    }
    EXPECT_GT(textPixels, 5);
    // Outside the box the dialog's white stays.
    EXPECT_EQ(picture.Pixel(rect.right + 10, rect.top + 5) & 0xFFFFFFu, 0xFFFFFFu);
}

}  // namespace
