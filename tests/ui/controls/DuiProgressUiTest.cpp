// The progress bar: its fill at no, part and full value (and past the
// maximum), the looping run on the dialog's animation ticks, and a maximum
// of zero.

#include <gtest/gtest.h>

#include <string>

#include "platform/string/Encoding.h"
#include "support/ColourProbes.h"
#include "support/ControlWindowTest.h"
#include "support/MadeUpImages.h"
#include "ui/controls/BarImage.h"
#include "ui/controls/DuiProgress.h"

using test::PixelCanvas;
using testsupport::kWhite;

namespace {

constexpr std::uint32_t kProgressBack = 0xFFC0C0C0u;
constexpr std::uint32_t kProgressFore = 0xFF20A040u;
constexpr RECT kBar{50, 40, 250, 60};

class ProgressUiTest : public testsupport::ControlWindowTest {
protected:
    void SetUp() override {
        ControlWindowTest::SetUp();
        m_folder.Write("back.png", test::AsString(test::MakeSolidPng(20, 20, kProgressBack)));
        m_folder.Write("fore.png", test::AsString(test::MakeSolidPng(20, 20, kProgressFore)));
    }
    CDuiProgress* LoadProgress(const std::wstring& attributes) {
        ClearLayout();
        const std::wstring layout =
            L"<layout><progress name=\"p\" img-back=\"back.png\" img-fore=\"fore.png\" " + attributes +
            L" pos=\"50,40,250,60\"/></layout>";
        return dynamic_cast<CDuiProgress*>(Load(layout.c_str(), L"p"));
    }
    // How many columns of the bar's middle row show the fore colour.
    int FilledColumns(CDuiProgress* progress) {
        m_canvas.Fill(kWhite);
        Paint(progress, m_canvas);
        return m_canvas.Count(RECT{kBar.left, 50, kBar.right, 51},
                              [](std::uint32_t p) { return p == kProgressFore; });
    }

    PixelCanvas m_canvas{400, 300, kWhite};
};

TEST_F(ProgressUiTest, FillFollowsTheValue) {
    struct Case {
        const wchar_t* attributes;
        int filled;
    };
    const Case cases[] = {
        {L"value=\"0\"", 0},
        {L"value=\"30\"", 60},
        {L"value=\"100\"", 200},
        {L"value=\"150\"", 200},  // cut at the control's edge
        {L"value=\"30\" max-value=\"200\"", 30},
        {L"value=\"30\" max-value=\"0\"", 0},  // nothing to divide by: no fill
    };
    for (const Case& c : cases) {
        CDuiProgress* progress = LoadProgress(c.attributes);
        ASSERT_NE(progress, nullptr);
        EXPECT_EQ(FilledColumns(progress), c.filled) << platform::ToUtf8(c.attributes);
        // Nothing outside the control is touched.
        EXPECT_EQ(m_canvas.At(kBar.right, 50), kWhite);
    }
}

TEST_F(ProgressUiTest, RunLoopsOneStepEveryTimerCountTicks) {
    CDuiProgress* progress = LoadProgress(L"max-value=\"3\" timer-count=\"2\" run=\"true\"");
    ASSERT_NE(progress, nullptr);
    ASSERT_TRUE(progress->IsRunning());
    const int expected[] = {0, 1, 1, 2, 2, 0, 0, 1};  // after each tick
    for (int tick = 0; tick < 8; ++tick) {
        const BOOL stepped = progress->OnTimer();
        EXPECT_EQ(progress->GetValue(), expected[tick]) << "tick " << tick;
        EXPECT_EQ(stepped != FALSE, tick % 2 == 1) << "tick " << tick;
    }
    // Stopped with any other value, where it is.
    EXPECT_EQ(progress->SetAttribute(L"run", L"false", FALSE), 0);
    EXPECT_FALSE(progress->OnTimer());
    EXPECT_FALSE(progress->OnTimer());
    EXPECT_EQ(progress->GetValue(), 1);
}

// A value at the top of the int starts over instead of wrapping to the most
// negative; a tick count too large for an int is held at 2^24.
TEST_F(ProgressUiTest, RunStartsOverAtTheTopOfTheIntAndTicksAreHeld) {
    CDuiProgress* progress =
        LoadProgress(L"value=\"2147483646\" max-value=\"2147483647\" timer-count=\"1\" run=\"true\"");
    ASSERT_NE(progress, nullptr);
    const int expected[] = {0, 1};
    for (const int value : expected) {
        EXPECT_TRUE(progress->OnTimer());
        EXPECT_EQ(progress->GetValue(), value);
    }
    progress = LoadProgress(L"value=\"2147483647\" max-value=\"2147483647\" timer-count=\"1\" run=\"true\"");
    ASSERT_NE(progress, nullptr);
    EXPECT_TRUE(progress->OnTimer());
    EXPECT_EQ(progress->GetValue(), 0);

    progress = LoadProgress(L"timer-count=\"99999999999\" run=\"true\"");
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(progress->GetTimerCount(), 16777216);
}

TEST_F(ProgressUiTest, RunTakesOnlyTrue) {
    struct Case {
        const wchar_t* value;
        HRESULT result;
        bool running;
    };
    for (const Case& c : {Case{L"1", 0, false}, Case{L"true", 0, true}, Case{L"", E_FAIL, false}}) {
        CDuiProgress* progress = LoadProgress(L"");
        ASSERT_NE(progress, nullptr);
        EXPECT_EQ(progress->SetAttribute(L"run", c.value, FALSE), c.result);
        EXPECT_EQ(progress->IsRunning() != FALSE, c.running);
    }
    // A disabled bar is not started.
    CDuiProgress* disabled = LoadProgress(L"disable=\"true\"");
    ASSERT_NE(disabled, nullptr);
    disabled->SetControlDisable(TRUE);
    disabled->SetAttribute(L"run", L"true", FALSE);
    EXPECT_FALSE(disabled->IsRunning());
}

TEST(ValueTextTest, PercentOnlyForAMaximumOfHundred) {
    struct Case {
        const wchar_t* title;
        int value;
        int maximum;
        const wchar_t* text;
    };
    const Case cases[] = {
        {L"下載 ", 40, 100, L"下載 40%"},
        {L"下載 ", 40, 200, L"下載 40"},
        {L"", 0, 100, L"0%"},
        {L"", -3, 0, L"-3"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatValueText(c.title, c.value, c.maximum), CString(c.text));
    }
}

}  // namespace
