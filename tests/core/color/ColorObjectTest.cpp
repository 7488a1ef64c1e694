// CColor and CColorRef resolved through the process's colour centre.

#include <gtest/gtest.h>

#include <string>

#include "core/centres/ColorCenter.h"
#include "core/color/Color.h"
#include "core/color/ColorRef.h"
#include "core/tables/ColorQuery.h"
#include "core/tables/DBQueryManager.h"
#include "support/SettingsTableFolder.h"

namespace {

// The colour centre is shared by the whole process. SetUp therefore loads a known table, and
// TearDown puts back the standard theme and clears the fallback texts, so that a test does not
// inherit what the previous one left.
class ColorObjectTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A row holds the id, the standard colour, the light colour and the name. Six digits are
        // RRGGBB and opaque; eight put the alpha last, so FF000080 becomes the ARGB value
        // 0x80FF0000 and 00FF0040 becomes 0x4000FF00.
        LoadTable("12|FFFFFF|202020|文字 Text/Default\n13|FF000080|00FF0040|按鈕 Button/Blue/Disabled\n");
    }
    void TearDown() override {
        m_center->m_nTheme = CColorCenter::kStandardTheme;
        m_center->m_mapDefaultHex.clear();
    }

    // The order matters: the file is written, the shared query manager reads it again, and then
    // the centre loads. A centre loaded earlier would still show the old rows.
    void LoadTable(const std::string& colorTable) {
        m_folder.WriteTable("color.ini", colorTable);
        CSingletonManager::GetInstance<dbquery::CDBQueryManager>()->ReloadQuery<dbquery::CColorQuery>();
        m_center->Load();
    }

    SettingsTableFolder m_folder;
    std::shared_ptr<CColorCenter> m_center = CSingletonManager::GetInstance<CColorCenter>();
};

TEST_F(ColorObjectTest, NameAndIdResolvePerTheme) {
    CColor byName(CString(L"文字 Text/Default"));
    CColorRef byId(12);
    CColor byIdArgb(13);
    EXPECT_EQ(byName.GetColor(), 0xFFFFFFFFu);
    EXPECT_EQ(byId.GetColor(), 0xFFFFFFu);
    EXPECT_EQ(byIdArgb.GetColor(), 0x80FF0000u);

    // The objects are not rebuilt. They must notice the new theme themselves at the next GetColor.
    m_center->m_nTheme = CColorCenter::kLightTheme;
    EXPECT_EQ(byName.GetColor(), 0xFF202020u);
    EXPECT_EQ(byId.GetColor(), 0x202020u);
    EXPECT_EQ(byIdArgb.GetColor(), 0x4000FF00u);

    m_center->m_nTheme = CColorCenter::kStandardTheme;
    EXPECT_EQ(byName.GetColor(), 0xFFFFFFFFu);
}

TEST_F(ColorObjectTest, GdiplusColourFollowsTheTheme) {
    struct Case {
        int theme;
        Gdiplus::ARGB byName, byId, missing;
    };
    // The third row returns to the first theme, so a colour that only changes once is caught. The
    // missing name stays opaque black throughout.
    const Case cases[] = {{CColorCenter::kStandardTheme, 0xFFFFFFFF, 0x80FF0000, 0xFF000000},
                          {CColorCenter::kLightTheme, 0xFF202020, 0x4000FF00, 0xFF000000},
                          {CColorCenter::kStandardTheme, 0xFFFFFFFF, 0x80FF0000, 0xFF000000}};
    CColor byName(CString(L"文字 Text/Default"));
    CColor byId(13);
    CColor missing(CString(L"標誌 Icon/Nowhere"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.theme);
        m_center->m_nTheme = c.theme;
        EXPECT_EQ(byName.GetGdiplusColor().GetValue(), c.byName);
        EXPECT_EQ(byId.GetGdiplusColor().GetValue(), c.byId);
        EXPECT_EQ(missing.GetGdiplusColor().GetValue(), c.missing);
    }
    // The cast selects the fixed-colour constructor. The literal 0x7F102030 fits in an int, and an
    // int is taken as a table id, as in CColor(13) above.
    CColor fixed(static_cast<DWORD>(0x7F102030));
    EXPECT_EQ(fixed.GetGdiplusColor().GetAlpha(), 0x7F);
    EXPECT_EQ(fixed.GetGdiplusColor().GetBlue(), 0x30);
}

