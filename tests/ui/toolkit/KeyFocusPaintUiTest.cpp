// Keys a person types after the dialog moved its focus, and text controls
// smaller than their padding: after each step the window, painted only where
// the calls and the keys asked, shows what a full repaint of the same state
// shows; and typed keys reach only the control that has the focus.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/PaintAgreement.h"
#include "ui/toolkit/ControlBaseFont.h"
#include "ui/toolkit/DlgBase.h"
#include "ui/toolkit/DuiControlFactory.h"

namespace {

using testsupport::PaintCall;
using Kind = PaintCall::Kind;

const std::wstring kEditAndCheck =
    LR"(<edit name="e" pos="40,40,240,70" image="btn.png" fontname="DejaVu Sans" fontwidth="14" title="start"/>)"
    LR"(<chkbtn name="k" pos="40,120,200,150" title="check"/>)";

// A control of the tag 8 pixels wide, with a light title far wider.
std::wstring NarrowTextControl(const wchar_t* tag) {
    return std::wstring(L"<") + tag +
           LR"( name="x" pos="100,100,108,140" crtext="FFE0E0E0" fontname="DejaVu Sans" fontwidth="14" )"
           LR"(title="overflowing text"/>)";
}

PaintCall NarrowMovedRight() {
    return {Kind::SetRect, L"x", 200, 100, 208, 140};
}

class KeyFocusPaintUiTest : public testsupport::PaintAgreementTest {};

TEST_F(KeyFocusPaintUiTest, EachStepShowsWhatAFullRepaintShows) {
    DuiRegisterApplicationControls();
    const std::vector<testsupport::PaintCase> cases = {
        {"typing after the focus went from an edit to a check box",
         kEditAndCheck,
         {{Kind::Focus, L"e", 1}, {Kind::Focus, L"k", 1}, {Kind::Type, L"", 0, 0, 0, 0, L"abc"}}},
        {"Backspace after the focus went from an edit to a check box",
         kEditAndCheck,
         {{Kind::Focus, L"e", 1}, {Kind::Focus, L"k", 1}, {Kind::Key, L"", VK_BACK}}},
        {"typing after the focus went from an edit to a combo box",
         kEditAndCheck + LR"(<combobox name="c" pos="40,200,240,230" title="combo"/>)",
         {{Kind::Focus, L"e", 1}, {Kind::Focus, L"c", 1}, {Kind::Type, L"", 0, 0, 0, 0, L"abc"}}},
        {"typing after the focus went from an edit to a rich edit in a tab page",
         kEditAndCheck + LR"(<tabctrl name="t" pos="20,160,400,300" tab-height="20" item-width="54">)"
                         LR"(<tab title="a" pos="0,20,-0,-0"><richedit name="r" pos="10,10,300,60"/></tab>)"
                         LR"(</tabctrl>)",
         {{Kind::Focus, L"e", 1}, {Kind::Focus, L"r", 1}, {Kind::Type, L"", 0, 0, 0, 0, L"abc"}}},
        {"typing after the focus was taken from an edit",
         kEditAndCheck,
         {{Kind::Focus, L"e", 1}, {Kind::Focus, L"e", 0}, {Kind::Type, L"", 0, 0, 0, 0, L"abc"}}},
        // Narrower than the padding around its text: the text stays inside.
        {"an edit smaller than its padding moved", NarrowTextControl(L"edit"), {NarrowMovedRight()}},
        {"a combo box smaller than its padding moved", NarrowTextControl(L"combobox"), {NarrowMovedRight()}},
        {"a scroll edit smaller than its padding moved",
         NarrowTextControl(L"scrolledit"),
         {NarrowMovedRight()}},
        {"a highlighting edit smaller than its padding moved",
         NarrowTextControl(L"fhl_edit"),
         {NarrowMovedRight()}},
        {"a date field smaller than its padding moved",
         NarrowTextControl(L"mfcdatetime"),
         {NarrowMovedRight()}},
    };
    ExpectEveryCaseAgrees(cases);
}

// What a person types after the dialog moved its focus away from an edit
// never changes the edit's text.
TEST_F(KeyFocusPaintUiTest, KeysAfterTheFocusLeftAnEditLeaveItsText) {
    struct Away {
        const char* name;
        const wchar_t* from;
        const wchar_t* to;  // empty: the focus taken from every control
    };
    // A scroll edit with text keeps its text on show when it loses the focus.
    const std::wstring body =
        kEditAndCheck +
        LR"(<scrolledit name="s" pos="40,200,240,260" fontname="DejaVu Sans" title="start"/>)";
    DuiRegisterApplicationControls();
    for (const Away& away :
         {Away{"from an edit to a check box", L"e", L"k"}, Away{"from an edit to no control", L"e", L""},
          Away{"from a scroll edit to a check box", L"s", L"k"}}) {
        SCOPED_TRACE(away.name);
        CDlgBase* dialog = OpenBody(body);
        auto* edit = dynamic_cast<CControlBaseFont*>(dialog->GetControl(away.from));
        ASSERT_NE(edit, nullptr);
        dialog->SetFocusControl(edit);
        Display().RunUntilIdle();
        dialog->SetFocusControl(*away.to != L'\0' ? dialog->GetControl(away.to) : nullptr);
        Display().RunUntilIdle();
        Display().TypeText(L"abc");
        Display().PressKey(VK_BACK);
        EXPECT_EQ(std::wstring(edit->GetTitle().GetString()), L"start");
        CloseDialog(dialog);
    }
}

}  // namespace
