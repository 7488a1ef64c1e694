// What a window shows is what a full repaint shows: random layouts of mixed
// controls, loaded through the XML layout path and placed over each other,
// take random sequences of public calls and of a person's input (drags,
// clicks, typing, keys), attributes among them set from inside a paint;
// after each call (every other seed: after the last) the window, painted
// only where the calls asked, is compared with a full repaint of the same
// state. Some layouts hold window-sized controls of every kind past the
// window's kept-picture budget; one seed in eight, and every seed with a
// scrolled label the window cuts (wheeled, then a part over it exposed),
// also compares the window with itself under a smaller budget, from none
// to eight client areas. A failing seed is printed with its layout and the
// shortest list of calls found that still shows a difference.
//
// The mix draws its controls from every tag the toolkit registers (but the
// few LeftOutTags names, with the reason) with attributes from a common pool,
// translucent colours among them, and places them in every container that
// holds controls: grid cells, tree rows, lists, tab pages that slide (looked
// at in steps of the slide's timer), scrolled panels scrolled between calls,
// layouts' divisions, the shell's panels, and popup menus opened by a call
// and compared as the dialog is. Shapes larger than the window on every side
// are among them. Its calls include every setter of PaintSetters on the
// kinds that have it and attributes of every name the toolkit reads, and
// either bar of every control that owns one moved by a person (thumb, arrow,
// track) and then by a program (rows scrolled, a position set).
//
// LUMORA_DIFF_PAINT_SEEDS=N runs seeds 1..N instead of the fixed set;
// LUMORA_DIFF_PAINT_FIRST=K starts them at K (e.g. one seed: FIRST=K SEEDS=1).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/display/Surface.h"
#include "platform/window/WinUser.h"
#include "support/LayoutDictionary.h"
#include "support/MadeUpImages.h"
#include "support/PaintAgreement.h"
#include "support/PaintSetters.h"
#include "ui/toolkit/DrawingBudget.h"
#include "ui/toolkit/DuiControlFactory.h"

