// The check box driven through the headless window: the look shown after
// each mouse and key step and the messages each step sends, the "check"
// attribute, the shortcut, and the built-in skins of both the check box and
// the radio button, drawn in the colour table's icon colours; drawn through
// the picture they keep, they show what they show drawn straight.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/gdi/TextLayout.h"
#include "platform/string/Encoding.h"
#include "platform/window/Input.h"
#include "support/CheckLookTest.h"
#include "ui/controls/DuiCheckButton.h"
#include "ui/controls/DuiRadioButton.h"
#include "ui/toolkit/ControlBaseFont.h"
#include "ui/toolkit/DrawingBudget.h"

using testsupport::kCell;
using testsupport::kWhite;
using testsupport::RecordedEvent;

namespace {

using CheckButtonUiTest = testsupport::CheckLookTest;

// Checks or clears a check box or a radio button.
void SetCheckOfBoxOrRadio(CControlBase* control, bool checked) {
    if (auto* box = dynamic_cast<CDuiCheckButton*>(control)) {
        box->SetCheck(checked ? TRUE : FALSE);
    } else {
        dynamic_cast<CDuiRadioButton*>(control)->SetCheck(checked ? TRUE : FALSE);
    }
}

struct Step {
    const char* what;
    std::function<void()> drive;
    int look;
    std::vector<std::pair<UINT, LPARAM>> sent;  // messages of this step
};

TEST_F(CheckButtonUiTest, CheckBoxLooksAndMessagesFollowMouseAndKeys) {
    auto* box = dynamic_cast<CDuiCheckButton*>(
        Load(LR"(<layout><chkbtn name="c" title="記住密碼" image="looks.png" pos="10,10,150,40"/></layout>)",
             L"c"));
    ASSERT_NE(box, nullptr);
    const POINT on = Screen(60, 25);
    const POINT off = Screen(300, 200);
    const std::vector<Step> steps = {
        {"at rest", [] {}, 0, {}},
        {"space without focus", [&] { Display().PressKey(VK_SPACE); }, 0, {}},
        {"hover", [&] { Display().MoveMouse(on); }, 1, {}},
        {"press", [&] { Display().PressButton(on); }, 1, {}},
        {"release toggles on", [&] { Display().ReleaseButton(on); }, 4, {{2, 0}}},
        {"leave", [&] { Display().MoveMouse(off); }, 2, {}},
        {"press, drag out",
         [&] {
             Display().MoveMouse(on);
             Display().PressButton(on);
             Display().MoveMouse(off);
         },
         4,
         {}},
        {"release outside keeps the value", [&] { Display().ReleaseButton(off); }, 2, {}},
        // A press on a checked box gave it the focus flag.
        {"space toggles off", [&] { Display().PressKey(VK_SPACE); }, 0, {{4, 0}}},
        {"ctrl+space is no match",
         [&] {
             Display().KeyDown(VK_CONTROL);
             Display().PressKey(VK_SPACE);
             Display().KeyUp(VK_CONTROL);
         },
         0,
         {}},
        {"space toggles on", [&] { Display().PressKey(VK_SPACE); }, 2, {{4, 1}}},
        {"disabled checked", [&] { box->SetControlDisable(TRUE); }, 5, {}},
        {"disabled ignores the mouse",
         [&] {
             Display().MoveMouse(on);
             Display().Click(on);
         },
         5,
         {}},
        {"disabled ignores check", [&] { box->SetAttribute(L"check", L"false", FALSE); }, 5, {}},
        {"enabled again", [&] { box->SetControlDisable(FALSE); }, 2, {}},
    };
    std::size_t seen = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.drive();
        EXPECT_EQ(ShownLook(box), step.look);
        const std::vector<RecordedEvent> events = EventsOf(L"c");
        std::vector<std::pair<UINT, LPARAM>> sent;
        for (std::size_t i = seen; i < events.size(); ++i) {
            sent.emplace_back(events[i].message, events[i].lParam);
        }
        seen = events.size();
        EXPECT_EQ(sent, step.sent);
    }
}

