/*
 * Checks how colour texts become numbers and how the colour table fills the centre's maps. A row
 * gives an id, one colour for each of two themes and a name; loading stores each colour under both
 * the name and the id, once as a COLORREF and once as ARGB. The fixture writes the table to a
 * scratch folder before a query manager reads it. The last tests cover default texts, image paths
 * by theme and the centres cached by the registry.
 */
#include "core/centres/ColorCenter.h"

#include <gtest/gtest.h>

#include "core/centres/DebugManager.h"
#include "core/centres/ParamCenter.h"
#include "core/centres/SingletonManager.h"
#include "core/centres/VersionControl.h"
#include "core/tables/ColorQuery.h"
#include "core/tables/DBQueryManager.h"
#include "support/SettingsTableFolder.h"

namespace {

// The pairs are red, green, blue, but a COLORREF keeps red in its lowest byte, so "112233" gives
// 0x332211. Each pair is read on its own: "12345" splits into 12, 34 and 5, which gives 0x053412.
TEST(ColorCenterParseTest, ColorRefTakesThreeHexPairs) {
    const struct {
        const wchar_t* text;
        COLORREF expected;
    } cases[] = {
        {L"", 0},
        {L"FFFFFF", 0xFFFFFF},
        {L"112233", 0x332211},
        {L"aabbcc", 0xCCBBAA},
        {L"FF000080", 0x0000FF},  // the alpha pair is not read
        {L"12345", 0x053412},     // a short last pair
        {L"1", 0x000001},
        {L"GG1122", 0x221100},  // a pair that starts with no hex digit reads 0
        {L" F1122", 0x221100},
        {L"F-1122", 0x22110F},  // reading stops inside a pair
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CColorCenter::ParseColorRef(c.text), c.expected) << CString(c.text).GetString();
    }
}

// The length of the text picks the format, not the digits that can be read. "00FF00zz" has eight
// characters, so its number 0x00FF00 is still rotated right by a byte, to 0x000000FF, and does not
// become opaque.
TEST(ColorCenterParseTest, ArgbTakesRrggbbaaOrRrggbb) {
    const struct {
        const wchar_t* text;
        DWORD expected;
    } cases[] = {
        {L"FF000080", 0x80FF0000},  // eight characters: alpha last
        {L"12345678", 0x78123456},  // rotated right by a byte
        {L"202020", 0xFF202020},    // six characters: opaque
        {L"1122334", 0xFF122334},   // any other length: opaque, low 24 bits
        {L"", 0xFF000000},          // nothing readable
        {L"ZZ", 0xFF000000},        // nothing readable
        {L"00FF00zz", 0x000000FF},  // eight characters, number read up to "zz"
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CColorCenter::ParseArgb(c.text), c.expected) << CString(c.text).GetString();
    }
}

class ColorCenterTest : public ::testing::Test {
protected:
    // The table must be written before the query manager reads it. The centre is returned by value
    // and used after that manager is gone.
    CColorCenter LoadFrom(const std::string& colorTable) {
        m_folder.WriteTable("color.ini", colorTable);
        dbquery::CDBQueryManager tables;
        CColorCenter center;
        center.Load(tables);
        return center;
    }

    SettingsTableFolder m_folder;
};

// Theme 1 takes the first colour of a row and theme 2 the second. For id 13, "00FF0040" is
// 0x4000FF00 as ARGB in theme 2.
TEST_F(ColorCenterTest, EachColourUnderItsNameAndIdInBothThemes) {
    const CColorCenter center = LoadFrom("12|FFFFFF|202020|文字 Text/Default\n13|FF000080|00FF0040|Half\n");
    EXPECT_EQ(center.m_mapColorRef.at(1).at(L"文字 Text/Default"), 0xFFFFFFu);
    EXPECT_EQ(center.m_mapColorRef.at(2).at(L"12"), 0x202020u);
    EXPECT_EQ(center.m_mapColor.at(1).at(L"12"), 0xFFFFFFFFu);
    EXPECT_EQ(center.m_mapColor.at(2).at(L"文字 Text/Default"), 0xFF202020u);
    EXPECT_EQ(center.m_mapColor.at(1).at(L"Half"), 0x80FF0000u);
    EXPECT_EQ(center.m_mapColorRef.at(1).at(L"13"), 0x0000FFu);
    EXPECT_EQ(center.m_mapColor.at(2).at(L"13"), 0x4000FF00u);
    for (int theme : {1, 2}) {
        EXPECT_EQ(center.m_mapColor.at(theme).size(), center.m_mapColorRef.at(theme).size());
    }
}

