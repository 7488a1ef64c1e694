// The styled buttons built from layouts in the headless window: their
// presets, child elements, strips and title colours, the mouse and keyboard
// through the window, and the theme following a skin refresh.

#include <gtest/gtest.h>

#include <malloc.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/gdiplus/Gdiplus.h"
#include "platform/window/Input.h"
#include "support/ColourProbes.h"
#include "support/MadeUpImages.h"
#include "support/PixelCanvas.h"
#include "support/StyledWidgetsKit.h"
#include "ui/toolkit/DrawingBudget.h"
#include "ui/toolkit/DuiControlFactory.h"
#include "ui/toolkit/DuiSystem.h"
#include "ui/widgets/DuiStyledNavigationBar.h"
#include "ui/widgets/DuiStyledRoundButton.h"
#include "ui/widgets/DuiStyledTagButton.h"
#include "ui/widgets/DuiStyledWindowButton.h"
#include "ui/widgets/StyledComponentArrow.h"
#include "ui/widgets/StyledComponentRoundRectangle.h"

namespace {

using testsupport::kWhite;
using testsupport::NearColor;
using testsupport::TokenColor;

// Drives styled buttons through a real layout and checks them in two ways: the painted canvas at
// window coordinates, and the button's strip, where one frame per state sits side by side.
// Button() builds the single button at (10, 10), so a window point (25, 25) is frame point (15,
// 15). StripInk and StripBounds measure a frame, and MoveTo and Away steer the mouse. Building a
// button destroys the previous one, so a test must take its measurements before it asks for the
// next.
class StyledButtonUiTest : public testsupport::StyledWidgetTest {
protected:
    // One button at (10, 10) of the size, with attributes and child elements.
    CDuiStyledButton* Button(const std::wstring& tag, const std::wstring& attributes, int width = 100,
                             int height = 30, const std::wstring& children = L"") {
        // Removes the control of an earlier call, so a pointer Button() returned before is dead
        // from here on.
        ClearLayout();
        // "pos" holds left, top, right and bottom, not a size: the default 100 x 30 becomes
        // "10,10,110,40". Tests that set "the same rectangle again" rely on exactly these numbers.
        const std::wstring layout = L"<layout><" + tag + L" name=\"b\" " + attributes + L" pos=\"10,10," +
                                    std::to_wstring(10 + width) + L"," + std::to_wstring(10 + height) +
                                    L"\">" + children + L"</" + tag + L"></layout>";
        m_dialog->LoadLayout(layout.c_str());
        // Gives null when nothing has the name "b" or the control is not a styled button, hence
        // the null checks in the tests.
        return dynamic_cast<CDuiStyledButton*>(m_dialog->Find(L"b"));
    }
    // Ink of a frame of the strip: pixels with any alpha.
    static int StripInk(CControlBase* button, int state, RECT area = RECT{0, 0, 1000, 1000}) {
        // Coordinates in the area are relative to the frame of the state, with right and bottom
        // excluded. The loops clip the area to the frame, so the 1000 x 1000 default means the
        // whole frame.
        CControlBaseFont* font = WithStrip(button);
        int ink = 0;
        for (int y = std::max<int>(0, area.top); y < std::min<int>(font->GetImageHeight(), area.bottom);
             ++y) {
            for (int x = std::max<int>(0, area.left); x < std::min<int>(font->GetFrameWidth(), area.right);
                 ++x) {
                // The comparison adds 1 or 0. Even the faintest smoothed edge pixel counts, so a
                // result of 0 proves the area is fully transparent.
                ink += (StripPixel(button, state, x, y) >> 24) != 0;
            }
        }
        return ink;
    }
    // Bounds of the inked pixels of a frame.
    static RECT StripBounds(CControlBase* button, int state) {
        CControlBaseFont* font = WithStrip(button);
        // Starts inside out, so the first inked pixel sets all four sides. A frame without ink
        // keeps (1000, 1000, -1, -1), whose right lies left of its left.
        RECT box{1000, 1000, -1, -1};
        for (int y = 0; y < font->GetImageHeight(); ++y) {
            for (int x = 0; x < font->GetFrameWidth(); ++x) {
                // Stricter than StripInk: alpha must exceed 0x40, so that faint smoothed edges do
                // not widen the box by a pixel.
                if ((StripPixel(button, state, x, y) >> 24) > 0x40) {
                    box.left = std::min<LONG>(box.left, x);
                    box.top = std::min<LONG>(box.top, y);
                    // One past the pixel, so right minus left is the width and bottom - 1 is the
                    // last inked row.
                    box.right = std::max<LONG>(box.right, x + 1);
                    box.bottom = std::max<LONG>(box.bottom, y + 1);
                }
            }
        }
        return box;
    }
    static std::uint32_t Rgb(std::uint32_t argb) { return argb & 0xFFFFFFu; }
    // The alpha must be within 0 to 255, as higher bits are shifted out. For example 0xFF102030
    // with alpha 102 gives 0x66102030.
    static std::uint32_t WithAlpha(std::uint32_t argb, std::uint32_t alpha) {
        return Rgb(argb) | alpha << 24;
    }
    void MoveTo(int x, int y) { Display().MoveMouse(Screen(x, y)); }
    // A point far from the 100 x 30 button at (10, 10), for ending the hover state.
    void Away() { MoveTo(395, 295); }
};

TEST_F(StyledButtonUiTest, EveryTagIsMadeByTheFactoryAndAnswersAsAButton) {
    const wchar_t* const tags[] = {L"round_button", L"tag_button",    L"page_switch",    L"navigation_bar",
                                   L"split_button", L"arrow_button",  L"window_button",  L"addbtn_button",
                                   L"add_button",   L"delete_button", L"setting_button", L"openwindow_button",
                                   L"lock_button",  L"clean_button"};
    // Each round replaces the button of the round before, and a failed ASSERT ends the whole test,
    // not just the round.
    for (const wchar_t* tag : tags) {
        SCOPED_TRACE(CStringA(tag).GetString());
        CDuiStyledButton* button = Button(tag, L"");
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(CString(button->GetClassName()), CString(tag));
        EXPECT_EQ(CString(button->GetBaseClassName()), CString(L"button"));
        // The button must answer to its own tag and to each name of its ancestry, while "div"
        // below shows that it does not simply agree to everything.
        for (const wchar_t* name : {tag, L"button", L"controlfont", L"control"}) {
            EXPECT_TRUE(button->IsClassName(name));
        }
        EXPECT_FALSE(button->IsClassName(L"div"));
    }
}

TEST_F(StyledButtonUiTest, RoundButtonMouseAndKeyboard) {
    CDuiStyledButton* button = Button(L"round_button", LR"(btn-type="solid-blue")");
    ASSERT_NE(button, nullptr);
    // Window coordinates; in the button's own frame the probe is (15, 15).
    const int x = 25;  // inside the shape, away from any title
    const int y = 25;
    // One step of a single running story, not an independent case: each step starts from the state
    // the previous one left.
    struct Case {
        const char* what;
        std::function<void()> drive;
        const wchar_t* token;  // colour at the probe
        // Everything the button has sent since the test began, not only in this step. A press adds
        // 1 and a release inside adds 2.
        std::vector<UINT> messages;
    };
    // The order matters, because moving or dropping a step changes the expected list of all later
    // ones. "leave" expects {1, 2} because it adds nothing to the click before it.
    const std::vector<Case> cases = {
        {"at rest", [] {}, L"按鈕 Button/Blue/Default", {}},
        {"hover", [&] { MoveTo(x, y); }, L"按鈕 Button/Blue/Hover", {}},
        {"press", [&] { Display().PressButton(Screen(x, y)); }, L"按鈕 Button/Blue/Actived", {1}},
        {"release inside: click",
         [&] { Display().ReleaseButton(Screen(x, y)); },
         L"按鈕 Button/Blue/Hover",
         {1, 2}},
        {"leave", [&] { Away(); }, L"按鈕 Button/Blue/Default", {1, 2}},
        {"press, release outside: no click",
         [&] {
             // The press adds its 1, but the release at (300, 200) adds no 2, so the list grows
             // from {1, 2} to {1, 2, 1}.
             Display().PressButton(Screen(x, y));
             Display().ReleaseButton(Screen(300, 200));
             Away();
         },
         L"按鈕 Button/Blue/Default",
         {1, 2, 1}},
        {"space with focus",
         [&] {
             // The key reaches the button only through the focus, so the focus comes first. One
             // press of space adds both 1 and 2 like a full click, and the colour stays at rest
             // because the mouse is elsewhere.
             button->SetControlFocus(TRUE);
             Display().PressKey(VK_SPACE);
         },
         L"按鈕 Button/Blue/Default",
         {1, 2, 1, 1, 2}},
        {"disabled ignores the mouse",
         [&] {
             // Disabling is the last step because nothing enables the button again. The click must
             // leave the list exactly as the space key left it.
             button->SetControlDisable(TRUE);
             Display().Click(Screen(x, y));
         },
         L"按鈕 Button/Blue/Disabled",
         {1, 2, 1, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.drive();
        // Checked after the step has run, so it is the look the step leads to, such as hover after
        // a release inside.
        EXPECT_TRUE(NearColor(Painted(button, x, y), TokenColor(c.token)))
            << std::hex << Painted(button, x, y);
        EXPECT_EQ(MessagesOf(L"b"), c.messages);
    }
}

TEST_F(StyledButtonUiTest, RoundButtonPresetsColourShapeAndTitle) {
    struct Case {
        const wchar_t* type;
        // Indexed by state: at rest, hover, pressed, disabled.
        const wchar_t* shape[4];
        // Only the first three states. The disabled title has a computed alpha and is covered by
        // the next test.
        const wchar_t* text[3];
        // Tells a solid preset from a border one: both share the shape colours, and only the
        // middle of the frame differs.
        bool filled;
    };
    const Case cases[] = {
        {L"solid-blue",
         {L"按鈕 Button/Blue/Default", L"按鈕 Button/Blue/Hover", L"按鈕 Button/Blue/Actived",
          L"按鈕 Button/Blue/Disabled"},
         {L"文字 Text/On_primary", L"文字 Text/On_primary", L"文字 Text/On_primary"},
         true},
        {L"border-blue",
         {L"按鈕 Button/Blue/Default", L"按鈕 Button/Blue/Hover", L"按鈕 Button/Blue/Actived",
          L"按鈕 Button/Blue/Disabled"},
         {L"文字 Text/Default", L"文字 Text/Blue", L"文字 Text/Blue"},
         false},
        {L"solid-gray",
         {L"按鈕 Button/Gray/Default", L"按鈕 Button/Gray/Hover", L"按鈕 Button/Gray/Actived",
          L"按鈕 Button/Gray/Disabled"},
         {L"文字 Text/On_primary", L"文字 Text/On_primary", L"文字 Text/On_primary"},
         true},
        {L"border-gray",
         {L"按鈕 Button/Gray/Default", L"按鈕 Button/Gray/Hover", L"按鈕 Button/Gray/Actived",
          L"按鈕 Button/Gray/Disabled"},
         {L"文字 Text/Default", L"文字 Text/Blue", L"文字 Text/Blue"},
         false},
        {L"solid-red",
         {L"按鈕 Button/Delete/Default", L"按鈕 Button/Delete/Hover", L"按鈕 Button/Delete/Actived",
          L"按鈕 Button/Delete/Disabled"},
         {L"文字 Text/On_primary", L"文字 Text/On_primary", L"文字 Text/On_primary"},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CStringA(c.type).GetString());
        CDuiStyledButton* button = Button(L"round_button", std::wstring(L"btn-type=\"") + c.type + L"\"");
        ASSERT_NE(button, nullptr);
        for (int state = 0; state < 4; ++state) {
            // The outline on the left edge, the middle filled or empty.
            EXPECT_TRUE(NearColor(StripPixel(button, state, 1, 15), TokenColor(c.shape[state]), 8)) << state;
            // (50, 15) is the centre of the 100 x 30 frame, away from any smoothed edge, so the
            // match is exact where the outline probe at x = 1 is allowed a tolerance of 8. A
            // border preset must leave it fully transparent, which is 0.
            const std::uint32_t middle = StripPixel(button, state, 50, 15);
            EXPECT_EQ(middle, c.filled ? TokenColor(c.shape[state]) : 0u) << state;
        }
        for (int state = 0; state < 3; ++state) {
            EXPECT_EQ(button->GetStateTextColor(state), TokenColor(c.text[state])) << state;
        }
    }
}

TEST_F(StyledButtonUiTest, DisabledTitleTakesItsAlphaFromParameterSix) {
    // "crtext" is given on purpose: it must not reach the disabled state, which keeps the preset's
    // text colour and only changes its alpha.
    CDuiStyledButton* button = Button(L"round_button", LR"(btn-type="border-gray" crtext="FF102030")");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->GetStateTextColor(3), WithAlpha(TokenColor(L"文字 Text/Default"), 102));  // 0.4 x 255
    EXPECT_EQ(button->GetStateTextColor(5), 0xFF102030u);  // fade frames take "crtext"
    // The new parameters have an entry 5 but none for 6, so the alpha falls to 0 instead of
    // staying at the 102 seen before. The same button answers differently at once, so the colour
    // is worked out on each call.
    WriteParams("5|0.6\n");
    EXPECT_EQ(button->GetStateTextColor(3), WithAlpha(TokenColor(L"文字 Text/Default"), 0));

    // The parameters written above still apply, so the disabled title of this button has alpha 0
    // as well. Its base colour comes from the preset's own disabled token.
    CDuiStyledButton* tag = Button(L"tag_button", LR"(btn-type="yellow")");
    EXPECT_EQ(tag->GetStateTextColor(3), WithAlpha(TokenColor(L"按鈕 Button/Tag/Disabled"), 0));
    EXPECT_EQ(tag->GetStateTextColor(1), TokenColor(L"文字 Text/Default_reverse"));
}

TEST_F(StyledButtonUiTest, CustomRoundButtonShowsOnlyItsTitle) {
    CDuiStyledButton* button = Button(L"round_button", LR"(title="確定" radius="9")");
    ASSERT_NE(button, nullptr);
    auto* round = dynamic_cast<CDuiStyledRoundButton*>(button);
    // Without "btn-type" the type is Custom. The shape component still exists, as checked below,
    // but draws nothing in the four states.
    EXPECT_EQ(round->GetStyledType(), CDuiStyledRoundButton::Custom);
    for (int state = 0; state < 4; ++state) {
        EXPECT_EQ(StripInk(button, state), 0) << state;
    }
    for (int state = 0; state < 3; ++state) {
        EXPECT_EQ(button->GetStateTextColor(state), kWhite);
    }
    // The radius="9" of the layout is on the button, so it shows whether the attribute was passed
    // to the component: 0 means it was not.
    auto* shape = button->GetComponentAs<CStyledComponentRoundRectangle>(L"round_rectangle");
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->GetRadius(), 0);  // only a preset hands the radius on

    // "round-solid" belongs to the plain button and leaves the styled type alone.
    round = dynamic_cast<CDuiStyledRoundButton*>(Button(L"round_button", LR"(btn-type="round-solid")"));
    EXPECT_EQ(round->GetStyledType(), CDuiStyledRoundButton::Custom);
    // The same attribute sets two separate types: the plain button type becomes 1 while the styled
    // type stays Custom.
    EXPECT_EQ(round->GetButtonType(), 1);

    // With a preset the button's radius does reach the shape, unlike the Custom button above that
    // kept 0.
    round =
        dynamic_cast<CDuiStyledRoundButton*>(Button(L"round_button", LR"(btn-type="solid-blue" radius="8")"));
    EXPECT_EQ(round->GetComponentAs<CStyledComponentRoundRectangle>(L"round_rectangle")->GetRadius(), 8);
    // A child element sets the component directly, so radius and format work without a preset. No
    // colour is given here, and the fill is then the default icon colour.
    round = dynamic_cast<CDuiStyledRoundButton*>(
        Button(L"round_button", L"", 100, 30, LR"(<round_rectangle radius="5" format="filled"/>)"));
    EXPECT_EQ(round->GetComponentAs<CStyledComponentRoundRectangle>(L"round_rectangle")->GetRadius(), 5);
    EXPECT_EQ(StripPixel(round, 0, 50, 15), TokenColor(L"標誌 Icon/Default"));
}

TEST_F(StyledButtonUiTest, ChildElementsOverrideThePresetAndUnknownOnesAreSkipped) {
    CDuiStyledButton* button =
        Button(L"round_button", LR"(btn-type="solid-blue")", 100, 30,
               LR"(<rectangle format="border"/><round_rectangle default-clr="FF00FF00" format="border"/>)");
    ASSERT_NE(button, nullptr);
    // The "rectangle" child is skipped without adding a component, and the "round_rectangle" child
    // changes the existing component instead of adding a second.
    EXPECT_EQ(button->GetComponentCount(), 1u);
    EXPECT_EQ(StripPixel(button, 0, 50, 15), 0u);  // outlined now
    // Only the colour at rest was overridden. Hover keeps the preset's blue, so a child element
    // replaces single values, not the whole preset.
    EXPECT_TRUE(NearColor(StripPixel(button, 0, 1, 15), 0xFF00FF00u, 8));
    EXPECT_TRUE(NearColor(StripPixel(button, 1, 1, 15), TokenColor(L"按鈕 Button/Blue/Hover"), 8));
    EXPECT_EQ(button->GetStateTextColor(0), TokenColor(L"文字 Text/On_primary"));
}

// The render count tells how often the strip was drawn. It must follow rectangle changes that
// alter the size, and must not grow with paints.
TEST_F(StyledButtonUiTest, TheStripIsDrawnOnceWhenShownAndAgainOnlyForANewRectangle) {
    CDuiStyledButton* button = Button(L"round_button", LR"(btn-type="solid-gray")");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->GetRenderCount(), 0);  // laid out, not shown yet
    Paint(button, m_canvas);
    Paint(button, m_canvas);
    EXPECT_EQ(button->GetRenderCount(), 1);
    // Equal to the rectangle from the layout, so the strip stays valid and the count does not
    // move.
    button->SetControlRect(10, 10, 110, 40);
    Paint(button, m_canvas);
    EXPECT_EQ(button->GetRenderCount(), 1);
    // Now 60 wide instead of 100. The old strip no longer fits, but the count stays at 1 until the
    // next paint: several changes between two paints cost one drawing.
    button->SetControlRect(10, 10, 70, 40);
    EXPECT_EQ(button->GetRenderCount(), 1);
    Paint(button, m_canvas);
    EXPECT_EQ(button->GetRenderCount(), 2);
    EXPECT_EQ(button->GetFrameWidth(), 60);
    // x = 30 is the middle of the new 60 wide frame.
    EXPECT_EQ(StripPixel(button, 0, 30, 15), TokenColor(L"按鈕 Button/Gray/Default"));
}

