// The zodiac wheel: the sector under a click and the turn that brings it to
// the top, the turn played out 5 degrees per 5 ms tick and seen in the
// picture, clicks ignored off the wheel and while it turns, the halo's
// pulse, its attributes, and a picture of the wheel of the main package.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "mainwnd/AIFortuneZodiac.h"
#include "support/ColourProbes.h"
#include "support/ContainerDialogTest.h"
#include "support/ControlTestDoubles.h"
#include "support/MadeUpImages.h"
#include "ui/toolkit/DuiAttributeGrammar.h"
#include "ui/toolkit/DuiControlFactory.h"
#include "ui/toolkit/DuiSystem.h"

using testsupport::kBlue;
using testsupport::kRed;

namespace {

// The wheel's 5 ms timer runs at the system's shortest period, 10 ms.
constexpr int kTickMs = 10;

// A 200 x 200 wheel whose upper half is red and lower half blue, at
// (50, 50)-(250, 250) of a white dialog; a small halo in the middle.
constexpr wchar_t kWheelLayout[] =
    LR"(<dlg width="300" height="300" crbk="FFFFFF"><body>
        <ai-zodiac name="wheel" pos="50,50,250,250" image="halves.png" mode="extrude" halo-size="40"/>
    </body></dlg>)";

class AIFortuneZodiacUiTest : public testsupport::ContainerDialogTest {
protected:
    void SetUp() override {
        ContainerDialogTest::SetUp();
        WriteFile("halves.png",
                  test::AsString(test::MakePng(200, 200, [](int, int y) { return y < 100 ? kRed : kBlue; })));
        ASSERT_NE(OpenDialog(kWheelLayout), nullptr);
        m_dialog->SetDuiHandler(&m_handler);
        m_wheel = FindAs<CAIFortuneZodiac>(L"wheel");
        ASSERT_NE(m_wheel, nullptr);
    }
    void TearDown() override {
        if (m_dialog != nullptr) {
            m_dialog->SetDuiHandler(nullptr);
        }
        ContainerDialogTest::TearDown();
    }
    // A click at an offset from the wheel's centre (150, 150), long after
    // any click before it.
    void ClickAt(int dx, int dy) {
        Display().AdvanceTime(1000);
        Click(150 + dx, 150 + dy);
    }
    std::vector<WPARAM> Sectors() const {
        std::vector<WPARAM> sectors;
        for (const testsupport::RecordedEvent& event : m_handler.events) {
            if (event.name == L"wheel" && event.message == CAIFortuneZodiac::kSectorMessage) {
                sectors.push_back(event.wParam);
            }
        }
        return sectors;
    }
    // Ticks until the wheel has finished its turn; the ticks it took.
    int Settle() {
        int ticks = 0;
        while (m_wheel->GetRotationLeft() != 0.0f && ticks < 1000) {
            Display().AdvanceTime(kTickMs);
            ++ticks;
        }
        return ticks;
    }

    testsupport::RecordingHandler m_handler;
    CAIFortuneZodiac* m_wheel = nullptr;
};

TEST_F(AIFortuneZodiacUiTest, TheSectorUnderAPointAndItsTurnToTheTop) {
    struct Case {
        double degrees;  // clockwise from straight up
        int sector;
        float rotation;
    };
    const Case cases[] = {
        {0, 0, 0.0f},      {14, 0, 0.0f},     {16, 1, -30.0f},  {30, 1, -30.0f}, {90, 3, -90.0f},
        {150, 5, -150.0f}, {180, 6, -180.0f}, {200, 7, 150.0f}, {270, 9, 90.0f}, {300, 10, 60.0f},
        {330, 11, 30.0f},  {344, 11, 30.0f},  {346, 0, 0.0f},   {359, 0, 0.0f},
    };
    for (const Case& c : cases) {
        const double radians = c.degrees * 3.14159265358979 / 180.0;
        const int dx = static_cast<int>(std::lround(80 * std::sin(radians)));
        const int dy = static_cast<int>(std::lround(-80 * std::cos(radians)));
        EXPECT_EQ(CAIFortuneZodiac::SectorFromOffset(dx, dy), c.sector) << c.degrees;
        EXPECT_EQ(CAIFortuneZodiac::RotationToTop(c.sector), c.rotation) << c.degrees;
    }
}

