// The windowless rich edit on a headless dialog window: keys typed through
// the dialog reach the platform's text services, Enter follows the want-return
// flags, the limit and the initial selection, a "file" of UTF-16 text read
// with its length, the password mask and the disabled colour; character
// formats over ranges painted in their own colour and weight, kept through
// typing and deleting, read back with the members that differ left out, and
// followed by the caret.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/string/Encoding.h"
#include "platform/window/Imm.h"
#include "platform/window/Input.h"
#include "platform/window/TextInputEngine.h"
#include "platform/window/TextInputView.h"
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

// A simplified-Chinese input method takes the function keys and the keys
// past the letters: the rich edit leaves them alone (answer 0, nothing typed,
// F5 not forwarded to the window). Any other layout, or a PRC layout without
// an input method or without its description, keeps the usual keys.
TEST_F(DuiRichEditUiTest, APrcInputMethodTakesTheFunctionKeysAndThoseAboveTheLetters) {
    const auto layoutOf = [](std::uintptr_t value) { return reinterpret_cast<HKL>(value); };
    struct LayoutReset {
        ~LayoutReset() { platform::SetKeyboardLayout(nullptr, L""); }
    } reset;
    struct Case {
        std::uintptr_t layout;
        const wchar_t* description;
        bool takenByTheInputMethod;
    };
    const Case cases[] = {
        {0xE00E0804, L"中文 (简体) - 微软拼音", true},
        {0xE00E0804, L"", false},
        {0x08040804, L"", false},                    // a PRC keyboard without an input method
        {0xE0080404, L"中文 (繁體) - 注音", false},  // a Taiwan input method
        {0x04090409, L"", false},
    };
    for (const Case& c : cases) {
        platform::SetKeyboardLayout(layoutOf(c.layout), c.description);
        CDuiRichEdit* rich = LoadRich(L"");
        SetFocus(m_hwnd);
        m_log.Clear();
        const BOOL above = rich->OnControlKeyDown(VK_OEM_1, 1, 0);
        const BOOL f5 = rich->OnControlKeyDown(VK_F5, 1, 0);
        const BOOL letter = rich->OnControlKeyDown('Q', 1, 0);
        EXPECT_EQ(above, c.takenByTheInputMethod ? FALSE : TRUE) << std::hex << c.layout;
        EXPECT_EQ(f5, FALSE);
        EXPECT_EQ(letter, TRUE);
        EXPECT_EQ(Text(rich), c.takenByTheInputMethod ? L"q" : L";q") << std::hex << c.layout;
        EXPECT_EQ(m_log.Count("dlg", WM_CHAR), c.takenByTheInputMethod ? 0 : 1) << std::hex << c.layout;
    }
    platform::SetKeyboardLayout(nullptr, L"");
    EXPECT_EQ(GetKeyboardLayout(0), layoutOf(0x04090409));  // a US keyboard unless named
}