TEST_F(ColorObjectTest, MissingEntriesReadTheDefaultHexText) {
    CColor missingArgb(CString(L"標誌 Icon/Nowhere"));
    CColorRef missingRef(CString(L"標誌 Icon/Nowhere"));
    CColorRef missingId(999);
    // A name or id without a row falls back to black: CColor adds full alpha, while CColorRef has
    // no alpha and gives plain 0.
    EXPECT_EQ(missingArgb.GetColor(), 0xFF000000u);
    EXPECT_EQ(missingRef.GetColor(), 0u);
    EXPECT_EQ(missingId.GetColor(), 0u);

    // A theme that the table does not have.
    CColor known(CString(L"文字 Text/Default"));
    m_center->m_nTheme = 3;
    EXPECT_EQ(known.GetColor(), 0xFF000000u);
    m_center->m_nTheme = CColorCenter::kStandardTheme;

    // The fallback text is read when the colour is resolved again.
    m_center->m_mapDefaultHex[L"標誌 Icon/Nowhere"] = L"336699";
    EXPECT_EQ(missingArgb.GetColor(), 0xFF000000u);
    m_center->m_nTheme = CColorCenter::kLightTheme;
    EXPECT_EQ(missingArgb.GetColor(), 0xFF336699u);
    // A COLORREF keeps red in its low byte, so the text 336699 reads 0x996633 here but 0xFF336699
    // as ARGB.
    EXPECT_EQ(missingRef.GetColor(), 0x996633u);
}

TEST_F(ColorObjectTest, FixedColoursNeverChange) {
    CColor fixed(0x80123456u);
    CColorRef fixedRef(RGB(1, 2, 3));
    // Without an argument both classes give white, and like the explicit values above it is not
    // tied to the theme.
    CColor white;
    CColorRef whiteRef;
    m_center->m_nTheme = CColorCenter::kLightTheme;
    EXPECT_EQ(fixed.GetColor(), 0x80123456u);
    EXPECT_EQ(fixedRef.GetColor(), RGB(1, 2, 3));
    EXPECT_EQ(white.GetColor(), 0xFFFFFFFFu);
    EXPECT_EQ(whiteRef.GetColor(), 0xFFFFFFu);
}

TEST_F(ColorObjectTest, ReloadedTableShowsOnlyAfterAThemeChange) {
    CColor color(CString(L"文字 Text/Default"));
    EXPECT_EQ(color.GetColor(), 0xFFFFFFFFu);

    LoadTable("12|FF0000|00FF00|文字 Text/Default\n");
    EXPECT_EQ(color.GetColor(), 0xFFFFFFFFu);  // same theme: the cached value stays
    // A new object has no cached value, so it resolves against the reloaded table at once, while
    // the older one waits for a theme change.
    CColor fresh(CString(L"文字 Text/Default"));
    EXPECT_EQ(fresh.GetColor(), 0xFFFF0000u);

    m_center->m_nTheme = CColorCenter::kLightTheme;
    EXPECT_EQ(color.GetColor(), 0xFF00FF00u);
}

TEST_F(ColorObjectTest, ColourMadeBeforeTheTableKeepsItsValueUntilTheThemeChanges) {
    LoadTable("");
    CColorRef early(CString(L"文字 Text/Default"));
    // Finding no row still counts as resolving for this theme: the 0 is kept, and loading the
    // table below does not replace it.
    EXPECT_EQ(early.GetColor(), 0u);

    LoadTable("12|FFFFFF|202020|文字 Text/Default\n");
    EXPECT_EQ(early.GetColor(), 0u);
    m_center->m_nTheme = CColorCenter::kLightTheme;
    EXPECT_EQ(early.GetColor(), 0x202020u);
}

TEST_F(ColorObjectTest, CopiesAndGdiConversionKeepTheBinding) {
    CColor bound(CString(L"文字 Text/Default"));
    CColor copy;
    // Assignment must take over the name and not just the current value; the default white of the
    // copy is lost with it.
    copy = bound;
    CColorRef asRef = bound.ToColorRef();
    CColorRef idRef = CColor(12).ToColorRef();
    CColorRef fixedRef = CColor(0x80112233u).ToColorRef();

    // The theme changes after the copies and conversions, so an object that had kept only a value
    // would still be white here.
    m_center->m_nTheme = CColorCenter::kLightTheme;
    EXPECT_EQ(copy.GetColor(), 0xFF202020u);
    EXPECT_EQ(asRef.GetColor(), 0x202020u);
    EXPECT_EQ(idRef.GetColor(), 0x202020u);
    // A fixed colour loses its alpha in the conversion and its bytes change order: 0x80112233 has
    // red 11, green 22 and blue 33, which gives 0x332211.
    EXPECT_EQ(fixedRef.GetColor(), 0x332211u);
}

}  // namespace
