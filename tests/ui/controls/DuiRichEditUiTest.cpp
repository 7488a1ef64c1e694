// The windowless rich edit on a headless dialog window: keys typed through
// the dialog reach the platform's text services, Enter follows the want-return
// flags, the limit and the initial selection, a "file" of UTF-16 text read
// with its length, the password mask and the disabled colour.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/window/Input.h"
#include "platform/window/Window.h"
#include "support/ContainerDialogTest.h"
#include "support/ControlWindowTest.h"
#include "support/PixelCanvas.h"
#include "ui/controls/DuiRichEdit.h"
#include "ui/controls/TxtWinHost.h"
#include "ui/toolkit/DuiSystem.h"

using testsupport::ControlWindowTest;

namespace {

class DuiRichEditUiTest : public ControlWindowTest {
protected:
    CDuiRichEdit* LoadRich(const std::wstring& attributes) {
        m_dialog = std::make_unique<testsupport::TestDialog>(m_hwnd);
        m_dialog->SetRect(0, 0, 400, 300);
        m_dialog->SetDuiHandler(&m_handler);
        const std::wstring xml =
            L"<layout><richedit name=\"r\" pos=\"10,10,310,60\" " + attributes + L"/></layout>";
        auto* rich = dynamic_cast<CDuiRichEdit*>(Load(xml.c_str(), L"r"));
        EXPECT_NE(rich, nullptr);
        if (rich != nullptr) {
            rich->OnInit();
            m_dialog->SetFocusControl(rich);
            rich->SetControlFocus(TRUE);
        }
        return rich;
    }
    std::wstring Text(CDuiRichEdit* rich) { return rich->GetText().GetString(); }
    std::pair<LONG, LONG> Selection(CDuiRichEdit* rich) {
        CHARRANGE range;
        rich->SendTextMessage(EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&range), nullptr);
        return {range.cpMin, range.cpMax};
    }
    void Type(UINT key) {
        SetFocus(m_hwnd);
        Display().PressKey(key);
    }
};

TEST_F(DuiRichEditUiTest, KeysTypedInTheDialogReachTheTextServices) {
    CDuiRichEdit* rich = LoadRich(L"multiline=\"true\"");
    ASSERT_NE(rich->GetHost(), nullptr);
    Type('B');
    Display().KeyDown(VK_SHIFT);
    Type('U');
    Type('1');
    Display().KeyUp(VK_SHIFT);
    Type(VK_NUMPAD0 + 2);
    Type(VK_SPACE);
    Type('9');
    EXPECT_EQ(Text(rich), L"bU!2 9");
    Type(VK_BACK);
    Type(VK_LEFT);
    Type(VK_DELETE);
    EXPECT_EQ(Text(rich), L"bU!2");
}

// The character of a key is what the keyboard layout gives it (here the US
// one of the headless display); the keypad types its own, editing keys and
// keys without a character type nothing, and only those past the letters
// and digits leave the key to others (answer 0).
TEST_F(DuiRichEditUiTest, KeysTypeTheCharactersOfTheKeyboardLayout) {
    struct Case {
        std::vector<UINT> held;
        UINT key;
        const wchar_t* text;
        BOOL answer;
    };
    const std::vector<Case> cases = {
        {{}, 'Q', L"q", TRUE},
        {{VK_SHIFT}, '2', L"@", TRUE},
        {{VK_CONTROL}, 'A', L"a", TRUE},  // Ctrl alone keeps the letter
        {{VK_CAPITAL}, 'B', L"B", TRUE},
        {{}, VK_OEM_PERIOD, L".", TRUE},
        {{VK_SHIFT}, VK_OEM_1, L":", TRUE},
        {{}, VK_OEM_COMMA, L",", TRUE},
        {{}, VK_DECIMAL, L".", TRUE},
        {{}, VK_SPACE, L" ", TRUE},
        {{}, VK_HOME, L"", TRUE},
        {{}, 0x5B, L"", TRUE},   // the Windows key
        {{}, 0xE5, L"", FALSE},  // past the letters, without a character
        {{}, VK_NUMLOCK, L"", FALSE},
    };
    for (const Case& c : cases) {
        CDuiRichEdit* rich = LoadRich(L"");
        SetFocus(m_hwnd);
        for (UINT key : c.held) {
            Display().KeyDown(key);
        }
        const BOOL answer = rich->OnControlKeyDown(c.key, 1, 0);
        for (UINT key : c.held) {
            Display().KeyUp(key);
        }
        if (std::find(c.held.begin(), c.held.end(), static_cast<UINT>(VK_CAPITAL)) != c.held.end()) {
            Display().PressKey(VK_CAPITAL);  // Caps Lock off again
        }
        EXPECT_EQ(Text(rich), c.text) << c.key;
        EXPECT_EQ(answer, c.answer) << c.key;
    }
}

