/*
 * Collects the enabled feature keys into one set. Init reads both tables first, because the
 * derived and OS-dependent steps test what the tables put there. It does not call AddDefaultKeys,
 * which is a separate step for the caller.
 */
#include "core/centres/VersionControl.h"

#include "core/centres/SingletonManager.h"
#include "core/tables/DBQueryManager.h"
#include "core/tables/SwitchQuery.h"
#include "core/tables/TradeConfigQuery.h"

namespace {

// A missing table adds nothing. A key enabled in both tables is kept once, and a disabled record
// does not remove a key the other table enabled.
template <typename TQuery>
void AddEnabledKeys(dbquery::CDBQueryManager& tables, std::set<CString>& keys) {
    const std::shared_ptr<TQuery> table = tables.GetQuery<TQuery>();
    if (!table) {
        return;
    }
    for (const auto& [id, record] : *table) {
        if (record.m_bEnabled) {
            keys.insert(record.m_strKey);
        }
    }
}

// This system answers the version test as Windows 10 or later.
bool RunsOnWindows10OrLater() {
    return true;
}

}  // namespace

void CVersionControl::AddDefaultKeys() {
    m_setKeys.insert(L"SelfSelectedPlatformSync");
    m_setKeys.insert(L"AlertSettingNonSync");
}

void CVersionControl::Init() {
    Init(*CSingletonManager::GetInstance<dbquery::CDBQueryManager>());
}

void CVersionControl::Init(dbquery::CDBQueryManager& tables) {
    AddEnabledKeys<dbquery::CTradeConfigQuery>(tables, m_setKeys);
    AddEnabledKeys<dbquery::CSwitchQuery>(tables, m_setKeys);
    AddDerivedKeys();
    AddOsDependentKeys();
}

bool CVersionControl::IsEnabled(const CString& key) const {
    return m_setKeys.find(key) != m_setKeys.end();
}

void CVersionControl::AddDerivedKeys() {
    // The first match wins: with "streaming_media" on, "only_adnewsflow" is not added even when
    // "adnewsflow" is on too.
    if (IsEnabled(L"streaming_media")) {
        m_setKeys.insert(L"media_news");
    } else if (IsEnabled(L"adnewsflow")) {
        m_setKeys.insert(L"only_adnewsflow");
    } else if (IsEnabled(L"adnewscat")) {
        m_setKeys.insert(L"only_adnewscat");
    }
}

void CVersionControl::AddOsDependentKeys() {
    AddOsDependentKeys(RunsOnWindows10OrLater());
}

void CVersionControl::AddOsDependentKeys(bool windows10OrLater) {
    // Both keys must be on for the swap. Afterwards "adnewsexpV2" is gone, so a second call
    // changes nothing.
    if (windows10OrLater || !IsEnabled(L"adnewsflow") || !IsEnabled(L"adnewsexpV2")) {
        return;
    }
    m_setKeys.insert(L"adnewsexp");
    m_setKeys.insert(L"adnewscat");
    m_setKeys.erase(L"adnewsexpV2");
}
