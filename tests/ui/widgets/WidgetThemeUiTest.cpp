// The widgets whose colours may be bound to colour-table keys, drawn in the
// standard and in the light theme: an arrow, a triangle, a flash-order row
// and a pie chart's hint box follow the theme on their next rebuild.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "core/centres/ColorCenter.h"
#include "core/centres/SingletonManager.h"
#include "core/tables/ColorQuery.h"
#include "core/tables/DBQueryManager.h"
#include "support/ColourProbes.h"
#include "support/ContainerDialogTest.h"
#include "support/SettingsTableFolder.h"
#include "ui/widgets/DuiFlashOrderQuoteDetailItem.h"
#include "ui/widgets/DuiPieChart.h"

using testsupport::Opaque;

namespace {

// Colours as RRGGBBAA: standard theme, then light theme.
const char kColours[] =
    "9001|2050C0FF|C05020FF|小工具 Widget/Ink\n"
    "9002|303030FF|F0F0F0FF|小工具 Widget/Ground\n"
    "9003|FFB600FF|008040FF|小工具 Widget/Zone\n";

const wchar_t* const kWidgets =
    LR"(<dlg width="400" height="160" crbk="808080"><body>)"
    LR"(<rect name="ground" pos="0,0,-0,-0" color="key:小工具 Widget/Ground"/>)"
    LR"(<arrow name="arrow" pos="10,10,60,60" size="big" filled="1" color="key:小工具 Widget/Ink"/>)"
    LR"(<triangle name="triangle" pos="70,10,110,50" type="left-top" color="key:小工具 Widget/Ink"/>)"
    LR"(<flashorder_quotedetail_item name="row" pos="120,10,390,40" bq_bkcolor="key:小工具 Widget/Zone" )"
    LR"(price_bkcolor="key:小工具 Widget/Ground" sq_bkcolor="key:小工具 Widget/Ink"/>)"
    LR"(<pie_chart name="pie" pos="120,50,221,151" hint-height="20" hint-width="60" )"
    LR"(hint-bk-color="key:小工具 Widget/Zone"/>)"
    LR"(</body></dlg>)";

class WidgetThemeUiTest : public testsupport::ContainerDialogTest {
protected:
    void SetUp() override {
        ContainerDialogTest::SetUp();
        m_tables = std::make_unique<SettingsTableFolder>(std::filesystem::path(m_folder.Path()));
        m_tables->WriteTable("color.ini", kColours);
        CSingletonManager::GetInstance<dbquery::CDBQueryManager>()->ReloadQuery<dbquery::CColorQuery>();
        CSingletonManager::GetInstance<CColorCenter>()->Load();
    }
    void TearDown() override {
        CSingletonManager::GetInstance<CColorCenter>()->m_nTheme = CColorCenter::kStandardTheme;
        ContainerDialogTest::TearDown();
        m_tables.reset();
    }
    // Every control rebuilds its picture, as after a theme switch.
    void Rebuild() {
        for (const wchar_t* name : {L"ground", L"arrow", L"triangle", L"row", L"pie"}) {
            Find(name)->SetUpdate(FALSE);
        }
        m_dialog->InvalidateRect(nullptr);
        Display().RunUntilIdle();
    }
    std::uint32_t At(int x, int y) { return Opaque(Picture().Pixel(x, y)); }

    std::unique_ptr<SettingsTableFolder> m_tables;
};

TEST_F(WidgetThemeUiTest, KeyedColoursFollowTheTheme) {
    ASSERT_NE(OpenDialog(kWidgets), nullptr);
    auto* pie = FindAs<CDuiPieChart>(L"pie");
    ASSERT_NE(pie, nullptr);
    pie->Slices() = {{0xFFD02020, 50.0f, L"", L"A"}, {0xFF20A040, 50.0f, L"", L"B"}};
    pie->LayoutSlices();
    pie->OnControlMouseMove(0, CPoint(200, 120));  // slice 0, lower right: the hint opens up-left
    ASSERT_EQ(pie->GetHoverIndex(), 0);

    struct Theme {
        int theme;
        const char* picture;
        std::uint32_t ink, ground, zone;
    };
    const Theme themes[] = {
        {CColorCenter::kStandardTheme, "WidgetsStandardTheme", 0xFF2050C0, 0xFF303030, 0xFFFFB600},
        {CColorCenter::kLightTheme, "WidgetsLightTheme", 0xFFC05020, 0xFFF0F0F0, 0xFF008040},
    };
    for (const Theme& t : themes) {
        CSingletonManager::GetInstance<CColorCenter>()->m_nTheme = t.theme;
        Rebuild();
        EXPECT_EQ(At(35, 36), t.ink) << t.picture;      // inside the up arrow
        EXPECT_EQ(At(35, 15), t.ground) << t.picture;   // above it
        EXPECT_EQ(At(75, 15), t.ink) << t.picture;      // the triangle's corner
        EXPECT_EQ(At(180, 15), t.zone) << t.picture;    // buy-quantity zone
        EXPECT_EQ(At(240, 15), t.ground) << t.picture;  // price zone
        EXPECT_EQ(At(300, 15), t.ink) << t.picture;     // sell-quantity zone
        // The hint box: up and left of the anchor (196, 126).
        EXPECT_EQ(At(186, 110), t.zone) << t.picture;
        EXPECT_TRUE(WritePicture(t.picture));
    }
}

}  // namespace
