// The radio button driven through the headless window: group exclusivity
// among the siblings of one parent only, hidden and disabled members, Space
// on an enabled and a disabled button, and the texts of "group" and "value".

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/window/Input.h"
#include "support/CheckLookTest.h"
#include "ui/controls/DuiRadioButton.h"

namespace {

using testsupport::kCell;
using testsupport::RecordedEvent;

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

class RadioButtonUiTest : public testsupport::CheckLookTest {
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

// The group is the radio buttons of the same group text in the parent's
// child list at the time of the check, whatever happened to them since they
// were loaded: checked several times over by the layout, renamed, disabled
// and enabled again, hovered, taken out of the list, deleted or added by
// code.
TEST_F(RadioButtonUiTest, ACheckUnchecksTheGroupAsItStandsThen) {
    m_dialog->LoadLayout(
        LR"(<layout><div name="p" pos="0,0,400,300">
    <radiobtn name="a" check="true" group="g" pos="10,10,150,40"/>
    <radiobtn name="b" group="g" check="true" pos="10,50,150,80"/>
    <radiobtn name="c" group="g" pos="10,90,150,120"/>
    <radiobtn name="d" check="true" group="g" pos="10,130,150,160"/>
  </div></layout>)");
    auto* panel = m_dialog->Find(L"p");
    ASSERT_NE(panel, nullptr);
    const auto radio = [panel](const wchar_t* name) {
        for (CControlBase* child : panel->GetControls()) {
            if (child->GetName() == name) {
                return dynamic_cast<CDuiRadioButton*>(child);
            }
        }
        return static_cast<CDuiRadioButton*>(nullptr);
    };
    const auto checks = [&] {
        std::wstring text;
        for (CControlBase* child : panel->GetControls()) {
            if (auto* member = dynamic_cast<CDuiRadioButton*>(child)) {
                text += std::wstring(member->GetName().GetString()) + (member->GetCheck() ? L"+" : L"-");
            }
        }
        return text;
    };
    // "b" unchecked "a"; "d" was checked before it had a group, so "b" stays.
    EXPECT_EQ(checks(), L"a-b+c-d+");

    auto* extra = new CDuiRadioButton(nullptr, panel);
    extra->SetAttribute(L"name", L"x", FALSE);
    struct Case {
        const char* what;
        std::function<void()> drive;
        const wchar_t* checks;
    };
    const std::vector<Case> cases = {
        {"check c", [&] { radio(L"c")->SetCheck(TRUE); }, L"a-b-c+d-"},
        {"renamed c keeps its check",
         [&] {
             radio(L"c")->SetAttribute(L"group", L"h", FALSE);
             radio(L"a")->SetCheck(TRUE);
         },
         L"a+b-c+d-"},
        {"c back in g",
         [&] {
             radio(L"c")->SetAttribute(L"group", L"g", FALSE);
             radio(L"b")->SetCheck(TRUE);
         },
         L"a-b+c-d-"},
        {"disabled d is passed, enabled d is not",
         [&] {
             radio(L"d")->SetCheck(TRUE);
             radio(L"d")->SetControlDisable(TRUE);
             radio(L"a")->SetCheck(TRUE);
             radio(L"d")->SetControlDisable(FALSE);
             radio(L"c")->SetCheck(TRUE);
         },
         L"a-b-c+d-"},
        {"a member taken out of the list is passed",
         [&] {
             radio(L"b")->SetCheck(TRUE);
             CDuiRadioButton* b = radio(L"b");
             panel->DetachControl(b);
             radio(L"a")->SetCheck(TRUE);
             EXPECT_TRUE(b->GetCheck());
             delete b;
         },
         L"a+c-d-"},
        {"one added by code, checked before it joins the list",
         [&] {
             extra->SetAttribute(L"group", L"g", FALSE);
             extra->SetCheck(TRUE);
             panel->AddControl(extra);
         },
         L"a-c-d-x+"},
        {"a deleted member",
         [&] {
             panel->RemoveControl(radio(L"x"));
             radio(L"d")->SetCheck(TRUE);
         },
         L"a-c-d+"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.drive();
        EXPECT_EQ(checks(), c.checks);
    }

    // An unchecked member showing its hover look goes back to the plain one
    // when another is checked.
    CDuiRadioButton* c = radio(L"c");
    const RECT rc = c->GetRect();
    c->OnControlMouseMove(0, CPoint(rc.left + 5, rc.top + 5));
    EXPECT_EQ(c->GetFrameIndex(), 1);
    radio(L"a")->SetCheck(TRUE);
    EXPECT_EQ(c->GetFrameIndex(), 0);
}

}  // namespace
