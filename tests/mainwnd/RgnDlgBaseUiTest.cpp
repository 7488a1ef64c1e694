// Region dialogs: per-pixel alpha with anti-aliased rounded corners, clicks
// through transparent corners, the companion window over the dialog, and
// closing on deactivation.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "../support/HeadlessTest.h"
#include "../support/MadeUpImages.h"
#include "mainwnd/ChildDlgBase.h"
#include "mainwnd/RgnDlgBase.h"
#include "platform/string/Encoding.h"
#include "platform/window/Input.h"
#include "platform/window/Paint.h"
#include "platform/window/Window.h"
#include "support/InlineLayout.h"
#include "support/ToolkitProgramFolder.h"
#include "ui/toolkit/DuiSystem.h"

namespace {

using testsupport::Inline;

// Pixels are ARGB with alpha in the top byte: 0xFF2B3A55 gives 0xFF.
std::uint32_t Alpha(std::uint32_t pixel) {
    return pixel >> 24;
}

// A white 200 x 100 dialog with the given extra attributes; the base part
// fills the whole window, the body a red square at (80, 30)-(120, 70).
std::wstring WhiteDialog(const std::wstring& attributes) {
    // The attributes go into the root element as they are, so a caller can set the corner radius,
    // the companion or closing on deactivation without a layout of its own.
    return L"<rgn_dlg width=\"200\" height=\"100\" " + attributes +
           L"><base><rect name=\"back\" pos=\"0,0,-0,-0\" color=\"FFFFFFFF\"/></base>"
           L"<body><rect name=\"square\" pos=\"80,30,120,70\" color=\"FFFF0000\"/></body></rgn_dlg>";
}

class RgnDlgBaseUiTest : public testsupport::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        Display().SetScreen(1280, 800);
        // The work area is 40 pixels shorter than the screen, as if a taskbar lay along the
        // bottom.
        Display().SetWorkArea(RECT{0, 0, 1280, 760});
        new DuiSystem(nullptr, nullptr, 1028, L"", 1116, 102, L"");
    }
    void TearDown() override {
        // Dialogs go first, while the headless display they were created on is still set up.
        DuiSystem::ClearDialogsAndHandlers();
        HeadlessTest::TearDown();
    }

    // Opens a modeless region dialog from layout text and returns it painted. Content, parent and
    // mode are set before Create. Running the queue dry and then updating the window means that
    // callers can read mask and picture at once. Creation is checked with EXPECT because ASSERT
    // cannot be used in a function that returns a value.
    CRgnDlgBase* Open(const std::wstring& layout, CDuiObject* parent = nullptr) {
        auto* dialog = new CRgnDlgBase(102, nullptr, 1, 0, 0);
        dialog->SetXmlContent(Inline(layout));
        dialog->SetParent(parent);
        dialog->SetModeless(TRUE);
        DuiSystem::AddDuiDialog(dialog);
        EXPECT_TRUE(dialog->Create(102));
        Display().RunUntilIdle();
        UpdateWindow(dialog->GetSafeHwnd());
        return dialog;
    }
    CRect WindowRect(HWND hwnd) {
        CRect rect;
        ::GetWindowRect(hwnd, &rect);
        return rect;
    }
    // Reads one mask value at window coordinates counted from the top left. The mask has four
    // bytes per pixel and its rows run from the bottom up, so in a 200 x 100 dialog (0, 0) lies in
    // row 99, at byte (99 * 200 + 0) * 4 = 79200. The point must lie inside the size and the mask
    // must not be empty, as nothing is checked here.
    static BYTE MaskAt(const CRgnDlgBase& dialog, int x, int y) {
        const SIZE size = dialog.GetCornerMaskSize();
        const std::size_t row = static_cast<std::size_t>(size.cy - 1 - y);  // bottom-up
        return dialog.GetCornerMask()[(row * size.cx + x) * 4];
    }

    ToolkitProgramFolder m_folder;
};

