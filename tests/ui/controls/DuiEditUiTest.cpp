// The edit control on a headless dialog window: typing through its native
// edit (keys and composed Traditional Chinese), every input filter, the
// decimal-point guard, the length limit, selection, clipboard and undo,
// the password field, the states and events of the pointer, layout state,
// and pictures of an edit being edited and of a password field
// (EditSelection.png, EditPassword.png in the build folder).
#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include <optional>
#include <string>

#include "platform/base/GlobalMemory.h"
#include "platform/gdi/DC.h"
#include "platform/string/Encoding.h"
#include "platform/window/Clipboard.h"
#include "platform/window/EditControl.h"
#include "platform/window/Input.h"
#include "platform/window/Paint.h"
#include "platform/window/Window.h"
#include "support/CompactJson.h"
#include "support/ControlWindowTest.h"
#include "support/MadeUpImages.h"
#include "ui/controls/ColorEdit.h"
#include "ui/controls/DuiEdit.h"
#include "ui/controls/FocusHighLightEdit.h"
#include "ui/controls/VornelEdit4Dui.h"
#include "ui/toolkit/DuiControlFactory.h"

using testsupport::ControlWindowTest;

namespace {

// Drives edit controls as a user would, on a window whose handler plays the part of the toolkit's
// dialog: it paints the controls and passes pointer messages to them. Input made through Display()
// reaches that window or the native edit above it, and the tests then read the control's title,
// its native edit or the events kept in m_handler. Order matters: a test sets the title, gives the
// focus and then selects or types, because the native edit exists while the control is being
// edited and Select() goes straight through it. Tests that run a table start each row with
// FreshDialog(), so no row inherits a control from the one before.
class DuiEditUiTest : public ControlWindowTest {
protected:
    void SetUp() override {
        ControlWindowTest::SetUp();
        // The dialog paints its controls, as the toolkit's dialogs do.
        m_window.SetHandler([this](HWND hwnd, UINT message, WPARAM wParam,
                                   LPARAM lParam) -> std::optional<LRESULT> {
            // Messages can arrive while there is no dialog double; the code below would go through
            // a null pointer, so they are left unanswered here.
            if (m_dialog == nullptr) {
                return std::nullopt;
            }
            if (message == WM_PAINT) {
                PAINTSTRUCT paint;
                HDC hdc = BeginPaint(hwnd, &paint);
                // The wrapper borrows the handle for the controls' Draw calls. It is detached
                // before EndPaint because the handle belongs to the BeginPaint/EndPaint pair and
                // not to the CDC.
                CDC dc;
                dc.Attach(hdc);
                RECT client;
                GetClientRect(hwnd, &client);
                HBRUSH paper = CreateSolidBrush(RGB(240, 240, 240));
                FillRect(hdc, &client, paper);
                DeleteObject(paper);
                for (CControlBase* control : m_dialog->Controls()) {
                    control->SetUpdate(FALSE);
                    control->Draw(dc, CRect(client));
                }
                dc.Detach();
                EndPaint(hwnd, &paint);
                return 0;
            }
            const CPoint point(lParam);
            const UINT flags = static_cast<UINT>(wParam);
            // Pointer messages go to all the controls, wherever the pointer is, so a control can
            // also notice that the pointer left it or that the button was released elsewhere. The
            // hit test for ordinary presses is the control's own affair.
            for (CControlBase* control : m_dialog->Controls()) {
                switch (message) {
                    case WM_MOUSEMOVE:
                        control->OnMouseMove(flags, point);
                        break;
                    case WM_LBUTTONDOWN:
                        // The dialog moves its focus to a tab stop that is clicked.
                        if (control->PtInRect(point) && control->IsTabStop() && m_dialog->focus != control) {
                            // The old control loses the focus before the new one is recorded and
                            // told. An edit with tabstop="false" does not get here, so clicking it
                            // leaves the focus where it was.
                            if (m_dialog->focus != nullptr) {
                                m_dialog->focus->SetControlFocus(FALSE);
                            }
                            m_dialog->SetFocusControl(control);
                            control->SetControlFocus(TRUE);
                        }
                        // The press is passed on after the focus change, so the control handles it
                        // already focused.
                        control->OnLButtonDown(flags, point);
                        break;
                    case WM_LBUTTONUP:
                        control->OnLButtonUp(flags, point);
                        break;
                    default:
                        // The message is the same for all the controls, so the first round of the
                        // loop already ends here and no control has seen it.
                        return std::nullopt;
                }
            }
            return 0;
        });
    }

