// The check box driven through the headless window: the look shown after
// each mouse and key step and the messages each step sends, the "check"
// attribute, the shortcut, and the built-in skins of both the check box and
// the radio button, drawn in the colour table's icon colours; drawn through
// the picture they keep, they show what they show drawn straight.

#include <gtest/gtest.h>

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
    };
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
