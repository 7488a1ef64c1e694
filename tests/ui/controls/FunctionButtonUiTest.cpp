// The function button: its new-item badge and the badge file it shares by
// division key, the marker bar of each look, the window layout it carries
// (a window name or a layout file, with the title and division key put in
// at the first press), its mouse-move messages, and the drag of its window
// from the toolbar onto a page area of the dialog.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/profile/Profile.h"
#include "platform/string/Encoding.h"
#include "support/ColourProbes.h"
#include "support/ControlTestDoubles.h"
#include "support/ControlWindowTest.h"
#include "support/HeadlessTest.h"
#include "support/ToolkitProgramFolder.h"
#include "ui/controls/FunctionButton.h"
#include "ui/toolkit/DlgBase.h"
#include "ui/toolkit/DuiControlFactory.h"
#include "ui/toolkit/DuiSystem.h"

using test::PixelCanvas;
using testsupport::kWhite;

namespace {

// Same value as the crline attribute that LoadButton writes, alpha included, so a canvas pixel can
// be compared with it whole.
constexpr std::uint32_t kLine = 0xFFFFE7A0u;

// Near-red test on the three colour bytes, alpha ignored. The marker colour FFE7A0 has full red
// too, but its green E7 is above the 30 limit, so the bar is never counted as badge; white fails
// the same way.
bool IsBadgeRed(std::uint32_t p) {
    return ((p >> 16) & 0xFF) > 0xE0 && ((p >> 8) & 0xFF) < 0x30 && (p & 0xFF) < 0x30;
}

// Reads the key back from the badge file itself, so a test sees what a press stored and not what
// the button remembers. A key that is absent gives an empty string, which differs from a stored
// "0".
CString BadgeValue(const wchar_t* key) {
    wchar_t buffer[64] = {};
    GetPrivateProfileStringW(L"Toolbar", key, L"", buffer, 64,
                             CFunctionButton::GetBadgeFilePath().GetString());
    return CString(buffer);
}

// Buttons loaded from layout text into a test window, over a program folder written afresh for
// each test. Tests paint into m_canvas by hand instead of reading the display, so they decide when
// a button is rendered.
class FunctionButtonUiTest : public testsupport::ControlWindowTest {
protected:
    void SetUp() override {
        ControlWindowTest::SetUp();
        m_folder.MakeFolder("USER/UPDATE");
        // dlg_missing is indexed but its file is never written. Together with a name absent from
        // the index it covers both ways a layout lookup can fail.
        m_folder.Write("xml/resource.xml", R"(<?xml version="1.0" encoding="utf-8"?>
<root><res type="xml" name="dlg_quotes" file="xml\dlg_quotes.xml"/>
<res type="xml" name="dlg_missing" file="xml\no_such_file.xml"/></root>)");
        m_folder.Write("xml/dlg_quotes.xml", "<dlg title=\"${TITLE}\" page=\"${DIV}\">報價</dlg>");
        DuiSystem::Release();
        DuiRegisterApplicationControls();
    }
    // The given attributes come after name, title, crline and pos and keep their own order, which
    // the "div" and "isnew" cases depend on. The result is null when the control is not found or
    // is of another class, so callers check it first.
    CFunctionButton* LoadButton(const std::wstring& attributes, const wchar_t* name = L"f") {
        const std::wstring layout = L"<layout><funcbtn name=\"" + std::wstring(name) +
                                    L"\" title=\"自選\" crline=\"FFFFE7A0\" pos=\"10,10,110,40\" " +
                                    attributes + L"/></layout>";
        return dynamic_cast<CFunctionButton*>(Load(layout.c_str(), name));
    }
    // Counts badge pixels inside the button's rectangle. The canvas is wiped to white first, or
    // red left by an earlier paint would be counted again.
    int BadgePixels(CFunctionButton* button) {
        m_canvas.Fill(kWhite);
        Paint(button, m_canvas);
        return m_canvas.Count(RECT{10, 10, 110, 40}, IsBadgeRed);
    }