    // The attributes are pasted into the XML as they stand, so they must be well formed and
    // escaped. The place spans 10,10 to 210,40, which is why tests click at 50,25 to hit the edit.
    // The check is an EXPECT because ASSERT cannot be used in a function that returns a value; a
    // failed load still returns null.
    CDuiEdit* LoadEdit(const std::wstring& attributes, const wchar_t* name = L"e") {
        const std::wstring xml = L"<layout><edit name=\"" + std::wstring(name) +
                                 L"\" pos=\"10,10,210,40\" font=\"\" " + attributes + L"/></layout>";
        auto* edit = dynamic_cast<CDuiEdit*>(Load(xml.c_str(), name));
        EXPECT_NE(edit, nullptr);
        return edit;
    }
    // A new dialog double in place of the last one (its controls go with it).
    void FreshDialog() {
        // Pointers to controls of the former dialog dangle after this line, so callers load their
        // edit again. Size and handler belong to the double and are set anew, while m_handler
        // keeps the events it has already recorded.
        m_dialog = std::make_unique<testsupport::TestDialog>(m_hwnd);
        m_dialog->SetRect(0, 0, 400, 300);
        m_dialog->SetDuiHandler(&m_handler);
    }
    static void EmptyClipboardForTest() {
        OpenClipboard(nullptr);
        EmptyClipboard();
        CloseClipboard();
    }
    // Focus as the dialog gives it; the native edit comes up with the title.
    void Focus(CDuiEdit* edit) {
        // The same order as a click in SetUp: the dialog learns its focus control first, then the
        // control is told. Unlike the click, this does not take the focus from another control; a
        // test with two edits calls SetControlFocus(FALSE) on the first itself.
        m_dialog->SetFocusControl(edit);
        edit->SetControlFocus(TRUE);
        Display().RunUntilIdle();
    }
    // The modifier stays down for the whole press of the key, so the edit sees it held when the
    // key arrives.
    void Chord(UINT modifier, UINT key) {
        Display().KeyDown(modifier);
        Display().PressKey(key);
        Display().KeyUp(modifier);
    }
    // Needs a live native edit, so call it after Focus(). Equal start and end just place the
    // caret.
    static void Select(CDuiEdit* edit, int start, int end) { edit->GetEditWnd()->SetSel(start, end); }
    int Count(UINT message) const {
        int count = 0;
        for (const auto& event : m_handler.events) {
            count += event.message == message;
        }
        return count;
    }
};

// Typing starts from a real click, which goes through the focus change in the window handler and
// brings up the native edit.
TEST_F(DuiEditUiTest, KeysAndComposedChineseReachTheTitleWithAChangeEvent) {
    CDuiEdit* edit = LoadEdit(L"");
    edit->EnableEvent(L"edittextchange");
    Display().Click(Screen(50, 25));
    ASSERT_NE(edit->GetEditWnd(), nullptr);
    EXPECT_EQ(GetFocus(), edit->GetEditWnd()->GetSafeHwnd());
    // Drops the events of the click, so the count below covers the typing alone.
    m_handler.events.clear();

    Display().PressKey('A');
    Display().TypeText(L"12");
    Display().CommitComposition(L"台積電");
    EXPECT_EQ(std::wstring(edit->GetTitle().GetString()), L"a12台積電");
    // One event for the A key, one for each of the two digits and a single one for the whole
    // composed word: 1 + 2 + 1 = 4.
    EXPECT_EQ(Count(MSG_EDIT_TEXT_CHANGE), 4);

    // Composed text is deleted by the character, not as the unit it was committed in.
    Display().PressKey(VK_BACK);
    EXPECT_EQ(std::wstring(edit->GetTitle().GetString()), L"a12台積");
}

// One row: the title set before editing, the selection from start to end (equal for a bare caret),
// the characters typed, and the title that must result.
struct FilterCase {
    const wchar_t* filter;
    const wchar_t* title;
    int start;
    int end;
    const wchar_t* typed;
    const wchar_t* expected;
};

TEST_F(DuiEditUiTest, InputFiltersAcceptAndRefuseTypedCharacters) {
    // Rows go in pairs around a limit. With floatD, "12345" refuses a sixth digit but takes a
    // point, and "12.3" takes a second decimal while "12.34" refuses a third. trade_price stops
    // after four decimals and lets "0" grow to "01", which floatD does not. specialchar keeps
    // letters and digits and refuses "_" and Chinese. auto_upper raises just what is typed: "abcd"
    // with 1 to 3 selected becomes "aXd".
    const FilterCase cases[] = {
        {L"floatD", L"12345", 5, 5, L"6", L"12345"},
        {L"floatD", L"12345", 5, 5, L".", L"12345."},
        {L"floatD", L"12.34", 5, 5, L"5", L"12.34"},
        {L"floatD", L"12.3", 4, 4, L"4", L"12.34"},
        {L"floatD", L"0", 1, 1, L".", L"0"},
        {L"floatD", L"0", 1, 1, L"5", L"0"},
        {L"floatD", L"12", 0, 2, L"3", L"12"},  // a selection refuses
        {L"floatD", L"1", 1, 1, L"a", L"1"},
        {L"trade_price", L"", 0, 0, L"0.1234", L"0.1234"},
        {L"trade_price", L"0.1234", 6, 6, L"5", L"0.1234"},
        {L"trade_price", L"0", 1, 1, L"1", L"01"},
        {L"number", L"1", 1, 1, L"-", L"1"},
        {L"number", L"1", 1, 1, L"7", L"17"},
        {L"specialchar", L"a", 1, 1, L"_", L"a"},
        {L"specialchar", L"a", 1, 1, L"Z9", L"aZ9"},
        {L"specialchar", L"a", 1, 1, L"台", L"a"},
        {L"auto_upper", L"abcd", 1, 3, L"x", L"aXd"},
        {L"auto_upper", L"AB", 2, 2, L"c1", L"ABC1"},
    };
    for (const FilterCase& c : cases) {
        SCOPED_TRACE(std::wstring(c.filter) + L" " + c.title + L" + " + c.typed);
        FreshDialog();
        CDuiEdit* edit = LoadEdit(std::wstring(L"filter=\"") + c.filter + L"\"");
        // The title is set before the focus, since the native edit takes its text from it when it
        // comes up; the selection can follow only then.
        edit->SetTitle(c.title);
        Focus(edit);
        Select(edit, c.start, c.end);
        Display().TypeText(c.typed);
        EXPECT_EQ(std::wstring(edit->GetTitle().GetString()), c.expected);
    }
}

TEST_F(DuiEditUiTest, BackspacePassesEveryFilterAndCtrlOpensSpecialCharacters) {
    for (const wchar_t* filter : {L"floatD", L"number", L"specialchar", L"trade_price", L"auto_upper"}) {
        FreshDialog();
        CDuiEdit* edit = LoadEdit(std::wstring(L"filter=\"") + filter + L"\"");
        edit->SetTitle(L"12");
        Focus(edit);
        // The caret stands at the end after the focus, so Backspace takes the "2".
        Display().PressKey(VK_BACK);
        EXPECT_EQ(std::wstring(edit->GetTitle().GetString()), L"1") << filter;
    }
    FreshDialog();
    CDuiEdit* edit = LoadEdit(L"filter=\"specialchar\"");
    Focus(edit);
    Display().KeyDown(VK_CONTROL);
    // CheckInput is asked directly with the same arguments twice: it goes by the state of Ctrl at
    // the moment of the call, so the answer turns when the key is released.
    EXPECT_TRUE(edit->GetEditWnd()->CheckInput(L"", 0, L'_'));
    Display().KeyUp(VK_CONTROL);
    EXPECT_FALSE(edit->GetEditWnd()->CheckInput(L"", 0, L'_'));
}

TEST_F(DuiEditUiTest, AFilterValueInAnotherCaseIsRefused) {
    CDuiEdit* edit = LoadEdit(L"");
    // The value must match exactly; a refused one leaves the filter as it was.
    EXPECT_EQ(edit->SetAttribute(L"filter", L"FloatD", FALSE), E_FAIL);
    EXPECT_EQ(edit->GetInputFilter(), FILTER_NONE);
    EXPECT_EQ(edit->SetAttribute(L"filter", L"floatD", FALSE), 0);
    EXPECT_EQ(edit->GetInputFilter(), FILTER_FLOAT_D);
}

TEST_F(DuiEditUiTest, TheDecimalPointOfALongNumberSurvivesBackspace) {
    struct Case {
        const wchar_t* title;
        int caret;
        UINT key;
        const wchar_t* expected;
    };
    // Removing the point of "12345.67" would join the digits into 1234567, so it is refused from
    // both sides: Backspace with the caret at 6 and Delete at 5. "12.3" may become "123", and with
    // the caret at 7 Backspace takes the digit 6, not the point.
    const Case cases[] = {
        {L"12345.67", 6, VK_BACK, L"12345.67"},
        {L"12345.67", 5, VK_DELETE, L"12345.67"},
        {L"12.3", 3, VK_BACK, L"123"},
        {L"12345.67", 7, VK_BACK, L"12345.7"},
    };
    for (const Case& c : cases) {
        FreshDialog();
        CDuiEdit* edit = LoadEdit(L"filter=\"floatD\"");
        edit->SetTitle(c.title);
        Focus(edit);
        Select(edit, c.caret, c.caret);
        Display().PressKey(c.key);
        EXPECT_EQ(std::wstring(edit->GetTitle().GetString()), c.expected) << c.title << " " << c.caret;
    }
}

TEST_F(DuiEditUiTest, TheCharacterLimitBoundsKeysAndCompositionResults) {
    CDuiEdit* edit = LoadEdit(L"maxchar=\"4\"");
    Focus(edit);
    Display().TypeText(L"abcde");
    EXPECT_EQ(std::wstring(edit->GetTitle().GetString()), L"abcd");

    FreshDialog();
    // Room is left for two characters, so the three composed ones are cut to fit: 3 + 2 = 5. The
    // limit counts characters, not bytes.
    edit = LoadEdit(L"maxchar=\"5\"");
    edit->SetTitle(L"abc");
    Focus(edit);
    Display().CommitComposition(L"台積電");
    EXPECT_EQ(std::wstring(edit->GetTitle().GetString()), L"abc台積");

    // A result of Chinese characters in a number edit goes whole.
    FreshDialog();
    edit = LoadEdit(L"filter=\"number\"");
    edit->SetTitle(L"1");
    Focus(edit);
    Display().CommitComposition(L"二三");
    EXPECT_EQ(std::wstring(edit->GetTitle().GetString()), L"1");
    Display().CommitComposition(L"23");
    EXPECT_EQ(std::wstring(edit->GetTitle().GetString()), L"123");
}

// "maxchar" is read as a layout count: a number too large for an int is held
// at 2^24 characters instead of wrapping to a small or negative limit.
TEST_F(DuiEditUiTest, TheCharacterLimitIsHeldNotWrapped) {
    // 4294967297 is 2^32 + 1 and -4294967295 is -2^32 + 1; cut to 32 bits both would read as 1. A
    // limit of 1 in either row therefore means the number wrapped. A large negative value must
    // come out as -1.
    const struct {
        const wchar_t* maxchar;
        int limit;
    } cases[] = {{L"4", 4}, {L"16777216", 16777216}, {L"4294967297", 16777216}, {L"-4294967295", -1}};
    for (const auto& c : cases) {
        FreshDialog();
        CDuiEdit* edit = LoadEdit(L"maxchar=\"" + std::wstring(c.maxchar) + L"\"");
        EXPECT_EQ(edit->GetMaxChar(), c.limit) << platform::ToUtf8(c.maxchar);
    }
    // Held at 2^24, the limit leaves typing alone (wrapped it was 1).
    FreshDialog();
    CDuiEdit* edit = LoadEdit(L"maxchar=\"4294967297\"");
    Focus(edit);
    Display().TypeText(L"abcde");
    EXPECT_EQ(std::wstring(edit->GetTitle().GetString()), L"abcde");
}

TEST_F(DuiEditUiTest, ShiftArrowsAndThePointerSelectAndTheClipboardCarriesTheText) {
    CDuiEdit* source = LoadEdit(L"", L"a");
    CDuiEdit* target = nullptr;
    {
        const wchar_t* xml = L"<layout><edit name=\"b\" pos=\"10,60,210,90\"/></layout>";
        // The second layout joins the first in the same dialog; source is still used after this
        // load.
        target = dynamic_cast<CDuiEdit*>(Load(xml, L"b"));
    }
    ASSERT_NE(target, nullptr);
    source->SetTitle(L"2330 台積電");
    Focus(source);
    Display().PressKey(VK_HOME);
    Display().KeyDown(VK_SHIFT);
    // From the start of the text, four steps with Shift held select "2330" and leave the space
    // out.
    for (int i = 0; i < 4; ++i) {
        Display().PressKey(VK_RIGHT);
    }
    Display().KeyUp(VK_SHIFT);
    Chord(VK_CONTROL, 'C');

    // Focus() does not release the former control, so the source gives up the focus by hand before
    // the target takes it.
    source->SetControlFocus(FALSE);
    Focus(target);
    Chord(VK_CONTROL, 'V');
    EXPECT_EQ(std::wstring(target->GetTitle().GetString()), L"2330");
    Chord(VK_CONTROL, 'Z');
    EXPECT_EQ(std::wstring(target->GetTitle().GetString()), L"");

    // Dragging across the first edit's text selects from the press to the release.
    target->SetControlFocus(FALSE);
    Focus(source);
    HWND native = source->GetEditWnd()->GetSafeHwnd();
    RECT box;
    GetWindowRect(native, &box);
    const LRESULT from = SendMessageW(native, EM_POSFROMCHAR, 1, 0);
    const LRESULT to = SendMessageW(native, EM_POSFROMCHAR, 4, 0);
    // EM_POSFROMCHAR packs client x and y into the low and high words; adding the window's corner
    // gives the screen point that Display() expects. One pixel to the right stays in the left part
    // of the character, so the hit falls on index 1 and not 2, and five pixels down lands within
    // the line.
    const POINT press{box.left + LOWORD(from) + 1, box.top + HIWORD(from) + 5};
    const POINT release{box.left + LOWORD(to) + 1, box.top + HIWORD(to) + 5};
    Display().PressButton(press);
    Display().MoveMouse(release);
    Display().ReleaseButton(release);
    int start = 0;
    int end = 0;
    source->GetEditWnd()->GetSel(start, end);
    EXPECT_EQ(start, 1);
    EXPECT_EQ(end, 4);
}

TEST_F(DuiEditUiTest, APasswordIsTypedButNeverShownCopiedOrSaved) {
    CDuiEdit* edit = LoadEdit(L"password=\"true\"", L"pwd");
    Focus(edit);
    Display().TypeText(L"s3cret");
    EXPECT_EQ(std::wstring(edit->GetTitle().GetString()), L"s3cret");
    EXPECT_EQ(edit->GetEditWnd()->GetPasswordChar(), L'*');

    // Emptied first, so that text found afterwards could only have come from this edit.
    EmptyClipboardForTest();
    Chord(VK_CONTROL, 'A');
    Chord(VK_CONTROL, 'C');
    // Cut must neither copy nor delete, which is why the title is checked again below.
    Chord(VK_CONTROL, 'X');
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_UNICODETEXT));
    EXPECT_EQ(std::wstring(edit->GetTitle().GetString()), L"s3cret");

    rapidjson::Document document;
    document.SetObject();
    edit->SaveState(document, document.GetAllocator());
    // The document was made an empty object, so a count of zero shows that not even the name of
    // the field was written.
    EXPECT_EQ(document.MemberCount(), 0u);
    edit->SetControlFocus(FALSE);
}

