// A control's image setters as a shown window sees them: a load that fails
// after the old picture went repaints as a load that succeeds does, so the
// window stops showing the picture.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "support/ColourProbes.h"
#include "support/ContainerDialogTest.h"
#include "support/ControlTestDoubles.h"
#include "support/MadeUpImages.h"
#include "ui/controls/DuiAnimateImage.h"
#include "ui/controls/DuiButton.h"
#include "ui/toolkit/ControlBaseFont.h"
#include "ui/toolkit/DuiControlFactory.h"

namespace {

constexpr std::uint32_t kPictureColour = 0xFF12AB34u;

class ControlBaseFontUiTest : public testsupport::ContainerDialogTest {
protected:
    void SetUp() override {
        ContainerDialogTest::SetUp();
        // The test doubles hold the "button" slot; the real button takes it here.
        ASSERT_TRUE(DuiClaimControlSlot(DuiControlTable::Builtin, &CDuiButton::GetClassNameStatic,
                                        &DuiCreateByName<CDuiButton>));
        WriteIndex("");
        WriteFile("skins/a.png", test::AsString(test::MakeSolidPng(160, 120, kPictureColour)));
        // Two red frames (the first colour of the made-up GIFs' table).
        WriteFile("skins/a.gif", test::AsString(test::MakeGif(160, 120, {{0, 10}, {0, 10}})));
    }
    void TearDown() override {
        ContainerDialogTest::TearDown();
        DuiClaimControlSlot(DuiControlTable::Builtin, &testsupport::TestButton::GetClassNameStatic,
                            &DuiCreateByName<testsupport::TestButton>);
    }
    // Pixels of the window in the picture's colour.
    int PicturePixels(std::uint32_t colour = kPictureColour) {
        const platform::Surface shown = Picture();
        int count = 0;
        for (int y = 0; y < shown.Height(); ++y) {
            for (int x = 0; x < shown.Width(); ++x) {
                count += testsupport::Rgb(shown.Pixel(x, y)) == testsupport::Rgb(colour) ? 1 : 0;
            }
        }
        return count;
    }
};

TEST_F(ControlBaseFontUiTest, AnImageThatFailsToLoadShowsAsGone) {
    struct Case {
        const char* name;
        const wchar_t* control;
        std::function<BOOL(CControlBaseFont&)> set;
        std::uint32_t colour = kPictureColour;
    };
    const Case cases[] = {
        {"picture, missing file", L"<img name=\"c\" pos=\"40,40,200,160\" image=\"skins\\a.png\"/>",
         [](CControlBaseFont& c) { return c.SetImage(L"skins\\no_such.png"); }},
        {"button, missing file", L"<button name=\"c\" pos=\"40,40,200,160\" image=\"skins\\a.png\"/>",
         [](CControlBaseFont& c) { return c.SetImage(L"skins\\no_such.png"); }},
        {"picture, missing resource", L"<img name=\"c\" pos=\"40,40,200,160\" image=\"skins\\a.png\"/>",
         [](CControlBaseFont& c) { return c.SetImageResource(987654, L"PNG"); }},
        {"animated image, missing GIF",
         L"<animateimg name=\"c\" pos=\"40,40,200,160\" img-gif=\"skins\\a.gif\"/>",
         [](CControlBaseFont& c) { return dynamic_cast<CDuiAnimateImage&>(c).LoadGif(L"skins\\no_such.gif"); },
         test::kGifColors[0]},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(OpenDialog(std::wstring(L"<dlg width=\"400\" height=\"300\"><body>") + c.control +
                             L"</body></dlg>"),
                  nullptr);
        auto* control = FindAs<CControlBaseFont>(L"c");
        ASSERT_NE(control, nullptr);
        EXPECT_GT(PicturePixels(c.colour), 0);
        EXPECT_FALSE(c.set(*control));
        EXPECT_EQ(PicturePixels(c.colour), 0);
        m_dialog->DestroyWindow();
        m_dialog = nullptr;
        Display().RunUntilIdle();
    }
}

}  // namespace