TEST_F(AIFortuneZodiacUiTest, AClickReportsTheSectorAndTurnsItToTheTop) {
    struct Case {
        int dx;
        int dy;
        WPARAM sector;
        int ticks;
        float angle;
    };
    // Each turn starts from where the one before ended.
    const Case cases[] = {
        {0, -80, 0, 0, 0.0f},     // straight above: no turn
        {0, 80, 6, 36, 180.0f},   // straight below: half a turn anticlockwise
        {-80, 0, 9, 18, 270.0f},  // left: a quarter clockwise
        {80, 0, 3, 18, 180.0f},   // right: a quarter anticlockwise
    };
    for (const Case& c : cases) {
        m_handler.events.clear();
        ClickAt(c.dx, c.dy);
        EXPECT_EQ(Sectors(), std::vector<WPARAM>{c.sector}) << c.dx << "," << c.dy;
        EXPECT_EQ(Settle(), c.ticks) << c.dx << "," << c.dy;
        EXPECT_FLOAT_EQ(m_wheel->GetWheelAngle(), c.angle) << c.dx << "," << c.dy;
    }
}

TEST_F(AIFortuneZodiacUiTest, TheTurnIsSeenInThePicture) {
    // Upright: red above the middle, blue below.
    platform::Surface picture = Picture();
    EXPECT_EQ(picture.Pixel(150, 70), kRed);
    EXPECT_EQ(picture.Pixel(150, 230), kBlue);

    ClickAt(0, 80);
    for (int tick = 0; tick < 18; ++tick) {
        Display().AdvanceTime(kTickMs);
    }
    // A quarter of the way (90 degrees anticlockwise): red on the left.
    picture = Picture();
    EXPECT_FLOAT_EQ(m_wheel->GetWheelAngle(), 270.0f);
    EXPECT_EQ(picture.Pixel(70, 150), kRed);
    EXPECT_EQ(picture.Pixel(230, 150), kBlue);

    Settle();
    picture = Picture();
    EXPECT_EQ(picture.Pixel(150, 70), kBlue);
    EXPECT_EQ(picture.Pixel(150, 230), kRed);
    // Outside the wheel's square the dialog stays white.
    EXPECT_EQ(picture.Pixel(20, 20) & 0xFFFFFFu, 0xFFFFFFu);
}

TEST_F(AIFortuneZodiacUiTest, ClicksOffTheWheelOrWhileItTurnsAreIgnored) {
    // A corner of the control's square lies off the round wheel.
    ClickAt(-95, -95);
    EXPECT_TRUE(Sectors().empty());
    EXPECT_EQ(m_wheel->GetRotationLeft(), 0.0f);

    ClickAt(0, 80);
    Display().AdvanceTime(kTickMs);
    const float left = m_wheel->GetRotationLeft();
    EXPECT_EQ(left, -175.0f);
    Click(150 - 80, 150);  // no time between: the wheel is still turning
    EXPECT_EQ(Sectors(), std::vector<WPARAM>{6});
    EXPECT_EQ(m_wheel->GetRotationLeft(), left);
}

TEST_F(AIFortuneZodiacUiTest, TheHaloPulsesBetweenItsFloorAndItsMaximum) {
    ASSERT_EQ(m_wheel->GetHaloAlpha(), 255);
    int lowest = 255;
    int highest = 0;
    bool fell = false;
    for (int tick = 0; tick < 200; ++tick) {
        const int before = m_wheel->GetHaloAlpha();
        Display().AdvanceTime(kTickMs);
        const int after = m_wheel->GetHaloAlpha();
        EXPECT_EQ(std::abs(after - before), 10) << tick;
        fell = fell || after < before;
        lowest = std::min(lowest, after);
        highest = std::max(highest, after);
    }
    EXPECT_TRUE(fell);
    // It turns back once it reaches 50 or less, and at the maximum.
    EXPECT_EQ(lowest, 45);
    EXPECT_EQ(highest, 255);

    // The halo shows white over the wheel's middle (red above, blue below).
    const std::uint32_t middle = Picture().Pixel(150, 149);
    EXPECT_GT(middle & 0xFF, 0u) << std::hex << middle;  // some white over pure red
}

TEST_F(AIFortuneZodiacUiTest, HaloAttributes) {
    struct Case {
        const wchar_t* name;
        const wchar_t* value;
        BOOL loading;
        HRESULT result;
        int alpha;
        int step;
        int size;
    };
    const Case cases[] = {
        {L"halo-alpha-max", L"180", TRUE, 1, 180, -10, 200},
        {L"halo-alpha-max", L"120", FALSE, 0, 120, -10, 200},
        {L"halo-alpha-max", L"", TRUE, E_FAIL, 255, -10, 200},
        {L"halo-alpha-change-unit", L"4", TRUE, 1, 255, -4, 200},
        {L"halo-alpha-change-unit", L"", FALSE, E_FAIL, 255, -10, 200},
        {L"halo-size", L"64", TRUE, 0, 255, -10, 64},
        {L"nonsense", L"1", TRUE, E_FAIL, 255, -10, 200},
    };
    for (const Case& c : cases) {
        CAIFortuneZodiac wheel(m_dialog->GetSafeHwnd(), m_dialog);
        EXPECT_EQ(wheel.SetAttribute(c.name, c.value, c.loading), c.result) << c.name << "=" << c.value;
        EXPECT_EQ(wheel.GetHaloAlpha(), c.alpha) << c.name;
        EXPECT_EQ(wheel.GetHaloAlphaStep(), c.step) << c.name;
        EXPECT_EQ(wheel.GetHaloSize(), c.size) << c.name;
    }
    EXPECT_TRUE(m_wheel->IsClassName(L"ai-zodiac"));
    EXPECT_TRUE(m_wheel->IsClassName(L"img"));
    EXPECT_TRUE(m_wheel->IsClassName(L"control"));
    EXPECT_EQ(CString(m_wheel->GetBaseClassName()), CString(L"img"));
}