TEST_F(RgnDlgBaseUiTest, RoundedCornersAreGradedInTheMaskAndThePicture) {
    CRgnDlgBase* dialog = Open(WhiteDialog(L"roundcorner=\"24\""));
    ASSERT_EQ(dialog->GetCornerMaskSize().cx, 200);
    ASSERT_EQ(dialog->GetCornerMaskSize().cy, 100);

    // Outside the shape in every corner, inside along the edges' middles.
    for (const POINT corner : {POINT{0, 0}, POINT{199, 0}, POINT{0, 99}, POINT{199, 99}}) {
        EXPECT_EQ(MaskAt(*dialog, corner.x, corner.y), 0) << corner.x << "," << corner.y;
    }
    for (const POINT inside : {POINT{100, 0}, POINT{0, 50}, POINT{199, 50}, POINT{100, 99}, POINT{100, 50}}) {
        EXPECT_EQ(MaskAt(*dialog, inside.x, inside.y), 255) << inside.x << "," << inside.y;
    }
    // Along the corner's diagonal the mask rises through shades, and the four
    // corners are mirror images.
    int shades = 0;
    // Starting at 0 lets the first pixel pass at any value; from then on each must be at least as
    // opaque as the one before.
    BYTE previous = 0;
    // An arc of radius 24 crosses the diagonal about 24 * (1 - 0.707) = 7 pixels in, so twelve
    // steps reach from outside the shape to inside it.
    for (int i = 0; i < 12; ++i) {
        const BYTE value = MaskAt(*dialog, i, i);
        EXPECT_GE(value, previous) << i;
        previous = value;
        // Counts only values strictly between 0 and 255. A hard-edged mask would jump from one to
        // the other and leave the count at 0.
        shades += value > 0 && value < 255 ? 1 : 0;
        // The last column is 199 and the last row 99, so the mirror of i is 199 - i across and 99
        // - i down.
        EXPECT_EQ(value, MaskAt(*dialog, 199 - i, i));
        EXPECT_EQ(value, MaskAt(*dialog, i, 99 - i));
        EXPECT_EQ(value, MaskAt(*dialog, 199 - i, 99 - i));
    }
    EXPECT_GE(shades, 1);

    // The window shows the white picture scaled by the mask: the shades of
    // the edge survive as partial alpha (premultiplied white).
    const platform::Surface picture = Display().Capture(dialog->GetSafeHwnd());
    EXPECT_EQ(Alpha(picture.Pixel(0, 0)), 0u);
    EXPECT_EQ(picture.Pixel(100, 5), 0xFFFFFFFFu);
    for (int i = 0; i < 12; ++i) {
        const BYTE m = MaskAt(*dialog, i, i);
        EXPECT_EQ(Alpha(picture.Pixel(i, i)), m) << i;
        // Premultiplied white has each colour channel equal to its alpha, so the blue byte must be
        // the mask value too. A picture that is not premultiplied would still show 255 here.
        EXPECT_EQ(picture.Pixel(i, i) & 0xFF, m) << i;
    }
}

TEST_F(RgnDlgBaseUiTest, WithoutRoundCornerThePictureIsShownAsDrawn) {
    // A missing attribute and an explicit zero must behave alike: no mask is made, and the corner
    // pixels stay opaque.
    for (const std::wstring attributes : {L"", L"roundcorner=\"0\""}) {
        CRgnDlgBase* dialog = Open(WhiteDialog(attributes));
        EXPECT_TRUE(dialog->GetCornerMask().empty());
        const platform::Surface picture = Display().Capture(dialog->GetSafeHwnd());
        EXPECT_EQ(picture.Pixel(0, 0), 0xFFFFFFFFu);
        EXPECT_EQ(picture.Pixel(199, 99), 0xFFFFFFFFu);
        // No companion: the body is painted here too, under the base.
        EXPECT_EQ(picture.Pixel(100, 50), 0xFFFFFFFFu);
        DuiSystem::RemoveDuiDialog(dialog);
    }
}