// The toolkit lets go of the rich-edit library when it is destroyed; a rich
// edit made afterwards loads it again.
TEST_F(DuiRichEditUiTest, TheToolkitFreesTheRichEditLibraryWhenItGoes) {
    CDuiRichEdit* rich = LoadRich(L"");
    ASSERT_NE(rich->GetHost(), nullptr);
    DuiSystem::Release();
    EXPECT_EQ(FreeRichEditLibrary(), FALSE);  // nothing left to free
    CDuiRichEdit* again = LoadRich(L"title=\"a\"");
    ASSERT_NE(again->GetHost(), nullptr);
    EXPECT_EQ(Text(again), L"a");
    EXPECT_EQ(FreeRichEditLibrary(), TRUE);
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

// A "maxchar" too large for an int is held at 2^24 characters rather than
// wrapped (4294967297 read as 1 before).
TEST_F(DuiRichEditUiTest, TheLimitIsHeldNotWrapped) {
    for (const wchar_t* maxchar : {L"4294967297", L"99999999999"}) {
        CDuiRichEdit* rich = LoadRich(L"maxchar=\"" + std::wstring(maxchar) + L"\"");
        EXPECT_EQ(rich->GetMaxChar(), 16777216);
        LRESULT limit = 0;
        rich->SendTextMessage(EM_GETLIMITTEXT, 0, 0, &limit);
        EXPECT_EQ(limit, 16777216);
    }
}

TEST_F(DuiRichEditUiTest, AFileOfUtf16TextIsReadWithItsLength) {
    // Three characters and no terminator; the odd last byte is no character.
    const std::string bytes("\xF0\x53\x4D\x7A\xFB\x96\x41", 7);
    m_folder.Write("notice.txt", bytes);
    CDuiRichEdit* rich = LoadRich(L"file=\"notice.txt\"");
    EXPECT_EQ(Text(rich), L"台積電");
}

// A file's text is what decoding the whole file and inserting it under the
// limit gives: cut at its first NUL, line breaks as "\r\n", a break or a
// character never split by the limit, a BOM kept as a character, an unpaired
// surrogate shown as U+FFFD and an odd last byte dropped.
TEST_F(DuiRichEditUiTest, AFileShowsWhatItsWholeTextGivesUnderTheLimit) {
    const std::u16string pairs = u"\U0001F600\U0001F601\U0001F602\U0001F603\U0001F604\U0001F605";
    struct Case {
        const char* name;
        std::u16string units;
        bool oddByte = false;
    };
    const std::vector<Case> cases = {
        {"plain", u"abcdefgh"},
        {"bom and crlf", u"\uFEFFab\r\ncd\r\nef"},
        {"mixed breaks", u"a\rb\nc\r\nd\n\re\r\r\nf"},
        {"breaks only", u"\r\r\n\n\r\n\r"},
        {"odd byte count", u"abc\r\nde", true},
        {"pairs from the start", pairs},
        {"pairs after one unit", u"a" + pairs + u"b"},
        {"pairs and breaks", u"\U0001F600\n\U0001F601\r\U0001F602\r\n\U0001F603"},
        {"unpaired surrogates", std::u16string(u"ab") + char16_t(0xDC00) + u"c\r" + char16_t(0xD83D)},
        {"nul inside", std::u16string(u"ab\r\n") + char16_t(0) + u"cdefgh"},
        {"nul first", std::u16string(1, char16_t(0)) + u"abc"},
        {"empty", u""},
    };
    for (const Case& c : cases) {
        std::string bytes;
        for (char16_t unit : c.units) {
            bytes += static_cast<char>(unit & 0xFF);
            bytes += static_cast<char>(unit >> 8);
        }
        if (c.oddByte) {
            bytes += '\x41';
        }
        m_folder.Write("notice.txt", bytes);
        for (int maxchar : {1, 2, 3, 4, 5, 6, 7, 8, 9, 13, 14}) {
            platform::TextInputEngine whole(true);
            whole.SetLimit(maxchar);
            whole.ReplaceSelection(platform::FromUtf16LeBytes(bytes.data(), bytes.size()).c_str());
            CDuiRichEdit* rich =
                LoadRich(L"maxchar=\"" + std::to_wstring(maxchar) + L"\" file=\"notice.txt\"");
            ASSERT_NE(rich, nullptr);
            EXPECT_EQ(Text(rich), whole.Text()) << c.name << ", maxchar " << maxchar;
        }
    }
}

// A file of one run without a place to wrap: its lines are found window by
// window, each different window laid out once, so that a run repeating
// itself costs no more windows however long it is.
TEST_F(DuiRichEditUiTest, AnUnbrokenRunIsWrappedLayingOutEachDifferentWindowOnce) {
    struct Case {
        const char* name;
        int letters;
    };
    const Case cases[] = {{"a run", 2048}, {"a run four times as long", 8192}};
    std::vector<std::uint64_t> windows;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_folder.Write("run.txt", platform::ToUtf16LeBytes(L"\uFEFF" + std::wstring(c.letters, L'A')));
        const std::uint64_t before = platform::TextInputRunWindowsLaidOut();
        CDuiRichEdit* rich = LoadRich(L"file=\"run.txt\"");
        ASSERT_NE(rich, nullptr);
        EXPECT_EQ(Text(rich).size(), static_cast<std::size_t>(c.letters) + 1);
        windows.push_back(platform::TextInputRunWindowsLaidOut() - before);
    }
    EXPECT_LE(windows[1], windows[0]) << "windows " << windows[0] << ", " << windows[1];
}

