// The check box and the radio button driven through the headless window:
// the look shown after each mouse and key step, the messages each step
// sends, group exclusivity among siblings, disabling, and the built-in
// skins drawn in the colour table's icon colours.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/string/Encoding.h"
#include "platform/window/Input.h"
#include "support/ControlWindowTest.h"
#include "support/MadeUpImages.h"
#include "ui/controls/DuiCheckButton.h"
#include "ui/controls/DuiRadioButton.h"

using test::PixelCanvas;

namespace {

using testsupport::RecordedEvent;

constexpr std::uint32_t kWhite = 0xFFFFFFFFu;
constexpr int kCell = 16;
// One colour per look: 0 unchecked, 1 hover, 2 checked, 3 disabled,
// 4 checked hover, 5 checked disabled.
constexpr std::uint32_t kLooks[6] = {0xFF101010u, 0xFF2040C0u, 0xFF20A040u,
                                     0xFF909090u, 0xFF60E080u, 0xFFB0D0B0u};

bool Near(std::uint32_t pixel, std::uint32_t expected) {
    for (int shift : {0, 8, 16, 24}) {
        const int a = static_cast<int>((pixel >> shift) & 0xFF);
        const int b = static_cast<int>((expected >> shift) & 0xFF);
        if (a - b > 3 || b - a > 3) {
            return false;
        }
    }
    return true;
}

test::Bytes SixLookStrip() {
    return test::MakePng(6 * kCell, kCell, [](int x, int) { return kLooks[x / kCell]; });
}

// The controls sit at (10, 10) .. (150, 40); the cell is centred vertically.
constexpr RECT kFirst{10, 10, 150, 40};
constexpr POINT kCellProbe{10 + kCell / 2, 10 + 15};

class CheckButtonUiTest : public testsupport::ControlWindowTest {
protected:
    void SetUp() override {
        ControlWindowTest::SetUp();
        m_folder.Write("looks.png", test::AsString(SixLookStrip()));
    }

    // The look shown: the index of the strip colour at the cell probe.
    int ShownLook(CControlBase* control, POINT probe = kCellProbe) {
        m_canvas.Fill(kWhite);
        Paint(control, m_canvas);
        const std::uint32_t pixel = m_canvas.At(probe.x, probe.y);
        for (int look = 0; look < 6; ++look) {
            if (Near(pixel, kLooks[look])) {
                return look;
            }
        }
        return -1;
    }
    std::vector<RecordedEvent> EventsOf(const std::wstring& name) const {
        std::vector<RecordedEvent> events;
        for (const RecordedEvent& event : m_handler.events) {
            if (event.name == name) {
                events.push_back(event);
            }
        }
        return events;
    }

    PixelCanvas m_canvas{400, 300, kWhite};
};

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
        m_dialog->Controls().clear();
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

// Radio buttons of one group inside one panel, a member of the same group in
// another panel, and a member of another group.
constexpr const wchar_t* kRadioLayout =
    LR"(<layout>
  <div name="left" pos="0,0,200,300">
    <radiobtn name="a" group="g" image="looks.png" pos="10,10,150,40"/>
    <radiobtn name="b" group="g" image="looks.png" pos="10,50,150,80"/>
    <radiobtn name="c" group="g" image="looks.png" pos="10,90,150,120"/>
    <radiobtn name="d" group="other" image="looks.png" check="true" pos="10,130,150,160"/>
  </div>
  <div name="right" pos="200,0,400,300">
    <radiobtn name="e" group="g" image="looks.png" check="true" pos="10,10,150,40"/>
  </div>
</layout>)";

class RadioButtonUiTest : public CheckButtonUiTest {
protected:
    CDuiRadioButton* Radio(const wchar_t* name) {
        return dynamic_cast<CDuiRadioButton*>(m_dialog->Find(name));
    }
    // The shown look of each named radio button.
    std::vector<int> Looks(std::initializer_list<const wchar_t*> names) {
        std::vector<int> looks;
        for (const wchar_t* name : names) {
            CDuiRadioButton* radio = Radio(name);
            const RECT rc = radio->GetRect();
            looks.push_back(ShownLook(radio, POINT{rc.left + kCell / 2, rc.top + 15}));
        }
        return looks;
    }
    void ClickAt(int x, int y) {
        Display().MoveMouse(Screen(x, y));
        Display().Click(Screen(x, y));
        Display().MoveMouse(Screen(395, 295));  // away, so the looks settle to normal
    }
};

