// The push button and the image button driven through the headless window:
// the frame shown per state, the hover fade, the messages reported to the
// parent, the keyboard, the focus frame and the icon's place.

#include <gtest/gtest.h>

#include "platform/window/Input.h"
#include "support/ColourProbes.h"
#include "support/ControlWindowTest.h"
#include "support/MadeUpImages.h"
#include "ui/controls/DuiButton.h"
#include "ui/controls/ImageButton.h"
#include "ui/toolkit/DuiControlFactory.h"
#include "ui/toolkit/DuiSystem.h"

using test::PixelCanvas;
using testsupport::kBlue;
using testsupport::kGreen;
using testsupport::kRed;
using testsupport::kWhite;

namespace {

constexpr std::uint32_t kGrey = 0xFF808080u;
constexpr std::uint32_t kMagenta = 0xFFFF00FFu;

// Four 20 x 10 frames: normal red, hover green, pressed blue, disabled grey.
test::Bytes StripPng() {
    return test::MakePng(80, 10, [](int x, int) -> std::uint32_t {
        const std::uint32_t colors[4] = {kRed, kGreen, kBlue, kGrey};
        // Integer division picks the frame: x 0 to 19 is red, 20 to 39 green, 40 to 59 blue and 60
        // to 79 grey.
        return colors[x / 20];
    });
}

// Drives a real button through its window: a layout is loaded, mouse and key events go in through
// Display(), the button is painted into m_canvas, and pixels, state and the messages reported to
// the parent are compared. Solid frame colours make a single pixel enough to tell which frame was
// shown.
class DuiButtonUiTest : public testsupport::ControlWindowTest {
protected:
    void SetUp() override {
        ControlWindowTest::SetUp();
        // The test doubles hold the "button" slot; the real button takes it here.
        ASSERT_TRUE(DuiClaimControlSlot(DuiControlTable::Builtin, &CDuiButton::GetClassNameStatic,
                                        &DuiCreateByName<CDuiButton>));
        DuiSystem::Release();
        m_folder.Write("strip.png", test::AsString(StripPng()));
        m_folder.Write("icon.png", test::AsString(test::MakeSolidPng(10, 10, kMagenta)));
    }
    void TearDown() override {
        ControlWindowTest::TearDown();
        // The control table outlives the fixture, so the double goes back into the slot for the
        // tests that expect it.
        DuiClaimControlSlot(DuiControlTable::Builtin, &testsupport::TestButton::GetClassNameStatic,
                            &DuiCreateByName<testsupport::TestButton>);
        DuiSystem::Release();
    }
    CDuiButton* LoadButton(const wchar_t* xml, const wchar_t* name) {
        return dynamic_cast<CDuiButton*>(Load(xml, name));
    }
    std::uint32_t PixelAfterPaint(CControlBase* control, int x, int y) {
        Paint(control, m_canvas);
        return m_canvas.At(x, y);
    }
    // Counts the timer calls that return true; the call that ends the loop is left out. The limit
    // of 100 stops a fade that would not end, so longer fades need a loop of their own.
    int TicksUntilIdle(CDuiButton* button) {
        int ticks = 0;
        while (button->OnControlTimer() && ticks < 100) {
            ++ticks;
        }
        return ticks;
    }

