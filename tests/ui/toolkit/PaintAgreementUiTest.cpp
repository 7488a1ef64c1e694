// Small fixed layouts and calls after each of which the window, painted only
// where the calls asked, shows what a full repaint of the same state shows.
// Each row is a fault a random sequence once found (see
// DifferentialPaintUiTest), shortened to the calls that show it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/window/Message.h"
#include "support/MadeUpImages.h"
#include "support/PaintAgreement.h"
#include "ui/toolkit/DlgBase.h"
#include "ui/toolkit/DrawingBudget.h"
#include "ui/toolkit/DuiSystem.h"

namespace {

using testsupport::PaintCall;
using Kind = PaintCall::Kind;
using testsupport::Compared;

std::wstring Repeated(const std::wstring& piece, int count) {
    std::wstring joined;
    for (int i = 0; i < count; ++i) {
        joined += piece;
    }
    return joined;
}

class PaintAgreementUiTest : public testsupport::PaintAgreementTest {};

TEST_F(PaintAgreementUiTest, EachStepShowsWhatAFullRepaintShows) {
    const std::vector<testsupport::PaintCase> cases = {
        {"a picture moved under a label",
         LR"(<img name="pic" pos="40,40,88,76" image="soft.png"/><text name="t")"
         LR"( pos="20,20,200,160" title="over"/>)",
         {{Kind::SetRect, L"pic", 100, 100, 148, 136}}},
        // The win-rate chart moved stored the bare rectangle: neither place
        // was asked to repaint, and its picture kept what lay behind its old
        // place.
        {"a win-rate chart moved and shrunk",
         LR"(<main_force_invest_prefer_win_rate name="w" pos="349,149,383,275"/>)",
         {{Kind::SetRect, L"w", 262, 274, 331, 366}}},
        {"a win-rate chart moved, its size kept",
         LR"(<main_force_invest_prefer_win_rate name="w" pos="40,40,200,160"/>)",
         {{Kind::SetRect, L"w", 120, 100, 280, 220}}},
        {"a win-rate chart moved off its place",
         LR"(<main_force_invest_prefer_win_rate name="w" pos="293,138,477,287"/>)",
         {{Kind::SetRect, L"w", 295, 118, 372, 155}}},
        {"a win-rate chart grown past the window",
         LR"(<main_force_invest_prefer_win_rate name="w" pos="54,272,122,379" image="soft.png"/>)",
         {{Kind::SetRect, L"w", -462, -157, 551, 473}}},
        {"a win-rate chart placed by its position attribute",
         LR"(<main_force_invest_prefer_win_rate name="w" pos="352,295,510,370" crback="A0000000"/>)",
         {{Kind::SetPos, L"w", 0, 0, 0, 0, L"82,53,128,120"}}},
        // Setting the value a box has leaves its hover look: the look
        // changes, so the box is drawn again.
        {"a check box under the mouse set to the value it has",
         LR"(<chkbtn name="k" pos="20,20,200,60" title="k" image="check.png"/>)",
         {{Kind::MouseMove, L"", 30, 40}, {Kind::Check, L"k", 0}}},
        {"a radio button under the mouse set to the value it has",
         LR"(<radiobtn name="r" pos="20,20,200,60" group="g" title="r" image="check.png"/>)",
         {{Kind::MouseMove, L"", 30, 40}, {Kind::Check, L"r", 0}}},
        {"a checked radio button under the mouse set again",
         LR"(<radiobtn name="r" pos="20,20,200,60" group="g" title="r" image="check.png" check="true"/>)",
         {{Kind::MouseMove, L"", 30, 40}, {Kind::Check, L"r", 1}}},
        // A change inside a panel reaches the controls drawn over the panel.
        {"a title changed inside a panel under a check box",
         LR"(<div name="d" pos="10,10,300,200"><text name="t" pos="10,10,200,60" title="before"/></div>)"
         LR"(<chkbtn name="k" pos="0,0,260,120" title="over"/>)",
         {{Kind::Title, L"t", 0, 0, 0, 0, L"after, and longer"}}},
        {"a rectangle moved inside a scrolled panel under a grid",
         LR"(<div name="c7" pos="119,127,306,180" virtual-height="582"><img name="c8")"
         LR"( pos="25,11,57,43" image="soft.png"/>)"
         LR"(<rect name="c10" pos="96,74,152,210" color="FFC03030"/></div>)"
         LR"(<gridctrl name="c12" pos="77,51,261,192" row-height="24"><column width="60"/><column)"
         LR"( width="70"/>)"
         LR"(<row><item title="x"/><item title="347"/></row><row><item title="x"/><item title="313"/></row>)"
         LR"(<row><item title="x"/><item title="847"/></row><row><item title="x"/><item title="880"/></row>)"
         LR"(<row><item title="x"/><item title="676"/></row><row><item title="x"/><item)"
         LR"( title="54"/></row></gridctrl>)",
         {{Kind::SetPos, L"c10", 0, 0, 0, 0, L"17,28,140,67"}}},
        // Tabs wider together than their control are cut at its edge.
        {"a tab past its control's edge selected",
         LR"(<tabctrl name="t" pos="58,126,257,163" tab-height="20" item-width="54"><tab)"
         LR"( title="a" pos="0,20,-0,-0"/>)"
         LR"(<tab title="b" pos="0,20,-0,-0"/><tab title="c" pos="0,20,-0,-0"/><tab title="d")"
         LR"( pos="0,20,-0,-0"/></tabctrl>)",
         {{Kind::SelectTab, L"t", 3}}},
        // A click that gives the focus shows the focus frame.
        {"a button clicked",
         LR"(<button name="b" pos="20,20,180,70" title="b" image="btn.png"/>)",
         {{Kind::Click, L"", 60, 40}}},
        {"a checked check box clicked",
         LR"(<chkbtn name="k" pos="20,20,200,60" title="k" image="check.png" check="true"/>)",
         {{Kind::Click, L"", 30, 40}}},
        // The pointer over a checked box already: the press leaves the frame
        // as it is and shows the focus frame.
        {"a checked radio button pressed under the pointer",
         LR"(<radiobtn name="r" pos="194,125,322,226" group="g1" title="確定"/>)",
         {{Kind::Check, L"r", 1}, {Kind::MouseMove, L"", 225, 192}, {Kind::Click, L"", 225, 192}}},
        // A panel's scroll bar is drawn over its children: a child moved
        // under the bar renders the bar again.
        {"a child moved under a panel's scroll bar",
         LR"(<div name="c13" pos="188,216,302,338" virtual-height="460">)"
         LR"(<radiobtn name="c14" pos="55,99,108,203" group="g0" title="x" image="check.png"/>)"
         LR"(<rect name="c15" pos="6,88,39,118" color="FF3060C0"/></div>)",
         {{Kind::SetPos, L"c15", 0, 0, 0, 0, L"-150,-34,-5,-5"}}},
        {"a button moved into a panel under its scroll bar",
         LR"(<div name="c7" pos="44,194,126,266" virtual-height="531">)"
         LR"(<text name="c8" pos="79,9,104,84" title="x" crtext="FFC03030" single-line="0"/></div>)"
         LR"(<button name="c10" pos="226,267,281,376" title="b" image="btn.png"/>)",
         {{Kind::Reparent, L"c10", 56, 5, 113, 64, L"c7"}}},
        // A scrolled panel's bars take the paint's own rectangle: drawn whole
        // in a paint of a part, a bar's picture kept black beyond that part.
        {"a scrolled panel shown again, then a paint of a part over its bar",
         LR"(<div name="p" pos="0,0,200,200" scroll="1" virtual-height="600">)"
         LR"(<text name="c" pos="10,10,100,30" title="a"/></div><text name="t1")"
         LR"( pos="150,0,250,20" title="b"/>)",
         {{Kind::SetVisible, L"p", 0},
          {Kind::SetVisible, L"p", 1},
          {Kind::Title, L"t1", 0, 0, 0, 0, L"x"},
          {Kind::Title, L"c", 0, 0, 0, 0, L"z"}},
         400,
         300,
         Compared::kLastStep},
        {"a colour set inside a paint of a part, on a child over a scrolled panel's bar",
         LR"(<div name="p" pos="0,0,200,200" scroll="1" virtual-height="600">)"
         LR"(<text name="c" pos="120,40,200,90" title="a"/></div>)",
         {{Kind::PaintAttribute, L"c", 150, 0, 250, 20, L"crtext=FFC03030"}},
         400,
         300},
        {"a colour set inside a paint of a part of a trade history chart's bar",
         LR"(<tradestrategy_buysell_history name="h" pos="0,0,300,200" virtual-height="600"/>)",
         {{Kind::PaintAttribute, L"h", 250, 0, 350, 20, L"crtext=FFC03030"}},
         400,
         300},
        {"a colour set inside a paint of a part of a slider pane's bar",
         LR"(<slider_pane name="s" pos="0,0,200,200" virtual-height="600" scroll="1">)"
         LR"(<div name="template" pos="0,0,-0,50"/></slider_pane>)",
         {{Kind::PaintAttribute, L"s", 150, 0, 250, 20, L"crtext=FFC03030"}},
         400,
         300},
        // A picture left undrawn under an opaque one: a picture drawn between
        // them keeps what lies beneath it, so it shows the one left undrawn
        // once the cover goes.
        {"an opaque picture hidden over a picture it covered, a soft one between them",
         LR"(<img name="a" pos="20,20,120,100" image="skins\flag.png" mode="tile"/>)"
         LR"(<img name="b" pos="60,40,160,120" image="soft.png" mode="tile"/>)"
         LR"(<img name="c" pos="10,10,130,110" image="btn.png" mode="tile"/>)",
         {{Kind::Show, L"c", 0}}},
        // A control that shows a change of its own look by invalidating its
        // place: the controls drawn over it render again over the new look.
        {"a check box disabled under a label",
         LR"(<chkbtn name="k" pos="20,20,200,60" title="k" image="check.png"/>)"
         LR"(<text name="t" pos="10,10,240,100" title="over" crtext="FFC03030"/>)",
         {{Kind::DisableOwn, L"k", 1}}},
        {"a radio button disabled under a label",
         LR"(<radiobtn name="r" pos="20,20,200,60" group="g" title="r" image="check.png" check="true"/>)"
         LR"(<text name="t" pos="10,10,240,100" title="over" crtext="FFC03030"/>)",
         {{Kind::DisableOwn, L"r", 1}}},
        {"an edit disabled under a check box",
         LR"(<edit name="e" pos="20,20,220,60" image="btn.png" title="text"/>)"
         LR"(<chkbtn name="k" pos="10,10,240,100" title="over"/>)",
         {{Kind::DisableOwn, L"e", 1}}},
        {"an edit given the focus under a check box",
         LR"(<edit name="e" pos="20,20,220,60" image="btn.png" title="text"/>)"
         LR"(<chkbtn name="k" pos="10,10,240,100" title="over"/>)",
         {{Kind::Focus, L"e", 1}}},
        {"a combo box disabled under a check box",
         LR"(<combobox name="c" pos="20,20,220,60" image="btn.png" title="text"/>)"
         LR"(<chkbtn name="k" pos="10,10,240,100" title="over"/>)",
         {{Kind::DisableOwn, L"c", 1}}},
        {"an edit in a scrolled panel disabled under a check box",
         LR"(<div name="d" pos="10,10,260,160" virtual-height="400">)"
         LR"(<edit name="e" pos="10,80,200,120" image="btn.png" title="text"/></div>)"
         LR"(<chkbtn name="k" pos="0,0,250,120" title="over"/>)",
         {{Kind::ScrollTo, L"d", 60}, {Kind::DisableOwn, L"e", 1}}},
        // In a popup too: the menu's rows drawn over a control that shows a
        // change of its own look render again over the new look.
        {"an edit in a popup menu disabled under the menu's rows",
         L"",
         {{Kind::OpenMenu, L"", 245, 279, 0, 0,
           LR"(<menu width="183" height="159"><edit name="e" pos="57,6,89,57" title="A long label" image="btn.png"/>)"
           LR"(<menuitem title="x"/><item title="y"/></menu>)"},
          {Kind::DisableOwn, L"e", 1}}},
        {"a combo box in a popup menu disabled under the menu's rows",
         L"",
         {{Kind::OpenMenu, L"", 140, 230, 0, 0,
           LR"(<menu width="173" height="61"><combobox name="c" pos="4,53,5,72" title="x" image="btn.png">)"
           LR"(<item name="a" value="a"/></combobox><menuitem title="x"/><item title="y"/></menu>)"},
          {Kind::DisableOwn, L"c", 1}}},
        // A tree places the controls its rows hold at its paint, in their
        // row's place: a control given a position of its own asks for the
        // place it will be drawn at, or that paint leaves a part undrawn.
        {"a control a tree row holds given a position taller than its row",
         LR"(<treectrl name="t" pos="38,43,154,190" row-height="24"><column width="100"/>)"
         LR"(<node id="n1"><item title="x"><area name="a" pos="44,10,72,21" color="80FFFFFF"/></item></node>)"
         LR"(</treectrl>)",
         {{Kind::SetPos, L"a", 0, 0, 0, 0, L"27,28,123,60"}}},
        {"a rich edit a tree row holds dragged by a person",
         LR"(<treectrl name="t" pos="5,22,47,134" row-height="17"><column width="100"/><node)"
         LR"( id="n2"><item title="確定">)"
         LR"(<richedit name="r" pos="-37,-22,-10,-10" title="外資連續買超 成交量放大 今日收盤上漲三檔"/></item>)"
         LR"(<node id="m2"><item title="x"/></node></node><node id="n1"><item title="外資連續買超 成交量放大 今日收盤上漲三檔">)"
         LR"(<a_date name="d" pos="23,9,53,21"></a_date></item><node id="m1"><item)"
         LR"( title="確定"/></node></node></treectrl>)",
         {{Kind::Drag, L"", 7, 126, 352, 175}, {Kind::DragBy, L"r", -39, 25}}},
        // A stacking panel lays its child out zero wide: an empty rectangle
        // shows nothing, in a paint of the whole as in a paint of a part.
        {"a window grown, a framed rich edit laid out zero wide in a stacking panel",
         LR"(<gridctrl name="c7" pos="232,281,355,435" row-height="21"><column width="60"/>)"
         LR"(<column width="70"/><row><item title="外資連續買超 成交量放大 今日收盤上漲三檔"></item><item title="515">)"
         LR"(</item></row><row><item title="確定">)"
         LR"(<area name="c8" pos="15,5,29,17" color="80FFFFFF" begin-transparent="2" end-transparent="1"/>)"
         LR"(</item><item title="588"></item></row><row><item title="確定"></item><item title="290">)"
         LR"(<years name="c9" pos="12,2,30,14" end-year="2010" item-per-row="4" item-width="22")"
         LR"( item-height="19"/>)"
         LR"(</item></row><row><item title="x"></item><item title="691">)"
         LR"(<text name="c10" pos="21,6,49,18" title="確定" crtext="FFE0C040"/></item></row></gridctrl>)"
         LR"(<stackitem_panel name="c28" pos="119,205,303,292">)"
         LR"(<richedit name="c29" pos="21,24,73,62" image="soft.png"/></stackitem_panel>)",
         {{Kind::Resize, L"", 439, 380}}},
        // A rich edit narrower than its small image drew the image past its
        // left edge, where a paint of its place alone left it.
        {"a rich edit with a small image made narrower than the image",
         LR"(<richedit name="r" pos="-80,-131,-10,-10" title="A long label that wraps over several lines of its box")"
         LR"( drag="1"/>)",
         {{Kind::Setter, L"r", 280, 287, 71, 95, L"SetSmallImage|第 3 列 long cell text"},
          {Kind::SetRect, L"r", 51, 102, 61, 131}}},
        // A control of a popup hidden without a repaint: the popup shows it
        // until the window system has the popup painted again.
        {"a control of a popup hidden without a repaint, then everything exposed",
         L"",
         {{Kind::OpenMenu, L"", 179, 242, 0, 0,
           LR"(<menu width="153" height="164"><rect name="r" pos="-188,-70,617,712" color="10FFFFFF")"
           LR"( crframe="A0000000"/><menuitem title="確定"/><item title="y"/></menu>)"},
          {Kind::SetVisible, L"r"},
          {Kind::Expose, L""}}},
        // Hidden by the tree where it did not fit its row, a control given a
        // position that fits stayed hidden until the tree painted for
        // another reason.
        {"a control a tree row hides given a position that fits the row",
         LR"(<treectrl name="t" pos="34,185,66,204" row-height="15"><column width="100"/><node id="n1"><item title="確定">)"
         LR"(<line name="l" pos="-282,-202,794,815" color="80FFFFFF" crframe="10FFFFFF" crline="40E03080"/>)"
         LR"(</item></node></treectrl>)",
         {{Kind::SetRect, L"t", 11, 286, 118, 316}, {Kind::SetPos, L"l", 0, 0, 0, 0, L"-90,-25,-5,-5"}}},
        // Window-sized pictures, more than the window kept, painted a part at
        // a time: a picture made in a paint of a part holds only what that
        // paint drew.
        {"a small check box repainted under window-sized check boxes",
         LR"(<chkbtn name="a" pos="0,0,800,600" title="aaa"/><chkbtn name="b" pos="0,0,800,300")"
         LR"( title="bbb"/>)"
         LR"(<chkbtn name="d" pos="50,500,150,530" title="dee"/>)",
         {{Kind::Show, L"b", 0}, {Kind::Invalidate, L"d"}},
         800,
         600,
         Compared::kLastStep},
        {"a label retitled under window-sized check boxes",
         LR"(<chkbtn name="a" pos="0,0,800,600" title="aaa"/><chkbtn name="b" pos="0,0,800,300")"
         LR"( title="bbb"/>)"
         LR"(<text name="t" pos="50,500,350,530" title="tee"/>)",
         {{Kind::Show, L"b", 0}, {Kind::Title, L"t", 0, 0, 0, 0, L"retitled, longer"}},
         800,
         600,
         Compared::kLastStep},
        // Its kept picture drawn again: the translucent background blended
        // over the last draw's showed darker each time.
        // Taken out of the grid or the tree and deleted, the control stayed
        // in its cell's or row's list: the next paint placed the deleted
        // control.
        {"a control a grid cell holds, deleted, and the grid painted",
         LR"(<gridctrl name="g" pos="10,10,300,200" row-height="24"><column width="90"/>)"
         LR"(<row><item title="x"><button name="b" pos="0,0,-0,-0" title="b"/></item></row></gridctrl>)",
         {{Kind::Delete, L"b"}, {Kind::Invalidate, L"g"}, {Kind::Expose, L""}}},
        {"a control a tree row holds, deleted, and the tree painted",
         LR"(<treectrl name="t" pos="10,10,300,200" row-height="24"><column width="100"/>)"
         LR"(<node id="n1"><item title="x"><button name="b" pos="0,0,-0,-0")"
         LR"( title="b"/></item></node></treectrl>)",
         {{Kind::Delete, L"b"}, {Kind::Invalidate, L"t"}, {Kind::Expose, L""}}},
        {"a quote row with a translucent background drawn again",
         LR"(<flashorder_quotedetail_item name="q" pos="10,10,200,60" crback="40E03080" text="x"/>)",
         {{Kind::Invalidate, L"q"}, {Kind::Invalidate, L"q"}}},
        {"a combo box lower than its font given a larger font",
         LR"(<combobox name="c7" pos="5,281,54,289" title="ราคาปิด ปริมาณการซื้อขาย ตลาดหุ้น" image="btn.png">)"
         LR"(<item name="a" value="a"/><item name="b" value="b"/></combobox>)",
         {{Kind::Font, L"c7", 18, 2, 0, 0}},
         420,
         320},
    };
    ExpectEveryCaseAgrees(cases);
}

// Where a small window keeps no more than eight client areas of pictures,
// so that the window lets go of pictures between paints.
TEST_F(PaintAgreementUiTest, EachStepUnderASmallBudgetShowsWhatAFullRepaintShows) {
    const CDrawingBudget::ScopedNoLeastForTesting smallBudget;
    const std::vector<testsupport::PaintCase> cases = {
        // A styled button's picture is the strip drawn from its components:
        // an image file given to it deleted the strip from under the
        // budget's entry, and the button showed no lock until the window
        // let go of that entry and the strip was drawn again.
        {"a styled button given an image file, then a check box over it clicked",
         LR"(<chkbtn name="c37" pos="0,0,-0,-0" title="x" image="check.png"/>)"
         LR"(<slider name="c39" pos="0,0,-0,-0" img-back="skins\flag.png" img-fore="soft.png")"
         LR"( img-thumb="check.png" thumb-top="12" slider-height="6" head-len="2"/>)"
         LR"(<funcbtn name="c38" pos="0,0,-0,-0" title="外資連續買超 成交量放大 今日收盤上漲三檔" crline="FFFFB600"/>)"
         LR"(<tabctrl name="c22" pos="93,234,176,373" tab-height="20" item-width="36">)"
         LR"(<tab title="自選股" pos="0,20,-0,-0">)"
         LR"(<lock_button name="c23" pos="46,61,105,105" value="80" crback="A0000000" title="x">)"
         LR"(</lock_button></tab><tab title="x" pos="0,20,-0,-0">)"
         LR"(<circle name="c24" pos="59,90,118,120" color="C0A040E0" crframe="FF30A050"/></tab>)"
         LR"(<tab title="外資連" pos="0,20,-0,-0"><selectbox name="c25" pos="38,70,82,87" row="1" col="3">)"
         LR"(<item color="3060C0"/><item color="F0F0F0"/><item color="FFFFFF"/></selectbox></tab>)"
         LR"(<tab title="A l" pos="0,20,-0,-0">)"
         LR"(<radiobtn name="c26" pos="56,20,100,51" group="g1" title="確定" image="check.png"/></tab>)"
         LR"(</tabctrl>)"
         LR"(<chkbtn name="c34" pos="0,0,-0,-0")"
         LR"( title="A long label that wraps over several lines of its box" image="check.png"/>)",
         {{Kind::Click, L"", 48, 8},
          {Kind::Setter, L"c23", 384, 26, 39, 74, L"SetImage|第 3 列 long cell text"},
          {Kind::Click, L"", 7, 27}}},
    };
    ExpectEveryCaseAgrees(cases);
}

// Setters a program calls to change what a control draws: each marks the
// control for the next paint, as the attribute of the same name does, or the
// control's kept picture went on showing the old look. The number picks the
// picture (0 "btn.png", 1 "check.png", 2 "soft.png", 3 "skins\flag.png",
// 4 none) or the colour (0 "FFC03030", 3 "FFE0C040").
TEST_F(PaintAgreementUiTest, ASetterThatChangesTheLookShowsTheNewLook) {
    const std::wstring progress =
        LR"(<progress name="p" pos="53,217,246,335" value="82" max-value="100" img-back="skins\flag.png")"
        LR"( img-fore="soft.png"/>)";
    const std::wstring slider =
        LR"(<slider name="s" pos="20,20,300,60" value="40" img-back="skins\flag.png" img-fore="soft.png")"
        LR"( img-thumb="check.png" thumb-top="12" slider-height="6" head-len="2"/>)";
    const std::wstring list =
        LR"(<listctrl name="l" pos="20,20,200,120" row-height="20">)"
        LR"(<row title="a" check="1"/><row title="b" check="0"/><row title="c"/></listctrl>)";
    const std::wstring tree =
        LR"(<treectrl name="t" pos="20,20,200,140" row-height="20"><column width="120"/>)"
        LR"(<node id="n1" check="1"><item title="a"/><node id="m1" check="0"><item title="b"/></node></node>)"
        LR"(<node id="n2"><item collapse="1"/><node id="m2"><item title="c"/></node></node></treectrl>)";
    const std::vector<testsupport::PaintCase> cases = {
        {"a progress bar given another fore image",
         progress,
         {{Kind::Setter, L"p", 0, 0, 0, 0, L"SetForeImage"}}},
        {"a progress bar given another back image",
         progress,
         {{Kind::Setter, L"p", 0, 0, 0, 0, L"SetBackImage"}}},
        {"a slider given another back image", slider, {{Kind::Setter, L"s", 0, 0, 0, 0, L"SetBackImage"}}},
        {"a slider given another fore image", slider, {{Kind::Setter, L"s", 0, 0, 0, 0, L"SetForeImage"}}},
        {"a slider given another thumb image", slider, {{Kind::Setter, L"s", 0, 0, 0, 0, L"SetThumbImage"}}},
        {"a button given an icon",
         LR"(<button name="b" pos="291,130,334,176" title="x"/>)",
         {{Kind::Setter, L"b", 0, 0, 0, 0, L"SetButtonImage"}}},
        {"a button partly outside the window given another icon",
         LR"(<button name="b" pos="-174,-80,-10,-10" title="x" image="btn.png"/>)",
         {{Kind::Setter, L"b", 2, 0, 0, 0, L"SetButtonImage"}}},
        {"a rich edit given a small image",
         LR"(<richedit name="r" pos="52,227,132,311" title="x"/>)",
         {{Kind::Setter, L"r", 3, 0, 0, 0, L"SetSmallImage"}}},
        {"a rich edit given a left image",
         LR"(<richedit name="r" pos="52,227,132,311" title="x"/>)",
         {{Kind::Setter, L"r", 3, 0, 0, 0, L"SetLeftImage"}}},
        {"an edit given a left image",
         LR"(<edit name="e" pos="40,40,240,80" title="x"/>)",
         {{Kind::Setter, L"e", 2, 0, 0, 0, L"SetLeftImage"}}},
        {"an edit given a right image",
         LR"(<edit name="e" pos="40,40,240,80" title="x"/>)",
         {{Kind::Setter, L"e", 2, 0, 0, 0, L"SetRightImage"}}},
        {"a rectangle given a frame colour",
         LR"(<rect name="r" pos="242,168,374,228" color="FFC03030"/>)",
         {{Kind::Setter, L"r", 3, 0, 0, 0, L"SetFrameColor"}}},
        {"a framed rectangle given another frame colour",
         LR"(<rect name="r" pos="367,33,403,106" color="FF3060C0" crframe="FF202020"/>)",
         {{Kind::Setter, L"r", 0, 0, 0, 0, L"SetFrameColor"}}},
        {"a check box in a font of its own given a shorter title through its markup setter",
         LR"(<chkbtn name="k" pos="20,20,200,87" title="A long label that wraps over several lines of its box")"
         LR"( image="check.png"/>)",
         {{Kind::Font, L"k", 14, 3}, {Kind::Setter, L"k", 0, 0, 0, 0, L"SetTitleMarkup|x"}}},
        {"a label given a font of the font table",
         LR"(<text name="t" pos="20,20,300,80" title="台積電 2330"/>)",
         {{Kind::Setter, L"t", 1, 0, 0, 0, L"SetFontByName"}}},
        {"a list given a separator image", list, {{Kind::Setter, L"l", 3, 0, 0, 0, L"SetSepImage"}}},
        {"a list with check boxes given a check strip",
         list,
         {{Kind::Setter, L"l", 1, 0, 0, 0, L"SetCheckImage"}}},
        {"a tree given a toggle strip", tree, {{Kind::Setter, L"t", 3, 0, 0, 0, L"SetToggleImage"}}},
        {"a tree given a separator image", tree, {{Kind::Setter, L"t", 3, 0, 0, 0, L"SetSepImage"}}},
        {"a tree with check boxes given a check strip",
         tree,
         {{Kind::Setter, L"t", 1, 0, 0, 0, L"SetCheckImage"}}},
        {"a tree with a toggle item given a collapse strip",
         tree,
         {{Kind::Setter, L"t", 1, 0, 0, 0, L"SetCollapseImage"}}},
        // Images larger than the control stay within it.
        {"a rich edit lower than the left image it is given",
         LR"(<richedit name="r" pos="384,174,436,189" title="x"/>)",
         {{Kind::Setter, L"r", 1, 0, 0, 0, L"SetLeftImage"}}},
        {"a rich edit narrower than the small image it is given",
         LR"(<richedit name="r" pos="31,113,47,211" title="x"/>)",
         {{Kind::Setter, L"r", 1, 0, 0, 0, L"SetSmallImage"}}},
    };
    // The font table's entries the font setter names.
    m_folder.Write(
        "xml/fonts.xml",
        R"(<?xml version="1.0"?><root><res type="font" name="big" font="DejaVu Sans" size="22" bold="true"/>)"
        R"(<res type="font" name="small" font="DejaVu Sans" size="9"/></root>)");
    ASSERT_TRUE(DuiSystem::Instance()->LoadResourceXml(L"fonts.xml", L""));
    ExpectEveryCaseAgrees(cases);
}

// The same for the setters that the look-setter check over the sources
// found asking no repaint (tools/check_look_setters.py).
TEST_F(PaintAgreementUiTest, ASetterTheSourceCheckFoundShowsTheNewLook) {
    const std::wstring wrapping = LR"(<text name="c14" pos="70,10,246,165" title="確定" crtext="FFC03030"/>)";
    const std::wstring grid =
        LR"(<gridctrl name="g" pos="20,20,220,140" row-height="20" crrowcurrent="FFC03030"><column width="60"/>)"
        LR"(<column width="70"/><row><item title="a"/><item title="1"/></row><row><item title="b"/>)"
        LR"(<item title="2"/></row><row><item title="c"/><item title="3"/></row></gridctrl>)";
    const std::vector<testsupport::PaintCase> cases = {
        // A wrapping title makes the label scroll once it has a bar.
        {"a wrapping label given a scroll bar image",
         wrapping,
         {{Kind::Font, L"c14", 14, 1},
          {Kind::Title, L"c14", 0, 0, 0, 0, L"換行的長標題 that wraps across the label"},
          {Kind::Setter, L"c14", 0, 0, 0, 0, L"SetScrollImage|skins\\scroll_v.png"}},
         400,
         300},
        {"a label with a scroll bar given arrow images",
         LR"(<text name="t" pos="20,20,120,60" img-scroll="skins\scroll_v.png" title="a b c d e f g h i j k l m n o p")"
         LR"( fontname="DejaVu Sans"/>)",
         {{Kind::Setter, L"t", 2, 0, 0, 0, L"SetArrowUpImage"},
          {Kind::Setter, L"t", 2, 0, 0, 0, L"SetArrowDownImage"}}},
        {"an arrow under the pointer given a hover colour",
         LR"(<arrow name="a" pos="20,20,120,80" color="FF3060C0"/>)",
         {{Kind::MouseMove, L"", 60, 50}, {Kind::Setter, L"a", 0, 0, 0, 0, L"SetHoverColor"}}},
        {"an edit given a back colour",
         LR"(<edit name="e" pos="40,40,240,80" title="x"/>)",
         {{Kind::Setter, L"e", 0, 0, 0, 0, L"SetBackColor"}}},
        {"a grid given a current row", grid, {{Kind::Setter, L"g", 2, 0, 0, 0, L"SetCurrentRow"}}},
    };
    m_folder.Write("skins/scroll_v.png",
                   test::AsString(test::MakePng(8, 40, [](int x, int y) -> std::uint32_t {
                       return (x == 0 || y % 10 == 0) ? 0xFF202020u : 0xFF80A0C0u;
                   })));
    ExpectEveryCaseAgrees(cases);
}

// A program scrolls a bar's rows, as the wheel does but without the wheel
// handler's own repaint: the container shows its content at the bar's new
// position and the bar its thumb there. The number n scrolls n % 7 - 3 rows.
TEST_F(PaintAgreementUiTest, RowsScrolledByAProgramShowWhereTheBarMovedTo) {
    const std::wstring grid =
        LR"(<gridctrl name="g" pos="251,127,447,199" row-height="18"><column width="60"/><column width="70"/>)"
        LR"(<row><item title="A long label"/><item title="259"><img name="i" pos="47,9,64,20" image="soft.png"/>)"
        LR"(</item></row><row><item title="x"/><item title="198"/></row><row><item title="x"/><item title="882"/>)"
        LR"(</row><row><item title="x"/><item title="688"/></row><row><item title="x"/><item title="737"/></row>)"
        LR"(<row><item title="x"/><item title="165"/></row></gridctrl>)";
    const std::wstring tree =
        LR"(<treectrl name="t" pos="151,249,263,325" row-height="19"><column width="100"/><node id="n3">)"
        LR"(<item title="台積電 2330"><radiobtn name="r" pos="30,10,49,22" group="g0" title="x" image="check.png"/>)"
        LR"(</item></node><node id="n2"><item title="外資連續買超"/><node id="m2"><item title="y"/></node></node>)"
        LR"(<node id="n1"><item title="確定"/><node id="m1"><item title="自選股清單"/></node></node></treectrl>)";
    const std::wstring panel =
        LR"(<div name="d" pos="14,116,141,274" virtual-height="177" scroll="1">)"
        LR"(<progress name="p" pos="89,219,132,346" value="36" max-value="100" show-text="true"/>)"
        LR"(<circle name="c" pos="83,125,121,201" color="FF3060C0" crframe="FF3060C0"/></div>)";
    const std::vector<testsupport::PaintCase> cases = {
        {"a grid's rows scrolled down", grid, {{Kind::Setter, L"g", 4, 0, 0, 0, L"ScrollRows"}}},
        {"a grid's rows scrolled down and back",
         grid,
         {{Kind::Setter, L"g", 6, 0, 0, 0, L"ScrollRows"}, {Kind::Setter, L"g", 0, 0, 0, 0, L"ScrollRows"}}},
        {"a tree's rows scrolled down", tree, {{Kind::Setter, L"t", 4, 0, 0, 0, L"ScrollRows"}}},
        {"a tree's rows scrolled under a translucent area it holds",
         LR"(<treectrl name="t" pos="288,88,390,123" row-height="24"><column width="100"/><node id="n1">)"
         LR"(<item title="自選股清單"><area name="a" pos="-33,-21,-10,-10" color="FFE0C040")"
         LR"( begin-transparent="98" end-transparent="0"/></item><node id="m1"><item title="x"/></node></node></treectrl>)",
         {{Kind::Setter, L"t", 4, 0, 0, 0, L"ScrollRows"}}},
        {"a list's rows scrolled down",
         LR"(<listctrl name="l" pos="40,40,240,100" row-height="20" crtitle="FFC03030" crsep="FFE0C040"><row title="row a"/>)"
         LR"(<row title="row b"/><row title="row c"/><row title="row d"/><row title="row e"/></listctrl>)",
         {{Kind::Setter, L"l", 4, 0, 0, 0, L"ScrollRows"}}},
        {"a scrolled panel's rows scrolled over a grid it holds",
         LR"(<div name="d" pos="80,124,261,147" virtual-height="470" scroll="1"><gridctrl name="g" pos="52,58,89,100")"
         LR"( value="27" crhover="C0F0A020" crline="8030C0F0" color="FF3060C0"></gridctrl></div>)",
         {{Kind::Setter, L"d", 5, 0, 0, 0, L"ScrollRows"}}},
        {"a scrolled panel scrolled to the end, then its rows scrolled back",
         panel,
         {{Kind::ScrollTo, L"d", 202}, {Kind::Setter, L"d", 0, 0, 0, 0, L"ScrollRows"}}},
        // Without wheel scrolling the content stays in place; the bar's
        // thumb still moves.
        {"the thumb of a panel's bar moved by rows",
         LR"(<div name="d" pos="20,20,220,220" virtual-height="900" img-scroll="soft.png" scroll-width="16">)"
         LR"(<text name="x" pos="10,10,100,30" title="a"/></div>)",
         {{Kind::Setter, L"d", 6, 0, 0, 0, L"ScrollRows"}}},
    };
    ExpectEveryCaseAgrees(cases);
}

// Numbered pieces: "row 1", "row 2"... in place of %N% (from 1).
std::wstring Numbered(const std::wstring& piece, int count) {
    std::wstring joined;
    for (int i = 1; i <= count; ++i) {
        std::wstring one = piece;
        for (std::size_t at = one.find(L"%N%"); at != std::wstring::npos; at = one.find(L"%N%")) {
            one.replace(at, 3, std::to_wstring(i));
        }
        joined += one;
    }
    return joined;
}

// A bar shows where its owner's content is, whichever way it moved: a
// person's drag of its thumb, a click on an arrow or a press on its track,
// the wheel, its rows scrolled or its position set by a program. Each owner
// follows the bar's one report of a move.
TEST_F(PaintAgreementUiTest, ABarShowsWhereItsOwnersContentIsWhicheverWayItMoved) {
    const std::wstring list =
        LR"(<listctrl name="g" pos="10,10,210,130" row-height="20" fontname="DejaVu Sans" fontwidth="12">)" +
        Numbered(LR"(<row title="row %N%" content="c %N%"/>)", 30) + L"</listctrl>";
    const std::wstring grid =
        LR"(<gridctrl name="g" pos="10,10,210,130" row-height="20"><column width="80"/><column width="90"/>)" +
        Numbered(LR"(<row><item title="row %N%"/><item title="c %N%"/></row>)", 30) + L"</gridctrl>";
    const std::wstring tree =
        LR"(<treectrl name="g" pos="10,10,210,130" row-height="20"><column width="150"/>)" +
        Numbered(LR"(<node id="n%N%"><item title="node %N%"/></node>)", 30) + L"</treectrl>";
    const std::wstring panel =
        LR"(<div name="g" pos="10,10,210,130" virtual-height="600" scroll="1" img-scroll="skins\scroll_v.png">)" +
        Numbered(LR"(<text pos="4,%N%0,180,%N%8" title="line %N%" crtext="FFE0E0E0"/>)", 9) + L"</div>";
    const std::wstring label =
        LR"(<text name="c7" pos="57,17,285,77" img-scroll="skins\scroll_v.png" title="alpha מחיר&#10; order&#10;)"
        LR"( עולם alpha (שלום) הזמנה כמות כמות שלום order שלום שלום" fontname="DejaVu Sans"/>)";
    const std::wstring cycle =
        LR"(<cycle_panel name="c" pos="20,20,240,220" scroll="1" img-scroll="skins\scroll_v.png" item-size="37">)"
        LR"(<template><text pos="4,2,140,-2"/></template></cycle_panel>)";
    const std::wstring menu =
        LR"(<menu width="150" item-height="20" max-height="120" img-scroll="skins\scroll_v.png">)" +
        Numbered(LR"(<menuitem name="m%N%" title="row %N%"/>)", 30) + L"</menu>";
    const PaintCall dragDown{Kind::Drag, L"", 205, 20, 205, 120};
    const PaintCall arrowClick{Kind::Click, L"", 205, 125};
    const PaintCall trackPress{Kind::Click, L"", 205, 100};
    const PaintCall toTop{Kind::Setter, L"g", 0, 0, 0, 0, L"ScrollRows|-1000"};
    const PaintCall setTop{Kind::Setter, L"g", 0, 0, 0, 0, L"SetScrollCurrentPos|0"};
    const std::vector<testsupport::PaintCase> cases = {
        {"a list's thumb dragged, then its rows scrolled to the top", list, {dragDown, toTop}, 400, 300},
        {"a list's track pressed three times, then its rows scrolled to the top",
         list,
         {arrowClick, arrowClick, arrowClick, toTop},
         400,
         300},
        {"a list's track pressed, then its position set to the top", list, {trackPress, setTop}, 400, 300},
        {"a list's thumb dragged, then the wheel",
         list,
         {dragDown, {Kind::Wheel, L"", 100, 60, 120}},
         400,
         300},
        {"a grid's thumb dragged, then its rows scrolled to the top", grid, {dragDown, toTop}, 400, 300},
        {"a grid's track pressed, then its position set to the top", grid, {trackPress, setTop}, 400, 300},
        {"a tree's thumb dragged, then its rows scrolled to the top", tree, {dragDown, toTop}, 400, 300},
        {"a tree's track pressed, then its position set to the top", tree, {trackPress, setTop}, 400, 300},
        {"a scrolled panel's thumb dragged, then its rows scrolled to the top",
         panel,
         {dragDown, toTop},
         400,
         300},
        {"a scrolled panel's track pressed, then the wheel",
         panel,
         {trackPress, {Kind::Wheel, L"", 100, 60, 120}},
         400,
         300},
        {"a label's rows scrolled", label, {{Kind::Setter, L"c7", 0, 0, 0, 0, L"ScrollRows|3"}}, 403, 356},
        {"a label's position set",
         label,
         {{Kind::Setter, L"c7", 0, 0, 0, 0, L"SetScrollCurrentPos|40"}},
         403,
         356},
        {"a label turned by the wheel", label, {{Kind::Wheel, L"", 150, 40, -120}}, 403, 356},
        {"a cycle panel's rows scrolled down and back",
         cycle,
         {{Kind::Setter, L"c", 100, 0, 0, 0, L"SetCycleData"},
          {Kind::Setter, L"c", 0, 0, 0, 0, L"ScrollRows|10"},
          {Kind::Setter, L"c", 0, 0, 0, 0, L"ScrollRows|-4"}},
         400,
         300},
        {"a cycle panel turned by the wheel, then its position set",
         cycle,
         {{Kind::Setter, L"c", 100, 0, 0, 0, L"SetCycleData"},
          {Kind::Wheel, L"", 100, 100, -120},
          {Kind::Setter, L"c", 0, 0, 0, 0, L"SetScrollCurrentPos|900"}},
         400,
         300},
        {"a menu's rows scrolled",
         L"",
         {{Kind::OpenMenu, L"", 20, 20, 0, 0, menu}, {Kind::Setter, L"m1", 0, 0, 0, 0, L"ScrollRows|1"}},
         400,
         300},
        {"a drop-down list's rows scrolled",
         LR"(<combobox name="cb" pos="20,20,160,44" list-height="100" img-scroll="skins\scroll_v.png">)" +
             Numbered(LR"(<item name="entry %N%" value="%N%"/>)", 30) + L"</combobox>",
         {{Kind::ClickOn, L"cb"}, {Kind::Setter, L"cb", 0, 0, 0, 0, L"ScrollRows|2"}},
         400,
         300},
        {"a menu's position set, then the wheel",
         L"",
         {{Kind::OpenMenu, L"", 20, 20, 0, 0, menu},
          {Kind::Setter, L"m1", 0, 0, 0, 0, L"SetScrollCurrentPos|200"},
          {Kind::Wheel, L"", 60, 60, -120}},
         400,
         300},
    };
    ExpectEveryCaseAgrees(cases);
}