namespace {

using testsupport::PaintCall;
using Kind = PaintCall::Kind;
using testsupport::Compared;

enum class Sort {
    Button,
    Text,
    Check,
    Radio,
    Picture,
    Rect,
    Area,
    Circle,
    Progress,
    Select,
    Edit,
    Combo,
    Panel,
    Tabs,
    List,
    Grid,
    Tree,
    Styled,    // the shell's own buttons drawn from components
    Calendar,  // month and year grids
    SearchBox,
    OptCombo,
    RichEdit,
    Big,     // as large as the window: pictures past the window's kept budget
    Tagged,  // any registered tag, with attributes drawn from a common pool
    Shape    // a shape wider and taller than the window
};

struct MadeControl {
    std::wstring name;
    Sort sort;
    std::wstring tag;
};

// Tags left out of the mix: what they show does not come from the
// toolkit's paint alone. Web views and the HTML view draw what a web engine
// renders when it is ready; ActiveX, Flash and the media player host outside
// components (absent here: they draw an empty state, yet wait on an engine's
// start); a native window is a child window of its own, drawn by the window
// system apart from the dialog's paint.
const std::set<std::wstring>& LeftOutTags() {
    static const std::set<std::wstring> tags = {L"webbrowser", L"htmlviewctrl", L"wkeview",  L"activex",
                                                L"flash",      L"mediaplayer",  L"nativewnd"};
    return tags;
}

// Every registered tag the mix draws from, in registration order.
const std::vector<std::wstring>& MixedTags() {
    static const std::vector<std::wstring> tags = [] {
        std::vector<std::wstring> list;
        for (const DuiControlTable table : {DuiControlTable::Builtin, DuiControlTable::Application}) {
            for (const wchar_t* tag : DuiControlTags(table)) {
                if (LeftOutTags().count(tag) == 0) {
                    list.emplace_back(tag);
                }
            }
        }
        return list;
    }();
    return tags;
}

// Tags that hold the controls written inside them.
bool HoldsControls(const std::wstring& tag) {
    static const std::set<std::wstring> holders = {L"stack_panel",  L"slider_pane",     L"cycle_panel",
                                                   L"object_spane", L"stackitem_panel", L"functabctrl",
                                                   L"myview",       L"announcement"};
    return holders.count(tag) != 0;
}

// Titles and typed text in the scripts the shell shows beside CJK and
// Latin: right-to-left (Hebrew, Arabic with Arabic-Indic digits, mixed with
// Latin and digits) and Thai, broken by a dictionary.
const std::vector<std::wstring>& ScriptTitles() {
    static const std::vector<std::wstring> titles = {
        L"מחיר שלום עולם הזמנה כמות", L"alpha מחיר (שלום) 12.5 order", L"السعر ١٢٫٥ الكمية ٣٠٠",
        L"سهم ٢٣٣٠ price ١٢٫٥ السوق", L"ราคาปิด ปริมาณการซื้อขาย ตลาดหุ้น",  L"ราคา 12.5 บาท 成交"};
    return titles;
}

// A label with a scroll bar that the window cuts on its right or at its
// bottom: the wheel scrolls it, then a part of the window over it is
// painted again (as the window system uncovers it); past the budget that
// paint draws the label afresh where a kept picture is only copied.
struct CutLabel {
    RECT rect;  // in the window
};

std::wstring CutLabelTitle(std::mt19937& random) {
    static const wchar_t* const parts[] = {L"a 成交 ) ( 12.5 price volume the quote",
                                           L"&#10; the alpha beta x order", L" מחיר שלום (עולם) 12.5",
                                           L" السعر ١٢٫٥ الكمية", L" ราคาปิด ปริมาณ ตลาดหุ้น"};
    std::wstring title;
    for (int i = std::uniform_int_distribution<int>(6, 12)(random); i > 0; --i) {
        title += parts[std::uniform_int_distribution<int>(0, 4)(random)];
    }
    return title;
}

// The calls that wheel each cut label and then expose a part of the window
// over it, at random places among the others.
void AddCutLabelCalls(std::mt19937& random, const std::vector<CutLabel>& labels,
                      std::vector<PaintCall>& calls) {
    const auto pick = [&random](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    for (const CutLabel& label : labels) {
        const int right = std::min<int>(label.rect.right, 420);
        const int bottom = std::min<int>(label.rect.bottom, 320);
        const int x = pick(static_cast<int>(label.rect.left), right - 1);
        const int y = pick(static_cast<int>(label.rect.top), bottom - 1);
        const int at = pick(0, static_cast<int>(calls.size()));
        const int exposeLeft = pick(std::max(0, static_cast<int>(label.rect.left) - 20), right - 4);
        const int exposeTop = pick(std::max(0, static_cast<int>(label.rect.top) - 20), bottom - 4);
        const PaintCall wheel{Kind::Wheel, L"", x, y, pick(0, 1) ? -120 * pick(1, 4) : 120};
        const PaintCall expose{Kind::Expose,           L"", exposeLeft, exposeTop, exposeLeft + pick(4, 80),
                               exposeTop + pick(4, 90)};
        calls.insert(calls.begin() + at, {wheel, expose});
    }
}

// A random layout body and the named controls it holds.
class RandomLayout {
public:
    explicit RandomLayout(std::mt19937& random) : m_random(random) {}

    // The top-level controls' XML, in order.
    std::vector<std::wstring> Make() {
        m_wanted = Pick(11, 34);
        std::vector<std::wstring> pieces;
        while (static_cast<int>(m_controls.size()) < m_wanted) {
            pieces.push_back(Control(420, 320, true));
        }
        if (Chance(15)) {
            AddBigControls(pieces);
            m_hasBig = true;
        }
        if (Chance(12)) {
            AddCutLabel(pieces);
        }
        // Popup menus that hold controls, opened by a call.
        for (int i = Chance(30) ? Pick(1, 2) : 0; i > 0; --i) {
            std::wstring menu = L"<menu width=\"" + Number(Pick(100, 220)) + L"\" height=\"" +
                                Number(Pick(60, 200)) + L"\"" + ScrollingMenu() + L">";
            m_wanted += 3;
            for (int j = Pick(1, 3); j > 0; --j) {
                menu += Control(160, 120, false);
            }
            menu += L"<menuitem title=\"" + Title() + L"\"/><item title=\"" + Title() + L"\"/></menu>";
            m_menus.push_back(std::move(menu));
        }
        for (const std::wstring& piece : pieces) {
            NoteTags(piece);
        }
        for (const std::wstring& menu : m_menus) {
            NoteTags(menu);
        }
        return pieces;
    }
    const std::vector<MadeControl>& Controls() const { return m_controls; }
    // The popup menus' XML.
    const std::vector<std::wstring>& Menus() const { return m_menus; }
    // Window-sized controls were added: run under a budget they pass.
    bool HasBig() const { return m_hasBig; }
    const std::vector<CutLabel>& CutLabels() const { return m_cutLabels; }

private:
    int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }
    bool Chance(int percent) { return Pick(0, 99) < percent; }

    // Notes the tag of every named control of the XML ("<tag name=\"cN\"").
    void NoteTags(const std::wstring& xml) {
        for (std::size_t at = xml.find(L" name=\"c"); at != std::wstring::npos;
             at = xml.find(L" name=\"c", at + 1)) {
            const std::size_t open = xml.rfind(L'<', at);
            const std::size_t index =
                static_cast<std::size_t>(std::wcstol(xml.c_str() + at + 8, nullptr, 10));
            if (open != std::wstring::npos && index < m_controls.size()) {
                m_controls[index].tag = xml.substr(open + 1, at - open - 1);
            }
        }
    }

    std::wstring Number(int value) { return std::to_wstring(value); }

    // A place inside a parent `width` x `height`: edges, sometimes from the
    // far edges or a point with the size elsewhere.
    std::wstring Pos(int width, int height) {
        const int w = Pick(12, std::max(14, width / 2));
        const int h = Pick(10, std::max(12, height / 2));
        const int x = Pick(0, std::max(0, width - 8));
        const int y = Pick(0, std::max(0, height - 8));
        if (Chance(12)) {
            return L"pos=\"-" + Number(w + 10) + L",-" + Number(h + 10) + L",-10,-10\"";
        }
        return L"pos=\"" + Number(x) + L"," + Number(y) + L"," + Number(x + w) + L"," + Number(y + h) + L"\"";
    }

    std::wstring Colour() {
        static const wchar_t* const colours[] = {L"FFC03030", L"FF30A050", L"FF3060C0", L"FFE0C040",
                                                 L"80FFFFFF", L"FF202020", L"C0A040E0", L"FFF0F0F0"};
        return colours[Pick(0, 7)];
    }

    std::wstring Title() {
        static const wchar_t* const titles[] = {L"確定",
                                                L"台積電 2330",
                                                L"外資連續買超 成交量放大 今日收盤上漲三檔",
                                                L"A long label that wraps over several lines of its box",
                                                L"x",
                                                L"自選股清單 報價 下單 帳務"};
        const int which = Pick(0, 5 + static_cast<int>(ScriptTitles().size()));
        return which <= 5 ? titles[which] : ScriptTitles()[static_cast<std::size_t>(which - 6)];
    }

    // Now and then a label the window cuts, scrolled (CutLabels).
    void AddCutLabel(std::vector<std::wstring>& pieces) {
        const bool atRight = Chance(60);
        const int x = atRight ? Pick(300, 400) : Pick(0, 250);
        const int y = atRight ? Pick(0, 220) : Pick(240, 300);
        const RECT rect{x, y, x + Pick(atRight ? 150 : 60, 300), y + Pick(atRight ? 50 : 90, 140)};
        static const wchar_t* const fonts[] = {L"DejaVu Sans", L"DejaVu Serif", L"Noto Sans CJK TC"};
        const std::wstring name = Name(Sort::Text);
        m_cutLabels.push_back(CutLabel{rect});
        pieces.push_back(L"<text " + name + L"pos=\"" + Number(rect.left) + L"," + Number(rect.top) + L"," +
                         Number(rect.right) + L"," + Number(rect.bottom) +
                         L"\" img-scroll=\"skins\\scroll_v.png\" title=\"" + CutLabelTitle(m_random) +
                         L"\" fontname=\"" + fonts[Pick(0, 2)] + L"\"" +
                         (Chance(40) ? L" crtext=\"" + Colour() + L"\"" : L"") + L"/>");
    }

    std::wstring Name(Sort sort) {
        const std::wstring name = L"c" + Number(static_cast<int>(m_controls.size()));
        m_controls.push_back(MadeControl{name, sort, std::wstring()});
        return L"name=\"" + name + L"\" ";
    }

    // A label's own bar, shown when its text is taller than the label.
    std::wstring ScrollingLabel() { return Chance(20) ? L" img-scroll=\"skins\\scroll_v.png\"" : L""; }

    // A menu's rows scroll past a height limit.
    std::wstring ScrollingMenu() {
        return Chance(40) ? L" item-height=\"20\" max-height=\"" + Number(Pick(40, 100)) +
                                L"\" img-scroll=\"skins\\scroll_v.png\""
                          : L"";
    }

    // Some controls a person can drag about.
    std::wstring Drag() { return Chance(25) ? L" drag=\"1\"" : L""; }

    // Edits draw their text only in a font the layout names.
    std::wstring TextFont() { return Chance(60) ? L" fontname=\"DejaVu Sans\" fontwidth=\"12\"" : L""; }

    // Narrower or lower than an edit's text padding.
    std::wstring TinyPos(int width, int height) {
        const int x = Pick(0, std::max(0, width - 8));
        const int y = Pick(0, std::max(0, height - 8));
        const bool narrow = Chance(50);
        const int w = narrow ? Pick(1, 9) : Pick(12, std::max(14, width / 2));
        const int h = narrow && Chance(50) ? Pick(10, 40) : Pick(1, 8);
        return L"pos=\"" + Number(x) + L"," + Number(y) + L"," + Number(x + w) + L"," + Number(y + h) + L"\"";
    }

    // One window-sized control of any kind that keeps a picture.
    std::wstring BigControl() {
        const std::wstring head = Name(Sort::Big) + L"pos=\"0,0,-0,-0\"";
        switch (Pick(0, 11)) {
            case 0:
            case 1:
                return L"<chkbtn " + head + L" title=\"" + Title() + L"\"" +
                       (Chance(60) ? L" image=\"check.png\"" : L"") + L"/>";
            case 2:
                return L"<rect " + head + L" color=\"" + Colour() + L"\"/>";
            case 3:
                return L"<slider " + head +
                       L" img-back=\"skins\\flag.png\" img-fore=\"soft.png\" img-thumb=\"check.png\" "
                       L"thumb-top=\"12\" slider-height=\"6\" head-len=\"2\"/>";
            case 4:
                return L"<textbtn " + head + L" title=\"" + Title() + L"\" crtext=\"" + Colour() + L"\"/>";
            case 5:
                return L"<linkbtn " + head + L" title=\"" + Title() + L"\"/>";
            case 6:
                return L"<funcbtn " + head + L" title=\"" + Title() + L"\" crline=\"FFFFB600\"/>";
            case 7:
                return L"<hidebtn " + head + L" text=\"Password\" title=\"" + Title() + L"\"/>";
            case 8:
                return L"<layout " + head + L" layout-type=\"" + (Chance(50) ? L"vertical" : L"horizontal") +
                       L"\" img-split=\"skins\\flag.png\" split-width=\"6\"><layout-div div-pos=\"%40\"/>"
                       L"<layout-div/></layout>";
            case 9:
                return L"<area " + head + L" color=\"" + Colour() + L"\" begin-transparent=\"" +
                       Number(Pick(0, 100)) + L"\" end-transparent=\"" + Number(Pick(0, 100)) + L"\"/>";
            case 10:
                return L"<button " + head + L" title=\"" + Title() + L"\" image=\"btn.png\"/>";
            default:
                return L"<radiobtn " + head + L" group=\"g" + Number(Pick(0, 1)) + L"\" title=\"" + Title() +
                       L"\"/>";
        }
    }

    // Window-sized controls of every kind that keeps a picture (run where a
    // window keeps eight client areas, the last of them pass the budget),
    // among the rest.
    void AddBigControls(std::vector<std::wstring>& pieces) {
        std::vector<std::wstring> big;
        for (int i = Pick(7, 10); i > 0; --i) {
            big.push_back(BigControl());
        }
        for (std::wstring& piece : big) {
            const int place = Pick(0, static_cast<int>(pieces.size()));
            pieces.insert(pieces.begin() + place, std::move(piece));
        }
    }

    // One of the shell's own controls.
    std::wstring ShellControl(const std::wstring& pos) {
        switch (Pick(0, 5)) {
            case 0:
            case 1: {
                static const wchar_t* const buttons[][2] = {{L"round_button", L"solid-blue"},
                                                            {L"round_button", L"border-gray"},
                                                            {L"tag_button", L"yellow"},
                                                            {L"window_button", L"exit"},
                                                            {L"window_button", L"minimize"},
                                                            {L"page_switch", L"solid-left"},
                                                            {L"lock_button", L""},
                                                            {L"add_button", L""},
                                                            {L"addbtn_button", L""},
                                                            {L"arrow_button", L"UpArrow"},
                                                            {L"delete_button", L""},
                                                            {L"setting_button", L""},
                                                            {L"openwindow_button", L""},
                                                            {L"clean_button", L""},
                                                            {L"split_button", L"4"},
                                                            {L"navigation_bar", L""}};
                const auto& button = buttons[Pick(0, 15)];
                return std::wstring(L"<") + button[0] + L" " + Name(Sort::Styled) + pos +
                       (*button[1] != L'\0' ? std::wstring(L" btn-type=\"") + button[1] + L"\"" : L"") +
                       (Chance(60) ? L" title=\"" + Title() + L"\"" : L"") + L"/>";
            }
            case 2:
                return L"<dates " + Name(Sort::Calendar) + pos + L" max-select=\"" + Number(Pick(1, 3)) +
                       L"\"/>";
            case 3:
                return L"<years " + Name(Sort::Calendar) + pos + L" end-year=\"" + Number(Pick(2010, 2024)) +
                       L"\" item-per-row=\"" + Number(Pick(2, 4)) + L"\" item-width=\"" +
                       Number(Pick(20, 50)) + L"\" item-height=\"" + Number(Pick(12, 30)) + L"\"/>";
            case 4:
                return L"<search_box " + Name(Sort::SearchBox) + pos +
                       L" default_txt=\"代號/名稱\" crframe=\"596166\" crback=\"1A2125\" crtext=\"FFFFFF\"/>";
            default:
                return L"<optcombobox " + Name(Sort::OptCombo) + pos +
                       L"><combobox value=\"2\"><item name=\"近月\" value=\"1\"/><item name=\"次月\" "
                       L"value=\"2\"/></combobox></optcombobox>";
        }
    }

    // A translucent colour of the common pool.
    std::wstring SeeThrough() {
        static const wchar_t* const colours[] = {L"40E03080", L"10FFFFFF", L"A0000000", L"8030C0F0",
                                                 L"C0F0A020"};
        return colours[Pick(0, 4)];
    }

    // Attributes any control may take, a few of them at random: titles,
    // colours (translucent among them), pictures, values.
    std::wstring PooledAttributes(std::set<int> taken = {}) {
        std::wstring text;
        for (int i = Pick(0, 5); i > 0; --i) {
            const int which = Pick(0, 11);
            if (!taken.insert(which).second) {
                continue;  // each attribute once
            }
            switch (which) {
                case 0:
                    text += L" title=\"" + Title() + L"\"";
                    break;
                case 1:
                    text += L" crtext=\"" + SeeThrough() + L"\"";
                    break;
                case 2:
                    text += L" color=\"" + (Chance(50) ? SeeThrough() : Colour()) + L"\"";
                    break;
                case 3:
                    text += L" crback=\"" + SeeThrough() + L"\"";
                    break;
                case 4:
                    text += L" crframe=\"" + Colour() + L"\"";
                    break;
                case 5:
                    text += std::wstring(L" image=\"") + (Chance(50) ? L"soft.png" : L"btn.png") + L"\"";
                    break;
                case 6:
                    text += L" value=\"" + Number(Pick(0, 100)) + L"\"";
                    break;
                case 7:
                    text += L" check=\"" + Number(Pick(0, 1)) + L"\"";
                    break;
                case 8:
                    text += L" crline=\"" + SeeThrough() + L"\"";
                    break;
                case 9:
                    text += L" text=\"" + Title() + L"\"";
                    break;
                case 10:
                    text += L" crhover=\"" + SeeThrough() + L"\"";
                    break;
                default:
                    text += L" pen-width=\"" + Number(Pick(1, 9)) + L"\"";
                    break;
            }
        }
        return text;
    }

    // The kind of a tag that has its own maker above, if any.
    static std::optional<Sort> SortOfTag(const std::wstring& tag) {
        static const std::pair<const wchar_t*, Sort> sorts[] = {
            {L"button", Sort::Button},    {L"text", Sort::Text},     {L"chkbtn", Sort::Check},
            {L"radiobtn", Sort::Radio},   {L"img", Sort::Picture},   {L"rect", Sort::Rect},
            {L"area", Sort::Area},        {L"circle", Sort::Circle}, {L"progress", Sort::Progress},
            {L"selectbox", Sort::Select}, {L"edit", Sort::Edit},     {L"combobox", Sort::Combo},
            {L"div", Sort::Panel},        {L"tabctrl", Sort::Tabs},  {L"listctrl", Sort::List},
            {L"gridctrl", Sort::Grid},    {L"treectrl", Sort::Tree}};
        for (const auto& [name, sort] : sorts) {
            if (tag == name) {
                return sort;
            }
        }
        return std::nullopt;
    }

    // A control of any registered tag; where it holds controls, with some.
    std::wstring TaggedControl(int width, int height, bool containers) {
        const std::vector<std::wstring>& tags = MixedTags();
        const std::wstring tag = tags[static_cast<std::size_t>(Pick(0, static_cast<int>(tags.size()) - 1))];
        if (const std::optional<Sort> sort = SortOfTag(tag);
            sort.has_value() && (containers || static_cast<int>(*sort) < 12)) {
            return ControlOfSort(*sort, width, height);
        }
        std::wstring text = L"<" + tag + L" " + Name(Sort::Tagged) + Pos(width, height) + PooledAttributes();
        std::wstring inside;
        if (tag == L"layout" && containers) {
            text += std::wstring(L" layout-type=\"") + (Chance(50) ? L"vertical" : L"horizontal") +
                    L"\" split-width=\"4\"";
            inside = L"<layout-div div-pos=\"%" + Number(Pick(20, 80)) + L"\">" + Control(100, 100, false) +
                     L"</layout-div><layout-div>" + Control(100, 100, false) + L"</layout-div>";
        } else if (HoldsControls(tag) && containers) {
            for (int i = Pick(1, 3); i > 0 && static_cast<int>(m_controls.size()) < m_wanted; --i) {
                inside += Control(120, 100, false);
            }
        }
        return text + L">" + inside + L"</" + tag + L">";
    }

    // What a grid cell or a tree row holds: mostly nothing, else a control.
    std::wstring CellControl() {
        if (!Chance(30) || static_cast<int>(m_controls.size()) >= m_wanted) {
            return std::wstring();
        }
        return Control(60, 20, false);
    }

    // A shape larger than the window on every side, often translucent.
    std::wstring Shape() {
        static const wchar_t* const shapes[] = {L"circle",    L"line", L"star", L"triangle",
                                                L"pie_chart", L"rect", L"area", L"arrow"};
        const std::wstring tag = shapes[Pick(0, 7)];
        const std::wstring pos = L"pos=\"-" + Number(Pick(40, 600)) + L",-" + Number(Pick(40, 500)) + L"," +
                                 Number(420 + Pick(40, 600)) + L"," + Number(320 + Pick(40, 500)) + L"\"";
        return L"<" + tag + L" " + Name(Sort::Shape) + pos + L" color=\"" +
               (Chance(70) ? SeeThrough() : Colour()) + L"\" crframe=\"" + SeeThrough() + L"\"" +
               (Chance(50) ? L" crline=\"" + SeeThrough() + L"\"" : L"") + PooledAttributes({2, 4, 8}) +
               L"/>";
    }

    std::wstring Control(int width, int height, bool containers) {
        if (Chance(15)) {
            return ShellControl(Pos(width, height));
        }
        if (Chance(5)) {
            // A person may drag most of them about.
            return L"<richedit " + Name(Sort::RichEdit) + Pos(width, height) + L" title=\"" + Title() +
                   L"\"" + (Chance(70) ? L" drag=\"1\"" : L"") + L"/>";
        }
        if (Chance(30)) {
            return TaggedControl(width, height, containers);
        }
        if (Chance(5)) {
            return Shape();
        }
        const int sorts = containers ? 17 : 12;
        return ControlOfSort(static_cast<Sort>(Pick(0, sorts - 1)), width, height);
    }

    std::wstring ControlOfSort(Sort sort, int width, int height) {
        const std::wstring pos = (sort == Sort::Edit || sort == Sort::Combo) && Chance(25)
                                     ? TinyPos(width, height)
                                     : Pos(width, height);
        switch (sort) {
            case Sort::Button:
                return L"<button " + Name(sort) + pos + L" title=\"" + Title() + L"\"" +
                       (Chance(60) ? L" image=\"btn.png\"" : L"") + Drag() + L"/>";
            case Sort::Text:
                return L"<text " + Name(sort) + pos + L" title=\"" + Title() + L"\" crtext=\"" + Colour() +
                       L"\"" + (Chance(50) ? L" single-line=\"0\"" : L"") +
                       (Chance(25) ? L" crback=\"" + Colour() + L"\"" : L"") + ScrollingLabel() + L"/>";
            case Sort::Check:
                return L"<chkbtn " + Name(sort) + pos + L" title=\"" + Title() + L"\"" +
                       (Chance(60) ? L" image=\"check.png\"" : L"") +
                       (Chance(40) ? L" check=\"true\"" : L"") + L"/>";
            case Sort::Radio:
                return L"<radiobtn " + Name(sort) + pos + L" group=\"g" + Number(Pick(0, 1)) +
                       L"\" title=\"" + Title() + L"\"" + (Chance(60) ? L" image=\"check.png\"" : L"") +
                       L"/>";
            case Sort::Picture:
                return L"<img " + Name(sort) + pos + L" image=\"" +
                       (Chance(50) ? L"soft.png" : L"skins\\flag.png") + L"\"" +
                       (Chance(50) ? L" mode=\"extrude\"" : (Chance(50) ? L" mode=\"tile\"" : L"")) + Drag() +
                       L"/>";
            case Sort::Rect:
                return L"<rect " + Name(sort) + pos + L" color=\"" + Colour() + L"\"" +
                       (Chance(40) ? L" crframe=\"" + Colour() + L"\"" : L"") +
                       (Chance(30) ? L" draw-type=\"round\" round-radius=\"6\"" : L"") + Drag() + L"/>";
            case Sort::Area:
                return L"<area " + Name(sort) + pos + L" color=\"" + Colour() + L"\" begin-transparent=\"" +
                       Number(Pick(0, 100)) + L"\" end-transparent=\"" + Number(Pick(0, 100)) + L"\"/>";
            case Sort::Circle:
                return L"<circle " + Name(sort) + pos + L" color=\"" + Colour() + L"\" crframe=\"" +
                       Colour() + L"\"/>";
            case Sort::Progress:
                return L"<progress " + Name(sort) + pos + L" value=\"" + Number(Pick(0, 100)) +
                       L"\" max-value=\"100\"" + (Chance(50) ? L" show-text=\"true\"" : L"") +
                       (Chance(50) ? L" img-back=\"skins\\flag.png\" img-fore=\"soft.png\"" : L"") + L"/>";
            case Sort::Select: {
                std::wstring items;
                for (int i = Pick(1, 6); i > 0; --i) {
                    items += L"<item color=\"" + Colour().substr(2) + L"\"/>";
                }
                return L"<selectbox " + Name(sort) + pos + L" row=\"" + Number(Pick(1, 2)) + L"\" col=\"" +
                       Number(Pick(1, 3)) + L"\">" + items + L"</selectbox>";
            }
            case Sort::Edit:
                return L"<edit " + Name(sort) + pos + L" title=\"" + Title() + L"\"" +
                       (Chance(60) ? L" image=\"btn.png\"" : L" crback=\"" + Colour() + L"\"") + TextFont() +
                       L"/>";
            case Sort::Combo:
                return L"<combobox " + Name(sort) + pos + L" title=\"" + Title() + L"\"" +
                       (Chance(60) ? L" image=\"btn.png\"" : L"") +
                       L"><item name=\"a\" value=\"a\"/><item name=\"b\" value=\"b\"/></combobox>";
            case Sort::Panel: {
                // Scrolled by the wheel, its content overflowing with bars, or drawn unscrolled.
                std::wstring text =
                    L"<div " + Name(sort) + pos + L" virtual-height=\"" + Number(Pick(150, 600)) + L"\"" +
                    (Chance(50) ? L" scroll=\"1\"" : L"") +
                    (Chance(25) ? L" virtual-width=\"" + Number(Pick(150, 400)) + L"\"" : L"") + L">";
                for (int i = Pick(1, 4); i > 0 && static_cast<int>(m_controls.size()) < m_wanted; --i) {
                    text += Control(120, 300, false);
                }
                return text + L"</div>";
            }
            case Sort::Tabs: {
                // Half of them slide from page to page.
                std::wstring text =
                    L"<tabctrl " + Name(sort) + pos + L" tab-height=\"20\" item-width=\"" +
                    Number(Pick(24, 60)) + L"\"" +
                    (Chance(50) ? L" animate=\"1\" animate-count=\"" + Number(Pick(2, 8)) + L"\"" : L"") +
                    L">";
                for (int i = Pick(2, 4); i > 0; --i) {
                    text += L"<tab title=\"" + Title().substr(0, 3) + L"\" pos=\"0,20,-0,-0\">";
                    if (static_cast<int>(m_controls.size()) < m_wanted) {
                        text += Control(120, 100, false);
                    }
                    text += L"</tab>";
                }
                return text + L"</tabctrl>";
            }
            case Sort::List: {
                std::wstring text =
                    L"<listctrl " + Name(sort) + pos + L" row-height=\"" + Number(Pick(14, 24)) + L"\">";
                for (int i = Pick(0, 8); i > 0; --i) {
                    text += L"<row title=\"" + Title() + L"\"/>";
                }
                // Controls over the rows.
                for (int i = Pick(0, 2); i > 0 && static_cast<int>(m_controls.size()) < m_wanted; --i) {
                    text += Control(120, 100, false);
                }
                return text + L"</listctrl>";
            }
            case Sort::Grid: {
                std::wstring text = L"<gridctrl " + Name(sort) + pos + L" row-height=\"" +
                                    Number(Pick(14, 24)) + L"\"><column width=\"60\"/><column width=\"70\"/>";
                for (int i = Pick(0, 8); i > 0; --i) {
                    // Some cells hold a control.
                    text += L"<row><item title=\"" + Title() + L"\">" + CellControl() +
                            L"</item><item title=\"" + Number(Pick(1, 999)) + L"\">" + CellControl() +
                            L"</item></row>";
                }
                return text + L"</gridctrl>";
            }
            case Sort::Tree: {
                std::wstring text = L"<treectrl " + Name(sort) + pos + L" row-height=\"" +
                                    Number(Pick(14, 24)) + L"\"><column width=\"100\"/>";
                for (int i = Pick(0, 4); i > 0; --i) {
                    text += L"<node id=\"n" + Number(i) + L"\"><item title=\"" + Title() + L"\">" +
                            CellControl() + L"</item>";
                    if (Chance(50)) {
                        text += L"<node id=\"m" + Number(i) + L"\"><item title=\"" + Title() + L"\"/></node>";
                    }
                    text += L"</node>";
                }
                return text + L"</treectrl>";
            }
            default:
                break;
        }
        return std::wstring();
    }

    std::mt19937& m_random;
    int m_wanted = 0;
    bool m_hasBig = false;
    std::vector<CutLabel> m_cutLabels;
    std::vector<MadeControl> m_controls;
    std::vector<std::wstring> m_menus;
};

// Random public calls on the controls of a layout.
class RandomCalls {
public:
    RandomCalls(std::mt19937& random, const std::vector<MadeControl>& controls,
                const std::vector<std::wstring>& menus)
        : m_random(random), m_controls(controls), m_menus(menus) {}