// The default limit of 0x7FFF characters falls between the two characters of a
// lone "\n" made "\r\n": the break is left out, as a whole.
TEST_F(DuiRichEditUiTest, AFileLongerThanTheDefaultLimitStopsBeforeABreakItWouldSplit) {
    const std::wstring line(62, L'x');
    std::wstring text;
    std::wstring expected;
    for (int i = 0; i < 512; ++i) {
        text += line + L"\n";
        expected += line + (i < 511 ? L"\r\n" : L"");
    }
    m_folder.Write("notice.txt", platform::ToUtf16LeBytes(text + L"yz"));
    CDuiRichEdit* rich = LoadRich(L"file=\"notice.txt\"");
    EXPECT_EQ(Text(rich), expected);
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

class DuiRichEditDialogUiTest : public testsupport::ContainerDialogTest {
protected:
    CDuiRichEdit* OpenRich(const std::wstring& attributes) {
        const std::wstring layout =
            L"<dlg width=\"400\" height=\"160\" crbk=\"FFFFFF\"><body><richedit name=\"r\" "
            L"pos=\"10,10,390,150\" " +
            attributes + L"/></body></dlg>";
        if (OpenDialog(layout) == nullptr) {
            return nullptr;
        }
        auto* rich = FindAs<CDuiRichEdit>(L"r");
        return rich != nullptr && rich->GetHost() != nullptr ? rich : nullptr;
    }
    static LRESULT Send(CDuiRichEdit* rich, UINT message, WPARAM wParam, LPARAM lParam) {
        LRESULT result = 0;
        rich->SendTextMessage(message, wParam, lParam, &result);
        return result;
    }
    static void Select(CDuiRichEdit* rich, LONG start, LONG end) {
        CHARRANGE range;
        range.cpMin = start;
        range.cpMax = end;
        Send(rich, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
    }
    static BOOL Format(CDuiRichEdit* rich, LONG start, LONG end, const CHARFORMAT2W& format) {
        Select(rich, start, end);
        return static_cast<BOOL>(
            Send(rich, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format)));
    }
    static DWORD Read(CDuiRichEdit* rich, LONG start, LONG end, CHARFORMAT2W& format) {
        Select(rich, start, end);
        return static_cast<DWORD>(
            Send(rich, EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format)));
    }
    // One letter per character: 'r' red, '.' any other colour.
    static std::string RedPattern(CDuiRichEdit* rich) {
        std::string pattern;
        const int length = static_cast<int>(Send(rich, WM_GETTEXTLENGTH, 0, 0));
        for (int i = 0; i < length; ++i) {
            CHARFORMAT2W format;
            Read(rich, i, i + 1, format);
            pattern +=
                format.crTextColor == RGB(255, 0, 0) && !(format.dwEffects & CFE_AUTOCOLOR) ? 'r' : '.';
        }
        return pattern;
    }
    static CHARFORMAT2W RedBold() {
        CHARFORMAT2W format;
        format.dwMask = CFM_COLOR | CFM_BOLD;
        format.dwEffects = CFE_BOLD;
        format.crTextColor = RGB(255, 0, 0);
        return format;
    }

    // Where the rich edit's ink lies, by colour: columns of the leftmost and
    // rightmost pixel of each kind (-1 when none) and the dark pixels that
    // lie between the red ones.
    struct Ink {
        int redLeft = -1;
        int redRight = -1;
        int darkLeft = -1;
        int darkRight = -1;
        int red = 0;
        int dark = 0;
        int grey = 0;
        int blue = 0;
        int darkAmidRed = 0;
    };
    Ink InkOf(CDuiRichEdit* rich) {
        const platform::Surface picture = Picture();
        const RECT rect = rich->GetRect();
        auto channels = [](std::uint32_t p) {
            return std::array<int, 3>{static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF),
                                      static_cast<int>(p & 0xFF)};
        };
        auto isRed = [&](std::uint32_t p) {
            const auto [r, g, b] = channels(p);
            return r > 0xC0 && g < 0x60 && b < 0x60;
        };
        auto isDark = [&](std::uint32_t p) {
            const auto [r, g, b] = channels(p);
            return r < 0x50 && g < 0x50 && b < 0x50;
        };
        Ink ink;
        auto widen = [](int& left, int& right, int x) {
            left = left < 0 ? x : std::min(left, x);
            right = std::max(right, x);
        };
        for (int y = rect.top; y < rect.bottom; ++y) {
            for (int x = rect.left; x < rect.right; ++x) {
                const std::uint32_t p = picture.Pixel(x, y);
                const auto [r, g, b] = channels(p);
                if (isRed(p)) {
                    ++ink.red;
                    widen(ink.redLeft, ink.redRight, x);
                } else if (isDark(p)) {
                    ++ink.dark;
                    widen(ink.darkLeft, ink.darkRight, x);
                } else if (std::abs(r - 109) < 12 && std::abs(g - 109) < 12 && std::abs(b - 109) < 12) {
                    ++ink.grey;
                }
                if (b > 0xC0 && r < 0x60 && g < 0x60) {
                    ++ink.blue;
                }
            }
        }
        for (int y = rect.top; y < rect.bottom; ++y) {
            for (int x = ink.redLeft + 1; x < ink.redRight; ++x) {
                ink.darkAmidRed += isDark(picture.Pixel(x, y)) ? 1 : 0;
            }
        }
        return ink;
    }
    void FocusRich(CDuiRichEdit* rich) {
        m_dialog->SetFocusControl(rich);
        SetFocus(m_dialog->GetSafeHwnd());
    }
};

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

