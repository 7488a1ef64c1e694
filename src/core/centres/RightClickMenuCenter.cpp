/*
 * Fills the two id-keyed maps of the context menu from one array of names, so both maps hold the
 * same ids.
 */
#include "core/centres/RightClickMenuCenter.h"

#include <iterator>

namespace {

// By item id, from 0.
const wchar_t* const kItemNames[] = {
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
// The position in the array is the id: "Quotes_item_buy" is 7. A name put in the middle would
// shift the ids of those after it.
constexpr int kItemCount = static_cast<int>(std::size(kItemNames));

}  // namespace

CRightClickMenuCenter::CRightClickMenuCenter() {
    m_mapItemName.clear();
    m_mapItem.clear();
    for (int id = 0; id < kItemCount; ++id) {
        m_mapItemName.emplace(id, kItemNames[id]);
    }
    for (int id = 0; id < kItemCount; ++id) {
        m_mapItem.emplace(id, nullptr);
    }
}