TEST_F(DuiEditUiTest, APasswordPaintsOneStarPerCharacter) {
    m_dialog->LoadLayout(
        L"<layout><edit name=\"p\" pos=\"0,0,200,30\" password=\"true\" title=\"abc\"/>"
        L"<edit name=\"s\" pos=\"0,40,200,70\" title=\"***\"/></layout>");
    // Draws a control at the same place on a canvas of its own and returns the bounds of all that
    // is not white. The control's own place is put back afterwards.
    auto paint = [](CControlBase* control) {
        test::PixelCanvas canvas(200, 30);
        CRect rc = control->GetRect();
        control->SetControlRect(0, 0, 200, 30);
        Paint(control, canvas);
        control->SetControlRect(rc.left, rc.top, rc.right, rc.bottom);
        return canvas.BoundsOfNot(0xFFFFFFFFu);
    };
    CControlBase* password = m_dialog->Find(L"p");
    CControlBase* stars = m_dialog->Find(L"s");
    const RECT masked = paint(password);
    const RECT plain = paint(stars);
    // The real text "abc" must take exactly the width of three literal stars; letters showing
    // through would normally differ. The next check rules out two blank pictures passing as equal.
    EXPECT_EQ(masked.right - masked.left, plain.right - plain.left);
    EXPECT_GT(masked.right - masked.left, 0);
}