// Ten window-sized check boxes where the window keeps eight pictures of
// its size: the two past the budget draw straight into each paint, and a
// paint of the unchanged window makes no picture at all (a cache that let
// go of what the same paint shows next made them all again every time).
TEST_F(PaintAgreementUiTest, ARepaintOfAnUnchangedWindowPastItsBudgetMakesNoPicture) {
    constexpr int kWidth = 640;
    constexpr int kHeight = 820;  // 8 x its area is the least budget, 2^22 pixels
    CDlgBase* dialog = OpenBody(Repeated(LR"(<chkbtn pos="0,0,-0,-0" title="x"/>)", 10), kWidth, kHeight);
    const HWND hwnd = dialog->GetSafeHwnd();
    Display().RunUntilIdle();
    const std::uint64_t made = CDrawingBudget::GetPicturesMade(hwnd);
    const std::int64_t kept = CDrawingBudget::GetKeptPixels(hwnd);
    EXPECT_GT(made, 0u);
    EXPECT_LE(kept, CDrawingBudget::GetLimit(std::int64_t{kWidth} * kHeight));
    for (int paint = 0; paint < 2; ++paint) {
        ::InvalidateRect(hwnd, nullptr, TRUE);
        Display().RunUntilIdle();
        EXPECT_EQ(CDrawingBudget::GetPicturesMade(hwnd), made) << "paint " << paint;
        EXPECT_EQ(CDrawingBudget::GetKeptPixels(hwnd), kept) << "paint " << paint;
    }
    const platform::Surface shown = Display().Capture(hwnd);
    dialog->ResetControlsUpdate();
    Display().RunUntilIdle();
    EXPECT_EQ(testsupport::CompareSurfaces(shown, Display().Capture(hwnd)).count, 0);
    CloseDialog(dialog);
}

