// Attribute parsing, class names and defaults of the push button and the
// image button.

#include <gtest/gtest.h>

#include "support/MadeUpImages.h"
#include "support/ToolkitProgramFolder.h"
#include "ui/controls/DuiButton.h"
#include "ui/controls/ImageButton.h"
#include "ui/toolkit/DuiSystem.h"

namespace {

// Builds buttons with no window and no parent, so these tests reach only attribute parsing, class
// names and stored values. SetUp supplies the string, the image entry and the icon file that
// values such as [VOL] and skin:IDB_ICON resolve to.
class DuiButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_folder.MakeFolder("Log");
        m_folder.Write("xml/resource.xml", R"(<?xml version="1.0" encoding="utf-8"?>
<root>
  <res type="str" name="VOL" value="dlg_vol:dlg_volume"/>
  <res type="img" name="IDB_ICON" file="icon.png"/>
</root>
)");
        m_folder.Write("icon.png", test::AsString(test::MakeSolidPng(12, 8, 0xFF336699u)));
        // Comes after the writes, so that the next use of DuiSystem starts afresh with this
        // folder's resource.xml and keeps nothing from an earlier test.
        DuiSystem::Release();
    }

    ToolkitProgramFolder m_folder;
};

TEST_F(DuiButtonTest, AttributeTable) {
    struct Case {
        const wchar_t* name;
        const wchar_t* value;
        HRESULT result;
    };
    // Each row is applied with TRUE as the third argument. Accepted values give 1 or, for animate,
    // maxindex, img_frame_side and btn-type, 0; an unknown name, an unknown word for btn-type and
    // an image that cannot be loaded give E_FAIL.
    const Case cases[] = {
        {L"crtext", L"FF102030", 1},
        {L"animate", L"1", 0},
        {L"maxindex", L"6", 0},
        {L"showfocus", L"0", 1},
        {L"img_frame_side", L"7", 0},
        {L"btn-type", L"round-border", 0},
        {L"btn-color", L"10,20,30", 1},
        {L"pop_xml", L"[VOL]", 1},
        {L"pop_item", L"edit.volume", 1},
        {L"hover-background", L"FF00FF00", 1},
        {L"focus-background", L"FF0000FF", 1},
        {L"btn-type", L"square", E_FAIL},
        {L"img-btn", L"", E_FAIL},
        {L"img-btn", L"skin:IDB_NONE", E_FAIL},
        {L"img-btn", L"missing.png", E_FAIL},
        {L"no-such", L"1", E_FAIL},
        {L"title", L"OK", 1},
        {L"name", L"button.ok", 1},
    };
    // One button takes the rows in order, so the checks after the loop see what is left once the
    // later E_FAIL rows have run.
    CDuiButton button(nullptr, nullptr);
    for (const Case& c : cases) {
        EXPECT_EQ(button.SetAttribute(c.name, c.value, TRUE), c.result) << c.name << "=" << c.value;
    }
    EXPECT_EQ(button.GetTextColor().GetColor(), 0xFF102030u);
    EXPECT_TRUE(button.IsFadeOn());
    EXPECT_EQ(button.GetFadeSteps(), 6);
    EXPECT_FALSE(button.IsShowFocus());
    EXPECT_EQ(button.GetFrameSide(), 7);
    EXPECT_EQ(button.GetButtonType(), 2);  // the refused "square" left it alone
    // Decimal 10,20,30 becomes hex 0A, 14, 1E with full alpha, while crtext is read as eight hex
    // digits, alpha first.
    EXPECT_EQ(button.GetButtonColor().GetColor(), 0xFF0A141Eu);
    // The bracketed name was looked up in the string resources, so the stored value is the text of
    // VOL.
    EXPECT_EQ(button.GetPopupName(), L"dlg_vol:dlg_volume");
    EXPECT_EQ(button.GetPopupTarget(), L"edit.volume");
    EXPECT_EQ(button.GetHoverBackground().GetColor(), 0xFF00FF00u);
    // The pressed background is what the focus-background attribute sets.
    EXPECT_EQ(button.GetPressedBackground().GetColor(), 0xFF0000FFu);
    EXPECT_EQ(button.GetTitle(), L"OK");
}

TEST_F(DuiButtonTest, ShowFocusTakesAPositiveNumberOrTrue) {
    struct Case {
        const wchar_t* value;
        BOOL shown;
    };
    // Only the exact lower-case word or a number above zero turns the frame on; TRUE in capitals
    // is neither, so it turns the frame off.
    for (const Case& c : {Case{L"1", TRUE}, Case{L"12", TRUE}, Case{L"true", TRUE}, Case{L"TRUE", FALSE},
                          Case{L"false", FALSE}, Case{L"0", FALSE}, Case{L"-1", FALSE}}) {
        CDuiButton button(nullptr, nullptr);
        button.SetAttribute(L"showfocus", c.value, TRUE);
        EXPECT_EQ(button.IsShowFocus(), c.shown) << c.value;
    }
}