// A styled button's strip is charged to its window like every kept
// picture: however many window-sized buttons cover the window, what it
// keeps stays within its budget, and a button whose strip the window cannot
// keep shows, in every state, the pixels of one that keeps it.
TEST_F(StyledButtonUiTest, StripsOfWindowSizedButtonsStayWithinTheBudgetWithTheSamePixels) {
    constexpr int kButtons = 24;
    std::wstring layout = L"<layout>";
    // All buttons lie on the same full rectangle, so each has a strip of several window-sized
    // frames and together they far exceed what one window may keep.
    for (int i = 0; i < kButtons; ++i) {
        layout += L"<lock_button pos=\"0,0,400,300\" title=\"x\" fontname=\"DejaVu Sans\"/>";
    }
    layout += L"</layout>";
    m_dialog->LoadLayout(layout.c_str());
    const std::vector<CControlBase*> buttons = m_dialog->Controls();
    ASSERT_EQ(buttons.size(), static_cast<std::size_t>(kButtons));
    const CRect area(0, 0, m_canvas.Width(), m_canvas.Height());
    // The width is widened to 64 bits before the multiplication, so the product cannot overflow an
    // int. The limit counts pixels, not bytes.
    const std::int64_t limit = CDrawingBudget::GetLimit(std::int64_t{area.Width()} * area.Height());
    // Each state as the first button, which keeps its strip, shows it.
    std::vector<std::unique_ptr<test::PixelCanvas>> looks;
    // The white fill is needed because a button leaves parts transparent: without it the previous
    // button's pixels would show through and hide a difference.
    const auto paintState = [&](CControlBase* button, int state) {
        static_cast<CDuiButton*>(button)->SetButtonState(state);
        m_canvas.Fill(kWhite);
        Paint(button, m_canvas);
    };
    // The looks are stored in state order and later read with the state as index, so this loop has
    // to start at state 0 and skip none.
    for (int state = enBSNormal; state <= enBSDisable; ++state) {
        paintState(buttons.front(), state);
        // A copy, since the same canvas is painted over for the next state.
        looks.push_back(test::CopyOf(m_canvas));
    }
    // Taken after the reference pictures exist, so they do not count as growth. Large blocks are
    // mapped outside the ordinary heap and appear only in hblkhd, so both figures are added.
    const std::size_t heapBefore = ::mallinfo2().uordblks + ::mallinfo2().hblkhd;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        SCOPED_TRACE("button " + std::to_string(i));
        // Each button shows the state at rest and then one that rotates with its index: button 6
        // paints states 0 and 2, button 4 paints state 0 twice.
        for (const int state : {int{enBSNormal}, static_cast<int>(i % 4)}) {
            paintState(buttons[i], state);
            std::string first;
            EXPECT_EQ(test::DifferingFromShifted(m_canvas, *looks[static_cast<std::size_t>(state)], area,
                                                 CPoint(0, 0), first),
                      0)
                << "state " << state << " " << first;
        }
        // Checked after every button, not only at the end, so that going over the limit for a
        // moment is caught too.
        EXPECT_LE(CDrawingBudget::GetKeptPixels(m_hwnd), limit);
    }
    const std::size_t heapAfter = ::mallinfo2().uordblks + ::mallinfo2().hblkhd;
    // 4 bytes a pixel, and as much again for what the paint may still hold
    // (the strips alone took 1.4 times that).
    EXPECT_LE(static_cast<std::int64_t>(heapAfter) - static_cast<std::int64_t>(heapBefore), 2 * 4 * limit);
    // The controls must return what they were charged when they go. A remainder here would shrink
    // the room of every later layout in this window.
    ClearLayout();
    EXPECT_EQ(CDrawingBudget::GetKeptPixels(m_hwnd), 0);
}