TEST_F(DuiRichEditDialogUiTest, ARangeSetRedAndBoldPaintsRedOnlyOverItsCharactersAndWider) {
    CDuiRichEdit* rich = OpenRich(L"title=\"HHHHHHHH\" crtext=\"000000\"");
    ASSERT_NE(rich, nullptr);
    const Ink plain = InkOf(rich);
    EXPECT_EQ(plain.red, 0);
    ASSERT_GT(plain.dark, 20);

    EXPECT_TRUE(Format(rich, 2, 5, RedBold()));
    Select(rich, 8, 8);
    const Ink formatted = InkOf(rich);
    ASSERT_GT(formatted.red, 20);
    // Plain characters on both sides, none of them amid the red ones.
    EXPECT_LT(formatted.darkLeft, formatted.redLeft);
    EXPECT_GT(formatted.darkRight, formatted.redRight);
    EXPECT_EQ(formatted.darkAmidRed, 0);
    // The characters before the range stand where they stood; bold ones are wider.
    EXPECT_EQ(formatted.darkLeft, plain.darkLeft);
    EXPECT_GT(formatted.darkRight, plain.darkRight);
    const int plainCharacter = (plain.darkRight - plain.darkLeft + 1) / 8;
    EXPECT_GT(formatted.redRight - formatted.redLeft + 1, 2 * plainCharacter);
    EXPECT_LT(formatted.redRight - formatted.redLeft + 1, 4 * plainCharacter);

    // Selected, the range is drawn in the selection's colour like the rest.
    FocusRich(rich);
    Select(rich, 0, 8);
    const Ink selected = InkOf(rich);
    EXPECT_EQ(selected.red, 0);
    EXPECT_EQ(selected.darkLeft, selected.darkRight);  // the caret's column only
}

TEST_F(DuiRichEditDialogUiTest, AnUnderlinedRangeHasALineUnderItsCharactersOnly) {
    CDuiRichEdit* rich = OpenRich(L"title=\"HHHHHHHH\" crtext=\"000000\"");
    ASSERT_NE(rich, nullptr);
    // The lowest row with dark pixels, and their columns there.
    auto lowest = [&](int& left, int& right) {
        const platform::Surface picture = Picture();
        const RECT rect = rich->GetRect();
        for (int y = rect.bottom - 1; y >= rect.top; --y) {
            left = -1;
            right = -1;
            for (int x = rect.left; x < rect.right; ++x) {
                if ((picture.Pixel(x, y) & 0xFFFFFFu) < 0x505050u) {
                    left = left < 0 ? x : left;
                    right = x;
                }
            }
            if (left >= 0) {
                return y;
            }
        }
        return -1;
    };
    int plainLeft = 0;
    int plainRight = 0;
    const int plainBottom = lowest(plainLeft, plainRight);
    ASSERT_GT(plainBottom, 0);
    CHARFORMAT2W underline;
    underline.dwMask = CFM_UNDERLINE;
    underline.dwEffects = CFE_UNDERLINE;
    ASSERT_TRUE(Format(rich, 2, 5, underline));
    int left = 0;
    int right = 0;
    EXPECT_GT(lowest(left, right), plainBottom);
    const int character = (plainRight - plainLeft + 1) / 8;
    EXPECT_GT(left, plainLeft + character);
    EXPECT_LT(right, plainRight - 2 * character);
    EXPECT_GT(right - left + 1, 2 * character);
}

TEST_F(DuiRichEditDialogUiTest, PlainTextTakesAFormatThroughout) {
    CDuiRichEdit* rich = OpenRich(L"rich=\"false\" title=\"abcdefgh\" crtext=\"000000\"");
    ASSERT_NE(rich, nullptr);
    ASSERT_TRUE(Format(rich, 2, 5, RedBold()));
    EXPECT_EQ(RedPattern(rich), "rrrrrrrr");
}

