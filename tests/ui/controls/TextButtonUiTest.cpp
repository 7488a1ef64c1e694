// The text, background-text and hashtag buttons driven through the headless
// window: the colour of each state, the order of the click and the repaint,
// and the hashtag's measured size.

#include <gtest/gtest.h>

#include "platform/gdiplus/Gdiplus.h"
#include "support/ColourProbes.h"
#include "support/ControlWindowTest.h"
#include "ui/controls/BkClrTxtButton.h"
#include "ui/controls/HashTagButton.h"
#include "ui/controls/TextButton.h"
#include "ui/toolkit/DuiTextMeasure.h"

using test::PixelCanvas;
using testsupport::kWhite;

namespace {

// Pixels of the rectangle whose colour is close to the given one (anti-aliased
// text edges are left out).
int CountNear(const PixelCanvas& canvas, const RECT& rect, std::uint32_t color) {
    // A pixel counts when blue, green and red each lie within 24 of the wanted colour; alpha is
    // ignored. On white, a half-covered edge of blue text has red near 128 and is dropped.
    return canvas.Count(rect, [color](std::uint32_t p) {
        for (int shift : {0, 8, 16}) {
            const int a = static_cast<int>((p >> shift) & 0xFF);
            const int b = static_cast<int>((color >> shift) & 0xFF);
            if (a - b > 24 || b - a > 24) {
                return false;
            }
        }
        return true;
    });
}

// The canvas starts white and is not cleared between paints unless a test does so itself.
class TextButtonUiTest : public testsupport::ControlWindowTest {
protected:
    PixelCanvas m_canvas{400, 300, kWhite};
};

// Takes one button through rest, hover, press, release and leave, and looks for the title's ink in
// that state's colour.
TEST_F(TextButtonUiTest, EachStateDrawsTheTitleInItsColour) {
    auto* button =
        dynamic_cast<CTextButton*>(Load(LR"(<layout><textbtn name="t" title="Buy 2330" fontwidth="20"
        crtext="FF0000FF" crhover="FF00A000" crpush="FFFF0000" pos="10,10,150,50"/></layout>)",
                                        L"t"));
    ASSERT_NE(button, nullptr);
    const RECT area{10, 10, 150, 50};
    struct Step {
        std::function<void()> drive;
        int state;
        std::uint32_t ink;
    };
    // Each step starts from the state the one before left: 0, 1, 2, 1, 0. The release happens over
    // the button, so it returns to the hover state and not to rest.
    const Step steps[] = {
        {[] {}, 0, 0xFF0000FFu},
        {[this] { Display().MoveMouse(Screen(40, 30)); }, 1, 0xFF00A000u},
        {[this] { Display().PressButton(Screen(40, 30)); }, 2, 0xFFFF0000u},
        {[this] { Display().ReleaseButton(Screen(40, 30)); }, 1, 0xFF00A000u},
        {[this] { Display().MoveMouse(Screen(300, 200)); }, 0, 0xFF0000FFu},
    };
    for (const Step& step : steps) {
        step.drive();
        EXPECT_EQ(button->GetButtonState(), step.state);
        // Without this the ink of the previous state would remain under the new title.
        m_canvas.Fill(kWhite);
        Paint(button, m_canvas);
        EXPECT_GT(CountNear(m_canvas, area, step.ink), 20) << "state " << step.state;
    }
    // The whole run sends just two messages: 1 for the press and 2 for the click on release.
    // Hovering sends none.
    EXPECT_EQ(MessagesOf(L"t"), (std::vector<UINT>{1, 2}));
}

// Reads the button's state from inside the click message, then presses again and lets go
// elsewhere.
TEST_F(TextButtonUiTest, ClickReachesTheParentBeforeTheHoverLookAndReleaseOutsideIsNoClick) {
    auto* button = dynamic_cast<CTextButton*>(
        Load(LR"(<layout><textbtn name="t" title="Sell" pos="10,10,150,50"/></layout>)", L"t"));
    ASSERT_NE(button, nullptr);
    // The state has to be read during the call, since by the time Click returns the button has
    // already gone back to hover.
    struct StateAtClick : testsupport::RecordingHandler {
        CTextButton* button = nullptr;
        int state = -1;
        LRESULT OnDuiMessage(UINT id, const CString& name, UINT message, WPARAM wParam,
                             LPARAM lParam) override {
            if (message == 2) {
                state = button->GetButtonState();
            }
            return RecordingHandler::OnDuiMessage(id, name, message, wParam, lParam);
        }
    } handler;
    handler.button = button;
    m_dialog->SetDuiHandler(&handler);
    Display().Click(Screen(40, 30));
    EXPECT_EQ(handler.state, 2);  // still the pressed look
    EXPECT_EQ(button->GetButtonState(), 1);

    Display().PressButton(Screen(40, 30));
    Display().MoveMouse(Screen(300, 200));
    Display().ReleaseButton(Screen(300, 200));
    // The last 1 is the second press. Its release at (300, 200) lies outside the button, so no 2
    // follows.
    EXPECT_EQ(handler.Messages(), (std::vector<UINT>{1, 2, 1}));
    EXPECT_EQ(button->GetButtonState(), 0);
    // The handler is a local of this test and must be off the dialog before it ends.
    m_dialog->SetDuiHandler(&m_handler);
}