TEST_F(DuiEditUiTest, TheTipShowsInTheHintColourOnlyWhileEmpty) {
    CDuiEdit* edit = LoadEdit(L"tip=\"請輸入代號\" crtip=\"FF0000\"");
    auto redPixels = [&] {
        test::PixelCanvas canvas(400, 100);
        Paint(edit, canvas);
        // The thresholds are loose enough to count the softened edges of red glyphs, while black
        // or grey text cannot pass them.
        return canvas.Count(RECT{0, 0, 400, 100}, [](std::uint32_t p) {
            return ((p >> 16) & 0xFF) > 0xC0 && ((p >> 8) & 0xFF) < 0x60 && (p & 0xFF) < 0x60;
        });
    };
    EXPECT_GT(redPixels(), 10);
    edit->SetTitle(L"2330");
    EXPECT_EQ(redPixels(), 0);
}

TEST_F(DuiEditUiTest, AReadOnlyEditOnlyChangesStatesAndReports) {
    CDuiEdit* edit = LoadEdit(L"readonly=\"true\"");
    Display().Click(Screen(50, 25));
    // Neither the click nor the focus given directly brings up a native edit, yet the click still
    // reports two mouse events.
    EXPECT_EQ(edit->GetEditWnd(), nullptr);
    Focus(edit);
    EXPECT_EQ(edit->GetEditWnd(), nullptr);
    EXPECT_EQ(Count(MSG_EDIT_MOUSE), 2);
}