TEST_F(DuiRichEditUiTest, ComposedChineseShowsInlineThenIsTypedOnce) {
    CDuiRichEdit* rich = LoadRich(L"maxchar=\"6\" title=\"買進\"");
    SetFocus(m_hwnd);
    auto inkRight = [&] {
        test::PixelCanvas canvas(400, 100);
        Paint(rich, canvas);
        return canvas.BoundsOfNot(0xFFFFFFFFu).right;
    };
    const LONG plain = inkRight();

    Display().Compose(L"ㄊㄞˊ");
    EXPECT_EQ(Text(rich), L"買進");
    EXPECT_GT(inkRight(), plain);  // drawn after the text, not yet part of it
    Display().CommitComposition(L"台積電");
    EXPECT_EQ(Text(rich), L"買進台積電");
    const LONG committed = inkRight();

    // A composition given up leaves nothing behind.
    Display().Compose(L"ㄅ");
    Display().Compose(L"");
    EXPECT_EQ(Text(rich), L"買進台積電");
    EXPECT_EQ(inkRight(), committed);

    // Text no key gave (an input method's commit without pre-edit) is typed;
    // a key's own character only once; a result is cut to the room left.
    Display().TypeText(L"é");
    Type('A');
    EXPECT_EQ(Text(rich), L"買進台積電é");
    rich->SendTextMessage(WM_KEYDOWN, VK_BACK, 0, nullptr);
    Type('A');
    EXPECT_EQ(Text(rich), L"買進台積電a");
    rich->SendTextMessage(WM_KEYDOWN, VK_BACK, 0, nullptr);
    Display().CommitComposition(L"台積");
    EXPECT_EQ(Text(rich), L"買進台積電台");
}

TEST_F(DuiRichEditUiTest, TextReachesOnlyTheFocusedEnabledRichEdit) {
    CDuiRichEdit* rich = LoadRich(L"title=\"x\"");
    SetFocus(m_hwnd);
    rich->SetDisable(TRUE);
    Display().CommitComposition(L"台積電");
    Display().TypeText(L"é");
    EXPECT_EQ(Text(rich), L"x");
    rich->SetDisable(FALSE);
    m_dialog->SetFocusControl(nullptr);
    Display().CommitComposition(L"台積電");
    EXPECT_EQ(Text(rich), L"x");
}

TEST_F(DuiRichEditUiTest, EnterFollowsTheWantReturnFlags) {
    struct Case {
        const wchar_t* attributes;
        bool control;
        bool newLine;
    };
    const Case cases[] = {
        {L"multiline=\"true\"", false, true},
        {L"multiline=\"true\" wantreturn=\"false\"", false, false},
        {L"multiline=\"true\" wantctrlreturn=\"false\"", true, false},
        {L"multiline=\"true\"", true, true},
    };
    for (const Case& c : cases) {
        CDuiRichEdit* rich = LoadRich(std::wstring(c.attributes) + L" title=\"a\"");
        if (c.control) {
            Display().KeyDown(VK_CONTROL);
        }
        rich->SendTextMessage(WM_KEYDOWN, VK_RETURN, 0, nullptr);
        if (c.control) {
            Display().KeyUp(VK_CONTROL);
        }
        EXPECT_EQ(Text(rich) == L"a\r\n", c.newLine) << c.attributes << " " << c.control;
    }
}