// Many small buttons where the window keeps a few of their pictures: every
// button past the budget asks for room, and none of the pictures the paint
// shows may go. Room is found without stepping over them: the pictures a
// search looks at are pictures it lets go of, so a paint costs what it
// draws (stepping over every kept picture for every button made a paint
// cost buttons x pictures). The pixels stay those of a full repaint.
TEST_F(PaintAgreementUiTest, RoomIsFoundWithoutSteppingOverPicturesThatMayNotGo) {
    const CDrawingBudget::ScopedNoLeastForTesting smallBudget;
    constexpr int kWidth = 60;
    constexpr int kHeight = 40;
    CDlgBase* dialog = OpenBody(Repeated(LR"(<button pos="0,0,10,10" title="x"/>)", 600), kWidth, kHeight);
    const HWND hwnd = dialog->GetSafeHwnd();
    Display().RunUntilIdle();
    const std::uint64_t made = CDrawingBudget::GetPicturesMade(hwnd);
    ASSERT_GT(made, 0u);
    EXPECT_LE(CDrawingBudget::GetKeptPixels(hwnd), CDrawingBudget::GetLimit(std::int64_t{kWidth} * kHeight));
    // Each picture looked at was let go of, so was made first.
    EXPECT_LE(CDrawingBudget::GetRoomStepsForTesting(hwnd), made);
    const std::uint64_t steps = CDrawingBudget::GetRoomStepsForTesting(hwnd);
    ::InvalidateRect(hwnd, nullptr, TRUE);
    Display().RunUntilIdle();
    EXPECT_EQ(CDrawingBudget::GetRoomStepsForTesting(hwnd), steps);
    const platform::Surface shown = Display().Capture(hwnd);
    dialog->ResetControlsUpdate();
    Display().RunUntilIdle();
    EXPECT_EQ(testsupport::CompareSurfaces(shown, Display().Capture(hwnd)).count, 0);
    // Grown: a whole paint that shows more than the last one.
    const std::uint64_t madeBefore = CDrawingBudget::GetPicturesMade(hwnd);
    const std::uint64_t stepsBefore = CDrawingBudget::GetRoomStepsForTesting(hwnd);
    ::SetWindowPos(hwnd, nullptr, 0, 0, kWidth + 20, kHeight + 20,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    Display().RunUntilIdle();
    EXPECT_LE(CDrawingBudget::GetRoomStepsForTesting(hwnd) - stepsBefore,
              CDrawingBudget::GetPicturesMade(hwnd) - madeBefore);
    CloseDialog(dialog);
}

// Messages the thread handles until it idles, at most `limit`.
int MessagesUntilIdle(int limit) {
    int handled = 0;
    MSG msg;
    while (handled < limit && ::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        platform::ProcessMessage(&msg);
        ++handled;
    }
    return handled;
}

// Grids and trees place the controls their cells and rows hold at each paint
// of their own. Placed where they were, shown as they were, the controls ask
// for nothing: past the budget, where the container draws at every paint,
// a placement that asked for a repaint made every paint ask for the next,
// and the window never stopped painting.
TEST_F(PaintAgreementUiTest, APaintPlacingTheControlsOfCellsAndRowsAsksForNoOtherPaint) {
    const struct {
        const char* name;
        std::wstring body;
    } cases[] = {
        {"a grid cell holding a button",
         LR"(<gridctrl name="g" pos="10,10,300,200" row-height="24"><column width="90"/><column width="70"/>)"
         LR"(<row><item title="x"><button name="b" pos="0,0,-0,-0" title="b"/></item><item title="1"/></row>)"
         LR"(</gridctrl>)"},
        {"a tree row holding a button",
         LR"(<treectrl name="t" pos="10,10,300,200" row-height="24"><column width="100"/>)"
         LR"(<node id="n1"><item title="x"><button name="b" pos="0,0,-0,-0" title="b"/></item></node>)"
         LR"(</treectrl>)"},
        {"a grid cell holding a button, the grid under a translucent rectangle",
         LR"(<gridctrl name="g" pos="10,10,300,200" row-height="24"><column width="90"/>)"
         LR"(<row><item title="x"><button name="b" pos="0,0,-0,-0" title="b"/></item></row></gridctrl>)"
         LR"(<rect name="r" pos="0,0,-0,-0" color="40E03080"/>)"},
        // A stacking panel shown again laid its children out again, and put
        // itself back where its own position says, away from its cell.
        {"a grid cell holding a stacking panel",
         LR"(<gridctrl name="g" pos="10,10,300,200" row-height="24"><column width="90"/>)"
         LR"(<row><item title="x"><stack_panel name="s" pos="42,4,62,14"><rect name="a" height="8")"
         LR"( color="FF3060C0"/></stack_panel></item></row></gridctrl>)"},
        {"a grid cell holding a stacked item panel",
         LR"(<gridctrl name="g" pos="10,10,300,200" row-height="24"><column width="90"/>)"
         LR"(<row><item title="x"><stackitem_panel name="s" pos="6,4,66,14"/></item></row></gridctrl>)"},
        {"a tree row holding a stacking panel",
         LR"(<treectrl name="t" pos="10,10,300,200" row-height="24"><column width="100"/>)"
         LR"(<node id="n1"><item title="x"><stack_panel name="s" pos="0,0,-0,-0"/></item></node>)"
         LR"(</treectrl>)"},
        // A tab control told to hide hides its pages and keeps its own flag:
        // the tree, going by the flag, hid it again at every paint.
        {"a tree row past the tree's bottom holding a tab control",
         LR"(<treectrl name="t" pos="10,10,300,60" row-height="24"><column width="100"/>)"
         LR"(<node id="n1"><item title="x"/></node><node id="n2"><item title="y"/></node>)"
         LR"(<node id="n3"><item title="z"><tabctrl name="c" pos="0,0,-0,-0"/></item></node></treectrl>)"},
        {"a tree row past the tree's bottom holding a function tab control",
         LR"(<treectrl name="t" pos="10,10,300,60" row-height="24"><column width="100"/>)"
         LR"(<node id="n1"><item title="x"/></node><node id="n2"><item title="y"/></node>)"
         LR"(<node id="n3"><item title="z"><functabctrl name="c" pos="0,0,-0,-0"/></item></node></treectrl>)"},
    };
    constexpr int kBound = 400;  // a paint and what it sets off take a few dozen
    for (const auto& row : cases) {
        for (const std::int64_t limit : {std::int64_t{0}, std::int64_t{16384}}) {
            SCOPED_TRACE(std::string(row.name) + (limit == 0 ? ", nothing kept" : ", little kept"));
            const CDrawingBudget::ScopedLimitForTesting budget(limit);
            CDlgBase* dialog = OpenBody(row.body);
            const HWND hwnd = dialog->GetSafeHwnd();
            EXPECT_LT(MessagesUntilIdle(kBound), kBound);
            ::InvalidateRect(hwnd, nullptr, TRUE);
            EXPECT_LT(MessagesUntilIdle(kBound), kBound);
            const platform::Surface shown = Display().Capture(hwnd);
            dialog->ResetControlsUpdate();
            EXPECT_LT(MessagesUntilIdle(kBound), kBound);
            EXPECT_EQ(testsupport::CompareSurfaces(shown, Display().Capture(hwnd)).count, 0);
            CloseDialog(dialog);
        }
    }
}

}  // namespace
