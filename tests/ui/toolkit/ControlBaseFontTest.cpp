// How a text-and-font control takes its XML attributes: results, values and
// the names it leaves to the derived controls.

#include <gtest/gtest.h>

#include "core/centres/ColorCenter.h"
#include "support/MadeUpImages.h"
#include "support/ToolkitProgramFolder.h"
#include "ui/toolkit/ControlBaseFont.h"
#include "ui/toolkit/DuiSystem.h"

namespace {

// Gives each test a program folder with its own resource list. IDB_GONE names a file that is not
// written, so a skin that is known but cannot be loaded can be told from an unknown one.
class ControlBaseFontTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_folder.MakeFolder("Log");
        m_folder.Write("xml/resource.xml", R"(<?xml version="1.0" encoding="utf-8"?>
<root>
  <res type="str" name="APP" value="Lumora"/>
  <res type="img" name="IDB_STRIP" file="strip.png"/>
  <res type="img" name="IDB_GONE" file="gone.png"/>
  <res type="font" name="font.title" font="Noto Sans" size="18" bold="true" italic="true"/>
</root>
)");
        // At 40 pixels wide, the strip yields frames of 10 pixels with four frames and 20 with
        // two.
        m_folder.Write("strip.png", test::AsString(test::MakeSolidPng(40, 10, 0xFF808080u)));
        // Comes after the files are written, so that a DuiSystem left from an earlier test does
        // not go on serving that test's resources.
        DuiSystem::Release();
    }

    ToolkitProgramFolder m_folder;
};

TEST_F(ControlBaseFontTest, AttributeResultsWhileLoadingAndAtRunTime) {
    // One attribute with the result expected when the third argument of SetAttribute is TRUE
    // (loading) and when it is FALSE (later). Several accepted values give 1 while loading and 0
    // afterwards, while refused values give E_FAIL both times.
    struct Case {
        const wchar_t* name;
        const wchar_t* value;
        HRESULT loading;
        HRESULT later;
    };
    const Case cases[] = {
        {L"title", L"Quote", 1, 0},
        {L"font", L"font.title", 1, 0},
        {L"font", L"font.none", E_FAIL, E_FAIL},
        {L"font", L"", E_FAIL, E_FAIL},
        {L"fontname", L"Noto Sans", 1, 1},
        {L"fontwidth", L"16", 1, 1},
        {L"valign", L"bottom", 0, 0},
        {L"valign", L"center", E_FAIL, E_FAIL},
        {L"align", L"right", 0, 0},
        {L"align", L"middle", E_FAIL, E_FAIL},
        {L"image", L"strip.png", 1, 0},
        {L"image", L"skin:IDB_STRIP", 1, 0},
        {L"image", L"", E_FAIL, E_FAIL},
        {L"skin", L"IDB_STRIP", 1, 0},
        {L"img-count", L"2", 1, 1},
        {L"ellipsis", L"1", 1, 1},
        {L"auto-changeline", L"true", 1, 1},
        {L"id", L"77", 1, 1},
        {L"show", L"0", 0, 0},
        {L"crtext", L"FF000000", E_FAIL, E_FAIL},
    };
    for (const Case& c : cases) {
        CControlBaseFont control(nullptr, nullptr);
        EXPECT_EQ(control.SetAttribute(c.name, c.value, TRUE), c.loading) << c.name << "=" << c.value;
        // A second control takes the later call, so the value set while loading cannot influence
        // the result.
        CControlBaseFont other(nullptr, nullptr);
        EXPECT_EQ(other.SetAttribute(c.name, c.value, FALSE), c.later) << c.name << "=" << c.value;
    }
}

TEST_F(ControlBaseFontTest, ValuesTakenAndRefusedValuesLeaveTheOldOnes) {
    CControlBaseFont control(nullptr, nullptr);
    control.SetAttribute(L"valign", L"middle", TRUE);
    // The vertical word is "middle" and the horizontal one is "center". The wrong word is refused,
    // so 0x1000 from "middle" stays here and 0x4000 from "center" stays below, where "Centre"
    // fails.
    control.SetAttribute(L"valign", L"center", TRUE);
    EXPECT_EQ(control.GetVAlign(), 0x1000);
    control.SetAttribute(L"align", L"center", TRUE);
    control.SetAttribute(L"align", L"Centre", TRUE);
    EXPECT_EQ(control.GetAlign(), 0x4000);

    control.SetAttribute(L"font", L"font.title", TRUE);
    EXPECT_EQ(control.GetFontFace(), L"Noto Sans");
    EXPECT_EQ(control.GetFontSize(), 18);
    // The style is 3 because font.title sets both bold and italic.
    EXPECT_EQ(control.GetFontStyle(), 3);
    // The leading digits count and the unit is ignored: "11px" gives 11, replacing the 18 that
    // came from font.title.
    control.SetAttribute(L"fontwidth", L"11px", TRUE);
    EXPECT_EQ(control.GetFontSize(), 11);

    // A bracketed name found in the string resources is replaced by its value; one that is not
    // found stays in the text, brackets included.
    control.SetAttribute(L"title", L"[APP] - [NOT_A_STRING]", TRUE);
    EXPECT_EQ(control.GetTitle(), L"Lumora - [NOT_A_STRING]");
    control.SetAttribute(L"name", L"[APP]", TRUE);
    EXPECT_EQ(control.GetName(), L"[APP]");  // taken by the object, not substituted

    struct Flag {
        const wchar_t* value;
        bool on;
    };
    // The order matters: "TRUE" follows "true", so the flag is on when it arrives. It must then
    // read false, which shows that an unrecognised text switches the flag off and does not leave
    // the old value.
    for (const Flag& f : {Flag{L"1", true}, Flag{L"true", true}, Flag{L"TRUE", false}, Flag{L"0", false},
                          Flag{L"yes", false}}) {
        control.SetAttribute(L"ellipsis", f.value, TRUE);
        EXPECT_EQ(control.IsEllipsis(), f.on) << f.value;
        control.SetAttribute(L"auto-changeline", f.value, TRUE);
        EXPECT_EQ(control.IsAutoLineBreak(), f.on) << f.value;
    }
}