TEST_F(DuiRichEditUiTest, LimitAndInitialSelectionComeFromTheAttributes) {
    CDuiRichEdit* rich = LoadRich(L"maxchar=\"0\" title=\"abcdefg\" startchar=\"2\" endchar=\"5\"");
    LRESULT limit = 0;
    rich->SendTextMessage(EM_GETLIMITTEXT, 0, 0, &limit);
    EXPECT_EQ(limit, 0x7FFF);
    EXPECT_EQ(Selection(rich), std::make_pair(LONG{2}, LONG{5}));

    rich = LoadRich(L"title=\"abc\"");
    EXPECT_EQ(Selection(rich), std::make_pair(LONG{3}, LONG{3}));

    rich = LoadRich(L"maxchar=\"3\"");
    for (UINT key : {'A', 'B', 'C', 'D'}) {
        Type(key);
    }
    EXPECT_EQ(Text(rich), L"abc");
}

TEST_F(DuiRichEditUiTest, AFileOfUtf16TextIsReadWithItsLength) {
    // Three characters and no terminator; the odd last byte is no character.
    const std::string bytes("\xF0\x53\x4D\x7A\xFB\x96\x41", 7);
    m_folder.Write("notice.txt", bytes);
    CDuiRichEdit* rich = LoadRich(L"file=\"notice.txt\"");
    EXPECT_EQ(Text(rich), L"台積電");
}

TEST_F(DuiRichEditUiTest, APasswordShowsBulletsOnly) {
    auto paint = [&](const wchar_t* title) {
        CDuiRichEdit* rich = LoadRich(std::wstring(L"password=\"true\" title=\"") + title + L"\"");
        rich->SetControlFocus(FALSE);
        test::PixelCanvas canvas(400, 100);
        Paint(rich, canvas);
        return canvas.BoundsOfNot(0xFFFFFFFFu);
    };
    const RECT first = paint(L"abc");
    const RECT second = paint(L"WWW");
    EXPECT_GT(first.right - first.left, 0);
    EXPECT_EQ(first.right - first.left, second.right - second.left);
    CDuiRichEdit* rich = LoadRich(L"password=\"true\"");
    wchar_t mask = 0;
    rich->GetHost()->TxGetPasswordChar(&mask);
    EXPECT_EQ(mask, 0x25CF);
}

TEST_F(DuiRichEditUiTest, DisablingLeavesTheTextInTheAutomaticColour) {
    CDuiRichEdit* rich = LoadRich(L"title=\"2330\" crtext=\"FF0000\"");
    rich->SetControlFocus(FALSE);
    auto redPixels = [&] {
        test::PixelCanvas canvas(400, 100);
        Paint(rich, canvas);
        return canvas.Count(RECT{0, 0, 400, 100}, [](std::uint32_t p) {
            return ((p >> 16) & 0xFF) > 0xC0 && ((p >> 8) & 0xFF) < 0x60 && (p & 0xFF) < 0x60;
        });
    };
    EXPECT_GT(redPixels(), 5);
    rich->SetDisable(TRUE);
    rich->SetDisable(FALSE);
    EXPECT_EQ(redPixels(), 0);
}

class DuiRichEditDialogUiTest : public testsupport::ContainerDialogTest {};

TEST_F(DuiRichEditDialogUiTest, TheDialogHandsKeysAndComposedTextToItsFocusedRichEdit) {
    ASSERT_NE(OpenDialog(LR"(<dlg width="400" height="300" crbk="FFFFFF"><body>
        <richedit name="r" pos="10,10,310,60" title="買進"/></body></dlg>)"),
              nullptr);
    auto* rich = FindAs<CDuiRichEdit>(L"r");
    ASSERT_NE(rich, nullptr);
    ASSERT_NE(rich->GetHost(), nullptr);  // made when the layout loads it
    m_dialog->SetFocusControl(rich);
    SetFocus(m_dialog->GetSafeHwnd());
    Display().Compose(L"ㄊㄞˊ");
    Display().CommitComposition(L"台積電");
    Display().PressKey('A');
    Display().TypeText(L"é");
    EXPECT_EQ(std::wstring(rich->GetText().GetString()), L"買進台積電aé");
}

}  // namespace