// Three buttons share one layout and one canvas; their areas do not overlap, so the paints do not
// disturb each other.
TEST_F(TextButtonUiTest, MarkerBarAndHoverBold) {
    m_dialog->LoadLayout(
        LR"(<layout>
        <textbtn name="mark" title="Menu" text_type="1" text_crline="FFFFA000" pos="10,10,110,40"/>
        <textbtn name="bold" title="MMMM" mode="hover-bold" crhover="FF000000" crtext="FF000000" pos="10,60,200,90"/>
        <textbtn name="plain" title="MMMM" crhover="FF000000" crtext="FF000000" pos="10,110,200,140"/>
        </layout>)");
    auto* mark = dynamic_cast<CTextButton*>(m_dialog->Find(L"mark"));
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->GetLineColor(), 0xFFFFA000u);
    Paint(mark, m_canvas);
    // A 3-pixel bar from 2 pixels below the top to 4 above the bottom.
    EXPECT_EQ(m_canvas.At(11, 20), 0xFFFFA000u);
    // x = 14 is just past the bar and, on the next line, y = 11 is above its top at 12, so both
    // must have stayed white.
    EXPECT_EQ(m_canvas.At(14, 20), kWhite);
    EXPECT_EQ(m_canvas.At(11, 11), kWhite);
    // Hovered, the line colour covers the whole frame.
    Display().MoveMouse(Screen(60, 25));
    Paint(mark, m_canvas);
    EXPECT_EQ(m_canvas.At(100, 20), 0xFFFFA000u);

    // Bold on hover puts more ink down than the plain hover look.
    auto dark = [](std::uint32_t p) { return (p & 0xFF) < 0x80; };
    // The two lower buttons have the same title, colours and size and differ only in mode. Each is
    // hovered before it is painted, as the bold applies only then.
    Display().MoveMouse(Screen(50, 125));
    Paint(m_dialog->Find(L"plain"), m_canvas);
    const int plainInk = m_canvas.Count(RECT{10, 110, 200, 140}, dark);
    Display().MoveMouse(Screen(50, 75));
    Paint(m_dialog->Find(L"bold"), m_canvas);
    const int boldInk = m_canvas.Count(RECT{10, 60, 200, 90}, dark);
    // Keeps the comparison below meaningful: with no plain ink at all, a single bold pixel would
    // pass it.
    EXPECT_GT(plainInk, 20);
    EXPECT_GT(boldInk, plainInk + plainInk / 10);
}

// Sets attributes on buttons that have no window and reads them back, with the default colours and
// the class names they answer to.
TEST_F(TextButtonUiTest, TextButtonAttributes) {
    CTextButton button(nullptr, nullptr);
    EXPECT_EQ(button.SetAttribute(L"mode", L"hover-bold", TRUE), 1);
    EXPECT_EQ(button.SetAttribute(L"mode", L"bold", TRUE), E_FAIL);
    // The refused value "bold" has left the earlier mode in place.
    EXPECT_EQ(button.GetMode(), CTextButton::ModeHoverBold);
    EXPECT_EQ(button.SetAttribute(L"text_type", L"true", TRUE), 1);
    EXPECT_TRUE(button.HasMarker());
    EXPECT_EQ(button.SetAttribute(L"crdisable", L"FF111111", TRUE), 1);
    EXPECT_EQ(button.GetStateColor(3).GetColor(), 0xFF111111u);
    // The plain text button does not know "arc", while the background button below accepts it.
    EXPECT_EQ(button.SetAttribute(L"arc", L"4", TRUE), E_FAIL);
    EXPECT_EQ(button.GetStateColor(0).GetColor(), 0xFF2786E6u);
    EXPECT_EQ(button.GetStateColor(1).GetColor(), 0xFF5DA9F2u);
    EXPECT_EQ(button.GetStateColor(2).GetColor(), 0xFF1570EBu);
    EXPECT_TRUE(button.IsClassName(L"textbtn"));
    EXPECT_TRUE(button.IsClassName(L"controlfont"));

    CBkClrTxtButton background(nullptr, nullptr);
    EXPECT_EQ(background.SetAttribute(L"arc", L"4", TRUE), 1);
    EXPECT_EQ(background.GetArc(), 4);
    EXPECT_EQ(background.SetAttribute(L"crhoverfill", L"FF00FF00", TRUE), 1);
    EXPECT_EQ(background.GetHoverFillColor().GetColor(), 0xFF00FF00u);
    EXPECT_EQ(background.SetAttribute(L"mode", L"normal", TRUE), 1);
    EXPECT_EQ(background.SetAttribute(L"crcorner", L"FF00FF00", TRUE), E_FAIL);
    EXPECT_EQ(background.GetStateColor(0).GetColor(), 0xFFFFB600u);
    EXPECT_EQ(background.GetAlign(), 0x4000);
    EXPECT_STREQ(background.GetBaseClassName(), L"textbtn");
    EXPECT_TRUE(background.IsClassName(L"textbtn"));

    CHashTagButton tag(nullptr, nullptr);
    EXPECT_STREQ(tag.GetClassName(), L"tagbtn");
    // A derived button also answers to its base's name, but the tag button is no kind of
    // background button.
    EXPECT_TRUE(tag.IsClassName(L"textbtn"));
    EXPECT_FALSE(tag.IsClassName(L"txtbkbtn"));
}