TEST_F(CheckButtonUiTest, CheckAttributeTakesOnlyTrue) {
    struct Case {
        const wchar_t* value;
        HRESULT result;
        int look;
    };
    const Case cases[] = {{L"true", 0, 2}, {L"1", 0, 0}, {L"TRUE", 0, 0}, {L"", E_FAIL, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE("check=\"" + platform::ToUtf8(c.value) + "\"");
        auto* box = dynamic_cast<CDuiCheckButton*>(
            Load(LR"(<layout><chkbtn name="k" image="looks.png" pos="10,10,150,40"/></layout>)", L"k"));
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->SetAttribute(L"check", c.value, FALSE), c.result);
        EXPECT_EQ(ShownLook(box), c.look);
        ClearLayout();
    }
    auto* loaded = dynamic_cast<CDuiCheckButton*>(Load(
        LR"(<layout><chkbtn name="l" image="looks.png" check="true" pos="10,10,150,40"/></layout>)", L"l"));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(ShownLook(loaded), 2);
}

TEST_F(CheckButtonUiTest, ShortcutTogglesWithItsExactModifiers) {
    auto* box = dynamic_cast<CDuiCheckButton*>(
        Load(LR"(<layout><chkbtn name="s" image="looks.png" shortcut="CTRL+R" pos="10,10,150,40"/></layout>)",
             L"s"));
    ASSERT_NE(box, nullptr);
    Display().PressKey('R');
    EXPECT_EQ(ShownLook(box), 0);
    Display().KeyDown(VK_CONTROL);
    Display().PressKey('R');
    Display().KeyUp(VK_CONTROL);
    EXPECT_EQ(ShownLook(box), 2);
    ASSERT_EQ(EventsOf(L"s").size(), 1u);
    EXPECT_EQ(EventsOf(L"s")[0].message, 4u);
    EXPECT_EQ(EventsOf(L"s")[0].lParam, 1);
}

// The built-in skins draw the box or the ring in every look; a checked look
// carries a fill the unchecked one lacks.
TEST_F(CheckButtonUiTest, RepaintsOutlineTheTitleNoMoreAndAChangeShowsAsOnAFreshControl) {
    const auto differing = [](const test::PixelCanvas& a, const test::PixelCanvas& b) {
        int count = 0;
        for (int y = 0; y < a.Height(); ++y) {
            for (int x = 0; x < a.Width(); ++x) {
                count += a.At(x, y) != b.At(x, y) ? 1 : 0;
            }
        }
        return count;
    };
    // Centred titles: where the title and the focus frame go follows its measure.
    const auto layout = [](const std::wstring& tag, const std::wstring& name, const std::wstring& title,
                           int size, int right) {
        return L"<layout><" + tag + L" name=\"" + name + L"\" title=\"" + title +
               L"\" fontname=\"DejaVu Sans\" " + L"fontwidth=\"" + std::to_wstring(size) +
               L"\" align=\"center\" image=\"looks.png\" pos=\"10,10," + std::to_wstring(right) +
               L",40\"/></layout>";
    };
    for (const std::wstring tag : {L"chkbtn", L"radiobtn"}) {
        SCOPED_TRACE(platform::ToUtf8(tag));
        auto* control = dynamic_cast<CControlBaseFont*>(
            Load(layout(tag, tag, L"記住密碼", 14, 250).c_str(), tag.c_str()));
        ASSERT_NE(control, nullptr);
        Paint(control, m_canvas);
        const auto outlined = platform::gdi::TextCharactersOutlined();
        // The six looks made again, under the pointer and after it left.
        for (const POINT pointer : {Screen(300, 200), Screen(60, 25), Screen(300, 200)}) {
            Display().MoveMouse(pointer);
            control->SetUpdate(FALSE);
            Paint(control, m_canvas);
        }
        EXPECT_EQ(platform::gdi::TextCharactersOutlined() - outlined, 0u);

        struct Change {
            const wchar_t* what;
            std::function<void()> apply;
            const wchar_t* title;
            int size;
            int right;
        };
        const Change changes[] = {
            {L"title", [&] { control->SetTitle(L"Remember the password"); }, L"Remember the password", 14,
             250},
            {L"font", [&] { control->SetFont(L"DejaVu Sans", 18, 0); }, L"Remember the password", 18, 250},
            {L"width", [&] { control->SetRect(10, 10, 350, 40); }, L"Remember the password", 18, 350},
        };
        for (const Change& change : changes) {
            SCOPED_TRACE(platform::ToUtf8(change.what));
            change.apply();
            control->SetUpdate(FALSE);
            test::PixelCanvas changed(400, 300, kWhite);
            Paint(control, changed);
            const std::wstring name = tag + change.what;
            CControlBase* fresh =
                Load(layout(tag, name, change.title, change.size, change.right).c_str(), name.c_str());
            ASSERT_NE(fresh, nullptr);
            test::PixelCanvas made(400, 300, kWhite);
            Paint(fresh, made);
            EXPECT_EQ(differing(changed, made), 0);
        }
    }
}

