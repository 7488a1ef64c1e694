/*
 * Builds one table of named calls that change how a control looks, and finds an entry by its name.
 * PaintSetters fills the table once, with the entries of MakeSetters first and those of
 * AddBarSetters after them, and FindPaintSetter searches it. An entry's function receives a base
 * control and a PaintCall; it casts the control through As, AsThenUpdate or OwnedBar and does
 * nothing when the cast or the bar fails. The call's plain numbers are mostly folded by a
 * remainder into the small range that the setter takes, so one set of arguments can serve many
 * setters. Text, where it is read, gives a title, a file name or a number.
 */
#include "support/PaintSetters.h"

#include <algorithm>

#include "support/PaintAgreement.h"
#include "ui/containers/DuiComboBox.h"
#include "ui/containers/DuiGridCtrl.h"
#include "ui/containers/DuiLayout.h"
#include "ui/containers/DuiListCtrl.h"
#include "ui/containers/DuiMenu.h"
#include "ui/containers/DuiTabCtrl.h"
#include "ui/containers/DuiTreeCtrl.h"
#include "ui/containers/PopupList.h"
#include "ui/controls/DuiAnimateImage.h"
#include "ui/controls/DuiButton.h"
#include "ui/controls/DuiCheckButton.h"
#include "ui/controls/DuiEdit.h"
#include "ui/controls/DuiPicture.h"
#include "ui/controls/DuiProgress.h"
#include "ui/controls/DuiRadioButton.h"
#include "ui/controls/DuiRichEdit.h"
#include "ui/controls/DuiScroll.h"
#include "ui/controls/DuiScrollEdit.h"
#include "ui/controls/DuiScrollHorizontal.h"
#include "ui/controls/DuiScrollVertical.h"
#include "ui/controls/DuiSlider.h"
#include "ui/controls/DuiText.h"
#include "ui/controls/Rectangle.h"
#include "ui/controls/SelectBox.h"
#include "ui/toolkit/ControlBaseFont.h"
#include "ui/toolkit/DuiPanel.h"
#include "ui/widgets/DuiArrow.h"
#include "ui/widgets/DuiCalendarADate.h"
#include "ui/widgets/DuiOptionCallPutSearch.h"
#include "ui/widgets/DuiPieChart.h"
#include "ui/widgets/DuiSearchBox_LineBreak.h"
#include "ui/widgets/DuiStackItemPanel.h"
#include "ui/widgets/DuiStkMini.h"
#include "ui/widgets/SliderCyclePanel.h"