TEST_F(DuiRichEditDialogUiTest, FormatsSurviveTypingAndDeletingAroundTheRange) {
    struct Case {
        const char* name;
        LONG start;
        LONG end;
        UINT key;
        const wchar_t* text;
        const char* red;
    };
    // "abcdefgh" with "cde" red before each case.
    const Case cases[] = {
        {"typing inside", 3, 3, 'X', L"abcxdefgh", "..rrrr..."},
        {"typing before", 2, 2, 'X', L"abxcdefgh", "...rrr..."},
        {"typing after continues the range", 5, 5, 'X', L"abcdexfgh", "..rrrr..."},
        {"typing over the start of the range", 1, 3, 'X', L"axdefgh", "..rr..."},
        {"backspace across the start", 1, 3, VK_BACK, L"adefgh", ".rr..."},
        {"delete across the end", 4, 6, VK_DELETE, L"abcdgh", "..rr.."},
        {"delete the whole range", 2, 5, VK_DELETE, L"abfgh", "....."},
    };
    CDuiRichEdit* rich = OpenRich(L"title=\"abcdefgh\" crtext=\"000000\"");
    ASSERT_NE(rich, nullptr);
    for (const Case& c : cases) {
        rich->SetTitleText(L"abcdefgh");
        ASSERT_TRUE(Format(rich, 2, 5, RedBold()));
        ASSERT_EQ(RedPattern(rich), "..rrr...") << c.name;
        Select(rich, c.start, c.end);
        FocusRich(rich);
        Display().PressKey(c.key);
        EXPECT_EQ(std::wstring(rich->GetText().GetString()), c.text) << c.name;
        EXPECT_EQ(RedPattern(rich), c.red) << c.name;
        m_dialog->SetFocusControl(nullptr);
        // What is red is painted red, with plain text on both sides.
        const Ink ink = InkOf(rich);
        const bool anyRed = std::string(c.red).find('r') != std::string::npos;
        EXPECT_EQ(ink.red > 0, anyRed) << c.name;
        if (anyRed) {
            EXPECT_LT(ink.darkLeft, ink.redLeft) << c.name;
            EXPECT_GT(ink.darkRight, ink.redRight) << c.name;
        }
    }
}

TEST_F(DuiRichEditDialogUiTest, TheFormatOfAMixedSelectionLeavesOutWhatDiffers) {
    CDuiRichEdit* rich = OpenRich(L"title=\"abcdefgh\" crtext=\"0000FF\"");
    ASSERT_NE(rich, nullptr);
    ASSERT_TRUE(Format(rich, 2, 5, RedBold()));
    CHARFORMAT2W italic;
    italic.dwMask = CFM_ITALIC | CFM_UNDERLINE;
    italic.dwEffects = CFE_ITALIC | CFE_UNDERLINE;
    ASSERT_TRUE(Format(rich, 4, 7, italic));
    constexpr DWORD kKept = CFM_FACE | CFM_SIZE | CFM_CHARSET | CFM_OFFSET;
    struct Case {
        LONG start;
        LONG end;
        DWORD differ;
    };
    const Case cases[] = {
        {2, 4, 0},
        {1, 4, CFM_COLOR | CFM_BOLD},
        {3, 6, CFM_COLOR | CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE},
        {5, 7, 0},
        {0, 8, CFM_COLOR | CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE},
    };
    for (const Case& c : cases) {
        CHARFORMAT2W read;
        const DWORD mask = Read(rich, c.start, c.end, read);
        EXPECT_EQ(mask, read.dwMask);
        EXPECT_EQ(mask & kKept, kKept) << c.start << "-" << c.end;
        EXPECT_EQ(mask & (CFM_COLOR | CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE),
                  (CFM_COLOR | CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE) & ~c.differ)
            << c.start << "-" << c.end;
    }
    CHARFORMAT2W read;
    Read(rich, 2, 4, read);
    EXPECT_EQ(read.crTextColor, RGB(255, 0, 0));
    EXPECT_EQ(read.dwEffects & (CFE_BOLD | CFE_ITALIC), CFE_BOLD);
    // The default is the control's own format: its face, size and "crtext".
    Send(rich, EM_GETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&read));
    EXPECT_EQ(read.crTextColor, RGB(0, 0, 255));
    EXPECT_EQ(read.dwEffects & CFE_BOLD, 0u);
    EXPECT_EQ(std::wstring(read.szFaceName), std::wstring(rich->GetFontFace().GetString()));
}