    std::vector<PaintCall> Make(int count) {
        std::vector<PaintCall> calls;
        while (static_cast<int>(calls.size()) < count) {
            if (Pick(0, 9) == 0) {
                Wider(calls);
            } else {
                calls.push_back(Call());
            }
        }
        calls.resize(static_cast<std::size_t>(count));
        return calls;
    }

private:
    int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }

    const MadeControl& Any() {
        return m_controls[static_cast<std::size_t>(Pick(0, static_cast<int>(m_controls.size()) - 1))];
    }

    // A control of one of the sorts when the layout has one, else any.
    const MadeControl& OneOf(std::initializer_list<Sort> sorts) {
        std::vector<const MadeControl*> fitting;
        for (const MadeControl& control : m_controls) {
            for (Sort sort : sorts) {
                if (control.sort == sort) {
                    fitting.push_back(&control);
                }
            }
        }
        if (fitting.empty()) {
            return Any();
        }
        return *fitting[static_cast<std::size_t>(Pick(0, static_cast<int>(fitting.size()) - 1))];
    }

    // A control of one of the tags when the layout has one, else any.
    const MadeControl& OneOfTags(std::initializer_list<const wchar_t*> tags) {
        std::vector<const MadeControl*> fitting;
        for (const MadeControl& control : m_controls) {
            for (const wchar_t* tag : tags) {
                if (control.tag == tag) {
                    fitting.push_back(&control);
                }
            }
        }
        if (fitting.empty()) {
            return Any();
        }
        return *fitting[static_cast<std::size_t>(Pick(0, static_cast<int>(fitting.size()) - 1))];
    }