    PixelCanvas m_canvas{400, 300, kWhite};
};

TEST_F(FunctionButtonUiTest, BadgeFollowsTheBadgeFileAndIsNewInFileOrder) {
    // Both entries must exist before the buttons load. "seen" holds 1 and hides the badge, "other"
    // holds 0 and counts like the key "fresh", which has no entry.
    WritePrivateProfileStringW(L"Toolbar", L"seen", L"1", CFunctionButton::GetBadgeFilePath().GetString());
    WritePrivateProfileStringW(L"Toolbar", L"other", L"0", CFunctionButton::GetBadgeFilePath().GetString());
    struct Case {
        const wchar_t* attributes;
        bool badge;
    };
    const Case cases[] = {
        {L"", true},
        {L"div=\"fresh\"", true},
        {L"div=\"other\"", true},
        {L"div=\"seen\"", false},
        {L"div=\"seen\" isnew=\"true\"", true},  // "isnew" after "div" wins
        {L"isnew=\"1\" div=\"seen\"", false},
        {L"isnew=\"0\"", false},
    };
    for (const Case& c : cases) {
        CFunctionButton* button = LoadButton(c.attributes);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(BadgePixels(button) > 0, c.badge) << platform::ToUtf8(c.attributes);
        // Each case loads a button of the same name, so the previous layout has to go first.
        ClearLayout();
    }
}

TEST_F(FunctionButtonUiTest, FirstPressRemembersTheBadgeForEveryButtonOfTheKey) {
    CFunctionButton* button = LoadButton(L"div=\"quotes\"");
    ASSERT_NE(button, nullptr);
    EXPECT_GT(BadgePixels(button), 0);
    Display().MoveMouse(Screen(40, 25));
    Display().Click(Screen(40, 25));
    // The press writes 1 under the division key, and that stored value is what the later button
    // "g" picks up below.
    EXPECT_EQ(BadgeValue(L"quotes"), CString(L"1"));
    EXPECT_FALSE(button->IsNew());
    // The press leaves the cached frames as they were: the badge shows until
    // the button is rendered again.
    Display().MoveMouse(Screen(300, 250));
    EXPECT_GT(BadgePixels(button), 0);
    // Drops the cached frames, so the next paint renders the button from its present state, in
    // which it is no longer new.
    button->SetUpdate(FALSE);
    EXPECT_EQ(BadgePixels(button), 0);
    // Another button of the same key, made later, starts without it.
    ClearLayout();
    // The different name keeps this button's messages apart from those of "f", which are checked
    // at the end.
    CFunctionButton* later = LoadButton(L"div=\"quotes\"", L"g");
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(BadgePixels(later), 0);
    EXPECT_EQ(MessagesOf(L"f"), (std::vector<UINT>{1, 2}));  // a text button's press and click
}

TEST_F(FunctionButtonUiTest, MarkerBarIsThreePixelsInTheNormalLookAndFillsTheOthers) {
    // The badge is switched off so that it cannot cover the probed pixels.
    CFunctionButton* button = LoadButton(L"isnew=\"0\"");
    ASSERT_NE(button, nullptr);
    struct Step {
        const char* what;
        POINT mouse;
        bool press;
        bool wholeFrame;
    };
    // The pressed step comes last because the button stays down until the release after the loop.
    const Step steps[] = {
        {"normal", {300, 250}, false, false},
        {"hover", {60, 25}, false, true},
        {"pressed", {60, 25}, true, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        Display().MoveMouse(Screen(step.mouse.x, step.mouse.y));
        if (step.press) {
            Display().PressButton(Screen(step.mouse.x, step.mouse.y));
        }
        m_canvas.Fill(kWhite);
        Paint(button, m_canvas);
        // The button starts at x = 10, so a bar of three pixels covers 10 to 12: x = 11 is inside
        // it in each look, while 14 and 105 take the line colour just when the bar fills the
        // frame.
        EXPECT_EQ(m_canvas.At(11, 25), kLine);
        EXPECT_EQ(m_canvas.At(14, 25) == kLine, step.wholeFrame);
        EXPECT_EQ(m_canvas.At(105, 25) == kLine, step.wholeFrame);
        EXPECT_EQ(m_canvas.At(105, 11), kWhite);  // the bar starts 2 pixels down
    }
    Display().ReleaseButton(Screen(60, 25));
}

TEST_F(FunctionButtonUiTest, WindowLayoutFromANameOrAFileGetsTitleAndKeyAtTheFirstPress) {
    struct Case {
        const wchar_t* xml;
        const wchar_t* loaded;
        const wchar_t* pressed;
    };
    // The "win:" prefix is cut off and the rest kept as the layout; other values are looked up in
    // the resource index and replaced by the file's text. With key k1 and title 自選,
    // "${DIV}_${TITLE}" becomes "k1_自選" at the press.
    const Case cases[] = {
        {L"win:win_quotes", L"win_quotes", L"win_quotes"},
        {L"win:${DIV}_${TITLE}", L"${DIV}_${TITLE}", L"k1_自選"},
        {L"dlg_quotes", L"<dlg title=\"${TITLE}\" page=\"${DIV}\">報價</dlg>",
         L"<dlg title=\"自選\" page=\"k1\">報價</dlg>"},
        {L"dlg_missing", L"", L""},  // no such file: the layout stays empty
        {L"not_in_index", L"", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::ToUtf8(c.xml));
        CFunctionButton* button = LoadButton(std::wstring(L"div=\"k1\" xml=\"") + c.xml + L"\"");
        ASSERT_NE(button, nullptr);
        // Before a press the placeholders are still in the text, so loading alone must not fill
        // them in.
        EXPECT_EQ(button->GetWindowXml(), CString(c.loaded));
        button->OnLButtonDown(0, CPoint(40, 25));
        button->OnLButtonUp(0, CPoint(40, 25));
        EXPECT_EQ(button->GetWindowXml(), CString(c.pressed));
        // A later title change does not reach the layout.
        button->SetTitle(L"改名");
        // The first press left no placeholders in the text, so a second one has nothing to replace
        // and the old title stays.
        button->OnLButtonDown(0, CPoint(40, 25));
        button->OnLButtonUp(0, CPoint(40, 25));
        EXPECT_EQ(button->GetWindowXml(), CString(c.pressed));
        ClearLayout();
    }
}

TEST_F(FunctionButtonUiTest, MouseMoveShowsTheTipOnceAndSendsMovesWhenAskedFor) {
    CFunctionButton* button = LoadButton(L"duimsg=\"mousemove\" tip=\"開啟報價\"");
    ASSERT_NE(button, nullptr);
    Display().MoveMouse(Screen(40, 25));
    Display().MoveMouse(Screen(50, 25));
    Display().MoveMouse(Screen(300, 250));
    Display().MoveMouse(Screen(310, 250));
    std::vector<UINT> moves;
    for (const auto& event : m_handler.events) {
        moves.push_back(event.message);
    }
    // Two moves over the button give 7 twice, the first move outside gives 8, and the second move
    // outside adds nothing.
    EXPECT_EQ(moves, (std::vector<UINT>{7, 7, 8}));
    ASSERT_EQ(m_dialog->tooltips.size(), 1u);
    EXPECT_EQ(m_dialog->tooltips[0].text, L"開啟報價");
    EXPECT_TRUE(m_dialog->tooltips[0].rect == CRect(10, 10, 110, 40));
}

TEST_F(FunctionButtonUiTest, TypeIsReadWithStringReferences) {
    m_folder.Write("xml/resource.xml",
                   R"(<?xml version="1.0"?><root><res type="str" name="SIDE" value="right"/></root>)");
    // SetUp has already registered the controls against the earlier index, so the toolkit is
    // released and set up again after the index is rewritten.
    DuiSystem::Release();
    DuiRegisterApplicationControls();
    CFunctionButton* button = LoadButton(L"type=\"[SIDE]\"");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->GetType(), CString(L"right"));
}

// ---- The drag onto a page area -----------------------------------------------------------------

// A page area that takes dropped items as split pages.
class PageArea : public CControlBase {
public:
    PageArea(HWND hwnd, CDuiObject* parent, CRect rc)
        : CControlBase(hwnd, parent, 0, rc.left, rc.top, rc.right, rc.bottom) {
        m_strName = L"layout_full";
    }
    BOOL IsDropTarget() override { return TRUE; }
    // Records the call as "page/mode" and reports success without loading anything, so a test can
    // compare the whole drop as one string.
    BOOL LoadSplitPage(const CString& page, const CString& mode) override {
        loaded.push_back(std::wstring(page.GetString()) + L"/" + mode.GetString());
        return TRUE;
    }
    std::vector<std::wstring> loaded;
};

// Uses a real toolkit dialog on the headless display, since the dialog tracks the item drag and
// the drop needs a second control as its target.
class FunctionButtonDragUiTest : public testsupport::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        Display().SetScreen(1280, 800);
        m_folder.MakeFolder("USER/UPDATE");
        m_folder.Write("xml/resource.xml", R"(<?xml version="1.0"?>
<root><res type="xml" name="dlg_item" file="xml\dlg_item.xml"/></root>)");
        m_folder.Write("xml/dlg_item.xml",
                       R"(<?xml version="1.0"?><dlg name="dlg_item" width="120" height="90"/>)");
        new DuiSystem(nullptr, nullptr, 1028, L"", 1116, 102, L"");
        m_dialog = DuiSystem::CreateDuiDialog(L"<?xml version=\"1.0\"?><dlg width=\"400\" height=\"300\"/>",
                                              nullptr, L"", FALSE);
        ASSERT_NE(m_dialog, nullptr);
        const HWND hwnd = m_dialog->GetSafeHwnd();
        m_button = new CFunctionButton(hwnd, m_dialog);
        m_button->SetAttribute(L"title", L"報價", TRUE);
        m_button->SetAttribute(L"xml", L"win:dlg_item", TRUE);
        m_button->SetAttribute(L"div", L"quotes", TRUE);
        m_button->SetAttribute(L"type", L"right", TRUE);
        m_button->SetRect(10, 10, 90, 40);
        // Lies clear of the button, which ends at x = 90 and y = 40, and leaves a strip to its
        // left where a release hits no target.
        m_page = new PageArea(hwnd, m_dialog, CRect(100, 50, 390, 290));
        m_dialog->GetBodyControls().push_back(m_button);  // the dialog deletes its body controls
        m_dialog->GetBodyControls().push_back(m_page);
        m_dialog->ShowWindow(SW_SHOW);
        Display().RunUntilIdle();
    }
    void TearDown() override {
        // The dialogs go while the headless display still exists; the base class is torn down
        // after them.
        DuiSystem::ClearDialogsAndHandlers();
        HeadlessTest::TearDown();
    }
    // Turns dialog client coordinates into the screen coordinates that the display's mouse calls
    // take.
    POINT Screen(int x, int y) {
        POINT point{x, y};
        ::ClientToScreen(m_dialog->GetSafeHwnd(), &point);
        return point;
    }

    ToolkitProgramFolder m_folder;
    CDlgBase* m_dialog = nullptr;
    CFunctionButton* m_button = nullptr;
    PageArea* m_page = nullptr;
};

