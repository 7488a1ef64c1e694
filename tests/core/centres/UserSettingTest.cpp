/*
 * Fixes the values a new CUserSetting starts with and checks that the program shares one such
 * record through the registry. The first test reads an object of its own, so writes to the shared
 * record cannot affect it. The second reaches the shared record by two routes, GetInstance and the
 * member that InitCentres fills, writes through the first and reads through both, then restores
 * what it changed.
 */
#include "core/centres/UserSetting.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/centres/SingletonManager.h"

namespace {

// Turns a plain array into a vector so that one comparison covers it and a failure prints both
// lists. The pointer carries no size, so count must not exceed the array's length.
std::vector<int> Values(const int* first, std::size_t count) {
    return std::vector<int>(first, first + count);
}

TEST(UserSettingTest, StartsWithTheSharedDefaults) {
    const CUserSetting setting;
    EXPECT_TRUE(setting.m_strGeneralFont.IsEmpty());
    EXPECT_TRUE(setting.m_strText2.IsEmpty());
    EXPECT_TRUE(setting.m_strText3.IsEmpty());
    EXPECT_EQ(setting.m_nValue4, 2);
    // Nine separate fields gathered into one comparison; in a failure message, the position in the
    // list tells which field differs.
    EXPECT_EQ((std::vector<int>{setting.m_nFontMode, setting.m_nFontModeTrade, setting.m_nLargeNoteA,
                                setting.m_nLargeNoteB, setting.m_nLargeNoteD, setting.m_nLargeNoteC,
                                setting.m_nBest5IODiff, setting.m_nBest5VolDiff, setting.m_nValue13}),
              std::vector<int>(9, 0));

    const CString faces[] = {setting.m_strFontFace1, setting.m_strFontFace2, setting.m_strFontFace3,
                             setting.m_strFontFace4, setting.m_strFontFace5, setting.m_strFontFace6,
                             setting.m_strFontFace7, setting.m_strFontFace8};
    for (const CString& face : faces) {
        EXPECT_EQ(face, CString(L"微軟正黑體"));
    }
    EXPECT_EQ(Values(setting.m_anFontGroup1, 2), (std::vector<int>{22, 1}));
    EXPECT_EQ(Values(setting.m_anFontGroup2, 6), (std::vector<int>{26, 13, 900, 0, 28, 18}));
    EXPECT_EQ(Values(setting.m_anFontGroup3, 3), (std::vector<int>{24, 28, 18}));
    EXPECT_EQ(Values(setting.m_anFontGroup4, 9), (std::vector<int>{22, 28, 18, 16, 18, 14, 16, 18, 14}));
    EXPECT_EQ(Values(setting.m_anFontGroup5, 3), (std::vector<int>{24, 28, 18}));
    EXPECT_EQ(Values(setting.m_anFontGroup6, 3), (std::vector<int>{24, 28, 18}));
    EXPECT_EQ(Values(setting.m_anFontGroup7, 3), (std::vector<int>{22, 26, 18}));
    EXPECT_EQ(Values(setting.m_anFontGroup8, 3), (std::vector<int>{22, 26, 18}));

    EXPECT_EQ(Values(setting.m_anValues54, 4), (std::vector<int>{1, 2, 1, -1}));
    EXPECT_EQ(Values(setting.m_anValues58, 9), std::vector<int>(9, 0));
    EXPECT_EQ((std::vector<int>{setting.m_nSoundAlert1, setting.m_nSoundAlert2, setting.m_nSoundAlert3}),
              std::vector<int>(3, 0));
    EXPECT_EQ(Values(setting.m_anValues70, 6), (std::vector<int>{1, 0, 1, 1, 1, 0}));
    EXPECT_EQ(setting.m_vecSteps, (std::vector<std::uint32_t>{1, 2, 3, 5, 10, 15, 20, 30, 50, 100}));
    EXPECT_EQ(setting.m_nValue77, 0);
    EXPECT_EQ(Values(setting.m_anValues78, 6), std::vector<int>(6, 1));
    EXPECT_EQ(setting.m_nValue84, 0);
}

TEST(UserSettingTest, EveryoneSharesTheRegistrysOneRecord) {
    CSingletonManager* registry = CSingletonManager::Instance();
    registry->InitCentres();
    // Stops the test here on null, because the member is dereferenced further down.
    ASSERT_NE(registry->m_spUserSetting, nullptr);
    const auto shared = CSingletonManager::GetInstance<CUserSetting>();
    EXPECT_EQ(shared, registry->m_spUserSetting);

    // What a plug-in writes through its handle, the shell reads through its own.
    const CString savedFont = shared->m_strGeneralFont;
    // Both saved values are copies, so the writes below do not reach them.
    const auto savedSteps = shared->m_vecSteps;
    shared->m_strGeneralFont = L"Noto Sans CJK TC";
    shared->m_vecSteps = {5, 10};
    EXPECT_EQ(registry->m_spUserSetting->m_strGeneralFont, CString(L"Noto Sans CJK TC"));
    EXPECT_EQ(CSingletonManager::GetInstance<CUserSetting>()->m_vecSteps,
              (std::vector<std::uint32_t>{5, 10}));
    // The record outlives this test, so the old values go back for whoever reads it next. The
    // checks above are EXPECTs, which do not end the test, so this runs even after one of them
    // fails.
    shared->m_strGeneralFont = savedFont;
    shared->m_vecSteps = savedSteps;
}

}  // namespace