TEST_F(ControlBaseFontTest, ImageValuesAndTheSkinName) {
    CControlBaseFont control(nullptr, nullptr);
    EXPECT_EQ(control.SetAttribute(L"skin", L"IDB_STRIP", TRUE), 1);
    EXPECT_EQ(control.GetSkinName(), L"IDB_STRIP");
    ASSERT_NE(control.GetImage(), nullptr);
    EXPECT_EQ(control.GetFrameWidth(), 10);  // four frames of the 40-pixel strip
    // An unknown skin fails and leaves the image as it was.
    EXPECT_EQ(control.SetAttribute(L"image", L"skin:IDB_NONE", TRUE), E_FAIL);
    EXPECT_NE(control.GetImage(), nullptr);
    // The frame count changes the frame width only at the next load.
    control.SetAttribute(L"img-count", L"2", TRUE);
    EXPECT_EQ(control.GetFrameWidth(), 10);
    EXPECT_EQ(control.SetAttribute(L"image", L"strip.png", TRUE), 1);
    // The new load divides the 40 pixels by the count of 2 set above.
    EXPECT_EQ(control.GetFrameWidth(), 20);
    // Digits only name a program resource (PNG, then BMP); a skin whose
    // file is missing fails the load.
    EXPECT_EQ(control.SetAttribute(L"image", L"4242", TRUE), E_FAIL);
    EXPECT_EQ(control.SetAttribute(L"skin", L"IDB_GONE", TRUE), E_FAIL);
    // The name is kept although its image could not be loaded, so GetSkinName alone does not prove
    // that there is a picture.
    EXPECT_EQ(control.GetSkinName(), L"IDB_GONE");

    // The check accepts the control's own class name and that of its base, and it is
    // case-sensitive.
    EXPECT_TRUE(control.IsClassName(L"controlfont"));
    EXPECT_TRUE(control.IsClassName(L"control"));
    EXPECT_FALSE(control.IsClassName(L"ControlFont"));
}

TEST_F(ControlBaseFontTest, LightThemeImagesComeFromTheSecondSkinsFolder) {
    // Both folders hold the same file name with different widths, so the frame width reveals which
    // file was read: 40 / 4 = 10 from skins and 20 / 4 = 5 from skins_Light.
    m_folder.Write("skins/shot.png", test::AsString(test::MakeSolidPng(40, 10, 0xFF808080u)));
    m_folder.Write("skins_Light/shot.png", test::AsString(test::MakeSolidPng(20, 10, 0xFF808080u)));
    CColorCenter& center = GetColorCenter();
    // The theme lives in the shared colour centre, so the old value is put back at the end;
    // otherwise later tests would load their images under the last theme tried here.
    const int theme = center.m_nTheme;
    const struct {
        int theme;
        int width;
    } cases[] = {{CColorCenter::kStandardTheme, 10}, {CColorCenter::kLightTheme, 5}};  // four frames each
    for (const auto& c : cases) {
        center.m_nTheme = c.theme;
        CControlBaseFont control(nullptr, nullptr);
        EXPECT_TRUE(control.SetImage(L"skins\\shot.png"));
        EXPECT_EQ(control.GetFrameWidth(), c.width) << "theme " << c.theme;
        // The XML attribute must choose the folder in the same way as the direct setter.
        CControlBaseFont byAttribute(nullptr, nullptr);
        EXPECT_EQ(byAttribute.SetAttribute(L"image", L"skins\\shot.png", TRUE), 1);
        EXPECT_EQ(byAttribute.GetFrameWidth(), c.width) << "theme " << c.theme;
    }
    center.m_nTheme = theme;
}

}  // namespace