TEST_F(RadioButtonUiTest, CheckingOneUnchecksItsGroupUnderTheSameParentOnly) {
    m_dialog->LoadLayout(kRadioLayout);
    ASSERT_NE(Radio(L"a"), nullptr);
    ASSERT_NE(Radio(L"e"), nullptr);
    struct Case {
        const char* what;
        std::function<void()> drive;
        std::vector<int> looks;  // a, b, c, d, e
    };
    const std::vector<Case> cases = {
        {"at rest", [] {}, {0, 0, 0, 2, 2}},
        {"click a", [&] { ClickAt(60, 25); }, {2, 0, 0, 2, 2}},
        {"click b", [&] { ClickAt(60, 65); }, {0, 2, 0, 2, 2}},
        {"click b again: stays checked", [&] { ClickAt(60, 65); }, {0, 2, 0, 2, 2}},
        {"SetCheck c", [&] { Radio(L"c")->SetCheck(TRUE); }, {0, 0, 2, 2, 2}},
        {"hidden a keeps its check",
         [&] {
             Radio(L"a")->SetCheck(TRUE);
             Radio(L"a")->SetVisible(FALSE);
             Radio(L"b")->SetCheck(TRUE);
             Radio(L"a")->SetVisible(TRUE);
         },
         {2, 2, 0, 2, 2}},
        {"disabled c keeps its check",
         [&] {
             Radio(L"a")->SetCheck(FALSE);
             Radio(L"c")->SetCheck(TRUE);
             Radio(L"c")->SetControlDisable(TRUE);
             Radio(L"a")->SetCheck(TRUE);
         },
         {2, 0, 5, 2, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.drive();
        EXPECT_EQ(Looks({L"a", L"b", L"c", L"d", L"e"}), c.looks);
    }
    // Mouse checks report clicks; unchecking by the group reports nothing.
    std::vector<UINT> aMessages;
    for (const RecordedEvent& event : EventsOf(L"a")) {
        aMessages.push_back(event.message);
    }
    EXPECT_EQ(aMessages, (std::vector<UINT>{2}));
}

TEST_F(RadioButtonUiTest, SpaceChecksAndReportsEvenWhenDisabled) {
    m_dialog->LoadLayout(kRadioLayout);
    CDuiRadioButton* a = Radio(L"a");
    CDuiRadioButton* b = Radio(L"b");
    ASSERT_NE(a, nullptr);
    b->SetCheck(TRUE);
    a->SetControlFocus(TRUE);
    Display().PressKey(VK_SPACE);
    EXPECT_EQ(Looks({L"a", L"b"}), (std::vector<int>{2, 0}));
    Display().PressKey(VK_SPACE);  // already checked: stays so, reports again
    b->SetCheck(TRUE);
    a->SetControlDisable(TRUE);
    Display().PressKey(VK_SPACE);  // disabled: no check, still a report of the value
    EXPECT_EQ(Looks({L"a", L"b"}), (std::vector<int>{3, 2}));
    std::vector<std::pair<UINT, LPARAM>> sent;
    for (const RecordedEvent& event : EventsOf(L"a")) {
        sent.emplace_back(event.message, event.lParam);
    }
    EXPECT_EQ(sent, (std::vector<std::pair<UINT, LPARAM>>{{4, 1}, {4, 1}, {4, 0}}));
}

TEST_F(RadioButtonUiTest, GroupAndValueAreReadWithStringReferences) {
    WriteIndex(R"(<res type="str" name="PAY" value="月繳"/>)");
    auto* radio = dynamic_cast<CDuiRadioButton*>(
        Load(LR"(<layout><radiobtn name="r" group="pay" value="[PAY]" pos="10,10,150,40"/></layout>)", L"r"));
    ASSERT_NE(radio, nullptr);
    EXPECT_EQ(radio->GetValue(), CString(L"月繳"));
    EXPECT_EQ(radio->GetGroup(), CString(L"pay"));
}

// The built-in skins draw the box or the ring in every look; a checked look
// carries a fill the unchecked one lacks.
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

}  // namespace