    // A public setter of the target's kind.
    PaintCall Setter() {
        const MadeControl& target = Any();
        std::vector<const testsupport::PaintSetter*> fitting;
        for (const testsupport::PaintSetter& setter : testsupport::PaintSetters()) {
            const bool any = setter.tags.empty();
            if (any || std::any_of(setter.tags.begin(), setter.tags.end(),
                                   [&target](const wchar_t* tag) { return target.tag == tag; })) {
                // The kind's own setters four times as often as the common ones.
                for (int weight = any ? 1 : 4; weight > 0; --weight) {
                    fitting.push_back(&setter);
                }
            }
        }
        const testsupport::PaintSetter& setter =
            *fitting[static_cast<std::size_t>(Pick(0, static_cast<int>(fitting.size()) - 1))];
        PaintCall call{Kind::Setter, target.name, Pick(0, 400), Pick(0, 300), Pick(0, 99), Pick(0, 99)};
        call.text = std::wstring(setter.name) + L"|" + (Pick(0, 1) ? L"第 3 列 long cell text" : L"x");
        return call;
    }

    // An attribute the toolkit reads, on any control, at a value that fits
    // its name.
    PaintCall AnyAttribute() {
        static const std::vector<std::wstring> names = [] {
            // Those that run actions, open files, name windows or modules
            // take the dialog elsewhere: not drawn from.
            static const std::set<std::wstring> elsewhere = {L"action",
                                                             L"run",
                                                             L"url",
                                                             L"href",
                                                             L"link",
                                                             L"link1",
                                                             L"link2",
                                                             L"linkaction",
                                                             L"linkaction1",
                                                             L"linkaction2",
                                                             L"menu",
                                                             L"pop_xml",
                                                             L"tabxml",
                                                             L"template-xml",
                                                             L"xml",
                                                             L"child_dlg",
                                                             L"combine-dialog",
                                                             L"clsid",
                                                             L"modulename",
                                                             L"file",
                                                             L"handler",
                                                             L"func",
                                                             L"outlink",
                                                             L"taskmsg",
                                                             L"duimsg",
                                                             L"notify_duimsg",
                                                             L"appwin",
                                                             L"name",
                                                             L"id",
                                                             L"id_response",
                                                             L"shortcut",
                                                             L"dropfile",
                                                             L"topmost",
                                                             L"translucent",
                                                             L"wnd-drag",
                                                             L"resize",
                                                             L"dpix",
                                                             L"dpiy",
                                                             L"vars",
                                                             L"template",
                                                             L"show",
                                                             L"pos",
                                                             L"lang",
                                                             L"version",
                                                             L"os",
                                                             L"delaycreate",
                                                             L"param",
                                                             L"custom_skin",
                                                             L"skin",
                                                             L"skin1",
                                                             L"skin2",
                                                             L"alertskin",
                                                             L"normal_scroll_skin",
                                                             L"data_space"};
            std::vector<std::wstring> list;
            for (const std::wstring& name : testsupport::ReadLayoutDictionary().attributes) {
                if (elsewhere.count(name) == 0) {
                    list.push_back(name);
                }
            }
            return list;
        }();
        const std::wstring& name =
            names[static_cast<std::size_t>(Pick(0, static_cast<int>(names.size()) - 1))];
        static const wchar_t* const colours[] = {L"80C03030", L"FF30C060", L"402060A0", L"C0E0C040"};
        static const wchar_t* const pictures[] = {L"btn.png", L"check.png", L"soft.png", L"skins\\flag.png"};
        std::wstring value;
        if (name.rfind(L"cr", 0) == 0 || name.find(L"color") != std::wstring::npos ||
            name.find(L"clr") != std::wstring::npos) {
            value = colours[Pick(0, 3)];
        } else if (name.find(L"img") != std::wstring::npos || name.find(L"image") != std::wstring::npos ||
                   name.find(L"gif") != std::wstring::npos) {
            value = pictures[Pick(0, 3)];
        } else if (name == L"title" || name == L"text" || name == L"content" || name == L"desc" ||
                   name == L"default_txt" || name == L"tip") {
            value = Pick(0, 1) ? L"換行的長標題 that wraps" : L"短";
        } else {
            static const wchar_t* const numbers[] = {L"0", L"1", L"2", L"5", L"12", L"40", L"%50", L"true"};
            value = numbers[Pick(0, 7)];
        }
        PaintCall call{Kind::Attribute, Any().name};
        call.text = name + L"=" + value;
        return call;
    }