TEST_F(CheckButtonUiTest, BuiltInSkinsDrawEveryLook) {
    m_dialog->LoadLayout(
        LR"(<layout>
      <chkbtn name="box" custom_skin="any" pos="10,10,150,40"/>
      <radiobtn name="ring" custom_skin="default_skin" pos="10,50,150,80"/>
      <radiobtn name="pill" title="日" width="60" height="30" custom_skin="round_rectangle_skin"
                pos="10,90,70,120"/>
      <radiobtn name="unknown" custom_skin="no_such_skin" pos="10,130,150,160"/>
    </layout>)");
    struct Case {
        const wchar_t* name;
        RECT cell;  // where the skin's cell lies for a control at the given top
        bool drawn;
        bool checkedDiffers;  // the pill's two looks differ only by their token colours
    };
    const Case cases[] = {
        {L"box", RECT{10, 12, 35, 37}, true, true},
        {L"ring", RECT{10, 52, 35, 77}, true, true},
        {L"pill", RECT{10, 90, 68, 118}, true, false},
        {L"unknown", RECT{10, 130, 35, 160}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::ToUtf8(c.name));
        CControlBase* control = m_dialog->Find(c.name);
        ASSERT_NE(control, nullptr);
        m_canvas.Fill(kWhite);
        Paint(control, m_canvas);
        const int unchecked = m_canvas.CountNot(c.cell, kWhite);
        EXPECT_EQ(unchecked > 0, c.drawn);
        if (auto* box = dynamic_cast<CDuiCheckButton*>(control)) {
            box->SetCheck(TRUE);
        } else {
            dynamic_cast<CDuiRadioButton*>(control)->SetCheck(TRUE);
        }
        m_canvas.Fill(kWhite);
        Paint(control, m_canvas);
        const int checked = m_canvas.CountNot(c.cell, kWhite);
        if (c.checkedDiffers) {
            EXPECT_NE(checked, unchecked);
        } else if (c.drawn) {
            EXPECT_GT(checked, 0);
        } else {
            EXPECT_EQ(checked, 0);
        }
    }
    EXPECT_EQ(
        dynamic_cast<CDuiCheckButton*>(m_dialog->Find(L"box"))->SetAttribute(L"custom_skin", L"", FALSE),
        E_FAIL);
}