TEST_F(DuiEditUiTest, ImageStripsAreCutIntoFramesBySize) {
    struct Case {
        int width;
        int height;
        bool click;
        SIZE frame;
    };
    // A strip 120 wide is cut in four (30 each), one 40 wide in two (20 each), and a square one
    // stays a single frame. With smallImg-click the 40 wide image is kept whole.
    const Case cases[] = {
        {120, 20, false, {30, 20}},
        {40, 20, false, {20, 20}},
        {20, 20, false, {20, 20}},
        {40, 20, true, {40, 20}},
    };
    for (const Case& c : cases) {
        // The same file is overwritten for each row, so it must be written before the edit is
        // loaded and reads its size.
        m_folder.Write("skins/small.png", test::AsString(test::MakeSolidPng(c.width, c.height, 0xFF336699u)));
        FreshDialog();
        CDuiEdit* edit = LoadEdit(std::wstring(c.click ? L"smallImg-click=\"true\" " : L"") +
                                  L"small-image=\"skins\\small.png\"");
        EXPECT_EQ(edit->GetSmallImageSize().cx, c.frame.cx) << c.width;
        EXPECT_EQ(edit->GetSmallImageSize().cy, c.frame.cy) << c.width;
    }
}

TEST_F(DuiEditUiTest, ClickingTheSmallImageTogglesTheActiveFlag) {
    m_folder.Write("skins/eye.png", test::AsString(test::MakeSolidPng(80, 20, 0xFF336699u)));
    CDuiEdit* edit = LoadEdit(L"tabstop=\"false\" password=\"true\" small-image=\"skins\\eye.png\"");
    // The image sits at the right end of the edit: 210 less a margin of 2 less half of a 20 wide
    // frame (80 / 4) gives x = 198.
    const POINT eye = Screen(210 - 2 - 10, 25);
    Display().Click(eye);
    EXPECT_TRUE(edit->IsActive());
    EXPECT_EQ(edit->GetImageState(), enBSDown);
    // Without the pause the second click could be taken for a double click, whose message the
    // window handler does not pass on.
    Display().AdvanceTime(1000);
    Display().Click(eye);
    EXPECT_FALSE(edit->IsActive());
    EXPECT_EQ(edit->GetImageState(), enBSHover);
    int smallDowns = 0;
    for (const auto& event : m_handler.events) {
        // Picks out the mouse events with both parameters 1; two clicks must give exactly two of
        // them.
        smallDowns += event.message == MSG_EDIT_MOUSE && event.wParam == 1 && event.lParam == 1;
    }
    EXPECT_EQ(smallDowns, 2);
}