TEST_F(DuiRichEditDialogUiTest, DisablingGreysAllTextAndEnablingKeepsTheRangesOwnColour) {
    CDuiRichEdit* rich = OpenRich(L"title=\"HHHHHHHH\" crtext=\"0000FF\"");
    ASSERT_NE(rich, nullptr);
    ASSERT_TRUE(Format(rich, 2, 5, RedBold()));
    Ink ink = InkOf(rich);
    EXPECT_GT(ink.red, 20);
    EXPECT_GT(ink.blue, 20);

    rich->SetDisable(TRUE);
    ink = InkOf(rich);
    EXPECT_EQ(ink.red, 0);
    EXPECT_EQ(ink.blue, 0);
    EXPECT_GT(ink.grey, 20);

    // The default is in the automatic colour now; the range keeps its red.
    rich->SetDisable(FALSE);
    ink = InkOf(rich);
    EXPECT_GT(ink.red, 20);
    EXPECT_EQ(ink.blue, 0);
    EXPECT_GT(ink.dark, 20);
}

// The text is laid out once per change of its text, width or font: a
// repaint and a move that keeps the width lay out nothing.
TEST_F(DuiRichEditDialogUiTest, TheTextIsLaidOutOncePerChangeOfTextWidthOrFont) {
    ASSERT_NE(OpenDialog(L"<dlg width=\"400\" height=\"300\" crbk=\"FFFFFF\"><body><richedit name=\"r\" "
                         L"pos=\"10,10,110,110\" drag=\"1\" title=\"" +
                         std::wstring(600, L'A') + L"\"/></body></dlg>"),
              nullptr);
    auto* rich = FindAs<CDuiRichEdit>(L"r");
    ASSERT_NE(rich, nullptr);
    ASSERT_NE(rich->GetHost(), nullptr);
    Picture();
    struct Step {
        const char* name;
        std::function<void()> act;
        int layouts;
    };
    const std::vector<Step> steps = {
        {"the window repainted", [&] { ::InvalidateRect(m_dialog->GetSafeHwnd(), nullptr, TRUE); }, 0},
        {"the rich edit repainted", [&] { rich->UpdateControl(TRUE); }, 0},
        {"dragged", [&] { Drag(60, 60, 100, 90); }, 0},
        {"moved, as wide", [&] { rich->SetRect(20, 30, 120, 150); }, 0},
        {"made wider", [&] { rich->SetRect(20, 30, 180, 150); }, 1},
        {"a letter typed",
         [&] {
             FocusRich(rich);
             Display().PressKey('B');
         },
         1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        const std::uint64_t before = platform::TextInputLayoutsMade();
        step.act();
        Picture();
        EXPECT_EQ(platform::TextInputLayoutsMade() - before, static_cast<std::uint64_t>(step.layouts));
    }
}

TEST_F(DuiRichEditDialogUiTest, TheCaretAndTheLineAboveFollowTheWidthsOfTheRuns) {
    CDuiRichEdit* rich = OpenRich(L"multiline=\"true\" title=\"HHHHHH&#13;&#10;HHHHHH\" crtext=\"000000\"");
    ASSERT_NE(rich, nullptr);
    ASSERT_EQ(Send(rich, WM_GETTEXTLENGTH, 0, 0), 14);
    FocusRich(rich);
    auto caretAt = [&](LONG index) {
        Select(rich, index, index);
        POINT caret{};
        GetCaretPos(&caret);
        return caret;
    };
    const POINT plainEnd = caretAt(6);
    const POINT plainSecond = caretAt(14);
    EXPECT_GT(plainSecond.y, plainEnd.y);

    CHARFORMAT2W big;
    big.dwMask = CFM_SIZE;
    big.yHeight = rich->GetFontSize() * 3 * 15;
    ASSERT_TRUE(Format(rich, 0, 6, big));
    const POINT bigEnd = caretAt(6);
    EXPECT_GT(bigEnd.x, plainEnd.x + 2 * (plainEnd.x - rich->GetTextRect().left) - 10);
    // The second line moved down by the taller first line, and is as wide as before.
    const POINT second = caretAt(14);
    EXPECT_GT(second.y - bigEnd.y, 2 * (plainSecond.y - plainEnd.y));
    EXPECT_EQ(second.x, plainSecond.x);

    // Up from the end of the second line lands among the wide characters, not at their end.
    Display().PressKey(VK_UP);
    CHARRANGE range;
    Send(rich, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&range));
    EXPECT_GE(range.cpMin, 1);
    EXPECT_LE(range.cpMin, 3);
}

}  // namespace
