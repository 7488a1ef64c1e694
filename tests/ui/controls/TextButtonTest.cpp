// Colours of the text button that follow the theme and the one that does not.

#include <gtest/gtest.h>

#include "core/centres/ColorCenter.h"
#include "core/tables/ColorQuery.h"
#include "core/tables/DBQueryManager.h"
#include "support/SettingsTableFolder.h"
#include "ui/controls/TextButton.h"

namespace {

// Loads a one-row colour table, points three button colours at that row by id or by key, then
// switches the theme under the live button to see which colours change.
TEST(TextButtonTest, LineColourIsFixedWhenReadWhileTextColoursFollowTheTheme) {
    SettingsTableFolder folder;
    folder.WriteTable("color.ini", "13|FF000080|00FF0040|按鈕 Button/Blue/Disabled\n");
    CSingletonManager::GetInstance<dbquery::CDBQueryManager>()->ReloadQuery<dbquery::CColorQuery>();
    std::shared_ptr<CColorCenter> center = CSingletonManager::GetInstance<CColorCenter>();
    center->Load();

    CTextButton button(nullptr, nullptr);
    button.SetAttribute(L"text_crline", L"id:13", TRUE);
    button.SetAttribute(L"crtext", L"id:13", TRUE);
    button.SetAttribute(L"crhover", L"key:按鈕 Button/Blue/Disabled", TRUE);
    // The table puts alpha last: FF000080 reads back as 0x80FF0000, and the light column's
    // 00FF0040 as 0x4000FF00.
    EXPECT_EQ(button.GetLineColor(), 0x80FF0000u);
    EXPECT_EQ(button.GetStateColor(0).GetColor(), 0x80FF0000u);

    center->m_nTheme = CColorCenter::kLightTheme;
    EXPECT_EQ(button.GetLineColor(), 0x80FF0000u);
    EXPECT_EQ(button.GetStateColor(0).GetColor(), 0x4000FF00u);
    EXPECT_EQ(button.GetStateColor(1).GetColor(), 0x4000FF00u);
    // The colour centre is a shared singleton, so the theme is put back for later tests.
    center->m_nTheme = CColorCenter::kStandardTheme;
}

}  // namespace