TEST_F(RgnDlgBaseUiTest, ARadiusPastTheSizeRoundsTheWholeDialogWhateverItsDigits) {
    // Held as layout numbers are: a radius too large for sixteen times it to
    // fit an int still rounds the dialog into an ellipse, as any radius past
    // half its size does, rather than wrapping to square or tiny corners.
    for (const wchar_t* radius :
         {L"1000", L"134217727", L"134217728", L"268435456", L"2147483647", L"99999999999"}) {
        SCOPED_TRACE(CString(radius).GetString());
        CRgnDlgBase* dialog = Open(WhiteDialog(std::wstring(L"roundcorner=\"") + radius + L"\""));
        ASSERT_EQ(dialog->GetCornerMaskSize().cx, 200);
        // The point (20, 10) tells an ellipse from small corners. Measured from the centre (100,
        // 50) it gives (80/100)² + (40/50)² = 1.28, which is more than 1 and so outside.
        for (const POINT corner : {POINT{0, 0}, POINT{199, 0}, POINT{0, 99}, POINT{199, 99}, POINT{20, 10}}) {
            EXPECT_EQ(MaskAt(*dialog, corner.x, corner.y), 0) << corner.x << "," << corner.y;
        }
        // Points just inside the ends of the ellipse's axes: the full width and height must still
        // be used.
        for (const POINT inside : {POINT{100, 1}, POINT{1, 50}, POINT{100, 50}}) {
            EXPECT_EQ(MaskAt(*dialog, inside.x, inside.y), 255) << inside.x << "," << inside.y;
        }
        DuiSystem::RemoveDuiDialog(dialog);
    }
}

TEST_F(RgnDlgBaseUiTest, TheMaskFollowsANewSize) {
    CRgnDlgBase* dialog = Open(WhiteDialog(L"roundcorner=\"24\""));
    dialog->SetWindowPos(nullptr, 0, 0, 300, 150, SWP_NOMOVE | SWP_NOZORDER);
    // The repaint is forced so that the mask and the picture read below belong to the new size.
    UpdateWindow(dialog->GetSafeHwnd());
    ASSERT_EQ(dialog->GetCornerMaskSize().cx, 300);
    ASSERT_EQ(dialog->GetCornerMaskSize().cy, 150);
    // This pixel lies beyond the old 200 x 100, so a mask kept from the first size could not pass.
    EXPECT_EQ(MaskAt(*dialog, 299, 149), 0);
    EXPECT_EQ(MaskAt(*dialog, 150, 149), 255);
    EXPECT_EQ(Alpha(Display().Capture(dialog->GetSafeHwnd()).Pixel(299, 149)), 0u);
}

TEST_F(RgnDlgBaseUiTest, AClickInATransparentCornerGoesToTheWindowBelow) {
    testsupport::MessageLog log;
    testsupport::TestWindow below("below", &log);
    // Covers the whole work area and is created before the dialog, which therefore opens above it.
    below.Create(WS_POPUP | WS_VISIBLE, 0, RECT{0, 0, 1280, 760});
    CRgnDlgBase* dialog = Open(WhiteDialog(L"roundcorner=\"24\""));
    const CRect window = WindowRect(dialog->GetSafeHwnd());

    // One pixel in from the corner the mask is 0, while (100, 10) is fully opaque. Both points are
    // in screen coordinates, as WindowFromPoint and the click need.
    const POINT corner{window.left + 1, window.top + 1};
    const POINT middle{window.left + 100, window.top + 10};
    EXPECT_EQ(WindowFromPoint(corner), below.Handle());
    EXPECT_EQ(WindowFromPoint(middle), dialog->GetSafeHwnd());

    // (The window below comes to the top when it is clicked: the corner last.)
    log.Clear();
    Display().Click(middle);
    Display().RunUntilIdle();
    // The opaque click must not leak through; after the corner click the count is exactly 1, so
    // that click alone reached the window below.
    EXPECT_EQ(log.Count("below", WM_LBUTTONDOWN), 0);
    Display().Click(corner);
    Display().RunUntilIdle();
    EXPECT_EQ(log.Count("below", WM_LBUTTONDOWN), 1);
}