// A cell wider than its control reaches into the next looks of the six,
// but each look copies its background before its own cell is drawn: a look
// shows its own cell only, cut at the control's edge. Cells of "wide.png"
// (30 wide) and "wider.png" (50 wide) are clear in their first 10 columns
// and of the look's colour past them.
TEST_F(CheckButtonUiTest, ACellWiderThanItsControlShowsOnlyItsOwnLook) {
    for (const int cell : {30, 50}) {
        m_folder.Write(cell == 30 ? "wide.png" : "wider.png",
                       test::AsString(test::MakePng(6 * cell, kCell, [cell](int x, int) {
                           return x % cell < 10 ? 0x00000000u : testsupport::kLooks[x / cell];
                       })));
    }
    struct Case {
        const char* what;
        const wchar_t* tag;
        const wchar_t* image;
        bool checked;
        bool disabled;
    };
    const Case cases[] = {
        {"check box, unchecked", L"chkbtn", L"wide.png", false, false},
        {"check box, checked", L"chkbtn", L"wide.png", true, false},
        {"check box, disabled", L"chkbtn", L"wide.png", false, true},
        {"check box, checked and disabled", L"chkbtn", L"wide.png", true, true},
        {"check box, a cell over two more looks, checked", L"chkbtn", L"wider.png", true, false},
        {"check box, a cell over two more looks, checked and disabled", L"chkbtn", L"wider.png", true, true},
        {"radio button, checked", L"radiobtn", L"wide.png", true, false},
        {"radio button, checked and disabled", L"radiobtn", L"wider.png", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearLayout();
        const std::wstring layout = std::wstring(L"<layout><") + c.tag + L" name=\"c\" image=\"" + c.image +
                                    L"\" group=\"g\" pos=\"10,10,30,40\"/></layout>";
        CControlBase* control = Load(layout.c_str(), L"c");
        ASSERT_NE(control, nullptr);
        SetCheckOfBoxOrRadio(control, c.checked);
        control->SetDisable(c.disabled ? TRUE : FALSE);
        const int look = c.disabled ? (c.checked ? 5 : 3) : (c.checked ? 2 : 0);
        m_canvas.Fill(kWhite);
        Paint(control, m_canvas);
        // The cell lies at rows 17 to 33 of the 20 x 30 control at (10, 10).
        for (const int x : {10, 14, 19}) {
            EXPECT_EQ(m_canvas.At(x, 25), kWhite) << "column " << x;
        }
        for (const int x : {20, 24, 29}) {
            EXPECT_TRUE(testsupport::NearLook(m_canvas.At(x, 25), testsupport::kLooks[look]))
                << "column " << x;
        }
        EXPECT_EQ(m_canvas.At(30, 25), kWhite);
    }
}

// Every look gets its focus frame after the six looks' backgrounds and
// cells, and a focus frame is not cut to its look: one wider than the
// control shows its end in the next look, and one placed left of its look
// (a centred title wider than its room) its start in the look before. The
// titles are underscores, drawn along one row: a look shows a vertical
// dotted line inside it only where another look's focus frame reaches in.
TEST_F(CheckButtonUiTest, AFocusFrameWiderThanItsLookShowsInTheLooksBesideIt) {
    struct Case {
        const char* what;
        const wchar_t* tag;
        const wchar_t* align;
        bool checked;
        bool disabled;
        bool lineInside;
    };
    const Case cases[] = {
        {"left, unchecked: no look before it", L"chkbtn", L"left", false, false, false},
        {"left, checked: the end of the unchecked hover look's frame", L"chkbtn", L"left", true, false, true},
        {"centred, unchecked: the start of the next look's frame", L"chkbtn", L"center", false, false, true},
        {"centred, checked and disabled: the end of the look before", L"chkbtn", L"center", true, true, true},
        {"radio button, left, checked", L"radiobtn", L"left", true, false, true},
        {"radio button, centred, unchecked", L"radiobtn", L"center", false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearLayout();
        // Ten underscores of 14 pixels are wider than the 40-pixel control.
        const std::wstring layout =
            std::wstring(L"<layout><") + c.tag + L" name=\"c\" align=\"" + c.align +
            L"\" showfocus=\"true\" group=\"g\" title=\"__________\" "
            L"fontname=\"DejaVu Sans\" fontwidth=\"14\" pos=\"10,10,50,40\"/></layout>";
        CControlBase* control = Load(layout.c_str(), L"c");
        ASSERT_NE(control, nullptr);
        SetCheckOfBoxOrRadio(control, c.checked);
        control->SetFocus(TRUE);
        control->SetDisable(c.disabled ? TRUE : FALSE);
        m_canvas.Fill(kWhite);
        Paint(control, m_canvas);
        int tallest = 0;  // the most pixels drawn in one column inside the control
        for (int x = 11; x < 49; ++x) {
            tallest = std::max(tallest, m_canvas.CountNot(RECT{x, 10, x + 1, 40}, kWhite));
        }
        EXPECT_EQ(tallest >= 6, c.lineInside) << tallest << " pixels in one column";
        // Nothing is drawn outside the control.
        EXPECT_EQ(m_canvas.CountNot(RECT{0, 0, 400, 300}, kWhite),
                  m_canvas.CountNot(RECT{10, 10, 50, 40}, kWhite));
    }
}

// A check box or radio button keeps a picture of the part of its rectangle
// its frame draws on only: drawn through that picture it shows, over any
// background, the pixels it shows drawn straight into the paint.
// A background of no two neighbours alike: a picture's background copied
// from the wrong place shows.
void FillCheckPattern(test::PixelCanvas& canvas) {
    for (int y = 0; y < canvas.Height(); ++y) {
        for (int x = 0; x < canvas.Width(); ++x) {
            const auto c = static_cast<std::uint32_t>((x * 37 + y * 101) & 0xFF);
            canvas.Set(x, y, 0xFF000000u | (c << 16) | (((c * 7) & 0xFF) << 8) | ((255 - c) & 0xFF));
        }
    }
}

int DifferingPixels(const test::PixelCanvas& a, const test::PixelCanvas& b) {
    int count = 0;
    for (int y = 0; y < a.Height(); ++y) {
        for (int x = 0; x < a.Width(); ++x) {
            count += a.At(x, y) != b.At(x, y) ? 1 : 0;
        }
    }
    return count;
}

// A radio button's round skin holds its title and is drawn when the skin
// is applied; one the window let go of, or never had room to keep, is drawn
// again as it was applied: a title or font changed since shows only once
// the skin is applied again (a skin refresh), as on a control made anew.
TEST_F(CheckButtonUiTest, ARoundSkinDrawnAgainShowsWhatItWasAppliedWith) {
    const auto layout = [](const std::wstring& name, const std::wstring& title, int size) {
        // The skin is drawn as "custom_skin" is read, with what was read before it.
        return L"<layout><radiobtn name=\"" + name + L"\" pos=\"20,20,120,60\" width=\"90\" height=\"36\" " +
               L"group=\"r\" crtext=\"FFF0F0F0\" fontname=\"DejaVu Sans\" fontwidth=\"" +
               std::to_wstring(size) + L"\" title=\"" + title +
               L"\" custom_skin=\"round_rectangle_skin\"/></layout>";
    };
    struct Case {
        const char* what;
        std::function<void(CControlBaseFont*)> change;
        bool refresh;
        bool noRoom;  // the window has no room while the control is painted
        const wchar_t* showsTitle;
        int showsSize;
    };
    const Case cases[] = {
        {"title, let go of", [](CControlBaseFont* c) { c->SetTitle(L"Sell"); }, false, false, L"Buy", 14},
        {"title, no room", [](CControlBaseFont* c) { c->SetTitle(L"Sell"); }, false, true, L"Buy", 14},
        {"font, let go of", [](CControlBaseFont* c) { c->SetFont(L"DejaVu Sans", 20, 0); }, false, false,
         L"Buy", 14},
        {"title, then a skin refresh", [](CControlBaseFont* c) { c->SetTitle(L"Sell"); }, true, false,
         L"Sell", 14},
        {"font, then a skin refresh, no room", [](CControlBaseFont* c) { c->SetFont(L"DejaVu Sans", 20, 0); },
         true, true, L"Buy", 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearLayout();
        auto* control = dynamic_cast<CControlBaseFont*>(Load(layout(L"c", L"Buy", 14).c_str(), L"c"));
        ASSERT_NE(control, nullptr);
        m_canvas.Fill(kWhite);
        Paint(control, m_canvas);
        c.change(control);
        if (c.refresh) {
            control->RefreshSkin();
        }
        // Taking all that may be kept lets go of the skin (charged where its
        // attribute was read: a control reads its attributes before it has
        // a window) and of the frame's picture.
        for (const HWND owner : {HWND{nullptr}, m_hwnd}) {
            CDrawingBudget::Grant all = TakeAllKept(owner);
            ASSERT_TRUE(all.IsHeld());
        }
        control->SetUpdate(FALSE);
        CDrawingBudget::Grant taken;
        if (c.noRoom) {
            taken = TakeAllKept(m_hwnd);
            ASSERT_TRUE(taken.IsHeld());
        }
        test::PixelCanvas drawn(400, 300, kWhite);
        Paint(control, drawn);
        taken.Release();
        CControlBase* fresh = Load(layout(L"fresh", c.showsTitle, c.showsSize).c_str(), L"fresh");
        ASSERT_NE(fresh, nullptr);
        test::PixelCanvas made(400, 300, kWhite);
        Paint(fresh, made);
        EXPECT_EQ(DifferingPixels(drawn, made), 0);
    }
}

TEST_F(CheckButtonUiTest, APictureOfTheInkShowsWhatAStraightDrawShows) {
    struct Case {
        const char* what;
        std::wstring layout;  // one control named "c"
        bool focus;
        bool disabled;
        bool italic = false;  // 40 pixels, italic: glyphs reach out of their box
    };
    const std::wstring font = L" fontname=\"DejaVu Sans\" fontwidth=\"14\"";
    const Case cases[] = {
        {"window sized, short title", L"<chkbtn name=\"c\" pos=\"0,0,400,300\" title=\"x\"/>", false, false},
        {"image, centred title, focus",
         L"<chkbtn name=\"c\" pos=\"10,10,390,290\" image=\"looks.png\" align=\"center\" showfocus=\"true\" "
         L"title=\"記住密碼 Ägy\"" +
             font + L"/>",
         true, false},
        {"right and bottom",
         L"<chkbtn name=\"c\" pos=\"5,20,395,280\" image=\"looks.png\" align=\"right\" "
         L"valign=\"bottom\" title=\"Remember jq\"" +
             font + L"/>",
         false, false},
        {"top, disabled",
         L"<chkbtn name=\"c\" pos=\"30,40,330,200\" image=\"looks.png\" valign=\"top\" "
         L"title=\"Disabled ÁÉ\"" +
             font + L"/>",
         false, true},
        {"title longer than the box",
         L"<chkbtn name=\"c\" pos=\"10,10,90,40\" image=\"looks.png\" "
         L"title=\"A title far longer than its box\"" +
             font + L"/>",
         false, false},
        {"no room for the title",
         L"<chkbtn name=\"c\" pos=\"10,10,24,40\" image=\"looks.png\" "
         L"title=\"xyz\"" +
             font + L"/>",
         false, false},
        {"large italic font", L"<chkbtn name=\"c\" pos=\"0,0,400,300\" image=\"looks.png\" title=\"fjygÅ\"/>",
         true, false, true},
        {"radio, focus",
         L"<radiobtn name=\"c\" pos=\"0,0,400,300\" image=\"looks.png\" group=\"g\" "
         L"showfocus=\"true\" align=\"center\" valign=\"top\" title=\"市價單\"" +
             font + L"/>",
         true, false},
        {"radio, round skin",
         L"<radiobtn name=\"c\" pos=\"20,20,380,280\" width=\"80\" height=\"30\" group=\"r\" "
         L"custom_skin=\"round_rectangle_skin\" title=\"日\"/>",
         false, false},
        {"check skin", L"<chkbtn name=\"c\" pos=\"0,0,400,300\" custom_skin=\"any\" title=\"x\"/>", false,
         false},
        {"cells wider than the control, checked",
         L"<chkbtn name=\"c\" pos=\"10,10,30,40\" image=\"wide.png\" check=\"true\" title=\"x\"/>", false,
         false},
        {"focus frames reaching into the look from both sides, checked",
         L"<chkbtn name=\"c\" pos=\"10,10,70,40\" image=\"looks.png\" align=\"center\" check=\"true\" "
         L"title=\"Remember jq\"" +
             font + L"/>",
         true, false},
        {"radio, focus frame reaching past the look, checked",
         L"<radiobtn name=\"c\" pos=\"10,10,70,40\" image=\"looks.png\" group=\"g\" check=\"true\" "
         L"title=\"市價單 Ägy\"" +
             font + L"/>",
         true, false},
    };
    m_folder.Write("wide.png", test::AsString(test::MakePng(6 * 30, kCell, [](int x, int) {
                       return x % 30 < 10 ? 0x00000000u : testsupport::kLooks[x / 30];
                   })));
    const auto load = [&](const Case& c) {
        ClearLayout();
        CControlBase* control = Load((L"<layout>" + c.layout + L"</layout>").c_str(), L"c");
        if (control != nullptr && c.focus) {
            control->SetFocus(TRUE);
        }
        if (control != nullptr && c.italic) {
            dynamic_cast<CControlBaseFont*>(control)->SetFont(L"DejaVu Sans", 40, Gdiplus::FontStyleItalic);
        }
        if (control != nullptr && c.disabled) {
            control->SetDisable(TRUE);
        }
        return control;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CControlBase* control = load(c);
        ASSERT_NE(control, nullptr);
        test::PixelCanvas kept(400, 300);
        FillCheckPattern(kept);
        Paint(control, kept);
        const std::int64_t keptPixels = CDrawingBudget::GetKeptPixels(m_hwnd);
        EXPECT_GT(keptPixels, 0);
        if (c.layout.starts_with(L"<chkbtn name=\"c\" pos=\"0,0,400,300\" title=\"x\"")) {
            // One short title: far less than the rectangle.
            EXPECT_LT(keptPixels, 400 * 300 / 20);
        }
        // Drawn again from the picture it kept.
        FillCheckPattern(kept);
        Paint(control, kept);

        // Everything the window may keep is taken: the same control, made
        // again, draws straight into the paint.
        CDrawingBudget::Grant spent = CDrawingBudget::Take(CDrawingBudget::ForWindow(m_hwnd),
                                                           std::int64_t{1} << 40, std::int64_t{1} << 40);
        ASSERT_TRUE(spent.IsHeld());
        control = load(c);
        ASSERT_NE(control, nullptr);
        test::PixelCanvas straight(400, 300);
        FillCheckPattern(straight);
        Paint(control, straight);
        EXPECT_EQ(CDrawingBudget::GetKeptPixels(m_hwnd), spent.GetPixels());
        EXPECT_EQ(DifferingPixels(kept, straight), 0);
    }
}

}  // namespace