// A component changed from code does not make the strip again: the button
// shows it only once something does (a new rectangle, a skin refresh),
// whether the window kept the strip, let go of it, or never had room, and
// whether the button was shown before the change or not.
TEST_F(StyledButtonUiTest, AComponentChangedFromCodeShowsOnlyOnceTheStripIsMadeAgain) {
    // A green unlike any shade of the blue preset, so the probe tells the old strip from the new.
    constexpr std::uint32_t kChanged = 0xFF00C000u;
    // The grant is local and ends with the call: the strips are gone, but the window has room
    // again at the next paint. The noRoom cases differ in that they hold their grant while
    // painting.
    const auto letGo = [&](CDuiStyledButton*) {
        // Taking all the window may keep lets go of every strip it holds.
        CDrawingBudget::Grant all = TakeAllKept(m_hwnd);
        EXPECT_TRUE(all.IsHeld());
    };
    struct Case {
        const char* what;
        bool shownBefore;
        std::function<void(CDuiStyledButton*)> then;
        bool noRoom;  // the window has no room while the button is painted
        bool showsChange;
    };
    // The button that was not shown before the change still expects the preset's colour. What
    // counts is therefore when the rectangle or skin last changed, not when the strip is first
    // drawn.
    const Case cases[] = {
        {"the strip kept", true, [](CDuiStyledButton*) {}, false, false},
        {"the strip let go of", true, letGo, false, false},
        {"not shown before the change", false, [](CDuiStyledButton*) {}, false, false},
        {"no room in the window", true, [](CDuiStyledButton*) {}, true, false},
        {"not shown before, no room", false, [](CDuiStyledButton*) {}, true, false},
        {"the same rectangle again, then let go of", true,
         [&](CDuiStyledButton* button) {
             button->SetControlRect(10, 10, 110, 40);
             letGo(button);
         },
         false, false},
        {"a new rectangle", true, [](CDuiStyledButton* button) { button->SetControlRect(10, 10, 111, 40); },
         false, true},
        {"a skin refresh", true, [](CDuiStyledButton* button) { button->RefreshSkin(); }, false, true},
        {"a skin refresh, no room", false, [](CDuiStyledButton* button) { button->RefreshSkin(); }, true,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CDuiStyledButton* button = Button(L"round_button", LR"(btn-type="solid-blue")");
        ASSERT_NE(button, nullptr);
        // Painting makes the strip with the preset's colours before the component changes. The
        // other cases reach the change with nothing drawn yet.
        if (c.shownBefore) {
            ASSERT_TRUE(NearColor(Painted(button, 60, 25), TokenColor(L"按鈕 Button/Blue/Default")));
        }
        auto* shape = button->GetComponentAs<CStyledComponentRoundRectangle>(L"round_rectangle");
        ASSERT_NE(shape, nullptr);
        // Comes before c.then, so that a new rectangle or a skin refresh finds the changed colours
        // and picks them up.
        shape->SetAllColors(CColor(DWORD{kChanged}));
        c.then(button);
        // Declared outside the if, because the grant has to live through the painting below.
        // Inside the block it would end first and the window would have room again.
        CDrawingBudget::Grant taken;
        if (c.noRoom) {
            taken = TakeAllKept(m_hwnd);
            ASSERT_TRUE(taken.IsHeld());
        }
        // (60, 25) is frame point (50, 15), the middle of the filled shape.
        const std::uint32_t painted = Painted(button, 60, 25);
        EXPECT_TRUE(NearColor(painted, c.showsChange ? kChanged : TokenColor(L"按鈕 Button/Blue/Default")))
            << std::hex << painted;
        // Runs in each case, also where nothing was taken, and gives the room back before the next
        // button is built.
        taken.Release();
    }
}

// An image given in place of the strip is the button's picture until the
// strip is made again, whatever the window lets go of meanwhile.
TEST_F(StyledButtonUiTest, AnImageGivenShowsUntilTheStripIsMadeAgain) {
    // A red unlike the blue preset. The whole image has this one colour, so the probe does not
    // depend on which part of it the button shows.
    constexpr std::uint32_t kGiven = 0xFFC03030u;
    m_folder.Write("given.png", test::AsString(test::MakeSolidPng(400, 30, kGiven)));
    struct Case {
        const char* what;
        std::function<void(CDuiStyledButton*)> then;
        bool showsGiven;
    };
    const Case cases[] = {
        {"nothing else", [](CDuiStyledButton*) {}, true},
        {"the window letting go of all it keeps",
         [&](CDuiStyledButton*) {
             // Letting go of kept strips must not touch the given image, nor bring the drawn strip
             // back in its place.
             const CDrawingBudget::Grant all = TakeAllKept(m_hwnd);
             EXPECT_TRUE(all.IsHeld());
         },
         true},
        {"a new rectangle", [](CDuiStyledButton* button) { button->SetControlRect(10, 10, 111, 40); }, false},
        {"a skin refresh", [](CDuiStyledButton* button) { button->RefreshSkin(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CDuiStyledButton* button = Button(L"round_button", LR"(btn-type="solid-blue")");
        ASSERT_NE(button, nullptr);
        // Makes and shows the drawn strip first, so that SetImage really replaces one.
        ASSERT_TRUE(NearColor(Painted(button, 60, 25), TokenColor(L"按鈕 Button/Blue/Default")));
        EXPECT_TRUE(button->SetImage(L"given.png"));
        EXPECT_TRUE(NearColor(Painted(button, 60, 25), kGiven));
        c.then(button);
        // Painted again after the step. Expecting blue means the strip was remade from the preset
        // and the given image was dropped.
        const std::uint32_t painted = Painted(button, 60, 25);
        EXPECT_TRUE(NearColor(painted, c.showsGiven ? kGiven : TokenColor(L"按鈕 Button/Blue/Default")))
            << std::hex << painted;
    }
}

TEST_F(StyledButtonUiTest, AButtonWithoutSizeHasNoStrip) {
    // Width 0 gives the rectangle 10,10,10,40. The title is set to show that it is not painted
    // either.
    CDuiStyledButton* button = Button(L"round_button", LR"(btn-type="solid-blue" title="A")", 0, 30);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->GetImage(), nullptr);
    m_canvas.Fill(kWhite);
    Paint(button, m_canvas);
    EXPECT_EQ(m_canvas.CountNot(RECT{0, 0, 400, 300}, kWhite), 0);
    // The rectangle is now 40 x 30, so (20, 15) is its centre.
    button->SetControlRect(10, 10, 50, 40);  // a size later gives the strip
    EXPECT_EQ(StripPixel(button, 0, 20, 15), TokenColor(L"按鈕 Button/Blue/Default"));
}

TEST_F(StyledButtonUiTest, ASkinRefreshRedrawsInTheNewTheme) {
    CDuiStyledButton* button = Button(L"round_button", LR"(btn-type="solid-red")");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(Painted(button, 25, 25), TokenColor(L"按鈕 Button/Delete/Default"));
    // Changing the theme comes first and RefreshSkin second, as the refresh redraws with the theme
    // then in force. The expected token is looked up in theme 2 as well.
    SetTheme(2);
    button->RefreshSkin();
    EXPECT_EQ(Painted(button, 25, 25), TokenColor(L"按鈕 Button/Delete/Default", 2));
}

TEST_F(StyledButtonUiTest, TagButtonPresets) {
    struct Case {
        const wchar_t* type;
        const wchar_t* fill[4];  // null: no shape in the middle of that state
        // Whether a line is found at (50, 1), the top edge, at rest. It separates the "yellow"
        // preset, outlined though unfilled, from the others.
        bool normalOutline;
    };
    const Case cases[] = {
        {L"blue",
         {nullptr, L"按鈕 Button/TextButton/Hover_Background", L"按鈕 Button/TextButton/Actived_Background",
          nullptr},
         false},
        {L"yellow", {nullptr, L"按鈕 Button/Tag/Hover", L"按鈕 Button/Tag/Actived", nullptr}, true},
        {L"calendar",
         {nullptr, L"按鈕 Button/TextButton/Hover_Background", L"按鈕 Button/TextButton/Default", nullptr},
         false},
        {L"custom", {nullptr, nullptr, nullptr, nullptr}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CStringA(c.type).GetString());
        CDuiStyledButton* button = Button(L"tag_button", std::wstring(L"btn-type=\"") + c.type + L"\"");
        ASSERT_NE(button, nullptr);
        for (int state = 0; state < 4; ++state) {
            // The centre of the frame, compared exactly. A null entry expects 0, a fully
            // transparent pixel.
            EXPECT_EQ(StripPixel(button, state, 50, 15), c.fill[state] ? TokenColor(c.fill[state]) : 0u)
                << state;
            // The capsule's ends are round: the frame's corner stays empty.
            EXPECT_EQ(StripPixel(button, state, 2, 2), 0u) << state;
        }
        EXPECT_EQ(StripPixel(button, 0, 50, 1) != 0, c.normalOutline);
    }
    // A blue tag button: the title alone at rest, the background under the mouse.
    CDuiStyledButton* blue = Button(L"tag_button", LR"(btn-type="blue")");
    // Window point (60, 25) is frame point (50, 15). With no shape at rest and no title given, the
    // white canvas shows through.
    EXPECT_EQ(Painted(blue, 60, 25), kWhite);
    MoveTo(60, 25);
    EXPECT_EQ(Painted(blue, 60, 25), TokenColor(L"按鈕 Button/TextButton/Hover_Background"));
}

TEST_F(StyledButtonUiTest, WindowButtonDiscIsTheIconColourAtAQuarterAlpha) {
    struct Case {
        const wchar_t* type;
        const wchar_t* icon;
    };
    // Both types draw the same disc and cross and differ only in the icon colour, which the disc's
    // translucent colour follows.
    for (const Case& c :
         {Case{L"exit", L"標誌 Icon/Default"}, Case{L"exit-primary", L"標誌 Icon/On_Primary"}}) {
        SCOPED_TRACE(CStringA(c.type).GetString());
        CDuiStyledButton* button =
            Button(L"window_button", std::wstring(L"btn-type=\"") + c.type + L"\"", 25, 25);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(StripPixel(button, 0, 4, 12), 0u);  // no disc at rest
        // Hover and pressed share one disc. The alpha 63 is a quarter of 255, 63.75 cut to a whole
        // number.
        for (int state : {1, 2}) {
            EXPECT_TRUE(NearColor(StripPixel(button, state, 4, 12), WithAlpha(TokenColor(c.icon), 63), 5))
                << std::hex << StripPixel(button, state, 4, 12);
        }
        EXPECT_EQ(StripPixel(button, 3, 4, 12), 0u);
        // The cross on the diagonal of its 9 x 9 square at (8, 8), in every state.
        for (int state = 0; state < 4; ++state) {
            // (12, 12) is the centre of the square that starts at (8, 8). The alpha is forced to
            // opaque on the strip's side so that only the colour of the smoothed stroke is
            // compared.
            EXPECT_TRUE(NearColor(StripPixel(button, state, 12, 12) | 0xFF000000u, TokenColor(c.icon), 40))
                << state;
        }
    }
    // A theme change recomputes the disc.
    CDuiStyledButton* button = Button(L"window_button", LR"(btn-type="minimize")", 25, 25);
    SetTheme(2);
    // The disc colour is derived from the icon colour, so it has to be computed again after a
    // theme change, not just looked up.
    button->RefreshSkin();
    EXPECT_TRUE(
        NearColor(StripPixel(button, 1, 4, 12), WithAlpha(TokenColor(L"標誌 Icon/Default", 2), 63), 5));
}

TEST_F(StyledButtonUiTest, WindowButtonTypes) {
    struct Case {
        const wchar_t* type;
        // The exact set of components the type creates. The count is checked along with the names,
        // so an extra one fails too.
        std::vector<const wchar_t*> components;
    };
    const std::vector<Case> cases = {
        {L"", {}},
        {L"close", {}},  // not a word of the table
        {L"split03", {L"tagrectangle", L"split", L"arrow"}},
        {L"mode-setting", {L"tagrectangle", L"split", L"arrow"}},
        {L"exit", {L"ellipse", L"mathsymbol"}},
        {L"minimize-primary", {L"ellipse", L"mathsymbol"}},
        {L"origin-size", {L"ellipse", L"other"}},
        {L"maximize", {L"ellipse", L"roundrectangle"}},
        {L"more", {L"ellipse", L"arrow"}},
        {L"less", {L"ellipse", L"arrow"}},
        {L"setting", {L"ellipse", L"common"}},
        {L"skin", {L"ellipse", L"other"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CStringA(c.type).GetString());
        // Each button has a title, and the types without components must still have an empty
        // strip: the title is not part of the strip.
        CDuiStyledButton* button =
            Button(L"window_button", std::wstring(L"title=\"T\" btn-type=\"") + c.type + L"\"", 32, 25);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->GetComponentCount(), c.components.size());
        for (const wchar_t* name : c.components) {
            EXPECT_NE(button->GetComponent(name), nullptr) << CStringA(name).GetString();
        }
        EXPECT_EQ(StripInk(button, 0) > 0, !c.components.empty());
    }
    // split03: the layout glyph inside its 18 x 14 box at (4, 5), the chevron in 6 x 6 at (23, 9).
    CDuiStyledButton* split = Button(L"window_button", LR"(btn-type="split03")", 32, 25);
    EXPECT_EQ(StripInk(split, 0, RECT{0, 0, 3, 25}), 0);
    EXPECT_GT(StripInk(split, 0, RECT{4, 5, 22, 19}), 20);
    EXPECT_GT(StripInk(split, 0, RECT{23, 9, 29, 15}), 5);
    // (16, 2) lies above the glyph box, which starts at y 5, so under the mouse it shows only the
    // translucent background.
    EXPECT_TRUE(NearColor(StripPixel(split, 1, 16, 2), WithAlpha(TokenColor(L"標誌 Icon/Default"), 63), 5));
    // "more" points down and "less" up: wide at the top and the tip below, or the other way.
    auto rowInk = [](CControlBase* button, int y) { return StripInk(button, 0, RECT{0, y, 25, y + 1}); };
    CDuiStyledButton* more = Button(L"window_button", LR"(btn-type="more")", 25, 25);
    const RECT down = StripBounds(more, 0);
    // Kept as plain numbers because building the "less" button below destroys this one.
    const int downTop = rowInk(more, down.top);
    const int downBottom = rowInk(more, down.bottom - 1);
    CDuiStyledButton* less = Button(L"window_button", LR"(btn-type="less")", 25, 25);  // deletes "more"
    const RECT up = StripBounds(less, 0);
    // Equal left edges show the same chevron turned over rather than shifted. The row counts then
    // tell the direction: the open end has more ink than the tip.
    EXPECT_EQ(down.left, up.left);
    EXPECT_GT(downTop, downBottom);
    EXPECT_LT(rowInk(less, up.top), rowInk(less, up.bottom - 1));
}

TEST_F(StyledButtonUiTest, AMathSymbolChildWithAPenWidthDrawsTheSameCross) {
    CDuiStyledButton* plain = Button(L"window_button", LR"(btn-type="exit")", 25, 25);
    // Saved before the next Button() call, after which "plain" no longer exists.
    const int ink = StripInk(plain, 0);
    CDuiStyledButton* wide =
        Button(L"window_button", LR"(btn-type="exit")", 25, 25, LR"(<mathsymbol pen-width="6"/>)");
    // The pen width in the child element has no effect on the drawing, so the ink count must match
    // exactly.
    EXPECT_EQ(StripInk(wide, 0), ink);
    CDuiStyledButton* recoloured =
        Button(L"window_button", LR"(btn-type="exit")", 25, 25, LR"(<ellipse hover-clr="FF00FF00"/>)");
    // A colour given by a child is used as written, fully opaque, and is not reduced to the
    // quarter alpha of the computed disc.
    EXPECT_EQ(StripPixel(recoloured, 1, 4, 12), 0xFF00FF00u);
}

TEST_F(StyledButtonUiTest, PageSwitchNavigationArrowAndSplitButtons) {
    // No type: nothing but the title.
    EXPECT_EQ(StripInk(Button(L"page_switch", L"", 20, 20), 0), 0);
    // border-right: a disc in the icon colour with a background-coloured chevron.
    CDuiStyledButton* border = Button(L"page_switch", LR"(btn-type="border-right")", 20, 20);
    EXPECT_EQ(StripPixel(border, 0, 3, 10), TokenColor(L"標誌 Icon/Default"));
    // Counts the disc as well as the chevron, up to 64 pixels. Finding more ink than
    // background-coloured pixels proves that the chevron lies on a disc and does not fill the
    // whole square.
    const int chevron = StripInk(border, 0, RECT{6, 6, 14, 14});
    int background = 0;
    for (int y = 6; y < 14; ++y) {
        for (int x = 6; x < 14; ++x) {
            // The tolerance of 30 lets slightly blended edge pixels of the thin stroke count too.
            background +=
                NearColor(StripPixel(border, 0, x, y), TokenColor(L"背景 Background/Background_1"), 30);
        }
    }
    EXPECT_GT(background, 3);
    EXPECT_GT(chevron, background);
    // solid-right in 40 x 20: an outlined circle, the chevron in the left 20 x 20 part.
    CDuiStyledButton* solid = Button(L"page_switch", LR"(btn-type="solid-right")", 40, 20);
    // The middle of the 40 x 20 frame is empty, so the circle is an outline and the chevron is not
    // centred in the full width.
    EXPECT_EQ(StripPixel(solid, 0, 20, 10), 0u);
    EXPECT_GT(StripInk(solid, 0, RECT{6, 6, 14, 14}), 3);
    EXPECT_EQ(StripInk(solid, 0, RECT{16, 5, 24, 15}), 0);

    // Navigation bar 10 x 30: the arrow in the 10 x 10 square from y 10.
    CDuiStyledButton* bar = Button(L"navigation_bar", LR"(btn-type="left")", 10, 30);
    const std::uint32_t arrowColour = TokenColor(L"標誌 Icon/Default");
    int above = 0;
    // Rows 10 to 19 count here. The counter named "above" takes all other rows, those below the
    // square included.
    int inside = 0;
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 10; ++x) {
            const bool arrow = NearColor(StripPixel(bar, 0, x, y), arrowColour, 30);
            (y >= 10 && y < 20 ? inside : above) += arrow;
        }
    }
    EXPECT_GT(inside, 0);
    EXPECT_EQ(above, 0);
    // (5, 3) lies above the arrow's square, so it shows the bar's own colour, which turns to the
    // icon's hover colour under the mouse.
    EXPECT_EQ(StripPixel(bar, 0, 5, 3), TokenColor(L"外框 Outline/Outline_1"));
    EXPECT_EQ(StripPixel(bar, 1, 5, 3), TokenColor(L"標誌 Icon/Hover"));
    // Its type may be a string resource.
    WriteIndex(R"(<res type="str" name="NAV_DIR" value="right"/>)");
    // Runs after the index is written and before the layout that uses the name.
    DuiRegisterApplicationControls();
    auto* named =
        dynamic_cast<CDuiStyledNavigationBar*>(Button(L"navigation_bar", LR"(btn-type="[NAV_DIR]")"));
    ASSERT_NE(named, nullptr);
    // The type is the text the resource stands for, not the name in brackets, and the arrow below
    // follows it.
    EXPECT_EQ(named->GetStyledType(), CString(L"right"));
    EXPECT_EQ(named->GetComponentAs<CStyledComponentArrow>(L"arrow")->GetDirection(0), 2);

    // Icon arrow: only the words of its own.
    EXPECT_EQ(StripInk(Button(L"arrow_button", LR"(btn-type="up")", 20, 20), 0), 0);
    // The words are exact: "up" above drew nothing, while "UpArrow" draws the glyph.
    EXPECT_GT(StripInk(Button(L"arrow_button", LR"(btn-type="UpArrow")", 20, 20), 0), 0);

    // Split button: the settings glyph in the grey button colours; 0 and 12 show nothing.
    CDuiStyledButton* setting = Button(L"split_button", LR"(btn-type="setting")", 24, 20);
    EXPECT_TRUE(NearColor(StripPixel(setting, 0, 8, 2), TokenColor(L"按鈕 Button/Gray/Default"), 30));
    // The same glyph pixel in the pressed frame, so the colour follows the state while the shape
    // stays.
    EXPECT_TRUE(NearColor(StripPixel(setting, 2, 8, 2), TokenColor(L"按鈕 Button/Gray/Actived"), 30));
    EXPECT_EQ(StripInk(Button(L"split_button", LR"(btn-type="0")", 24, 20), 0), 0);
    EXPECT_EQ(StripInk(Button(L"split_button", LR"(btn-type="12")", 24, 20), 0), 0);
    EXPECT_GT(StripInk(Button(L"split_button", LR"(btn-type="4")", 24, 20), 0), 0);
}

TEST_F(StyledButtonUiTest, IconButtonGeometry) {
    // 24 x 24 add button: the circle 14.4 wide at 4.8, the plus 8.4 wide at 7.8.
    CDuiStyledButton* add = Button(L"addbtn_button", L"", 24, 24);
    const RECT circle = StripBounds(add, 0);
    // The circle runs from 4.8 to 19.2, which covers pixels 4 up to the excluded 20. The tolerance
    // of 1 allows for faint edge pixels left out of the bounds.
    EXPECT_NEAR(circle.left, 4, 1);
    EXPECT_NEAR(circle.right, 20, 1);
    // 40 x 20: both sized from 20 and centred horizontally.
    CDuiStyledButton* wide = Button(L"addbtn_button", L"", 40, 20);
    const RECT centred = StripBounds(wide, 0);
    EXPECT_NEAR((centred.left + centred.right) / 2.0, 20.0, 1.0);
    // At the same proportion the circle is 12 wide, from 14 to 26. Sized from the width of 40 it
    // would be 24 and fail here.
    EXPECT_LE(centred.right - centred.left, 16);

    // 40 x 20 clean button: the disc from 20, centred; the cross 8 x 8 at (16, 16), cut at the bottom.
    CDuiStyledButton* clean = Button(L"clean_button", L"", 40, 20);
    EXPECT_EQ(StripPixel(clean, 0, 20, 8), TokenColor(L"標誌 Icon/Default"));
    EXPECT_EQ(StripPixel(clean, 1, 20, 8), TokenColor(L"標誌 Icon/Hover"));
    // The cross would reach y 24 but the frame ends at 20, so the probe has to be in its upper
    // part. (17, 17) is on the diagonal.
    EXPECT_TRUE(NearColor(StripPixel(clean, 0, 17, 17) | 0xFF000000u,
                          TokenColor(L"背景 Background/Background_1"), 30));
    EXPECT_TRUE(
        NearColor(StripPixel(clean, 1, 17, 17) | 0xFF000000u, TokenColor(L"標誌 Icon/On_Primary"), 30));
    // The disc spans x 10 to 30, so this point lies just outside both the disc and the cross and
    // must be empty.
    EXPECT_EQ(StripPixel(clean, 0, 30, 17), 0u);

    // The lock closes with a yellow body when pressed, whatever its child says.
    CDuiStyledButton* lock = Button(L"lock_button", L"", 25, 25, LR"(<lock all-clr="FF00FF00"/>)");
    EXPECT_EQ(StripPixel(lock, 0, 12, 16), 0xFF00FF00u);
    // Pressed, neither probe shows the child's green: the body is yellow and the part at (8, 10)
    // has the icon colour. At rest the child's colour still applies.
    EXPECT_EQ(StripPixel(lock, 2, 12, 16), TokenColor(L"文字 Text/Yellow"));
    EXPECT_TRUE(NearColor(StripPixel(lock, 2, 8, 10), TokenColor(L"標誌 Icon/Default"), 30));

    // A child "add" turns the plus into a minus: no vertical stroke.
    CDuiStyledButton* plus = Button(L"add_button", L"", 20, 20);
    // The 2 x 3 area above the centre holds the upper arm of the plus. The minus leaves it empty,
    // and its total ink is checked too so that an empty frame does not pass as a minus.
    EXPECT_GT(StripInk(plus, 0, RECT{9, 4, 11, 7}), 0);
    CDuiStyledButton* minus = Button(L"add_button", L"", 20, 20, LR"(<add math-symbol="minus"/>)");
    EXPECT_EQ(StripInk(minus, 0, RECT{9, 4, 11, 7}), 0);
    EXPECT_GT(StripInk(minus, 0), 0);

    // Only that something is drawn: more than 10 inked pixels at rest, without a check of shape or
    // colour.
    for (const wchar_t* tag : {L"delete_button", L"setting_button", L"openwindow_button"}) {
        EXPECT_GT(StripInk(Button(tag, L"", 25, 25), 0), 10) << CStringA(tag).GetString();
    }
}

}  // namespace
