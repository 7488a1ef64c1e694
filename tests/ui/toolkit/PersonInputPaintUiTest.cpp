// What a person does to a window (drags a control, hides or shows it with
// no repaint asked, uncovers the window, sets a colour or a font at run
// time): after each step the window, painted only where the steps asked,
// shows what a full repaint of the same state shows. A step that asks for
// no repaint is compared at the next one that paints.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/PaintAgreement.h"

namespace {

using testsupport::PaintCall;
using Kind = PaintCall::Kind;

class PersonInputPaintUiTest : public testsupport::PaintAgreementTest {};

const wchar_t* const kGridRows =
    LR"(<column width="60"/><column width="90"/><row><item title="Apple"/><item title="1234.5"/></row>)"
    LR"(<row><item title="Berry"/><item title="-67.25"/></row><row><item title="Cocoa"/><item title="88"/></row>)";

TEST_F(PersonInputPaintUiTest, EachStepShowsWhatAFullRepaintShows) {
    const std::vector<testsupport::PaintCase> cases = {
        {"a rectangle dragged",
         LR"(<rect name="r" pos="100,100,200,150" color="FFFF0000" drag="1"/>)",
         {{Kind::Drag, L"", 150, 125, 250, 200}}},
        {"a button dragged",
         LR"(<button name="b" pos="100,100,200,150" title="b" image="btn.png" drag="1"/>)",
         {{Kind::Drag, L"", 150, 125, 250, 200}}},
        {"a rectangle dragged inside a panel",
         LR"(<div name="d" pos="0,0,400,300"><rect name="r" pos="100,100,200,150" color="FFFF0000" drag="1"/></div>)",
         {{Kind::Drag, L"", 150, 125, 250, 200}}},
        {"a picture under a check box hidden, then the window uncovered",
         LR"(<img name="pic" pos="40,40,140,120" image="soft.png"/><chkbtn name="k" pos="20,20,200,160" title="over"/>)",
         {{Kind::SetVisible, L"pic", 0}, {Kind::Expose, L""}}},
        {"a picture loaded hidden under a check box shown, then the window uncovered",
         LR"(<img name="pic" pos="40,40,140,120" image="soft.png" show="0"/>)"
         LR"(<chkbtn name="k" pos="20,20,200,160" title="over"/>)",
         {{Kind::SetVisible, L"pic", 1}, {Kind::Expose, L""}}},
        // The box's first picture is made in the label's paint, which drew
        // only the label's place.
        {"a check box loaded hidden shown, a label over it retitled, then the window uncovered",
         LR"(<chkbtn name="k" pos="0,0,400,300" title="kkk" show="0"/><text name="t" pos="20,200,200,230" title="tee"/>)",
         {{Kind::SetVisible, L"k", 1}, {Kind::Title, L"t", 0, 0, 0, 0, L"retitled"}, {Kind::Expose, L""}}},
        {"a picture in a panel under a check box hidden, then the window uncovered",
         LR"(<div name="d" pos="30,30,160,130"><img name="pic" pos="10,10,58,46" image="soft.png"/></div>)"
         LR"(<chkbtn name="k" pos="20,20,200,160" title="over"/>)",
         {{Kind::SetVisible, L"pic", 0}, {Kind::Expose, L""}}},
        {"a picture under a check box hidden by its attribute, then the window uncovered",
         LR"(<img name="pic" pos="40,40,140,120" image="soft.png"/><chkbtn name="k" pos="20,20,200,160" title="over"/>)",
         {{Kind::Attribute, L"pic", 0, 0, 0, 0, L"show=0"}, {Kind::Expose, L""}}},
        {"a label's text colour set",
         LR"(<text name="t" pos="20,20,200,60" title="coloured text" fontname="DejaVu Sans" fontwidth="14"/>)",
         {{Kind::Attribute, L"t", 0, 0, 0, 0, L"crtext=FFFF0000"}}},
        {"a select box's frame colour set",
         LR"(<selectbox name="s" pos="20,20,200,100" col="2" row="1"><item color="FF3060C0"/><item color="FF30C060"/></selectbox>)",
         {{Kind::Attribute, L"s", 0, 0, 0, 0, L"crframe=FFFF0000"}}},
        {"a grid given the font it has",
         std::wstring(
             LR"(<gridctrl name="g" pos="20,20,300,200" row-height="24" fontname="DejaVu Sans" fontwidth="12">)") +
             kGridRows + L"</gridctrl>",
         {{Kind::Font, L"g", 12, 0}}},
    };
    ExpectEveryCaseAgrees(cases);
}

// A dragged rich edit: its text and caret go where its frame goes, so that
// what the next steps paint (keys, a new title, a control moved by or over
// it) matches the whole window.
TEST_F(PersonInputPaintUiTest, ADraggedControlMovesWithAllItsParts) {
    const std::wstring edit = LR"(<richedit name="c7" pos="47,303,203,361" drag="1" title="成交"/>)";
    const PaintCall drag{Kind::Drag, L"", 125, 332, 59, 292};
    auto row = [&](const char* name, const std::wstring& body, std::vector<PaintCall> after) {
        std::vector<PaintCall> calls{drag};
        calls.insert(calls.end(), after.begin(), after.end());
        return testsupport::PaintCase{name, body, calls, 417, 396};
    };
    const std::vector<testsupport::PaintCase> cases = {
        row("then Backspace", edit, {{Kind::Key, L"", VK_BACK}}),
        row("then Return twice", edit, {{Kind::Key, L"", VK_RETURN}, {Kind::Key, L"", VK_RETURN}}),
        row("in a tab page, then Space",
            LR"(<tabctrl name="t" pos="0,0,-0,-0" tab-height="20"><tab title="p" pos="0,0,-0,-0">)" + edit +
                L"</tab></tabctrl>",
            {{Kind::Key, L"", VK_SPACE}}),
        row("then retitled", edit, {{Kind::Title, L"c7", 0, 0, 0, 0, L"委託"}}),
        row("in a panel, then disabled by itself", LR"(<div name="d" pos="0,0,-0,-0">)" + edit + L"</div>",
            {{Kind::DisableOwn, L"c7", 1}}),
        // A rectangle and a radio button over the text's first place, each
        // moving where the frame's new place is not.
        row("then a rectangle moved off its old place",
            edit + LR"(<rect name="r" pos="50,322,100,340" color="FF3060C0"/>)",
            {{Kind::SetRect, L"r", 50, 350, 100, 368}}),
        row("then a radio button moved over it",
            edit + LR"(<radiobtn name="k" pos="60,340,160,370" title="r" group="g"/>)",
            {{Kind::SetRect, L"k", 50, 322, 150, 345}}),
    };
    ExpectEveryCaseAgrees(cases);
}

}  // namespace
