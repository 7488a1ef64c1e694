// The drop shadow: the outline algorithm on buffers, and the shadow window
// following its dialog.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "../../support/HeadlessTest.h"
#include "platform/window/Window.h"
#include "support/ToolkitProgramFolder.h"
#include "ui/toolkit/DlgBase.h"
#include "ui/toolkit/DuiSystem.h"
#include "ui/toolkit/WndShadow.h"

namespace {

// Checks a window's drop shadow at two levels. The first tests pass one span per row to
// ComputeShadowPixels and read alpha out of the returned 32-bit pixels, or probe the limits of
// CWndShadow's setters, with no window made. The last test creates a real dialog from XML and
// compares its shadow window's rectangle and visibility with the dialog's after each change. Its
// fixture must set up the toolkit before a dialog can be made, and clears the dialogs before the
// headless base is torn down.
int Alpha(std::uint32_t pixel) {
    return static_cast<int>(pixel >> 24);
}

// Gives each row the same span, so 60 x 40 becomes 40 copies of {0, 60}: an outline with no
// rounded or missing corners.
std::vector<ShadowSpan> Rectangle(int width, int height) {
    return std::vector<ShadowSpan>(static_cast<size_t>(height), ShadowSpan{0, width});
}

TEST(WndShadowTest, ShadowFadesOutwardAndLeavesThePlaceUnderTheWindowClear) {
    const int w = 60;
    const int h = 40;
    const int s = 10;
    const auto pixels = ComputeShadowPixels(Rectangle(w, h), w, h, s, 5, 150, 0, 0, RGB(0, 0, 0));
    const int ws = w + 2 * s;
    ASSERT_EQ(pixels.size(), static_cast<size_t>(ws * (h + 2 * s)));
    // Pixels lie row after row, ws to a row: with ws = 80, at(9, 30) reads index 30 * 80 + 9 =
    // 2409.
    auto at = [&](int x, int y) { return pixels[static_cast<size_t>(y * ws + x)]; };
    // Under the window: nothing.
    EXPECT_EQ(at(s + w / 2, s + h / 2), 0u);
    EXPECT_EQ(at(s, s), 0u);
    // Along the middle row, leftwards from the window edge: solid, then
    // fading, never growing.
    const int row = s + h / 2;
    EXPECT_EQ(Alpha(at(s - 1, row)), 150);
    // Starts at the highest alpha a byte holds, so the first comparison cannot fail; equal
    // neighbours pass too.
    int previous = 255;
    for (int x = s - 1; x >= 0; --x) {
        EXPECT_LE(Alpha(at(x, row)), previous) << x;
        previous = Alpha(at(x, row));
    }
    // The loop alone would accept a flat 150 all the way out; this demands a real fade by the
    // outermost column.
    EXPECT_LT(Alpha(at(0, row)), 60);
    // Black shadow: premultiplied colour bytes stay 0.
    EXPECT_EQ(at(s - 1, row) & 0xFFFFFF, 0u);
}

TEST(WndShadowTest, OffsetsShiftTheCutOut) {
    const int w = 40;
    const int h = 30;
    const auto pixels = ComputeShadowPixels(Rectangle(w, h), w, h, 6, 5, 150, 4, 4, RGB(0, 0, 0));
    const int ws = w + 12;
    auto at = [&](int x, int y) { return pixels[static_cast<size_t>(y * ws + x)]; };
    // The window sits 4 pixels up and left of the shadow's centre: the
    // shadow shows at the bottom-right edge and not at the top-left one.
    EXPECT_EQ(Alpha(at(ws - 6 - 1, 6 + h / 2)), 150);
    // The cut-out starts at column 6 - 4 = 2 and ends before 42, so column 3 is under the window,
    // while column 45 above lies past it.
    EXPECT_EQ(at(6 - 4 + 1, 6 + h / 2), 0u);
}

TEST(WndShadowTest, SizesAndOffsetsBeyondTwentyAreRefused) {
    CWndShadow shadow;
    EXPECT_FALSE(shadow.SetSize(21));
    EXPECT_FALSE(shadow.SetSize(-21));
    EXPECT_TRUE(shadow.SetSize(20));
    EXPECT_FALSE(shadow.SetPosition(0, -21));
    EXPECT_TRUE(shadow.SetPosition(-20, 20));
}

class WndShadowUiTest : public testsupport::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        m_folder.Write("xml/resource.xml", "<?xml version=\"1.0\"?><root/>");
        new DuiSystem(nullptr, nullptr, 1028, L"", 1116, 102, L"");
    }
    void TearDown() override {
        DuiSystem::ClearDialogsAndHandlers();
        HeadlessTest::TearDown();
    }
    // Being a member, the folder outlives TearDown, so its files are still there while the dialogs
    // are cleared.
    ToolkitProgramFolder m_folder;
};

TEST_F(WndShadowUiTest, DialogShadowSurroundsTheWindowAndFollowsIt) {
    CDlgBase* dialog = DuiSystem::CreateDuiDialog(
        L"<?xml version=\"1.0\"?><dlg width=\"300\" height=\"200\" crbk=\"E0E0E0\" shadow-size=\"8\"/>", nullptr,
        L"", FALSE);
    ASSERT_NE(dialog, nullptr);
    Display().RunUntilIdle();
    const HWND shadow = dialog->GetShadow().GetShadowWindow();
    ASSERT_NE(shadow, nullptr);
    EXPECT_NE(GetWindowLongW(shadow, GWL_EXSTYLE) & WS_EX_TRANSPARENT, 0);
    EXPECT_TRUE(IsWindowVisible(shadow));
    CRect window;
    dialog->GetWindowRect(&window);
    RECT around{};
    GetWindowRect(shadow, &around);
    EXPECT_EQ(CRect(around), CRect(window.left - 8, window.top - 8, window.right + 8, window.bottom + 8));

    dialog->SetWindowPos(nullptr, window.left + 30, window.top + 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    // Read with no RunUntilIdle in between: the shadow has to move within the SetWindowPos call
    // itself.
    GetWindowRect(shadow, &around);
    EXPECT_EQ(around.left, window.left + 30 - 8);
    EXPECT_EQ(around.top, window.top + 20 - 8);

    // Minimised the shadow hides; restored it comes back.
    dialog->ShowWindow(SW_MINIMIZE);
    EXPECT_FALSE(IsWindowVisible(shadow));
    dialog->ShowWindow(SW_RESTORE);
    Display().RunUntilIdle();
    EXPECT_TRUE(IsWindowVisible(shadow));

    // Hidden and shown again: the shadow comes back too.
    dialog->ShowWindow(SW_HIDE);
    EXPECT_FALSE(IsWindowVisible(shadow));
    dialog->ShowWindow(SW_SHOW);
    Display().RunUntilIdle();
    EXPECT_TRUE(IsWindowVisible(shadow));

    const std::string path =
        (std::filesystem::path(LUMORA_PROGRAM_DIR).parent_path() / "DialogShadow.png").string();
    EXPECT_TRUE(Display().CaptureToPng(shadow, path));
    dialog->DestroyWindow();
    // The handle was saved in a local earlier, so this check needs nothing from the destroyed
    // dialog.
    EXPECT_FALSE(IsWindow(shadow));
}

}  // namespace