// Samples the fill at one point in the rest, hover and pressed states. The point lies left of the
// centre, and the button has no title that could cover it.
TEST_F(TextButtonUiTest, BackgroundButtonFillsItsShapeInTheStateColours) {
    auto* button =
        dynamic_cast<CBkClrTxtButton*>(Load(LR"(<layout><txtbkbtn name="b" arc="4"
        crfill="FF2040C0" crhoverfill="FF20C040" crbtndnfill="FFC02040" pos="10,10,110,50"/></layout>)",
                                            L"b"));
    ASSERT_NE(button, nullptr);
    Paint(button, m_canvas);
    EXPECT_EQ(m_canvas.At(20, 30), 0xFF2040C0u);
    // x = 12 is inside the control, which starts at 10, so the filled shape does not reach the
    // control's edge.
    EXPECT_EQ(m_canvas.At(12, 30), kWhite);  // outside the shape: the background
    Display().MoveMouse(Screen(20, 30));
    Paint(button, m_canvas);
    EXPECT_EQ(m_canvas.At(20, 30), 0xFF20C040u);
    Display().PressButton(Screen(20, 30));
    Paint(button, m_canvas);
    EXPECT_EQ(m_canvas.At(20, 30), 0xFFC02040u);
    Display().ReleaseButton(Screen(20, 30));
    EXPECT_EQ(MessagesOf(L"b"), (std::vector<UINT>{1, 2}));
}

// Checks the pill's two fills, then compares the measured size with one worked out here from the
// padded title.
TEST_F(TextButtonUiTest, HashTagPillIsBlackThenAmberAndItsSizeLeavesRoomForTheEnds) {
    auto* tag = dynamic_cast<CHashTagButton*>(
        Load(LR"(<layout><tagbtn name="h" title="AI" pos="10,10,110,34"/></layout>)", L"h"));
    ASSERT_NE(tag, nullptr);
    Paint(tag, m_canvas);
    EXPECT_EQ(m_canvas.At(22, 14), 0xFF000000u);
    EXPECT_EQ(m_canvas.At(22, 33), kWhite);  // the pill is 20 high from y = 2
    Display().MoveMouse(Screen(22, 14));
    Paint(tag, m_canvas);
    EXPECT_EQ(m_canvas.At(22, 14), 0xFFFFB600u);

    struct Case {
        const wchar_t* title;
        const wchar_t* measured;
    };
    // Two underscores go on each side, and a title of two letters gets a third behind it, so the
    // padded lengths here are 5, 7 and 7.
    for (const Case& c : {Case{L"A", L"__A__"}, Case{L"AI", L"__AI___"}, Case{L"ETF", L"__ETF__"}}) {
        tag->SetTitle(c.title);
        EXPECT_EQ(tag->GetPaddedTitle(), c.measured);
        // Built from the tag's own face and size, so the expected size follows whatever font is in
        // use and no fixed pixel numbers are needed.
        const Gdiplus::Font font(tag->GetFontFace().GetString(),
                                 static_cast<Gdiplus::REAL>(tag->GetFontSize()), 0, Gdiplus::UnitPixel);
        Gdiplus::StringFormat format(Gdiplus::StringFormatFlagsNoWrap |
                                     Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
        SIZE expected{0, 0};
        MeasureStringPath(expected, font, &format, c.measured);
        const SIZE size = tag->MeasureTitle();
        EXPECT_EQ(size.cx, expected.cx) << c.measured;
        EXPECT_EQ(size.cy, expected.cy) << c.measured;
    }
}

}  // namespace
