// DPI in force: the display's DPI, explicit values, the scaling table, and
// the "dpiAware" modes of the resource index on displays of several DPIs.

#include <gtest/gtest.h>

#include <string>

#include "platform/gdi/DeviceContext.h"
#include "platform/system/DpiAwareness.h"
#include "support/ToolkitProgramFolder.h"
#include "ui/toolkit/Dpi.h"
#include "ui/toolkit/DuiSystem.h"

namespace {

// Sets the display's DPI for one test and puts the layout DPI back after.
class DpiTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The screen's DPI belongs to the platform layer and not to this fixture, so it must be
        // remembered for the next test.
        m_screenX = platform::gdi::ScreenDpiX();
        m_screenY = platform::gdi::ScreenDpiY();
    }
    void TearDown() override {
        platform::gdi::SetScreenMetrics(0, 0, m_screenX, m_screenY);
        // Explicit values, so later tests start unscaled whatever DPI the screen has.
        InitDpi(96, 96);
    }
    static void Display(int dpiX, int dpiY) { platform::gdi::SetScreenMetrics(0, 0, dpiX, dpiY); }
    // Returns both axes as one pair, so that a single comparison checks them together.
    static std::pair<int, int> Current() {
        int x = 0;
        int y = 0;
        GetDpi(x, y);
        return {x, y};
    }

    int m_screenX = 96;
    int m_screenY = 96;
};

TEST_F(DpiTest, ScalingTableRoundsToTheNearestPixel) {
    const int values[] = {0, 1, 2, 3, 7, 10, 16, 25, 100, -1, -3};
    const struct {
        int dpi;
        int scaled[11];
    } table[] = {
        {96, {0, 1, 2, 3, 7, 10, 16, 25, 100, -1, -3}},
        {120, {0, 1, 3, 4, 9, 13, 20, 31, 125, -1, -4}},   // 2.5 -> 3, 12.5 -> 13, 31.25 -> 31
        {144, {0, 2, 3, 5, 11, 15, 24, 38, 150, -2, -5}},  // halves away from zero
        {168, {0, 2, 4, 5, 12, 18, 28, 44, 175, -2, -5}},
        {192, {0, 2, 4, 6, 14, 20, 32, 50, 200, -2, -6}},
    };
    for (const auto& row : table) {
        // Only the horizontal DPI varies, so the table also shows that DpiScale follows that axis.
        InitDpi(row.dpi, 96);
        for (int i = 0; i < 11; ++i) {
            // DpiScale changes its argument as well as returning the result, so it works on a copy
            // and both are checked.
            int value = values[i];
            EXPECT_EQ(DpiScale(value), row.scaled[i]) << values[i] << " at " << row.dpi;
            EXPECT_EQ(value, row.scaled[i]);
        }
    }

    // x follows the horizontal DPI, y the vertical one.
    InitDpi(144, 120);
    int x = 10;
    int y = 10;
    DpiScaleXY(x, y);
    EXPECT_EQ(x, 15);
    EXPECT_EQ(y, 13);
}

TEST_F(DpiTest, DisplayDpiUnlessValuesAreGiven) {
    Display(96, 96);
    InitDpi(0, 0);
    EXPECT_EQ(Current(), std::make_pair(96, 96));  // the headless screen

    Display(120, 144);
    InitDpi(0, 0);
    EXPECT_EQ(Current(), std::make_pair(120, 144));
    InitDpi(192, 0);
    EXPECT_EQ(Current(), std::make_pair(192, 144));
    // A zero takes the display's value for that axis alone. The horizontal DPI is 120 again, not
    // the 192 of the call before.
    InitDpi(0, 168);
    EXPECT_EQ(Current(), std::make_pair(120, 168));
}

std::string DpiResourceIndex(const std::string& entries) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root>\n" + entries + "\n</root>\n";
}

// Mode 2 scales without a style. Mode 3 also picks one by thresholds: "default" below 120, then 1x
// from 120, 2x from 144, 3x from 168 and 4x from 192 upwards, so 143 still gets "default1x". Modes
// 0, 1 and 4 leave 10 unscaled.
TEST_F(DpiTest, AwareModesOnDisplaysOfSeveralDpis) {
    const struct {
        int display;
        const char* mode;
        const wchar_t* style;
        int scaledTen;
    } cases[] = {
        {144, "1", L"", 10},  // aware, but the DPI stays 96
        {144, "2", L"", 15},          {120, "2", L"", 13},          {96, "3", L"default", 10},
        {119, "3", L"default", 12},   {120, "3", L"default1x", 13}, {143, "3", L"default1x", 15},
        {144, "3", L"default2x", 15}, {168, "3", L"default3x", 18}, {192, "3", L"default4x", 20},
        {240, "3", L"default4x", 25}, {144, "0", L"", 10},          {144, "4", L"", 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("mode ") + c.mode + " at " + std::to_string(c.display));
        ToolkitProgramFolder folder;
        folder.Write(
            "xml/resource.xml",
            DpiResourceIndex(std::string(R"(<res type="cfg" name="dpiAware" value=")") + c.mode + R"("/>)"));
        Display(c.display, c.display);
        // Resets the layout DPI, so a result other than 10 can come only from the DuiSystem
        // created next, not from the case before.
        InitDpi(96, 96);
        DuiSystem* ui = new DuiSystem(nullptr, nullptr, 1028, L"", 1116, 102, L"");
        EXPECT_EQ(ui->GetCurrentStyle(), CString(c.style));
        int ten = 10;
        EXPECT_EQ(DpiScale(ten), c.scaledTen);
        // Awareness belongs to the whole process and the earlier cases have turned it on, so modes
        // 0 and 4 make no claim about it.
        if (std::string(c.mode) != "0" && std::string(c.mode) != "4") {
            EXPECT_TRUE(IsProcessDPIAware());
        }
    }
}

}  // namespace