TEST_F(DuiEditUiTest, MovingTheEditWhileEditingRecreatesItsNativeEditAtTheNewPlace) {
    CDuiEdit* edit = LoadEdit(L"");
    Focus(edit);
    ASSERT_NE(edit->GetEditWnd(), nullptr);
    // Moving the control drops its native edit instead of shifting it; the next focus creates one
    // at the new place.
    edit->SetControlRect(10, 100, 210, 130);
    EXPECT_EQ(edit->GetEditWnd(), nullptr);
    Focus(edit);
    RECT box;
    GetWindowRect(edit->GetEditWnd()->GetSafeHwnd(), &box);
    // The native edit may be inset in the control, so its top is compared with "at least". kTop
    // turns the client position 100 into a screen one.
    EXPECT_GE(box.top, kTop + 100);
}

TEST_F(DuiEditUiTest, AFirstBackColourBringsTheColourKindOfNativeEdit) {
    CDuiEdit* edit = LoadEdit(L"");
    Focus(edit);
    ASSERT_NE(edit->GetEditWnd(), nullptr);
    EXPECT_EQ(dynamic_cast<CColorEdit*>(edit->GetEditWnd()), nullptr);
    // The native edit already up is of the plain kind and cannot become a CColorEdit, so setting
    // the colour discards it and the next focus creates the other kind.
    edit->SetBackColor(0x00FFFFFFu);  // transparent white
    EXPECT_EQ(edit->GetEditWnd(), nullptr);
    Focus(edit);
    auto* colored = dynamic_cast<CColorEdit*>(edit->GetEditWnd());
    ASSERT_NE(colored, nullptr);
    EXPECT_TRUE(colored->IsTransparent());

    // Its colours: a transparent background mode, and still the back colour's brush.
    HDC dc = GetDC(colored->GetSafeHwnd());
    // Called as the parent would on WM_CTLCOLOREDIT. The same brush handle must come back from
    // GetBrush, and the background mode is read before the DC is released.
    const HBRUSH brush = colored->CtlColor(dc, CTLCOLOR_EDIT);
    EXPECT_EQ(brush, colored->GetBrush(RGB(255, 255, 255)));
    EXPECT_EQ(GetBkMode(dc), TRANSPARENT);
    ReleaseDC(colored->GetSafeHwnd(), dc);
}