TEST_F(RgnDlgBaseUiTest, TheCompanionLiesOverTheDialogAndFollowsIt) {
    CRgnDlgBase* dialog = Open(WhiteDialog(L"roundcorner=\"24\" child_dlg=\"true\""));
    CChildDlgBase* child = dialog->GetChildDialog();
    ASSERT_NE(child, nullptr);
    const HWND region = dialog->GetSafeHwnd();
    const HWND body = child->GetSafeHwnd();
    ASSERT_TRUE(IsWindow(body));
    EXPECT_EQ(child->GetOwner(), dialog);
    EXPECT_EQ(GetWindow(body, GW_OWNER), region);
    EXPECT_TRUE(child->GetExStyle() & WS_EX_LAYERED);
    EXPECT_TRUE(child->GetExStyle() & WS_EX_TOOLWINDOW);
    EXPECT_FALSE(child->GetExStyle() & WS_EX_APPWINDOW);
    COLORREF key = 0;
    DWORD flags = 0;
    ASSERT_TRUE(GetLayeredWindowAttributes(body, &key, nullptr, &flags));
    // Pure green is the key: pixels of this colour in the companion are not shown. The flags must
    // hold the colour key alone, without a constant alpha.
    EXPECT_EQ(key, RGB(0, 255, 0));
    EXPECT_EQ(flags, static_cast<DWORD>(LWA_COLORKEY));
    EXPECT_EQ(WindowRect(body), WindowRect(region));

    // The region dialog paints the base only; the companion the body, with
    // everything else in the key colour and so see-through.
    UpdateWindow(body);
    // The centre of the red square is white in the region dialog's own picture, so the red found
    // below can only come from the companion.
    EXPECT_EQ(Display().Capture(region).Pixel(100, 50), 0xFFFFFFFFu);
    const platform::Surface companion = Display().Capture(body);
    EXPECT_EQ(companion.Pixel(100, 50) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(Alpha(companion.Pixel(100, 50)), 255u);
    EXPECT_EQ(Alpha(companion.Pixel(10, 50)), 0u);
    // Hit testing follows the picture: over the square the companion is found, while 10 pixels
    // from the left edge its key colour lets the point fall to the region dialog.
    EXPECT_EQ(WindowFromPoint(POINT{WindowRect(region).left + 100, WindowRect(region).top + 50}), body);
    EXPECT_EQ(WindowFromPoint(POINT{WindowRect(region).left + 10, WindowRect(region).top + 50}), region);

    // Moves, sizes, hides and shows.
    dialog->MoveWindow(300, 200, 200, 100, TRUE);
    EXPECT_EQ(WindowRect(body), CRect(300, 200, 500, 300));
    // SWP_NOSIZE makes the zero width and height ignored, so the companion keeps 200 x 100 and
    // ends at (250, 160).
    dialog->SetWindowPos(nullptr, 50, 60, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(WindowRect(body), CRect(50, 60, 250, 160));
    // Now the position is kept and the size changes: 50 + 260 = 310 and 60 + 120 = 180.
    dialog->SetWindowPos(nullptr, 0, 0, 260, 120, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(WindowRect(body), CRect(50, 60, 310, 180));
    dialog->ShowWindow(SW_HIDE);
    EXPECT_FALSE(IsWindowVisible(body));
    dialog->ShowWindow(SW_SHOWNOACTIVATE);
    EXPECT_TRUE(IsWindowVisible(body));
    // The companion must come back at the dialog's place and size after being hidden.
    EXPECT_EQ(WindowRect(body), WindowRect(region));

    // Saved beside the program folder so that a person can look at the companion's picture.
    const std::string path =
        (std::filesystem::path(LUMORA_PROGRAM_DIR).parent_path() / "RegionCompanion.png").string();
    EXPECT_TRUE(Display().CaptureToPng(body, path));
}

TEST_F(RgnDlgBaseUiTest, TheCompanionsEndsArePostedToTheOwner) {
    CRgnDlgBase* dialog = Open(WhiteDialog(L"child_dlg=\"1\""));
    CChildDlgBase* child = dialog->GetChildDialog();
    ASSERT_NE(child, nullptr);
    struct Case {
        void (CChildDlgBase::*end)();
        WPARAM code;
    };
    // The codes are the standard dialog results: 1 is OK, 2 Cancel, 6 Yes and 7 No. Closing counts
    // as cancelling, so DoClose shares 2 with DoCancel.
    const Case cases[] = {{&CChildDlgBase::DoOK, 1},
                          {&CChildDlgBase::DoCancel, 2},
                          {&CChildDlgBase::DoClose, 2},
                          {&CChildDlgBase::DoYes, 6},
                          {&CChildDlgBase::DoNo, 7}};
    for (const Case& c : cases) {
        (child->*c.end)();
        MSG msg{};
        // The message range is narrowed to this one message, so others in the queue do not matter.
        // Removing it leaves the queue ready for the next case, and the second look below proves
        // that each call posts it just once. A sent message would not be returned here.
        ASSERT_TRUE(PeekMessageW(&msg, nullptr, MSG_DLG_END_DIALOG, MSG_DLG_END_DIALOG, PM_REMOVE)) << c.code;
        EXPECT_EQ(msg.hwnd, dialog->GetSafeHwnd());
        EXPECT_EQ(msg.wParam, c.code);
        EXPECT_FALSE(PeekMessageW(&msg, nullptr, MSG_DLG_END_DIALOG, MSG_DLG_END_DIALOG, PM_NOREMOVE));
    }
    // The messages were taken off the queue and not dispatched, so the owner never acted on them;
    // the calls by themselves must leave the companion's window alive.
    EXPECT_TRUE(IsWindow(child->GetSafeHwnd()));
}

TEST_F(RgnDlgBaseUiTest, DialogsWithNoAreaPaintNothingAndLive) {
    // Both sides zero, then each alone, since a check of only one side would miss the other.
    for (const wchar_t* size :
         {L"width=\"0\" height=\"0\"", L"width=\"0\" height=\"80\"", L"width=\"120\" height=\"0\""}) {
        SCOPED_TRACE(platform::ToUtf8(size));
        // Rounded corners and a companion are both asked for, so the mask and the second window
        // must cope with an empty area as well.
        const std::wstring layout =
            std::wstring(L"<rgn_dlg ") + size +
            L" roundcorner=\"8\" child_dlg=\"1\"><base><rect name=\"back\" pos=\"0,0,-0,-0\" "
            L"color=\"FFFFFFFF\"/></base><body><rect name=\"square\" pos=\"0,0,40,40\" color=\"FFFF0000\"/>"
            L"</body></rgn_dlg>";
        CRgnDlgBase* dialog = Open(layout);
        ASSERT_NE(dialog->GetSafeHwnd(), nullptr);
        CChildDlgBase* child = dialog->GetChildDialog();
        ASSERT_NE(child, nullptr);
        for (HWND hwnd : {dialog->GetSafeHwnd(), child->GetSafeHwnd()}) {
            InvalidateRect(hwnd, nullptr, TRUE);
            // WM_PAINT is sent directly so that the paint handler runs even though a window
            // without area has nothing to invalidate and might get no paint message.
            SendMessageW(hwnd, WM_PAINT, 0, 0);
            EXPECT_TRUE(IsWindow(hwnd));
        }
    }
}

TEST_F(RgnDlgBaseUiTest, DialogsOpenedFromTheCompanionBelongToTheRegionDialog) {
    const CString layout = Inline(L"<dlg width=\"120\" height=\"80\"><base/><body/></dlg>");
    CRgnDlgBase* dialog = Open(WhiteDialog(L"child_dlg=\"1\""));
    CChildDlgBase* child = dialog->GetChildDialog();
    ASSERT_NE(child, nullptr);
    // The companion is given as the parent, yet the new window's owner must be the region dialog's
    // window.
    CDlgBase* fromCompanion = DuiSystem::CreateDuiDialog(layout, child, L"", FALSE);
    ASSERT_NE(fromCompanion, nullptr);
    EXPECT_EQ(GetWindow(fromCompanion->GetSafeHwnd(), GW_OWNER), dialog->GetSafeHwnd());
    // A region dialog without companion owns what it opens itself.
    CRgnDlgBase* plain = Open(WhiteDialog(L""));
    CDlgBase* fromRegion = DuiSystem::CreateDuiDialog(layout, plain, L"", FALSE);
    ASSERT_NE(fromRegion, nullptr);
    EXPECT_EQ(GetWindow(fromRegion->GetSafeHwnd(), GW_OWNER), plain->GetSafeHwnd());
}

TEST_F(RgnDlgBaseUiTest, AnAutoCloseDialogClosesWhenActivationLeavesWithThePointerOutside) {
    testsupport::MessageLog log;
    testsupport::TestWindow other("other", &log);
    // The activation moves to this window later. The pointer position (950, 550) used in the cases
    // lies inside it.
    other.Create(WS_POPUP | WS_VISIBLE, 0, RECT{900, 500, 1000, 600});
    struct Case {
        std::wstring attributes;
        POINT pointer;
        bool closes;
    };
    // Closing needs both the attribute and a pointer outside: the second case changes only the
    // pointer, the third only the attribute, and neither closes. The last repeats the first with a
    // companion.
    const Case cases[] = {
        {L"autoclose=\"1\"", POINT{950, 550}, true},
        {L"autoclose=\"1\"", POINT{-1, -1}, false},  // replaced by a point inside the dialog
        {L"autoclose=\"0\"", POINT{950, 550}, false},
        {L"autoclose=\"1\" child_dlg=\"1\"", POINT{950, 550}, true},
    };
    for (const Case& c : cases) {
        CRgnDlgBase* dialog = Open(WhiteDialog(c.attributes));
        const HWND hwnd = dialog->GetSafeHwnd();
        // With a companion the activation starts there, so its loss has to close the region dialog
        // as well.
        const HWND active =
            dialog->GetChildDialog() != nullptr ? dialog->GetChildDialog()->GetSafeHwnd() : hwnd;
        SetActiveWindow(active);
        // Checked first, because the case means nothing unless the activation is really there to
        // be lost.
        ASSERT_EQ(GetActiveWindow(), active) << platform::ToUtf8(c.attributes);
        const CRect window = WindowRect(hwnd);
        // The pointer is placed before the activation changes, since its position at that time
        // decides whether the dialog closes.
        Display().MoveMouse(c.pointer.x < 0 ? POINT{window.left + 20, window.top + 20} : c.pointer);
        SetActiveWindow(other.Handle());
        Display().RunUntilIdle();
        // Asked through the saved handle, not through the dialog pointer, which must not be used
        // once the dialog may have closed.
        EXPECT_EQ(!IsWindow(hwnd), c.closes) << platform::ToUtf8(c.attributes);
        // Only a dialog that stayed open is removed by hand, so the next case starts without it.
        if (IsWindow(hwnd)) {
            DuiSystem::RemoveDuiDialog(dialog);
        }
    }
}

TEST_F(RgnDlgBaseUiTest, ARoundedDialogWithItsShadowCanBeLookedAt) {
    // A region dialog has no window region for the shadow to follow: its
    // shadow is a picture, a soft dark square stretched around the window.
    m_folder.Write("xml/resource.xml", "<?xml version=\"1.0\"?><root/>");
    // Draws the shadow: pixels 24 to 39 both ways form a core with alpha 150, and the alpha falls
    // off with the square of the distance. At x = 4 in a middle row dx is 20, fade is 1 - 20/24 =
    // 1/6, and the alpha is 150/36, cut to 4. At x = 0 it is 0.
    m_folder.Write("skins/shadow.png", test::AsString(test::MakePng(64, 64, [](int x, int y) {
                       const double dx = std::max({24.0 - x, x - 39.0, 0.0});
                       const double dy = std::max({24.0 - y, y - 39.0, 0.0});
                       const double fade = std::max(0.0, 1.0 - std::hypot(dx, dy) / 24.0);
                       // The shift binds tighter than the bitwise or, so the alpha moves to the
                       // top byte before the colour is joined below it.
                       return static_cast<std::uint32_t>(fade * fade * 150) << 24 | 0x101828u;
                   })));
    CRgnDlgBase* dialog = Open(
        L"<rgn_dlg width=\"320\" height=\"200\" roundcorner=\"32\" child_dlg=\"1\" "
        L"img-shadow=\"skins\\shadow.png\" shadow-wlt=\"20\" shadow-hlt=\"20\" shadow-wrb=\"20\" "
        L"shadow-hrb=\"20\">"
        L"<base><rect pos=\"0,0,-0,-0\" color=\"FF2B3A55\"/>"
        L"<rect pos=\"0,0,-0,36\" color=\"FF3C6EB4\"/></base>"
        L"<body><rect pos=\"24,60,-24,-24\" color=\"FFFFFFFF\"/></body></rgn_dlg>");
    // Placed at (480, 280)-(800, 480), which leaves 40 pixels on each side within the area
    // composed below.
    dialog->MoveWindow(480, 280, 320, 200, TRUE);
    Display().RunUntilIdle();
    const HWND shadow = dialog->GetShadow().GetShadowWindow();
    ASSERT_TRUE(IsWindowVisible(shadow));
    ASSERT_NE(dialog->GetChildDialog(), nullptr);

    // The desk below, then the windows from the bottom up as the screen
    // stacks them: shadow, region dialog, companion.
    const RECT area{440, 240, 840, 520};
    // The desk is 400 x 280, and the dialog's top left corner falls on its pixel (40, 40).
    platform::Surface desk(area.right - area.left, area.bottom - area.top);
    const RECT all{0, 0, desk.Width(), desk.Height()};
    desk.Fill(all, 0xFFE8ECF2u);
    // The order matters, as each picture is blended over what is already there.
    for (const HWND hwnd : {shadow, dialog->GetSafeHwnd(), dialog->GetChildDialog()->GetSafeHwnd()}) {
        UpdateWindow(hwnd);
        const CRect rect = WindowRect(hwnd);
        // Subtracting the area's origin turns screen positions into desk positions. The shadow
        // reaches beyond the dialog, so its own rectangle is used.
        desk.Blend(Display().Capture(hwnd), rect.left - area.left, rect.top - area.top, all);
    }
    // The middle of the body is the companion's white; the dialog's
    // transparent corner shows the desk darkened by the shadow; beside the
    // window the shadow darkens the desk.
    EXPECT_EQ(desk.Pixel(200, 140) & 0xFFFFFF, 0xFFFFFFu);
    // Desk (41, 41) is (1, 1) in the dialog, outside its rounded corner. The bare desk's blue is
    // 0xF2, so a lower value means shadow, and the next check rules out the base's own colour.
    const std::uint32_t corner = desk.Pixel(41, 41) & 0xFF;
    EXPECT_LT(corner, 0xF2u);
    EXPECT_NE(desk.Pixel(41, 41) & 0xFFFFFF, 0x2B3A55u);
    // Six pixels above the dialog the shadow must darken the desk, while 35 pixels above it the
    // desk must keep its plain colour.
    EXPECT_LT(desk.Pixel(200, 34) & 0xFF, 0xF2u);
    EXPECT_EQ(desk.Pixel(200, 5) & 0xFFFFFF, 0xE8ECF2u);

    const std::string path =
        (std::filesystem::path(LUMORA_PROGRAM_DIR).parent_path() / "RoundedDialog.png").string();
    EXPECT_TRUE(desk.WritePng(path));
}

}  // namespace
