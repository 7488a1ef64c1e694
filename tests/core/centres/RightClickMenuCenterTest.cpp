/*
 * Checks the quote menu's centre: which items it knows from construction, and that the registry
 * holds one shared instance of it. The names and the item pointers are kept in two maps with the
 * same ids, so the tests check both for the same range. The registry test also covers the other
 * centres created with it.
 */
#include "core/centres/RightClickMenuCenter.h"

#include <gtest/gtest.h>

#include "core/centres/ActiveReportCenter.h"
#include "core/centres/GdiObjectManager.h"
#include "core/centres/MFCObjectFactory.h"
#include "core/centres/SingletonManager.h"

namespace {

// The position in this list is the item's id, separators included, so adding or moving a name
// shifts the ids after it.
TEST(RightClickMenuCenterTest, HoldsTheEighteenItemsOfTheQuoteMenu) {
    const CRightClickMenuCenter center;
    const wchar_t* const names[] = {
        L"Quotes_item_Mix",
        L"Quotes_item_tech",
        L"Quotes_item_news",
        L"Quotes_item_stkchip",
        L"Quotes_item_stkfinance",
        L"Quotes_item_stkinfo",
        L"sep_trade",
        L"Quotes_item_buy",
        L"Quotes_item_sell",
        L"Quotes_shares_item_buy",
        L"Quotes_shares_item_sell",
        L"Quotes_item_flashorder",
        L"sep_self",
        L"Quotes_item_alert",
        L"Quotes_item_addto",
        L"Quotes_item_delstk",
        L"Quotes_item_edit",
        L"Quotes_item_autosize",
    };
    ASSERT_EQ(center.m_mapItemName.size(), 18u);
    // Eighteen entries with each id from 0 to 17 present leave no room for another id. The count
    // is asserted first because at() throws on a missing key.
    for (int id = 0; id < 18; ++id) {
        ASSERT_EQ(center.m_mapItemName.count(id), 1u) << id;
        EXPECT_EQ(center.m_mapItemName.at(id), CString(names[id])) << id;
    }
    EXPECT_EQ(center.m_mapItemName.at(11), CString(L"Quotes_item_flashorder"));

    ASSERT_EQ(center.m_mapItem.size(), 18u);
    for (int id = 0; id < 18; ++id) {
        ASSERT_EQ(center.m_mapItem.count(id), 1u) << id;
        // A new centre has an entry for each id, but no menu item behind it yet.
        EXPECT_EQ(center.m_mapItem.at(id), nullptr) << id;
    }
}

TEST(RightClickMenuCenterTest, TheRegistryCreatesTheCentresOnceAndCachesThem) {
    CSingletonManager* registry = CSingletonManager::Instance();
    registry->InitCentres();
    EXPECT_EQ(registry->m_spRightClickMenuCenter, CSingletonManager::GetInstance<CRightClickMenuCenter>());
    EXPECT_EQ(registry->m_spRightClickMenuCenter->m_mapItemName.size(), 18u);
    EXPECT_EQ(registry->m_spActiveReportCenter, CSingletonManager::GetInstance<CActiveReportCenter>());
    EXPECT_EQ(registry->m_spGdiObjectManager, CSingletonManager::GetInstance<CGdiObjectManager>());
    EXPECT_EQ(registry->m_spMFCObjectFactory, CSingletonManager::GetInstance<CMFCObjectFactory>());
    EXPECT_TRUE(registry->m_spGdiObjectManager->m_mapPens.empty());

    const CRightClickMenuCenter* first = registry->m_spRightClickMenuCenter.get();
    // A second call must keep the existing object, or pointers taken earlier would no longer refer
    // to the registry's centre.
    registry->InitCentres();
    EXPECT_EQ(registry->m_spRightClickMenuCenter.get(), first);
}

}  // namespace