    PixelCanvas m_canvas{400, 300, kWhite};
};

TEST_F(DuiButtonUiTest, HoverPressAndClickShowTheirFramesAndReportOneThenTwo) {
    CDuiButton* button =
        LoadButton(LR"(<layout><button name="ok" pos="10,10,90,40" image="strip.png"/></layout>)", L"ok");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(PixelAfterPaint(button, 50, 25), kRed);

    Display().MoveMouse(Screen(50, 25));
    EXPECT_EQ(button->GetButtonState(), enBSHover);
    EXPECT_EQ(PixelAfterPaint(button, 50, 25), kGreen);

    Display().PressButton(Screen(50, 25));
    EXPECT_EQ(button->GetButtonState(), enBSDown);
    EXPECT_EQ(PixelAfterPaint(button, 50, 25), kBlue);
    // MessagesOf returns everything reported so far: 1 comes at the press, and 2 joins it when the
    // button is released over the control.
    EXPECT_EQ(MessagesOf(L"ok"), (std::vector<UINT>{1}));

    Display().ReleaseButton(Screen(50, 25));
    EXPECT_EQ(MessagesOf(L"ok"), (std::vector<UINT>{1, 2}));
    // The pointer is still over the button, so it goes back to hover and not to normal.
    EXPECT_EQ(button->GetButtonState(), enBSHover);
    EXPECT_EQ(PixelAfterPaint(button, 50, 25), kGreen);

    Display().MoveMouse(Screen(200, 200));
    EXPECT_EQ(PixelAfterPaint(button, 50, 25), kRed);
}

TEST_F(DuiButtonUiTest, DisabledButtonShowsItsFrameAndIgnoresTheMouse) {
    CDuiButton* button = LoadButton(
        LR"(<layout><button name="off" disable="1" pos="10,10,90,40" image="strip.png"/></layout>)", L"off");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->GetButtonState(), enBSDisable);
    EXPECT_EQ(PixelAfterPaint(button, 50, 25), kGrey);
    Display().MoveMouse(Screen(50, 25));
    Display().Click(Screen(50, 25));
    EXPECT_EQ(button->GetButtonState(), enBSDisable);
    EXPECT_TRUE(MessagesOf(L"off").empty());

    button->SetControlDisable(FALSE);
    // Enabling gives normal, not hover, although the pointer was left over the button.
    EXPECT_EQ(button->GetButtonState(), enBSNormal);
    EXPECT_EQ(PixelAfterPaint(button, 50, 25), kRed);
}

TEST_F(DuiButtonUiTest, SelectedButtonShowsThePressedFrame) {
    CDuiButton* button =
        LoadButton(LR"(<layout><button name="tab" pos="10,10,90,40" image="strip.png"/></layout>)", L"tab");
    ASSERT_NE(button, nullptr);
    button->SetSelected(TRUE);
    EXPECT_EQ(PixelAfterPaint(button, 50, 25), kBlue);
    button->SetSelected(FALSE);
    EXPECT_EQ(PixelAfterPaint(button, 50, 25), kRed);
}

TEST_F(DuiButtonUiTest, HoverFadesInFromTheMiddleAndAReleaseOutsideFadesBack) {
    auto* button = dynamic_cast<CImageButton*>(
        Load(LR"(<layout><imgbtn name="fade" pos="10,10,90,40" image="strip.png"/></layout>)", L"fade"));
    ASSERT_NE(button, nullptr);
    Paint(button, m_canvas);

    Display().MoveMouse(Screen(50, 25));
    // Entering starts the fade half way, at 10 / 2 = 5, so five more ticks reach step 10 and the
    // pure hover frame.
    EXPECT_EQ(button->GetFadeIndex(), 5);
    EXPECT_TRUE(button->IsAnimating());
    // Half way: the normal and the hover frame blended over the background.
    const std::uint32_t mixed = PixelAfterPaint(button, 50, 25);
    EXPECT_GT((mixed >> 16) & 0xFF, 0x40u);
    EXPECT_GT((mixed >> 8) & 0xFF, 0x40u);
    EXPECT_NE(mixed, kRed);
    EXPECT_NE(mixed, kGreen);
    EXPECT_EQ(TicksUntilIdle(button), 5);
    EXPECT_EQ(button->GetFadeIndex(), 10);
    EXPECT_EQ(PixelAfterPaint(button, 50, 25), kGreen);

    // A press that is let go outside reports 1 without the 2 that completes a click. The state is
    // normal at once while the picture still fades, and the way back runs over the full range, 10
    // to 0, in ten ticks.
    Display().PressButton(Screen(50, 25));
    Display().MoveMouse(Screen(200, 200));
    Display().ReleaseButton(Screen(200, 200));
    EXPECT_EQ(MessagesOf(L"fade"), (std::vector<UINT>{1}));
    EXPECT_EQ(button->GetButtonState(), enBSNormal);
    EXPECT_TRUE(button->IsAnimating());
    EXPECT_EQ(TicksUntilIdle(button), 10);
    EXPECT_EQ(button->GetFadeIndex(), 0);
    EXPECT_EQ(PixelAfterPaint(button, 50, 25), kRed);
}