    // A bar of a control that owns one (either bar of a panel), moved by a
    // person (its thumb dragged, an arrow clicked, its track pressed) and
    // then by a program (its rows scrolled, its position set), or by the
    // program alone. Now and then the control is any control: a control in
    // a popup menu moves the menu's bar.
    void BarMoves(std::vector<PaintCall>& calls) {
        const MadeControl& owner =
            Pick(0, 4) == 0 ? Any()
                            : OneOfTags({L"div", L"gridctrl", L"treectrl", L"listctrl", L"text",
                                         L"scrolledit", L"slider_pane", L"cycle_panel", L"stack_panel",
                                         L"object_spane", L"stackitem_panel", L"combobox"});
        const int horizontal = Pick(0, 3) == 0 ? 1 : 0;
        if (Pick(0, 3) != 0) {
            calls.push_back(
                {Kind::Setter, owner.name, Pick(0, 400), horizontal, Pick(0, 2), 0, L"MoveBarByHand"});
        }
        PaintCall program{Kind::Setter, owner.name, Pick(0, 600), horizontal};
        program.text = Pick(0, 1) ? L"ScrollRows|" + std::to_wstring(Pick(-12, 12)) : L"SetScrollCurrentPos";
        calls.push_back(program);
    }

    // Calls of the wider mix, some of them several at once: setters of
    // every kind, attributes of every name, tab slides checked in steps,
    // scrolls, popups opened, clicks on controls, rectangles past the
    // window on every side.
    void Wider(std::vector<PaintCall>& calls) {
        switch (Pick(0, 8)) {
            case 0:
            case 1:
                calls.push_back(Setter());
                break;
            case 2:
                calls.push_back(AnyAttribute());
                break;
            case 3:
                Slide(calls);
                break;
            case 4:
                BarMoves(calls);
                break;
            case 5:
                if (!m_menus.empty()) {
                    PaintCall call{Kind::OpenMenu, L"", Pick(0, 380), Pick(0, 290)};
                    call.text =
                        m_menus[static_cast<std::size_t>(Pick(0, static_cast<int>(m_menus.size()) - 1))];
                    calls.push_back(call);
                    break;
                }
                [[fallthrough]];
            case 6:
                calls.push_back({Kind::ClickOn,
                                 OneOfTags({L"combobox", L"optcombobox", L"mfcdatetime", L"datetimectrl",
                                            L"tabctrl", L"functabctrl", L"chkbtn", L"treectrl", L"gridctrl"})
                                     .name});
                break;
            case 7:
                calls.push_back({Kind::SetRect, Any().name, -Pick(40, 500), -Pick(40, 400),
                                 420 + Pick(40, 500), 320 + Pick(40, 400)});
                break;
            default:
                calls.push_back({Kind::ClickOn, Any().name});
                break;
        }
    }