TEST_F(DuiEditUiTest, LayoutStateKeepsNameAndTextInTheAnsiCodePage) {
    CDuiEdit* edit = LoadEdit(L"", L"代號");
    edit->SetTitle(L"台積電");
    rapidjson::Document document;
    document.SetObject();
    edit->SaveState(document, document.GetAllocator());
    // CP950: "代號" is A5 4E B8 B9, "台積電" A5 78 BF 6E B9 71.
    ASSERT_TRUE(document.HasMember("\xA5\x4E\xB8\xB9"));
    EXPECT_STREQ(document["\xA5\x4E\xB8\xB9"]["text"].GetString(), "\xA5\x78\xBF\x6E\xB9\x71");

    // Written out and read back as the plug-ins keep it.
    rapidjson::Document restored;
    // A round trip through text: the code page bytes must survive writing and parsing unchanged.
    restored.Parse(testsupport::Compact(document).c_str());
    ASSERT_FALSE(restored.HasParseError());
    // Blanked, so the text checked below can only come from LoadState.
    edit->SetTitle(L"");
    edit->LoadState(restored);
    EXPECT_EQ(std::wstring(edit->GetTitle().GetString()), L"台積電");
}

TEST_F(DuiEditUiTest, FocusHighlightEditShowsItsNativeEditWithFocus) {
    // The layout below uses fhl_edit, so the application's controls are registered before it is
    // loaded.
    DuiRegisterApplicationControls();
    m_dialog->LoadLayout(L"<layout><fhl_edit name=\"f\" pos=\"10,10,210,40\"/></layout>");
    auto* edit = dynamic_cast<CFocusHighLightEdit*>(m_dialog->Find(L"f"));
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(edit->IsClassName(L"edit"));
    EXPECT_EQ(edit->SetControlFocus(TRUE), TRUE);
    EXPECT_TRUE(edit->IsEditing());
    EXPECT_EQ(edit->GetControlState(), enBSHover);
    ASSERT_NE(edit->GetEditWnd(), nullptr);
    // Disabling while editing must also take down the native edit, not just change the state.
    edit->SetDisable(TRUE);
    EXPECT_EQ(edit->GetEditWnd(), nullptr);
    EXPECT_EQ(edit->GetControlState(), enBSDisable);
}