TEST_F(DuiButtonUiTest, ButtonWithoutFadeStepsNeverShowsAFadeFrame) {
    CDuiButton* button = LoadButton(
        LR"(<layout><button name="b" animate="1" maxindex="0" pos="10,10,90,40" image="strip.png"/></layout>)",
        L"b");
    ASSERT_NE(button, nullptr);
    Display().MoveMouse(Screen(50, 25));
    // With maxindex 0 there is no step between the two states, so the hover frame is shown at
    // once, and the timer returns true a single time before it is idle.
    EXPECT_EQ(button->GetShownFrame(), enBSHover);
    EXPECT_EQ(TicksUntilIdle(button), 1);
    EXPECT_EQ(PixelAfterPaint(button, 50, 25), kGreen);
}

TEST_F(DuiButtonUiTest, SpaceClicksOnlyAFocusedButtonAndKeepsItsState) {
    CDuiButton* button =
        LoadButton(LR"(<layout><button name="k" pos="10,10,90,40" image="strip.png"/></layout>)", L"k");
    ASSERT_NE(button, nullptr);
    Display().PressKey(VK_SPACE);
    EXPECT_TRUE(MessagesOf(L"k").empty());

    EXPECT_TRUE(button->SetControlFocus(TRUE));
    Display().PressKey(VK_SPACE);
    // One key press reports both halves of a click, and the state stays normal because the pointer
    // plays no part.
    EXPECT_EQ(MessagesOf(L"k"), (std::vector<UINT>{1, 2}));
    EXPECT_EQ(button->GetButtonState(), enBSNormal);

    Display().KeyDown(VK_CONTROL);
    Display().PressKey(VK_SPACE);
    Display().KeyUp(VK_CONTROL);
    // The list still holds the two messages of the plain Space: with Ctrl held the key adds none.
    EXPECT_EQ(MessagesOf(L"k").size(), 2u);
}

TEST_F(DuiButtonUiTest, FocusFrameIsDrawnOnlyWithShowFocus) {
    m_dialog->LoadLayout(
        LR"(<layout><button name="shown" pos="10,10,90,40"/>
        <button name="hidden" showfocus="0" pos="10,60,90,90"/></layout>)");
    for (const wchar_t* name : {L"shown", L"hidden"}) {
        auto* button = dynamic_cast<CDuiButton*>(m_dialog->Find(name));
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->SetControlFocus(TRUE));
        // Painted inside the loop, while this button has the focus; moving the focus to the second
        // button first would leave no frame to find on the first.
        Paint(button, m_canvas);
    }
    // The dotted frame runs 3 pixels inside the button.
    const int dotsShown = m_canvas.CountNot(RECT{12, 12, 88, 15}, kWhite);
    // The same band as for the first button, 50 pixels lower. It is 76 by 3 pixels, 228 in all,
    // and lies along the top edge of the frame.
    const int dotsHidden = m_canvas.CountNot(RECT{12, 62, 88, 65}, kWhite);
    EXPECT_GT(dotsShown, 20);
    EXPECT_LT(dotsShown, 76 * 3);  // dotted, not solid
    EXPECT_EQ(dotsHidden, 0);
}