    // A slide, looked at in a few steps of its timer; between the steps,
    // now and then, what lies beneath or over the tab control changed, or
    // the control moved or resized (smaller than the slide has travelled
    // among them).
    void Slide(std::vector<PaintCall>& calls) {
        const MadeControl& tabs = OneOfTags({L"tabctrl", L"functabctrl"});
        calls.push_back({Kind::SelectTab, tabs.name, Pick(0, 3)});
        for (int i = Pick(1, 4); i > 0; --i) {
            calls.push_back({Kind::Tick, L"", Pick(5, 40)});
            if (Pick(0, 2) == 0) {
                calls.push_back(MidSlide(tabs));
            }
        }
    }

    PaintCall MidSlide(const MadeControl& tabs) {
        const int x = Pick(0, 380);
        const int y = Pick(0, 290);
        switch (Pick(0, 6)) {
            case 0:
                return {Kind::SetRect, Any().name, x, y, x + Pick(8, 240), y + Pick(8, 160)};
            case 1: {
                static const wchar_t* const kLooks[] = {L"color=80C03030", L"color=FF30A050",
                                                        L"crback=C02060A0", L"crtext=FFE0C040"};
                PaintCall call{Kind::Attribute, Any().name};
                call.text = kLooks[Pick(0, 3)];
                return call;
            }
            case 2:
                return {Kind::Show, Any().name, Pick(0, 1)};
            case 3: {
                PaintCall call{Kind::Setter, OneOfTags({L"div", L"gridctrl", L"treectrl", L"listctrl"}).name,
                               Pick(0, 500)};
                call.text = Pick(0, 1) ? L"SetScrollCurrentPos" : L"ScrollRows";
                return call;
            }
            case 4:
                // Moved, or resized, as a whole.
                return {Kind::SetRect, tabs.name, x, y, x + Pick(40, 260), y + Pick(30, 200)};
            case 5:
                // Smaller than its tab, or than the slide has travelled.
                return {Kind::SetRect, tabs.name, x, y, x + Pick(1, 40), y + Pick(1, 40)};
            default:
                return {Kind::Wheel, L"", x, y, Pick(0, 1) ? 120 : -120};
        }
    }

