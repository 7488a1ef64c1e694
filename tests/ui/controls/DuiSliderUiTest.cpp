// The slider driven through the headless window: the thumb's look per
// state, the value from a click or a drag (clamped to the ends) and its
// message, the thumb's place, and controls that have nothing to divide by.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/string/Encoding.h"
#include "support/ColourProbes.h"
#include "support/ControlWindowTest.h"
#include "support/MadeUpImages.h"
#include "ui/controls/DuiSlider.h"

using test::PixelCanvas;
using testsupport::kWhite;

namespace {

// Drives a slider with mouse input and checks it in three ways: the value it holds, the values it
// reports, and the pixels it paints. Each image has its own plain colours, so a single probed
// pixel tells which part, and for the thumb which state, was drawn there. The layout gives a width
// of 200 for a maximum of 100, so two pixels make one unit of value. Images must be written in the
// setup before a layout that names them is loaded.
constexpr std::uint32_t kSliderBack = 0xFFC0C0C0u;
constexpr std::uint32_t kSliderFore = 0xFF2060E0u;
// One thumb colour per state row: normal, over, dragging, unused.
constexpr std::uint32_t kSliderThumb[4] = {0xFF303030u, 0xFFE0A020u, 0xFFE02020u, 0xFF20E020u};

// A slider of 200 x 30 at (100, 20); the thumb is 10 x 10 at the top, the
// bar 6 high at 12 below it.
constexpr int kSliderLeft = 100;
constexpr int kSliderTop = 20;
// The file names refer to the images written in SetUp, and the position matches kSliderLeft and
// kSliderTop, which the probes and mouse points are based on.
constexpr const wchar_t* kSlider =
    LR"(<layout><slider name="s" img-back="back.png" img-fore="fore.png" img-thumb="thumb.png" thumb-top="12"
        slider-height="6" head-len="2" pos="100,20,300,50"/></layout>)";

class SliderUiTest : public testsupport::ControlWindowTest {
protected:
    void SetUp() override {
        ControlWindowTest::SetUp();
        m_folder.Write("back.png", test::AsString(test::MakeSolidPng(20, 6, kSliderBack)));
        m_folder.Write("fore.png", test::AsString(test::MakeSolidPng(20, 6, kSliderFore)));
        // Four frames of 10 x 10 side by side; x / 10 picks the frame, so x 0 to 9 is the first
        // state and x 30 to 39 the last.
        m_folder.Write("thumb.png", test::AsString(test::MakePng(
                                        40, 10, [](int x, int) { return kSliderThumb[x / 10]; })));
    }
    // Gives null both when no control "s" was loaded and when it is of another type, so callers
    // assert on the result first.
    CDuiSlider* LoadSlider(const wchar_t* layout = kSlider) {
        return dynamic_cast<CDuiSlider*>(Load(layout, L"s"));
    }
    void PaintSlider(CDuiSlider* slider) {
        // Clears the previous picture, so that a white pixel means the slider painted nothing
        // there.
        m_canvas.Fill(kWhite);
        Paint(slider, m_canvas);
    }
    // The values that message 5 reported, in order.
    std::vector<WPARAM> Reported() const {
        // Events of other controls and other messages are skipped, which leaves just the slider's
        // value changes.
        std::vector<WPARAM> values;
        for (const auto& event : m_handler.events) {
            if (event.name == L"s" && event.message == 5) {
                values.push_back(event.wParam);
            }
        }
        return values;
    }

    PixelCanvas m_canvas{400, 300, kWhite};
};

TEST_F(SliderUiTest, ThumbStatesFollowTheMouse) {
    CDuiSlider* slider = LoadSlider();
    ASSERT_NE(slider, nullptr);
    // Value 0: the thumb sits at the left end.
    EXPECT_TRUE(slider->GetThumbRect() == CRect(kSliderLeft, kSliderTop, kSliderLeft + 10, kSliderTop + 10));
    const POINT thumb = Screen(kSliderLeft + 5, kSliderTop + 5);
    struct Step {
        const char* what;
        std::function<void()> drive;
        int state;
        int value;
    };
    // The steps form one mouse sequence and each starts from the state the one before left, so
    // they cannot be reordered. A press on the thumb also sets the value from the pointer: 5 x 100
    // / 200 = 2.
    const std::vector<Step> steps = {
        {"at rest", [] {}, 0, 0},
        {"over the bar", [&] { Display().MoveMouse(Screen(kSliderLeft + 150, kSliderTop + 15)); }, 0, 0},
        {"over the thumb", [&] { Display().MoveMouse(thumb); }, 1, 0},
        {"pressed on the thumb", [&] { Display().PressButton(thumb); }, 2, 2},
        {"dragged", [&] { Display().MoveMouse(Screen(kSliderLeft + 100, kSliderTop + 25)); }, 2, 50},
        {"dragged past the right end",
         [&] { Display().MoveMouse(Screen(kSliderLeft + 260, kSliderTop + 5)); }, 2, 100},
        {"dragged past the left end", [&] { Display().MoveMouse(Screen(kSliderLeft - 40, kSliderTop + 5)); },
         2, 0},
        {"dragged back", [&] { Display().MoveMouse(Screen(kSliderLeft + 50, kSliderTop + 5)); }, 2, 25},
        {"released on the thumb", [&] { Display().ReleaseButton(Screen(kSliderLeft + 50, kSliderTop + 5)); },
         1, 25},
        {"left", [&] { Display().MoveMouse(Screen(350, 250)); }, 0, 25},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.drive();
        EXPECT_EQ(slider->GetValue(), step.value);
        PaintSlider(slider);
        const CRect rect = slider->GetThumbRect();
        // Probes the middle of the thumb wherever it now is, so the colour is checked together
        // with the place that GetThumbRect gives.
        EXPECT_EQ(m_canvas.At(rect.left + 5, rect.top + 5), kSliderThumb[step.state]);
    }
    // Five values for the whole sequence: the release and the moves without the button add none.
    EXPECT_EQ(Reported(), (std::vector<WPARAM>{2, 50, 100, 0, 25}));
}