// The first entry under a key stays. Id 5 is named "7" and is read before id 7, so key "7" holds
// 0x555555 and id 7's colour is found only as "Seven".
TEST_F(ColorCenterTest, LowerIdWinsASharedKey) {
    // Ids are read in ascending order whatever the line order; id 5 is named
    // like id 7's key text.
    const CColorCenter center = LoadFrom(
        "9|333333|333333|Same\n4|111111|111111|Same\n5|555555|555555|7\n"
        "7|777777|777777|Seven\n");
    EXPECT_EQ(center.m_mapColorRef.at(1).at(L"Same"), 0x111111u);
    EXPECT_EQ(center.m_mapColorRef.at(1).at(L"7"), 0x555555u);
    EXPECT_EQ(center.m_mapColorRef.at(1).at(L"Seven"), 0x777777u);
}

TEST_F(ColorCenterTest, LoadReplacesEverything) {
    m_folder.WriteTable("color.ini", "1|111111|111111|Old\n");
    dbquery::CDBQueryManager tables;
    CColorCenter center;
    center.Load(tables);
    m_folder.WriteTable("color.ini", "2|222222|222222|New\n");
    // The same query manager is used twice, so its colour query has to be reloaded before the
    // second Load can see the new table.
    tables.ReloadQuery<dbquery::CColorQuery>();
    center.Load(tables);
    EXPECT_EQ(center.m_mapColorRef.at(1).count(L"Old"), 0u);
    EXPECT_EQ(center.m_mapColorRef.at(1).at(L"New"), 0x222222u);
}

TEST_F(ColorCenterTest, DefaultHexText) {
    CColorCenter center;
    EXPECT_EQ(center.GetDefaultHex(L"Any"), CString(L"000000"));
    center.m_mapDefaultHex[L"Any"] = L"ABCDEF";
    EXPECT_EQ(center.GetDefaultHex(L"Any"), CString(L"ABCDEF"));
}

// The path is edited in place. Without the light theme it stays as it is; with it, each "skins"
// folder is renamed, nested ones included.
TEST_F(ColorCenterTest, LightThemeTakesImagesFromItsOwnSkins) {
    CColorCenter center;
    CString path = L"skins\\btn.png";
    center.ApplyThemeToPath(path);
    EXPECT_EQ(path, CString(L"skins\\btn.png"));

    center.m_nTheme = CColorCenter::kLightTheme;
    center.ApplyThemeToPath(path);
    EXPECT_EQ(path, CString(L"skins_Light\\btn.png"));
    CString nested = L"img\\skins\\a\\skins\\b.png";
    center.ApplyThemeToPath(nested);
    EXPECT_EQ(nested, CString(L"img\\skins_Light\\a\\skins_Light\\b.png"));
}

// The cached pointers must be the very objects GetInstance returns, or callers using one route
// would miss changes made through the other.
TEST(ColorCenterRegistryTest, StartUpCachesTheRegistrysCentres) {
    CSingletonManager* registry = CSingletonManager::Instance();
    registry->InitCentres();
    EXPECT_EQ(registry->m_spColorCenter, CSingletonManager::GetInstance<CColorCenter>());
    EXPECT_EQ(registry->m_spVersionControl, CSingletonManager::GetInstance<CVersionControl>());
    EXPECT_EQ(registry->m_spParamCenter, CSingletonManager::GetInstance<CParamCenter>());
    EXPECT_EQ(registry->m_spDebugManager, CSingletonManager::GetInstance<CDebugManager>());
    EXPECT_EQ(&GetColorCenter(), registry->m_spColorCenter.get());
}

}  // namespace