    PaintCall Call() {
        PaintCall call;
        const int x = Pick(0, 380);
        const int y = Pick(0, 290);
        switch (Pick(0, 32)) {
            case 0:
            case 1:
                call = {Kind::SetRect, Any().name, x, y, x + Pick(8, 160), y + Pick(8, 110)};
                break;
            case 2:
                call = {Kind::SetPos, Any().name};
                call.text = Pick(0, 3) == 0 ? L"-" + std::to_wstring(Pick(20, 150)) + L",-" +
                                                  std::to_wstring(Pick(20, 120)) + L",-5,-5"
                                            : std::to_wstring(x / 3) + L"," + std::to_wstring(y / 3) + L"," +
                                                  std::to_wstring(x / 3 + Pick(8, 140)) + L"," +
                                                  std::to_wstring(y / 3 + Pick(8, 100));
                break;
            case 3:
                call = {Kind::Show, Pick(0, 1) ? OneOf({Sort::Big}).name : Any().name, Pick(0, 1)};
                break;
            case 4:
                call = {Kind::Title, OneOf({Sort::Text, Sort::Button, Sort::Check, Sort::Radio, Sort::Edit,
                                            Sort::Combo, Sort::Styled, Sort::SearchBox})
                                         .name};
                call.text = Pick(0, 1) ? L"換行的長標題 that wraps across the label" : L"短";
                if (Pick(0, 2) == 0) {
                    call.text = ScriptTitles()[static_cast<std::size_t>(
                        Pick(0, static_cast<int>(ScriptTitles().size()) - 1))];
                }
                break;
            case 5:
                call = {Kind::Font,
                        OneOf({Sort::Text, Sort::Button, Sort::Check, Sort::Radio, Sort::Grid, Sort::List,
                               Sort::Edit, Sort::Combo})
                            .name,
                        Pick(9, 18), Pick(0, 3)};
                break;
            case 6:
                call = {Kind::Check, OneOf({Sort::Check, Sort::Radio}).name, Pick(0, 1)};
                break;
            case 7:
                call = {Kind::ScrollTo, OneOf({Sort::Panel}).name, Pick(0, 400)};
                break;
            case 8:
                call = {Kind::Wheel, L"", x, y, Pick(0, 1) ? 120 : -120};
                break;
            case 9:
                call = {Kind::SelectTab, OneOf({Sort::Tabs}).name, Pick(0, 3)};
                break;
            case 10:
                call = {Kind::AddRow, OneOf({Sort::List, Sort::Grid, Sort::Tree}).name, Pick(0, 6)};
                call.text = L"第 " + std::to_wstring(Pick(1, 99)) + L" 列";
                break;
            case 11:
                call = {Kind::DeleteRow, OneOf({Sort::Grid}).name, Pick(0, 9)};
                break;
            case 12:
                call = {Kind::Delete, Any().name};
                break;
            case 13: {
                call = {Kind::Reparent, Any().name, Pick(0, 60), Pick(0, 60)};
                call.c = call.a + Pick(8, 80);
                call.d = call.b + Pick(8, 60);
                const MadeControl& panel = OneOf({Sort::Panel});
                call.text = panel.sort == Sort::Panel ? panel.name : std::wstring(L"none");
                break;
            }
            case 14:
                call = {Kind::Resize, L"", Pick(300, 520), Pick(220, 380)};
                break;
            case 15:
                call = {Kind::Tick, L"", Pick(20, 1200)};
                break;
            case 16:
                call = {Kind::MouseMove, L"", x, y};
                break;
            case 17:
                call = {Kind::Click, L"", x, y};
                break;
            case 18:
                call = {Kind::Invalidate, Any().name};
                break;
            case 19:
                call = {Kind::Disable, Any().name, Pick(0, 1)};
                break;
            case 20:
                call = {Kind::DisableOwn, OneOf({Sort::Check, Sort::Radio, Sort::Edit, Sort::Combo}).name,
                        Pick(0, 1)};
                break;
            case 21:
                call = {Kind::Focus,
                        OneOf({Sort::Edit, Sort::Combo, Sort::Check, Sort::Radio, Sort::Button, Sort::Styled,
                               Sort::SearchBox, Sort::OptCombo})
                            .name,
                        Pick(0, 1)};
                break;
            case 22:
                call = {Kind::Drag, L"", x, y, Pick(0, 380), Pick(0, 290)};
                break;
            case 23:
                call = {Kind::SetVisible, Any().name, Pick(0, 1)};
                break;
            case 24:
                call = {Kind::Expose, L""};
                break;
            case 25: {
                static const wchar_t* const kAttributes[] = {L"crtext=FFC03030", L"color=FF30C060",
                                                             L"crback=FF2060A0", L"crframe=FFE0C040",
                                                             L"show=0",          L"show=1"};
                call = {Kind::Attribute, Any().name};
                call.text = kAttributes[Pick(0, 5)];
                break;
            }
            case 26:
            case 27: {
                // Typed after whatever click or focus change came before.
                static const wchar_t* const kTyped[] = {L"abc",     L"台積電", L"12.5",
                                                        L"שלום 12", L"١٢٫٥",   L"ราคา"};
                call = {Kind::Type, L""};
                call.text = kTyped[Pick(0, 5)];
                break;
            }
            case 28: {
                static const int kKeys[] = {VK_BACK, VK_TAB, VK_LEFT, VK_DELETE};
                call = {Kind::Key, L"", kKeys[Pick(0, 3)]};
                break;
            }
            case 30: {
                // Set while a paint of a part of the window is under way.
                static const wchar_t* const kPaintAttributes[] = {L"crtext=FFC03030", L"color=FF30C060",
                                                                  L"crback=FF2060A0", L"crframe=FFE0C040"};
                call = {Kind::PaintAttribute, Any().name, x, y, x + Pick(8, 200), y + Pick(8, 150)};
                call.text = kPaintAttributes[Pick(0, 3)];
                break;
            }
            case 31:
            case 32:
                call = {Kind::DragBy, OneOf({Sort::RichEdit, Sort::Button, Sort::Picture, Sort::Rect}).name,
                        Pick(-90, 90), Pick(-70, 70)};
                break;
            default:
                call = {Kind::SetRect, Any().name, x, y, x + Pick(8, 60), y + Pick(8, 40)};
                break;
        }
        return call;
    }