TEST_F(DuiButtonTest, IconLoadsFromAFileOrASkinAndAFailedLoadLeavesNone) {
    CDuiButton button(nullptr, nullptr);
    EXPECT_EQ(button.SetAttribute(L"img-btn", L"icon.png", TRUE), 1);
    ASSERT_NE(button.GetButtonImage(), nullptr);
    EXPECT_EQ(button.GetButtonImageSize().cx, 12);
    EXPECT_EQ(button.GetButtonImageSize().cy, 8);
    EXPECT_EQ(button.SetAttribute(L"img-btn", L"skin:IDB_ICON", FALSE), 0);
    EXPECT_NE(button.GetButtonImage(), nullptr);
    // A resource id that the program does not have: tried as PNG, then BMP.
    EXPECT_EQ(button.SetAttribute(L"img-btn", L"4242", TRUE), E_FAIL);
    // Unlike a refused btn-type, a failed image load does not keep the old value: the icon loaded
    // just before is gone and its size is back to zero.
    EXPECT_EQ(button.GetButtonImage(), nullptr);
    EXPECT_EQ(button.GetButtonImageSize().cx, 0);
}

TEST_F(DuiButtonTest, ClassNamesAndConstructorDefaults) {
    CDuiButton button(nullptr, nullptr);
    EXPECT_STREQ(button.GetClassName(), L"button");
    EXPECT_STREQ(button.GetBaseClassName(), L"controlfont");
    for (const wchar_t* name : {L"button", L"controlfont", L"control"}) {
        EXPECT_TRUE(button.IsClassName(name)) << name;
    }
    EXPECT_FALSE(button.IsClassName(L"imgbtn"));
    EXPECT_TRUE(button.IsTabStop());
    EXPECT_EQ(button.GetAlign(), 0x4000);
    EXPECT_EQ(button.GetVAlign(), 0x1000);
    EXPECT_EQ(button.GetTextColor().GetColor(), 0xFF000000u);
    EXPECT_EQ(button.GetHoverBackground().GetColor(), 0xFF000000u);
    EXPECT_FALSE(button.IsFadeOn());
    EXPECT_EQ(button.GetFadeSteps(), 0);
    EXPECT_TRUE(button.IsShowFocus());
    EXPECT_EQ(button.GetFrameSide(), 4);

    // The image button answers to the push button's names as well, but fades by default, with 10
    // steps, where the push button needs animate and maxindex.
    CImageButton image(nullptr, nullptr);
    EXPECT_STREQ(image.GetClassName(), L"imgbtn");
    EXPECT_STREQ(image.GetBaseClassName(), L"button");
    for (const wchar_t* name : {L"imgbtn", L"button", L"controlfont", L"control"}) {
        EXPECT_TRUE(image.IsClassName(name)) << name;
    }
    EXPECT_TRUE(image.IsFadeOn());
    EXPECT_EQ(image.GetFadeSteps(), 10);
    EXPECT_EQ(image.GetFadeIndex(), 0);

    // The scroll bars' arrows.
    CDuiButton arrow(nullptr, nullptr, 1, CRect(0, 0, 16, 16));
    EXPECT_EQ(arrow.GetID(), 1);
    EXPECT_EQ(arrow.GetFontSize(), 12);
    EXPECT_EQ(arrow.GetTextColor().GetColor(), 0xE1404040u);
    EXPECT_EQ(arrow.GetHoverBackground().GetColor(), 0xFFFFFFFFu);
    EXPECT_EQ(arrow.GetPressedBackground().GetColor(), 0xFFFFFFFFu);
    EXPECT_TRUE(arrow.IsTabStop());
}

TEST_F(DuiButtonTest, StateTextColourIsGreyOnlyForTheDisabledFrame) {
    // Frames 0 to 3 are normal, hover, pressed and disabled, and fade frames follow from 4, so
    // only an exact match with 3 may give grey.
    CDuiButton button(nullptr, nullptr);
    button.SetAttribute(L"crtext", L"FF123456", TRUE);
    EXPECT_EQ(button.GetStateTextColor(0), 0xFF123456u);
    EXPECT_EQ(button.GetStateTextColor(2), 0xFF123456u);
    EXPECT_EQ(button.GetStateTextColor(3), 0xFF808080u);
    EXPECT_EQ(button.GetStateTextColor(7), 0xFF123456u);  // a fade frame
}

}  // namespace