TEST_F(AIFortuneZodiacUiTest, HaloNumbersPastAnIntAreHeldAndThePulseStaysInRange) {
    struct Case {
        const wchar_t* max;
        const wchar_t* unit;
        const wchar_t* size;
        int heldSize;
    };
    // Read as layout numbers are: held within 2^24 either way, so the step's
    // negation and the pulse's sums every tick stay well within an int.
    const Case cases[] = {
        {L"2147483647", L"-10", L"2147483647", kLayoutNumberBound},
        {L"100", L"-2147483648", L"40", 40},
        {L"-2147483648", L"2147483647", L"-2147483648", -kLayoutNumberBound},
        {L"99999999999", L"-99999999999", L"99999999999", kLayoutNumberBound},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << CString(c.max).GetString() << " " << CString(c.unit).GetString());
        ASSERT_NE(
            OpenDialog(std::wstring(LR"(<dlg width="120" height="120" crbk="FFFFFF"><body>)") +
                       LR"(<ai-zodiac name="held" pos="10,10,110,110" image="halves.png" mode="extrude")" +
                       L" halo-alpha-max=\"" + c.max + L"\" halo-alpha-change-unit=\"" + c.unit +
                       L"\" halo-size=\"" + c.size + L"\"/></body></dlg>"),
            nullptr);
        const auto* wheel = FindAs<CAIFortuneZodiac>(L"held");
        ASSERT_NE(wheel, nullptr);
        EXPECT_EQ(wheel->GetHaloSize(), c.heldSize);
        EXPECT_LE(std::abs(wheel->GetHaloAlphaStep()), kLayoutNumberBound);
        for (int tick = 0; tick < 8; ++tick) {
            Display().AdvanceTime(kTickMs);
            EXPECT_LE(std::abs(static_cast<long long>(wheel->GetHaloAlpha())), 2LL * kLayoutNumberBound + 50)
                << tick;
        }
        Picture();
    }
}

TEST_F(AIFortuneZodiacUiTest, PictureOfThePackagesWheel) {
    const std::filesystem::path built = std::filesystem::path(LUMORA_PROGRAM_DIR) / "SYS/SET/QX.ui";
    ASSERT_TRUE(std::filesystem::exists(built)) << built << " is built with the program folder";
    m_dialog->DestroyWindow();
    m_dialog = nullptr;
    DuiSystem::ClearDialogsAndHandlers();
    m_folder.MakeFolder("SYS/SET");
    std::filesystem::copy_file(built, m_folder.Native("SYS/SET/QX.ui"));
    std::filesystem::remove(m_folder.Native("xml/resource.xml"));  // the package's index instead
    DuiSystem::Release();
    new DuiSystem(nullptr, nullptr, 1028, L".\\SYS\\SET\\QX.ui", 1116, 102, L"");
    DuiRegisterApplicationControls();
    ASSERT_NE(OpenDialog(LR"(<dlg width="280" height="280" crbk="1F2430"><body>
        <ai-zodiac name="wheel" pos="20,20,260,260" image="skin:IDB_AI_ZODIAC" mode="extrude" halo-size="120"/>
    </body></dlg>)"),
              nullptr);
    auto* wheel = FindAs<CAIFortuneZodiac>(L"wheel");
    ASSERT_NE(wheel, nullptr);
    ASSERT_NE(wheel->GetImage(), nullptr);
    // A click on sector 2 and the wheel at rest afterwards: sector 2 on top.
    Display().AdvanceTime(1000);
    Click(140 + 70, 140 - 40);
    while (wheel->GetRotationLeft() != 0.0f) {
        Display().AdvanceTime(kTickMs);
    }
    EXPECT_FLOAT_EQ(wheel->GetWheelAngle(), 300.0f);
    EXPECT_TRUE(WritePicture("ai_zodiac_wheel"));
}

}  // namespace
