/*
 * Copies the diagnostic settings from the debug table into the manager's fields and passes the log
 * level on to the log singleton. Init without arguments fetches the table and, if there is one,
 * hands it to the overload that reads it.
 */
#include "core/centres/DebugManager.h"

#include "core/centres/SingletonManager.h"
#include "core/log/Log_File.h"
#include "core/tables/DBQueryManager.h"
#include "core/tables/DebugQuery.h"
#include "platform/string/Numeric.h"

namespace {

// _wtoi gives 0 for text that does not start with a number, so "1" is on but "true" is off.
bool IsSwitchOn(const dbquery::CDebugQuery& table, const wchar_t* name) {
    return _wtoi(table.GetValue(name).GetString()) > 0;
}

}  // namespace

void CDebugManager::Init() {
    const std::shared_ptr<dbquery::CDebugQuery> table =
        CSingletonManager::GetInstance<dbquery::CDBQueryManager>()->GetQuery<dbquery::CDebugQuery>();
    if (table) {
        Init(*table);
    }
}

void CDebugManager::Init(const dbquery::CDebugQuery& table) {
    m_bCommon = IsSwitchOn(table, L"common");
    const CString logLevel = table.GetValue(L"log_level");
    if (!logLevel.IsEmpty()) {
        CSingletonManager::GetInstance<CLog_File>()->SetMaxLevel(
            static_cast<WORD>(_wtoi(logLevel.GetString())));
    }
    const CString pikeTimeOutReset = table.GetValue(L"pike_time_out_reset");
    // Without this test, empty text would turn the default of 1 into 0.
    if (!pikeTimeOutReset.IsEmpty()) {
        m_nPikeTimeOutReset = _wtoi(pikeTimeOutReset.GetString());
    }
    m_bCaDoubleCheck = IsSwitchOn(table, L"CA_DOUBLECHECK");
    m_bBehaviorJsonLog = IsSwitchOn(table, L"behavior_json_log");
    m_bMultiOpen = IsSwitchOn(table, L"multi_open");
    m_bInstantTickLog = IsSwitchOn(table, L"instant_tick_log");
}