namespace testsupport {

namespace {

// The pictures of the test's program folder, by the call's number.
CString Picture(int index) {
    static const wchar_t* const files[] = {L"btn.png", L"check.png", L"soft.png", L"skins\\flag.png", L""};
    // The cast to unsigned keeps the index within the array for a negative number too: 7 gives
    // entry 2, soft.png, and -1 becomes 4294967295, whose remainder by 5 is 0, btn.png. A signed
    // remainder would give -1 and read before the array.
    return files[static_cast<unsigned>(index) % 5];
}

// A colour, translucent or not, by the call's number.
CString Colour(int index) {
    static const wchar_t* const colours[] = {L"FFC03030", L"8030A050", L"403060C0", L"FFE0C040", L"C0FFFFFF"};
    // Folded as in Picture, so 6 gives entry 1, 8030A050. The strings are eight hex digits with no
    // prefix, which is what the base 16 parse in SetBackColor relies on.
    return colours[static_cast<unsigned>(index) % 5];
}

// The call's text as the CString that the controls take. It is read as a null-terminated string,
// so anything after an embedded null is dropped.
CString Text(const PaintCall& args) {
    return CString(args.text.c_str());
}

// The call's text when it names a picture, else the picture of its number.
CString PictureOrText(const PaintCall& args) {
    return args.text.empty() ? Picture(args.a) : Text(args);
}

// Runs `set` when the control is a T.
template <typename T, typename Set>
void As(CControlBase& control, Set set) {
    // The cast also succeeds for a class derived from T. An entry that serves several classes can
    // therefore call As once for each, and the calls that do not match leave the control alone.
    // The control is passed on by reference, so `set` works on the object itself.
    if (auto* typed = dynamic_cast<T*>(&control)) {
        set(*typed);
    }
}

// Runs `set` when the control is a T, then asks the control's repaint as
// the code that stores the value does.
template <typename T, typename Set>
void AsThenUpdate(CControlBase& control, Set set) {
    if (auto* typed = dynamic_cast<T*>(&control)) {
        set(*typed);
        // Inside the if, so a control of another class gets no repaint request. It follows `set`,
        // so the request is made with the new value already stored.
        control.UpdateControl(TRUE);
    }
}

// The bar that scrolls the control, else null: a panel's (a grid's, a
// tree's, a list's, a slider or cycle panel's) vertical bar or, when
// `horizontal`, its horizontal one; a label's or a scroll edit's bar; the
// open drop-down list's bar of a combo box; for a control in a popup menu,
// the menu's bar.
CDuiScroll* OwnedBar(CControlBase& control, bool horizontal) {
    // The class tests run in order and the first match decides. A panel, label or scroll edit
    // returns its own bar even when that is null, and is not then looked up in a menu. Only the
    // panel has two bars, so `horizontal` changes nothing for the others.
    if (auto* panel = dynamic_cast<CDuiPanel*>(&control)) {
        // Both branches are cast to the common base because the conditional operator needs one
        // type for its two results.
        return horizontal ? static_cast<CDuiScroll*>(panel->GetHScrollBar())
                          : static_cast<CDuiScroll*>(panel->GetVScrollBar());
    }
    if (auto* text = dynamic_cast<CDuiText*>(&control)) {
        return text->GetScrollBar();
    }
    if (auto* edit = dynamic_cast<CDuiScrollEdit*>(&control)) {
        return edit->GetScrollBar();
    }
    // The list is tested before its bar is asked for. A combo box without one falls through to the
    // menu test below instead of returning here.
    if (auto* combo = dynamic_cast<CDuiComboBox*>(&control); combo != nullptr && combo->GetPopupList()) {
        return combo->GetPopupList()->GetScrollBar();
    }
    // The one case where the bar belongs to the parent: the control itself is only an entry of the
    // menu.
    if (auto* menu = dynamic_cast<CDuiMenu*>(control.GetParent())) {
        return menu->GetScrollBar();
    }
    return nullptr;
}

// The bar of the call's target, the horizontal one for an odd b.
CDuiScroll* CalledBar(CControlBase& control, const PaintCall& args) {
    // Compared with 0 and not with 1, since the remainder of a negative odd number is -1: b = -3
    // still picks the horizontal bar.
    return OwnedBar(control, args.b % 2 != 0);
}

// The call's argument as a number, else `fallback`.
int NumberArgument(const PaintCall& args, int fallback) {
    // Needed apart from the check below: for an empty text wcstol converts nothing and leaves
    // `end` on the terminator, which would pass as a complete number 0.
    if (args.text.empty()) {
        return fallback;
    }
    wchar_t* end = nullptr;
    const long value = std::wcstol(args.text.c_str(), &end, 10);
    // The whole text must be used up. "12" gives 12 and "-4" gives -4, while "12px" stops at the p
    // and gives the fallback. Leading blanks are skipped by wcstol, so " 12" also counts as a
    // number.
    return end != nullptr && *end == L'\0' ? static_cast<int>(value) : fallback;
}

// A person's move of the bar, through the bar's own mouse handling: its
// thumb dragged by a % 120 - 60 pixels (c % 3 == 0), an arrow clicked (1;
// the second for an odd a) or its track pressed before or after the thumb
// (2; after for an odd a).
void MoveBarByHand(CDuiScroll& bar, const PaintCall& args) {
    // The rectangles are copied before the first mouse message, so the points below stay those of
    // the bar as it stood, even when the press moves the thumb.
    const CRect thumb = bar.GetThumbRect();
    const CRect rect(bar.GetRect());
    const CPoint middle = thumb.CenterPoint();
    const bool horizontal = bar.IsHorizontal() != FALSE;
    switch (args.c % 3) {
        case 0: {
            // For a from 0 up this runs from -60 to 59: a = 90 drags 30 pixels towards the end, a
            // = 0 drags 60 towards the start, and a = 60 presses and releases without a shift.
            const int by = args.a % 120 - 60;
            // Press, move and release come in the order of a real drag, and the release is at the
            // point of the last move. Only the coordinate along the bar changes; the other stays
            // at the middle of the thumb.
            bar.OnControlLButtonDown(0, middle);
            const CPoint to = horizontal ? CPoint(middle.x + by, middle.y) : CPoint(middle.x, middle.y + by);
            bar.OnControlMouseMove(MK_LBUTTON, to);
            bar.OnControlLButtonUp(0, to);
            break;
        }
        case 1:
            // A bar may have no such arrow, and then nothing is clicked. The click goes to the
            // arrow button's own handlers, not to the bar's, at the middle of the button.
            if (CDuiButton* arrow = args.a % 2 != 0 ? bar.GetArrowDown() : bar.GetArrowUp()) {
                const CPoint at = CRect(arrow->GetRect()).CenterPoint();
                arrow->OnLButtonDown(0, at);
                arrow->OnLButtonUp(0, at);
            }
            break;
        // Also reached by a negative c that is no multiple of 3, as its remainder is -1 or -2.
        default: {
            // The point halfway between the thumb's edge and the bar's edge on the same side. With
            // a horizontal thumb ending at 40 and the bar at 100, an odd a presses at 70; with the
            // thumb starting at 20 and the bar at 0, an even a presses at 10.
            const CPoint at = args.a % 2 != 0
                                  ? (horizontal ? CPoint((thumb.right + rect.right) / 2, middle.y)
                                                : CPoint(middle.x, (thumb.bottom + rect.bottom) / 2))
                                  : (horizontal ? CPoint((rect.left + thumb.left) / 2, middle.y)
                                                : CPoint(middle.x, (rect.top + thumb.top) / 2));
            bar.OnControlLButtonDown(0, at);
            bar.OnControlLButtonUp(0, at);
            break;
        }
    }
}

// The bars of every control that owns one, moved by a program and by a
// person; and the entries of a cycle panel, which its owner gives.
void AddBarSetters(std::vector<PaintSetter>& setters) {
    using A = const PaintCall&;
    // The layout tags shared by the four bar entries below. Each entry keeps its own copy of the
    // vector, so the local may go when the function returns; the strings are literals and last as
    // long as the program.
    const std::vector<const wchar_t*> owners = {
        L"div",         L"gridctrl",     L"treectrl",        L"listctrl",
        L"text",        L"scrolledit",   L"slider_pane",     L"cycle_panel",
        L"stack_panel", L"object_spane", L"stackitem_panel", L"combobox",
        L"menuitem"};
    setters.push_back({L"SetScrollCurrentPos", owners, [](CControlBase& c, A a) {
                           if (CDuiScroll* bar = CalledBar(c, a)) {
                               // The position is held between 0 and the bar's range: with a range
                               // of 300, the text "500" gives 300 and a = -5 gives 0. The inner
                               // max keeps the upper bound from falling below 0, because
                               // std::clamp is undefined when its bounds are reversed.
                               bar->SetScrollCurrentPos(std::clamp(NumberArgument(a, a.a), 0,
                                                                   std::max(0, bar->GetScrollMaxRange())));
                           }
                       }});
    setters.push_back({L"MoveScrollThumb", owners, [](CControlBase& c, A a) {
                           if (CDuiScroll* bar = CalledBar(c, a)) {
                               // The same span as the drag in MoveBarByHand, -60 to 59 for a from
                               // 0 up, but asked of the bar directly, without mouse messages.
                               bar->MoveScrollThumb(a.a % 120 - 60);
                           }
                       }});
    // Rows: the argument when it is a number.
    setters.push_back({L"ScrollRows", owners, [](CControlBase& c, A a) {
                           if (CDuiScroll* bar = CalledBar(c, a)) {
                               // Without a number in the text, a from 0 up gives -3 to 3: a = 5
                               // gives 2. A number in the text is passed as it is, without folding
                               // or clamping.
                               bar->ScrollRows(NumberArgument(a, a.a % 7 - 3));
                           }
                       }});
    setters.push_back({L"MoveBarByHand", owners, [](CControlBase& c, A a) {
                           if (CDuiScroll* bar = CalledBar(c, a)) {
                               MoveBarByHand(*bar, a);
                           }
                       }});
    // a % 200 entries, each slot's labels titled by its entry.
    setters.push_back(
        {L"SetCycleData", {L"cycle_panel"}, [](CControlBase& c, A a) {
             As<CSliderCyclePanel>(c, [&](CSliderCyclePanel& panel) {
                 const int count = a.a % 200;
                 // Cleared first, so that a repeated call replaces the entries and does not add to
                 // them.
                 panel.m_vecData.clear();
                 for (int i = 0; i < count; ++i) {
                     panel.m_vecData.push_back(std::make_shared<int>(i));
                 }
                 // The panel holds the count apart from the vector, so both have to be set
                 // together.
                 panel.m_nDataCount = count;
                 // The slot is created as the same type that the update function below receives,
                 // which reads its pPanel.
                 panel.CreateSlotFunc = [](CControlBase*) { return new SCycleSlot; };
                 // Captures nothing, since the panel keeps the function after this call's locals
                 // are gone. The title comes from the index handed in, not from the stored data:
                 // index 12 is titled "entry 12". Children that are not labels are skipped.
                 panel.ItemUpdateFunc = [](int index, SCycleSlot* slot, const CSliderCyclePanel::CycleData&) {
                     for (CControlBase* child : slot->pPanel->GetControls()) {
                         if (auto* text = dynamic_cast<CDuiText*>(child)) {
                             text->SetTitle(CString((L"entry " + std::to_wstring(index)).c_str()));
                         }
                     }
                 };
                 // The height of all entries together, passed as text because it is set as a
                 // layout attribute: 150 entries at a pitch of 30 give "4500". The product is
                 // formed in 64 bits, so it cannot overflow an int.
                 panel.SetAttribute(L"virtual-height",
                                    std::to_wstring(std::int64_t{count} * panel.GetPitch()).c_str(), FALSE);
                 // Comes after the data, the count, both functions and the height, so that the
                 // panel's placing works with the new values and not with those of the former
                 // call. The repaint is asked for last.
                 panel.OnPositionChange();
                 panel.UpdateControl(TRUE);
             });
         }});
}

// Makes the entries other than those for bars. The outer lambdas capture nothing, which lets them
// convert to the plain function pointer in PaintSetter; they get all they need from the control
// and the call. The inner ones capture the call by reference, which holds because As runs them
// before it returns. In the plain remainders below, ranges are given for numbers from 0 up.
std::vector<PaintSetter> MakeSetters() {
    using A = const PaintCall&;
    using Font = CControlBaseFont;
    return {
        // Every control that draws a title.
        {L"SetAlignment",
         {},
         [](CControlBase& c, A a) { As<Font>(c, [&](Font& f) { f.SetAlignment(a.a % 3, a.b % 3); }); }},
        {L"SetAlign", {}, [](CControlBase& c, A a) { As<Font>(c, [&](Font& f) { f.SetAlign(a.a % 3); }); }},
        {L"SetVAlign", {}, [](CControlBase& c, A a) { As<Font>(c, [&](Font& f) { f.SetVAlign(a.a % 3); }); }},
        {L"SetFontStyle",
         {},
         [](CControlBase& c, A a) { As<Font>(c, [&](Font& f) { f.SetFontStyle(a.a % 4); }); }},
        {L"SetImage",
         {},
         [](CControlBase& c, A a) { As<Font>(c, [&](Font& f) { f.SetImage(Picture(a.a)); }); }},
        {L"SetFontByName",
         {},
         [](CControlBase& c, A a) {
             // An odd a picks "big", an even one "small". Both are font names that have to be
             // known to the program under test.
             As<Font>(c, [&](Font& f) { f.SetFontByName(a.a % 2 ? L"big" : L"small", FALSE); });
         }},
        {L"SetTitleMarkup",
         {},
         [](CControlBase& c, A a) { As<Font>(c, [&](Font& f) { f.SetTitleMarkup(Text(a), FALSE); }); }},
        // Buttons.
        {L"SetButtonImage",
         {L"button", L"imgbtn"},
         [](CControlBase& c, A a) {
             As<CDuiButton>(c, [&](CDuiButton& b) { b.SetButtonImage(Picture(a.a), FALSE); });
         }},
        {L"SetSelected",
         {L"button", L"imgbtn"},
         [](CControlBase& c, A a) { As<CDuiButton>(c, [&](CDuiButton& b) { b.SetSelected(a.a % 2); }); }},
        {L"SetButtonState",
         {L"button", L"imgbtn"},
         [](CControlBase& c, A a) { As<CDuiButton>(c, [&](CDuiButton& b) { b.SetButtonState(a.a % 4); }); }},
        {L"SetCheck",
         {L"chkbtn", L"radiobtn"},
         [](CControlBase& c, A a) {
             // One entry for two classes: both casts are tried, and the tag list names the
             // controls of either kind.
             As<CDuiCheckButton>(c, [&](CDuiCheckButton& b) { b.SetCheck(a.a % 2); });
             As<CDuiRadioButton>(c, [&](CDuiRadioButton& b) { b.SetCheck(a.a % 2); });
         }},
        // Edits.
        {L"SetLeftImage",
         {L"edit", L"fhl_edit", L"scrolledit", L"richedit"},
         [](CControlBase& c, A a) {
             // Two separate classes carry this setter, so both are tried. SetRightImage below goes
             // through CDuiEdit alone, and its tags therefore leave out richedit.
             As<CDuiEdit>(c, [&](CDuiEdit& e) { e.SetLeftImage(Picture(a.a), FALSE); });
             As<CDuiRichEdit>(c, [&](CDuiRichEdit& e) { e.SetLeftImage(Picture(a.a), FALSE); });
         }},
        {L"SetRightImage",
         {L"edit", L"fhl_edit", L"scrolledit"},
         [](CControlBase& c, A a) {
             As<CDuiEdit>(c, [&](CDuiEdit& e) { e.SetRightImage(Picture(a.a), FALSE); });
         }},
        {L"SetSmallImage",
         {L"edit", L"fhl_edit", L"scrolledit", L"richedit"},
         [](CControlBase& c, A a) {
             As<CDuiEdit>(c, [&](CDuiEdit& e) { e.SetSmallImage(Picture(a.a), FALSE); });
             As<CDuiRichEdit>(c, [&](CDuiRichEdit& e) { e.SetSmallImage(Picture(a.a), FALSE); });
         }},
        {L"SetBackColor",
         {L"edit", L"fhl_edit", L"scrolledit"},
         [](CControlBase& c, A a) {
             As<CDuiEdit>(c, [&](CDuiEdit& e) {
                 // This setter takes a number where the other colour setters here take the text.
                 // The unsigned parse matters: FFC03030 is beyond the range of a signed 32-bit
                 // long, and wcstol would cut it to the largest value.
                 e.SetBackColor(static_cast<Gdiplus::ARGB>(wcstoul(Colour(a.a).GetString(), nullptr, 16)));
             });
         }},
        {L"SetReadOnly",
         {L"edit", L"fhl_edit", L"scrolledit"},
         [](CControlBase& c, A a) {
             AsThenUpdate<CDuiEdit>(c, [&](CDuiEdit& e) { e.SetReadOnly(a.a % 2); });
         }},
        {L"SetDefaultText",
         {L"scrolledit"},
         [](CControlBase& c, A a) {
             AsThenUpdate<CDuiScrollEdit>(c, [&](CDuiScrollEdit& e) { e.SetDefaultText(Text(a)); });
         }},
        {L"SetContentHeight",
         {L"scrolledit"},
         [](CControlBase& c, A a) {
             // Passed without folding, so the call's a is the height itself.
             As<CDuiScrollEdit>(c, [&](CDuiScrollEdit& e) { e.SetContentHeight(a.a); });
         }},
        // Pictures, bars, shapes.
        {L"SetShowMode",
         {L"img"},
         [](CControlBase& c, A a) {
             As<CDuiPicture>(
                 c, [&](CDuiPicture& p) { p.SetShowMode(static_cast<PictureDrawMode>(a.a % 6), a.b % 8); });
         }},
        {L"SetFrameCorners",
         {L"img"},
         [](CControlBase& c, A a) {
             // Each size comes from its own number, 0 to 8, so the four can differ. This is the
             // one entry that reads d.
             As<CDuiPicture>(c,
                             [&](CDuiPicture& p) { p.SetFrameCorners(a.a % 9, a.b % 9, a.c % 9, a.d % 9); });
         }},
        {L"SetBackImage",
         {L"progress", L"slider"},
         [](CControlBase& c, A a) {
             As<CDuiProgress>(c, [&](CDuiProgress& p) { p.SetBackImage(Picture(a.a), FALSE); });
             As<CDuiSlider>(c, [&](CDuiSlider& s) { s.SetBackImage(Picture(a.a), FALSE); });
         }},
        {L"SetForeImage",
         {L"progress", L"slider"},
         [](CControlBase& c, A a) {
             As<CDuiProgress>(c, [&](CDuiProgress& p) { p.SetForeImage(Picture(a.a), FALSE); });
             As<CDuiSlider>(c, [&](CDuiSlider& s) { s.SetForeImage(Picture(a.a), FALSE); });
         }},
        {L"SetThumbImage",
         {L"slider"},
         [](CControlBase& c, A a) {
             As<CDuiSlider>(c, [&](CDuiSlider& s) { s.SetThumbImage(Picture(a.a), FALSE); });
         }},
        {L"SetValueFromPoint",
         {L"slider"},
         [](CControlBase& c, A a) {
             // The point is measured from the slider's left edge: with the edge at 10 and a = 30
             // it is 40. As a is not folded, the point can lie outside the slider.
             As<CDuiSlider>(c, [&](CDuiSlider& s) { s.SetValueFromPoint(s.GetRect().left + a.a); });
         }},
        {L"SetScrollImage",
         {L"text"},
         [](CControlBase& c, A a) {
             // A text given with the call names the file; without one, a picks it.
             As<CDuiText>(c, [&](CDuiText& t) { t.SetScrollImage(PictureOrText(a), FALSE); });
         }},
        {L"SetArrowUpImage",
         {L"text", L"div", L"gridctrl", L"treectrl", L"listctrl"},
         [](CControlBase& c, A a) {
             // Asks for the vertical bar directly and not through CalledBar, so b has no say here.
             // A control without a bar is left as it is.
             if (CDuiScroll* bar = OwnedBar(c, false)) {
                 bar->SetArrowUpImage(Picture(a.a), FALSE);
             }
         }},
        {L"SetArrowDownImage",
         {L"text", L"div", L"gridctrl", L"treectrl", L"listctrl"},
         [](CControlBase& c, A a) {
             if (CDuiScroll* bar = OwnedBar(c, false)) {
                 bar->SetArrowDownImage(Picture(a.a), FALSE);
             }
         }},
        {L"SetFrameColor",
         {L"rect"},
         [](CControlBase& c, A a) {
             As<CRectangle>(c, [&](CRectangle& r) { r.SetFrameColor(Colour(a.a), FALSE); });
         }},
        {L"SetItemImage",
         {L"selectbox"},
         [](CControlBase& c, A a) {
             // The image follows a and the item follows b, 0 to 5, so the two can be chosen apart.
             AsThenUpdate<CSelectBox>(c, [&](CSelectBox& s) { s.SetItemImage(Picture(a.a), a.b % 6); });
         }},
        {L"SetHoverColor",
         {L"arrow"},
         [](CControlBase& c, A a) { As<CDuiArrow>(c, [&](CDuiArrow& r) { r.SetHoverColor(Colour(a.a)); }); }},
        {L"SetDownColor",
         {L"arrow"},
         [](CControlBase& c, A a) { As<CDuiArrow>(c, [&](CDuiArrow& r) { r.SetDownColor(Colour(a.a)); }); }},
        {L"SetSelectIndex",
         {L"pie_chart"},
         [](CControlBase& c, A a) {
             // Runs from -1 to 3, so the value below the first index is tried as well: a = 0 gives
             // -1, a = 4 gives 3.
             As<CDuiPieChart>(c, [&](CDuiPieChart& p) { p.SetSelectIndex(a.a % 5 - 1); });
         }},
        // Containers.
        {L"SetComboValue",
         {L"combobox"},
         [](CControlBase& c, A a) {
             As<CDuiComboBox>(c, [&](CDuiComboBox& b) { b.SetComboValue(a.a % 2 ? L"a" : L"b"); });
         }},
        {L"AddItem",
         {L"combobox"},
         [](CControlBase& c, A a) {
             As<CDuiComboBox>(c, [&](CDuiComboBox& b) {
                 // Name and value get the same text, so an entry added by a call can be told by
                 // either.
                 ComboListItem item;
                 item.strName = Text(a);
                 item.strValue = Text(a);
                 b.AddItem(item);
             });
         }},
        {L"DeleteItem",
         {L"combobox", L"tabctrl"},
         [](CControlBase& c, A a) {
             As<CDuiComboBox>(c, [&](CDuiComboBox& b) { b.DeleteItem(a.a % 3); });
             As<CDuiTabCtrl>(c, [&](CDuiTabCtrl& t) {
                 // Keeps the last tab from being deleted, and also keeps the remainder below from
                 // dividing by zero. With three tabs, a = 7 deletes tab 1.
                 if (t.GetItemCount() > 1) {
                     t.DeleteItem(a.a % t.GetItemCount());
                 }
             });
         }},
        {L"SelectItem",
         {L"tabctrl"},
         [](CControlBase& c, A a) { As<CDuiTabCtrl>(c, [&](CDuiTabCtrl& t) { t.SelectItem(a.a % 4); }); }},
        {L"SetItemWidth",
         {L"tabctrl"},
         [](CControlBase& c, A a) {
             // From 16 to 75, so the width never reaches zero for a from 0 up; a = 70 gives 26.
             // The height below is kept from 12 to 31 in the same way.
             As<CDuiTabCtrl>(c, [&](CDuiTabCtrl& t) { t.SetItemWidth(16 + a.a % 60, 0, TRUE); });
         }},
        {L"SetItemHeight",
         {L"tabctrl"},
         [](CControlBase& c, A a) {
             As<CDuiTabCtrl>(c, [&](CDuiTabCtrl& t) { t.SetItemHeight(12 + a.a % 20, 0, TRUE); });
         }},
        {L"InsertColumn",
         {L"gridctrl", L"treectrl"},
         [](CControlBase& c, A a) {
             // The position runs from -1 to 1 and the width from 20 to 99: a = 0 and b = 85 insert
             // at -1 with a width of 25. The tree gets the same arguments below.
             As<CDuiGridCtrl>(c,
                              [&](CDuiGridCtrl& g) { g.InsertColumn(a.a % 3 - 1, Text(a), 20 + a.b % 80); });
             As<CDuiTreeCtrl>(c,
                              [&](CDuiTreeCtrl& t) { t.InsertColumn(a.a % 3 - 1, Text(a), 20 + a.b % 80); });
         }},
        {L"SetSubItem",
         {L"gridctrl", L"treectrl"},
         [](CControlBase& c, A a) {
             As<CDuiGridCtrl>(c, [&](CDuiGridCtrl& g) {
                 // An empty grid must be skipped, because a remainder by a count of zero is
                 // undefined. With 4 rows and 3 columns, a = 9 and b = 5 set row 1, column 2.
                 if (g.GetRowCount() > 0 && g.GetColumnCount() > 0) {
                     g.SetSubItem(a.a % g.GetRowCount(), a.b % g.GetColumnCount(), Text(a));
                 }
             });
             // The tree's item is a number from 0 to 7, not fitted to how many items there are,
             // and the column is always the first.
             As<CDuiTreeCtrl>(c, [&](CDuiTreeCtrl& t) { t.SetSubItem(a.a % 8, 0, Text(a)); });
         }},
        {L"SetSubItemLink",
         {L"gridctrl", L"treectrl"},
         [](CControlBase& c, A a) {
             As<CDuiGridCtrl>(c, [&](CDuiGridCtrl& g) {
                 if (g.GetRowCount() > 0 && g.GetColumnCount() > 0) {
                     g.SetSubItemLink(a.a % g.GetRowCount(), a.b % g.GetColumnCount(), Text(a));
                 }
             });
             As<CDuiTreeCtrl>(c, [&](CDuiTreeCtrl& t) { t.SetSubItemLink(a.a % 8, 0, Text(a)); });
         }},
        {L"SetSubItemCollapse",
         {L"treectrl"},
         [](CControlBase& c, A a) {
             As<CDuiTreeCtrl>(c, [&](CDuiTreeCtrl& t) { t.SetSubItemCollapse(a.a % 8, 0); });
         }},
        {L"SetColumnWidth",
         {L"gridctrl"},
         [](CControlBase& c, A a) {
             As<CDuiGridCtrl>(c, [&](CDuiGridCtrl& g) {
                 if (g.GetColumnCount() > 0) {
                     // The column is folded by the grid's present count, the width into 10 to 129.
                     g.SetColumnWidth(a.a % g.GetColumnCount(), 10 + a.b % 120, -1);
                 }
             });
         }},
        {L"SetCurrentRow",
         {L"gridctrl"},
         [](CControlBase& c, A a) {
             // From -1 to 4, not fitted to the row count: a = 0 gives -1.
             As<CDuiGridCtrl>(c, [&](CDuiGridCtrl& g) { g.SetCurrentRow(a.a % 6 - 1); });
         }},
        {L"SetCurrentPage",
         {L"gridctrl"},
         [](CControlBase& c, A a) {
             As<CDuiGridCtrl>(c, [&](CDuiGridCtrl& g) { g.SetCurrentPage(a.a % 3); });
         }},
        {L"DeleteAllRows",
         {L"gridctrl"},
         [](CControlBase& c, A) { As<CDuiGridCtrl>(c, [](CDuiGridCtrl& g) { g.DeleteAllRows(); }); }},
        {L"SetCheckImage",
         {L"listctrl", L"treectrl"},
         [](CControlBase& c, A a) {
             As<CDuiListCtrl>(c, [&](CDuiListCtrl& l) { l.SetCheckImage(Picture(a.a), FALSE); });
             As<CDuiTreeCtrl>(c, [&](CDuiTreeCtrl& t) { t.SetCheckImage(Picture(a.a), FALSE); });
         }},
        {L"SetSepImage",
         {L"listctrl", L"treectrl"},
         [](CControlBase& c, A a) {
             As<CDuiListCtrl>(c, [&](CDuiListCtrl& l) { l.SetSepImage(Picture(a.a), FALSE); });
             As<CDuiTreeCtrl>(c, [&](CDuiTreeCtrl& t) { t.SetSepImage(Picture(a.a), FALSE); });
         }},
        {L"SetCollapseImage",
         {L"treectrl"},
         [](CControlBase& c, A a) {
             As<CDuiTreeCtrl>(c, [&](CDuiTreeCtrl& t) { t.SetCollapseImage(Picture(a.a), FALSE); });
         }},
        {L"SetToggleImage",
         {L"treectrl"},
         [](CControlBase& c, A a) {
             As<CDuiTreeCtrl>(c, [&](CDuiTreeCtrl& t) { t.SetToggleImage(Picture(a.a), FALSE); });
         }},
        {L"SetDivPos",
         {L"layout"},
         [](CControlBase& c, A a) {
             // The first argument is 0 or 1 by a, the position 0 to 199 by b.
             As<CDuiLayout>(c, [&](CDuiLayout& l) { l.SetDivPos(a.a % 2, a.b % 200); });
         }},
        // The shell's own widgets.
        {L"SetCircleState",
         {L"a_date"},
         [](CControlBase& c, A a) {
             As<CDuiCalendarADate>(c, [&](CDuiCalendarADate& d) { d.SetCircleState(a.a % 3); });
         }},
        {L"SetBandState",
         {L"a_date"},
         [](CControlBase& c, A a) {
             As<CDuiCalendarADate>(c, [&](CDuiCalendarADate& d) { d.SetBandState(a.a % 4); });
         }},
        {L"SetHalf",
         {L"a_date"},
         [](CControlBase& c, A a) {
             As<CDuiCalendarADate>(c, [&](CDuiCalendarADate& d) {
                 // A remainder of 0 gives "left" and 1 gives "right"; any other takes the last
                 // value, so three calls in a row with rising a pass through all three.
                 d.SetHalf(a.a % 3 == 0 ? L"left" : (a.a % 3 == 1 ? L"right" : L""));
             });
         }},
        {L"SetToday",
         {L"a_date"},
         [](CControlBase& c, A a) {
             As<CDuiCalendarADate>(c, [&](CDuiCalendarADate& d) { d.SetToday(a.a % 2 != 0); });
         }},
        {L"SetErrorState",
         {L"search_box_linebreak"},
         [](CControlBase& c, A a) {
             As<CDuiSearchBox_LineBreak>(c, [&](CDuiSearchBox_LineBreak& s) { s.SetErrorState(a.a % 2); });
         }},
        {L"SetOutlineState",
         {L"search_box_linebreak"},
         [](CControlBase& c, A a) {
             As<CDuiSearchBox_LineBreak>(c, [&](CDuiSearchBox_LineBreak& s) { s.SetOutlineState(a.a % 3); });
         }},
        {L"MoveItems",
         {L"stackitem_panel"},
         [](CControlBase& c, A a) {
             As<CDuiStackItemPanel>(c, [&](CDuiStackItemPanel& s) { s.MoveItems(a.a % 2 != 0); });
         }},
        // Set by their own names too: the image loads (a resource the test's
        // program has none of, so their failure path), the fitting and the
        // grid's and the tree's own placing.
        {L"SetImageResource",
         {},
         [](CControlBase& c, A a) {
             // Ids 9000 to 9002. The entries for images from resources below build their ids in
             // the same way.
             As<Font>(c, [&](Font& f) { f.SetImageResource(9000 + a.a % 3, L"PNG"); });
         }},
        {L"FitSizeToTitle", {}, [](CControlBase& c, A) { As<Font>(c, [](Font& f) { f.FitSizeToTitle(); }); }},
        {L"SetCheckImageResource",
         {L"listctrl", L"treectrl"},
         [](CControlBase& c, A a) {
             As<CDuiListCtrl>(c, [&](CDuiListCtrl& l) { l.SetCheckImageResource(9000 + a.a % 3, L"PNG"); });
             As<CDuiTreeCtrl>(c, [&](CDuiTreeCtrl& t) { t.SetCheckImageResource(9000 + a.a % 3, L"PNG"); });
         }},
        {L"SetSepImageResource",
         {L"listctrl", L"treectrl"},
         [](CControlBase& c, A a) {
             As<CDuiListCtrl>(c, [&](CDuiListCtrl& l) { l.SetSepImageResource(9000 + a.a % 3, L"PNG"); });
             As<CDuiTreeCtrl>(c, [&](CDuiTreeCtrl& t) { t.SetSepImageResource(9000 + a.a % 3, L"PNG"); });
         }},
        {L"SetCollapseImageResource",
         {L"treectrl"},
         [](CControlBase& c, A a) {
             As<CDuiTreeCtrl>(c,
                              [&](CDuiTreeCtrl& t) { t.SetCollapseImageResource(9000 + a.a % 3, L"PNG"); });
         }},
        {L"SetToggleImageResource",
         {L"treectrl"},
         [](CControlBase& c, A a) {
             As<CDuiTreeCtrl>(c, [&](CDuiTreeCtrl& t) { t.SetToggleImageResource(9000 + a.a % 3, L"PNG"); });
         }},
        {L"SetItemImageResource",
         {L"selectbox"},
         [](CControlBase& c, A a) {
             // As in SetItemImage, a picks the image and b the item.
             As<CSelectBox>(c,
                            [&](CSelectBox& s) { s.SetItemImageResource(9000 + a.a % 3, a.b % 6, L"PNG"); });
         }},
        {L"SortColumn",
         {L"gridctrl"},
         [](CControlBase& c, A a) {
             As<CDuiGridCtrl>(c, [&](CDuiGridCtrl& g) {
                 if (g.GetColumnCount() > 0) {
                     g.SortColumn(a.a % g.GetColumnCount(), a.b % 2);
                 }
             });
         }},
        {L"ResizeColumn",
         {L"gridctrl"},
         [](CControlBase& c, A a) {
             As<CDuiGridCtrl>(c, [&](CDuiGridCtrl& g) {
                 if (g.GetColumnCount() > 0) {
                     // The second argument is a place on the x axis and not a width: the grid's
                     // left edge plus 0 to 299 pixels. The column count is tested first, as in
                     // SetColumnWidth.
                     g.ResizeColumn(a.a % g.GetColumnCount(), g.GetRect().left + a.b % 300);
                 }
             });
         }},
        {L"EnsureNodeVisible",
         {L"treectrl"},
         [](CControlBase& c, A a) {
             As<CDuiTreeCtrl>(c, [&](CDuiTreeCtrl& t) { t.EnsureNodeVisible(a.a % 8); });
         }},
        {L"LoadImageText",
         {},
         [](CControlBase& c, A a) { As<Font>(c, [&](Font& f) { f.LoadImageText(PictureOrText(a)); }); }},
        {L"SetGifImage",
         {L"animateimg"},
         [](CControlBase& c, A a) {
             As<CDuiAnimateImage>(c, [&](CDuiAnimateImage& g) { g.SetGifImage(PictureOrText(a), FALSE); });
         }},
        {L"InsertImageItem",
         {L"tabctrl"},
         [](CControlBase& c, A a) {
             As<CDuiTabCtrl>(c, [&](CDuiTabCtrl& t) {
                 // Inserted at -1 to 1. The picture follows b because a already picks the place.
                 // The fixed name "added" is what DeleteItemByName below looks for, so changing
                 // one string means changing the other.
                 t.InsertImageItem(a.a % 3 - 1, 0, L"added", Text(a), L"", Picture(a.b), nullptr, 1, 0, 0);
             });
         }},
        {L"DeleteItemByName",
         {L"tabctrl"},
         [](CControlBase& c, A) {
             // Takes no argument. It has a tab to find only after InsertImageItem, unless the
             // layout itself names one "added".
             As<CDuiTabCtrl>(c, [](CDuiTabCtrl& t) { t.DeleteItemByName(L"added"); });
         }},
        // Sorted rows are laid out and shown by the caller (SortColumn).
        {L"SortRowsText",
         {L"gridctrl"},
         [](CControlBase& c, A a) {
             AsThenUpdate<CDuiGridCtrl>(c, [&](CDuiGridCtrl& g) {
                 // The test lies inside the setter's lambda, so a grid without columns is not
                 // sorted but is still asked to repaint.
                 if (g.GetColumnCount() > 0) {
                     g.SortRowsText(a.a % g.GetColumnCount(), a.b % 2);
                 }
             });
         }},
        {L"SetLineCount",
         {L"option_search_panel"},
         [](CControlBase& c, A a) {
             As<CDuiOptionCallPutSearch>(c, [&](CDuiOptionCallPutSearch& o) { o.SetLineCount(a.a % 6); });
         }},
        {L"AddItemType",
         {L"stkmini"},
         [](CControlBase& c, A a) {
             AsThenUpdate<CDuiStkMini>(c, [&](CDuiStkMini& s) { s.AddItemType(Text(a)); });
         }},
    };
}

}  // namespace

// The table is built on the first call and shared by all later ones. It is const and lives until
// the program ends, so references and pointers to its entries stay valid.
const std::vector<PaintSetter>& PaintSetters() {
    static const std::vector<PaintSetter> setters = [] {
        std::vector<PaintSetter> made = MakeSetters();
        // Appended after the others, which puts the bar entries at the end of the table.
        AddBarSetters(made);
        return made;
    }();
    return setters;
}

const PaintSetter* FindPaintSetter(const std::wstring& name) {
    for (const PaintSetter& setter : PaintSetters()) {
        // A wstring compared with a wide literal compares the characters, not the addresses. The
        // match is exact and respects case, so "SetCheck" does not find "SetCheckImage". Should
        // two entries share a name, the first is returned.
        if (name == setter.name) {
            return &setter;
        }
    }
    return nullptr;
}

}  // namespace testsupport