    std::mt19937& m_random;
    const std::vector<MadeControl>& m_controls;
    const std::vector<std::wstring>& m_menus;
};

int EnvironmentNumber(const char* name, int fallback) {
    const char* text = std::getenv(name);
    return text != nullptr && *text != '\0' ? std::atoi(text) : fallback;
}

// The seeds every run checks (as long as the 64 seeds of the narrower mix took: a seed of the wider one costs
// about 1.5 times as much; about a minute on two cores under the sanitizers, which run the window suites in
// CI: half the seeds compare only after their last call, and one in eight, and each with a cut label, runs
// again under a smaller budget, where controls draw straight at every paint); more by
// LUMORA_DIFF_PAINT_SEEDS.
constexpr unsigned kCheckedSeeds = 42;

// The budget a seed compares under besides the default one: none kept, a
// few small pictures that the rest push out, or room for some of the
// window's pictures but not all (up to eight client areas).
std::int64_t TinyLimit(unsigned seed) {
    static const std::int64_t limits[] = {0, 16384, 2048, 60000, 420 * 320, 3 * 420 * 320, 8 * 420 * 320};
    return limits[(seed / 8) % (sizeof(limits) / sizeof(limits[0]))];
}

class DifferentialPaintUiTest : public testsupport::PaintAgreementTest {
protected:
    // False (and a failure with the calls up to the first step that differs)
    // when the window shows other pixels under a tiny budget.
    bool ExpectSameUnderBudgets(unsigned seed, const std::wstring& body,
                                const std::vector<PaintCall>& calls) {
        const int runaways = Display().Runaways();
        const std::vector<std::optional<platform::Surface>> ample = Shown(body, calls);
        std::vector<std::optional<platform::Surface>> tiny;
        {
            const CDrawingBudget::ScopedLimitForTesting limit(TinyLimit(seed));
            tiny = Shown(body, calls);
        }
        if (Display().Runaways() != runaways) {
            ADD_FAILURE()
                << "seed " << seed << " (LUMORA_DIFF_PAINT_FIRST=" << seed
                << " LUMORA_DIFF_PAINT_SEEDS=1): a call under the default or a tiny budget never lets "
                   "the message loop go idle";
            return false;
        }
        for (std::size_t step = 0; step < calls.size(); ++step) {
            if (!ample[step].has_value() || !tiny[step].has_value()) {
                continue;
            }
            testsupport::PaintOutcome outcome;
            outcome.difference = testsupport::CompareSurfaces(*tiny[step], *ample[step]);
            if (outcome.difference.count == 0) {
                continue;
            }
            outcome.step = static_cast<int>(step);
            const std::vector<PaintCall> upTo(calls.begin(),
                                              calls.begin() + static_cast<std::ptrdiff_t>(step) + 1);
            ADD_FAILURE()
                << "seed " << seed << " (LUMORA_DIFF_PAINT_FIRST=" << seed
                << " LUMORA_DIFF_PAINT_SEEDS=1): under a tiny budget, step " << step
                << " shows other pixels than under the default budget (the pixels below are those)\n"
                << Repro(body, upTo, outcome);
            return false;
        }
        return true;
    }
};

TEST_F(DifferentialPaintUiTest, EveryStepShowsWhatAFullRepaintShows) {
    const int callsPerSeed = EnvironmentNumber("LUMORA_DIFF_PAINT_CALLS", 20);
    std::vector<unsigned> seeds;
    if (const int count = EnvironmentNumber("LUMORA_DIFF_PAINT_SEEDS", 0); count > 0) {
        const int first = EnvironmentNumber("LUMORA_DIFF_PAINT_FIRST", 1);
        for (int i = 0; i < count; ++i) {
            seeds.push_back(static_cast<unsigned>(first + i));
        }
    } else {
        for (unsigned seed = 1; seed <= kCheckedSeeds; ++seed) {
            seeds.push_back(seed);
        }
    }
    int failing = 0;
    for (const unsigned seed : seeds) {
        std::mt19937 random(seed);
        RandomLayout layout(random);
        const std::vector<std::wstring> pieces = layout.Make();
        RandomCalls maker(random, layout.Controls(), layout.Menus());
        std::vector<PaintCall> calls = maker.Make(callsPerSeed);
        AddCutLabelCalls(random, layout.CutLabels(), calls);
        // Every other seed compares only after its last call: a comparison
        // repaints the whole window, which would wipe out what a series of
        // partial paints builds up.
        const Compared compared = seed % 2 == 0 ? Compared::kLastStep : Compared::kEachStep;
        if (seed % 8 == 3 || !layout.CutLabels().empty()) {
            // One seed in eight, and each with a cut label: the window under
            // a smaller budget (at none, every control drawn straight into
            // the paint) shows after each call what it shows under the
            // default one.
            failing += ExpectSameUnderBudgets(seed, Join(pieces), calls) ? 0 : 1;
        }
        std::optional<CDrawingBudget::ScopedNoLeastForTesting> smallBudget;
        if (layout.HasBig()) {
            smallBudget.emplace();
        }
        const testsupport::PaintOutcome outcome = Run(Join(pieces), calls, 420, 320, compared);
        if (outcome.step < 0) {
            continue;
        }
        ++failing;
        std::vector<PaintCall> shrunk = Shrink(Join(pieces), calls, compared);
        const std::wstring body = Join(ShrinkLayout(pieces, shrunk, compared));
        // With fewer controls the difference may show earlier.
        const testsupport::PaintOutcome shrunkOutcome = Run(body, shrunk, 420, 320, compared);
        if (shrunkOutcome.step >= 0) {
            shrunk.resize(std::min(shrunk.size(), static_cast<std::size_t>(shrunkOutcome.step) + 1));
        }
        ADD_FAILURE() << "seed " << seed << " (LUMORA_DIFF_PAINT_FIRST=" << seed
                      << " LUMORA_DIFF_PAINT_SEEDS=1): step " << outcome.step << " of " << calls.size()
                      << " differs; shortened:\n"
                      << Repro(body, shrunk, shrunkOutcome);
    }
    RecordProperty("failing_seeds", failing);
}

}  // namespace