TEST_F(DuiEditUiTest, PicturesOfAnEditBeingEditedAndOfAPasswordField) {
    m_dialog->LoadLayout(
        L"<layout><edit name=\"a\" pos=\"10,10,260,40\" crframe=\"FF3A7BD5\" crback=\"FFFFFFFF\"/>"
        L"<edit name=\"p\" pos=\"10,60,260,90\" password=\"true\" crframe=\"FF999999\" "
        L"crback=\"FFFFFFFF\"/></layout>");
    auto* edit = dynamic_cast<CDuiEdit*>(m_dialog->Find(L"a"));
    auto* password = dynamic_cast<CDuiEdit*>(m_dialog->Find(L"p"));
    password->SetTitle(L"s3cret");
    Focus(edit);
    Display().TypeText(L"2330 台積電 買進");
    Display().KeyDown(VK_SHIFT);
    // From the end of the typed text, two steps left with Shift held select the last two
    // characters.
    for (int i = 0; i < 2; ++i) {
        Display().PressKey(VK_LEFT);
    }
    Display().KeyUp(VK_SHIFT);
    InvalidateRect(m_hwnd, nullptr, TRUE);
    const platform::Surface shot = Display().Capture(m_hwnd);
    // The selection's highlight shows inside the native edit.
    RECT box;
    // The box is in screen coordinates and the capture starts at the window's corner, so kLeft and
    // kTop are subtracted in the loops.
    GetWindowRect(edit->GetEditWnd()->GetSafeHwnd(), &box);
    int highlight = 0;
    for (int y = box.top - kTop; y < box.bottom - kTop; ++y) {
        for (int x = box.left - kLeft; x < box.right - kLeft; ++x) {
            const COLORREF c = platform::PixelToColor(shot.Pixel(x, y));
            // Matches the strong blue of the highlight. The frame colour 3A7BD5 is blue enough
            // (213) but has red 58, so it is not counted.
            highlight += GetBValue(c) > 180 && GetRValue(c) < 40;
        }
    }
    EXPECT_GT(highlight, 50);
    EXPECT_TRUE(Display().CaptureToPng(m_hwnd, "EditSelection.png"));

    // The first edit gives up the focus by hand, so the second picture shows the password field
    // alone being edited.
    edit->SetControlFocus(FALSE);
    Focus(password);
    EXPECT_TRUE(Display().CaptureToPng(m_hwnd, "EditPassword.png"));
}

}  // namespace