TEST_F(DuiButtonUiTest, IconMovesUpForATitleAndTheHoverBackgroundFillsTheHoverFrame) {
    m_dialog->LoadLayout(
        LR"(<layout>
        <button name="bare" img-btn="icon.png" showfocus="0" hover-background="FF00FFFF" pos="100,100,160,160"/>
        <button name="titled" img-btn="icon.png" title="Go" crtext="FF0000FF" pos="200,100,260,160"/>
        </layout>)");
    CControlBase* bare = m_dialog->Find(L"bare");
    CControlBase* titled = m_dialog->Find(L"titled");
    Paint(bare, m_canvas);
    Paint(titled, m_canvas);
    // Without a title the icon is centred: rows 125..134.
    EXPECT_EQ(m_canvas.At(130, 125), kMagenta);
    EXPECT_EQ(m_canvas.At(130, 134), kMagenta);
    EXPECT_EQ(m_canvas.At(130, 124), kWhite);
    // With one the icon moves up by 10 (rows 115..124) and the title, below it, has blue ink.
    EXPECT_EQ(m_canvas.At(230, 115), kMagenta);
    EXPECT_EQ(m_canvas.At(230, 114), kWhite);
    // Blue ink has little red and much blue. White and the magenta icon both have full red, so
    // neither is counted, and the faint edge pixels of the letters drop out too.
    auto blue = [](std::uint32_t p) { return ((p >> 16) & 0xFF) < 0x80 && (p & 0xFF) > 0x80; };
    EXPECT_GT(m_canvas.Count(RECT{200, 125, 260, 160}, blue), 3);
    EXPECT_EQ(m_canvas.Count(RECT{200, 100, 260, 125}, blue), 0);

    // The point (105,105) lies clear of the icon, so it shows the hover fill; the last check finds
    // the icon still drawn over that fill.
    Display().MoveMouse(Screen(105, 105));
    EXPECT_EQ(PixelAfterPaint(bare, 105, 105), 0xFF00FFFFu);
    EXPECT_EQ(m_canvas.At(130, 126), kMagenta);
}

TEST_F(DuiButtonUiTest, TitleChangeAndResizeRenderTheCacheAgain) {
    CDuiButton* button = LoadButton(
        LR"(<layout><button name="t" title="A" crtext="FF0000FF" image="strip.png" pos="10,10,90,40"/></layout>)",
        L"t");
    ASSERT_NE(button, nullptr);
    auto blue = [](std::uint32_t p) { return ((p >> 16) & 0xFF) < 0x80 && (p & 0xFF) > 0x80; };
    Paint(button, m_canvas);
    const int before = m_canvas.Count(RECT{10, 10, 90, 40}, blue);
    EXPECT_GT(before, 3);
    button->SetTitle(L"AAAA");
    Paint(button, m_canvas);
    // Four letters instead of one must leave more than twice the ink; a picture kept from the old
    // title would give the same count as before.
    EXPECT_GT(m_canvas.Count(RECT{10, 10, 90, 40}, blue), before * 2);

    // The width grows from 80 to 180, so x = 180 lies outside the old rectangle: painting and
    // mouse handling must both use the new one.
    button->SetRect(10, 10, 190, 40);
    Paint(button, m_canvas);
    EXPECT_EQ(m_canvas.At(180, 25), kRed);
    Display().MoveMouse(Screen(180, 25));
    EXPECT_EQ(PixelAfterPaint(button, 180, 25), kGreen);
}

}  // namespace