TEST_F(SliderUiTest, ClickOnTheBarSetsTheValueOnce) {
    CDuiSlider* slider = LoadSlider();
    ASSERT_NE(slider, nullptr);
    const POINT bar = Screen(kSliderLeft + 50, kSliderTop + 15);
    Display().MoveMouse(bar);
    Display().Click(bar);
    // 50 pixels into a width of 200 give 50 x 100 / 200 = 25. The press and the release of one
    // click together send a single message.
    EXPECT_EQ(slider->GetValue(), 25);
    Display().Click(bar);  // the same value again: nothing is sent
    EXPECT_EQ(Reported(), (std::vector<WPARAM>{25}));
    // The thumb is centred on the value: 200 x 25 / 100 - 5.
    EXPECT_EQ(slider->GetThumbRect().left, kSliderLeft + 45);

    PaintSlider(slider);
    // The fore bar reaches W x value / maximum = 50; the back bar the rest.
    EXPECT_EQ(m_canvas.At(kSliderLeft + 20, kSliderTop + 14), kSliderFore);
    EXPECT_EQ(m_canvas.At(kSliderLeft + 120, kSliderTop + 14), kSliderBack);
    EXPECT_EQ(m_canvas.At(kSliderLeft + 120, kSliderTop + 5), kWhite);  // above the bar: background
}

TEST_F(SliderUiTest, ThumbStaysInsideAtBothEnds) {
    struct Case {
        const wchar_t* value;
        int thumbLeft;
    };
    // Centring alone would put the thumb at -5 for value 0 and at 195 for 100. It is held between
    // 0 and 200 - 10 = 190, and value 50 gives 100 - 5 = 95 unchanged.
    for (const Case& c :
         {Case{L"0", kSliderLeft}, Case{L"100", kSliderLeft + 190}, Case{L"50", kSliderLeft + 95}}) {
        const std::wstring layout = L"<layout><slider name=\"s\" img-thumb=\"thumb.png\" value=\"" +
                                    std::wstring(c.value) + L"\" pos=\"100,20,300,50\"/></layout>";
        CDuiSlider* slider = LoadSlider(layout.c_str());
        ASSERT_NE(slider, nullptr);
        EXPECT_EQ(slider->GetThumbRect().left, c.thumbLeft) << c.thumbLeft;
        // Each round loads another control under the same name, so the old one is removed before
        // the next load.
        ClearLayout();
    }
}

// The value comes from a division by the width and the fore bar's length from one by the maximum,
// so each case makes one of these divisors zero.
TEST_F(SliderUiTest, MaximumOrWidthOfZeroDividesByNothing) {
    struct Case {
        const char* what;
        const wchar_t* layout;
    };
    const Case cases[] = {
        {"maximum 0",
         LR"(<layout><slider name="s" img-fore="fore.png" img-back="back.png" img-thumb="thumb.png"
            max-value="0" value="5" pos="100,20,300,50"/></layout>)"},
        {"width 0",
         LR"(<layout><slider name="s" img-fore="fore.png" img-thumb="thumb.png"
            pos="100,20,100,50"/></layout>)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_handler.events.clear();
        CDuiSlider* slider = LoadSlider(c.layout);
        ASSERT_NE(slider, nullptr);
        // The handlers are called directly, because a slider of width 0 has no point that the
        // mouse could hit.
        slider->OnControlLButtonDown(0, CPoint(kSliderLeft + 150, kSliderTop + 15));
        slider->OnControlLButtonUp(0, CPoint(kSliderLeft + 150, kSliderTop + 15));
        // Only an upper bound is checked: the click must not raise the value above the 5 given in
        // the first layout.
        EXPECT_LE(slider->GetValue(), 5);
        PaintSlider(slider);
        // No fore part at all.
        EXPECT_EQ(m_canvas.Count(RECT{0, 0, 400, 300}, [](std::uint32_t p) { return p == kSliderFore; }), 0);
        ClearLayout();
    }
}

TEST_F(SliderUiTest, ImageAttributesRefuseWhatDoesNotLoad) {
    // The index lists THUMB and nothing else, so skin:NOPE fails on the name, whereas missing.png
    // fails on the file.
    WriteIndex(R"(<res type="img" name="THUMB" file="thumb.png"/>)");
    CDuiSlider* slider = LoadSlider(LR"(<layout><slider name="s" pos="100,20,300,50"/></layout>)");
    ASSERT_NE(slider, nullptr);
    struct Case {
        const wchar_t* name;
        const wchar_t* value;
        HRESULT result;
    };
    // Refused and accepted values follow each other on the same slider, so an earlier failure must
    // not prevent a later image from loading.
    const Case cases[] = {
        {L"img-thumb", L"", E_FAIL},
        {L"img-thumb", L"skin:NOPE", E_FAIL},
        {L"img-back", L"missing.png", E_FAIL},
        {L"img-thumb", L"skin:THUMB", 0},
        {L"img-fore", L"fore.png", 0},
        {L"show-text", L"true", 0},
        {L"max-value", L"200", 1},
        {L"unknown", L"1", E_FAIL},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(slider->SetAttribute(c.name, c.value, FALSE), c.result) << platform::ToUtf8(c.name);
    }
}

}  // namespace
