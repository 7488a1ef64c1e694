/*
 * Sets up the settings tables by file name and supplies the plain helpers that the header's
 * loading templates call. The first GetQuery for a table reads the file that MakeTablePath names.
 * Each line then goes through CheckTableLine, and a rejected one is handed to LogSkippedTableLine
 * before the loop moves on. GetParam takes the same route, so its first call may read the file.
 */
#include "core/tables/DBQueryManager.h"

#include "core/log/Log_File.h"
#include "core/system/AppFolder.h"
#include "core/tables/ColorQuery.h"
#include "core/tables/DebugQuery.h"
#include "core/tables/FunctionDicQuery.h"
#include "core/tables/ParamQuery.h"
#include "core/tables/SwitchQuery.h"
#include "core/tables/TradeConfigQuery.h"
#include "core/tables/UpdateInstructionQuery.h"
#include "platform/string/Encoding.h"

namespace dbquery {

CDBQueryManager::CDBQueryManager() {
    Register<CFunctionDicQuery>("function_dic.ini");
    Register<CSwitchQuery>("switch.ini");
    Register<CColorQuery>("color.ini");
    Register<CParamQuery>("Param.ini");
    Register<CDebugQuery>("debug.ini");
    Register<CUpdateInstructionQuery>("update_instruction.ini");
    Register<CTradeConfigQuery>("trade_config.ini");
}

const CString* CDBQueryManager::GetParam(unsigned int id) {
    const std::shared_ptr<CParamQuery> table = GetQuery<CParamQuery>();
    if (!table) {
        return nullptr;
    }
    const auto found = table->find(id);
    // Points into the table's own record, so it must not be kept across ReloadQuery<CParamQuery>,
    // which clears the records.
    return found != table->end() ? &found->second.m_strValue : nullptr;
}

std::string MakeTablePath(const std::string& fileName) {
    return platform::ToUtf8((GetAppFolder() + L"\\SYS\\UPDATE\\").View()) + fileName;
}

TableLineCheck CheckTableLine(std::string_view line, std::size_t fieldCount, std::size_t neededFields) {
    // Lines are cut at LF only, so a blank line of a CRLF file arrives as a lone CR.
    if (line.empty() || line == "\r") {
        return TableLineCheck::Empty;
    }
    // Surplus fields pass: a color.ini line of 6 fields meets the 4 needed.
    if (fieldCount < neededFields) {
        return TableLineCheck::TooFewFields;
    }
    return TableLineCheck::Usable;
}

void LogSkippedTableLine(const std::string& fileName, int lineNumber, TableLineCheck reason) {
    const wchar_t* why = nullptr;
    switch (reason) {
        case TableLineCheck::TooFewFields:
            why = L"too few fields";
            break;
        case TableLineCheck::Empty:
        case TableLineCheck::Usable:
            return;
    }
    WriteLog(FormatCString(L"Skip settings table line file:%s line:%d (%s)",
                           CString(platform::FromUtf8(fileName)).GetString(), lineNumber, why),
             LogWarning);
}

}  // namespace dbquery
