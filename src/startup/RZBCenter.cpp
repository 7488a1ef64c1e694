/*
 * Turns parsed jump-point records into a map of tick-size rules, deriving each record's key from
 * its id or market.
 */
#include "startup/RZBCenter.h"

CString CRZBCenter::MakeStockKey(const JumpPointRecord& record) {
    if (!record.id.IsEmpty())
        return record.id;
    // Market "03" with type "ETF" gives "0307".
    if ((record.market == L"03" || record.market == L"04") && record.type == L"ETF")
        return record.market + L"07";
    return record.market;
}

void CRZBCenter::BuildStockKeyMap(const std::vector<JumpPointRecord>& records) {
    m_mapStockKey.clear();
    for (const JumpPointRecord& record : records)
        m_mapStockKey.emplace(MakeStockKey(record), record.rules);
}