TEST_F(FunctionButtonDragUiTest, DroppedOnThePageAreaItLoadsItsKeyAndType) {
    Display().MoveMouse(Screen(20, 20));
    Display().PressButton(Screen(20, 20));
    // The press alone just arms the drag; it becomes a running one through the moves that follow.
    EXPECT_TRUE(m_dialog->IsItemDragPending());
    Display().MoveMouse(Screen(60, 60));
    Display().MoveMouse(Screen(200, 150));
    EXPECT_TRUE(m_dialog->IsItemDragging());
    Display().ReleaseButton(Screen(200, 150));
    // The division key arrives as the page and the type as the mode. No window opens, since the
    // page area took the item.
    EXPECT_EQ(m_page->loaded, (std::vector<std::wstring>{L"quotes/right"}));
    EXPECT_EQ(DuiSystem::GetDuiDialogByName(L"dlg_item"), nullptr);
    // The press that began the drag still counts as the first press and stores the badge entry.
    EXPECT_EQ(BadgeValue(L"quotes"), CString(L"1"));
}

TEST_F(FunctionButtonDragUiTest, ReleasedOffEveryTargetItOpensItsWindow) {
    Display().MoveMouse(Screen(20, 20));
    Display().PressButton(Screen(20, 20));
    // x = 60 is left of the page area, which starts at 100, so the release finds no target and the
    // window named in the "xml" attribute opens.
    Display().MoveMouse(Screen(60, 250));
    Display().ReleaseButton(Screen(60, 250));
    EXPECT_TRUE(m_page->loaded.empty());
    EXPECT_NE(DuiSystem::GetDuiDialogByName(L"dlg_item"), nullptr);
}

// With no window and a plain panel as parent there is no dialog to start a drag on. The press must
// still store the badge entry and leave the button in its pressed state, 2.
TEST(FunctionButtonOutsideDialogTest, PressWithoutADialogIsAPlainPress) {
    ToolkitProgramFolder folder;
    folder.MakeFolder("USER/UPDATE");
    testsupport::TestPanel panel(nullptr, nullptr);
    CFunctionButton button(nullptr, &panel);
    button.SetAttribute(L"div", L"alone", TRUE);
    button.SetRect(0, 0, 50, 20);
    button.OnLButtonDown(0, CPoint(10, 10));
    EXPECT_EQ(BadgeValue(L"alone"), CString(L"1"));
    EXPECT_EQ(button.GetButtonState(), 2);
}

}  // namespace
