// Sizes and counts that layouts give, at and past the bound of 2^24 that the
// toolkit holds them within, through controls loaded, laid out, painted and
// hovered in a headless dialog. The controls add and multiply these numbers
// in their layout passes; none of those sums may overflow.

#include <gtest/gtest.h>

#include <string>

#include "support/ContainerDialogTest.h"
#include "support/ControlTestDoubles.h"
#include "support/MadeUpImages.h"
#include "ui/controls/DuiAnimateImage.h"
#include "ui/controls/DuiButton.h"
#include "ui/controls/DuiProgress.h"
#include "ui/toolkit/DuiAttributeGrammar.h"

namespace {

class DuiAttributeGrammarUiTest : public testsupport::ContainerDialogTest {
protected:
    testsupport::ToolkitButtonSlot m_toolkitButton;  // "button" is the toolkit's own
};

// Replaces every "{N}" of the text with the number's text.
std::wstring WithNumber(std::wstring text, const std::wstring& number) {
    for (std::size_t at = text.find(L"{N}"); at != std::wstring::npos; at = text.find(L"{N}", at)) {
        text.replace(at, 3, number);
        at += number.size();
    }
    return text;
}

TEST_F(DuiAttributeGrammarUiTest, LayoutNumbersHoldInEveryControl) {
    const wchar_t* const numbers[] = {L"16777216", L"16777217",    L"2147483647", L"-2147483648",
                                      L"-1",       L"99999999999", L"12abc",      L"abc"};
    // Each control is named "x" and fills the 400 x 300 dialog unless it says
    // otherwise.
    const wchar_t* const controls[] = {
        LR"(<tabctrl name="x" pos="0,0,-0,-0" tab-height="24" item-width="{N}">
              <tab name="a" title="A"/><tab name="b" title="B"/><tab name="c" title="C"/></tabctrl>)",
        LR"(<tabctrl name="x" pos="0,0,-0,-0" tab-height="{N}" item-width="50" space="{N}">
              <tab name="a" title="A"/><tab name="b" title="B" custom-width="{N}"/><tab name="c" title="C"/></tabctrl>)",
        LR"(<tabctrl name="x" pos="0,0,-0,-0" tab-type="vertical" tab-width="{N}" item-height="{N}"
              tab-left-pading="{N}" tab-top-pading="{N}"><tab name="a" title="A"/><tab name="b" title="B"/></tabctrl>)",
        LR"(<selectbox name="x" pos="10,10,110,110" row="{N}" col="{N}">
              <item color="FF0000"/><item color="00FF00"/><item color="0000FF"/></selectbox>)",
        LR"(<div name="x" pos="0,0,-0,-0" scroll="1" virtual-height="{N}" virtual-width="{N}" scroll-width="{N}">
              <rect name="r" pos="0,0,50,50" color="FF3070C0"/></div>)",
        LR"(<scrollv name="x" pos="0,0,12,300" maxrange="{N}" rowrange="{N}" pagerange="{N}" curpos="{N}"/>)",
        LR"(<rect name="x" pos="10,10,200,100" color="FF3070C0" frame-width="{N}" round-radius="{N}"/>)",
        LR"(<slider name="x" pos="10,10,300,40" value="5" max-value="10" slider-height="{N}" thumb-width="{N}"
              thumb-height="{N}" thumb-top="{N}" head-len="{N}"/>)",
        LR"(<progress name="x" pos="10,10,300,40" value="5" max-value="10" head-len="{N}"/>)",
        LR"(<years name="x" pos="0,0,-0,-0" end-year="2020" item-width="{N}" item-height="{N}" row-space="{N}"
              item-per-row="{N}"/>)",
        LR"(<stackitem_panel name="x" pos="0,0,-0,-0" leftright="1" space="{N}">
              <rect name="a" width="{N}" color="FF3070C0"/><rect name="b" width="{N}" color="FF40A040"/></stackitem_panel>)",
        LR"(<stack_panel name="x" pos="0,0,-0,-0" direction="vertical" scroll="1" space="{N}" fit-item-size="1">
              <rect name="a" color="FF3070C0"/><rect name="b" color="FF40A040"/><rect name="c"/></stack_panel>)",
    };
    for (const wchar_t* control : controls) {
        for (const wchar_t* number : numbers) {
            const std::wstring body = WithNumber(control, number);
            SCOPED_TRACE(testing::Message() << CString(body.c_str()).GetString());
            ASSERT_NE(OpenDialog(LR"(<dlg width="400" height="300" crbk="FFFFFF"><body>)" + body +
                                 L"</body></dlg>"),
                      nullptr);
            ASSERT_NE(Find(L"x"), nullptr);
            Move(20, 12);
            Move(200, 150);
            Picture();
            m_dialog->DestroyWindow();
            Display().RunUntilIdle();
            m_dialog = nullptr;
        }
    }
}

// The counts that a draw or a tick loops over are held by the count reader:
// past their bound they are cut to it with a logged line naming them, and a
// negative one means none.
TEST_F(DuiAttributeGrammarUiTest, CountsPastTheirBoundAreHeldAndLogged) {
    WriteIndex(kLogFileEntry);
    WriteFile("lights.gif", test::AsString(test::MakeGif(20, 10, {{0, 10}, {1, 0}, {2, 20}})));
    WriteFile("strip.png", test::AsString(test::MakeSolidPng(40, 10, 0xFF3070C0u)));
    ASSERT_NE(OpenDialog(LR"(<dlg width="400" height="300" crbk="FFFFFF"><body>
        <progress name="bar" pos="10,10,300,30" timer-count="99999999999"/>
        <animateimg name="gif" pos="10,40,30,50" image="strip.png" img-gif="lights.gif" timer-count="16777217"/>
        <button name="wide" pos="10,60,110,90" image="strip.png" img_frame_side="2147483648"/>
        <button name="none" pos="10,100,110,130" image="strip.png" img_frame_side="-5"/>
        </body></dlg>)"),
              nullptr);
    const auto* bar = FindAs<CDuiProgress>(L"bar");
    auto* gif = FindAs<CDuiAnimateImage>(L"gif");
    const auto* wide = FindAs<CDuiButton>(L"wide");
    const auto* none = FindAs<CDuiButton>(L"none");
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(gif, nullptr);
    ASSERT_NE(wide, nullptr);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(bar->GetTimerCount(), kLayoutNumberBound);
    EXPECT_EQ(gif->GetTimerCount(), kLayoutNumberBound);
    // A GIF shows no more frames than it holds.
    gif->SetAttribute(L"maxindex", L"9", FALSE);
    EXPECT_EQ(gif->GetMaxIndex(), 3);
    EXPECT_EQ(wide->GetFrameSide(), kLayoutNumberBound);
    EXPECT_EQ(none->GetFrameSide(), 0);
    Picture();
    for (const char* name : {"timer-count", "maxindex", "img_frame_side"}) {
        EXPECT_GE(CountInLog(std::string("Layout count \"") + name + "\""), 1) << name;
    }
}

}  // namespace