namespace {

// The fade's frames are bounded: at most 255 steps (one per level of an
// 8-bit alpha), and as many of them drawn as one bitmap of the button's size
// holds (32,767 pixels wide, 2^24 pixels of fade frames); a wider button
// shows the drawn frame nearest above each step.
TEST_F(DuiButtonUiTest, FadeStepsAndDrawnFramesAreBounded) {
    // Four state frames share the strip with the fade frames. At 200 pixels wide, 32,767 / 200
    // gives 163 frames, and less 4 that leaves 159; at 8,000 wide only 4 fit and none is left for
    // the fade. At 80 wide, 259 frames take 20,720 pixels, so the full 255 are drawn.
    const struct {
        const wchar_t* pos;
        const wchar_t* maxindex;
        int steps;
        int frames;
    } cases[] = {
        {L"10,10,90,40", L"10", 10, 10},
        {L"10,10,90,40", L"255", 255, 255},
        {L"10,10,90,40", L"100000000", 255, 255},
        {L"10,10,90,40", L"99999999999", 255, 255},  // not wrapped
        {L"10,10,90,40", L"-3", 0, 0},
        {L"10,10,11,4106", L"32000", 255, 255},  // 1 x 4,096: a 259-pixel strip, not 32,004
        {L"10,10,210,40", L"255", 255, 159},     // 259 frames of 200 would pass 32,767
        {L"0,0,8000,10", L"50", 50, 0},          // no room beside the state frames
    };
    for (const auto& c : cases) {
        const std::wstring layout =
            std::wstring(LR"(<layout><button name="b" animate="1" image="strip.png" pos=")") + c.pos +
            L"\" maxindex=\"" + c.maxindex + L"\"/></layout>";
        CDuiButton* button = LoadButton(layout.c_str(), L"b");
        ASSERT_NE(button, nullptr);
        Paint(button, m_canvas);
        EXPECT_EQ(button->GetFadeSteps(), c.steps) << c.pos << " " << c.maxindex;
        EXPECT_EQ(button->GetFadeFrames(), c.frames) << c.pos << " " << c.maxindex;
        EXPECT_LE(button->GetShownFrame(), button->GetFadeFrames() + 3);
        ClearLayout();
    }
    // The nine-grid corner is a layout number too: held, not wrapped (it was 4).
    CDuiButton* corner = LoadButton(
        LR"(<layout><button name="c" image="strip.png" pos="10,10,90,40" img_frame_side="4294967300"/></layout>)",
        L"c");
    ASSERT_NE(corner, nullptr);
    // The attribute is 2^32 + 4, so a wrapped value would be 4, which is also the default and
    // would look as if nothing had been set.
    EXPECT_EQ(corner->GetFrameSide(), 1 << 24);
    Paint(corner, m_canvas);
}

TEST_F(DuiButtonUiTest, AWideButtonFadesThroughTheFramesItCouldDraw) {
    CDuiButton* button = LoadButton(
        LR"(<layout><button name="b" animate="1" maxindex="255" pos="10,10,210,40" image="strip.png"/></layout>)",
        L"b");
    ASSERT_NE(button, nullptr);
    Paint(button, m_canvas);
    Display().MoveMouse(Screen(110, 25));
    EXPECT_EQ(button->GetFadeIndex(), 127);
    // Step 127 of 255 shows drawn frame 80 of 159: half red, half green.
    EXPECT_EQ(button->GetShownFrame(), 83);
    const std::uint32_t mixed = PixelAfterPaint(button, 110, 25);
    EXPECT_GT((mixed >> 16) & 0xFF, 0x40u);
    EXPECT_GT((mixed >> 8) & 0xFF, 0x40u);
    EXPECT_LT(mixed & 0xFF, 0xA0u);  // not the white under it
    // A loop of its own, because the fade needs 255 - 127 = 128 ticks, past the 100 at which
    // TicksUntilIdle stops. It also checks at each tick that the index stays within the strip,
    // whose last frame is 159 + 3 = 162.
    int ticks = 0;
    while (button->OnControlTimer() && ticks < 1000) {
        EXPECT_LE(button->GetShownFrame(), 159 + 3);
        ++ticks;
    }
    EXPECT_EQ(ticks, 128);
    EXPECT_EQ(PixelAfterPaint(button, 110, 25), kGreen);
}

}  // namespace
